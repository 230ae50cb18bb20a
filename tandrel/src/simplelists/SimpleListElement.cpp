/*
 * Gives the simple list kinds one shared element, whose behaviour is steered by the flags and
 * texts in kind_ instead of by subclasses. The flags decide whether setters are limited to new
 * elements, whether the hierarchy fields exist, how the active flag is spelled and which member
 * order late binders see. ReadField takes values in, XMLInsert and XMLQueryRs write them out, and
 * both modify writers refuse with the kind's own text.
 */
#include "tandrel/simplelists/SimpleListElement.h"
#include "tandrel/simplelists/ShipMethods.h"

#include "tandrel/simplelists/SimpleListOrder.h"

#include "com/dispatch.h"
#include "com/error.h"
#include "tandrel/Conversions.h"
#include "tandrel/Errors.h"
#include "tandrel/modQBObjLib.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

// Kinds without addOnlySetters accept a change in any state. The others raise once the element is
// no longer New, with the kind's name as the error source.
void SimpleListElement::CheckFieldChange() const {
  if (kind_.addOnlySetters && state_ != qoObjectStateNew)
    com::Raise(kErrFieldNotModifiable, kind_.traits.kind, "Field cannot be modified");
}

void SimpleListElement::SetIsActive(bool value) {
  CheckFieldChange();
  isActive_ = value;
}

void SimpleListElement::SetAddedName(const std::string& name) {
  CheckFieldChange();
  SetName(name);
}

void SimpleListElement::SetAddedParent(const std::string& fullName) {
  CheckFieldChange();
  SetParent(fullName);
}

bool SimpleListElement::ReadField(const std::string& name, const xml::Node& field) {
  // A flat kind has no hierarchy, so these names count as handled but their values are dropped.
  // The test has to come before the FullName branch, which would otherwise store the text.
  if (kind_.flat && (name == "ParentRef" || name == "FullName" || name == "Sublevel")) return true;
  if (name == "FullName") storedFullName_ = field.text();
  else if (name == "IsActive") isActive_ = XmlToBool(field.text());
  else if (name == "UserData") SetUserData(com::Variant(field.text()));
  else return false;
  return true;
}

std::int32_t SimpleListElement::XMLInsert(xmlBldr& b) {
  b.CreateElement("Name", Name());
  b.CreateElement("IsActive", BoolToXml(isActive_));
  AddRefElement(*ParentRef(), b, "ParentRef", false, 0);
  return 0;
}

// The elements go out in a fixed order, and a flat kind skips FullName, ParentRef and Sublevel,
// matching what ReadField ignores for it.
std::int32_t SimpleListElement::XMLQueryRs(xmlBldr& b) {
  WriteAnswerIdentity(b);
  b.CreateElement("Name", Name());
  if (!kind_.flat) b.CreateElement("FullName", storedFullName_);
  // Kinds with activeAsDigit use BoolToXml's spelling and the rest get the words true or false.
  // XMLInsert uses BoolToXml for every kind.
  b.CreateElement("IsActive", kind_.activeAsDigit ? BoolToXml(isActive_) : (isActive_ ? "true" : "false"));
  if (!kind_.flat) {
    AddRefElement(*ParentRef(), b, "ParentRef", false, 0);
    b.CreateElement("Sublevel", std::to_string(Sublevel()));
  }
  WriteUserData(b);
  return 0;
}

std::int32_t SimpleListElement::XMLModify(xmlBldr&) { Refuse(kind_.modifyRefusal); }

std::int32_t SimpleListElement::ListObjectXMLModify(xmlBldr&) {
  // A kind may give this entry point its own wording; with a null listModifyRefusal the general
  // modify text is used.
  Refuse(kind_.listModifyRefusal ? kind_.listModifyRefusal : kind_.modifyRefusal);
}

// The full member set in build order. Table arranges it per kind, and ShipMethod inherits it to
// add its own entry.
const com::DispatchTable& SimpleListElement::AllMembers() {
  using S = SimpleListElement;
  static const auto table = com::DispatchTable::Build<S>("SimpleListElement")
                                .Get("IsActive", &S::IsActive)
                                // the list-element face's reader, answering 0
                                .Method("FromDom", &S::FromDomMember)
                                .Inherit(qcListObject::Members())
                                .Done();
  return table;
}

const com::DispatchTable& ShipMethod::Table() const {
  using S = ShipMethod;
  // Its interface reads the key as a method, the payment method's as a property.
  static const auto table = SimpleListInOrder("ShipMethod",
                                              com::DispatchTable::Build<S>("ShipMethod")
                                                  .Method("CollectionKey", &S::CollectionKeyMember)
                                                  .Inherit(AllMembers())
                                                  .Done(),
                                              SimpleListOrder::FlatElement);
  return table;
}

const com::DispatchTable& SimpleListElement::Table() const {
  // All three arrangements are built on the first call, whichever kind asks, and then shared. The
  // choice below is made per object, with flat tested first, so userDataAfterState matters only to
  // kinds that are not flat.
  static const auto classFace = SimpleListInOrder("SimpleListElement", AllMembers(), SimpleListOrder::ClassElement);
  static const auto treeFace = SimpleListInOrder("SimpleListElement", AllMembers(), SimpleListOrder::TreeElement);
  static const auto flatFace = SimpleListInOrder("SimpleListElement", AllMembers(), SimpleListOrder::FlatElement);
  if (kind_.flat) return flatFace;
  return kind_.userDataAfterState ? classFace : treeFace;
}

}  // namespace tandrel
