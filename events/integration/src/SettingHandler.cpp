// The settings category and the reset after a code's deletion (see integration/SettingHandler.h).
#include "integration/SettingHandler.h"

#include "com/late.h"
#include "integration/CodeReferences.h"
#include "modkit/HostLink.h"
#include "procedures/document_transaction.h"

namespace events::integration {

namespace {

std::string Link(const std::string& page, char quote) {
  const std::string q(1, quote);
  const std::string address = quote == '"' ? "'quorvane://events/" + page + "'" : "\"quorvane://events/" + page + "\"";
  return "href=" + q + "javascript:App.Shell.Navigate(" + address + ");" + q;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace

std::string SettingsCategoryDescription() {
  std::string links = "<a " + Link("manage-eventcategories", '"') + ">Add event categories</a> | <a " +
                      Link("manage-eventstatuses", '"') + ">Add event statuses</a> | <a " +
                      Link("manage-eventcoordinators", '"') + ">Add event coordinators</a>";
  links += " | <a " + Link("manage-events-center", '\'') + " style='color:#444;'>More</a>";
  ReplaceAll(links, " | ", "<span class='link-separator'></span>");
  return "Manage settings for the Benivo Events Addin.<div class='links'>" + links + "</div>";
}

void SettingHandler::EventHandler(com::Variant& Ev) {
  const std::string key = com::Get(Ev.Deref(), "Key").ToString();
  if (key == "settings-categories") AddSettings();
  else if (key == "attribute-delete") DeleteAttribute(Ev.Deref());
}

void SettingHandler::AddSettings() {
  if (!modkit::IsAllowed("settings/events")) return;
  const com::Variant settings = com::Get(modkit::Sdk(), "Settings");
  const com::Variant category = com::Call(settings, "GetNewCategory");
  com::Put(category, "Key", "benivo-events");
  com::Put(category, "Title", "Events");
  com::Put(category, "Description", SettingsCategoryDescription());
  // The program's scripts are JavaScript.
  com::Put(category, "Language", "JavaScript");
  com::Put(category, "Script", "App.Shell.Navigate(\"quorvane://events/manage-events-center\")");
  com::Call(com::Call(settings, "Categories"), "Add", category);
}

void SettingHandler::DeleteAttribute(const com::Variant& Ev) {
  const com::Variant data = com::Get(Ev, "Data");
  const std::int32_t id = com::Get(data, "EntityId").ToInt32();
  const std::vector<std::string> statements = AttributeDeleteStatements(modkit::Text(com::Get(data, "EntityType")), id);
  if (statements.empty()) return;
  const com::Variant document = com::Get(modkit::App(), "Document");
  benivo::InDocumentTransaction(document, [&] {
    for (const std::string& s : statements) com::Call(document, "Execute", s);
  });
}

}  // namespace events::integration
