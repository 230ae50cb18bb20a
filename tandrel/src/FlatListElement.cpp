#include "tandrel/FlatListElement.h"

#include "com/convert.h"
#include "com/dispatch.h"
#include "com/error.h"
#include "tandrel/Conversions.h"
#include "tandrel/Errors.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

std::string FlatListElement::TimeCreatedText() const { return com::FormatDate(TimeCreated()); }
std::string FlatListElement::TimeModifiedText() const { return com::FormatDate(TimeModified()); }

void FlatListElement::CheckFieldChange() const {
  if (state_ != qoObjectStateNew) com::Raise(kErrFieldNotModifiable, Traits().kind, "Field cannot be modified");
}

bool FlatListElement::ReadShared(const std::string& name, const xml::Node& field) {
  if (name == "IsActive") isActive_ = XmlToBool(field.text());
  else if (name == "UserData") SetUserData(com::Variant(field.text()));
  else return false;
  return true;
}

void FlatListElement::WriteAnswerHead(xmlBldr& b, bool activeAsDigit) const {
  WriteAnswerIdentity(b);
  b.CreateElement("Name", Name());
  b.CreateElement("IsActive", activeAsDigit ? BoolToXml(isActive_) : (isActive_ ? "true" : "false"));
}

const com::DispatchTable& FlatListElement::FlatMembers() {
  using F = FlatListElement;
  static const auto table = com::DispatchTable::Build<F>("FlatListElement")
                                .Get("Name", &F::Name, com::DISPID_VALUE)
                                .Get("IsActive", &F::IsActive)
                                .Inherit(qcListObject::Members())
                                .Done();
  return table;
}

}  // namespace tandrel
