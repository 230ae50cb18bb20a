// A list's grid settings: the source by revision, user or list level, dynamic columns.
#include "sievra/Settings.h"

#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "procedures/accessors.h"
#include "sievra/SmartList.h"
#include "host.h"
#include "text.h"
#include "xml/document.h"
#include "xml/node.h"
#include "xml/node_list.h"

namespace sievra {

using namespace text;  // the shared helpers (text.h)


// Chooses the grid settings for a SmartList, loads them into the provider's settings object core_
// and brings their columns into line with the custom fields and add-ins. Init has to run first: it
// weighs the list's own XML, the default template and the record file by revision, loads one and
// merges the dynamic columns. The other methods then work on core_, and Save and Reset run Init
// again to rebuild it from what is now stored. In design mode the settings belong to the list and
// live in its settingsXml; otherwise the core object keeps them under a user key. Init reports COM
// errors and does not pass them on.
std::string GetSmartListTemplate(const std::string& contentType);

namespace {


// The `settings` element of a document text, or nothing (after the report) when it has none.
// A text that does not parse leaves an empty document, so it gets both reports.
com::ComPtr<xml::Node> SettingsOf(xml::Document& doc, const std::string& text, bool fromFile, const std::string& invalid,
                                  const std::string& missing) {
  // For a file, text is its path; otherwise it is the XML itself.
  const bool ok = fromFile ? doc.Load(text) : doc.LoadXml(text);
  if (!ok) host::ReportUnexpected(invalid);
  auto s = ok ? doc.SelectSingleNode("//settings") : nullptr;
  if (!s) host::ReportUnexpected(missing);
  return s;
}

// Runs `step`; a failure becomes error 1 of `source`, "<what> >> " and the failure's text.
template <class F>
void Wrapped(const char* source, const char* what, F&& step) {
  // Nested steps build up a trail: a failure in LoadCustomColumns leaves ParseDynamicColumns as
  // "Could not parse dynamic columns >> Could not get dynamic columns >> Could not get custom
  // columns >> Could not get custom columns >> " and the first text. The original error number is
  // replaced by 1 on the way. Exceptions other than ComError pass through unchanged.
  try {
    step();
  } catch (const com::ComError& e) {
    com::Raise(1, source, std::string(what) + " >> " + e.description());
  }
}

// The revision as a whole number: a missing attribute is Null, a text that is no number a type
// mismatch, each with the conversion's own error.
std::int32_t RevisionOf(const xml::Node& settings) {
  // Either error ends the whole of Init's load, even when another source would have had usable
  // settings.
  const auto r = settings.Attribute("revision");
  if (!r) com::RaiseInvalidUseOfNull("SmartListSettings.Init");
  return com::Variant(*r).ToInt32();
}

}  // namespace

const com::DispatchTable& SmartListSettings::Table() const {
  static const auto table = com::DispatchTable::Build<SmartListSettings>("SmartListSettings")
      .Get("Key", &SmartListSettings::Key)
      .Method("GetValue", &SmartListSettings::GetValue)
      .Method("PutValue", &SmartListSettings::PutValue)
      .Method("IsCustomized", &SmartListSettings::IsCustomized)
      .Method("Reset", &SmartListSettings::Reset)
      .Get("ColumnDefinitions", &SmartListSettings::ColumnDefinitions)
      .Method("Save", &SmartListSettings::Save)
      .Method("ShowCustomizeDialog", &SmartListSettings::ShowCustomizeDialog)
      .Get("Root", &SmartListSettings::Root)
      .Done();
  return table;
}

// Keeps a plain pointer to the list, so the list must outlive this object. It may be called again
// at any time; Save and Reset do so with key_ itself, which the assignment below tolerates.
void SmartListSettings::Init(SmartList& list, const std::string& key) {
  list_ = &list;
  key_ = key;
  // Dropped first, so that a failure before the new core object is fetched leaves no settings of
  // an earlier load in use.
  core_ = com::Variant();
  try {
    xml::Document listDoc, templateDoc;
    auto fileDoc = com::MakeObject<xml::Document>();
    com::ComPtr<xml::Node> listSettings, templateSettings, fileSettings;
    std::int32_t dbRevision = 0, templateRevision = 0, fileRevision = 0;
    // Blank settings are normal for a list without its own and bring no report; the revision then
    // stays 0, which can never win.
    if (!Trim(list.settingsXml).empty()) {
      listSettings = SettingsOf(listDoc, list.settingsXml, false,
                                "The XML settings in the database for SmartList (" + std::to_string(list.id) + ") is not valid.",
                                "The XML settings in the database do not contain a valid 'settings' element.");
      if (listSettings) dbRevision = RevisionOf(*listSettings);
    }
    std::string templateId = GetSmartListTemplate(list.contentType);
    // A stored list that is itself the template of its type must not be compared with itself. A
    // new list keeps the template even if the ids are equal.
    if (templateId == std::to_string(list.id) && !list.isNew) templateId.clear();
    if (!templateId.empty()) {
      const std::string text =
          com::Call(com::Get(host::Services(), "ListManager"), "GetListSettingsXML", templateId).ToString();
      if (!Trim(text).empty()) {
        templateSettings = SettingsOf(templateDoc, text, false, "The XML settings in the default template is not valid.",
                                      "The XML settings in the default template do not contain a valid 'settings' element.");
        if (templateSettings) templateRevision = RevisionOf(*templateSettings);
      }
    }
    const std::string path = com::Get(host::ListType(list.contentType), "RecordXMLPath").ToString();
    fileSettings = SettingsOf(*fileDoc, path, true, "The XML settings in the file (" + path + ") is not valid.",
                              "The XML settings in the file do not contain a valid 'settings' element.");
    // The file's document is kept even when its settings lose, as ColumnDefinitions reads the
    // original captions from it.
    recordFile_ = com::Variant(com::ComPtr<com::IDispatch>(fileDoc));
    if (fileSettings) fileRevision = RevisionOf(*fileSettings);
    // The file is the base, and a later line overrides an earlier one. Template and list are each
    // compared with the file, not with each other: with file 3, template 7 and list 4, the list
    // wins. Equal revisions go against the file, and with file 5, template 5 and list 4 the
    // template wins. A revision below 1 is never taken.
    com::ComPtr<xml::Node> chosen = fileSettings;
    if (templateSettings && templateRevision >= 1 && templateRevision >= fileRevision) chosen = templateSettings;
    if (listSettings && dbRevision >= 1 && dbRevision >= fileRevision) chosen = listSettings;
    // The report does not end the load by itself: without an element there is nothing to load.
    if (!chosen) host::ReportUnexpected("The XML settings do not contain a valid 'settings' element.");
    // For type "donors", list 12 and key "main" this gives "sievra-settings-donors-12-main", so
    // each user setting belongs to one list and one page key. Design mode passes an empty key, as
    // its settings are kept with the list.
    const std::string userKey =
        list.designMode ? std::string() : "sievra-settings-" + list.contentType + "-" + std::to_string(list.id) + "-" + key;
    core_ = com::Call(com::Get(host::App(), "Provider"), "GetSettings");
    // Raised after core_ is set: the object then has a core, but no settings were loaded into it.
    if (!chosen) com::Raise(91, "SmartListSettings.Init");
    com::Variant blob(chosen->xml()), k(userKey);
    com::Call(core_, "Load", com::Ref(blob), com::Ref(k));
    ParseDynamicColumns();
  } catch (const com::ComError& e) {
    // The error stops here, so Save and Reset, which end with Init, return normally after a failed
    // reload.
    host::ReportUnexpected("Error initializing settings >> " + e.description());
  }
}

// The merge has to come before ParseTableColumns, so that the core builds its columns from the
// completed document.
void SmartListSettings::ParseDynamicColumns() {
  Wrapped("ParseDynamicColumns", "Could not parse dynamic columns", [&] {
    const com::Variant cols = GetDynamicColumns(list_->contentType);
    LoadDynamicColumns(cols, list_->contentType);
    com::Call(core_, "ParseTableColumns");
  });
}

// The columns that the custom fields and the loaded add-ins offer a list of this type: the
// custom fields' first.
com::Variant SmartListSettings::GetDynamicColumns(const std::string& type) {
  com::Variant cols;
  Wrapped("GetDynamicColumns", "Could not get dynamic columns", [&] {
    // An event data object carries the column collection. The custom fields are added to the
    // collection first; then the same event object goes to the add-ins, if their loader is
    // present.
    com::Variant columns = com::Call(com::Get(com::Get(com::Get(host::App(), "Modules"), "Benivo"), "Sievra"),
                                     "GetNewColumnsEventData", type);
    cols = com::Get(columns, "Columns");
    GetCustomColumns(cols, type);
    if (host::IsModuleLoaded("Loader"))
      com::Call(com::Get(com::Get(host::App(), "Modules"), "Loader"), "FireEvent", "smartlist-columns", columns);
  });
  return cols;
}

// Donations and pledges get both groups, the gift fields first, and those only for users who may
// view donations. Donors get the second group alone, and other types get nothing. The type must
// match exactly, in lower case.
void SmartListSettings::GetCustomColumns(const com::Variant& cols, const std::string& type) {
  Wrapped("GetCustomColumns", "Could not get custom columns", [&] {
    com::Variant fields = com::Get(com::Get(com::Get(host::App(), "Modules"), "Provider"), "CustomFields");
    if ((type == "donations" || type == "pledges") && host::IsAllowed("donations/view"))
      LoadCustomColumns(com::Get(fields, "Definitions2"), cols, "customgift", "SELECT id, value FROM donor_list_gifts_custom$FIELDID$");
    if (type == "donors" || type == "donations" || type == "pledges")
      LoadCustomColumns(com::Get(fields, "Definitions"), cols, "custom", "SELECT id, value FROM donor_list_custom$FIELDID$");
  });
}

// One column per custom field definition, in the definitions' order.
void SmartListSettings::LoadCustomColumns(const com::Variant& defs, const com::Variant& cols, const std::string& prefix,
                                          const std::string& source) {
  Wrapped("LoadCustomColumns", "Could not get custom columns", [&] {
    com::ForEach(defs, [&](const com::Variant& d) {
      // With the prefix "custom" and id 7, the key is "custom7". The data field is
      // "custom_FKcustom7" for a drop list and "custom_custom7" for any other field.
      const std::string n = std::to_string(com::Get(d, "id").ToInt32());
      com::Variant c = com::Call(com::Get(com::Get(com::Get(host::App(), "Modules"), "Benivo"), "Sievra"), "GetNewColumn");
      com::Put(c, "ModuleId", "donor");
      com::Put(c, "Key", prefix + n);
      com::Put(c, "Caption", com::Get(d, "Caption").ToString());
      com::Put(c, "Width", std::int32_t{150});
      // A new custom column starts hidden; a user's later choice is stored in the document and
      // survives the merge.
      com::Put(c, "Visible", false);
      const bool dropList = com::Get(d, "FieldType").ToInt32() == 2;
      com::Put(c, "DataField", prefix + (dropList ? "_FKcustom" : "_custom") + n);
      if (dropList) {
        // Works on a copy, since source is used again for the next definition. For id 7 the table
        // name ends in "custom7".
        std::string src = source;
        ReplaceAll(src, "$FIELDID$", n);
        com::Put(c, "DataSource", src);
        com::Put(c, "ControlType", std::int32_t{4});
      }
      com::Call(cols, "Add", c);
    });
  });
}

// Merges the dynamic columns into the working document: a stored column of a module takes the
// registration's look (its visibility stays), one no longer offered goes, new ones come last.
void SmartListSettings::LoadDynamicColumns(const com::Variant& cols, const std::string& type) {
  Wrapped("LoadDynamicColumns", "Could not load dynamic columns", [&] {
    // Without a root node there is nothing to merge into, and the step ends quietly.
    xml::Node* root = xml::Node::FromDispatch(com::DispatchOf(com::Get(core_, "Root")));
    if (!root) return;
    // Stored columns may carry the field name without this prefix. For donors, the registered
    // "custom_custom7" therefore also matches a stored "custom7".
    const std::string strip = type == "donors" ? "custom_" : (type == "donations" || type == "pledges") ? "customgift_" : "";
    std::vector<com::Variant> dynamic;
    com::ForEach(cols, [&](const com::Variant& c) { dynamic.push_back(c); });
    // Column sources are taken from the registrations only: a stored document never brings
    // its own SQL.
    for (auto& element : root->SelectNodes("//column")->Nodes()) {
      const std::string field = element->Attribute("field").value_or("");
      const std::string module = element->Attribute("moduleid").value_or("");
      bool matched = false;
      // A column without a module id belongs to the settings themselves and is never compared with
      // the registrations.
      for (std::size_t i = 0; i < dynamic.size() && !module.empty(); ++i) {
        const std::string dataField = com::Get(dynamic[i], "DataField").ToString();
        std::string compare = dataField;
        if (com::Get(dynamic[i], "ModuleId").ToString() == "donor" && !strip.empty() && dataField.find(strip) != std::string::npos)
          compare = dataField.substr(strip.size());
        if (dataField == field || compare == field) {
          // The column is in the document already: it is not appended again below.
          com::Put(dynamic[i], "Reserved", true);
          // Neither "field" nor "visible" is written: the column keeps the field name it was
          // stored under and the user's choice to show it. Key, width, caption and the rest come
          // from the registration at each load, so a stored width does not last.
          element->SetAttribute("key", com::Get(dynamic[i], "Key").ToString());
          element->SetAttribute("width", com::Get(dynamic[i], "Width").ToString());
          element->SetAttribute("control", com::Get(dynamic[i], "ControlType").ToString());
          element->SetAttribute("src", Text(com::Get(dynamic[i], "DataSource")));
          element->SetAttribute("type", com::Get(dynamic[i], "DataType").ToString());
          element->put_text(com::Get(dynamic[i], "Caption").ToString());
          element->SetAttribute("moduleid", com::Get(dynamic[i], "ModuleId").ToString());
          matched = true;
          break;
        }
      }
      if (!module.empty() && !matched) {
        // The module no longer offers this column, so it would have no registration to take its
        // source from.
        if (auto parent = element->parentNode()) parent->RemoveChild(*element);
      } else if (module.empty() && element->Attribute("src")) {
        // A column without a module has no registration either, so a source found on it can only
        // come from the stored text.
        element->RemoveAttribute("src");
      }
    }
    // A document without a columns element fails only when a new column has to go into it.
    auto columnsNode = root->SelectSingleNode("//columns");
    // The root may be the document itself or an element in it. New elements have to be created by
    // the document, so for an element its owner is used.
    auto* doc = dynamic_cast<xml::Document*>(root) ? dynamic_cast<xml::Document*>(root) : nullptr;
    com::ComPtr<xml::Node> owner = root->ownerDocument();
    auto* d = doc ? doc : dynamic_cast<xml::Document*>(owner.get());
    for (std::size_t i = 0; i < dynamic.size(); ++i) {
      // Reserved is still empty on the columns that matched nothing above. Without a document the
      // loop adds nothing.
      if (!com::Get(dynamic[i], "Reserved").IsEmpty() || !d) continue;
      if (!columnsNode) com::Raise(91, "LoadDynamicColumns", "The settings have no columns element.");
      auto e = d->CreateElement("column");
      e->SetAttribute("field", com::Get(dynamic[i], "DataField").ToString());
      e->SetAttribute("key", com::Get(dynamic[i], "Key").ToString());
      e->SetAttribute("width", com::Get(dynamic[i], "Width").ToString());
      e->SetAttribute("visible", com::Get(dynamic[i], "Visible").ToBool() ? "true" : "false");
      e->SetAttribute("control", com::Get(dynamic[i], "ControlType").ToString());
      e->SetAttribute("src", Text(com::Get(dynamic[i], "DataSource")));
      e->SetAttribute("type", com::Get(dynamic[i], "DataType").ToString());
      e->put_text(com::Get(dynamic[i], "Caption").ToString());
      e->SetAttribute("moduleid", com::Get(dynamic[i], "ModuleId").ToString());
      e->SetAttribute("operation", Text(com::Get(dynamic[i], "Operation")));
      columnsNode->AppendChild(*e);
    }
  });
}

// A missing default becomes an empty text, so the core is given a real value in each case.
com::Variant SmartListSettings::GetValue(const std::string& path, const com::Variant& name, const com::Variant& def) {
  return com::Call(core_, "GetValue", path, Text(name), def.Deref().IsMissing() ? com::Variant(std::string()) : def.Deref());
}

void SmartListSettings::PutValue(const std::string& path, const std::string& name, const com::Variant& value) {
  // Both values go to the core by reference and so need variables of their own; the caller's value
  // is not exposed to changes. The type is passed empty.
  com::Variant v = value.Deref(), type;
  com::Call(core_, "PutValue", path, name, com::Ref(v), com::Ref(type));
}

// In design mode any text in the list's own XML counts as customised. Otherwise the core answers
// for the user's settings.
bool SmartListSettings::IsCustomized() {
  if (list_ && list_->designMode) return !Trim(list_->settingsXml).empty();
  return com::Call(core_, "IsCustomized").ToBool();
}

// Clears the list's XML in design mode, or has the core reset the user's settings. The Init that
// follows then falls back to the template or the record file, whichever its revisions favour.
void SmartListSettings::Reset() {
  if (list_ && list_->designMode) list_->settingsXml.clear();
  else com::Call(core_, "Reset");
  if (list_) Init(*list_, key_);
}

// Answers the core's column definitions, with the user's names for periods and distances put into
// their captions. Only an explicit false skips this step; a missing argument counts as true.
com::Variant SmartListSettings::ColumnDefinitions(const com::Variant& update) {
  com::Variant defs = com::Get(core_, "ColumnDefinitions");
  const com::Variant& u = update.Deref();
  if (!u.IsMissing() && !u.ToBool()) return defs;
  auto& params = list_->Params();
  const bool periods = params.GetValue("customperiods", com::Variant("active"), com::Variant("false"), com::Missing()).ToString() == "true";
  const bool distances = params.GetValue("customdistance", com::Variant("active"), com::Variant("false"), com::Missing()).ToString() == "true";
  // Most of the work below is needed only when one of the two features is active for this list.
  if (!periods && !distances) return defs;
  xml::Node* file = xml::Node::FromDispatch(com::DispatchOf(recordFile_));
  for (int i = 1; i <= 4; ++i) {
    const std::string n = std::to_string(i);
    const std::string periodName = params.GetValue("customperiods/period" + n, com::Variant("name"), com::Variant(""), com::Missing()).ToString();
    const std::string distanceName = params.GetValue("customdistance/distance" + n, com::Variant("name"), com::Variant(""), com::Missing()).ToString();
    const std::string unit = params.GetValue("customdistance/distance" + n, com::Variant("distance"), com::Variant(""), com::Missing()).ToString();
    // Without the record file its captions cannot be rebuilt, but the pass over other modules'
    // columns further down still runs.
    if (!file) continue;
    for (auto& e : file->SelectNodes("record/settings/columns/column")->Nodes()) {
      const std::string field = e->Attribute("field").value_or("");
      com::Variant def;
      try {
        def = com::Get(defs, "Item", field);
      } catch (const com::ComError&) {
        continue;  // no definition of that field
      }
      if (periods && field.find("Period" + n) != std::string::npos) {
        // The caption starts from the file's text and not from the definition, so a repeated call
        // still finds "Period 2" to replace. With the second period named "Spring", "Gifts Period
        // 2" becomes "Gifts Spring".
        std::string caption = e->text();
        ReplaceAll(caption, "Period " + n, periodName);
        com::Put(def, "Caption", caption);
      }
      // A distance replaces the whole caption: the name "Home" with the unit "km" gives "Home
      // (km)".
      if (distances && field.find("Distance" + n) != std::string::npos) com::Put(def, "Caption", distanceName + " (" + unit + ")");
    }
  }
  if (!periods) return defs;
  // Other modules' columns name periods in their registered captions: each keeps that caption
  // as its base and shows it with the period's name.
  com::ForEach(defs, [&](const com::Variant& def) {
    const std::string module = com::Get(def, "ModuleId").ToString();
    // Only other modules' columns are handled here. The return ends the work for this definition,
    // not the loop.
    if (module.empty() || module == "donor") return;
    for (int i = 1; i <= 4; ++i) {
      const std::string n = std::to_string(i);
      // The base is filled just once, while the caption is still the registered one. Were the
      // caption itself the starting point, "Total Period 1" would turn into "Total Spring", and a
      // later change of the name to "Autumn" would find no "Period 1" to replace.
      if (Trim(com::Get(def, "BaseCaption").ToString()).empty()) com::Put(def, "BaseCaption", com::Get(def, "Caption").ToString());
      std::string caption = com::Get(def, "BaseCaption").ToString();
      if (caption.find("Period " + n) == std::string::npos) continue;
      ReplaceAll(caption, "Period " + n,
                 params.GetValue("customperiods/period" + n, com::Variant("name"), com::Variant(""), com::Missing()).ToString());
      com::Put(def, "Caption", caption);
    }
  });
  return defs;
}

// The argument is accepted but not used. Both branches end in Init, so the object afterwards shows
// what a new load would give.
void SmartListSettings::Save(const com::Variant&) {
  if (list_->designMode) {
    // Runs before the root is read, so that what it writes is part of the XML taken below.
    com::Call(core_, "SaveTableColumns");
    xml::Node* root = xml::Node::FromDispatch(com::DispatchOf(com::Get(core_, "Root")));
    auto s = root ? root->SelectSingleNode("//settings") : nullptr;
    // This changes the list object in memory; storing the list is left to others. Without a
    // settings element the text becomes empty, and Init then turns to the template or the file.
    list_->settingsXml = s ? s->xml() : std::string();
  } else {
    // The core object saves under the user settings key it was loaded with: the one Init reads
    // back (this object's own key names the page's settings, not the stored preference).
    com::Call(core_, "Save");
  }
  Init(*list_, key_);
}

// Puts this object on the clipboard by reference, so the page works on these very settings and not
// on a copy. An empty title is replaced by a default one.
com::Variant SmartListSettings::ShowCustomizeDialog(const com::Variant& title, const com::Variant& hint) {
  std::string t = Text(title);
  if (t.empty()) t = "Customize Settings";
  com::Variant dialog = com::Get(com::Get(host::App(), "Shell"), "Dialog");
  com::Variant clip = com::Get(dialog, "ClipBoard");
  com::PutRef(clip, "Value", "settings", com::Variant(com::ComPtr<com::IDispatch>(this)));
  com::Put(clip, "Value", "page-hint", Text(hint));
  com::Call(benivo::modQuorvane::GetModuleContext(), "LoadDialog", std::int32_t{1}, "dialog-settings-customize.htm", t,
            std::int32_t{550}, std::int32_t{350}, com::Missing());
  // Clearing also removes the clipboard's reference to this object. The return value is read from
  // the dialog afterwards.
  com::Call(dialog, "ClearClipboard");
  return com::Get(dialog, "ReturnValue");
}

com::Variant SmartListSettings::Root() { return com::Get(core_, "Root"); }

// Writes the list of fields to select into the list's selectXml, replacing what was there. It
// relies on Init, since both the grouping and the columns come from core_.
void SmartListSettings::WriteSelectXML() {
  const std::string groupBy = GetValue("columns", com::Variant("groupby"), com::Variant("")).ToString();
  xml::Document doc;
  auto root = doc.CreateElement("select");
  doc.AppendChild(*root);
  com::ForEach(ColumnDefinitions(com::Variant(true)), [&](const com::Variant& def) {
    const std::string field = com::Get(def, "field").ToString();
    // The column the grid groups by is needed even when it is hidden. Its name is compared without
    // regard to case, so "State" matches "state".
    if (com::EqualsNoCase(field, groupBy) || com::Get(def, "Visible").ToBool()) {
      auto e = doc.CreateElement("field");
      e->SetAttribute("key", com::Get(def, "Key").ToString());
      e->SetAttribute("aggregate", "");
      root->AppendChild(*e);
    }
  });
  // Only the select element is written out, not the document around it. With no visible or
  // grouping column it is an empty element, not an empty text.
  list_->selectXml = root->xml();
}

}  // namespace sievra
