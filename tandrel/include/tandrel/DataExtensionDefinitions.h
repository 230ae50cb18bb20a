// The definitions of custom fields: `DataExtensionDefinition` (owner, name, data type and the
// object types it is assigned to, `dataExtAssignedTos`) and `DataExtensionDefinitions`, the
// collection that queries, adds, renames, deletes and commits them and saves them to a file.
// The owner "0" marks the company's public custom fields, any other owner an application's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "com/object.h"
#include "com/strings.h"
#include "com/variant.h"
#include "tandrel/EnumerationType.h"
#include "tandrel/Errors.h"
#include "tandrel/qcBase.h"
#include "tandrel/qcErrors.h"
#include "xml/node.h"

namespace tandrel {

class xmlBldr;

inline constexpr std::int32_t kErrApplicationFieldsOnly = static_cast<std::int32_t>(0x80040AF1u);
inline constexpr std::int32_t kErrNoGuidRegistered = static_cast<std::int32_t>(0x80040AF2u);

class dataExtAssignedTos : public com::Object {
 public:
  std::int32_t ObjectState() const { return state_; }
  void Clear();
  void Add(std::int32_t ObjectType);
  std::int32_t Item(const com::Variant& vntIndexKey) const;
  std::int32_t Count() const { return static_cast<std::int32_t>(types_.size()); }
  void Remove(const com::Variant& vntIndexKey);
  bool Contains(std::int32_t type) const;
  const std::vector<std::int32_t>& Types() const { return types_; }

  // ---- library-internal ----
  void SetObjectState(std::int32_t state) { state_ = state; }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Tandrel50.dataExtAssignedTos"; }

 private:
  void Touch() {
    if (state_ != qoObjectStateNew) state_ = qoObjectStateDirty;
  }
  std::size_t Position(const com::Variant& key) const;  // 0-based
  std::vector<std::int32_t> types_;
  std::int32_t state_ = qoObjectStateNew;
};

class DataExtensionDefinition : public qcBase {
 public:
  DataExtensionDefinition();

  // Its own state, except that a Clean definition reports its assigned types' state.
  std::int32_t ObjectState() const;
  std::string CollectionKey() const override { return name_; }
  std::string OwnerId() const { return ownerId_; }
  std::string Name() const { return name_; }
  std::int32_t DataType() const { return dataType_; }
  // Only while New; otherwise 0x800403EA.
  void SetDataType(std::int32_t type);
  com::ComPtr<dataExtAssignedTos> AssignedTos() const { return assigned_; }
  bool Validate();

  std::int32_t XMLInsert(xmlBldr& cxmlbldr) override;
  // Nothing: the answer form of a definition is empty (the collection's file writes its
  // records through `SaveRecord`).
  std::int32_t XMLQueryRs(xmlBldr& cxmlbldr) override { return qcBaseShell::WriteNothing(cxmlbldr); }
  std::int32_t XMLModify(xmlBldr& cxmlbldr) override;
  std::int32_t ObjectType() const override { return 46; }
  void FromDom(const xml::Node& obj) override;

  // ---- library-internal ----
  void SetObjectState(std::int32_t state) { state_ = state; }
  void SetOwnerId(const std::string& id) { ownerId_ = id; }
  // An empty name raises 0x800403F4; a stored definition becomes Dirty.
  void SetName(const std::string& name);
  // The definition's record in the collection's file, framed by the builder as an answer: the
  // elements `FromDom` reads, so that a saved definition loads back.
  void SaveRecord(xmlBldr& b, std::int32_t position);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "DataExtDef"; }

 protected:
  std::string ClassName() const override { return "DataExtDef"; }

 private:
  std::string ownerId_, name_, loadedName_;
  std::int32_t dataType_ = 0;
  std::int32_t state_ = qoObjectStateNew;
  com::ComPtr<dataExtAssignedTos> assigned_, loaded_;
};

class DataExtensionDefinitions : public com::Object {
 public:
  DataExtensionDefinitions();
  ~DataExtensionDefinitions() override;

  com::ComPtr<qcErrors> Errors();
  bool ItemExists(const com::Variant& vntIndexKey) const;
  com::ComPtr<DataExtensionDefinition> Item(const com::Variant& vntIndexKey) const;
  std::int32_t Count() const { return static_cast<std::int32_t>(definitions_.size()); }
  com::ComPtr<com::IEnumVARIANT> NewEnum() const;
  void Remove(const com::Variant& vntIndexKey);
  void Clear();
  // Tests the new name against the other keys first, so a taken name changes nothing.
  bool Rename(const com::ComPtr<DataExtensionDefinition>& Definition, const std::string& NewName);
  com::ComPtr<DataExtensionDefinition> Add(const std::string& Name, std::int32_t DataType = 0);
  std::int32_t Delete(const std::string& Name, bool bRemove = true);
  std::int32_t GetBy(std::int32_t AssignedToObject = 0, const std::string& OwnerId = {}, const std::string& sMDBPath = {});
  std::int32_t GetByOwner(const std::string& OwnerId, const std::string& sMDBPath = {});
  std::int32_t GetByAssignedToObject(std::int32_t AssignedToObject, const std::string& sMDBPath = {});
  std::int32_t GetAll(const std::string& sMDBPath = {});
  std::int32_t Commit(const com::ComPtr<DataExtensionDefinition>& Member = nullptr);
  std::int32_t SaveToXml(const std::string& FilePath);
  void LoadFromXml(const std::string& FilePath);
  bool Validate();

  // ---- library-internal ----
  bool IsMaster() const { return isMaster_; }
  void SetIsMaster(bool value) { isMaster_ = value; }
  std::string OwnerID() const { return ownerID_; }
  void SetOwnerID(const std::string& id) { ownerID_ = id; }
  // The owner its definitions are written with: "0" for the public fields; none set is the
  // program's own, the session's registered GUID.
  std::string Owner() const;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "DataExtDef"; }

 private:
  void RequireApplicationFields() const;
  void RequireMaster() const;
  void Append(const com::ComPtr<DataExtensionDefinition>& d);  // raises 457 on a key held
  void Reindex();
  std::size_t Locate(const com::Variant& key) const;
  xmlBldr& Builder();
  // Writes the request of one definition by its state; true when it wrote one.
  bool AddRequest(DataExtensionDefinition& d, std::int32_t id);

  com::Variant ItemMember(const com::Variant& key) const { return com::Variant(Item(key)); }
  com::Variant AddMember(const std::string& name, std::optional<std::int32_t> type) {
    return com::Variant(Add(name, type.value_or(0)));
  }
  std::int32_t DeleteMember(const std::string& name, std::optional<bool> remove) {
    return Delete(name, remove.value_or(true));
  }
  std::int32_t GetByMember(std::optional<std::int32_t> type, std::optional<std::string> owner,
                           std::optional<std::string> path) {
    return GetBy(type.value_or(0), owner.value_or(""), path.value_or(""));
  }
  com::Variant GetByOwnerMember(const std::string& owner, std::optional<std::string> path) {
    return com::Variant(GetByOwner(owner, path.value_or("")));
  }
  std::int32_t GetByAssignedToObjectMember(std::int32_t type, std::optional<std::string> path) {
    return GetByAssignedToObject(type, path.value_or(""));
  }
  com::Variant GetAllMember(std::optional<std::string> path) { return com::Variant(GetAll(path.value_or(""))); }
  std::int32_t CommitMember(const com::Variant& member);
  // A commit of an object that is no definition: recorded as failing or as no member.
  std::int32_t CommitForeign(const com::ComPtr<com::IDispatch>& member);
  // What every commit does first: the checks, then its errors cleared and a new request.
  void BeginCommit();
  std::int32_t Commit2() { return Commit(nullptr); }
  bool RenameMember(const com::Variant& definition, const std::string& newName);
  com::Variant LoadFromXmlMember(const std::string& path) {
    LoadFromXml(path);
    return com::Variant::Nothing();
  }

  std::vector<com::ComPtr<DataExtensionDefinition>> definitions_;
  std::unordered_map<std::string, std::size_t, com::NoCaseHash, com::NoCaseEqual> byName_;
  std::string ownerID_;
  bool isMaster_ = false;
  com::ComPtr<qcErrors> errors_;
  com::ComPtr<xmlBldr> builder_;
};

}  // namespace tandrel
