/*
 * Covers templates, which can be read here but not changed or deleted. The list fetches everything
 * with one query and answers look-ups from what it holds, loading itself on the first look-up that
 * finds it empty. Template takes its fields from the XML through ReadField, and its modify writers
 * raise.
 */
#include "com/convert.h"
#include "com/dispatch.h"
#include "com/error.h"
#include "tandrel/Conversions.h"
#include "tandrel/EnumerationType.h"
#include "tandrel/Errors.h"
#include "tandrel/simplelists/Templates.h"
#include "tandrel/simplelists/SimpleListOrder.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

// The two text readers serve the dispatch table, so a caller who asks by name gets a formatted
// string instead of a date value.
std::string Template::TimeCreatedText() const { return com::FormatDate(TimeCreated()); }
std::string Template::TimeModifiedText() const { return com::FormatDate(TimeModified()); }

// Handles the fields particular to templates and returns false for any other name. TemplateType is
// turned from its XML text into a code of the qoeTxnType enumeration.
bool Template::ReadField(const std::string& name, const xml::Node& field) {
  if (name == "TemplateType") appliesTo_ = XmlToEnum(field.text(), qoeTxnType);
  else if (name == "IsActive") isActive_ = XmlToBool(field.text());
  else if (name == "UserData") SetUserData(com::Variant(field.text()));
  else return false;
  return true;
}

// Two entry points refuse with different texts, so the message tells which of them was called.
std::int32_t Template::XMLModify(xmlBldr&) { RaiseLibraryError("Template", "XMLModify not supported"); }
std::int32_t Template::ListObjectXMLModify(xmlBldr&) { RaiseLibraryError("Template", "Modify not supported"); }

const com::DispatchTable& Template::Table() const {
  using T = Template;
  static const auto table =
      SimpleListInOrder("Template", com::DispatchTable::Build<T>("Template")
                                .Get("IsActive", &T::IsActive)
                                .Get("AppliesTo", &T::AppliesTo)
                                .Get("TimeCreated", &T::TimeCreatedText)
                                .Get("TimeModified", &T::TimeModifiedText)
                                .Method("Validate", &T::ValidateTemplate)
                                .Inherit(qcListObject::Members())
                                .Done(),
                        SimpleListOrder::TemplateElement);
  return table;
}

// The one query the list sends: "TemplateQueryRq" with no filter.
std::int32_t Templates::LoadAll(const std::string& sMDBPath) {
  // The held templates are dropped before the query goes out, so a reload replaces them and does
  // not append to them. They are gone even if the query then fails.
  Clear();
  return QueryWholeList(sMDBPath);
}

void Templates::LoadIfEmpty() {
  // Emptiness is the only sign of not being loaded. A company without templates is therefore
  // queried again on each look-up, and a list that holds something is not refreshed here.
  if (Count() == 0) LoadAll();
}

com::ComPtr<qcListObject> Templates::GetByFullName(const std::string& sFullName) {
  // An empty name is answered with null before the list is touched, so it causes no query.
  if (sFullName.empty()) return nullptr;
  LoadIfEmpty();
  // Existence is asked first so that an unknown name gives null and Item is called only for a name
  // that is held.
  return ItemExists(com::Variant(sFullName)) ? Item(com::Variant(sFullName)) : nullptr;
}

com::ComPtr<qcListObject> Templates::GetByListID(const std::string& sListID) {
  if (sListID.empty()) return nullptr;
  LoadIfEmpty();
  return HeldByListID(sListID);
}

// The package's schemas name no template among the kinds a delete takes, and it refuses a
// message holding one whole: the delete is refused here, as a refused delete is, before anything
// goes, and the template is kept. An empty list still loads itself first.
std::int32_t Templates::DeleteMember(const std::string& id, std::optional<bool>) {
  // Called for its loading effect; the result is dropped. With an empty id it returns before
  // loading, so the refusal then follows without a query.
  GetByListID(id);
  com::Raise(kErrDeleteFailed, Traits().kind, "The accounting package does not delete templates.");
}

const com::DispatchTable& Templates::Table() const {
  using C = Templates;
  static const auto table =
      SimpleListInOrder("Templates", com::DispatchTable::Build<C>("Templates")
                                .Method("Delete", &C::DeleteMember)
                                .Method("GetAll", &C::LoadAllMember)
                                .Method("GetActive", &C::ListQueryMember)
                                .Method("GetByFullName", &C::GetByFullNameMember)
                                .Method("GetByListID", &C::GetByListID)
                                .Method("Commit", static_cast<std::int32_t (C::*)()>(&C::Commit))
                                .Inherit(qcList::Members())
                                .Done(),
                        SimpleListOrder::TemplatesList);
  return table;
}

}  // namespace tandrel
