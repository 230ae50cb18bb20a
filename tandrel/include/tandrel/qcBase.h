// The object base: `qcBase`, every object that is written into a request or read from a reply,
// and `qcListObject`, an element of a list with its identity (ListID, edit sequence, name,
// parent reference, children, depth, time stamps), state and errors. A list class derives from
// `qcListObject`, reads its own fields in `ReadField` (the identity fields are read here) and
// writes its requests in the three writers.
#pragma once

#include <cstdint>
#include <string>

#include "com/object.h"
#include "com/variant.h"
#include "tandrel/EnumerationType.h"
#include "tandrel/qcErrors.h"
#include "tandrel/qcListObjectRef.h"
#include "xml/node.h"

namespace tandrel {

class xmlBldr;
class qcItem;

// What a list collection and its elements have in common: the names and codes the framing,
// the error texts and the lookups use.
struct ListTraits {
  const char* kind;         // the element class's name: error source and field ("Class")
  std::int32_t listType;    // qoEnumListType; 0 for a list without a list-type value
  std::int32_t objectType;  // qoEnumListObjectType: gives the request stem
  bool hierarchical;        // elements have parents and children
  bool modifiable;          // a Dirty element is sent as a modify request
};

class qcBase : public com::Object {
 public:
  // The three writers put the children of the object's add, query-reply and modify aggregates
  // into the builder; the builder frames them. A writer the class cannot support raises.
  virtual std::int32_t XMLInsert(xmlBldr& cxmlbldr);
  virtual std::int32_t XMLQueryRs(xmlBldr& cxmlbldr);
  virtual std::int32_t XMLModify(xmlBldr& cxmlbldr);
  virtual std::int32_t ObjectType() const { return 0; }
  // The stem of the object's add and modify requests ("BillPaymentCheck"); empty: its object
  // type's.
  virtual std::string RequestStem() const { return {}; }
  // Fills the object from its record element; the object is Clean afterwards.
  virtual void FromDom(const xml::Node& obj) { (void)obj; }
  // What `FromDom` answers a late binder once the element is read: the number 0, unless a
  // kind's reader answers Empty.
  virtual com::Variant FromDomAnswer() const { return std::int32_t{0}; }
  // The key its collection holds it under, which the collection's errors name it by.
  virtual std::string CollectionKey() const { return {}; }
  // The object's errors: created on first use, never null.
  com::ComPtr<qcErrors> Errors();
  // The errors as held: null until first used, so a check that finds nothing makes none.
  qcErrors* HeldErrors() const { return errors_.get(); }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Tandrel50.qcBase"; }

 protected:
  // Raises the library error with the class's name, for a writer it cannot support.
  [[noreturn]] void Refuse(const std::string& what) const;
  virtual std::string ClassName() const { return "qcBase"; }
  // The writers' automation forms, also for a kind whose own interface offers one.
  std::int32_t XMLInsertMember(com::Variant& b);
  std::int32_t XMLQueryRsMember(com::Variant& b);
  std::int32_t XMLModifyMember(com::Variant& b);
  com::Variant FromDomMember(com::Variant& obj);

 private:
  com::ComPtr<qcErrors> errors_;
};

// `qcBase` as a client creates it: a writer with nothing to write, so each of its three
// writers leaves the builder as it was and answers 0.
class qcBaseShell final : public qcBase {
 public:
  std::int32_t XMLInsert(xmlBldr& cxmlbldr) override { return WriteNothing(cxmlbldr); }
  std::int32_t XMLQueryRs(xmlBldr& cxmlbldr) override { return WriteNothing(cxmlbldr); }
  std::int32_t XMLModify(xmlBldr& cxmlbldr) override { return WriteNothing(cxmlbldr); }
  // The one body every writer with nothing to write shares.
  static std::int32_t WriteNothing(xmlBldr&) { return 0; }
};

class qcListObject : public qcBase {
 public:
  qcListObject();
  ~qcListObject() override;

  virtual const ListTraits& Traits() const = 0;
  // The element as an item, or null; cheaper than a cast for the lines that ask it per write.
  virtual qcItem* AsItem() { return nullptr; }

  std::int32_t ObjectType() const override { return Traits().objectType; }
  std::string ListID() const { return listID_; }
  std::string EditSequence() const { return editSequence_; }
  std::string Name() const { return name_; }
  // The key under which a collection holds the element: its full name.
  std::string CollectionKey() const override { return FullName(); }
  bool SupportsChildren() const { return Traits().hierarchical; }
  std::string Parent() const;
  com::ComPtr<qcListObjectRefs> Children() const { return children_; }
  com::ComPtr<qcListObjectRef> ParentRef() const { return parentRef_; }
  // The parent's full name and the element's name joined by ":"; a kind keyed otherwise says so.
  virtual std::string FullName() const;
  std::int16_t Sublevel() const { return sublevel_; }
  // The state a commit goes by; a class whose parts change on their own reports them here.
  virtual std::int32_t ObjectState() const { return state_; }
  // The state a commit writes a request by: a record that shows Clean may still have to be sent
  // for a changed part it holds.
  virtual std::int32_t CommitState() const { return ObjectState(); }
  com::Date TimeCreated() const { return timeCreated_; }
  com::Date TimeModified() const { return timeModified_; }
  com::Variant UserData() const { return userData_; }
  void SetUserData(const com::Variant& v) { userData_ = v; }

  // Reads the record's children in document order: the identity fields here, the class's own
  // in `ReadField`, anything else to the trace hook; Clean at the end.
  void FromDom(const xml::Node& obj) override;
  // Clean is valid without a check (unless errors were kept); otherwise the class's checks and, in a hierarchy, the parent.
  bool Validate();

  // ---- library-internal ----
  void SetName(const std::string& name) { name_ = name; }
  void SetParent(const std::string& fullName);
  void SetListID(const std::string& id) { listID_ = id; }
  // The package's identity of another record, taken over whole (ListID, edit sequence, times).
  void CopyIdentity(const qcListObject& from) {
    listID_ = from.listID_;
    editSequence_ = from.editSequence_;
    timeCreated_ = from.timeCreated_;
    timeModified_ = from.timeModified_;
  }
  void SetSublevel(std::int16_t depth) { sublevel_ = depth; }
  void SetObjectState(std::int32_t state) { state_ = state; }
  // New, with the parts the record writes by their own state (its addresses): a record read
  // elsewhere that the package is to add.
  virtual void MarkNew() { state_ = qoObjectStateNew; }
  // Library setters of modifiable fields call this first (the version gate and Dirty mark).
  void MarkModified(std::int64_t minimumVersion);
  // The modify writer as the list-element interface reaches it: the object's own `XMLModify`,
  // unless a kind refuses there in other words than through `qcBase`.
  virtual std::int32_t ListObjectXMLModify(xmlBldr& b) { return XMLModify(b); }

  const com::DispatchTable& Table() const override;
  // The members every list element answers; a class's table inherits them.
  static const com::DispatchTable& Members();

 protected:
  std::string ClassName() const override { return Traits().kind; }
  // One child of the record; false when the class does not know the name.
  virtual bool ReadField(const std::string& name, const xml::Node& field) {
    (void)name;
    (void)field;
    return false;
  }
  // The class's own checks; each failure adds one error and the checks go on.
  virtual void CheckFields() {}
  // True where `Validate` keeps the errors an earlier commit left, so that they fail it.
  virtual bool ValidateKeepsErrors() const { return false; }
  // In a hierarchy, what the class asks of the parent the check found.
  virtual void CheckParent(const qcListObject& parent) { (void)parent; }
  // True where the class runs the parent's check among its own (`CheckParentInPlace`); by
  // default it runs after them.
  virtual bool ChecksParentInPlace() const { return false; }
  // False for a list without levels: its record's ParentRef, Sublevel and FullName are foreign
  // fields there, traced and passed over, so its parent stays empty and its level 0.
  virtual bool ReadsHierarchy() const { return true; }
  // The parent's check: in a hierarchy, the named parent resolved (0x800403F2 when it names
  // nothing) and handed to `CheckParent`.
  void CheckParentInPlace();
  // For a kind whose `Children` is no collection at all (null), not an empty one.
  void HoldNoChildren() { children_ = nullptr; }
  // The name's checks every list shares: none adds 0x800403F4, more than `limit` characters
  // 0x800403F5 (its text names the limit).
  void CheckName(std::size_t limit);
  // The key and edit sequence that begin every modify aggregate.
  void WriteIdentity(xmlBldr& b) const;
  // What begins an answer form: ListID, the times (dates), EditSequence.
  void WriteAnswerIdentity(xmlBldr& b) const;
  // The caller's `UserData` as text, when it is a plain value.
  void WriteUserData(xmlBldr& b) const;

  std::int32_t state_;
  // `Validate` as the automation member answers it.
  com::Variant ValidateMember() { return com::Variant(Validate()); }

 private:
  std::string listID_, editSequence_, name_;
  std::int16_t sublevel_ = 0;
  com::Date timeCreated_{}, timeModified_{};
  com::Variant userData_;
  com::ComPtr<qcListObjectRef> parentRef_;
  com::ComPtr<qcListObjectRefs> children_;
};

}  // namespace tandrel
