/*
 * Keeps the extension field definitions of one owner and exchanges them as XML requests, replies
 * and files. The vector holds the order and byName_ maps a name to its zero-based place in it, so
 * a change to one must be matched in the other. GetBy refills the collection from a query reply
 * and LoadFromXml from a file, while Commit writes requests for new and changed members into a
 * shared builder and leaves the exchange to FinishCommit. Validation failures are gathered in
 * errors_, which exists only once Errors() has been called, so methods call that first.
 */
#include "tandrel/DataExtensionDefinitions.h"

#include "tandrel/export/modAccess.h"

#include "CommitProtocol.h"
#include "KeyedLookup.h"
#include "com/dispatch.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "tandrel/Conversions.h"
#include "tandrel/Errors.h"
#include "tandrel/LibraryState.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

namespace {

constexpr const char* kNotMemberText = "The specified object is not a member of the collection";

// The children of the first response of a reply (its records), found by element.
com::ComPtr<xml::Node> FirstResponse(const xml::Document& reply) {
  // Each step down may find nothing: a reply without a root or without a messages element gives
  // null, which GetBy treats as a reply with no records.
  auto root = reply.documentElement();
  auto messages = root ? ChildElement(*root) : nullptr;
  return messages ? ChildElement(*messages) : nullptr;
}

}  // namespace

DataExtensionDefinitions::DataExtensionDefinitions() = default;
DataExtensionDefinitions::~DataExtensionDefinitions() = default;

com::ComPtr<qcErrors> DataExtensionDefinitions::Errors() {
  if (!errors_) errors_ = com::MakeObject<qcErrors>();
  return errors_;
}

xmlBldr& DataExtensionDefinitions::Builder() {
  if (!builder_) builder_ = com::MakeObject<xmlBldr>();
  return *builder_;
}

std::size_t DataExtensionDefinitions::Locate(const com::Variant& key) const {
  return LocateKeyOrPosition(byName_, definitions_.size(), key);
}

bool DataExtensionDefinitions::ItemExists(const com::Variant& vntIndexKey) const {
  return HasKeyOrPosition(byName_, definitions_.size(), vntIndexKey);
}

com::ComPtr<DataExtensionDefinition> DataExtensionDefinitions::Item(const com::Variant& vntIndexKey) const {
  return definitions_[Locate(vntIndexKey)];
}

// The enumerator works on its own list of the members, so adding or removing definitions during a
// loop does not disturb it.
com::ComPtr<com::IEnumVARIANT> DataExtensionDefinitions::NewEnum() const {
  std::vector<com::Variant> items(definitions_.begin(), definitions_.end());
  return com::MakeSnapshotEnum(std::move(items));
}

void DataExtensionDefinitions::Append(const com::ComPtr<DataExtensionDefinition>& d) {
  // The size before the push is the index the new member will get. Indexing comes first, so a
  // duplicate name raises while the vector is still unchanged.
  if (!byName_.emplace(d->Name(), definitions_.size()).second) RaiseDuplicateKey();
  definitions_.push_back(d);
}

// Needed after any erase or rename, because an erase shifts the index of each later member: with
// A, B, C at 0, 1, 2, removing A must move B to 0 and C to 1.
void DataExtensionDefinitions::Reindex() {
  byName_.clear();
  for (std::size_t i = 0; i < definitions_.size(); ++i) byName_.emplace(definitions_[i]->Name(), i);
}

void DataExtensionDefinitions::Remove(const com::Variant& vntIndexKey) {
  definitions_.erase(definitions_.begin() + static_cast<std::ptrdiff_t>(Locate(vntIndexKey)));
  Reindex();
}

void DataExtensionDefinitions::Clear() {
  definitions_.clear();
  byName_.clear();
}

// Owner "0" is refused outright; any other owner, the empty one included, still needs a GUID
// registered in the session. Add and BeginCommit ask for this only below version 30000, Delete at
// every version.
void DataExtensionDefinitions::RequireApplicationFields() const {
  if (ownerID_ == "0")
    com::Raise(kErrApplicationFieldsOnly, {}, "This operation is only permitted on application defined fields.");
  if (State().session.dataExtensionsGUID.empty())
    com::Raise(kErrNoGuidRegistered, {}, "No GUID has been registered for application defined fields.");
}

void DataExtensionDefinitions::RequireMaster() const {
  if (!isMaster_) com::Raise(kErrMasterOnly, "DataExtDef", "This operation is only permitted on the master collection");
}

// An unset owner falls back on the session's GUID. When that is empty too, the result is empty and
// GetAll ends up querying without an owner filter.
std::string DataExtensionDefinitions::Owner() const {
  return ownerID_.empty() ? State().session.dataExtensionsGUID : ownerID_;
}

// The checks run before anything is created, so a refused call leaves the collection as it was.
// Append has to come last, since it files the definition under the name it carries at that moment.
com::ComPtr<DataExtensionDefinition> DataExtensionDefinitions::Add(const std::string& Name, std::int32_t DataType) {
  if (!VersionAtLeast(30000)) RequireApplicationFields();
  if (Name.empty()) com::Raise(kErrNameNull, "Name", "Name cannot be null");
  Errors()->Clear();
  RequireMaster();
  auto d = com::MakeObject<DataExtensionDefinition>();
  d->SetDataType(DataType);
  d->SetName(Name);
  // The package's schema takes no empty owner: a collection without one writes the GUID.
  d->SetOwnerId(Owner());
  Append(d);
  return d;
}

// The renamed definition moves to the end, so positions change: renaming A in A, B, C to D gives
// B, C, D. Renaming a definition to the name it already has is allowed, because the index entry
// found is its own.
bool DataExtensionDefinitions::Rename(const com::ComPtr<DataExtensionDefinition>& Definition, const std::string& NewName) {
  if (NewName.empty()) com::Raise(kErrNameNull, "Name", "Name cannot be null");
  // The place must be looked up while the definition still has its old name; after SetName the
  // index is stale until Reindex.
  const std::size_t at = Locate(com::Variant(Definition->Name()));
  // A name another definition holds is refused before anything moves.
  if (auto other = byName_.find(NewName); other != byName_.end() && other->second != at) RaiseDuplicateKey();
  definitions_.erase(definitions_.begin() + static_cast<std::ptrdiff_t>(at));
  Definition->SetName(NewName);
  definitions_.push_back(Definition);
  Reindex();
  return true;
}

// Deletes the field by a request of its own, sent at once and not held for Commit. The local
// builder leaves requests in the shared one untouched. The member is dropped here only when
// bRemove is set, and only after the reply reported no error.
std::int32_t DataExtensionDefinitions::Delete(const std::string& Name, bool bRemove) {
  RequireApplicationFields();
  xmlBldr b;
  b.NewClear();
  b.OpenAggregate("DataExtDefDelRq", "requestID", "1");
  b.CreateElement("OwnerID", State().session.dataExtensionsGUID);
  b.CreateElement("DataExtName", Name);
  b.EndAggregate("DataExtDefDelRq");
  b.NewSendRequest();  // a failed send raises as it is, and nothing is removed
  if (b.ErrNumber() != 0) com::Raise(kErrDeleteFailed, "DataExtDef", b.ErrMsg());
  if (bRemove) Remove(com::Variant(Name));
  return 0;
}

// Runs the query behind the three public getters. An owner takes precedence over an object type,
// and with an empty owner and type 0 the query carries no filter. The return value is the size of
// the collection, not the number of records in the reply.
std::int32_t DataExtensionDefinitions::GetBy(std::int32_t AssignedToObject, const std::string& OwnerId,
                                             const std::string& sMDBPath) {
  Errors()->Clear();
  xmlBldr& b = Builder();
  b.NewClear();
  b.OpenAggregateOnly("DataExtDefQueryRq");
  if (!OwnerId.empty()) b.CreateElement("OwnerID", OwnerId);
  else if (AssignedToObject != 0) b.CreateElement("AssignToObject", EnumToXml(AssignedToObject, qoeObjectType));
  b.EndAggregate("DataExtDefQueryRq");
  auto reply = b.NewSendRequest();  // a failed send raises as it is; the definitions stay
  // An error in the reply is recorded rather than raised, and the definitions already held stay in
  // place.
  if (b.ErrNumber() != 0) {
    errors_->Add(b.ErrNumber(), "", b.ErrMsg());
    return Count();
  }
  // With a database path the reply goes to that file alone: the collection is neither cleared nor
  // filled, so the count returned is the old one.
  if (!sMDBPath.empty()) {
    exportdb::ExportFirstResponse(*reply, sMDBPath, "DataExtDef");
    return Count();
  }
  // The old content is dropped only now, after the reply has arrived without an error.
  Clear();
  if (auto response = FirstResponse(*reply)) {
    for (auto record = response->firstChild(); record; record = record->nextSibling()) {
      if (record->Type() != xml::NodeType::Element) continue;
      auto d = com::MakeObject<DataExtensionDefinition>();
      d->FromDom(*record);
      Append(d);
    }
  }
  return Count();
}

std::int32_t DataExtensionDefinitions::GetByOwner(const std::string& OwnerId, const std::string& sMDBPath) {
  return GetBy(0, OwnerId, sMDBPath);
}

std::int32_t DataExtensionDefinitions::GetByAssignedToObject(std::int32_t AssignedToObject,
                                                             const std::string& sMDBPath) {
  return GetBy(AssignedToObject, {}, sMDBPath);
}

std::int32_t DataExtensionDefinitions::GetAll(const std::string& sMDBPath) {
  return GetBy(0, Owner(), sMDBPath);
}

// Writes the request that fits the state and tells whether one was written, so the caller can keep
// its list of pending members in step with the message. ObjectState() also covers the assignments,
// so a change there alone produces a modify request.
bool DataExtensionDefinitions::AddRequest(DataExtensionDefinition& d, std::int32_t id) {
  switch (d.ObjectState()) {
    case qoObjectStateNew:
      Builder().InsertAddRq(d, id);
      return true;
    case qoObjectStateClean:
      return false;
    case qoObjectStateDirty:
      Builder().InsertModRq(d, id);
      return true;
    default:
      RaiseLibraryError("DataExtDef", "Unknown Object State");
  }
}

// The gates come before the clearing, so a call they refuse leaves the errors of the previous
// operation readable.
void DataExtensionDefinitions::BeginCommit() {
  if (!VersionAtLeast(30000)) RequireApplicationFields();
  RequireMaster();
  Errors()->Clear();
  Builder().NewClear();
}

// Without a member the whole collection is committed, otherwise that one definition. An invalid
// definition is recorded and skipped, and the valid ones beside it are still sent.
std::int32_t DataExtensionDefinitions::Commit(const com::ComPtr<DataExtensionDefinition>& Member) {
  BeginCommit();
  std::vector<com::ComPtr<qcBase>> pending;
  if (!Member) {
    std::int32_t position = 0;
    // The loop walks a copy of the vector, so a change to the collection meanwhile cannot
    // invalidate it. The position counts clean and invalid definitions too: if the second of three
    // is clean, the requests carry IDs 1 and 3.
    for (const auto& d : std::vector(definitions_)) {
      ++position;
      if (!d->Validate()) errors_->Add(qErrorValidateFailed, d->Name(), kValidateFailedText);
      else if (AddRequest(*d, position)) pending.push_back(d);
    }
  } else if (!Member->Validate()) {
    errors_->Add(qErrorValidateFailed, "0", kValidateFailedText);
  } else {
    // Membership goes by object identity, not by name. Positions start at 1, which leaves 0 to
    // mean not found; a member at index 2 gets request ID 3, the same as in a full commit.
    std::size_t position = 0;
    for (std::size_t i = 0; i < definitions_.size() && position == 0; ++i)
      if (definitions_[i].get() == Member.get()) position = i + 1;
    if (position == 0) errors_->Add(kErrNotMember, "DataExtDef", kNotMemberText);
    else if (AddRequest(*Member, static_cast<std::int32_t>(position))) pending.push_back(Member);
  }
  // A message that cannot be sent raises the builder's own error, whatever the error mode.
  const std::int32_t count =
      FinishCommit(Builder(), !pending.empty(), pending, *errors_, "DataExtDef", {.transportRaises = true});
  Reindex();  // a reply may have renamed a definition
  return count;
}

// A missing, empty or null argument means the whole collection. An object of another class is
// passed to CommitForeign, which answers with a recorded error instead of a type mismatch.
std::int32_t DataExtensionDefinitions::CommitMember(const com::Variant& member) {
  if (member.IsMissing() || member.IsEmpty() || !member.ToDispatch()) return Commit(nullptr);
  auto* d = dynamic_cast<DataExtensionDefinition*>(member.ToDispatch().get());
  if (!d) return CommitForeign(member.ToDispatch());
  return Commit(d);
}

std::int32_t DataExtensionDefinitions::CommitForeign(const com::ComPtr<com::IDispatch>& member) {
  BeginCommit();
  // Any other object is asked its `Validate` by name; whatever it answers, it is no member and
  // nothing is sent.
  if (!com::Call(member, "Validate").ToBool()) errors_->Add(qErrorValidateFailed, "0", kValidateFailedText);
  else errors_->Add(kErrNotMember, "DataExtDef", kNotMemberText);
  return FinishCommit(Builder(), false, {}, *errors_, "DataExtDef", {.transportRaises = true});
}

bool DataExtensionDefinitions::RenameMember(const com::Variant& definition, const std::string& newName) {
  auto* d = dynamic_cast<DataExtensionDefinition*>(definition.ToDispatch().get());
  if (!d) com::RaiseTypeMismatch("DataExtDef");
  return Rename(d, newName);
}

// Checks each member without stopping at the first failure. Errors are filed under the position
// counted from 1, so a failure at index 2 appears as "3"; a full Commit files them under the name
// instead.
bool DataExtensionDefinitions::Validate() {
  Errors()->Clear();
  for (std::size_t i = 0; i < definitions_.size(); ++i)
    if (!definitions_[i]->Validate()) errors_->Add(qErrorValidateFailed, std::to_string(i + 1), kValidateFailedText);
  return errors_->Count() == 0;
}

std::int32_t DataExtensionDefinitions::SaveToXml(const std::string& FilePath) {
  xmlBldr& b = Builder();
  b.IOClear();
  // Each definition is written whatever its state, including unsent changes, with positions
  // starting at 1.
  for (std::size_t i = 0; i < definitions_.size(); ++i) definitions_[i]->SaveRecord(b, static_cast<std::int32_t>(i + 1));
  return b.SaveToFile(FilePath);
}

// The document's shape is checked before Clear, so a file with the wrong root or no messages
// element raises and leaves the collection intact.
void DataExtensionDefinitions::LoadFromXml(const std::string& FilePath) {
  auto document = Builder().ReadXml(FilePath);
  auto root = document->documentElement();
  auto messages = root ? ChildElement(*root) : nullptr;
  if (!root || root->baseName() != "Tandrel" || !messages)
    com::Raise(75, "DataExtDef", "Path/File access error");
  Clear();
  for (auto record = messages->firstChild(); record; record = record->nextSibling()) {
    if (record->Type() != xml::NodeType::Element) continue;
    auto d = com::MakeObject<DataExtensionDefinition>();
    if (auto ret = ChildElement(*record)) d->FromDom(*ret);
    // FromDom leaves the definition clean, as if it had just been queried. Marking it new makes
    // the next Commit send it as an add; left clean, it would be skipped.
    d->SetObjectState(qoObjectStateNew);
    d->AssignedTos()->SetObjectState(qoObjectStateNew);
    Append(d);
  }
}

// Several names lead to Member variants instead of the typed methods; Commit, for one, goes to
// CommitMember, which sorts out what kind of argument it was given.
const com::DispatchTable& DataExtensionDefinitions::Table() const {
  using D = DataExtensionDefinitions;
  static const auto table = com::DispatchTable::Build<D>("DataExtensionDefinitions")
                                .Get("Errors", &D::Errors)
                                .Get("ItemExists", &D::ItemExists)
                                .Method("Item", &D::ItemMember, com::DISPID_VALUE)
                                .Get("Count", &D::Count)
                                .Get("NewEnum", &D::NewEnum, com::DISPID_NEWENUM)
                                .Method("Remove", &D::Remove)
                                .Method("Clear", &D::Clear)
                                .Method("Rename", &D::RenameMember)
                                .Method("Add", &D::AddMember)
                                .Method("Delete", &D::DeleteMember)
                                .Method("GetBy", &D::GetByMember)
                                .Method("GetByOwner", &D::GetByOwnerMember)
                                .Method("GetByAssignedToObject", &D::GetByAssignedToObjectMember)
                                .Method("GetAll", &D::GetAllMember)
                                .Method("Commit2", &D::Commit2)
                                .Method("Commit", &D::CommitMember)
                                .Method("SaveToXml", &D::SaveToXml)
                                .Method("LoadFromXml", &D::LoadFromXmlMember)
                                .Method("Validate", &D::Validate)
                                .Done();
  return table;
}

}  // namespace tandrel
