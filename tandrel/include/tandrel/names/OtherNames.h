// Other names: the names that are neither customers, vendors nor employees. An other name is
// held under its name from the start (no pending key), changes through every text setter
// (a read one becomes Dirty), and a changed address alone is enough for a modify.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "tandrel/names/NameElement.h"

namespace tandrel {

inline constexpr ListTraits kOtherNameTraits{"OtherName", 17, 21, false, true};

class OtherName : public NameElement {
 public:
  // The texts with a property, in their order of checking.
  enum Text : int {
    kCompanyName, kSalutation, kFirstName, kMiddleName, kLastName, kPhone, kAltPhone, kFax, kEmail, kContact,
    kAltContact, kAccountNumber, kTextCount
  };

  OtherName();
  const ListTraits& Traits() const override { return kOtherNameTraits; }

  std::string TextOf(Text field) const { return texts_[field]; }
  // Stores the text; a read other name becomes Dirty.
  void SetText(Text field, const std::string& value);
  template <int F>
  std::string GetText() const { return texts_[F]; }
  template <int F>
  void PutText(const std::string& value) { SetText(static_cast<Text>(F), value); }
  bool IsActive() const { return isActive_; }

  // ---- library-internal ----
  void SetIsActive(bool value) { isActive_ = value; }

  std::int32_t XMLInsert(xmlBldr& b) override;
  std::int32_t XMLQueryRs(xmlBldr& b) override;
  std::int32_t XMLModify(xmlBldr& b) override;
  // A late binder's `FromDom` answers Empty once the record is read.
  com::Variant FromDomAnswer() const override { return {}; }
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "OtherName"; }

 protected:
  bool ReadField(const std::string& name, const xml::Node& field) override;
  void CheckFields() override;

 private:
  void WriteText(xmlBldr& b, Text field, bool always) const;
  std::string CollectionKeyMember() const { return CollectionKey(); }

  std::array<std::string, kTextCount> texts_;
  std::string suffix_, mobile_, pager_;  // kept from replies, written back in adds
  bool isActive_ = true;
};

class OtherNames : public NameList<OtherName> {
 public:
  OtherNames() : NameList<OtherName>(kOtherNameTraits) {}
  // A new other name under its name, New; master only (errors cleared first). Its texts and
  // address as given; a name held already raises 457 and adds nothing.
  com::ComPtr<OtherName> Add(const std::string& Name, bool IsActive = true);
  using qcList::LoadFromRetList;

  const com::DispatchTable& Table() const override;

 protected:
  // The full queries empty the list first; the lookups and name filters ask for the owner IDs
  // and open without a requestID; the date span sends no status and no owner IDs.
  bool EmptiedByFullQueries() const override { return true; }
  bool FiltersAskDataExtensions() const override { return true; }
  bool LookupsCarryRequestID() const override { return false; }
  bool DateSpanIsBare() const override { return true; }

 private:
  // A new other name of that name, not yet held; master only (errors cleared first).
  com::ComPtr<OtherName> Started(const std::string& Name);
  com::ComPtr<OtherName> AddMember(const com::Variant& aName, const com::Variant& aCompanyName,
                                   const com::Variant& aAccountNumber, const com::Variant& aAltContact,
                                   const com::Variant& aAltPhone, const com::Variant& aContact, const com::Variant& aEmail,
                                   const com::Variant& aFax, const com::Variant& aFirstName, const com::Variant& aMiddleName,
                                   const com::Variant& aLastName, const com::Variant& aPhone, const com::Variant& aSalutation,
                                   const com::Variant& aLine1, const com::Variant& aLine2, const com::Variant& aLine3,
                                   const com::Variant& aCity, const com::Variant& aState, const com::Variant& aPostalCode,
                                   const com::Variant& aCountry, const com::Variant& aIsActive);
};

}  // namespace tandrel
