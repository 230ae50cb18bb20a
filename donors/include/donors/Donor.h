// Donor: the in-memory record of one donor — the typed members of its row of donor_donors (the
// member table of DonorFields.h), its class extensions, its change tracking and history-entry
// template, its related collections loaded on first use, and its picture. The donor manager
// makes records; pages and modules read and set them by member name; the save routines read
// them back through the module-internal members below, which are not on the dispatch interface.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"

namespace donors {

class Donor : public com::Object {
 public:
  // Creation: makes the class extender, attaches the registered donor extensions
  // (App.Modules.Benivo.Donors.DonorExtensions; one that fails is skipped) and sets
  // HistoryRecord. Fails when the registrations cannot be reached.
  static com::ComPtr<Donor> Create();
  // The registered extensions' keys and ProgIds in collection order, read once where many donors
  // are made together (a list) and handed to each creation.
  using Extensions = std::vector<std::pair<com::Variant, com::Variant>>;
  static Extensions RegisteredExtensions();
  static com::ComPtr<Donor> Create(const Extensions& extensions);

  // ---- typed members by table index ----
  const com::Variant& Field(std::size_t index) const;
  // Converts to the member's type, stores, keeps a sound-alike key where the member has one,
  // then marks the record changed. On a failed conversion nothing changes. A value that already
  // has the member's type is kept as it is (moved, when given as a temporary).
  void SetField(std::size_t index, const com::Variant& value);
  void SetField(std::size_t index, com::Variant&& value);
  // By member name: the Field of that member; raises 438 for a name that is no typed member.
  com::Variant GetByName(std::string_view name) const;
  void SetByName(std::string_view name, const com::Variant& value);

  // ---- identity and state ----
  std::string ObjectType() const { return "Individual"; }
  bool IsNew() const { return isNew_; }
  void SetIsNew(bool v) { isNew_ = v; }
  bool IsDirty() const { return isDirty_; }
  void SetIsDirty(bool v) { isDirty_ = v; }
  bool HistoryRecord() const { return historyRecord_; }
  void SetHistoryRecord(bool v) { historyRecord_ = v; }
  com::Variant HistoryEntry();
  com::Variant Extended() const;
  void SetExtended(const com::Variant& extender);
  std::int32_t Id() const { return Field(idIndex_).ToInt32(); }

  // A light record holds only some of its row's columns (the small donor, duplicates, the light
  // search, the deleted list). It is never saved over the stored row: the save routines refuse
  // or reload a partial record first.
  bool IsPartial() const { return partial_; }
  void SetPartial(bool v) { partial_ = v; }

  // The row's dateLastAction as this record last read or wrote it (OLE days; 0 for none), or
  // unset for a record that never met its row. An edit compares it with the stored value to
  // find a change made by someone else meanwhile.
  bool HasRowStamp() const { return hasStamp_; }
  double RowStamp() const { return stamp_; }
  void SetRowStamp(double days) { stamp_ = days; hasStamp_ = true; }

  // The values and flags of the record, to put back when a save is rolled back.
  struct State {
    std::vector<com::Variant> fields;
    bool isNew, isDirty;
    std::string soundexFName, soundexLName, soundexCompany;
    bool picturePending;
  };
  State Snapshot() const;
  void Restore(const State& state);

  // ---- module-internal setters and keys ----
  void SetPictureExtension(const com::Variant& value);
  void SetPictureLoaded(const com::Variant& value);
  // Sets the picture from field.Value unless that is Null; marks the record changed either way.
  void SetPictureFromField(const com::Variant& field);
  void SetEmailServiceDateLastUpdate(const com::Variant& value);
  void SetMailingListDateLastUpdate(const com::Variant& value);
  const std::string& FNameSoundex() const { return Seldom().soundexFName; }
  const std::string& LNameSoundex() const { return Seldom().soundexLName; }
  const std::string& CompanyNameSoundex() const { return Seldom().soundexCompany; }
  com::Variant Picture() const;  // a copy of the bytes
  const std::vector<std::uint8_t>& PictureBytes() const { return Seldom().picture; }

  // ---- related collections and groups, loaded on first use ----
  com::Variant Addresses();
  com::Variant Phones();
  com::Variant EmailAddresses();
  bool AddressesLoaded() const { return related_ && Filled(related_->addresses); }
  bool PhonesLoaded() const { return related_ && Filled(related_->phones); }
  bool EmailAddressesLoaded() const { return related_ && Filled(related_->emails); }
  bool RelationshipsLoaded() const { return related_ && Filled(related_->relationships); }
  com::Variant Relationships();
  void AddToGroup(const com::Variant& groupId);
  void RemoveFromGroup(const com::Variant& groupId);
  com::Variant Groups();
  com::Variant Grants();
  com::Variant Memberships();
  com::Variant RecurringDonationProfiles();
  bool GroupsLoaded() const { return related_ && Filled(related_->groups); }
  void LoadGroups();
  com::Variant LoadedGroups() const { return GroupsLoaded() ? related_->groups : com::Variant::Nothing(); }

  // ---- picture ----
  void SetPicture(const std::string& imagePath);
  std::string GetPicture(const com::Variant& imagePath, const com::Variant& dimension);
  std::int32_t PictureType() const;
  std::int16_t PictureDimension() const { return 100; }
  void SavePicture();
  bool PicturePending() const { return picturePending_; }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Donor"; }

  // Records come and go by the list (a search hands out fifty and drops them again): a freed
  // record's block waits on its thread for the next one instead of going back to the heap.
  static void* operator new(std::size_t size);
  static void operator delete(void* block, std::size_t size) noexcept;

 protected:
  Donor();
  com::HRESULT ResolveName(std::string_view name, com::DISPID& id) override;
  com::HRESULT InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args, com::Variant* result,
                             com::ExcepInfo* excep) override;

 private:
  void MarkDirty() { isDirty_ = true; }
  // Stores `value` (already of the member's kind) and keeps the member's sound-alike key.
  void Store(std::size_t index, std::uint8_t flags, com::Variant&& value);
  com::Variant GetList(com::Variant& cache, const char* progId, const char* member, bool asLong);
  com::Variant ModuleSearch(com::Variant& cache, const char* module, const char* manager, const char* newCriteria,
                            const char* search, const std::string& orderBy);
  std::string Placeholder(const com::Variant& profile) const;

  com::Variant& OwnField(std::size_t index);  // the donor's own slot of a member, for a change
  std::vector<com::Variant> fields_;  // every member's value, or empty while few are set:
  // A few set values kept inside the record, so that a light record costs no allocation for them.
  class FewValues {
   public:
    using Entry = std::pair<std::size_t, com::Variant>;
    static constexpr std::size_t kCapacity = 8;
    FewValues() = default;
    FewValues(const FewValues&) = delete;
    FewValues& operator=(const FewValues&) = delete;
    ~FewValues() { clear(); }
    Entry* begin() { return std::launder(reinterpret_cast<Entry*>(bytes_)); }
    Entry* end() { return begin() + size_; }
    const Entry* begin() const { return std::launder(reinterpret_cast<const Entry*>(bytes_)); }
    const Entry* end() const { return begin() + size_; }
    bool empty() const { return size_ == 0; }
    bool full() const { return size_ == kCapacity; }
    Entry& emplace_back(std::size_t index, com::Variant&& value = com::Variant()) {
      return *new (bytes_ + size_++ * sizeof(Entry)) Entry(index, std::move(value));
    }
    com::Variant* Find(std::size_t index) {
      for (Entry& e : *this)
        if (e.first == index) return &e.second;
      return nullptr;
    }
    void clear() {
      for (Entry& e : *this) e.~Entry();
      size_ = 0;
    }

   private:
    alignas(Entry) unsigned char bytes_[kCapacity * sizeof(Entry)];
    std::size_t size_ = 0;
  };
  FewValues few_;  // then only those, the rest the defaults
  std::size_t idIndex_ = 0;
  // Without class extensions to add, the extender is made when first asked for: a light record
  // of a search or a list is mostly never asked.
  mutable com::ComPtr<com::IDispatch> extender_;
  mutable bool extenderPending_ = false;
  void MakeExtender() const;
  bool isNew_ = false, isDirty_ = false, historyRecord_ = true, partial_ = false, hasStamp_ = false;
  double stamp_ = 0;
  // What a light record never holds: the sound-alike keys, the history-entry template, the
  // picture's bytes and the picture file waiting to be saved; made with the first of them.
  struct SeldomSet {
    com::Variant historyEntry;
    std::string soundexFName, soundexLName, soundexCompany;
    std::vector<std::uint8_t> picture;
    std::string pendingPath;
  };
  std::unique_ptr<SeldomSet> seldom_;
  const SeldomSet& Seldom() const;  // the record's, or one of empty values
  SeldomSet& OwnSeldom();
  // Caches of the related collections, each Empty until loaded; made with the first one asked
  // for (a light record of a list mostly never is).
  // A cache is filled once it holds a collection: a manager that answers Nothing (or nothing
  // at all) leaves it empty, and the next read asks again.
  static bool Filled(const com::Variant& cache) { return cache.IsObject() && !cache.IsNothing(); }
  struct RelatedCaches {
    com::Variant addresses, phones, emails, relationships, groups, groupCopy, grants, memberships, recurring;
  };
  std::unique_ptr<RelatedCaches> related_;
  RelatedCaches& Caches();
  bool picturePending_ = false;
};

}  // namespace donors
