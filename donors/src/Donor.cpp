// The donor record: creation with its class extensions, the typed members of the member table
// (conversion, sound-alike keys, change marking), the history-entry template and the
// module-internal setters. Related collections are in DonorRelated.cpp, the picture in
// DonorPicture.cpp.
#include "donors/Donor.h"

#include <optional>
#include <typeinfo>
#include <utility>

#include "Host.h"
#include "com/call_site.h"
#include "com/collection.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "com/registry.h"
#include "com/safearray.h"
#include "com/thread_spares.h"
#include "donors/DonorFields.h"
#include "procedures/field_members.h"

namespace donors {

namespace {
constexpr const char* kClassExtender = "QUORVANE.ClassExtender.1";

// The sound-alike key of a name (App.Provider.Utils.Soundex.SoundEx2(name, 8)).
std::string SoundexOf(const std::string& name) {
  auto utils = com::Get(com::Get(host::App(), "Provider"), "Utils");
  return com::Call(com::Get(utils, "Soundex"), "SoundEx2", name, std::int32_t{8}).ToString();
}
}  // namespace

// Every member's default, worked out once: a new donor copies the row instead of building each value.
const std::vector<com::Variant>& DefaultFields() {
  static const std::vector<com::Variant> defaults = [] {
    std::vector<com::Variant> values;
    values.reserve(DonorFields().size());
    for (const auto& f : DonorFields()) values.push_back(DefaultOf(f.type));
    return values;
  }();
  return defaults;
}

// A donor's values stay the shared defaults until several are set: a light record of a search
// or a list sets two or three of its several hundred members, kept beside the defaults (up to
// FewValues::kCapacity; one more makes the record a whole copy).

Donor::Donor() { idIndex_ = Ids().id; }

namespace {
// The blocks of freed records kept for the thread's next ones (a few lists' worth).
using SpareRecords = com::ThreadSpares<Donor, 256>;
}  // namespace

void* Donor::operator new(std::size_t size) { return SpareRecords::Take(size); }
void Donor::operator delete(void* block, std::size_t size) noexcept { SpareRecords::Give(block, size); }

const com::Variant& Donor::Field(std::size_t index) const {
  if (!fields_.empty()) return fields_[index];
  for (const auto& [i, value] : few_)
    if (i == index) return value;
  return DefaultFields()[index];
}

com::Variant& Donor::OwnField(std::size_t index) {
  if (!fields_.empty()) return fields_[index];
  if (com::Variant* value = few_.Find(index)) return *value;
  if (!few_.full()) return few_.emplace_back(index).second;  // the caller fills it
  fields_ = DefaultFields();
  for (auto& [i, value] : few_) fields_[i] = std::move(value);
  few_.clear();
  return fields_[index];
}

Donor::Extensions Donor::RegisteredExtensions() {
  // Asked of the host on every call (a module may register one at any time); each search
  // asks once, so the calls keep their members where they are written.
  static const com::CallSite modules("Modules"), donorsSdk("Donors"), registered("DonorExtensions"),
      className("ClassName"), progId("ProgId");
  Extensions extensions;
  // The host answers its modules by names of their own, which a site cannot keep: by name.
  const com::Variant registrations = registered(donorsSdk(com::Get(modules(host::App()), "Benivo")));
  auto add = [&](const com::Variant& item) { extensions.emplace_back(className(item), progId(item)); };
  // The plain collection the host keeps them in is walked in its order without an enumerator
  // (an empty one, the usual case, costs nothing more); any other goes through _NewEnum.
  const com::IDispatch* object = registrations.vt() == com::VT_DISPATCH ? registrations.RawDispatch() : nullptr;
  if (object && typeid(*object) == typeid(com::Collection)) {
    const auto& plain = static_cast<const com::Collection&>(*object);
    if (plain.empty()) return extensions;
    const std::vector<com::Variant> items(plain.begin(), plain.end());  // a getter may change the collection
    for (const auto& item : items) add(item);
    return extensions;
  }
  com::ForEach(registrations, add);
  return extensions;
}

com::ComPtr<Donor> Donor::Create() { return Create(RegisteredExtensions()); }

com::ComPtr<Donor> Donor::Create(const Extensions& extensions) {
  com::ComPtr<Donor> donor(new Donor());
  donor->historyRecord_ = true;
  if (extensions.empty()) {
    donor->extenderPending_ = true;
    return donor;
  }
  donor->MakeExtender();
  for (const auto& [key, progId] : extensions) {
    try {
      com::Call(donor->extender_, "AddExtension", key, progId);
    } catch (const com::ComError&) {
      // An extension that cannot be created or initialised is left out; the donor is made without it.
    }
  }
  return donor;
}

void Donor::Store(std::size_t index, std::uint8_t flags, com::Variant&& value) {
  com::Variant* slot = fields_.empty() ? few_.Find(index) : &fields_[index];
  if (slot)
    *slot = std::move(value);
  else if (!few_.full())
    slot = &few_.emplace_back(index, std::move(value)).second;  // made with the value, not assigned
  else
    *(slot = &OwnField(index)) = std::move(value);
  const com::Variant& field = *slot;
  if (flags & (kSoundexFName | kSoundexLName | kSoundexCompany)) {
    std::string key = SoundexOf(field.RawString());  // on failure the key stays, not dirty
    SeldomSet& seldom = OwnSeldom();
    (flags & kSoundexFName ? seldom.soundexFName : flags & kSoundexLName ? seldom.soundexLName : seldom.soundexCompany) =
        std::move(key);
  }
}

namespace {
// The member table's entry for a slot (the table is built once and never moves).
const DonorField& Def(std::size_t index) {
  static const DonorField* const defs = DonorFields().data();
  return defs[index];
}
}  // namespace

void Donor::SetField(std::size_t index, const com::Variant& value) {
  const com::Variant& given = value.Deref();
  const auto& def = Def(index);
  const com::VARTYPE type = VarTypeOf(def.type);
  Store(index, def.flags, given.vt() == type ? com::Variant(given) : given.ChangeType(type));
  MarkDirty();
}

void Donor::SetField(std::size_t index, com::Variant&& value) {
  const auto& def = Def(index);
  if (value.vt() != VarTypeOf(def.type)) return SetField(index, std::as_const(value));
  Store(index, def.flags, std::move(value));
  MarkDirty();
}

com::Variant Donor::GetByName(std::string_view name) const {
  auto index = DonorFieldIndex(name);
  if (!index) com::Raise(438, "Donor", "Object doesn't support this property or method");
  return Field(*index);
}

void Donor::SetByName(std::string_view name, const com::Variant& value) {
  auto index = DonorFieldIndex(name);
  if (!index) com::Raise(438, "Donor", "Object doesn't support this property or method");
  SetField(*index, value);
}

com::Variant Donor::HistoryEntry() {
  com::Variant& entry = OwnSeldom().historyEntry;
  if (entry.IsEmpty()) {
    auto history = com::Get(com::Get(com::Get(host::App(), "Modules"), "Provider"), "History");
    entry = com::Call(history, "GetNewHistoryEntry");
  }
  return entry;
}

void Donor::MakeExtender() const {
  extenderPending_ = false;
  extender_ = com::CreateObject(kClassExtender);
  com::Put(extender_, "Parent", com::Variant(static_cast<com::IDispatch*>(const_cast<Donor*>(this))));
}

com::Variant Donor::Extended() const {
  if (extenderPending_) MakeExtender();
  return com::Variant(extender_);
}

void Donor::SetExtended(const com::Variant& extender) {
  extenderPending_ = false;
  extender_ = extender.ToDispatch();
  MarkDirty();
}

void Donor::SetPictureExtension(const com::Variant& value) { SetField(Ids().PictureExtension, value); }
void Donor::SetPictureLoaded(const com::Variant& value) { SetField(Ids().PictureLoaded, value); }
void Donor::SetEmailServiceDateLastUpdate(const com::Variant& value) { SetField(Ids().EmailServiceDateLastUpdate, value); }
void Donor::SetMailingListDateLastUpdate(const com::Variant& value) { SetField(Ids().MailingListDateLastUpdate, value); }

void Donor::SetPictureFromField(const com::Variant& field) {
  const com::Variant value = com::Get(field, "Value");
  if (!value.IsNull()) {
    const com::Variant& v = value.Deref();
    // A file database may hand a binary column's content back as text (SQLite keeps the
    // storage class it was written with): the text's own bytes are the picture. Anything else
    // takes the automation conversion to a byte array, so Empty and numbers fail before
    // anything changes.
    if (v.IsString()) {
      OwnSeldom().picture.assign(v.RawString().begin(), v.RawString().end());
    } else {
      const com::Variant bytes = v.ChangeType(com::VT_ARRAY | com::VT_UI1);
      if (const com::SafeArray* array = bytes.RawArray())
        OwnSeldom().picture = array->bytes();
      else if (seldom_)
        seldom_->picture.clear();
    }
  }
  MarkDirty();
}

Donor::State Donor::Snapshot() const {
  std::vector<com::Variant> fields = fields_.empty() ? DefaultFields() : fields_;
  for (const auto& [i, value] : few_) fields[i] = value;
  const SeldomSet& seldom = Seldom();
  return State{std::move(fields), isNew_, isDirty_, seldom.soundexFName, seldom.soundexLName, seldom.soundexCompany,
               picturePending_};
}

void Donor::Restore(const State& state) {
  fields_ = state.fields;
  few_.clear();
  isNew_ = state.isNew;
  isDirty_ = state.isDirty;
  if (seldom_ || !state.soundexFName.empty() || !state.soundexLName.empty() || !state.soundexCompany.empty()) {
    SeldomSet& seldom = OwnSeldom();
    seldom.soundexFName = state.soundexFName;
    seldom.soundexLName = state.soundexLName;
    seldom.soundexCompany = state.soundexCompany;
  }
  picturePending_ = state.picturePending;
}

com::Variant Donor::Picture() const { return com::Variant(com::SafeArray::FromBytes(Seldom().picture)); }

const Donor::SeldomSet& Donor::Seldom() const {
  static const SeldomSet none;
  return seldom_ ? *seldom_ : none;
}

Donor::SeldomSet& Donor::OwnSeldom() {
  if (!seldom_) seldom_ = std::make_unique<SeldomSet>();
  return *seldom_;
}

namespace {
// The interface numbers its members in one order, the typed members and the record's own
// together: Extended, ObjectType, IsNew and IsDirty come before id; HistoryRecord and
// HistoryEntry between id and EntityType; Picture after PictureLoaded; the related collections
// and the picture's members after the last typed member.
com::DISPID OwnBefore(std::size_t index) {
  return index <= Ids().id ? 4 : index <= Ids().PictureLoaded ? 6 : 7;
}
com::DISPID FieldSlot(std::size_t index) { return OwnBefore(index) + static_cast<com::DISPID>(index) + 1; }
std::optional<std::size_t> FieldOfSlot(com::DISPID id) {
  for (com::DISPID own : {4, 6, 7}) {
    const com::DISPID index = id - own - 1;
    if (index >= 0 && static_cast<std::size_t>(index) < DonorFields().size() &&
        FieldSlot(static_cast<std::size_t>(index)) == id)
      return static_cast<std::size_t>(index);
  }
  return std::nullopt;
}
}  // namespace

com::HRESULT Donor::ResolveName(std::string_view name, com::DISPID& id) {
  const auto index = DonorFieldIndex(name);
  if (!index) return com::DISP_E_UNKNOWNNAME;
  id = FieldSlot(*index);
  return com::S_OK;
}

com::HRESULT Donor::InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args, com::Variant* result,
                                  com::ExcepInfo* excep) {
  const auto index = FieldOfSlot(id);
  if (!index) return com::DISP_E_MEMBERNOTFOUND;
  return benivo::InvokeField(
      this, id, id - static_cast<com::DISPID>(*index), DonorFields().size(), flags, args, result, excep,
      [](std::size_t i) { return (DonorFields()[i].flags & kFieldReadOnly) != 0; },
      [this](std::size_t i, const com::Variant& v) { SetField(i, v); }, [this](std::size_t i) { return Field(i); });
}

const com::DispatchTable& Donor::Table() const {
  static const auto table = [] {
    const com::DISPID history = FieldSlot(Ids().id) + 1, picture = FieldSlot(Ids().PictureLoaded) + 1;
    com::DISPID related = FieldSlot(DonorFields().size() - 1);
    return com::DispatchTable::Build<Donor>("Donor")
        .Get("Extended", &Donor::Extended, 1)
        .Put("Extended", &Donor::SetExtended, 1)
        .PutRef("Extended", &Donor::SetExtended, 1)
        .Get("ObjectType", &Donor::ObjectType, 2)
        .Property("IsNew", &Donor::IsNew, &Donor::SetIsNew, 3)
        .Property("IsDirty", &Donor::IsDirty, &Donor::SetIsDirty, 4)
        .Property("HistoryRecord", &Donor::HistoryRecord, &Donor::SetHistoryRecord, history)
        .Get("HistoryEntry", &Donor::HistoryEntry, history + 1)
        .Get("Picture", &Donor::Picture, picture)
        .Get("Addresses", &Donor::Addresses, ++related)
        .Get("Phones", &Donor::Phones, ++related)
        .Get("EmailAddresses", &Donor::EmailAddresses, ++related)
        .Get("AddressesLoaded", &Donor::AddressesLoaded, ++related)
        .Get("PhonesLoaded", &Donor::PhonesLoaded, ++related)
        .Get("EmailAddressesLoaded", &Donor::EmailAddressesLoaded, ++related)
        .Get("RelationshipsLoaded", &Donor::RelationshipsLoaded, ++related)
        .Get("Relationships", &Donor::Relationships, ++related)
        .Method("AddToGroup", &Donor::AddToGroup, ++related)
        .Method("RemoveFromGroup", &Donor::RemoveFromGroup, ++related)
        .Get("Groups", &Donor::Groups, ++related)
        .Get("Grants", &Donor::Grants, ++related)
        .Get("Memberships", &Donor::Memberships, ++related)
        .Get("RecurringDonationProfiles", &Donor::RecurringDonationProfiles, ++related)
        .Method("SetPicture", &Donor::SetPicture, ++related)
        .Method("GetPicture", &Donor::GetPicture, ++related)
        .Get("PictureType", &Donor::PictureType, ++related)
        .Get("PictureDimension", &Donor::PictureDimension, ++related)
        .Done();
  }();
  return table;
}

}  // namespace donors
