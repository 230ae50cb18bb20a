// The add-ins' SDK registrations from their tables (see kit/Registrations.h).
#include "kit/Registrations.h"

#include "com/enum.h"
#include "com/late.h"
#include "com/strings.h"
#include "kit/Common.h"
#include "modkit/HostLink.h"

namespace events::kit {

namespace {

// Turns the add-ins' tables of columns, reports and mailing entries into objects of the host's
// SDK, made and filled by late-bound calls. Each object gets its properties first and is added to
// its collection last. Empty texts and zero numbers in a table mostly mean that the property is
// not set, which leaves the SDK's own value in place. The add-in path is joined to file names
// without a separator, so it must end with one.
std::string WithoutUnderscores(std::string_view key) {
  std::string out;
  for (char c : key)
    if (c != '_') out += c;
  return out;
}

com::Variant SdkReports() { return com::Get(modkit::Sdk(), "Reports"); }
// The folder of the report definitions, a definition to each report key.
std::string DefinitionFolder(const std::string& addinPath) { return addinPath + "Cache\\Reports"; }

}  // namespace

void AddListColumns(const com::Variant& target, std::string_view moduleId, std::span<const ListColumn> columns) {
  const com::Variant sievra = com::Get(modkit::Sdk(), "Sievra");
  for (const ListColumn& c : columns) {
    const com::Variant column = com::Call(sievra, "GetNewColumn");
    com::Put(column, "ModuleId", std::string(moduleId));
    com::Put(column, "Key", std::string(c.key));
    com::Put(column, "Caption", std::string(c.caption));
    com::Put(column, "Visible", false);
    if (c.width != 0) com::Put(column, "Width", c.width);
    // Without a data field of its own, a column reads the field named like its key without
    // underscores: a key First_Name gives FirstName.
    com::Put(column, "DataField", c.dataField.empty() ? WithoutUnderscores(c.key) : std::string(c.dataField));
    if (c.dataType != 0) com::Put(column, "DataType", c.dataType);
    if (!c.operation.empty()) com::Put(column, "Operation", std::string(c.operation));
    com::Call(target, "Add", column);
  }
}

void AppendBuilderFile(const com::Variant& listType, const std::string& file, std::string_view moduleId,
                       std::string_view moduleName) {
  com::Call(listType, "AppendSchema", file, std::string(moduleId), std::string(moduleName));
}

void AddReportCategory(std::string_view key, std::string_view name, std::string_view description) {
  const com::Variant reports = SdkReports();
  const com::Variant category = com::Call(reports, "GetNewCategory");
  com::Put(category, "Key", std::string(key));
  com::Put(category, "Name", std::string(name));
  com::Put(category, "Description", std::string(description));
  com::Call(com::Call(reports, "Categories"), "Add", category);
}

// Adds the whole list to each category whose key matches, or to the first match alone when
// firstOnly is set. The category must already be registered, since without a match nothing is
// added.
void AddCategoryReports(std::string_view categoryKey, std::span<const AddinReport> list, const std::string& addinPath,
                        std::string_view defaultIcon, bool firstOnly) {
  const com::Variant reports = SdkReports();
  const std::string folder = DefinitionFolder(addinPath);
  com::ForEach(com::Call(reports, "Categories"), [&](const com::Variant& category) {
    // Only the category's own key is lowered, so categoryKey must be passed in lower case.
    // Answering true moves the walk on to the next category.
    if (com::ToLower(modkit::Text(com::Get(category, "Key"))) != categoryKey) return true;
    const com::Variant into = com::Get(category, "Reports");
    for (const AddinReport& r : list) {
      const com::Variant report = com::Call(reports, "GetNewReport");
      com::Put(report, "Key", std::string(r.key));
      com::Put(report, "Name", std::string(r.name));
      com::Put(report, "Description", std::string(r.description));
      // A report without an icon takes the default one; both are paths relative to the add-in's
      // folder.
      com::Put(report, "IconImage", addinPath + std::string(r.icon.empty() ? defaultIcon : r.icon));
      // A script keeps the SDK's default language; the report centre runs it as it stands.
      if (r.script.empty())
        com::Put(report, "Path", folder);
      else
        com::Put(report, "Script", std::string(r.script));
      if (!r.operation.empty()) com::Put(report, "Operation", std::string(r.operation));
      com::Call(into, "Add", report);
    }
    return !firstOnly;
  });
}

// Offers only the chosen reports, in the order of their indexes, by adding them to the event's own
// list. Each index must lie within the list, and an index given twice adds its report twice.
void AddChooserReports(const com::Variant& eventData, std::span<const AddinReport> list,
                       std::span<const std::size_t> chosen, const std::string& addinPath) {
  const com::Variant reports = SdkReports();
  const com::Variant into = com::Get(eventData, "Reports");
  const std::string folder = DefinitionFolder(addinPath);
  for (std::size_t i : chosen) {
    const AddinReport& r = list[i];
    const com::Variant report = com::Call(reports, "GetNewReport");
    com::Put(report, "Key", std::string(r.key));
    com::Put(report, "Name", std::string(r.name));
    // Every report here runs from the definition folder, so the table entry's script is not
    // consulted.
    com::Put(report, "Path", folder);
    if (!r.operation.empty()) com::Put(report, "Operation", std::string(r.operation));
    com::Call(into, "Add", report);
  }
}

com::Variant MailingsInfo() { return com::Call(com::Get(modkit::Sdk(), "Mailings"), "Info"); }

void RegisterMailingEntries(std::span<const MailingEntry> entries) { RegisterMailingEntries(MailingsInfo(), entries); }

void RegisterMailingEntries(const com::Variant& info, std::span<const MailingEntry> entries) {
  // Stands for an optional argument left out, which keeps the later arguments in their positions.
  const com::Variant missing = com::Variant::Missing();
  for (const MailingEntry& e : entries) {
    const com::Variant types = e.mailingTypes.empty() ? missing : com::Variant(e.mailingTypes);
    switch (e.kind) {
      case MailingEntry::Query: {
        // A copy, because the entries are read-only and the macros are replaced in the text.
        std::string join = e.second;
        // Only a join holding a brace can contain a macro, so the others skip the settings lookups
        // and go through unchanged.
        if (join.find('{') != std::string::npos) {
          // The fiscal settings are read afresh for each fiscal-year join.
          const com::Variant dv = com::Get(com::Get(modkit::Modules(), "Provider"), "DefaultValues");
          const com::Variant month = com::Get(com::Call(dv, "GetDefaultValueByKey", std::int32_t{-2}, "fiscalmonth"), "DefaultValue");
          const com::Variant day = com::Get(com::Call(dv, "GetDefaultValueByKey", std::int32_t{-2}, "fiscalday"), "DefaultValue");
          // The add-in's fiscal rules; the text comes back in lower case.
          join = ReplaceFiscalYearMacros(join, month, day);
        }
        com::Call(info, "AddQuery", e.id, e.first, join, missing, types);
        break;
      }
      case MailingEntry::FieldMapping:
        // The currency argument is either true or left out, never false, so the callee's own
        // default applies to the other mappings.
        if (e.formatCurrency) com::Call(info, "AddFieldMapping", e.id, e.first, true, types);
        else com::Call(info, "AddFieldMapping", e.id, e.first, missing, types);
        break;
      case MailingEntry::FieldLookup: com::Call(info, "AddFieldLookup", e.id, e.first, e.second, types); break;
    }
  }
}

// Builds the layout text of a lookup list, with the header and the row filled in the same pass so
// that each field stands under its caption. A money column with field amt gets the currency
// attribute on its row entry, while its header entry holds just the caption and width. The texts
// go into XML attributes as they are, so a quote or ampersand in them must already be escaped.
std::string LookupLayout(std::initializer_list<LayoutColumn> columns) {
  std::string header, row;
  for (const LayoutColumn& c : columns) {
    header += "<column display=\"" + std::string(c.display) + "\" width=\"" + std::to_string(c.width) + "\" />";
    row += "<column field=\"" + std::string(c.field) + "\"" + (c.money ? " formatcurrency=\"1\"" : "") + " />";
  }
  return "<format><header fontsize=\"9\" bold=\"true\" underline=\"true\">" + header +
         "</header><rows fontsize=\"9\" bold=\"false\"><row>" + row + "</row></rows></format>";
}

}  // namespace events::kit
