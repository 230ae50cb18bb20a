// The smart-list type registry, its types (with the builder schema's load and append), tabs,
// columns and batch-update options.
#include "bvsdk/Sievra.h"

#include "bvsdk/ApplicationLink.h"
#include "bvsdk/EventData.h"
#include "bvsdk/SchemaMerge.h"
#include "host.h"

namespace bvsdk {

namespace {
constexpr Field kTypeFields[] = {Text("Key"),
                                 Text("Name"),
                                 Text("DefaultSelectXML"),
                                 Text("DefaultParamsXML"),
                                 Text("RecordXMLPath"),
                                 Lazy("DefaultSelectFields", MakePlainCollection),
                                 Member("Schema"),
                                 Member("SchemaPath"),
                                 Member("AppendSchema"),
                                 Member("HasSchema"),
                                 Text("RecordIdField"),
                                 Text("EntityDisplay"),
                                 Text("EntityDisplayPlural"),
                                 Text("Operation"),
                                 Lazy("PreviewTabs", MakeSecureCollection)};
constexpr Field kTabFields[] = {Text("Title"), Text("Key"), Text("Content"), Bool("DeferredContent"), Text("Operation")};
constexpr Field kColumnFields[] = {Text("ModuleId"),   Text("Key"),          Text("Caption"),  Long("Width", 100),
                                   Bool("Visible", true), Text("DataField"), Text("DataSource"), Long("DataType"),
                                   Long("ControlType"), Long("SortOrder"),   Long("TotalType"), Long("TotalAlign"),
                                   Text("Operation"),   Value("Reserved")};
constexpr Field kOptionFields[] = {Text("Key"),  Text("Name"),     Text("DescriptionSelectSmartList"),
                                   Text("DescriptionWithSmartList"), Text("SmartListType"), Text("Path"),
                                   Text("Language", "vbscript"),     Text("Operation")};
constexpr Field kUpdateFields[] = {Member("GetNewSmartListUpdateOption"), Lazy("Options", MakeSecureCollection)};
constexpr Field kSievraFields[] = {Lazy("Types", MakeSecureCollection),
                                   Member("GetNewSmartListType"),
                                   Member("GetNewColumn"),
                                   Member("GetNewLink"),
                                   Lazy("Links", MakeSecureCollection),
                                   Member("GetNewTab"),
                                   Member("GetNewColumnsEventData"),
                                   Member("GetNewSmartListViewEventData"),
                                   Member("GetNewSmartListTabEventData")};
}  // namespace

// ---- SmartListType ----

SmartListType::SmartListType() : Record(kTypeFields) {}

com::Variant SmartListType::Schema() const { return schema_.IsEmpty() ? com::Variant::Nothing() : schema_; }

void SmartListType::SetSchemaPath(const com::Variant& path) {
  const std::string file = path.Deref().ToString();  // Null: invalid use of Null
  try {
    schema_ = host::NewXmlDocument();
    // The load's own answer is not looked at: a file that is missing or does not parse leaves
    // an empty document, which the first append reports as incompatible.
    com::Call(schema_, "load", file);
    hasSchema_ = true;
    schemaPath_ = file;
  } catch (const com::ComError&) {
    hasSchema_ = false;
    schemaPath_.clear();
    host::ReportUnexpected(kSchemaLoadMessage + file);
  }
}

void SmartListType::AppendSchema(const com::Variant& file, const com::Variant& moduleId,
                                 const com::Variant& moduleDisplay) {
  std::string path;
  try {
    path = file.Deref().ToString();
    const com::Variant source = host::LoadXmlDocument(path);
    if (schema_.IsEmpty()) com::Raise(91);
    const auto text = [](const com::Variant& v) { return v.Deref().IsMissing() ? std::string() : v.Deref().ToString(); };
    MergeSchema(schema_, source, text(moduleId), text(moduleDisplay));
  } catch (const com::ComError&) {
    host::ReportUnexpected(kSchemaAppendMessage + path);
  }
}

const com::DispatchTable& SmartListType::Table() const {
  static const auto table = Slots(kTypeFields, com::DispatchTable::Build<SmartListType>("SmartListType")
                                .Get("Schema", &SmartListType::Schema)
                                .Property("SchemaPath", &SmartListType::SchemaPath, &SmartListType::SetSchemaPath)
                                .Method("AppendSchema", &SmartListType::AppendSchema)
                                .Get("HasSchema", &SmartListType::HasSchema)
                                .Done());
  return table;
}

// ---- tabs, columns, update options ----

SmartListTypeTab::SmartListTypeTab() : Record(kTabFields) {}
const com::DispatchTable& SmartListTypeTab::Table() const { return PlainSlots<SmartListTypeTab>("SmartListTypeTab", kTabFields); }

SmartListColumn::SmartListColumn() : Record(kColumnFields) {}
com::Variant SmartListColumn::IsAllowed() {
  const std::string operation = GetText("Operation");
  if (operation.empty()) return com::Variant(true);
  return com::Variant(com::Get(com::Get(host::App(), "Security"), "IsAllowed", operation).ToBool());
}
const com::DispatchTable& SmartListColumn::Table() const {
  static const auto table =
      Slots(kColumnFields, com::DispatchTable::Build<SmartListColumn>("SmartListColumn").Method("IsAllowed", &SmartListColumn::IsAllowed).Done());
  return table;
}

SmartListUpdateOption::SmartListUpdateOption() : Record(kOptionFields) {}
const com::DispatchTable& SmartListUpdateOption::Table() const {
  return PlainSlots<SmartListUpdateOption>("SmartListUpdateOption", kOptionFields);
}

SmartListUpdate::SmartListUpdate() : Record(kUpdateFields) {}
com::ComPtr<SmartListUpdateOption> SmartListUpdate::GetNewSmartListUpdateOption() {
  return com::MakeObject<SmartListUpdateOption>();
}
const com::DispatchTable& SmartListUpdate::Table() const {
  static const auto table = Slots(kUpdateFields, com::DispatchTable::Build<SmartListUpdate>("SmartListUpdate")
                                .Method("Options", &Record::Made<"Options">)
                                .Method("GetNewSmartListUpdateOption", &SmartListUpdate::GetNewSmartListUpdateOption)
                                .Done());
  return table;
}

// ---- the registry ----

Sievra::Sievra() : Record(kSievraFields) {}

com::ComPtr<SmartListType> Sievra::GetNewSmartListType() { return com::MakeObject<SmartListType>(); }
com::ComPtr<SmartListColumn> Sievra::GetNewColumn() { return com::MakeObject<SmartListColumn>(); }
com::ComPtr<com::IDispatch> Sievra::GetNewLink() { return com::MakeObject<ApplicationLink>(); }
com::ComPtr<SmartListTypeTab> Sievra::GetNewTab() { return com::MakeObject<SmartListTypeTab>(); }

com::ComPtr<com::IDispatch> Sievra::GetNewColumnsEventData(const com::Variant& listType) {
  auto data = com::MakeObject<SmartListColumnsEventdata>();
  data->Set("ListType", listType.Deref().IsMissing() ? com::Variant("") : listType);
  return data;
}
com::ComPtr<com::IDispatch> Sievra::GetNewSmartListViewEventData(const com::Variant& listContentType) {
  auto data = com::MakeObject<SmartListViewEventData>();
  data->Set("ListContentType", listContentType.Deref().IsMissing() ? com::Variant("") : listContentType);
  return data;
}
com::ComPtr<com::IDispatch> Sievra::GetNewSmartListTabEventData(const com::Variant& listContentType) {
  auto data = com::MakeObject<SmartListTabEventData>();
  data->Set("ListContentType", listContentType.Deref().IsMissing() ? com::Variant("") : listContentType);
  return data;
}

void Sievra::LoadTypes() {
  host::FireEvent("smartlist-loadtypes");
  host::FireEvent("smartlist-modifytypes");
}

void Sievra::ClearTypes() { host::RemoveEach(com::Variant(Object("Types"))); }

const com::DispatchTable& Sievra::Table() const {
  static const auto table = Slots(kSievraFields, com::DispatchTable::Build<Sievra>("Sievra")
                                .Method("Links", &Record::Made<"Links">)
                                .Method("GetNewSmartListType", &Sievra::GetNewSmartListType)
                                .Method("GetNewColumn", &Sievra::GetNewColumn)
                                .Method("GetNewLink", &Sievra::GetNewLink)
                                .Method("GetNewTab", &Sievra::GetNewTab)
                                .Method("GetNewColumnsEventData", &Sievra::GetNewColumnsEventData)
                                .Method("GetNewSmartListViewEventData", &Sievra::GetNewSmartListViewEventData)
                                .Method("GetNewSmartListTabEventData", &Sievra::GetNewSmartListTabEventData)
                                .Done());
  return table;
}

}  // namespace bvsdk
