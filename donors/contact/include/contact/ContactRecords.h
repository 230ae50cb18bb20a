// The three records of a donor's contact information: a postal address, an e-mail address and
// a phone number, one object per row of donor_contactInfo_addresses, _emails and _phones. They
// hold no reference to the database (ContactManage loads and writes them); they carry their
// fields with the new and dirty flags, give the HTML summary the donor pages show, check what a
// save needs (addresses and phone numbers) and copy another record's descriptive fields.
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"

namespace donors::contact {

// What the three records share: the plain public fields, the flags, the row id, the owning
// donor, the label the user gave the record, its stored order and the pages' own sort text.
class ContactRecord : public com::Object {
 public:
  bool readOnly = false, deleted = false;
  bool isNew = false, isDirty = false;
  std::int32_t id = 0, donorId = 0, order = 0;
  std::string displayName, sort;

  bool GetReadOnly() const { return readOnly; }
  void SetReadOnly(const com::Variant& v) { readOnly = v.ToBool(); }
  com::Variant GetParent() const;
  void SetParent(const com::Variant& v);
  bool GetDeleted() const { return deleted; }
  void SetDeleted(const com::Variant& v) { deleted = v.ToBool(); }
  bool GetIsNew() const { return isNew; }
  void SetIsNew(const com::Variant& v) { isNew = v.ToBool(); }
  bool GetIsDirty() const { return isDirty; }
  void SetIsDirty(const com::Variant& v) { isDirty = v.ToBool(); }
  std::int32_t GetId() const { return id; }
  // The id marks nothing: the loaders clear the flags after filling, the savers never set it.
  void SetId(const com::Variant& v) { id = v.ToInt32(); }
  std::int32_t GetDonorId() const { return donorId; }
  void SetDonorId(const com::Variant& v) { donorId = v.ToInt32(), isDirty = true; }
  std::string GetDisplayName() const { return displayName; }
  void SetDisplayName(const com::Variant& v) { displayName = v.ToString(), isDirty = true; }
  std::int32_t GetOrder() const { return order; }
  void SetOrder(const com::Variant& v) { order = v.ToInt32(), isDirty = true; }
  std::string GetSort() const { return sort; }
  void SetSort(const com::Variant& v) { sort = v.ToString(); }

  // ReadOnly, Parent, Deleted, IsNew, IsDirty, id, DonorId, DisplayName.
  static const com::DispatchTable& Common();

 protected:
  // Parent is held weakly when it is one of ours: a page that points it at the collection or the
  // donor holding this record must not make a cycle that is never freed.
  com::WeakRef<com::Object> parentWeak_;
  com::Variant parentOther_ = com::Variant::Nothing();  // no object, as a new record has
};

class Address : public ContactRecord {
 public:
  std::string street1, street2, city, zip, deliveryPoint;
  std::int32_t state = 0, country = 0, phone = 0, fax = 0;
  bool seasonal = false;
  std::int16_t begMonth = 0, begDay = 0, endMonth = 0, endDay = 0;
  double longitude = 0, latitude = 0;

  std::string GetStreet1() const { return street1; }
  void SetStreet1(const com::Variant& v) { street1 = v.ToString(), isDirty = true; }
  std::string GetStreet2() const { return street2; }
  void SetStreet2(const com::Variant& v) { street2 = v.ToString(), isDirty = true; }
  std::string GetCity() const { return city; }
  void SetCity(const com::Variant& v) { city = v.ToString(), isDirty = true; }
  std::int32_t GetState() const { return state; }
  void SetState(const com::Variant& v) { state = v.ToInt32(), isDirty = true; }
  std::string GetZip() const { return zip; }
  void SetZip(const com::Variant& v) { zip = v.ToString(), isDirty = true; }
  std::string GetDeliveryPoint() const { return deliveryPoint; }
  void SetDeliveryPoint(const com::Variant& v) { deliveryPoint = v.ToString(), isDirty = true; }
  std::int32_t GetCountry() const { return country; }
  void SetCountry(const com::Variant& v) { country = v.ToInt32(), isDirty = true; }
  // The season marks the record dirty like every other stored field: a save writes dirty
  // records only, so an edit of the season alone would otherwise be lost.
  bool GetSeasonal() const { return seasonal; }
  void SetSeasonal(const com::Variant& v) { seasonal = v.ToBool(), isDirty = true; }
  std::int16_t GetBegMonth() const { return begMonth; }
  void SetBegMonth(const com::Variant& v) { begMonth = v.ToInt16(), isDirty = true; }
  std::int16_t GetBegDay() const { return begDay; }
  void SetBegDay(const com::Variant& v) { begDay = v.ToInt16(), isDirty = true; }
  std::int16_t GetEndMonth() const { return endMonth; }
  void SetEndMonth(const com::Variant& v) { endMonth = v.ToInt16(), isDirty = true; }
  std::int16_t GetEndDay() const { return endDay; }
  void SetEndDay(const com::Variant& v) { endDay = v.ToInt16(), isDirty = true; }
  std::int32_t GetPhone() const { return phone; }
  void SetPhone(const com::Variant& v) { phone = v.ToInt32(), isDirty = true; }
  std::int32_t GetFax() const { return fax; }
  void SetFax(const com::Variant& v) { fax = v.ToInt32(), isDirty = true; }
  double GetLongitude() const { return longitude; }
  void SetLongitude(const com::Variant& v) { longitude = v.ToDouble(), isDirty = true; }
  double GetLatitude() const { return latitude; }
  void SetLatitude(const com::Variant& v) { latitude = v.ToDouble(), isDirty = true; }

  std::string HtmlSummary() const;
  std::string ObjectType() const { return "Address"; }
  bool Validate() const;
  void CopyFrom(const com::Variant& master);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Address"; }
};

class EmailAddress : public ContactRecord {
 public:
  std::string address;
  std::string GetAddress() const { return address; }
  void SetAddress(const com::Variant& v) { address = v.ToString(), isDirty = true; }

  std::string ObjectType() const { return "EmailAddress"; }
  std::string HtmlSummary() const;
  void CopyFrom(const com::Variant& master);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "EmailAddress"; }
};

class PhoneNumber : public ContactRecord {
 public:
  std::string number;
  std::string GetNumber() const { return number; }
  void SetNumber(const com::Variant& v) { number = v.ToString(), isDirty = true; }

  std::string HtmlSummary() const;
  std::string ObjectType() const { return "PhoneNumber"; }
  bool Validate() const;
  void CopyFrom(const com::Variant& master);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "PhoneNumber"; }
};

// "&", "<", ">" and the double quote as HTML entities.
std::string HtmlEscape(const std::string& text);

}  // namespace donors::contact
