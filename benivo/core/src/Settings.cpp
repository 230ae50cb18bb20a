// Settings documents, the user's copy by revision, typed values and the column layout.
#include "core/Settings.h"

#include <algorithm>

#include "com/convert.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "host_access.h"
#include "procedures/accessors.h"
#include "procedures/international.h"
#include "xml/document.h"
#include "xml/node_list.h"

namespace benivo {

using com::Variant;

namespace {

// Keeps two XML documents: the defaults given to Load, and a working copy that is either the
// user's stored version or a clone of the defaults. Reading, writing and the column list all use
// the working copy; Save stores it in the document's preferences, and Reset clears the stored one
// and starts again from the defaults. Load has to succeed first, or the other operations on
// settings raise an error. The Columns collection is filled from the working copy and reaches it
// again only through SaveTableColumns, which Save calls.
constexpr const char* kCategory = "benivo-settings";

// Needed wherever the stored copy is read or written, so Load with an empty key works without an
// open document, while Save does not.
Variant DocumentObject() {
  auto document = modProvider::GetDocumentProvider();
  if (!document) com::Raise(91, "Settings", "No document is open.");
  return Variant(document);
}

// A missing root, a missing attribute and an unreadable number all count as revision 0, so two
// documents without a revision match each other.
std::int32_t Revision(const xml::Document& document) {
  auto root = document.documentElement();
  if (!root) return 0;
  auto text = root->Attribute("revision");
  if (!text) return 0;
  try {
    return Variant(*text).ToInt32();
  } catch (const com::ComError&) {
    return 0;
  }
}

// T has to be named by the caller. Only ComError selects the fallback; other exceptions pass
// through.
template <class T, class F>
T OrDefault(F&& read, T fallback) {
  try {
    return read();
  } catch (const com::ComError&) {
    return fallback;
  }
}

// An omitted optional argument becomes an empty string, which callers treat as not given.
std::string Text(const Variant& v) { return v.IsMissing() ? std::string() : v.ToDisplayString(); }

}  // namespace

// ---- Columns ----

const com::DispatchTable& Columns::Table() const {
  using C = Columns;
  static const auto table = com::DispatchTable::Build<C>("Columns")
      .Method("Add", &C::Add)
      .Method("Item", &C::Item, com::DISPID_VALUE)
      .Get("Count", &C::Count)
      .Method("Remove", &C::Remove)
      .Method("RemoveAll", &C::RemoveAll)
      .NewEnum(&C::NewEnum)
      .Done();
  return table;
}

// Numbers are positions counted from 1: with three columns, 1 gives index 0, while 0 and 4 raise
// error 9. Anything else is compared, ignoring case, with the column's field, not with its Key
// property, and raises error 5 when nothing matches.
std::size_t Columns::IndexOf(const Variant& indexOrKey) const {
  const Variant& v = indexOrKey.Deref();
  if (v.IsNumber()) {
    const std::int64_t position = v.ToInt64();
    if (position < 1 || position > static_cast<std::int64_t>(items_.size())) com::Raise(9, "Columns", "Subscript out of range");
    return static_cast<std::size_t>(position - 1);
  }
  const std::string key = v.ToDisplayString();
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (com::EqualsNoCase(items_[i]->Getfield(), key)) return i;
  com::Raise(5, "Columns", "Invalid procedure call or argument");
}

com::ComPtr<Column> Columns::Add(const std::string& caption, const std::string& field, std::int32_t width, bool visible,
                                 const std::string& source, std::int32_t control, std::int32_t dataType,
                                 std::int32_t sortOrder, const std::string& key, const std::string& total,
                                 const std::string& totalAlignment, bool editable, const Variant& moduleId,
                                 const Variant& operation) {
  // Fields must be unique regardless of case, because IndexOf returns the first match and a second
  // column would be unreachable by name. The check comes before anything is created, so a refused
  // column leaves the collection as it was.
  for (const auto& column : items_)
    if (com::EqualsNoCase(column->Getfield(), field))
      com::Raise(1717, "Columns.Add",
                 "The field '" + field + "' has already been added to the Columns collection.");
  auto column = com::MakeObject<Column>();
  column->SetCaption(caption);
  column->Setfield(field);
  column->SetWidth(width);
  column->SetVisible(visible);
  column->SetSource(source);
  column->SetControl(control);
  column->SetDataType(dataType);
  column->SetSortOrder(sortOrder);
  column->SetKey(key);
  column->SetTotal(total);
  column->SetTotalAlignment(totalAlignment);
  column->SetEditable(editable);
  column->SetModuleId(Text(moduleId));
  column->SetOperation(Text(operation));
  items_.push_back(column);
  return column;
}

com::ComPtr<Column> Columns::Item(const Variant& indexOrKey) const { return items_[IndexOf(indexOrKey)]; }

// IndexOf raises for an unknown column before erase runs, so the iterator is always valid.
void Columns::Remove(const Variant& indexOrKey) { items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(IndexOf(indexOrKey))); }

void Columns::RemoveAll() { items_.clear(); }

// Enumerates a copy of the list, so adding or removing columns during a loop does not disturb it.
// The column objects themselves are shared, and changes to them are seen.
com::ComPtr<com::IEnumVARIANT> Columns::NewEnum() const {
  std::vector<Variant> copy;
  copy.reserve(items_.size());
  for (const auto& c : items_) copy.emplace_back(com::ComPtr<com::IDispatch>(c));
  return com::MakeSnapshotEnum(std::move(copy));
}

// ---- Settings ----

Settings::Settings() = default;
Settings::~Settings() = default;

const com::DispatchTable& Settings::Table() const {
  using S = Settings;
  static const auto table = com::DispatchTable::Build<S>("Settings")
      .Get("ColumnDefinitions", &S::GetColumnDefinitions)
      .PutRef("ColumnDefinitions", &S::SetColumnDefinitions)
      .Put("ColumnDefinitions", &S::SetColumnDefinitions)
      .Method("Load", &S::Load)
      .Method("Root", &S::Root)
      .Method("GetValue", &S::GetValue)
      .Method("PutValue", &S::PutValue)
      .Method("IsCustomized", &S::IsCustomized)
      .Method("Save", &S::Save)
      .Method("SaveTableColumns", &S::SaveTableColumns)
      .Method("Reset", &S::Reset)
      .Method("ParseTableColumns", &S::ParseTableColumns)
      .Done();
  return table;
}

// Created on first use, so callers need no null check.
com::ComPtr<Columns> Settings::GetColumnDefinitions() {
  if (!columns_) columns_ = com::MakeObject<Columns>();
  return columns_;
}

// Null is accepted and drops the collection; the next GetColumnDefinitions then starts an empty
// one. An object of another class raises a type mismatch and leaves the current collection in
// place.
void Settings::SetColumnDefinitions(com::IDispatch* columns) {
  auto* typed = dynamic_cast<Columns*>(static_cast<com::Object*>(columns));
  if (columns && !typed) com::Raise(13, "Settings", "Type mismatch");
  columns_ = com::ComPtr<Columns>(typed);
}

void Settings::AssertLoaded() const {
  if (!defaults_) com::Raise(9, "Settings", "Settings have not been loaded yet.");
}

void Settings::Load(Variant& settingsBlob, Variant& settingsKey) {
  // The old documents go before the new text is parsed, so a failed reload leaves the object not
  // loaded instead of still answering with the previous settings.
  if (defaults_) {
    defaults_.reset();
    working_.reset();
  }
  auto document = com::MakeObject<xml::Document>();
  document->put_async(false);
  document->LoadXml(Text(settingsBlob));
  if (document->LastError().errorCode != 0) {
    const std::string description = "Failed loading settings " + document->url() + ": " + document->LastError().reason;
    com::Raise(9, "Settings.Load", description);
  }
  // Set only once the text has parsed. Both defaults_ and key_ must be in place before
  // LoadUserCopy, which reads them.
  defaults_ = document;
  key_ = Text(settingsKey);
  LoadUserCopy();
}

void Settings::LoadUserCopy() {
  AssertLoaded();
  working_ = com::MakeObject<xml::Document>();
  working_->put_async(false);
  std::string copy;
  if (!key_.empty()) {
    copy = com::Get(DocumentObject(), "PreferencesBlob", std::string(kCategory), key_).ToDisplayString();
    // Only the outer spaces go.
    const auto first = copy.find_first_not_of(' ');
    // For two spaces, "<a/>" and one space, first is 2 and the last non-space is 5, so 4
    // characters are kept. A copy of nothing but spaces becomes empty and is not used.
    copy = first == std::string::npos ? std::string() : copy.substr(first, copy.find_last_not_of(' ') - first + 1);
  }
  // The stored copy counts only if it parses and has the defaults' revision: with defaults at
  // revision 5, a copy at revision 4 is passed over, so raising the revision retires the users'
  // old copies. The stored text itself stays until a Save or Reset under that key.
  const bool useCopy = !copy.empty() && working_->LoadXml(copy) && working_->LastError().errorCode == 0 &&
                       Revision(*defaults_) == Revision(*working_);
  if (!useCopy) {
    // A fresh document, because the first may already hold the rejected copy. The defaults are
    // parsed again from their text rather than shared, so that later edits never reach defaults_.
    working_ = com::MakeObject<xml::Document>();
    working_->put_async(false);
    working_->LoadXml(defaults_->xml());
  }
  ParseTableColumns();
}

// Hands out the live working copy, not a clone: changes made through it are seen by GetValue and
// stored by Save.
com::ComPtr<com::IDispatch> Settings::Root() {
  AssertLoaded();
  return com::ComPtr<com::IDispatch>(working_);
}

Variant Settings::GetValue(const std::string& path, Variant& name, Variant& defaultValue, Variant& dataType) {
  // Outside the try block, so using the object before Load raises an error instead of quietly
  // giving the default.
  AssertLoaded();
  const Variant fallback = defaultValue.IsMissing() ? Variant("") : defaultValue.Deref();
  try {
    auto node = working_->SelectSingleNode("/settings/" + path);
    if (!node) return fallback;
    const std::string attribute = Text(name);
    std::string raw;
    // An empty name asks for the element's own text. A missing element, a missing attribute and an
    // empty value all give the default.
    if (attribute.empty()) {
      raw = node->text();
    } else {
      auto value = node->Attribute(attribute);
      if (!value) return fallback;
      raw = *value;
    }
    if (raw.empty()) return fallback;
    // Without a type, or on a US locale, the stored text is returned as a string even when a type
    // was asked for: "12" with type 3 is the string "12" here and an integer on other locales.
    if (dataType.IsMissing() || modInternational::IsUSLocale()) return Variant(raw);
    // Fractional numbers are stored in US notation, so doubles, dates and currency are read with
    // USStringToDouble whatever the user's locale; a date is stored as its serial number. A value
    // that cannot be converted raises and ends in the default.
    switch (dataType.ToInt32()) {
      case 5: return Variant(modInternational::USStringToDouble(raw));
      case 7: return Variant::FromDate(modInternational::USStringToDouble(raw));
      case 6: return Variant(Variant(modInternational::USStringToDouble(raw)).ToCurrency());
      case 2: return Variant(Variant(raw).ToInt16());
      case 3: return Variant(Variant(raw).ToInt32());
      case 4: return Variant(static_cast<float>(Variant(raw).ToDouble()));
      case 8: return Variant(raw);
      case 11: return Variant(Variant(raw).ToBool());
      default:
        // An unknown type is reported, but the caller still gets the text.
        core::ReportUnexpected("Unexpected VarType passed to GetValue()");
        return Variant(raw);
    }
  } catch (const com::ComError&) {
    return fallback;
  }
}

void Settings::PutValue(const std::string& path, const std::string& name, Variant& value, Variant& dataType) {
  AssertLoaded();
  try {
    if (!dataType.IsMissing() && !modInternational::IsUSLocale()) {
      const std::int32_t type = dataType.ToInt32();
      // Doubles, dates and currency become text that does not depend on the locale, to match what
      // GetValue reads. The argument is a reference, so the caller's own variable is changed to
      // that text.
      if (type == 5 || type == 7 || type == 6) value = Variant(modInternational::DoubleToString(value.ToDouble()));
    }
    // This searches at any depth and takes the first match, while GetValue looks only directly
    // under /settings/. Both reach the same node only if no other match comes earlier in the
    // document.
    auto node = working_->SelectSingleNode("//" + path);
    if (!node) return;  // a setting the defaults do not declare cannot be added
    // Booleans are written as lower-case words, the same form SaveTableColumns uses.
    const std::string text = value.Deref().IsBool() ? (value.RawBool() ? "true" : "false") : value.ToDisplayString();
    if (name.empty()) node->put_text(text);
    else node->SetAttribute(name, text);
  } catch (const com::ComError&) {
    // Storing a value never fails the caller: the setting keeps its old value.
  }
}

// The mark is set by Save. A working copy cloned from the defaults has it only if the defaults
// carry it themselves.
Variant Settings::IsCustomized() {
  AssertLoaded();
  auto root = working_->documentElement();
  const auto flag = root ? root->Attribute("customized") : std::nullopt;
  return Variant(flag && com::ToLower(*flag) == "true");
}

void Settings::Save(const Variant& settingsKey) {
  AssertLoaded();
  // The columns and the customized mark must be in the working copy before its XML is taken below,
  // or they would be missing from what is stored.
  SaveTableColumns();
  if (auto root = working_->documentElement()) root->SetAttribute("customized", "true");
  std::string key;
  // A key passed here is used for this save only; key_ does not change, so Reset still clears the
  // copy under the key given to Load.
  if (!settingsKey.IsMissing()) key = settingsKey.ToDisplayString();
  else if (!key_.empty()) key = key_;
  else com::Raise(9, "Settings.Save", "Settings does not have a key to save as.");
  com::Put(DocumentObject(), "PreferencesBlob", std::string(kCategory), key, working_->xml());
}

void Settings::SaveTableColumns() {
  AssertLoaded();
  // The whole list is replaced: the old elements go first, so columns removed from the collection
  // vanish from the XML too. An empty collection therefore leaves no column elements and needs no
  // columns element to hold them.
  if (auto old = working_->SelectNodes("settings/columns/column")) {
    for (const auto& node : old->Nodes())
      if (auto parent = node->parentNode()) parent->RemoveChild(*node);
  }
  auto columns = GetColumnDefinitions();
  if (columns->Count() == 0) return;
  auto holder = working_->SelectSingleNode("settings/columns");
  if (!holder) com::Raise(91, "Settings", "The settings have no columns element.");
  auto flag = [](bool b) { return std::string(b ? "true" : "false"); };
  // The attribute names here must stay the same as those ParseTableColumns reads, with the caption
  // as the element's text; a name changed on one side alone would silently fall back to its
  // default on the next load.
  for (const auto& c : columns->Items()) {
    auto element = working_->CreateElement("column");
    element->put_text(c->GetCaption());
    element->SetAttribute("field", c->Getfield());
    element->SetAttribute("width", std::to_string(c->GetWidth()));
    element->SetAttribute("visible", flag(c->GetVisible()));
    element->SetAttribute("control", std::to_string(c->GetControl()));
    element->SetAttribute("src", c->GetSource());
    element->SetAttribute("type", std::to_string(c->GetDataType()));
    element->SetAttribute("editable", flag(c->GetEditable()));
    element->SetAttribute("sort", std::to_string(c->GetSortOrder()));
    element->SetAttribute("key", c->GetKey());
    element->SetAttribute("total", c->GetTotal());
    element->SetAttribute("aligntotal", c->GetTotalAlignment());
    element->SetAttribute("operation", c->GetOperation());
    element->SetAttribute("moduleid", c->GetModuleId());
    holder->AppendChild(*element);
  }
}

void Settings::Reset() {
  // Overwrites the stored copy with an empty value. Without a key there is nothing stored, and
  // only the changes in memory are dropped.
  if (!key_.empty()) com::Put(DocumentObject(), "PreferencesBlob", std::string(kCategory), key_, Variant());
  working_.reset();
  LoadUserCopy();
}

void Settings::ParseTableColumns() {
  auto columns = GetColumnDefinitions();
  // The same collection object is refilled, so callers holding it see the new columns. It must be
  // emptied first, or Add would refuse the fields as duplicates.
  columns->RemoveAll();
  // Called for its check that settings are loaded; the result is not used.
  Root();
  auto nodes = working_->SelectNodes("settings/columns/column");
  if (!nodes) return;
  for (const auto& node : nodes->Nodes()) {
    auto attribute = [&](const char* name) { return node->Attribute(name); };
    auto field = attribute("field");
    // Field and caption are the only required parts. An error here leaves the columns read so far
    // in the collection.
    if (!field) com::Raise(5, "Settings", "A column has no field.");
    const std::string caption = node->text();
    if (caption.empty()) com::Raise(5, "Settings", "The column '" + *field + "' has no caption.");
    // An absent or unreadable number gives the fallback: width="abc" becomes 150, just as no width
    // does.
    auto number = [&](const char* name, std::int32_t fallback) {
      auto value = attribute(name);
      return value ? OrDefault<std::int32_t>([&] { return Variant(*value).ToInt32(); }, fallback) : fallback;
    };
    auto boolean = [&](const char* name, bool fallback) {
      auto value = attribute(name);
      return value ? OrDefault<bool>([&] { return Variant(*value).ToBool(); }, fallback) : fallback;
    };
    auto text = [&](const char* name) { return attribute(name).value_or(std::string()); };
    const std::int32_t control = number("control", 0);
    // A source is kept only for controls 3 and 4. SaveTableColumns writes src for all columns, so
    // for other controls it is dropped on the next load.
    const std::string source = control == 3 || control == 4 ? text("src") : std::string();
    columns->Add(caption, *field, number("width", 150), boolean("visible", true), source, control, number("type", 8),
                 number("sort", 0), text("key"), text("total"), text("aligntotal"), boolean("editable", false),
                 Variant(text("moduleid")), Variant(text("operation")));
  }
}

}  // namespace benivo
