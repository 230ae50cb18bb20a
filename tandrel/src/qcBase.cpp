/*
 * Holds the behaviour that library objects share: XML writers that refuse until a class supplies
 * its own, and a list element that reads, checks and identifies itself. FromDom fills an element
 * from a record and marks it clean, MarkModified passes its state on to be updated after a change,
 * and Validate checks the fields of elements that are not clean and leaves its findings in Errors.
 * The parent is kept as a reference object, from which the full name is put together on demand.
 * Late-bound callers reach all this through dispatch tables that are built once.
 */
#include "tandrel/qcBase.h"

#include "com/dispatch.h"
#include "com/error.h"
#include "com/strings.h"
#include "tandrel/Conversions.h"
#include "tandrel/EnumerationType.h"
#include "tandrel/Errors.h"
#include "tandrel/Gates.h"
#include "tandrel/modQBObjLib.h"
#include "tandrel/qcListObjectRef.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

namespace {

// The reference returned holds no count of its own, so the caller's variant must keep the builder
// alive during the call. An object of another class raises a type mismatch.
xmlBldr& BuilderOf(com::Variant& v) {
  auto* b = dynamic_cast<xmlBldr*>(v.ToDispatch().get());
  if (!b) com::RaiseTypeMismatch("Tandrel50");
  return *b;
}

}  // namespace

// ---- qcBase: the interface's own bodies refuse, so a class that forgets a writer says so ----

std::int32_t qcBase::XMLInsert(xmlBldr&) { Refuse("XMLInsert not allowed"); }
std::int32_t qcBase::XMLQueryRs(xmlBldr&) { Refuse("XMLQueryRs not allowed"); }
std::int32_t qcBase::XMLModify(xmlBldr&) { Refuse("XMLModify not allowed"); }

// The list is made on first use, so callers can use the result without a null test.
com::ComPtr<qcErrors> qcBase::Errors() {
  if (!errors_) errors_ = com::MakeObject<qcErrors>();
  return errors_;
}

// Does not return, which is why the writers above have no return statement after it.
void qcBase::Refuse(const std::string& what) const { RaiseLibraryError(ClassName(), what); }

std::int32_t qcBase::XMLInsertMember(com::Variant& b) { return XMLInsert(BuilderOf(b)); }
std::int32_t qcBase::XMLQueryRsMember(com::Variant& b) { return XMLQueryRs(BuilderOf(b)); }
std::int32_t qcBase::XMLModifyMember(com::Variant& b) { return XMLModify(BuilderOf(b)); }

// The answer is asked for after the read, so it can depend on what the node held.
com::Variant qcBase::FromDomMember(com::Variant& obj) {
  FromDom(NodeArgument(obj));
  return FromDomAnswer();
}

const com::DispatchTable& qcBase::Table() const {
  using B = qcBase;
  static const auto table = com::DispatchTable::Build<B>("qcBase")
                                .Method("XMLInsert", &B::XMLInsertMember)
                                .Method("XMLQueryRs", &B::XMLQueryRsMember)
                                .Method("XMLModify", &B::XMLModifyMember)
                                .Get("ObjectType", &B::ObjectType)
                                .Method("FromDom", &B::FromDomMember)
                                .Done();
  return table;
}

// ---- qcListObject ----

qcListObject::qcListObject()
    : state_(qoObjectStateNew),
      parentRef_(com::MakeObject<qcListObjectRef>()),
      children_(com::MakeObject<qcListObjectRefs>()) {
  // The reference exists from construction on, and Parent, SetParent and FromDom use it without a
  // test.
  parentRef_->SetIsParentRef(true);
}

qcListObject::~qcListObject() = default;

std::string qcListObject::Parent() const { return parentRef_->FullName(); }

// A parent belongs to the same list type as its element. An empty name makes the element
// top-level, and FullName is then the bare name.
void qcListObject::SetParent(const std::string& fullName) {
  parentRef_->SetList(Traits().listType);
  parentRef_->SetFullName(fullName);
}

// With parent `Utilities` and name `Water` this gives `Utilities:Water`.
std::string qcListObject::FullName() const {
  const std::string parent = Parent();
  return parent.empty() ? name_ : parent + ":" + name_;
}

// The qualified name is needed because this member hides the namespace's function of the same
// name.
void qcListObject::MarkModified(std::int64_t minimumVersion) { tandrel::MarkModified(minimumVersion, state_); }

// Reads the child elements in the order they come. A field absent from the record keeps the value
// it had, so reading into a used element does not reset it.
void qcListObject::FromDom(const xml::Node& obj) {
  parentRef_->SetList(Traits().listType);
  for (auto c = obj.firstChild(); c; c = c->nextSibling()) {
    if (c->Type() != xml::NodeType::Element) continue;
    const std::string name = c->baseName();
    // The class's own reader goes first and can take over even a name handled below.
    if (ReadField(name, *c)) continue;
    if (name == "ListID") listID_ = c->text();
    else if (name == "EditSequence") editSequence_ = c->text();
    else if (name == "Name") name_ = c->text();
    else if (name == "TimeCreated" || name == "TimeModified") {
      std::string text = c->text();
      (name == "TimeCreated" ? timeCreated_ : timeModified_) = XmlToDate(text);
    } else if (ReadsHierarchy() && name == "ParentRef") parentRef_->FromDom(*c);
    else if (ReadsHierarchy() && name == "Sublevel") sublevel_ = XmlToInt16(c->text());
    else if (ReadsHierarchy() && name == "FullName") {
      // Computed from the parent and the name.
    } else {
      // An unknown name is traced and the load goes on. ParentRef, Sublevel and FullName end here
      // too when the class reads no hierarchy and ReadField did not take them.
      TraceUnknownField(ClassName(), "Unknown Field: " + name);
    }
  }
  // Reached only when no field raised; after an exception the earlier state stays.
  state_ = qoObjectStateClean;
}

bool qcListObject::Validate() {
  if (!ValidateKeepsErrors()) Errors()->Clear();
  // Clean needs no check; errors kept from an earlier commit still fail it.
  if (state_ == qoObjectStateClean) return Errors()->Count() == 0;
  CheckFields();
  // A class that answers true here is left to call CheckParentInPlace at its own point, and a call
  // here would repeat the check.
  if (!ChecksParentInPlace()) CheckParentInPlace();
  return Errors()->Count() == 0;
}

// CheckParent is not called for a flat list or when ResolveParent gives null.
void qcListObject::CheckParentInPlace() {
  if (Traits().hierarchical)
    if (auto parent = ResolveParent(*this, Traits().listType)) CheckParent(*parent);
}

// The length is counted in UTF-16 units and not in bytes: with a limit of 31, a name of 31
// accented letters passes though it takes 62 bytes in UTF-8. A character outside the basic plane
// counts as two.
void qcListObject::CheckName(std::size_t limit) {
  if (name_.empty()) {
    Errors()->Add(kErrNameNull, "Name", "Name cannot be null");
  } else if (com::Utf16Length(name_) > limit) {
    Errors()->Add(kErrNameTooLong, "Name", "Name cannot exceed " + std::to_string(limit) + " characters");
  }
}

void qcListObject::WriteIdentity(xmlBldr& b) const {
  b.CreateElement("ListID", listID_);
  b.CreateElement("EditSequence", editSequence_);
}

// In a qbXML record the two times stand between ListID and EditSequence, so this cannot call
// WriteIdentity and append them.
void qcListObject::WriteAnswerIdentity(xmlBldr& b) const {
  b.CreateElement("ListID", listID_);
  b.CreateElement("TimeCreated", DateToXml(timeCreated_));
  b.CreateElement("TimeModified", DateToXml(timeModified_));
  b.CreateElement("EditSequence", editSequence_);
}

// An object has no text form to send, and an empty value writes no element at all.
void qcListObject::WriteUserData(xmlBldr& b) const {
  if (!userData_.IsObject() && !userData_.IsEmpty()) b.CreateElement("UserData", userData_.ToString());
}

// Static and apart from Table, so that a derived class can inherit these members into its own
// table.
const com::DispatchTable& qcListObject::Members() {
  using O = qcListObject;
  static const auto table = com::DispatchTable::Build<O>("qcListObject")
                                .Get("ObjectType", &O::ObjectType)
                                .Get("ListID", &O::ListID)
                                .Get("Name", &O::Name)
                                .Get("CollectionKey", &O::CollectionKey)
                                .Get("Errors", &O::Errors)
                                .Get("SupportsChildren", &O::SupportsChildren)
                                .Get("Parent", &O::Parent)
                                .Get("Children", &O::Children)
                                .Get("FullName", &O::FullName)
                                .Get("Sublevel", &O::Sublevel)
                                .Get("ObjectState", &O::ObjectState)
                                .Method("Validate", &O::ValidateMember)
                                .Get("EditSequence", &O::EditSequence)
                                .Get("TimeCreated", &O::TimeCreated)
                                .Get("TimeModified", &O::TimeModified)
                                .Property("UserData", &O::UserData, &O::SetUserData)
                                .Done();
  return table;
}

const com::DispatchTable& qcListObject::Table() const { return Members(); }

}  // namespace tandrel
