/*
 * Holds what transaction objects have in common: id, dates, edit sequence and change state.
 * FromDom fills the fields from a reply element and marks the object clean; a later SetTxnDate
 * passes through CheckFieldChange, which refuses the change or marks the object dirty. The lists
 * in holders_ hear of a new id through ReplaceTxnId. Members publishes the members by name for
 * dispatch.
 */
#include "tandrel/qcTxnObject.h"

#include <iterator>
#include <utility>

#include "com/dispatch.h"
#include "com/error.h"
#include "tandrel/Conversions.h"
#include "tandrel/Errors.h"
#include "tandrel/Gates.h"
#include "tandrel/LibraryState.h"
#include "tandrel/modQBObjLib.h"
#include "tandrel/qcTxnList.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

// The state is tested first: a new object takes any change and stays new. Otherwise a new-only
// field raises before state_ is touched, so a refused change does not leave the object dirty.
void qcTxnObject::CheckFieldChange(bool newOnly) {
  if (state_ == qoObjectStateNew) return;
  if (newOnly) com::Raise(kErrFieldNotModifiable, Traits().guardSource, "Field cannot be modified");
  state_ = qoObjectStateDirty;
  writtenSinceRead_ = true;
}

void qcTxnObject::SetTxnDate(com::Date d) {
  CheckFieldChange(DateIsNewOnly());
  txnDate_ = d;
}

void qcTxnObject::SetTxnId(const std::string& id) {
  if (id != txnId_) ReplaceTxnId(id);
  // The key keeps the first id it gets: from an empty key, setting "A" and then "B" leaves key_ at
  // "A" while txnId_ becomes "B".
  if (key_.empty()) key_ = id;
}

void qcTxnObject::ReplaceTxnId(std::string id) {
  // The new id is in place before the lists are told, so a list finds it on the object and gets
  // the old one as from.
  std::string from = std::exchange(txnId_, std::move(id));
  for (qcTxnList* list : holders_) list->TxnIdChanged(*this, from);
}

void qcTxnObject::ReleasedBy(const qcTxnList& list) noexcept {
  // The latest place first: a collection lets go of what it added last most often.
  for (auto it = holders_.rbegin(); it != holders_.rend(); ++it)
    if (*it == &list) {
      // One place goes per call: with holders A, B, A, releasing A leaves A, B. The base() of a
      // reverse iterator points one past its element, hence the std::next.
      holders_.erase(std::next(it).base());
      return;
    }
}

com::ComPtr<DataExtensions> qcTxnObject::ApplicationFields() {
  if (!applicationFields_) applicationFields_ = com::MakeObject<DataExtensions>();
  applicationFields_->SetOwnerType(ObjectType());
  if (ApplicationFieldsNameTheOwner()) applicationFields_->SetOwnerId(State().session.dataExtensionsGUID);
  return applicationFields_;
}

bool qcTxnObject::SaveDataExtensions(const std::string& ListOrTxnId) {
  // Fields never read or set hold nothing to send.
  if (!applicationFields_) return false;
  return applicationFields_->Commit(ListOrTxnId, "") != 0;
}

namespace {
// The owner of a field record: "0" is a custom field, which no transaction keeps.
bool IsCustomField(const xml::Node& dataExt) {
  auto owner = ChildElement(dataExt, "OwnerID");
  return owner && owner->text() == "0";
}
}  // namespace

void qcTxnObject::FromDom(const xml::Node& obj) {
  BeginRead();
  for (auto c = obj.firstChild(); c; c = c->nextSibling()) {
    if (c->Type() != xml::NodeType::Element) continue;
    const std::string name = c->baseName();
    // ReadField sees each element first, so a name it accepts does not reach the common ones
    // below.
    if (ReadField(name, *c)) continue;
    if (name == "TxnID") {
      if (std::string id = c->text(); id != txnId_) ReplaceTxnId(std::move(id));
    } else if (name == "EditSequence") {
      editSequence_ = c->text();
    } else if (name == "TxnNumber") {
      txnNumber_ = XmlToInt32(c->text());
    } else if (name == "TxnDate" || name == "TimeCreated" || name == "TimeModified") {
      std::string text = c->text();
      const com::Date d = XmlToDate(text);
      (name == "TxnDate" ? txnDate_ : name == "TimeCreated" ? timeCreated_ : timeModified_) = d;
    } else if (name == "UserData") {
      userData_ = com::Variant(c->text());
    } else if (name == "DataExtRet") {
      if (!IsCustomField(*c)) DataExtFromDom(*this, *c);
    } else if (name == "ExchangeRate") {
      // Not kept.
    } else {
      TraceUnknownField(Traits().kind, "Unknown Field: " + name);
    }
  }
  // Fields are stored directly above, since SetTxnDate could raise or mark the object dirty during
  // a read.
  state_ = qoObjectStateClean;
  writtenSinceRead_ = false;
}

const com::DispatchTable& qcTxnObject::Members() {
  using T = qcTxnObject;
  static const auto table = com::DispatchTable::Build<T>("qcTxnObject")
                                .Get("ApplicationFields", &T::ApplicationFields)
                                .Method("SaveDataExtensions", &T::SaveDataExtensions)
                                .Get("ObjectState", &T::ObjectState)
                                .Get("ObjectType", &T::ObjectType)
                                .Get("Errors", &T::Errors)
                                .Property("UserData", &T::UserData, &T::SetUserData)
                                .Get("TxnId", &T::TxnId)
                                .Get("EditSequence", &T::EditSequence)
                                .Get("TxnNumber", &T::TxnNumber)
                                .Property("TxnDate", &T::TxnDate, &T::SetTxnDate)
                                .Get("CollectionKey", &T::CollectionKey)
                                .Done();
  return table;
}

}  // namespace tandrel
