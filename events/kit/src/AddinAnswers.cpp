// The answers every add-in gives alike (see kit/AddinAnswers.h).
#include "kit/AddinAnswers.h"

#include <cctype>

#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "kit/Common.h"
#include "modkit/HostLink.h"

namespace events::kit {

namespace {
std::string S(std::string_view v) { return std::string(v); }
}  // namespace

void PointToolbarButtons(std::string_view title, const std::string& action) {
  const com::Variant toolbar = com::Get(modkit::Shell(), "Toolbar");
  bool changed = false;
  com::ForEach(com::Get(toolbar, "Buttons"), [&](const com::Variant& button) {
    if (com::AsciiLower(modkit::Text(com::Get(button, "Title"))) != title) return;
    com::Put(button, "Action", action);
    changed = true;
  });
  if (changed) com::Call(toolbar, "Update");
}

void InitializeAddin(const SchemaPolicy& policy, const std::function<void()>& cleanUps) {
  try {
    const com::Variant addin = AddinModule();
    const std::int16_t expected = com::Call(com::Get(addin, "Configuration"), "GetValue", "schema").ToInt16();
    if (InstallSchema(policy, com::Get(addin, "Path").ToString(), expected) == SchemaOutcome::Failed) return;
    cleanUps();
  } catch (const com::ComError& e) {
    com::Call(modkit::Shell(), "ErrorUnexpected", e.description(), e.number());
  }
}

void AddSettingsCategory(const SettingsCategory& c) {
  if (!modkit::IsAllowed(S(c.operation))) return;
  const com::Variant settings = com::Get(modkit::Sdk(), "Settings");
  const com::Variant category = com::Call(settings, "GetNewCategory");
  com::Put(category, "Key", S(c.key));
  com::Put(category, "Title", S(c.title));
  com::Put(category, "Description", c.description);
  // The program's scripts are JavaScript.
  com::Put(category, "Language", "JavaScript");
  com::Put(category, "Script", c.script);
  com::Call(com::Call(settings, "Categories"), "Add", category);
}

std::string SeparatedLinks(std::string links) {
  const std::string from = " | ", to = "<span class='link-separator'></span>";
  for (std::size_t at = links.find(from); at != std::string::npos; at = links.find(from, at + to.size()))
    links.replace(at, from.size(), to);
  return links;
}

bool IsPlainIdentifier(std::string_view name) {
  if (name.empty() || name.size() > 128) return false;
  const auto first = static_cast<unsigned char>(name.front());
  if (!std::isalpha(first) && first != '_') return false;
  for (const char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

}  // namespace events::kit
