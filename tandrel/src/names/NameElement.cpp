/*
 * Supplies what name records share: an address, two sets of data extensions, and table-driven
 * reading and checking of text fields. The address has its own object state, which is kept in step
 * with the record on construction, loading and MarkNew, and is consulted again by CommitState.
 */
#include "tandrel/names/NameElement.h"

#include "com/strings.h"
#include "tandrel/Gates.h"
#include "tandrel/LibraryState.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

NameElement::NameElement() : address_(com::MakeObject<Address>()) { address_->SetObjectState(qoObjectStateNew); }

std::int32_t NameElement::CommitState() const {
  // An edit to the address alone leaves state_ clean, so it is looked for here. A new record stays
  // new whatever its address says.
  if (state_ == qoObjectStateClean && (address_->ObjectState() == qoObjectStateDirty || PartsChanged()))
    return qoObjectStateDirty;
  return state_;
}

com::ComPtr<DataExtensions> NameElement::CustomFields() {
  if (!customFields_) customFields_ = com::MakeObject<DataExtensions>();
  customFields_->SetOwnerId("0");
  customFields_->SetOwnerType(Traits().objectType);
  return customFields_;
}

com::ComPtr<DataExtensions> NameElement::ApplicationFields() {
  if (!applicationFields_) applicationFields_ = com::MakeObject<DataExtensions>();
  applicationFields_->SetOwnerType(Traits().objectType);
  // Owner type and id are set again on each call, so the fields follow the GUID of the current
  // session.
  applicationFields_->SetOwnerId(State().session.dataExtensionsGUID);
  return applicationFields_;
}

bool NameElement::SaveDataExtensions(const std::string& ListOrTxnId) {
  return SaveRecordDataExtensions(applicationFields_, customFields_, ListOrTxnId);
}

void NameElement::FromDom(const xml::Node& obj) {
  qcListObject::FromDom(obj);
  // Runs after the base class has read the fields, the address among them, so CommitState does not
  // take loading for an edit.
  address_->SetObjectState(qoObjectStateClean);
}

void NameElement::MarkNew() {
  qcListObject::MarkNew();
  address_->SetObjectState(qoObjectStateNew);
}

void NameElement::WriteAddress(xmlBldr& b, const char* tag) const {
  b.OpenAggregateOnly(tag);
  address_->XMLInsert(b, true);
  b.EndAggregate(tag);
}

bool NameElement::ReadText(std::span<const NameText> rows, std::span<std::string> texts, const std::string& name,
                           const xml::Node& field) {
  // rows and texts are parallel, so texts needs at least as many entries as rows.
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (name == rows[i].element) {
      texts[i] = field.text();
      return true;
    }
  return false;
}

void NameElement::CheckText(qcErrors& errors, const NameText& row, const std::string& text) {
  // The limit is inclusive and counted in UTF-16 units: with a limit of 25, 25 units pass and 26
  // add an error. A character outside the basic plane counts as two. A row with a null label is
  // not checked.
  if (row.label && com::Utf16Length(text) > row.limit) errors.Add(std::int32_t(row.code), row.label, row.message);
}

void RequireDataExtensionsVersion() { RequireVersion(20000); }

}  // namespace tandrel
