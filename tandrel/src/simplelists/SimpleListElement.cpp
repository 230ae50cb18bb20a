#include "tandrel/simplelists/SimpleListElement.h"

#include "com/dispatch.h"
#include "com/error.h"
#include "tandrel/Conversions.h"
#include "tandrel/Errors.h"
#include "tandrel/modQBObjLib.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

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
  if (kind_.flat && (name == "ParentRef" || name == "FullName" || name == "Sublevel")) return true;
  if (name == "FullName") storedFullName_ = field.text();
  else if (name == "IsActive") isActive_ = field.text() == "true" || field.text() == "1";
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

std::int32_t SimpleListElement::XMLQueryRs(xmlBldr& b) {
  WriteAnswerIdentity(b);
  b.CreateElement("Name", Name());
  if (!kind_.flat) b.CreateElement("FullName", storedFullName_);
  b.CreateElement("IsActive", kind_.activeAsDigit ? BoolToXml(isActive_) : (isActive_ ? "true" : "false"));
  if (!kind_.flat) {
    AddRefElement(*ParentRef(), b, "ParentRef", false, 0);
    b.CreateElement("Sublevel", std::to_string(Sublevel()));
  }
  WriteUserData(b);
  return 0;
}

std::int32_t SimpleListElement::XMLModify(xmlBldr&) { Refuse(kind_.modifyRefusal); }

const com::DispatchTable& SimpleListElement::Table() const {
  using S = SimpleListElement;
  static const auto table = com::DispatchTable::Build<S>("SimpleListElement")
                                .Get("IsActive", &S::IsActive)
                                .Inherit(qcListObject::Members())
                                .Done();
  return table;
}

}  // namespace tandrel
