/*
 * Holds the sales rep list element and the list that creates it. SalesReps::Add fills a fresh
 * SalesRep through its setters and hands it to AddNew; CheckFields puts rule breaches in the error
 * collection, and XMLInsert writes the body of the add request. Data read from XML comes in
 * through ReadField, which assigns the fields directly, and XMLQueryRs writes them out again. The
 * setters work only while the element's state is New, so values have to be set before the element
 * leaves that state.
 */
#include "com/dispatch.h"
#include "com/error.h"
#include "com/strings.h"
#include "tandrel/Conversions.h"
#include "tandrel/Errors.h"
#include "tandrel/Gates.h"
#include "tandrel/modQBObjLib.h"
#include "tandrel/names/Entities.h"
#include "tandrel/simplelists/SalesReps.h"
#include "tandrel/simplelists/SimpleListOrder.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

namespace {
constexpr std::int32_t kErrInitialTooLong = static_cast<std::int32_t>(0x80040898u);
constexpr std::int32_t kErrEntityTooLong = static_cast<std::int32_t>(0x80040899u);
constexpr std::int32_t kErrEntityNotValid = static_cast<std::int32_t>(0x8004089Bu);
constexpr std::int32_t kErrEntityNotFound = static_cast<std::int32_t>(0x8004089Cu);
constexpr std::int32_t kEntityCustomer = 1;
constexpr std::int32_t kListEntity = 13;
}  // namespace

// A rep heads nothing: its `Children` is no collection at all.
SalesRep::SalesRep() : entity_(com::MakeObject<qcListObjectRef>()) {
  // The reference is bound to its list here, so it is already set when ReadField fills it or a
  // writer passes it to AddRefElement.
  entity_->SetList(kListEntity);
  HoldNoChildren();
}

// Raises instead of returning a flag. Setters call it before they assign, so a refused change
// leaves the old value in place.
void SalesRep::CheckFieldChange() const {
  if (state_ != qoObjectStateNew) com::Raise(kErrFieldNotModifiable, "SalesRep", "Field cannot be modified");
}

void SalesRep::SetEntity(const std::string& fullName) {
  CheckFieldChange();
  entity_->SetFullName(fullName);
}

void SalesRep::SetInitial(const std::string& initial) {
  CheckFieldChange();
  initial_ = initial;
}

// Returns true when the name was dealt with, which includes the names that are just traced and
// dropped, and false for a name it does not know. It skips CheckFieldChange, because stored data
// must load whatever the state is.
bool SalesRep::ReadField(const std::string& name, const xml::Node& field) {
  if (name == "Initial") initial_ = field.text();
  else if (name == "IsActive") isActive_ = XmlToBool(field.text());
  else if (name == "SalesRepEntityRef") entity_->FromDom(field);
  else if (name == "UserData") SetUserData(com::Variant(field.text()));
  else if (name == "Name" || name == "ParentRef" || name == "Sublevel" || name == "FullName") TraceUnknownField("SalesRep", "Unknown Field: " + name);
  else return false;
  return true;
}

// Every check runs whatever the earlier ones found; the entity is looked up through a list of
// its own, so the company's entities are not disturbed and its query errors stay there.
void SalesRep::CheckFields() {
  // Lengths are counted in UTF-16 units, so a character outside the basic plane counts as two.
  // "ABCDE" passes, while six plain letters add the error.
  if (com::Utf16Length(initial_) > 5)
    Errors()->Add(kErrInitialTooLong, "Initial", "Initials cannot exceed 5 characters");
  const std::string entity = entity_->FullName();
  if (com::Utf16Length(entity) > 31)
    Errors()->Add(kErrEntityTooLong, "SalesRepEntity:FullName", "SalesRepEntity FullName cannot exceed 31 characters");
  auto lookup = com::MakeObject<Entities>();
  // An over-long name is still looked up, so one bad entity can yield two errors. LastEntityType
  // is read only after a successful look-up, since it describes the entity just found.
  if (!lookup->GetByFullName(entity)) {
    Errors()->Add(kErrEntityNotFound, "SalesRepEntityRef", "SalesRepEntity not found");
  } else if (lookup->LastEntityType() == kEntityCustomer) {
    Errors()->Add(kErrEntityNotValid, "SalesRepEntityRef", "SalesRepEntity is not valid");
  }
}

std::int32_t SalesRep::XMLInsert(xmlBldr& b) {
  // An empty initial is left out of the add request. The query answer below writes the element
  // even when it is empty.
  if (!initial_.empty()) b.CreateElement("Initial", initial_);
  b.CreateElement("IsActive", isActive_ ? "true" : "false");
  AddRefElement(*entity_, b, "SalesRepEntityRef", false, 0);
  return 0;
}

std::int32_t SalesRep::XMLQueryRs(xmlBldr& b) {
  WriteAnswerIdentity(b);
  b.CreateElement("Initial", initial_);
  b.CreateElement("IsActive", isActive_ ? "true" : "false");
  AddRefElement(*entity_, b, "SalesRepEntityRef", false, 0);
  WriteUserData(b);
  return 0;
}

std::int32_t SalesRep::XMLModify(xmlBldr&) { RaiseLibraryError("SalesRep", "XMLModify not supported"); }

const com::DispatchTable& SalesRep::Table() const {
  using S = SalesRep;
  // Built on the first call and shared by every SalesRep afterwards, so nothing that depends on
  // one object may go in. FullName and Initial are both answered by the same getter.
  static const auto table =
      SimpleListInOrder("SalesRep", com::DispatchTable::Build<S>("SalesRep")
                                .Get("FullName", &S::Initial)
                                .Get("Initial", &S::Initial)
                                .Get("IsActive", &S::IsActive)
                                .Property("Entity", &S::Entity, &S::SetEntity)
                                .Inherit(qcListObject::Members())
                                .Done(),
                        SimpleListOrder::SalesRepElement);
  return table;
}

com::ComPtr<SalesRep> SalesReps::Add(const std::string& Initial, bool IsActive, const std::string& EntityFullName) {
  auto element = com::MakeObject<SalesRep>();
  // The list's old errors go before RequireMaster can raise, so a refusal there does not leave
  // earlier messages standing. Nothing has joined the list at that point.
  Errors()->Clear();
  RequireMaster();
  element->SetInitial(Initial);
  element->SetIsActive(IsActive);
  element->SetEntity(EntityFullName);
  // Added last, with all three values already set.
  AddNew(element);
  return element;
}

const com::DispatchTable& SalesReps::Table() const {
  using C = SalesReps;
  static const auto table =
      SimpleListInOrder("SalesReps", com::DispatchTable::Build<C>("SalesReps")
                                .Method("Add", &C::AddMember)
                                .Inherit(qcList::ListMembers())
                                .Done(),
                        SimpleListOrder::MessagesList);
  return table;
}

}  // namespace tandrel
