// The standard designs, field lists and titles list (see StandardData.h), read from the data
// files compiled into this library.
#include "schema/StandardData.h"

#include "com/error.h"
#include "schema/Literals.h"
#include "schema_data_text.h"
#include "xml/document.h"
#include "xml/node.h"
#include "xml/node_list.h"

namespace benivo::schema {

namespace {

// Parses XML text compiled into the library and turns it into SQL for the entry designs table and
// into LookupList values. DataRoot reads both data texts and raises an error rather than returning
// a null root, so the readers use its result directly. There are two ways out:
// StandardDataStatements returns everything as one list, and InstallStandardData runs the same
// content, designs first, then the field lists, then the recurring titles. The caller supplies the
// creation time.
com::ComPtr<xml::Node> DataRoot(std::string_view text, const char* name) {
  auto document = com::MakeObject<xml::Document>();
  document->put_async(false);
  com::ComPtr<xml::Node> root;
  if (document->LoadXml(std::string(text))) root = document->documentElement();
  if (!root) com::Raise(1717, "Schema", std::string("The data file ") + name + " is not readable XML.");
  return root;
}

// A design's definition as the SmartEntry pages read it.
std::string DesignXml(const xml::Node& design) {
  // Writes the fields in the order the data file has them. A missing attribute becomes empty text,
  // and every field is marked visible. The default sits in CDATA so that characters such as < and
  // & can stand in it as they are.
  std::string xml = "<smartentryfields><fields>";
  const auto fields = design.SelectNodes("field");
  for (std::int32_t i = 0; i < fields->length(); ++i) {
    const auto field = fields->item(i);
    xml += "<field id=\"" + field->Attribute("id").value_or("") + "\" visible=\"true\" width=\"" +
           field->Attribute("width").value_or("") + "\"><default><![CDATA[" + field->Attribute("default").value_or("") +
           "]]></default></field>";
  }
  return xml + "</fields></smartentryfields>";
}

// This table and its server counterpart must both have the columns that SmartEntryDesignStatements
// names in its INSERT.
constexpr const char* kDesignsJet =
    "CREATE TABLE donor_list_batchentry_definitions (Id IDENTITY(1,1), [Name] NVARCHAR(255) WITH COMPRESSION NOT NULL "
    "DEFAULT \"\", [Description] MEMO WITH COMPRESSION NOT NULL DEFAULT \"\", [DefinitionXML] MEMO WITH COMPRESSION NOT "
    "NULL DEFAULT \"\", CreateUser INT, CreateDate DATETIME, LastUpdateUser INT, LastUpdateDate DATETIME, CONSTRAINT "
    "PrimaryKey PRIMARY KEY (Id))";
constexpr const char* kDesignsServer =
    "CREATE TABLE donor_list_batchentry_definitions (Id int IDENTITY(1,1) NOT NULL PRIMARY KEY, [Name] nvarchar(255) NOT "
    "NULL DEFAULT '', [Description] nvarchar(max) NOT NULL DEFAULT '', DefinitionXML nvarchar(max) NOT NULL DEFAULT '', "
    "CreateUser int NULL, CreateDate datetime NULL, LastUpdateUser int NULL, LastUpdateDate datetime NULL)";

}  // namespace

// Missing names and descriptions become empty text, and the designs keep the data file's order.
std::vector<SmartEntryDesign> SmartEntryDesigns() {
  const auto designs = DataRoot(kSmartEntryDesignsText, "smartentry-designs.xml")->SelectNodes("design");
  std::vector<SmartEntryDesign> out;
  for (std::int32_t d = 0; d < designs->length(); ++d) {
    const auto design = designs->item(d);
    out.push_back({design->Attribute("name").value_or(""), design->Attribute("description").value_or(""),
                   DesignXml(*design)});
  }
  return out;
}

// The drop has to stay first, as InstallSmartEntryDesigns treats that position differently. All
// rows get the same creation time and user number 1. The id comes from the identity, and the
// last-update columns are not named, so they stay Null.
std::vector<std::string> SmartEntryDesignStatements(const Target& target, double now) {
  std::vector<std::string> out = {"DROP TABLE donor_list_batchentry_definitions",
                                  target.server ? kDesignsServer : kDesignsJet};
  for (const auto& design : SmartEntryDesigns())
    out.push_back("INSERT INTO donor_list_batchentry_definitions ([Name], [Description], [DefinitionXML], [CreateDate], "
                  "[CreateUser] ) VALUES (" + Text(design.name) + ", " + Text(design.description) + ", " +
                  Text(design.definitionXml) + ", " + DateTime(target.server, now) + ", " + Number(1) + ")");
  return out;
}

void InstallSmartEntryDesigns(const Target& target, double now) {
  // Read first, so a broken data file changes nothing.
  const auto statements = SmartEntryDesignStatements(target, now);
  // On a new database there is no table to drop, so this one statement may fail.
  target.TryExecute(statements.front());
  for (std::size_t i = 1; i < statements.size(); ++i) target.Execute(statements[i]);
}

std::vector<LookupList> FieldLists() {
  const auto lists = DataRoot(kFieldListsText, "field-lists.xml")->SelectNodes("list");
  std::vector<LookupList> out;
  for (std::int32_t i = 0; i < lists->length(); ++i) {
    const auto node = lists->item(i);
    const auto text = [&](const char* name) { return node->Attribute(name).value_or(""); };
    LookupList list;
    list.table = text("table");
    // Every field list opens with a blank value at order 1, marked as the default.
    list.seedRows = {{"", true, 1, true, {}}};
    const auto values = node->SelectNodes("value");
    // The order is taken from the list's size before the row is added. With only the blank row
    // present the size is 1, so the first value gets order 2, the next 3, and so on. None of these
    // is the default.
    for (std::int32_t v = 0; v < values->length(); ++v)
      list.seedRows.push_back(
          {values->item(v)->text(), false, static_cast<std::int32_t>(list.seedRows.size()) + 1, true, {}});
    // Only these four fields are filled in; the others keep what ListRegistration starts with.
    ListRegistration r;
    r.displayName = text("display");
    r.key = text("key");
    r.description = text("description");
    r.table = list.table;
    list.registration = r;
    out.push_back(std::move(list));
  }
  return out;
}

LookupList RecurringTitlesList() {
  LookupList list;
  list.table = "donor_list_recurringtitles";
  // The blank title is the only row, so the new list offers no titles of its own.
  list.seedRows = {{"", true, 1, true, {}}};
  ListRegistration r;
  r.displayName = "Recurring Donation Profile Titles";
  r.key = "recurringtitles";
  r.description = "Titles for recurring donation profiles";
  r.table = list.table;
  list.registration = r;
  return list;
}

// Each list's block starts with its own drop, so the drops are spread through the result. Whatever
// runs it has to tolerate failure at each of them, not just at the first statement.
std::vector<std::string> StandardDataStatements(const Target& target, double now) {
  std::vector<std::string> out = SmartEntryDesignStatements(target, now);
  auto lists = FieldLists();
  lists.push_back(RecurringTitlesList());
  for (const auto& list : lists)
    for (auto& statement : InstallLookupListStatements(list, target)) out.push_back(std::move(statement));
  return out;
}

void InstallStandardData(const Target& target, double now) {
  InstallSmartEntryDesigns(target, now);
  // Installing list by list sends each table's drop through TryExecute, which running the joined
  // statements with a single leading attempt would not do.
  for (const auto& list : FieldLists()) InstallLookupList(list, target);
  InstallLookupList(RecurringTitlesList(), target);
}

}  // namespace benivo::schema
