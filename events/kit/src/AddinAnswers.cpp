// The answers every add-in gives alike (see kit/AddinAnswers.h).
#include "kit/AddinAnswers.h"

#include <cctype>

#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "kit/Common.h"
#include "modkit/HostLink.h"
#include "procedures/common.h"

namespace events::kit {

namespace {
std::string S(std::string_view v) { return std::string(v); }

// The text of the attribute `name` of the element `node`; an absent attribute, or one whose
// reading fails, is the empty text.
std::string GetNodeAttribute(const com::Variant& node, const char* name) {
  try {
    return modkit::Text(com::Call(node, "getAttribute", name));
  } catch (const com::ComError&) {
    return {};
  }
}
}  // namespace

// `title` must be passed in lower case: only the button's own title is lowered before the compare,
// so "Gifts" would match nothing while "gifts" matches a button titled "GIFTS". Each matching
// button gets the action, and without a match the toolbar is left untouched.
void PointToolbarButtons(std::string_view title, const std::string& action) {
  const com::Variant toolbar = com::Get(modkit::Shell(), "Toolbar");
  com::ForEach(com::Get(toolbar, "Buttons"), [&](const com::Variant& button) {
    if (com::AsciiLower(modkit::Text(com::Get(button, "Title"))) != title) return;
    com::Put(button, "Action", action);
    com::Call(toolbar, "Update");
  });
}

// The schema step comes first, so `cleanUps` can count on its outcome. It runs after every answer
// except Failed, which includes Current, ByOther and Newer, so it must tolerate repeated sign-ins
// and a database newer than the add-in.
void InitializeAddin(const SchemaPolicy& policy, const std::function<void()>& cleanUps) {
  try {
    const com::Variant addin = AddinModule();
    const std::int16_t expected = com::Call(com::Get(addin, "Configuration"), "GetValue", "schema").ToInt16();
    // Failed has already been reported by InstallSchema, so this returns without a second message.
    if (InstallSchema(policy, com::Get(addin, "Path").ToString(), expected) == SchemaOutcome::Failed) return;
    cleanUps();
  } catch (const ToldFailure&) {
    // ToldFailure derives from ComError, so its handler has to stand before the general one; the
    // other way round the failure would be reported twice.
    throw;  // told by the installer: the event ends with the report's stop
  } catch (const com::ComError& e) {
    // Failures of `cleanUps` and of reading the configuration also end here: they are reported and
    // not passed on.
    com::Call(modkit::Shell(), "ErrorUnexpected", e.description(), e.number());
  }
}

void AddSettingsCategory(const SettingsCategory& c) {
  // Without the right to `c.operation` nothing is created, so the category is simply absent for
  // that user.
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
  // The search resumes behind the inserted markup, and matches do not overlap: in "A | | B" the
  // first three-character separator is replaced and the remaining "| B" stays as text.
  for (std::size_t at = links.find(from); at != std::string::npos; at = links.find(from, at + to.size()))
    links.replace(at, from.size(), to);
  return links;
}

// Accepts 1 to 128 characters, a letter or underscore first, then letters, digits and underscores:
// "FKGrantId" passes, "2nd", "a.b" and the empty name do not.
bool IsPlainIdentifier(std::string_view name) {
  if (name.empty() || name.size() > 128) return false;
  // The cast matters because the character tests are undefined for negative values, which a plain
  // char above 127 may have.
  const auto first = static_cast<unsigned char>(name.front());
  if (!std::isalpha(first) && first != '_') return false;
  for (const char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

void AddMailingFieldSchema(const std::string& file, const std::string& key) {
  const com::Variant files = com::Call(modkit::App(), "CreateObject", "QVFSL.FileSystemLib");
  // A file that does not exist is skipped silently; failures after this point reach the caller.
  if (!com::Call(files, "FileExists", file).ToBool()) return;
  const com::Variant document = LoadTemplateFieldFile(file);
  com::Call(com::Get(com::Get(com::Get(modkit::Sdk(), "Mailings"), "FieldSchema"), "Doms"), "Add", document, key);
}

void AppendBuilderSchemas(const std::string& folder, const std::string& moduleId, const std::string& display) {
  const com::Variant types = com::Get(com::Get(modkit::Sdk(), "Sievra"), "Types");
  const bool sqlServer = benivo::modCommon::IsSqlServerDocument();
  for (const char* list : {"donors", "donations"}) {
    // `folder` is joined as it stands and must end with a separator: "data/" gives
    // "data/builder-donors-sql.xml" on SQL Server and "data/builder-donors.xml" otherwise.
    const std::string file = folder + "builder-" + list + (sqlServer ? "-sql.xml" : ".xml");
    com::Call(com::Call(types, "Item", list), "AppendSchema", file, moduleId, display);
  }
}

void LoadColumnFile(const std::string& file, const std::string& moduleId, const com::Variant& columns) {
  const com::Variant doc = com::Get(com::Get(modkit::App(), "Utils"), "NewXmlDocument");
  // With async off, `load` returns only when parsing has ended, so the parseError read below
  // belongs to the finished load.
  com::Put(doc, "async", false);
  com::Call(doc, "load", file);
  const com::Variant error = com::Get(doc, "parseError");
  if (com::Get(error, "errorCode").ToInt32() != 0) {
    // A file that does not parse is told and gives no columns; the other files still load.
    com::Call(modkit::Shell(), "ErrorUnexpected",
              "Could not load columns from file '" + file + "', " + modkit::Text(com::Get(error, "reason")) + ".");
    return;
  }
  com::ForEach(com::Call(doc, "selectNodes", "/columns/column"), [&](const com::Variant& node) {
    const com::Variant column = com::Call(com::Get(modkit::Sdk(), "Sievra"), "GetNewColumn");
    com::Put(column, "ModuleId", moduleId);
    // An absent or empty attribute is not written, here and in the loop below, so the new column
    // keeps the value it was created with. The caption is always written, even when the element
    // has no text.
    if (const std::string key = GetNodeAttribute(node, "key"); !key.empty()) com::Put(column, "Key", key);
    com::Put(column, "Caption", modkit::Text(com::Get(node, "text")));
    static constexpr std::pair<const char*, const char*> kCopied[] = {
        {"visible", "Visible"}, {"width", "Width"}, {"datafield", "DataField"}, {"datatype", "DataType"}, {"operation", "Operation"}};
    for (const auto& [from, to] : kCopied)
      if (const std::string v = GetNodeAttribute(node, from); !v.empty()) com::Put(column, to, v);
    com::Call(columns, "Add", column);
  });
}

}  // namespace events::kit
