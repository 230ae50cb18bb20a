// `qcErrors`, the problems a validation or commit records instead of raising (one `qcError`
// each), and `qcEventSink`, the relay by which a transaction's lines tell it of a change.
#pragma once

#include <cstdint>
#include <string>

#include "com/collection.h"
#include "com/connection.h"
#include "com/object.h"
#include "com/variant.h"

namespace tandrel {

enum qoEnumErrors : std::int32_t {
  qErrorValidateFailed = static_cast<std::int32_t>(0x800403F3u),
  qErrorBadAccount = static_cast<std::int32_t>(0x800403F6u),
  qErrorAccountRequired = static_cast<std::int32_t>(0x8004070Cu),
  qErrorNeedCustomer = static_cast<std::int32_t>(0x8004070Du),
  qErrorNeedVendor = static_cast<std::int32_t>(0x8004070Eu),
};

enum qoEnumEventTypes : std::int32_t {
  qoEventAmountChange = 1,
  qoEventItemTaxCodeQuery = 2,
  qoEventWarning = 3,
  qoEventNoQuantity = 4,
};

class qcError : public com::Object {
 public:
  qcError() = default;
  qcError(std::int32_t number, std::string field, std::string description, std::string key = {})
      : key_(std::move(key)), number_(number), field_(std::move(field)), description_(std::move(description)) {}

  std::string Key() const { return key_; }
  std::int32_t Number() const { return number_; }
  std::string Field() const { return field_; }
  std::string Description() const { return description_; }
  std::string CollectionKey() const { return key_; }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Tandrel50.qcError"; }

 private:
  std::string key_;
  std::int32_t number_ = 0;
  std::string field_, description_;
};

class qcErrors : public com::Object {
 public:
  qcErrors();

  void Clear();
  com::ComPtr<qcError> Add(std::int32_t Code, const std::string& sField, const std::string& sMsg);
  // A number is a 1-based position, a text a key; either unknown raises the collection's error.
  com::ComPtr<qcError> Item(const com::Variant& vntIndexKey) const;
  std::int32_t Count() const { return static_cast<std::int32_t>(entries_->Count()); }
  com::ComPtr<com::IEnumVARIANT> NewEnum() const { return entries_->NewEnum(); }
  // Appends under the error's key (none when empty); a key present raises and adds nothing.
  std::int32_t AddObject(const com::ComPtr<qcError>& oNew);
  void Remove(const com::Variant& vntIndexKey);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Tandrel50.qcErrors"; }

 private:
  std::int32_t AddObjectMember(const com::Variant& oNew);
  com::ComPtr<com::Collection> entries_;
};

class qcEventSink : public com::Object {
 public:
  // Fires `qoEvent(EventId, EventParam)` with the caller's variables by reference, unless
  // disabled; a handler's new `EventParam` is in the caller's variable afterwards.
  void Raise(com::Variant& EventId, com::Variant& EventParam);
  // `Raise` with a value of the caller's that no handler's answer needs to reach.
  void Notify(std::int32_t eventId, const std::string& param = {}) {
    com::Variant id(eventId), text(param);
    Raise(id, text);
  }
  bool Disabled() const { return disabled_; }
  void SetDisabled(bool value) { disabled_ = value; }
  com::ConnectionPoint& Events() { return events_; }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Tandrel50.qcEventSink"; }

 private:
  com::Variant RaiseMember(com::Variant& EventId, com::Variant& EventParam) {
    Raise(EventId, EventParam);
    return {};
  }
  bool disabled_ = false;
  com::ConnectionPoint events_;
};

}  // namespace tandrel
