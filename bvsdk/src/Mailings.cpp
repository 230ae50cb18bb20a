// The mailing extension objects: merge-field schemas and merge-data registrations.
#include "bvsdk/Mailings.h"

#include "host.h"

namespace bvsdk {

namespace {
constexpr Field kQueryFields[] = {Text("Id"), Text("Join"), Text("SelectString"), Text("MailingTypes")};
constexpr Field kFieldFields[] = {Text("Id"),         Long("FieldType"),     Text("DataField"),
                                  Text("DataFormat"), BoolText("FormatCurrency"), Text("MailingTypes")};
constexpr Field kDomsFields[] = {Member("Init"), Lazy("Doms", MakePlainCollection)};

com::ComPtr<com::IDispatch> MakeMailingFields() { return com::MakeObject<MailingFields>(); }
com::ComPtr<com::IDispatch> MakeMailingInfo() { return com::MakeObject<MailingInfo>(); }
constexpr Field kMailingsFields[] = {Lazy("FieldSchema", MakeMailingFields), Lazy("Info", MakeMailingInfo)};

// The entry applies to every mailing type unless the caller names them.
com::Variant TypesOf(const com::Variant& mailingTypes) {
  return mailingTypes.Deref().IsMissing() ? com::Variant(std::int32_t{-1}) : mailingTypes.Deref();
}
}  // namespace

MailingQuery::MailingQuery() : Record(kQueryFields) {}
const com::DispatchTable& MailingQuery::Table() const { return PlainSlots<MailingQuery>("MailingQuery", kQueryFields); }

MailingFieldRecord::MailingFieldRecord() : Record(kFieldFields) {}
const com::DispatchTable& MailingFieldRecord::Table() const { return PlainSlots<MailingFieldRecord>("MailingField", kFieldFields); }

MailingFields::MailingFields() : Record(kDomsFields) {}
void MailingFields::Init() { host::RemoveEach(com::Variant(Object("Doms"))); }
const com::DispatchTable& MailingFields::Table() const {
  static const auto table =
      Slots(kDomsFields, com::DispatchTable::Build<MailingFields>("MailingFields").Method("Init", &MailingFields::Init).Done());
  return table;
}

template <class T>
com::ComPtr<T> MailingInfo::FindOrAdd(com::Collection& items, const std::string& id) {
  if (const com::Variant* found = items.Find(id)) {
    // Callers may put entries of their own into the collections; only ours are updated.
    auto* entry = dynamic_cast<T*>(found->RawDispatch());
    if (!entry) com::RaiseTypeMismatch("MailingInfo");
    entry->Set("Id", com::Variant(id));  // the id as given this time, also when its case differs
    return com::ComPtr<T>(entry);
  }
  auto entry = com::MakeObject<T>();
  entry->Set("Id", com::Variant(id));
  items.Add(com::Variant(entry), id);
  return entry;
}

// Errors inside the three adds are ignored: a module's registration never fails the mailing.
void MailingInfo::AddQuery(const std::string& id, const std::string& selectString, const std::string& join,
                           const com::Variant&, const com::Variant& mailingTypes) {
  host::Ignoring([&] {
    auto query = FindOrAdd<MailingQuery>(*queries_, id);
    host::Ignoring([&] { query->Set("Join", com::Variant(join)); });
    host::Ignoring([&] { query->Set("SelectString", com::Variant(selectString)); });
    host::Ignoring([&] { query->Set("MailingTypes", TypesOf(mailingTypes)); });
  });
}

void MailingInfo::AddFieldMapping(const std::string& fieldId, const std::string& dataField,
                                  const com::Variant& formatCurrency, const com::Variant& mailingTypes) {
  host::Ignoring([&] {
    auto field = FindOrAdd<MailingFieldRecord>(*fields_, fieldId);
    host::Ignoring([&] { field->Set("DataField", com::Variant(dataField)); });
    host::Ignoring([&] {
      field->Set("FormatCurrency", formatCurrency.Deref().IsMissing() ? com::Variant(false) : formatCurrency);
    });
    host::Ignoring([&] { field->Set("FieldType", com::Variant(std::int32_t{MailingField})); });
    host::Ignoring([&] { field->Set("MailingTypes", TypesOf(mailingTypes)); });
  });
}

void MailingInfo::AddFieldLookup(const std::string& fieldId, const std::string& dataField,
                                 const std::string& dataFormat, const com::Variant& mailingTypes) {
  host::Ignoring([&] {
    auto field = FindOrAdd<MailingFieldRecord>(*fields_, fieldId);
    host::Ignoring([&] { field->Set("DataField", com::Variant(dataField)); });
    host::Ignoring([&] { field->Set("DataFormat", com::Variant(dataFormat)); });
    host::Ignoring([&] { field->Set("FieldType", com::Variant(std::int32_t{MailingLookup})); });
    host::Ignoring([&] { field->Set("MailingTypes", TypesOf(mailingTypes)); });
  });
}

const com::DispatchTable& MailingInfo::Table() const {
  static const auto table = com::DispatchTable::Build<MailingInfo>("MailingInfo")
                                .Method("AddQuery", &MailingInfo::AddQuery)
                                .Method("AddFieldMapping", &MailingInfo::AddFieldMapping)
                                .Method("AddFieldLookup", &MailingInfo::AddFieldLookup)
                                .Get("FieldMappings", &MailingInfo::FieldMappings)
                                .Get("QueryCount", &MailingInfo::QueryCount)
                                .Method("Remove", &MailingInfo::Remove)
                                .Method("RemoveAll", &MailingInfo::RemoveAll)
                                .Method("Reset", &MailingInfo::Reset)
                                .Get("NewEnum", &MailingInfo::NewEnum, com::DISPID_NEWENUM)
                                .Done();
  return table;
}

Mailings::Mailings() : Record(kMailingsFields) {}
const com::DispatchTable& Mailings::Table() const {
  static const auto table = Slots(kMailingsFields, com::DispatchTable::Build<Mailings>("Mailings")
                                .Method("FieldSchema", &Record::Made<"FieldSchema">)
                                .Method("Info", &Record::Made<"Info">)
                                .Done());
  return table;
}

}  // namespace bvsdk
