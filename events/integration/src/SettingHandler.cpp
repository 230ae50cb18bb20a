// The settings category and the reset after a code's deletion (see integration/SettingHandler.h).
#include "integration/SettingHandler.h"

#include "com/dispatch.h"
#include "com/late.h"
#include "integration/CodeReferences.h"
#include "kit/AddinAnswers.h"
#include "modkit/HostLink.h"
#include "procedures/document_transaction.h"

namespace events::integration {

namespace {

// Builds an href attribute whose script navigates to one of the add-in's pages. The string inside
// the script takes the opposite quote to the attribute, because the same one would end the
// attribute early: with '"' the attribute stands in double quotes and the address in single ones.
// The page name goes in unescaped, so it must hold no quote itself.
std::string Link(const std::string& page, char quote) {
  const std::string q(1, quote);
  const std::string address = quote == '"' ? "'quorvane://events/" + page + "'" : "\"quorvane://events/" + page + "\"";
  return "href=" + q + "javascript:App.Shell.Navigate(" + address + ");" + q;
}

}  // namespace

std::string SettingsCategoryDescription() {
  std::string links = "<a " + Link("manage-eventcategories", '"') + ">Add event categories</a> | <a " +
                      Link("manage-eventstatuses", '"') + ">Add event statuses</a> | <a " +
                      Link("manage-eventcoordinators", '"') + ">Add event coordinators</a>";
  links += " | <a " + Link("manage-events-center", '\'') + " style='color:#444;'>More</a>";
  return "Manage settings for the Benivo Events Addin.<div class='links'>" + kit::SeparatedLinks(links) + "</div>";
}

// Keys are compared exactly, and an event with any other key is left alone.
void SettingHandler::EventHandler(com::Variant& Ev) {
  const std::string key = com::Get(Ev.Deref(), "Key").ToString();
  if (key == "settings-categories") AddSettings();
  else if (key == "attribute-delete") DeleteAttribute(Ev.Deref());
}

void SettingHandler::AddSettings() {
  // Added only for a user who holds the operation (asked once, by the kit).
  kit::AddSettingsCategory({.operation = "settings/events",
                            .key = "benivo-events",
                            .title = "Events",
                            .description = SettingsCategoryDescription(),
                            .script = "App.Shell.Navigate(\"quorvane://events/manage-events-center\")"});
}

void SettingHandler::DeleteAttribute(const com::Variant& Ev) {
  const com::Variant data = com::Get(Ev, "Data");
  // An id that arrives as text, such as "12", is turned into a number before the statements are
  // built from it.
  const std::int32_t id = com::Get(data, "EntityId").ToInt32();
  const std::vector<std::string> statements = AttributeDeleteStatements(modkit::Text(com::Get(data, "EntityType")), id);
  // Without statements the document is not fetched and no transaction is opened.
  if (statements.empty()) return;
  const com::Variant document = com::Get(modkit::App(), "Document");
  // The statements of one deletion run in list order inside a single transaction.
  benivo::InDocumentTransaction(document, [&] {
    for (const std::string& s : statements) com::Call(document, "Execute", s);
  });
}

const com::DispatchTable& SettingHandler::Table() const {
  // Built on the first call and shared by all instances; the strings are the names late-bound
  // callers use.
  static const auto table = com::DispatchTable::Build<SettingHandler>("SettingHandler")
                                .Method("EventHandler", &SettingHandler::EventHandler)
                                .Method("AddSettings", &SettingHandler::AddSettings)
                                .Method("DeleteAttribute", &SettingHandler::DeleteAttribute)
                                .Done();
  return table;
}

}  // namespace events::integration
