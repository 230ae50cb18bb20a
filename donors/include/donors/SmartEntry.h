// Saved smart entries: the work a user entered on a SmartEntry page, kept under a name with its
// design, owner, date and sharing flags (table donor_saved_smartentry). SmartEntrySave is one
// entry, SmartEntrySaves a list of them that remembers removed entries, and
// SmartEntrySaveManage reads and writes them, checking no right: only the owner's own save
// writes the sharing flags. An inserted entry is no longer new, so saving a list twice adds
// no second row.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/collection.h"
#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"

namespace donors {

class SmartEntrySave : public com::Object {
 public:
  std::string ObjectType() const { return "SmartEntrySave"; }
  bool IsDirty() const { return dirty_; }
  void SetIsDirty(bool v) { dirty_ = v; }
  bool IsNew() const { return new_; }
  // The manager's writer: sets IsNew, then marks the entry changed.
  void SetIsNew(bool v) { new_ = v; dirty_ = true; }

#define BV_SES_FIELD(Type, Name, member)                   \
  Type Name() const { return member; }                     \
  void Set##Name(Type v) { member = std::move(v); dirty_ = true; }
  BV_SES_FIELD(std::int32_t, id, id_)
  BV_SES_FIELD(std::int32_t, UserId, userId_)
  BV_SES_FIELD(std::int32_t, SmartEntryId, smartEntryId_)
  BV_SES_FIELD(com::Date, DateEntered, dateEntered_)
  BV_SES_FIELD(std::string, EntryData, entryData_)
  BV_SES_FIELD(std::string, SaveType, saveType_)
  BV_SES_FIELD(std::string, Name, name_)
  BV_SES_FIELD(std::string, SessionId, sessionId_)
  BV_SES_FIELD(std::string, PageName, pageName_)
  BV_SES_FIELD(std::string, UserName, userName_)
  BV_SES_FIELD(bool, SharedFlag, shared_)
  BV_SES_FIELD(bool, AllowEdit, allowEdit_)
#undef BV_SES_FIELD

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "SmartEntrySave"; }

 private:
  bool dirty_ = false, new_ = false, shared_ = false, allowEdit_ = false;
  std::int32_t id_ = 0, userId_ = 0, smartEntryId_ = 0;
  com::Date dateEntered_{0};
  std::string entryData_, saveType_, name_, sessionId_, pageName_, userName_;
};

class SmartEntrySaves : public com::Object {
 public:
  // Without `key` unkeyed; with 0 under the first free negative key (written back); otherwise
  // under the key as a whole number (a taken key is an error).
  void Add(const com::Variant& object, com::Variant& key);
  void Remove(std::int16_t index);
  void RemoveByKey(const com::Variant& key);
  com::Variant Item(std::int16_t index) const;
  com::Variant ItemByKey(const com::Variant& key) const;
  std::int16_t Count() const { return static_cast<std::int16_t>(items_.size()); }
  com::ComPtr<com::IEnumVARIANT> NewEnum() const;
  void RemoveAll();
  com::Variant DeletedItems() const;

  // C++ side for the manager.
  std::vector<com::Variant>& Items() { return items_; }
  std::vector<com::Variant> Deleted() const { return std::vector<com::Variant>(deleted_->begin(), deleted_->end()); }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "SmartEntrySaves"; }

 private:
  std::size_t IndexOfKey(const std::string& key) const;
  std::vector<com::Variant> items_;
  std::vector<std::string> keys_;  // "FK=<n>", or empty for an unkeyed item
  // Handed out as it is by DeletedItems, so a caller sees later removals too.
  com::ComPtr<com::Collection> deleted_ = com::MakeObject<com::Collection>();
};

class SmartEntrySaveManage : public com::Object {
 public:
  com::Variant GetSmartEntrySave(std::int32_t id);
  com::Variant GetSmartEntrySavesByUser(std::int32_t userId);
  com::Variant GetNewSmartEntrySave();
  com::Variant UpdateSmartEntrySaves(const com::Variant& saves);
  com::Variant InsertSmartEntrySave(const com::Variant& save);
  com::Variant UpdateSmartEntrySave(const com::Variant& save);
  com::Variant DeleteSmartEntrySaves(std::int32_t smartEntryId);
  com::Variant DeleteSmartEntrySave(std::int32_t id);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "SmartEntrySaveManage"; }
};

}  // namespace donors
