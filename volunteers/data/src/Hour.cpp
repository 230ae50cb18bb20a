// The hours entry (see volunteers/Hour.h).
#include "volunteers/Hour.h"

#include "com/error.h"

namespace volunteers {

namespace {

using events::kit::FieldDef;
using events::kit::FieldType;

// Third and fourth slots of a field's definition, tracked and read-only; CopyFrom skips a field
// that has either mark.
constexpr bool kUntracked = false, kReadOnly = true;

constexpr FieldDef kHourFields[] = {{"ObjectType", FieldType::Text, kUntracked, kReadOnly},
                                    {"Id", FieldType::Int32},
                                    {"FKDonorId", FieldType::Int32},
                                    {"Display", FieldType::Text},
                                    {"FKJobId", FieldType::Int32},
                                    {"JobTitle", FieldType::Text},
                                    {"StartDate", FieldType::Date},
                                    {"EndDate", FieldType::Date},
                                    {"StartTime", FieldType::Date},
                                    {"EndTime", FieldType::Date},
                                    {"Hours", FieldType::Double},
                                    {"Notes", FieldType::Text},
                                    {"CreateUser", FieldType::Int32, kUntracked},
                                    {"CreateDate", FieldType::Date, kUntracked},
                                    {"LastUpdateUser", FieldType::Int32, kUntracked},
                                    {"LastUpdateDate", FieldType::Date, kUntracked}};

}  // namespace

// ObjectType is read-only, so its constant text is put in with Store when the entry is made.
cHour::cHour() : FieldRecord("cHour", kHourFields) { Store("ObjectType", com::Variant("hours")); }

// The source must be a cHour; a null object or another class raises a type mismatch and leaves
// this entry as it was.
void cHour::CopyFrom(const com::Variant& Hour) {
  const com::Variant& h = Hour.Deref();
  auto* source = h.IsObject() && !h.IsNothing() ? dynamic_cast<cHour*>(h.RawDispatch()) : nullptr;
  if (!source) com::RaiseTypeMismatch("cHour");
  // The table itself decides what is copied, so a new tracked, writable field is included without
  // a second list. Id goes along, so the copy names the same row as its source, while ObjectType
  // and the four stamps stay this entry's own.
  for (const auto& f : Fields())
    if (f.tracked && !f.readOnly) Store(f.name, source->Field(f.name));
  // Both flags are set after the fields, so the copy ends up new or changed exactly as its source
  // is, whatever it was before.
  SetIsDirty(com::Variant(source->IsDirty()));
  SetIsNew(com::Variant(source->IsNew()));
}

// CopyFrom's slot is counted from LastUpdateDate, so that field has to remain the table's last
// row.
const com::DispatchTable& cHour::Table() const {
  // CopyFrom stands after the fields.
  static const auto t = com::DispatchTable::Build<cHour>("cHour")
                            .Method("CopyFrom", &cHour::CopyFrom, SlotAfter(kHourFields, "LastUpdateDate", 1))
                            .Done();
  return t;
}

}  // namespace volunteers
