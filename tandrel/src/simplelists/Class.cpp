#include "tandrel/simplelists/Class.h"

#include "com/dispatch.h"
#include "tandrel/Conversions.h"
#include "tandrel/modQBObjLib.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

bool Class::ReadField(const std::string& name, const xml::Node& field) {
  if (name == "FullName") storedFullName_ = field.text();
  else if (name == "IsActive") isActive_ = field.text() == "true" || field.text() == "1";
  else if (name == "UserData") SetUserData(com::Variant(field.text()));
  else return false;
  return true;
}

std::int32_t Class::XMLInsert(xmlBldr& b) {
  b.CreateElement("Name", Name());
  b.CreateElement("IsActive", BoolToXml(isActive_));
  AddRefElement(*ParentRef(), b, "ParentRef", false, 0);
  return 0;
}

std::int32_t Class::XMLQueryRs(xmlBldr& b) {
  b.CreateElement("ListID", ListID());
  b.CreateElement("TimeCreated", DateToXml(TimeCreated()));
  b.CreateElement("TimeModified", DateToXml(TimeModified()));
  b.CreateElement("EditSequence", EditSequence());
  b.CreateElement("Name", Name());
  b.CreateElement("FullName", storedFullName_);
  b.CreateElement("IsActive", isActive_ ? "true" : "false");
  AddRefElement(*ParentRef(), b, "ParentRef", false, 0);
  b.CreateElement("Sublevel", std::to_string(Sublevel()));
  const com::Variant user = UserData();
  if (!user.IsObject() && !user.IsEmpty()) b.CreateElement("UserData", user.ToString());
  return 0;
}

std::int32_t Class::XMLModify(xmlBldr&) { Refuse("XMLModify not allowed"); }

const com::DispatchTable& Class::Table() const {
  using C = Class;
  static const auto table = com::DispatchTable::Build<C>("Class")
                                .Get("IsActive", &C::IsActive)
                                .Inherit(qcListObject::Members())
                                .Done();
  return table;
}

}  // namespace tandrel
