// Dynamic report columns (see reports/ReportEngine.h): every load of a report's settings builds
// the list of the columns nobody could write into the definition — the donor and gift custom
// fields the settings ask for, and the columns other modules contribute (marked with their
// module's id) — in the SDK's column container, and merges it into the settings document:
// columns that still exist are refreshed, deleted custom fields go, new custom fields are
// appended hidden. The columns of a module that is not loaded go with them. Afterwards the
// definition's column script may edit the merged document.
//
// Value-list sources and the column script are taken from the definition and from this list
// only, never from the user's copy of the settings.
#include <cctype>

#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "host.h"
#include "procedures/text.h"
#include "reports/ReportEngine.h"
#include "xml/document.h"
#include "xml/node.h"
#include "xml/node_list.h"

namespace reports {

namespace {

// Brings the columns that depend on custom fields and loaded modules into a report's settings
// document. MergeDynamicColumns is the entry: it reads which kinds of custom fields the settings
// ask for, has GetDynamicColumns build the list, and passes that to LoadDynamicColumns, which
// refreshes, removes and appends column elements and then runs the definition's column script. The
// list has to be complete before the merge, since a marked column missing from it is removed. The
// converters at the top translate between the SDK's numbers and the words stored in the settings.
struct Named {
  std::int32_t number;
  const char* text;
};
// Total types and alignments as number and word. A number not in the table is written as "None" or
// "General", and those words read back as 0 because they have no entry.
constexpr Named kTotals[] = {{1, "Sum"}, {2, "Count"}, {3, "Average"}, {4, "Min"}, {5, "Max"}};
constexpr Named kAligns[] = {{4, "Left"}, {5, "Center"}, {6, "Right"}};

template <std::size_t N>
std::string TextOfNumber(const Named (&table)[N], std::int32_t number, const char* none) {
  for (const auto& n : table)
    if (n.number == number) return n.text;
  return none;
}

template <std::size_t N>
std::int32_t NumberOfText(const Named (&table)[N], const std::string& text) {
  // Accepts the table's spelling or all lower case: "Sum" and "sum" give 1, "SUM" gives 0. Callers
  // with text in mixed case lower it first, as GetDynamicColumns does.
  for (const auto& n : table)
    if (text == n.text || text == com::AsciiLower(n.text)) return n.number;
  return 0;
}

std::string Attr(const xml::Node& node, const char* name) { return node.Attribute(name).value_or(""); }

// Absent, blank or unconvertible text gives the fallback, so one bad width doesn't stop the whole
// load.
std::int32_t NumberOr(const std::optional<std::string>& text, std::int32_t fallback) {
  if (!text || benivo::TrimBlanks(*text).empty()) return fallback;
  try {
    return com::Variant(*text).ToInt32();
  } catch (const com::ComError&) {
    return fallback;
  }
}

// A `visible` that reads as no Boolean (absent, empty, "yes") counts as shown.
bool VisibleOr(const std::optional<std::string>& text) {
  if (!text) return true;
  try {
    return com::Variant(*text).ToBool();
  } catch (const com::ComError&) {
    return true;
  }
}

[[noreturn]] void Wrap(const char* source, const char* text, const com::ComError& e) {
  // Each level puts its own text in front, so a message reads from the outer step to the cause:
  // "Could not get dynamic columns >> Could not get custom columns >> ...".
  com::Raise(1, source, std::string(text) + " >> " + e.description());
}

// The custom-field columns of one kind, added to the container's `Columns`.
void GetCustomColumns(const com::Variant& list, const std::string& kind, bool secondary) {
  try {
    const bool donors = kind == "donors" || kind == "donorslist";
    const bool gifts = kind == "donations" || kind == "pledges";
    // An empty or unknown kind adds nothing; this is how customfields="none", turned into "", ends
    // up without columns.
    if (!donors && !gifts) return;
    const com::Variant fields = com::Get(com::Get(host::Modules(), "Provider"), "CustomFields");
    const com::Variant definitions = com::Call(fields, donors ? "Definitions" : "Definitions2");
    const std::string keyPrefix = donors ? "custom" : "customgift";
    const std::string valueTable = donors ? "donor_list_custom" : "donor_list_gifts_custom";
    // Fields of the secondary kind carry the kind in their name, which keeps them apart from
    // primary ones: donor field 7 is "custom7" as primary and "donorscustom7" as secondary.
    const std::string fieldPrefix = secondary ? (donors ? std::string("donors") : kind) : std::string();
    const com::Variant sievra = com::Get(host::Sdk(), "Sievra");
    for (const com::Variant& d : com::Items(definitions)) {
      // The id goes through a number, so only a number is joined to the table name in the SELECT
      // below.
      const std::string id = std::to_string(com::Get(d, "id").ToInt32());
      const std::int32_t type = com::Get(d, "FieldType").ToInt32();
      if (kind == "donorslist" && type != 2) continue;  // that kind lists drop-list fields only
      const com::Variant c = com::Call(sievra, "GetNewColumn");
      com::Put(c, "ModuleId", std::string("donor"));
      com::Put(c, "Key", keyPrefix + id);
      com::Put(c, "Caption", com::Get(d, "Caption"));
      com::Put(c, "Width", std::int32_t{150});
      // New custom fields start hidden; the user turns them on.
      com::Put(c, "Visible", false);
      // A drop-list field points at its own value table. Gift field 12 as secondary "donations"
      // gets the field "donationsFKcustom12", the key "customgift12" and the table
      // donor_list_gifts_custom12.
      if (type == 2) {
        com::Put(c, "DataField", fieldPrefix + "FKcustom" + id);
        com::Put(c, "DataSource", "SELECT id, value FROM " + valueTable + id);
        com::Put(c, "ControlType", std::int32_t{ctDropList});
      } else {
        com::Put(c, "DataField", fieldPrefix + "custom" + id);
        if (type == 7 || type == 8) {
          com::Put(c, "DataType", std::int32_t{type == 7 ? 5 : 6});
          // These two field types get a total at once: 1 is Sum and 6 is Right in the tables
          // above.
          com::Put(c, "TotalType", std::int32_t{1});
          com::Put(c, "TotalAlign", std::int32_t{6});
        }
      }
      com::Call(list, "Add", c);
    }
  } catch (const com::ComError& e) {
    Wrap("GetCustomColumns", "Could not get custom columns", e);
  }
}

}  // namespace

std::string ConvertTotalType(std::int32_t number) { return TextOfNumber(kTotals, number, "None"); }
std::int32_t ConvertTotalType(const std::string& text) { return NumberOfText(kTotals, text); }
std::string ConvertTotalAlign(std::int32_t number) { return TextOfNumber(kAligns, number, "General"); }
std::int32_t ConvertTotalAlign(const std::string& text) { return NumberOfText(kAligns, text); }

// A missing attribute or an unknown word means donor fields, "pledges" is treated as "donations",
// and only "none" turns custom fields off.
std::string ReportEngine::GetCustomFieldsType(xml::Document& settings) {
  auto columns = settings.SelectSingleNode("/settings/columns");
  const auto kind = columns ? columns->Attribute("customfields") : std::nullopt;
  if (!kind) return "donors";
  if (*kind == "none") return "";
  if (*kind == "donations" || *kind == "pledges") return "donations";
  return "donors";
}

// Unlike the primary kind, a missing or unknown word here means no second set. The attribute read
// depends on whether the database is SQL Server, so a definition can ask for different sets.
std::string ReportEngine::GetCustomFields2Type(xml::Document& settings) {
  auto columns = settings.SelectSingleNode("/settings/columns");
  const auto kind = columns ? columns->Attribute(host::SqlServer() ? "customfields2sql" : "customfields2") : std::nullopt;
  if (!kind) return "";
  if (*kind == "donations" || *kind == "pledges") return "donations";
  if (*kind == "donors" || *kind == "donorslist") return *kind;
  return "";
}

com::Variant ReportEngine::GetDynamicColumns(xml::Document& settings, const std::string& primary,
                                             const std::string& secondary) {
  try {
    const com::Variant sievra = com::Get(host::Sdk(), "Sievra");
    const com::Variant data = com::Call(sievra, "GetNewColumnsEventData", primary);
    const com::Variant list = com::Get(data, "Columns");
    GetCustomColumns(list, primary, false);
    if (!secondary.empty()) GetCustomColumns(list, secondary, true);
    // A module's columns are rebuilt from their own elements in the settings. Elements of a module
    // that is not loaded are skipped, and the merge then removes them as unmatched.
    auto nodes = settings.SelectNodes("//column[@moduleid]");
    for (std::int32_t i = 0; i < nodes->length(); ++i) {
      auto n = nodes->item(i);
      const std::string module = Attr(*n, "moduleid");
      // Donor columns are skipped because GetCustomColumns has already listed those that still
      // exist; taking them from the settings would keep deleted fields alive.
      if (module.empty() || com::AsciiLower(module) == "donor" || !host::IsModuleLoaded(module)) continue;
      const auto fieldAttr = n->Attribute("field");
      // A missing field name or an empty caption ends the whole load with an error, not just this
      // column.
      if (!fieldAttr) com::Raise(1, "GetDynamicColumns", "The column of the module '" + module + "' names no field.");
      const std::string& field = *fieldAttr;
      if (n->text().empty()) com::Raise(1, "GetDynamicColumns", "The column '" + field + "' has no caption.");
      const com::Variant c = com::Call(sievra, "GetNewColumn");
      com::Put(c, "Visible", VisibleOr(n->Attribute("visible")));
      com::Put(c, "Caption", n->text());
      com::Put(c, "Key", field);
      com::Put(c, "DataField", field);
      com::Put(c, "Width", NumberOr(n->Attribute("width"), 150));
      com::Put(c, "DataType", NumberOr(n->Attribute("type"), 8));
      com::Put(c, "TotalType", ConvertTotalType(com::AsciiLower(Attr(*n, "total"))));
      com::Put(c, "TotalAlign", ConvertTotalAlign(com::AsciiLower(Attr(*n, "aligntotal"))));
      const std::int32_t control = NumberOr(n->Attribute("control"), 0);
      com::Put(c, "ControlType", control);
      // A source is taken only for the two drop-down controls.
      if (control == ctDropEdit || control == ctDropList) com::Put(c, "DataSource", Attr(*n, "src"));
      com::Put(c, "Operation", Attr(*n, "operation"));
      com::Put(c, "ModuleId", module);
      com::Call(list, "Add", c);
    }
    return list;
  } catch (const com::ComError& e) {
    Wrap("GetDynamicColumns", "Could not get dynamic columns", e);
  }
}

void ReportEngine::LoadDynamicColumns(com::ComPtr<xml::Document>& settings, const com::Variant& columns) {
  try {
    auto columnsNode = settings->SelectSingleNode("/settings/columns");
    if (!columnsNode) com::Raise(1, "LoadDynamicColumns", "The settings have no columns element.");
    const std::vector<com::Variant> list = com::Items(columns);
    auto all = settings->SelectNodes("//column");
    // Marks custom-field columns that carry no module id yet. This must come before the next
    // selection, which sees marked columns only; otherwise deleted fields would stay and existing
    // ones would be appended a second time.
    for (std::int32_t i = 0; i < all->length(); ++i) {
      auto n = all->item(i);
      const std::string field = Attr(*n, "field");
      if (!n->Attribute("moduleid") && (field.starts_with("custom") || field.starts_with("FKcustom")))
        n->SetAttribute("moduleid", "donor");
    }
    // Shared by refreshed and appended columns. It leaves `visible` alone, so a refreshed column
    // stays shown or hidden as the settings had it.
    auto write = [](xml::Node& n, const com::Variant& c) {
      n.SetAttribute("key", com::Get(c, "Key").ToString());
      n.SetAttribute("width", std::to_string(com::Get(c, "Width").ToInt32()));
      n.SetAttribute("control", std::to_string(com::Get(c, "ControlType").ToInt32()));
      n.SetAttribute("src", com::Get(c, "DataSource").ToString());
      n.SetAttribute("type", std::to_string(com::Get(c, "DataType").ToInt32()));
      n.SetAttribute("total", ConvertTotalType(com::Get(c, "TotalType").ToInt32()));
      n.SetAttribute("aligntotal", ConvertTotalAlign(com::Get(c, "TotalAlign").ToInt32()));
      n.put_text(com::Get(c, "Caption").ToString());
      n.SetAttribute("moduleid", com::Get(c, "ModuleId").ToString());
    };
    auto marked = settings->SelectNodes("//column[@moduleid]");
    for (std::int32_t i = 0; i < marked->length(); ++i) {
      auto n = marked->item(i);
      const std::string module = Attr(*n, "moduleid");
      // An element with an empty module id is neither refreshed nor removed.
      if (module.empty()) continue;
      const std::string field = Attr(*n, "field");
      const com::Variant* found = nullptr;
      for (const auto& c : list)
        if (com::Get(c, "DataField").ToString() == field) {
          found = &c;
          break;
        }
      if (found) {
        // Reserved marks the list entry as already present in the document; the loop below appends
        // only entries where it is still Empty.
        com::Put(*found, "Reserved", true);
        write(*n, *found);
      } else if (auto parent = n->parentNode()) {
        parent->RemoveChild(*n);  // a deleted custom field, or a module that is not loaded
      }
    }
    for (const auto& c : list) {
      if (!com::Get(c, "Reserved").IsEmpty()) continue;
      auto n = settings->CreateElement("column");
      n->SetAttribute("field", com::Get(c, "DataField").ToString());
      n->SetAttribute("key", com::Get(c, "Key").ToString());
      n->SetAttribute("width", std::to_string(com::Get(c, "Width").ToInt32()));
      // Visibility is written here only, for columns new to the document.
      n->SetAttribute("visible", com::Get(c, "Visible").ToBool() ? "true" : "false");
      write(*n, c);
      columnsNode->AppendChild(*n);
    }
    // The column script is the definition's own (a stored copy's is not run).
    auto scriptNode = Definition().SelectSingleNode("/report/settings/columnscript");
    com::Variant text(scriptNode ? scriptNode->text() : std::string());
    // Without a script the merged document stays the result and nothing below runs.
    if (!benivo::TrimBlanks(text.ToString()).empty()) {
      com::ComPtr<xml::Document> keep = settings_;
      settings_ = settings;  // the script reads and edits this document through Report.GetSettings
      com::Variant result(static_cast<com::IDispatch*>(settings.get())), error;
      const com::Variant status = ExecuteScript(text, result, error, true);
      // Put back before the status is looked at, so the raise for a failed script leaves settings_
      // pointing at the former document.
      settings_ = keep;
      if (status.ToInt32() != 0) {
        // The flag is set before raising because Wrap turns each failure into the same error
        // number; it still tells a script failure from other ones after the exception.
        columnScriptFailed_ = true;
        com::Raise(1, "LoadDynamicColumns", "Could not run script to load columns >> " + error.ToString());
      }
      // The document handed back (the script host may hand it back wrapped: then its text).
      com::ComPtr<xml::Document> replaced;
      if (result.IsObject() && !result.IsNothing()) {
        // A document of the program's own class is taken as it is; any other object with an `xml`
        // member is parsed again from its text. Text that fails to parse ends as null and is
        // refused below.
        replaced = dynamic_cast<xml::Document*>(result.RawDispatch());
        if (!replaced && com::HasMember(result, "xml")) {
          replaced = com::MakeObject<xml::Document>(3);
          if (!replaced->LoadXml(com::Get(result, "xml").ToString())) replaced = nullptr;
        }
      }
      if (!replaced || !replaced->SelectSingleNode("/settings/columns")) {
        columnScriptFailed_ = true;
        com::Raise(1, "LoadDynamicColumns",
                   "Could not run script to load columns >> The script handed back no settings document.");
      }
      // The caller's pointer is replaced, so after this call it may refer to another document than
      // the one passed in.
      settings = replaced;
    }
  } catch (const com::ComError& e) {
    Wrap("LoadDynamicColumns", "Could not load dynamic columns", e);
  }
}

void ReportEngine::MergeDynamicColumns(com::ComPtr<xml::Document>& settings) {
  // Cleared on every merge, so the flag speaks of the latest load only.
  columnScriptFailed_ = false;
  const std::string primary = GetCustomFieldsType(*settings);
  const std::string secondary = GetCustomFields2Type(*settings);
  // The list is built as an argument, so it reads the settings before the merge starts to change
  // them.
  LoadDynamicColumns(settings, GetDynamicColumns(*settings, primary, secondary));
}

}  // namespace reports
