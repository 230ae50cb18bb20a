// Payment types and honorariums (the payment attributes), their keyed collections, and
// AttributeManage, which reads and stores them and the honorariums' notify lists. Records mark
// themselves dirty on every assignment of a stored property.
#pragma once

#include <cstdint>
#include <string>

#include "com/collection.h"
#include "com/dispatch.h"
#include "com/object.h"
#include "procedures/ListItems.h"
#include "procedures/record_items.h"

namespace donations {

class PaymentType : public com::Object {
 public:
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v) { readOnly_ = v; }
  com::Variant Parent() const { return parent_; }
  void SetParent(const com::Variant& v) { parent_ = v.Deref(); }
  bool Deleted() const { return deleted_; }
  void SetDeleted(bool v) { deleted_ = v; }
  bool IsNew() const { return isNew_; }
  void SetIsNew(bool v) { isNew_ = v; }
  bool IsDirty() const { return isDirty_; }
  void SetIsDirty(bool v) { isDirty_ = v; }
  std::int32_t id() const { return id_; }
  void SetId(std::int32_t v) { id_ = v; }
  std::string DisplayName() const { return displayName_; }
  void SetDisplayName(const std::string& v) { displayName_ = v; isDirty_ = true; }
  std::string Description() const { return description_; }
  void SetDescription(const std::string& v) { description_ = v; isDirty_ = true; }
  std::int32_t Order() const { return order_; }
  void SetOrder(std::int32_t v) { order_ = v; isDirty_ = true; }
  bool Default() const { return default_; }
  void SetDefault(bool v) { default_ = v; isDirty_ = true; }
  bool Visible() const { return visible_; }
  void SetVisible(bool v) { visible_ = v; isDirty_ = true; }
  std::string FieldsString() const { return fields_; }
  void SetFieldsString(const std::string& v) { fields_ = v; isDirty_ = true; }
  // The field ids of FieldsString, keyed by their text; a piece that is no number, or an id
  // given twice, fails.
  com::ComPtr<com::Collection> Fields() const;
  bool ContainsField(std::int16_t FieldId) const;
  std::string Instructions() const { return instructions_; }
  void SetInstructions(const std::string& v) { instructions_ = v; isDirty_ = true; }
  std::int16_t TypeId() const { return typeId_; }
  void SetTypeId(std::int16_t v) { typeId_ = v; isDirty_ = true; }
  std::string ObjectType() const { return "PaymentType"; }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Donations.PaymentType"; }

 private:
  bool readOnly_ = false, deleted_ = false, isNew_ = false, isDirty_ = false, default_ = false, visible_ = false;
  com::Variant parent_ = com::Variant::Nothing();
  std::int32_t id_ = 0, order_ = 0;
  std::int16_t typeId_ = 0;
  std::string displayName_, description_, fields_, instructions_;
};

class Honorarium : public com::Object {
 public:
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v) { readOnly_ = v; }
  com::Variant Parent() const { return parent_; }
  void SetParent(const com::Variant& v) { parent_ = v.Deref(); }
  bool Deleted() const { return deleted_; }
  void SetDeleted(bool v) { deleted_ = v; }
  bool IsNew() const { return isNew_; }
  void SetIsNew(bool v) { isNew_ = v; }
  bool IsDirty() const { return isDirty_; }
  void SetIsDirty(bool v) { isDirty_ = v; }
  std::int32_t id() const { return id_; }
  void SetId(std::int32_t v) { id_ = v; }
  std::string DisplayName() const { return displayName_; }
  void SetDisplayName(const std::string& v) { displayName_ = v; isDirty_ = true; }
  std::string Title() const { return title_; }
  void SetTitle(const std::string& v) { title_ = v; isDirty_ = true; }
  std::string Description() const { return description_; }
  void SetDescription(const std::string& v) { description_ = v; isDirty_ = true; }
  std::int16_t ContentType() const { return contentType_; }
  void SetContentType(std::int16_t v) { contentType_ = v; isDirty_ = true; }
  std::int32_t Order() const { return order_; }
  void SetOrder(std::int32_t v) { order_ = v; isDirty_ = true; }
  bool Visible() const { return visible_; }
  void SetVisible(bool v) { visible_ = v; isDirty_ = true; }
  bool NotifyListLoaded() const { return static_cast<bool>(notify_); }
  // Read once through AttributeManage.GetNotifyList(id) (a record with id 0 gets an empty list);
  // null when that read failed (and was reported).
  com::ComPtr<benivo::ListItems> NotifyList();
  com::Date LastDonation();
  void SetLastDonation(com::Date v) { lastDonation_ = v; lastKnown_ = true; }
  std::string ObjectType() const { return "Honorarium"; }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Donations.Honorarium"; }

 private:
  bool readOnly_ = false, deleted_ = false, isNew_ = false, isDirty_ = false, visible_ = false, lastKnown_ = false;
  com::Variant parent_ = com::Variant::Nothing();
  std::int32_t id_ = 0, order_ = 0;
  std::int16_t contentType_ = 0;
  std::string displayName_, title_, description_;
  com::ComPtr<benivo::ListItems> notify_;
  com::Date lastDonation_{0};
};

// PaymentTypes and Honorariums: items under "FK=<key>" (key 0: the first free negative key,
// written back) and the removed items, every one of which reaches DeletedItems unless asked not.
class AttributeList : public benivo::RecordItems {
 public:
  void Add(const com::Variant& oObject, com::Variant& sKey);
  com::Variant Item(const com::Variant& vntIndex) const { return items_->Lookup(vntIndex); }
  com::Variant ItemByKey(const com::Variant& vntKey) const;
  void Remove(const com::Variant& vntIndexKey, const com::Variant& AddToDeleted);
  void RemoveByKey(const com::Variant& vntKey, const com::Variant& AddToDeleted);
  void RemoveAll();
  std::span<const com::Variant> items() const { return items_->Items(); }
  static const com::DispatchTable& Members();

 protected:
  AttributeList() = default;
};

class PaymentTypes : public AttributeList {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Donations.PaymentTypes"; }
};

class Honorariums : public AttributeList {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Donations.Honorariums"; }
};

// The payment attributes' manager (App.Modules.donation.AttributeManage). Its members report
// their own failures ("Error Source::<member>::<description>", 1717). A save of several rows runs
// in one transaction; its inserted records are no longer new and hold their ids. No member checks a right of
// its own: the pages that edit the lists are the tasks of the settings right.
class AttributeManage : public com::Object {
 public:
  com::Variant GetNewAttribute(const com::Variant& vKey);
  com::Variant GetPaymentTypes(const com::Variant& IncludeVisible);
  com::Variant GetPaymentType(const com::Variant& id);
  bool UpdatePaymentTypes(const com::Variant& vPaymentTypes);
  bool UpdatePaymentType(const com::Variant& vPaymentType);
  bool InsertPaymentType(const com::Variant& vPaymentType);
  bool DeletePaymentType(const com::Variant& vPaymentType);
  bool IsPaymentTypeInUse(const com::Variant& id, com::Variant& Count, const com::Variant& CheckRecurring,
                          com::Variant& RecurringCount);
  com::Variant GetHonorariums(const com::Variant& IncludeVisible, const com::Variant& ExcludeEmptyNotifyList,
                              const com::Variant& ExcludeEmptyDonationDate);
  com::Variant GetHonorarium(const com::Variant& id);
  com::Variant GetNotifyList(const com::Variant& HonorariumId);
  com::Variant GetHonorariumNotifications(const com::Variant& DonorId);
  bool UpdateHonorariums(const com::Variant& vHonorariums);
  bool UpdateHonorarium(const com::Variant& vHonorarium);
  bool InsertHonorarium(const com::Variant& vHonorarium);
  bool DeleteHonorarium(const com::Variant& vHonorarium);
  com::Variant AddToNotifyList(const com::Variant& EntityId, const com::Variant& ListId);
  bool RemoveFromNotifyList(const com::Variant& EntityId, const com::Variant& ListId);

  // Typed reads for the module's own code.
  com::ComPtr<PaymentType> LoadPaymentType(std::int32_t id);
  com::ComPtr<Honorarium> LoadHonorarium(std::int32_t id);
  com::ComPtr<benivo::ListItems> LoadNotifyList(std::int32_t honorariumId);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "AttributeManage"; }

 private:
  void SavePaymentType(PaymentType& t, bool insert);
  bool ChangePaymentType(PaymentType& t);
  bool RemovePaymentType(PaymentType& t);
  // Whether payments use the type (their number in `count`), and the refusal's text.
  bool InUse(PaymentType& t, std::int32_t& count);
  static std::string InUseText(PaymentType& t, std::int32_t n, std::string_view refused);
  void SaveHonorarium(Honorarium& h, bool insert);
  void RemoveHonorarium(Honorarium& h);
  std::int32_t NotifyRow(const com::Variant& EntityId, const com::Variant& ListId, bool& existed);
  std::int32_t CountOf(const std::string& sql);
};

}  // namespace donations
