// The donor record: creation with its class extensions, the typed members of the member table
// (conversion, sound-alike keys, change marking), the history-entry template and the
// module-internal setters. Related collections are in DonorRelated.cpp, the picture in
// DonorPicture.cpp.
#include "donors/Donor.h"

#include "Host.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "com/registry.h"
#include "com/safearray.h"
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

Donor::Donor() {
  auto fields = DonorFields();
  fields_.reserve(fields.size());
  for (const auto& f : fields) fields_.push_back(DefaultOf(f.type));
  idIndex_ = Ids().id;
}

com::ComPtr<Donor> Donor::Create() {
  com::ComPtr<Donor> donor(new Donor());
  donor->extender_ = com::CreateObject(kClassExtender);
  com::Put(donor->extender_, "Parent", com::Variant(static_cast<com::IDispatch*>(donor.get())));
  com::Variant registrations =
      com::Get(com::Get(com::Get(com::Get(host::App(), "Modules"), "Benivo"), "Donors"), "DonorExtensions");
  com::ForEach(registrations, [&](const com::Variant& item) {
    com::Variant key = com::Get(item, "ClassName"), progId = com::Get(item, "ProgId");
    try {
      com::Call(donor->extender_, "AddExtension", key, progId);
    } catch (const com::ComError&) {
      // An extension that cannot be created or initialised is left out; the donor is made without it.
    }
  });
  donor->historyRecord_ = true;
  return donor;
}

void Donor::Store(std::size_t index, com::Variant&& value) {
  const auto& def = DonorFields()[index];
  fields_[index] = std::move(value);
  if (def.flags & (kSoundexFName | kSoundexLName | kSoundexCompany)) {
    std::string key = SoundexOf(fields_[index].RawString());  // on failure the key stays, not dirty
    (def.flags & kSoundexFName ? soundexFName_ : def.flags & kSoundexLName ? soundexLName_ : soundexCompany_) =
        std::move(key);
  }
}

void Donor::SetField(std::size_t index, const com::Variant& value) {
  com::Variant converted = value.Deref().ChangeType(VarTypeOf(DonorFields()[index].type));
  Store(index, std::move(converted));
  MarkDirty();
}

com::Variant Donor::GetByName(std::string_view name) const {
  auto index = DonorFieldIndex(name);
  if (!index) com::Raise(438, "Donor", "Object doesn't support this property or method");
  return fields_[*index];
}

void Donor::SetByName(std::string_view name, const com::Variant& value) {
  auto index = DonorFieldIndex(name);
  if (!index) com::Raise(438, "Donor", "Object doesn't support this property or method");
  SetField(*index, value);
}

com::Variant Donor::HistoryEntry() {
  if (historyEntry_.IsEmpty()) {
    auto history = com::Get(com::Get(com::Get(host::App(), "Modules"), "Provider"), "History");
    historyEntry_ = com::Call(history, "GetNewHistoryEntry");
  }
  return historyEntry_;
}

void Donor::SetExtended(const com::Variant& extender) {
  extender_ = extender.ToDispatch();
  MarkDirty();
}

void Donor::SetPictureExtension(const com::Variant& value) { SetField(Ids().PictureExtension, value); }
void Donor::SetPictureLoaded(const com::Variant& value) { SetField(Ids().PictureLoaded, value); }
void Donor::SetEmailServiceDateLastUpdate(const com::Variant& value) { SetField(Ids().EmailServiceDateLastUpdate, value); }
void Donor::SetMailingListDateLastUpdate(const com::Variant& value) { SetField(Ids().MailingListDateLastUpdate, value); }

void Donor::SetPictureFromField(const com::Variant& field) {
  com::Variant value = com::Get(field, "Value");
  if (!value.IsNull()) {
    const com::Variant& v = value.Deref();
    if (v.IsArray() && v.RawArray()->elementType() == com::VT_UI1) {
      picture_ = v.RawArray()->bytes();
    } else if (v.IsEmpty()) {
      picture_.clear();
    } else if (v.IsString()) {
      picture_.assign(v.RawString().begin(), v.RawString().end());
    } else {
      com::Raise(13, "Donor", "Type mismatch");
    }
  }
  MarkDirty();
}

Donor::State Donor::Snapshot() const {
  return State{fields_, isNew_, isDirty_, soundexFName_, soundexLName_, soundexCompany_, picturePending_};
}

void Donor::Restore(const State& state) {
  fields_ = state.fields;
  isNew_ = state.isNew;
  isDirty_ = state.isDirty;
  soundexFName_ = state.soundexFName;
  soundexLName_ = state.soundexLName;
  soundexCompany_ = state.soundexCompany;
  picturePending_ = state.picturePending;
}

com::Variant Donor::Picture() const { return com::Variant(com::SafeArray::FromBytes(picture_)); }

com::HRESULT Donor::ResolveName(std::string_view name, com::DISPID& id) {
  return benivo::ResolveField(DonorFieldIndex(name), kFirstFieldId, id);
}

com::HRESULT Donor::InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args, com::Variant* result,
                                  com::ExcepInfo* excep) {
  return benivo::InvokeField(
      this, id, kFirstFieldId, fields_.size(), flags, args, result, excep,
      [](std::size_t i) { return (DonorFields()[i].flags & kFieldReadOnly) != 0; },
      [this](std::size_t i, const com::Variant& v) { SetField(i, v); }, [this](std::size_t i) { return fields_[i]; });
}

const com::DispatchTable& Donor::Table() const {
  static const auto table =
      com::DispatchTable::Build<Donor>("Donor")
          .Get("Extended", &Donor::Extended)
          .Put("Extended", &Donor::SetExtended)
          .PutRef("Extended", &Donor::SetExtended)
          .Get("ObjectType", &Donor::ObjectType)
          .Property("IsNew", &Donor::IsNew, &Donor::SetIsNew)
          .Property("IsDirty", &Donor::IsDirty, &Donor::SetIsDirty)
          .Property("HistoryRecord", &Donor::HistoryRecord, &Donor::SetHistoryRecord)
          .Get("HistoryEntry", &Donor::HistoryEntry)
          .Get("Picture", &Donor::Picture)
          .Get("Addresses", &Donor::Addresses)
          .Get("Phones", &Donor::Phones)
          .Get("EmailAddresses", &Donor::EmailAddresses)
          .Get("AddressesLoaded", &Donor::AddressesLoaded)
          .Get("PhonesLoaded", &Donor::PhonesLoaded)
          .Get("EmailAddressesLoaded", &Donor::EmailAddressesLoaded)
          .Get("RelationshipsLoaded", &Donor::RelationshipsLoaded)
          .Get("Relationships", &Donor::Relationships)
          .Method("AddToGroup", &Donor::AddToGroup)
          .Method("RemoveFromGroup", &Donor::RemoveFromGroup)
          .Get("Groups", &Donor::Groups)
          .Get("Grants", &Donor::Grants)
          .Get("Memberships", &Donor::Memberships)
          .Get("RecurringDonationProfiles", &Donor::RecurringDonationProfiles)
          .Method("SetPicture", &Donor::SetPicture)
          .Method("GetPicture", &Donor::GetPicture)
          .Get("PictureType", &Donor::PictureType)
          .Get("PictureDimension", &Donor::PictureDimension)
          .Done();
  return table;
}

}  // namespace donors
