// Data event subscriptions: which list and transaction changes the package reports to a
// subscriber's callback object. `dataEventDescriptor`(s) name the object types and operations,
// `DataEventSubcription` is one subscription, `DataEventSubcriptions` the collection that adds
// them (in the subscription message set), lists the package's and deletes the subscriber's.
// (The class names are spelled without the "s" after "Sub", as clients know them.)
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "com/field_object.h"
#include "com/object.h"
#include "com/strings.h"
#include "com/variant.h"
#include "tandrel/EnumerationType.h"
#include "tandrel/SubscriptionCollection.h"
#include "tandrel/qcBase.h"
#include "xml/node.h"

namespace tandrel {

class xmlBldr;

class dataEventDescriptor : public com::FieldObject<dataEventDescriptor> {
 public:
  std::int32_t ObjectType = 0;
  bool TrackAdd = false, TrackModify = false, TrackDelete = false, TrackMerge = false;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Tandrel50.dataEventDescriptor"; }
};

class dataEventDescriptors : public com::Object {
 public:
  std::int32_t ObjectState() const { return qoObjectStateNew; }
  com::ComPtr<com::IEnumVARIANT> NewEnum() const;
  void Clear() { items_.clear(); }
  com::ComPtr<dataEventDescriptor> Add(std::int32_t ObjectType, bool TrackAdd, bool TrackModify, bool TrackDelete,
                                       bool TrackMerge);
  com::ComPtr<dataEventDescriptor> Item(const com::Variant& vntIndexKey) const;
  std::int32_t Count() const { return static_cast<std::int32_t>(items_.size()); }
  void Remove(const com::Variant& vntIndexKey);
  const std::vector<com::ComPtr<dataEventDescriptor>>& Items() const { return items_; }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Tandrel50.dataEventDescriptors"; }

 private:
  std::size_t Position(const com::Variant& key) const;
  std::vector<com::ComPtr<dataEventDescriptor>> items_;
};

// What every subscription holds: the subscriber, the callback object, the delivery policy and
// its state (New until the package returned it, then Clean; never Dirty).
class qcSubscription : public qcBase {
 public:
  std::string SubscriberId, AppName, CLSID, ProgId;
  bool DeliveryAlways = false;
  std::string Key;  // its CollectionKey

  std::int32_t ObjectState() const { return state_; }
  bool Validate() { return true; }
  std::string CollectionKey() const override { return Key; }
  std::int32_t XMLQueryRs(xmlBldr&) override { return 0; }
  std::int32_t XMLModify(xmlBldr& b) override;
  // Takes the subscriber id of a returned subscription; Clean afterwards.
  void FromDom(const xml::Node& node) override;

 protected:
  // The subscriber, the callback (its ProgID, else its CLSID) and, unless left out, the
  // delivery policy.
  void WriteCallback(xmlBldr& b, bool withPolicy = true) const;
  void MarkClean() { state_ = qoObjectStateClean; }
  std::string GetSubscriberId() const { return SubscriberId; }
  void PutSubscriberId(const std::string& v) { SubscriberId = v; }
  std::string GetAppName() const { return AppName; }
  void PutAppName(const std::string& v) { AppName = v; }
  std::string GetCLSID() const { return CLSID; }
  void PutCLSID(const std::string& v) { CLSID = v; }
  std::string GetProgId() const { return ProgId; }
  void PutProgId(const std::string& v) { ProgId = v; }
  bool GetDeliveryAlways() const { return DeliveryAlways; }
  void PutDeliveryAlways(bool v) { DeliveryAlways = v; }
  void PutKey(const std::string& v) { Key = v; }

 private:
  std::int32_t state_ = qoObjectStateNew;
};

class DataEventSubcription : public qcSubscription {
 public:
  bool TrackLostEvents = false;

  com::ComPtr<dataEventDescriptors> EventDescriptors();
  void SetEventDescriptors(const com::ComPtr<dataEventDescriptors>& list) { descriptors_ = list; }

  // The callback, then one list or transaction subscription per tracked operation (add,
  // delete, modify) of each descriptor.
  std::int32_t XMLInsert(xmlBldr& b) override;
  std::int32_t ObjectType() const override { return 65; }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "DataEventSubscription"; }

 protected:
  std::string ClassName() const override { return "DataEventSubscription"; }

 private:
  bool GetTrackLostEvents() const { return TrackLostEvents; }
  void PutTrackLostEvents(bool v) { TrackLostEvents = v; }
  void PutEventDescriptorsMember(const com::Variant& v);
  com::ComPtr<dataEventDescriptors> descriptors_;
};

class DataEventSubcriptions : public SubscriptionCollection<DataEventSubcription> {
 public:
  bool ItemExists(const com::Variant& vntIndexKey) const;
  com::ComPtr<DataEventSubcription> Item(const com::Variant& vntIndexKey) const;
  void Remove(const com::Variant& vntIndexKey);
  void Clear();
  // A New subscription under the next key, delivered always; refused on a copy not the master.
  com::ComPtr<DataEventSubcription> Add(const std::string& AppName, const std::string& ProgId = {});
  // Deletes the registered subscriber's data subscriptions at the package; the list stays.
  std::int32_t Delete();
  // The package's data event subscriptions in place of the list.
  std::int32_t GetAll();
  std::int32_t Commit(const com::ComPtr<DataEventSubcription>& Member = nullptr) override;

  // ---- library-internal ----
  void SetIsMaster(bool value) { isMaster_ = value; }
  bool IsMaster() const { return isMaster_; }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "DataEventSubscription"; }

 private:
  void RequireMaster() const;
  void Append(const com::ComPtr<DataEventSubcription>& s, const std::string& key);
  com::Variant AddMember(const std::string& appName, std::optional<std::string> progId) {
    return com::Variant(Add(appName, progId.value_or("")));
  }
  com::Variant ItemMember(const com::Variant& key) const { return com::Variant(Item(key)); }

  std::vector<std::string> keys_;
  std::unordered_map<std::string, std::size_t, com::NoCaseHash, com::NoCaseEqual> byKey_;
  std::int16_t keyCounter_ = 0;
  bool isMaster_ = false;
};

}  // namespace tandrel
