/*
 * Holds the extension field values of one list record, company or transaction and sends their
 * changes as XML requests. A DataExtension compares its current value with the saved one to tell
 * whether it changed, and its state and value decide between an add, a modify and a delete
 * request. DataExtensions keeps the values in order beside a name index, creates a value when it
 * is first asked for by name, taking its type from the session company's definitions, and fills in
 * the record's ID at Commit. SaveRecordDataExtensions runs that commit for a record's application
 * and custom values in turn.
 */
#include "tandrel/DataExtensions.h"

#include <algorithm>

#include "CommitProtocol.h"
#include "KeyedLookup.h"
#include "com/convert.h"
#include "com/dispatch.h"
#include "com/enum.h"
#include "com/error.h"
#include "tandrel/Company.h"
#include "tandrel/Conversions.h"
#include "tandrel/DataExtensionDefinitions.h"
#include "tandrel/Errors.h"
#include "tandrel/Gates.h"
#include "tandrel/LibraryState.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

namespace {

// Being marked as not returning, it can end the default branch of the switches below without a
// return value.
[[noreturn]] void UnknownType(std::int32_t type) {
  RaiseLibraryError("DataExt", "Unknown Data Type: " + std::to_string(type));
}

bool SameValue(const com::Variant& a, const com::Variant& b) {
  try {
    return com::VarCompare(a, b) == com::VARCMP_EQ;
  } catch (const com::ComError&) {
    return false;  // values of kinds that do not compare are not equal
  }
}

// A session with no company, or with an object of another class in its place, raises error 91
// here, so callers get a usable reference.
Company& SessionCompany() {
  auto* company = dynamic_cast<Company*>(State().session.company.get());
  if (!company) com::Raise(91, "DataExt", "Object variable or With block variable not set");
  return *company;
}

// A Currency rounded to four places, as a Single.
float ViaCurrency(const com::Variant& v) { return static_cast<float>(static_cast<double>(v.ToCurrency().scaled) / 10000.0); }

}  // namespace

// ---- DataExtension ----

std::int32_t DataExtension::ObjectState() const {
  if (SameValue(value_, savedValue_)) return qoObjectStateClean;
  return state_ == qoObjectStateNew ? qoObjectStateNew : qoObjectStateDirty;
}

// Turns text from a record or a caller into a value of the field's type, so dataType_ must be set
// beforehand. A percentage becomes a Currency here but a Single in Assigned; SameValue compares
// the two by value.
com::Variant DataExtension::FromText(const std::string& text) const {
  std::string t = text;
  switch (dataType_) {
    // A whole number as text converts as any text does: an empty or wordy text is no number.
    case qbDataExtTypeINTTYPE: return com::Variant(com::Variant(text).ToInt32());
    case qbDataExtTypeAMTTYPE: return com::Variant(XmlToCurrency(t));
    // Quantities and percentages are plain amounts: an empty text is no number.
    case qbDataExtTypeQUANTYPE:
    case qbDataExtTypePERCENTTYPE: return com::Variant(TextToCurrency(t));
    case qbDataExtTypePRICETYPE: return com::Variant(XmlToSingle(t));
    case qbDataExtTypeDATETIMETYPE: return com::Variant(XmlToDate(t));
    case qbDataExtTypeSTR255TYPE:
    case qbDataExtTypeSTR1024TYPE: return com::Variant(text);
    default: UnknownType(dataType_);
  }
}

// Brings a caller's value to the field's type, so that later comparisons with the saved value are
// like with like: the text "42" given to an integer field is stored as the number 42.
com::Variant DataExtension::Assigned(const com::Variant& v) const {
  switch (dataType_) {
    case qbDataExtTypeINTTYPE: return com::Variant(v.ToInt32());
    case qbDataExtTypeAMTTYPE:
    case qbDataExtTypeQUANTYPE: return com::Variant(v.ToCurrency());
    case qbDataExtTypePRICETYPE:
    case qbDataExtTypePERCENTTYPE: return com::Variant(v.ToSingle());
    case qbDataExtTypeDATETIMETYPE: return com::Variant(v.ToDate());
    case qbDataExtTypeSTR255TYPE:
    case qbDataExtTypeSTR1024TYPE: return com::Variant(v.ToString());
    default: UnknownType(dataType_);
  }
}

// The blank of each type, which ModifyKind compares against to recognise a value that has been
// emptied.
com::Variant DataExtension::EmptyValue() const {
  switch (dataType_) {
    case qbDataExtTypeINTTYPE: return com::Variant(std::int32_t{0});
    case qbDataExtTypeAMTTYPE:
    case qbDataExtTypeQUANTYPE: return com::Variant(com::Currency{0});
    case qbDataExtTypePRICETYPE:
    case qbDataExtTypePERCENTTYPE: return com::Variant(0.0f);
    case qbDataExtTypeDATETIMETYPE: return com::Variant(com::Date{0});
    case qbDataExtTypeSTR255TYPE:
    case qbDataExtTypeSTR1024TYPE: return com::Variant(std::string());
    default: UnknownType(dataType_);
  }
}

// Gives the text for the DataExtValue element. The flag matters for prices alone: an add hands
// over the full Single, while a modify first rounds to four places, so 1.234567 becomes 1.2346.
// Percentages are rounded that way in both cases.
std::string DataExtension::WireText(bool modify) const {
  switch (dataType_) {
    case qbDataExtTypeINTTYPE: return std::to_string(value_.ToInt32());
    case qbDataExtTypeAMTTYPE: return AmountToXml(value_.ToCurrency());
    case qbDataExtTypePRICETYPE: return PriceToXml(modify ? ViaCurrency(value_) : value_.ToSingle());
    case qbDataExtTypeQUANTYPE: return QuantityToXml(value_.ToSingle());
    case qbDataExtTypePERCENTTYPE: return PriceToXml(ViaCurrency(value_));
    // The text is the day alone; a day before day 0 with a time keeps its day (it counts toward 0).
    case qbDataExtTypeDATETIMETYPE: return DateToXml(value_.ToDate());
    case qbDataExtTypeSTR255TYPE:
    case qbDataExtTypeSTR1024TYPE: return value_.ToString();
    default: UnknownType(dataType_);
  }
}

void DataExtension::SetValueAsString(const std::string& text) { value_ = FromText(text); }

// Moves only the baseline that ObjectState compares with; the current value stays as it is.
void DataExtension::SetValueFromString(const std::string& text) { savedValue_ = FromText(text); }

// A new value stays new, so that it goes out as an add. One that is already saved, or was marked
// clean on creation, turns dirty and goes out as a modify or delete.
void DataExtension::SetValue(const com::Variant& value) {
  if (state_ != qoObjectStateNew) state_ = qoObjectStateDirty;
  value_ = Assigned(value);
}

// Names the owner in one of three forms: a list record by type and ListID, the company by a fixed
// word without an ID, and otherwise a transaction by TxnID, with TxnLineID added only for a line.
// A list type missing from the first case would be written as a transaction.
void DataExtension::WriteOwner(xmlBldr& b) const {
  switch (ownerType_) {
    case 1: case 14: case 20: case 21: case 26: case 45:
      b.CreateElement("ListDataExtType", EnumToXml(ownerType_, qoeObjectType));
      b.OpenAggregateOnly("ListObjRef");
      b.CreateElement("ListID", listOrTxnId_);
      b.EndAggregate("ListObjRef");
      break;
    case 56:
      b.CreateElement("OtherDataExtType", "Company");
      break;
    default:
      b.CreateElement("TxnDataExtType", EnumToXml(ownerType_, qoeObjectType));
      b.CreateElement("TxnID", listOrTxnId_);
      if (!txnLineId_.empty()) b.CreateElement("TxnLineID", txnLineId_);
  }
}

std::int32_t DataExtension::XMLInsert(xmlBldr& b) {
  b.OpenAggregateOnly("DataExtAdd");
  b.CreateElement("OwnerID", ownerId_);
  b.CreateElement("DataExtName", name_);
  WriteOwner(b);
  b.CreateElement("DataExtValue", WireText(false));
  b.EndAggregate("DataExtAdd");
  return 0;
}

// An emptied value is removed rather than stored blank: changing a saved 5 to 0 in an integer
// field gives DataExtDel, changing it to 7 gives DataExtMod. The same rule takes an empty text as
// a deletion.
std::string_view DataExtension::ModifyKind() const {
  return SameValue(value_, EmptyValue()) ? "DataExtDel" : "DataExtMod";
}

std::int32_t DataExtension::XMLModify(xmlBldr& b) {
  const std::string kind(ModifyKind());
  b.OpenAggregateOnly(kind);
  b.CreateElement("OwnerID", ownerId_);
  b.CreateElement("DataExtName", name_);
  WriteOwner(b);
  // A delete names the field and its owner only; it carries no value.
  if (kind == "DataExtMod") b.CreateElement("DataExtValue", WireText(true));
  b.EndAggregate(kind);
  return 0;
}

// Returns whether a request was written, which Commit relies on to list the values awaiting an
// answer. The add or modify methods write the inner element, this one the request around it with
// its ID.
bool DataExtension::XMLCommitRq(xmlBldr& b, std::int32_t requestId) {
  const auto id = std::to_string(requestId);
  if (state_ == qoObjectStateNew) {
    b.OpenAggregate("DataExtAddRq", "requestID", id);
    XMLInsert(b);
    b.EndAggregate("DataExtAddRq");
    return true;
  }
  if (state_ != qoObjectStateDirty) return false;
  // XMLModify asks ModifyKind again for the inner element. The value does not change in between,
  // so the two names agree, as in DataExtDelRq around DataExtDel.
  const std::string request = std::string(ModifyKind()) + "Rq";
  b.OpenAggregate(request, "requestID", id);
  XMLModify(b);
  b.EndAggregate(request);
  return true;
}

// Loads a saved value: current and saved start out equal, so the object reads as clean until a
// different value is assigned.
void DataExtension::FromDom(const xml::Node& obj) {
  for (auto c = obj.firstChild(); c; c = c->nextSibling()) {
    if (c->Type() != xml::NodeType::Element) continue;
    const std::string name = c->baseName();
    if (name == "OwnerID") ownerId_ = c->text();
    else if (name == "DataExtName") name_ = c->text();
    else if (name == "DataExtType") dataType_ = XmlToEnum(c->text(), qoeDataExtDataTypes);
    else if (name == "DataExtValue") value_ = savedValue_ = FromText(c->text());
    else TraceUnknownField("DataExt", "Unknown Field: " + name);
  }
  state_ = qoObjectStateClean;
}

// The automation form of FromDom: an argument that is not an XML node raises before any field is
// touched.
com::Variant DataExtension::FromDomMember(com::Variant& obj) {
  auto* node = dynamic_cast<xml::Node*>(obj.ToDispatch().get());
  if (!node) com::RaiseObjectRequired("DataExt");
  FromDom(*node);
  return {};
}

const com::DispatchTable& DataExtension::Table() const {
  using D = DataExtension;
  static const auto table = com::DispatchTable::Build<D>("DataExtension")
                                .Property("TxnLineId", &D::TxnLineId, &D::SetTxnLineId)
                                .Property("UserData", &D::UserData, &D::SetUserData)
                                .Property("ObjectState", &D::ObjectState, &D::SetObjectState)
                                .Get("Errors", &D::Errors)
                                .Property("ListOrTxnId", &D::ListOrTxnId, &D::SetListOrTxnId)
                                .Get("Name", &D::Name)
                                .Property("DataType", &D::DataType, &D::SetDataType)
                                .Put("ValueAsString", &D::SetValueAsStringMember)
                                .Property("Value", &D::Value, &D::SetValue)
                                .Method("FromDom", &D::FromDomMember)
                                .Done();
  return table;
}

// ---- DataExtensions ----

void DataExtensions::SetOwnerType(std::int32_t type) {
  ownerType_ = ((type >= 3 && type <= 12) || type == 49 || type == 61) ? 45 : type;
}

com::ComPtr<qcErrors> DataExtensions::Errors() {
  if (!errors_) errors_ = com::MakeObject<qcErrors>();
  return errors_;
}

// The duplicate test comes first, so a refused name leaves vector and index alone. The new value
// takes over the collection's owner type and ID but has no data type yet; Item sets that, and
// another caller has to do so before assigning a value.
com::ComPtr<DataExtension> DataExtensions::Add(const std::string& Name) {
  if (byName_.count(Name)) RaiseDuplicateKey();
  auto value = com::MakeObject<DataExtension>();
  value->SetOwnerType(ownerType_);
  value->SetOwnerId(ownerId_);
  value->SetName(Name);
  byName_.emplace(Name, values_.size());
  values_.push_back(value);
  return value;
}

// Goes by ObjectState, so a value set and then restored to its saved content does not count as a
// change.
bool DataExtensions::HoldsChanges() const {
  return std::any_of(values_.begin(), values_.end(),
                     [](const auto& value) { return value->ObjectState() != qoObjectStateClean; });
}

bool DataExtensions::ItemExists(const com::Variant& vntIndexKey) const {
  return HasKeyOrPosition(byName_, values_.size(), vntIndexKey);
}

// A lookup that can add: a name not yet held gets a new value, typed from the company's
// definitions. A position cannot be created, so an unknown key that is not a string raises.
com::ComPtr<DataExtension> DataExtensions::Item(const com::Variant& vntIndexKey) {
  if (ItemExists(vntIndexKey)) return values_[LocateKeyOrPosition(byName_, values_.size(), vntIndexKey)];
  if (!vntIndexKey.IsString()) com::Raise(kErrInvalidDataExtIndex, "DataExt", "Invalid data extension index specified.");
  const std::string name = vntIndexKey.ToString();
  Company& company = SessionCompany();
  // Owner "0" means custom fields. For any other owner the name must be defined as an application
  // field, and this is checked before Add, so an undefined name leaves no entry behind.
  if (ownerId_ != "0") {
    auto definitions = company.ApplicationFields();
    if (!definitions->ItemExists(vntIndexKey))
      com::Raise(kErrDataExtNotDefined, "DataExtensions", "Specified data extension in not defined for this object type.");
    auto definition = definitions->Item(vntIndexKey);
    auto value = Add(name);
    value->SetDataType(definition->DataType());
    // The value stays in the collection even when the definition is not assigned here.
    if (!definition->AssignedTos()->Contains(ownerType_))
      com::Raise(kErrDataExtNotDefined, "DataExtensions", "Specified data extension in not defined for this object type.");
    return value;
  }
  auto definitions = company.CustomFields();
  // A custom field without a definition is accepted and treated as text of the STR255 type, where
  // an application field would be refused.
  auto value = Add(name);
  value->SetDataType(definitions->ItemExists(vntIndexKey) ? definitions->Item(vntIndexKey)->DataType()
                                                          : qbDataExtTypeSTR255TYPE);
  // An invoice's new values are sent as changes.
  if (ownerType_ == 36) value->SetObjectState(qoObjectStateClean);
  return value;
}

void DataExtensions::Clear() {
  values_.clear();
  byName_.clear();
}

com::ComPtr<com::IEnumVARIANT> DataExtensions::NewEnum() const {
  std::vector<com::Variant> items(values_.begin(), values_.end());
  return com::MakeSnapshotEnum(std::move(items));
}

// Writes one request for each changed value into a cleared builder and has them sent together.
// Clean values are skipped but still counted, so if only the second value changed, its request
// carries ID 2.
std::int32_t DataExtensions::Commit(const std::string& ListOrTxnId, const std::string& TxnLineId) {
  Errors()->Clear();
  if (!builder_) builder_ = com::MakeObject<xmlBldr>();
  builder_->NewClear();
  std::vector<com::ComPtr<qcBase>> pending;
  bool anyPending = false;
  std::int32_t position = 0;
  for (const auto& value : values_) {
    ++position;
    // An ID the value already has is kept, so the argument serves values not yet tied to a record.
    // The line ID and owner type are overwritten at each commit.
    if (value->ListOrTxnId().empty()) value->SetListOrTxnId(ListOrTxnId);
    value->SetTxnLineId(TxnLineId);
    value->SetOwnerType(ownerType_);
    value->Validate();
    const std::int32_t state = value->ObjectState();
    if (state != qoObjectStateNew && state != qoObjectStateDirty) continue;
    anyPending = true;
    if (value->XMLCommitRq(*builder_, position)) pending.push_back(value);
  }
  // A message that cannot be sent raises the exchange's own error; nothing is recorded and every
  // value keeps its state for the next commit.
  return FinishCommit(*builder_, anyPending, pending, *errors_, "DataExt",
                      {.cutAtMessageMarker = true, .transportRaises = true});
}

bool SaveRecordDataExtensions(com::ComPtr<DataExtensions>& application, com::ComPtr<DataExtensions>& custom,
                              const std::string& ListOrTxnId) {
  if (!application && !custom) return false;  // no field was touched: nothing to save
  // Once either collection exists, the other is created empty, so both can be committed without a
  // null test and the caller is left holding two usable collections.
  if (!application) application = com::MakeObject<DataExtensions>();
  if (!custom) custom = com::MakeObject<DataExtensions>();
  const bool applicationErrors = application->Commit(ListOrTxnId, "") != 0;
  // Below version 30000 the custom values are not sent at all.
  if (!VersionAtLeast(30000)) return applicationErrors;
  return custom->Commit(ListOrTxnId, "") != 0;
}

bool DataExtensions::Validate() {
  Errors()->Clear();
  for (const auto& value : values_) value->Validate();
  return true;
}

const com::DispatchTable& DataExtensions::Table() const {
  using D = DataExtensions;
  static const auto table = com::DispatchTable::Build<D>("DataExtensions")
                                .Put("OwnerType", &D::SetOwnerType)
                                .Property("ListOrTxnId", &D::ListOrTxnId, &D::SetListOrTxnId)
                                .Put("OwnerId", &D::SetOwnerId)
                                .Get("ObjectState", &D::ObjectState)
                                .Get("Errors", &D::Errors)
                                .Method("Add", &D::Add)
                                .Get("ItemExists", &D::ItemExists)
                                .Method("Item", &D::Item, com::DISPID_VALUE)
                                .Method("Clear", &D::Clear)
                                .Get("Count", &D::Count)
                                .Get("NewEnum", &D::NewEnum, com::DISPID_NEWENUM)
                                .Method("Commit", &D::CommitMember)
                                .Method("Validate", &D::Validate)
                                .Method("GetAll", &D::GetAll)
                                .Done();
  return table;
}

}  // namespace tandrel
