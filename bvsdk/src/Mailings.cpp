// The mailing extension objects: merge-field schemas and merge-data registrations.
#include "bvsdk/Mailings.h"

#include <initializer_list>
#include <utility>

#include "com/late.h"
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
com::Variant MailingInfo::FindOrAdd(com::Collection& items, const std::string& id) {
  if (const com::Variant* found = items.Find(id)) return *found;
  auto entry = com::MakeObject<T>();
  entry->Set("Id", com::Variant(id));
  items.Add(com::Variant(entry), id);
  return com::Variant(entry);
}

namespace {
// Sets each member by name, an entry a caller put into the collection as well as ours; a
// member the entry refuses is left and the next one is set.
void SetEach(const com::Variant& entry, std::initializer_list<std::pair<const char*, com::Variant>> members) {
  for (const auto& [name, value] : members) host::Ignoring([&] { com::Put(entry, name, value); });
}
}  // namespace

// Errors inside the three adds are ignored: a module's registration never fails the mailing.
void MailingInfo::AddQuery(const std::string& id, const std::string& selectString, const std::string& join,
                           const com::Variant&, const com::Variant& mailingTypes) {
  host::Ignoring([&] {
    const com::Variant query = FindOrAdd<MailingQuery>(*queries_, id);
    SetEach(query, {{"Id", com::Variant(id)},  // the id as given this time, also when its case differs
                    {"Join", com::Variant(join)},
                    {"SelectString", com::Variant(selectString)},
                    {"MailingTypes", TypesOf(mailingTypes)}});
  });
}

void MailingInfo::AddFieldMapping(const std::string& fieldId, const std::string& dataField,
                                  const com::Variant& formatCurrency, const com::Variant& mailingTypes) {
  host::Ignoring([&] {
    const com::Variant field = FindOrAdd<MailingFieldRecord>(*fields_, fieldId);
    com::Variant currency(false);
    host::Ignoring([&] {
      if (!formatCurrency.Deref().IsMissing()) currency = com::Variant(formatCurrency.Deref().ToBool());
    });
    SetEach(field, {{"Id", com::Variant(fieldId)},
                    {"DataField", com::Variant(dataField)},
                    {"FormatCurrency", com::Variant(std::string(currency.RawBool() ? "True" : "False"))},
                    {"FieldType", com::Variant(std::int32_t{MailingField})},
                    {"MailingTypes", TypesOf(mailingTypes)}});
  });
}

void MailingInfo::AddFieldLookup(const std::string& fieldId, const std::string& dataField,
                                 const std::string& dataFormat, const com::Variant& mailingTypes) {
  host::Ignoring([&] {
    const com::Variant field = FindOrAdd<MailingFieldRecord>(*fields_, fieldId);
    SetEach(field, {{"Id", com::Variant(fieldId)},
                    {"DataField", com::Variant(dataField)},
                    {"DataFormat", com::Variant(dataFormat)},
                    {"FieldType", com::Variant(std::int32_t{MailingLookup})},
                    {"MailingTypes", TypesOf(mailingTypes)}});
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
