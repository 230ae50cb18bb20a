// A saved smart list: its row, its criteria sets and parameters, reading, saving, copying
// and deleting, the rights, validity and record actions, and the view's host events.
#include "sievra/SmartList.h"

#include <cctype>
#include <cmath>

#include "com/error.h"
#include "com/late.h"
#include "procedures/clock.h"
#include "procedures/common.h"
#include "procedures/international.h"
#include "sievra/Engine.h"
#include "sievra/Filters.h"
#include "sievra/Schema.h"
#include "sievra/Settings.h"
#include "host.h"
#include "text.h"
#include "xml/document.h"
#include "xml/node.h"
#include "xml/xpath.h"

namespace sievra {

using namespace text;  // the shared helpers (text.h)

namespace {

// The value goes into the recordset's current row only; nothing reaches the table until the caller
// calls Update on the recordset.
void SetField(const com::Variant& rs, const char* name, com::Variant value) {
  com::Put(com::Call(com::Get(rs, "Fields"), "Item", std::string(name)), "Value", std::move(value));
}

// A type without a template gives a null pointer. Both callers test for that before they build a
// std::string from the result, because building one from null is undefined.
const char* TemplateKey(const std::string& contentType) {
  if (contentType == "donors") return "DonorSmartListTemplate";
  if (contentType == "donations") return "DonationSmartListTemplate";
  if (contentType == "pledges") return "PledgeSmartListTemplate";
  return nullptr;
}

}  // namespace

// modModule.GetSmartListTemplate: the template list id of a content type, or "".
// The default values are read whatever the type, and the list manager decides every id, a blank
// or absent one included; a failure of either reaches the caller.
std::string GetSmartListTemplate(const std::string& contentType) {
  com::Variant values = com::Call(com::Get(com::Get(com::Get(host::App(), "Modules"), "provider"), "DefaultValues"),
                                  "GetDefaultValues");
  std::string id;
  if (const char* key = TemplateKey(contentType))
    id = Text(com::Get(com::Call(values, "ItemByKey", std::int32_t{-2}, std::string(key)), "defaultValue"));
  const bool valid = com::Call(com::Get(host::Services(), "ListManager"), "IsValidList", id).ToBool();
  return valid ? id : std::string();
}

// The cast gives a null pointer for an object of another class, so a caller has to test the result
// before using it.
com::ComPtr<SmartList> AsSmartList(const com::Variant& v) {
  return com::ComPtr<SmartList>(dynamic_cast<SmartList*>(v.Deref().RawDispatch()));
}

// ---- SmartListParams ----

const com::DispatchTable& SmartListParams::Table() const {
  // The table is built on the first call and then shared by every instance. Init and Xml are left
  // out of it, so late-bound callers cannot reach them.
  static const auto table = com::DispatchTable::Build<SmartListParams>("SmartListParams")
      .Get("Root", &SmartListParams::Root)
      .Method("GetValue", &SmartListParams::GetValue)
      .Method("PutValue", &SmartListParams::PutValue)
      .Done();
  return table;
}

// Builds the document in a fixed order: an empty document, the text or the type's defaults, then
// the distance block. A com::ComError raised on the way is reported and ends here, so the caller
// carries on with whatever root_ holds by then. list.contentType has to be set beforehand, as it
// picks both the defaults and the block.
void SmartListParams::Init(SmartList& list, const std::string& xmlText) {
  try {
    // The document is there whatever follows: one that cannot be loaded stays empty.
    root_ = host::NewXmlDocument();
    std::string text = xmlText;
    // Blank text stands for the type's defaults. Params and SetContentType pass "" for this
    // reason, and ExchangeRecord does so for a NULL column.
    if (Trim(text).empty()) text = Text(com::Get(host::RegisteredListType(list.contentType), "DefaultParamsXML"));
    if (!com::Call(root_, "loadXML", text).ToBool())
      host::Fail("SmartListParams.Init", "SmartList parameters could not be loaded. Xml error=" +
                                             com::Get(com::Get(root_, "parseError"), "reason").ToString());
    auto* doc = dynamic_cast<xml::Document*>(xml::Node::FromDispatch(com::DispatchOf(root_)));
    // A donor list whose parameters lack the block gets it here, because PutValue writes only into
    // elements that exist. A block already present is left as it is, whatever it contains. The
    // addition stays in memory until the list is next saved, and it does not mark the list as
    // changed.
    if (list.contentType == "donors" && doc && !doc->SelectSingleNode("/params/customdistance")) {
      auto block = doc->CreateElement("customdistance");
      block->SetAttribute("active", "true");
      // For n = 2 this makes an element distance2 with id "2", the name "Distance From Location
      // 2", miles as the unit, an empty zip and four zero coordinates.
      for (int n = 1; n <= 4; ++n) {
        auto d = doc->CreateElement("distance" + std::to_string(n));
        d->SetAttribute("id", std::to_string(n));
        d->SetAttribute("name", "Distance From Location " + std::to_string(n));
        d->SetAttribute("distoption", "zip");
        d->SetAttribute("distance", "mi");
        d->SetAttribute("zip", "");
        for (const char* a : {"longitude", "latitude", "slongitude", "slatitude"}) d->SetAttribute(a, "0");
        block->AppendChild(*d);
      }
      if (auto root = doc->documentElement()) root->AppendChild(*block);
    }
  } catch (const com::ComError& e) {
    host::ReportUnexpected("Error initializing params >> " + e.description());
  }
}

// Reads an element's text, or one of its attributes when name is given. No document, no such
// element, an absent attribute and an empty value all give the default, so a caller cannot tell
// them apart. For example, path "customdistance/distance2" with name "zip" gives the default as
// long as the zip is still "".
com::Variant SmartListParams::GetValue(const std::string& path, const com::Variant& name, const com::Variant& def,
                                       const com::Variant& dataType) const {
  const com::Variant fallback = def.Deref().IsMissing() ? com::Variant(std::string()) : def.Deref();
  try {
    xml::Node* doc = xml::Node::FromDispatch(com::DispatchOf(root_));
    if (!doc) return fallback;
    auto node = doc->SelectSingleNode("/params/" + path);
    if (!node) return fallback;
    const std::string n = Text(name);
    const std::string raw = n.empty() ? node->text() : node->Attribute(n).value_or("");
    if (raw.empty()) return fallback;
    const com::Variant& type = dataType.Deref();
    // Conversion happens only when a type was asked for and the locale is not a US one. Under a US
    // locale the raw string is returned even if dataType names a number, so the caller must be
    // ready to convert it.
    if (type.IsMissing() || type.IsEmpty() || benivo::modInternational::IsUSLocale()) return com::Variant(raw);
    switch (type.ToInt32()) {
      case 5: return com::Variant(benivo::modInternational::USStringToDouble(raw));
      // Dates are kept as their day number: "45000.5" becomes noon on day 45000.
      case 7: return com::Variant(com::Date{benivo::modInternational::USStringToDouble(raw)});
      // Currency counts ten-thousandths in a 64-bit integer, so "12.34" becomes 123400. Rounding
      // is needed because the product may fall just below the whole number, and a plain cast would
      // then lose one unit.
      case 6: return com::Variant(com::Currency{static_cast<std::int64_t>(std::llround(benivo::modInternational::USStringToDouble(raw) * 10000.0))});
      case 2: return com::Variant(com::Variant(raw).ToInt16());
      case 3: return com::Variant(com::Variant(raw).ToInt32());
      case 4: return com::Variant(static_cast<float>(com::Variant(raw).ToDouble()));
      case 8: return com::Variant(raw);
      case 11: return com::Variant(com::Variant(raw).ToBool());
      default:
        host::ReportUnexpected("Unexpected VarType passed to GetValue()");
        return com::Variant(raw);
    }
  } catch (const com::ComError&) {
    return fallback;  // a value that does not convert reads as the default
  }
}

// Changes the document only. The list is not marked here, so Update stores the new value only once
// something else has set ownDirty.
void SmartListParams::PutValue(const std::string& path, const std::string& name, com::Variant& value,
                               const com::Variant& dataType) {
  // Writes go to the first element of the path anywhere in the document; a path that is not
  // there changes nothing (the pages put values only into elements the list's type gave it).
  // Each step's error is passed over: a value that does not convert is written as it is.
  try {
    const com::Variant& type = dataType.Deref();
    if (!type.IsMissing() && !type.IsEmpty() && !benivo::modInternational::IsUSLocale()) {
      const std::int32_t t = type.ToInt32();
      // These three types are the ones GetValue parses with USStringToDouble, so they are written
      // as plain numbers, a date as its day number. The text replaces the value in the caller's
      // variant too, since value is a reference.
      if (t == 5 || t == 6 || t == 7)
        value.Deref() = com::Variant(benivo::modInternational::DoubleToString(value.Deref().ToDouble()));
    }
  } catch (const com::ComError&) {
  }
  try {
    xml::Node* doc = xml::Node::FromDispatch(com::DispatchOf(root_));
    if (!doc) return;
    auto node = doc->SelectSingleNode("//" + path);
    if (!node) return;
    // As in GetValue, an empty name means the element's own text and any other name an attribute,
    // which is created if it is not there yet.
    if (name.empty()) node->put_text(value.Deref().ToString());
    else node->SetAttribute(name, value.Deref().ToString());
  } catch (const com::ComError&) {
  }
}

// Gives the root element alone, without anything that stands before it in the document. With no
// document or no root the result is "", which Init turns into the type's defaults when the row is
// read again.
std::string SmartListParams::Xml() const {
  xml::Node* doc = xml::Node::FromDispatch(com::DispatchOf(root_));
  if (!doc) return {};
  auto root = dynamic_cast<xml::Document*>(doc) ? dynamic_cast<xml::Document*>(doc)->documentElement() : nullptr;
  return root ? root->xml() : std::string();
}

// ---- SmartListView ----

const com::DispatchTable& SmartListView::Table() const {
  static const auto table = com::DispatchTable::Build<SmartListView>("SmartListView")
      .Method("ShowActionMenu", &SmartListView::ShowActionMenu)
      .Method("HandleActionMenu", &SmartListView::HandleActionMenu)
      .Method("HandleDefaultAction", &SmartListView::HandleDefaultAction)
      .Done();
  return table;
}

namespace {
// A view can outlive its list, and then its list pointer is null. Error 91 stops the call before
// the pointer is used. The event object is asked for by content type, so each view event starts
// from a fresh one.
com::Variant NewViewData(const SmartList* list) {
  if (!list) com::Raise(91, "SmartListView", "The list of this view has gone.");
  return com::Call(com::Get(com::Get(com::Get(host::App(), "Modules"), "Benivo"), "Sievra"),
                   "GetNewSmartListViewEventData", list->contentType);
}
void Fire(const char* key, const com::Variant& data) {
  com::Call(com::Get(com::Get(host::App(), "Modules"), "Loader"), "FireEvent", std::string(key), data);
}
}  // namespace

// The order matters: the menu is reset so that nothing from an earlier call stays in it, the
// event's listeners receive it as ActionMenu, and Track comes last, when they have had their turn.
// If the list has gone, the error comes after the reset and Track is not reached.
void SmartListView::ShowActionMenu(const com::Variant& menu) {
  com::Call(menu, "Reset");
  com::Variant data = NewViewData(list);
  com::Put(data, "ListId", list->id);
  // PutRef hands over the object itself; a plain Put may be taken as an assignment of the object's
  // default value.
  com::PutRef(data, "ActionMenu", menu);
  Fire("smartlist-showactionmenu", data);
  com::Call(menu, "Track");
}

void SmartListView::HandleActionMenu(std::int32_t actionId, std::int32_t position, std::int32_t entityId,
                                     const com::Variant& entityObject, const com::Variant& browseList) {
  com::Variant data = NewViewData(list);
  com::Put(data, "ActionId", actionId);
  com::Put(data, "Position", position);
  com::Put(data, "EntityId", entityId);
  // The entity object is optional. When there is none, EntityData is not set at all, and a
  // listener has only EntityId to go by.
  if (entityObject.Deref().IsObject() && !entityObject.Deref().IsNothing()) com::PutRef(data, "EntityData", entityObject.Deref());
  com::PutRef(data, "BrowseList", browseList.Deref());
  Fire("smartlist-handleactionmenu", data);
}

// Works like HandleActionMenu but has no ActionId to pass on, and it fires its own event key so
// that listeners can tell the two apart.
void SmartListView::HandleDefaultAction(std::int32_t position, std::int32_t entityId, const com::Variant& entityObject,
                                        const com::Variant& browseList) {
  com::Variant data = NewViewData(list);
  com::Put(data, "Position", position);
  com::Put(data, "EntityId", entityId);
  if (entityObject.Deref().IsObject() && !entityObject.Deref().IsNothing()) com::PutRef(data, "EntityData", entityObject.Deref());
  com::PutRef(data, "BrowseList", browseList.Deref());
  Fire("smartlist-handledefaultaction", data);
}

// ---- SmartList ----

SmartList::SmartList() : created(benivo::clock::Now()) {}
// A caller may still hold the view after the list is destroyed. Clearing the pointer makes the
// view's later calls raise an error in NewViewData instead of following a dead pointer.
SmartList::~SmartList() {
  if (view_) view_->list = nullptr;
}

// The sets are read on first use, with id and isNew as they are at that moment, and then kept. A
// later change of id does not read them again, which is why Load clears sets_ first.
ListFilterSets& SmartList::FilterSets() {
  if (!sets_) {
    sets_ = com::MakeObject<ListFilterSets>();
    sets_->Load(id, isNew);
  }
  return *sets_;
}

// Made on first use from the defaults of the current content type. If the type is set afterwards,
// SetContentType fills the same object again.
SmartListParams& SmartList::Params() {
  if (!params_) {
    params_ = com::MakeObject<SmartListParams>();
    params_->Init(*this, "");
  }
  return *params_;
}

// An object can be loaded once: a second call is reported and leaves it unchanged. When the row is
// not found, id stays 0, so another Load is possible. Neither case raises an error from here, and
// a caller can tell success by a non-zero id.
void SmartList::Load(std::int32_t listId) {
  if (id != 0) {
    host::ReportUnexpected("List has already been loaded: " + std::to_string(listId));
    return;
  }
  // Settings keeps the object it made last, so without this it could go on returning one
  // initialised from the list before it was loaded.
  settings_ = nullptr;
  com::Variant rs = host::OpenKeyset("SELECT * FROM donor_saved_lists WHERE id=" + Num(listId));
  if (host::Eof(rs)) {
    com::Call(rs, "Close");
    host::ReportUnexpected("List was not found in db: " + std::to_string(listId));
    return;
  }
  // This has to come before FilterSets, because it fills id and clears isNew, and the sets are
  // read with both.
  ExchangeRecord(rs, false, false);
  com::Call(rs, "Close");
  // Sets read before the list had an id are nobody's: keeping them would show the loaded list
  // without its criteria and save it so.
  sets_ = nullptr;
  FilterSets();
}

// The sets are read as the source list's stored rows first, and only then is everything marked
// new. Until the copy is saved, id is still the source's: a copy of list 12 keeps 12 until Update
// inserts a row and takes over its id. Delete does nothing while isNew is set, so the source row
// cannot be removed through the copy.
void SmartList::LoadCopy(std::int32_t listId) {
  Load(listId);
  isNew = true;
  // Only new: the caller's changes make the copy dirty, and a save then stores the new sets
  // and criteria as new rows whether or not they were changed.
  for (auto& set : FilterSets().items) {
    if (set->filters)
      for (auto& f : set->filters->items) {
        f->isNew = true;
        f->parent = 0;
      }
    set->isNew = true;
    set->parent = 0;
  }
}

// One routine serves both directions, so a new column has to be added to both halves. Saving
// leaves out id and category. Reading skips a NULL column, and the member keeps the value it had.
// withCategory may be true only when the query also returns a Category column; a plain select from
// donor_saved_lists is read with false.
void SmartList::ExchangeRecord(const com::Variant& rs, bool save, bool withCategory) {
  if (save) {
    SetField(rs, "userId", owner);
    SetField(rs, "type", contentType);
    SetField(rs, "published", published);
    SetField(rs, "shared", shared);
    SetField(rs, "FKcategory", fkCategory);
    SetField(rs, "name", name);
    SetField(rs, "description", description);
    SetField(rs, "default", isDefault);
    SetField(rs, "lastCount", lastCount);
    // Zero means the date is not known. It is stored as NULL because day 0 is a real date, 30
    // December 1899.
    SetField(rs, "created", created == 0 ? com::Variant::Null() : com::Variant(com::Date{created}));
    SetField(rs, "query", query);
    SetField(rs, "lastAccessed", com::Variant(com::Date{lastAccessed}));
    SetField(rs, "settingsXML", settingsXml);
    // Params creates the object if nobody has asked for it yet, so a new list is stored with its
    // type's defaults.
    SetField(rs, "paramsXML", Params().Xml());
    SetField(rs, "allowEdit", allowEdit);
    return;
  }
  auto read = [&](const char* n) { return host::Field(rs, n); };
  if (auto v = read("id"); !v.IsNull()) id = v.ToInt32();
  if (auto v = read("userId"); !v.IsNull()) owner = v.ToInt32();
  if (auto v = read("type"); !v.IsNull()) contentType = v.ToString();
  if (auto v = read("published"); !v.IsNull()) published = v.ToBool();
  if (auto v = read("shared"); !v.IsNull()) shared = v.ToBool();
  if (auto v = read("FKcategory"); !v.IsNull()) fkCategory = v.ToInt32();
  if (withCategory)
    if (auto v = read("Category"); !v.IsNull()) category = v.ToString();
  if (auto v = read("name"); !v.IsNull()) name = v.ToString();
  if (auto v = read("description"); !v.IsNull()) description = v.ToString();
  if (auto v = read("default"); !v.IsNull()) isDefault = v.ToBool();
  if (auto v = read("lastCount"); !v.IsNull()) lastCount = v.ToInt32();
  if (auto v = read("created"); !v.IsNull()) created = v.ToDate().days;
  if (auto v = read("query"); !v.IsNull()) query = v.ToString();
  if (auto v = read("lastAccessed"); !v.IsNull()) lastAccessed = v.ToDate().days;
  if (auto v = read("settingsXML"); !v.IsNull()) settingsXml = v.ToString();
  const com::Variant p = read("paramsXML");
  const std::string paramsText = p.IsNull() ? std::string() : p.ToString();
  if (auto v = read("allowEdit"); !v.IsNull()) allowEdit = v.ToBool();
  if (!params_) params_ = com::MakeObject<SmartListParams>();
  // This comes after the type column has been read, since Init chooses the defaults and the donor
  // distance block by contentType.
  params_->Init(*this, paramsText);
  // The members now equal the stored row, so the list counts as saved and unchanged, whatever its
  // flags were before.
  isNew = false;
  ownDirty = false;
}

// This is wider than the test in Update: changed criteria make the list dirty, yet Update writes
// nothing unless ownDirty is set too. Asking also reads the sets if they have not been read.
bool SmartList::IsDirty() {
  if (FilterSets().AnyDirty()) return true;
  return ownDirty;
}

// Writes a fresh entry, taking each member from the one the caller prepared through HistoryEntry
// where it holds something. The id must already be the stored one, so on an insert this runs after
// the new key has been read.
void SmartList::WriteHistory(std::int32_t action, const std::string& describe) {
  com::Variant history = com::Get(com::Get(com::Get(host::App(), "Modules"), "Provider"), "History");
  com::Variant entry = com::Call(history, "GetNewHistoryEntry");
  auto pick = [&](const char* member, com::Variant fallback) {
    com::Variant v;
    if (historyEntry_.IsObject()) v = com::Get(historyEntry_, member);
    // Empty, NULL, "" and 0 all count as not filled in, so a caller cannot ask for a zero. If the
    // caller sets only Description to "Import", a new list is logged with that text and the action
    // 1 passed by Update.
    const bool empty = v.IsEmpty() || v.IsNull() || (v.IsString() && v.ToString().empty()) || (v.IsNumber() && v.ToDouble() == 0);
    com::Put(entry, member, empty ? fallback : v);
  };
  pick("Source", com::Variant(std::int32_t{2}));
  pick("Group", com::Variant(std::int32_t{6}));
  pick("Action", com::Variant(action));
  pick("Target", com::Variant(std::int32_t{4}));
  pick("Description", com::Variant(describe + " \"" + name + "\""));
  com::Call(entry, "AddEntity", id, std::int32_t{7});
  com::Call(history, "InsertHistoryEntry", entry);
}

// The row, the history entry and the criteria are written in one transaction. The row goes first
// because an insert yields the id that the other two need. The flags are cleared only after the
// transaction has succeeded, so a failed save leaves the list marked and can be tried again.
void SmartList::Update() {
  // Only the list's own flag makes a save; changed criteria wait until the list itself is marked.
  if (!ownDirty) return;
  const bool wasNew = isNew;
  const std::int32_t oldId = id;
  try {
  host::InTransaction([&] {
    if (isNew) {
      com::Variant rs = com::Call(host::Document(), "GetNewRecord", "donor_saved_lists");
      ExchangeRecord(rs, true, false);
      com::Call(rs, "Update");
      // The key can be read only after the record's Update, as the table assigns it on insert.
      id = host::Field(rs, "id").ToInt32();
      com::Call(rs, "Close");
    } else {
      // A row deleted meanwhile has no current record: the data store refuses the write.
      com::Variant rs = host::OpenKeyset("SELECT * FROM donor_saved_lists WHERE id=" + Num(id));
      ExchangeRecord(rs, true, false);
      com::Call(rs, "Update");
      com::Call(rs, "Close");
    }
    if (historyRecord && published) WriteHistory(wasNew ? 1 : 2, wasNew ? "Added SmartList" : "Edited SmartList");
    FilterSets().Update(id);
  });
  } catch (...) {
    id = oldId;  // the insert was rolled back with the rest
    throw;
  }
  if (wasNew) isNew = false;
  ownDirty = false;
  // This stands after the transaction, so it is reached only when the save went through.
  com::Call(host::Document(), "ForceUpdate");
}

// Works on sets that have already been read; unlike FilterSets it does not load them, and it
// raises error 91 if there are none. The list's own flag is not looked at.
void SmartList::UpdateFilters() {
  if (!sets_) com::Raise(91, "SmartList.UpdateFilters");
  sets_->UpdateIncludes(id);
}

// A list that was never saved has no row to remove. For the others, the default value, the row,
// the criteria and the history entry change together or not at all. The object keeps its id and
// name afterwards, which the history entry needs.
void SmartList::Delete() {
  if (isNew) return;
  host::InTransaction([&] {
    // If list 12 is its type's template, the stored default is the text "12". It is blanked so
    // that it does not go on naming a deleted list, and the test is made while the row still
    // exists. The cache is then reset so that the old default is not served again.
    if (GetSmartListTemplate(contentType) == std::to_string(id)) {
      com::Variant dv = com::Get(com::Get(com::Get(host::App(), "Modules"), "Provider"), "DefaultValues");
      if (const char* key = TemplateKey(contentType)) {
        com::Variant item = com::Call(com::Call(dv, "GetDefaultValues"), "ItemByKey", std::int32_t{-2}, std::string(key));
        com::Put(item, "defaultValue", std::string());
        com::Call(dv, "UpdateDefaultValue", item);
      }
      com::Call(dv, "ResetCache");
    }
    // Both deletes go through GetDataSet, as the list's other statements do.
    com::Call(host::Document(), "GetDataSet", "DELETE FROM donor_saved_lists WHERE id=" + Num(id));
    // Criteria rows name their list in the parent column, so they are removed by the list's id.
    com::Call(host::Document(), "GetDataSet", "DELETE FROM donor_saved_lists_filters WHERE parent=" + Num(id));
    if (historyRecord && published) WriteHistory(3, "Deleted SmartList");
  });
}

// The type can be set once; even setting the same type again is reported and ignored. The
// parameters start afresh from the new type's defaults, so values put in earlier are lost.
// contentType must be assigned before Init, which reads it.
void SmartList::SetContentType(const std::string& type) {
  if (!contentType.empty()) {
    host::ReportUnexpected("Once the content type has been set, it cannot be changed");
    return;
  }
  contentType = type;
  if (!params_) params_ = com::MakeObject<SmartListParams>();
  params_->Init(*this, "");
  ownDirty = true;
}

// Donations and pledges share one right, "donations/view"; the other types pass here without one.
bool SmartList::IsContentTypeAllowed() const {
  const bool allowed = host::IsAllowed("donations/view");
  return !((contentType == "donations" || contentType == "pledges") && !allowed);
}

// The right to the content type is tested on each call, the criteria only until they have passed
// once. A refusal is not remembered, so the next call tests again.
bool SmartList::IsAllowed() {
  if (!IsContentTypeAllowed()) return false;
  if (rightsChecked) return true;
  xml::Node* dom = xml::Node::FromDispatch(com::DispatchOf(SchemaDom()));
  for (const auto& set : FilterSets().items) {
    if (!set->filters) continue;
    for (const auto& f : set->filters->items) {
      if (!dom) continue;
      // The way to a right goes from the criterion's filter id to its category, from the
      // category's group attribute to the group, and from there to the operation. A criterion for
      // which any of these is absent asks for no right of its own. XPathLiteral quotes the id, so
      // a quotation mark inside it cannot break the expression.
      auto cat = dom->SelectSingleNode("/builder/action/type/category[@id=" + xml::XPathLiteral(f->filter) + "]");
      if (!cat) continue;
      auto group = dom->SelectSingleNode("/builder/action/type/groups/group[@id=" +
                                         xml::XPathLiteral(cat->Attribute("group").value_or("")) + "]");
      if (!group) continue;
      const std::string operation = group->Attribute("operation").value_or("");
      if (!operation.empty() && !host::IsAllowed(operation)) return false;
    }
  }
  rightsChecked = true;
  return true;
}

bool SmartList::IsValid(com::Variant& invalidInfo) {
  // A criterion is usable while the module that contributed it is loaded; criteria no module
  // contributed always are. The criteria set aside at loading are still the set's.
  for (const auto& set : FilterSets().items) {
    if (!set->filters) continue;
    // Within each set the criteria set aside are looked at first. The search stops at the first
    // one whose module is not loaded, so invalidInfo names a single module; for a valid list it is
    // left untouched.
    for (const auto* group : {&set->filters->unavailable, &set->filters->items})
      for (const auto& f : *group)
        if (!f->moduleId.empty() && !host::IsModuleLoaded(f->moduleId)) {
          invalidInfo.Deref() = com::Variant(f->moduleDisplay);
          return false;
        }
  }
  return true;
}

// A refusal is reported, not raised, and gives a null object. Callers therefore test both IsObject
// and IsNothing before they use the result.
com::Variant SmartList::ItemList() {
  if (!IsAllowed()) {
    host::ReportUnexpected("Access denied to this list: " + std::to_string(id));
    return com::Variant(com::ComPtr<com::IDispatch>());
  }
  auto engine = com::MakeObject<SmartListEngine>();
  com::Variant items = engine->GenerateItemList(*this);
  com::Put(items, "CursorType", std::int32_t{3});
  com::Put(items, "LockType", std::int32_t{1});
  return items;
}

// Swaps selectXml for one that names only the id field, builds the item list, and puts the old
// value back on success and on error alike. The member is assigned directly, so ownDirty does not
// change. With the id field "Id" the result reads SELECT listRecords.Id FROM (the list's own
// query) listRecords.
std::string SmartList::RecordIdsQuery() {
  const std::string idField = com::Get(host::ListType(contentType), "RecordIdField").ToString();
  // Only the id is read: the columns the list shows would add joins the ids do not need.
  const std::string shown = selectXml;
  selectXml = "<select><field key=\"" + idField + "\" /></select>";
  com::Variant items;
  try {
    items = ItemList();
  } catch (...) {
    selectXml = shown;
    throw;
  }
  selectXml = shown;
  if (!items.IsObject() || items.IsNothing()) host::Fail("SmartList", "Access denied to this list: " + std::to_string(id));
  return "SELECT listRecords." + idField + " FROM (" + com::Get(items, "sqltext").ToString() + ") listRecords";
}

// Deletes nothing itself: it fires an event with the record's id, and the listener for the list's
// type does the work.
void SmartList::DeleteRecord(std::int32_t recordId) {
  com::Variant data = NewViewData(this);
  com::Put(data, "EntityId", recordId);
  Fire("smartlist-deleterecord", data);
}

void SmartList::DeleteAll() {
  // The owner of the list's type deletes each record on the event (and checks its own rights);
  // an owner's error reaches the caller, and the records after it are not offered.
  com::Variant items = ItemList();
  if (!items.IsObject() || items.IsNothing()) host::Fail("SmartList.DeleteAll", "Access denied to this list: " + std::to_string(id));
  com::Variant rs = com::Get(items, "Recordset");
  const std::string idField = com::Get(host::ListType(contentType), "RecordIdField").ToString();
  // No transaction is opened here, so when a record fails, this method does not undo the deletions
  // made before it.
  while (!host::Eof(rs)) {
    // The id is read as text and trimmed first, so a column padded with blanks still converts to a
    // number.
    DeleteRecord(com::Variant(Trim(host::Field(rs, idField).ToString())).ToInt32());
    com::Call(rs, "MoveNext");
  }
  com::Call(rs, "Close");
}

// The third and fourth arguments are accepted but not used.
void SmartList::AddToMailingList(const com::Variant& mailingListId, const com::Variant& smartListField,
                                 const com::Variant&, com::Variant&, const com::Variant& listGuid) {
  // Every record is offered to the mailing manager, which decides whether it joins; all of them
  // join together or, when one fails, none.
  com::Variant items = ItemList();
  if (!items.IsObject() || items.IsNothing())
    host::Fail("SmartList.AddToMailingList", "Access denied to this list: " + std::to_string(id));
  const bool fieldGiven = !smartListField.IsMissing();
  // The given field serves twice: as the base sort, and below as the column the ids are read from,
  // in place of "Id". It is set before Recordset is asked for, so that the records can come in
  // that order.
  if (fieldGiven) com::Put(items, "BaseSort", smartListField.Deref());
  com::Variant rs = com::Get(items, "Recordset");
  // Without a recordset there is nothing to add, and the call ends without an error, unlike a
  // refused list.
  if (!rs.IsObject() || rs.IsNothing()) return;
  const std::string idField = fieldGiven ? Text(smartListField) : std::string("Id");
  const com::Variant shell = com::Get(host::App(), "Shell");
  const com::Variant mailing = com::Get(com::Get(com::Get(host::App(), "Modules"), "Donor"), "MailingManage");
  host::InTransaction([&] {
    while (!host::Eof(rs)) {
      // Lets the host handle waiting messages during a long run, so its windows keep responding.
      com::Call(shell, "DoEvents");
      // The argument goes by reference and is made anew for each record, so nothing the manager
      // writes into it carries over to the next one.
      com::Variant noHandler = com::Missing();
      com::Call(mailing, "AddToMailingList", host::Field(rs, idField), mailingListId.Deref(), false,
                com::Variant::ByRef(noHandler), listGuid.Deref());
      com::Call(rs, "MoveNext");
    }
  });
  com::Call(rs, "Close");
}

// Only the object for the last key is kept, and keys are compared without regard to case: "Print"
// and then "print" give the same object, while "Export" replaces it. A caller still holding the
// earlier object keeps it alive through its own reference.
com::ComPtr<SmartListSettings> SmartList::Settings(const std::string& key) {
  if (settings_ && !com::EqualsNoCase(settings_->Key(), key)) settings_ = nullptr;
  if (!settings_) {
    settings_ = com::MakeObject<SmartListSettings>();
    settings_->Init(*this, key);
  }
  return settings_;
}

// ---- dispatch ----

com::Variant SmartList::GetHistoryEntry() {
  // The entry is made once and kept, so what a caller sets on it is still there when WriteHistory
  // picks its members. Members left blank fall back to the defaults there.
  if (!historyEntry_.IsObject())
    historyEntry_ = com::Call(com::Get(com::Get(com::Get(host::App(), "Modules"), "Provider"), "History"), "GetNewHistoryEntry");
  return historyEntry_;
}
// Hands out the list's own object, not a copy, so changes made through it are the ones IsDirty
// sees and Update stores.
com::ComPtr<ListFilterSets> SmartList::GetFilterSets() {
  FilterSets();
  return sets_;
}
com::ComPtr<SmartListParams> SmartList::GetParams() {
  Params();
  return params_;
}
com::ComPtr<SmartListView> SmartList::GetListView() {
  if (!view_) {
    view_ = com::MakeObject<SmartListView>();
    // The pointer back does not keep the list alive. If it did, list and view would hold each
    // other and neither would be freed; the destructor clears it instead.
    view_->list = this;
  }
  return view_;
}
com::Variant SmartList::GetCreated() const { return com::Variant(com::Date{created}); }
// The list is marked even when the date is the same as before.
void SmartList::SetCreated(const com::Variant& v) { created = v.Deref().ToDate().days; ownDirty = true; }
com::Variant SmartList::GetLastAccessed() const { return com::Variant(com::Date{lastAccessed}); }
void SmartList::SetLastAccessed(const com::Variant& v) { lastAccessed = v.Deref().ToDate().days; ownDirty = true; }
com::ComPtr<SmartListSettings> SmartList::SettingsMember(const com::Variant& key) { return Settings(Text(key)); }
// Uses the object Settings keeps, so changes a caller has just made under the same key are
// included in what is written.
void SmartList::ApplySettings(const com::Variant& key) { Settings(Text(key))->WriteSelectXML(); }

const com::DispatchTable& SmartList::Table() const {
  // Late-bound callers find members by these names, so renaming one breaks them without a compile
  // error. An entry added with Get alone can be read but not assigned. LoadCopy and RecordIdsQuery
  // are not listed and can be called from C++ only.
  static const auto table = com::DispatchTable::Build<SmartList>("SmartList")
      .Property("IsDirty", &SmartList::GetIsDirtyMember, &SmartList::SetIsDirtyMember)
      .Property("HistoryRecord", &SmartList::GetHistoryRecord, &SmartList::SetHistoryRecord)
      .Get("HistoryEntry", &SmartList::GetHistoryEntry)
      .Get("FilterSets", &SmartList::GetFilterSets)
      .Method("Load", &SmartList::Load)
      .Method("Update", &SmartList::Update)
      .Method("UpdateFilters", &SmartList::UpdateFilters)
      .Method("Delete", &SmartList::Delete)
      .Method("DeleteRecord", &SmartList::DeleteRecord)
      .Method("DeleteAll", &SmartList::DeleteAll)
      .Get("ItemList", &SmartList::ItemListMember)
      .Method("ApplySettings", &SmartList::ApplySettings)
      .Get("id", &SmartList::GetId)
      .Property("Owner", &SmartList::GetOwner, &SmartList::SetOwner)
      .Property("ContentType", &SmartList::GetContentType, &SmartList::SetContentType)
      .Property("Published", &SmartList::GetPublished, &SmartList::SetPublished)
      .Property("AllowEdit", &SmartList::GetAllowEdit, &SmartList::SetAllowEdit)
      .Property("SharedList", &SmartList::GetSharedList, &SmartList::SetSharedList)
      .Property("Favorite", &SmartList::GetFavorite, &SmartList::SetFavorite)
      .Property("FKCategory", &SmartList::GetFKCategory, &SmartList::SetFKCategory)
      .Get("Category", &SmartList::GetCategory)
      .Property("Name", &SmartList::GetName, &SmartList::SetName)
      .Property("Description", &SmartList::GetDescription, &SmartList::SetDescription)
      .Property("Default", &SmartList::GetDefault, &SmartList::SetDefault)
      .Property("LastCount", &SmartList::GetLastCount, &SmartList::SetLastCount)
      .Property("Created", &SmartList::GetCreated, &SmartList::SetCreated)
      .Property("LastAccessed", &SmartList::GetLastAccessed, &SmartList::SetLastAccessed)
      .Property("SelectXML", &SmartList::GetSelectXML, &SmartList::SetSelectXML)
      .Property("TooComplex", &SmartList::GetTooComplex, &SmartList::SetTooComplex)
      .Method("AddToMailingList", &SmartList::AddToMailingList)
      .Get("WhereXML", &SmartList::GetWhereXML)
      .Property("ListType", &SmartList::GetListType, &SmartList::SetListType)
      .Property("ActionType", &SmartList::GetActionType, &SmartList::SetActionType)
      .Get("IsValid", &SmartList::IsValidMember)
      .Property("DesignMode", &SmartList::GetDesignMode, &SmartList::SetDesignMode)
      .Get("IsAllowed", &SmartList::IsAllowedMember)
      .Get("Settings", &SmartList::SettingsMember)
      .Get("Params", &SmartList::GetParams)
      .Get("ListView", &SmartList::GetListView)
      .Done();
  return table;
}

}  // namespace sievra
