// Custom field values: `DataExtension`, one value of one field on one owner, and
// `DataExtensions`, an owner's values of one kind (the public fields, owner "0", or the
// application's, owner its GUID), which adds, changes and clears them in one message. A value
// takes its data type from the company's definitions when it is first asked for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "com/object.h"
#include "com/strings.h"
#include "com/variant.h"
#include "tandrel/EnumerationType.h"
#include "tandrel/qcBase.h"
#include "xml/node.h"

namespace tandrel {

class xmlBldr;

inline constexpr std::int32_t kErrInvalidDataExtIndex = static_cast<std::int32_t>(0x80040AF0u);
inline constexpr std::int32_t kErrDataExtNotDefined = static_cast<std::int32_t>(0x80040AF4u);

enum qbEnumDataExtDataType : std::int32_t {
  qbDataExtTypeINTTYPE = 1, qbDataExtTypeAMTTYPE, qbDataExtTypePRICETYPE, qbDataExtTypeQUANTYPE,
  qbDataExtTypePERCENTTYPE, qbDataExtTypeDATETIMETYPE, qbDataExtTypeSTR255TYPE, qbDataExtTypeSTR1024TYPE
};

class DataExtension : public qcBase {
 public:
  std::string TxnLineId() const { return txnLineId_; }
  void SetTxnLineId(const std::string& v) { txnLineId_ = v; }
  com::Variant UserData() const { return userData_; }
  void SetUserData(const com::Variant& v) { userData_ = v; }
  // Clean when the value equals the value last read, else New or Dirty by the stored state.
  std::int32_t ObjectState() const;
  void SetObjectState(std::int32_t state) { state_ = state; }
  std::string ListOrTxnId() const { return listOrTxnId_; }
  void SetListOrTxnId(const std::string& v) { listOrTxnId_ = v; }
  std::string Name() const { return name_; }
  std::int32_t DataType() const { return dataType_; }
  void SetDataType(std::int32_t type) { dataType_ = type; }
  // The package's text converted by the data type; the stored state stays.
  void SetValueAsString(const std::string& text);
  com::Variant Value() const { return value_; }
  // Marks a stored value Dirty, then converts by the data type.
  void SetValue(const com::Variant& value);
  std::string CollectionKey() const override { return name_; }

  // The "DataExtAdd" aggregate.
  std::int32_t XMLInsert(xmlBldr& b) override;
  std::int32_t XMLQueryRs(xmlBldr&) override { return 0; }
  // The "DataExtDel" aggregate when the value is the empty value of its type, else "DataExtMod".
  std::int32_t XMLModify(xmlBldr& b) override;
  std::int32_t ObjectType() const override { return 47; }
  void FromDom(const xml::Node& obj) override;

  // ---- library-internal ----
  void SetOwnerType(std::int32_t type) { ownerType_ = type; }
  void SetOwnerId(const std::string& id) { ownerId_ = id; }
  void SetName(const std::string& name) { name_ = name; }
  // The text as the value last read.
  void SetValueFromString(const std::string& text);
  bool Validate() {
    Errors()->Clear();
    return true;
  }
  // The value's request by its stored state; true when it wrote one.
  bool XMLCommitRq(xmlBldr& b, std::int32_t requestId);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "DataExt"; }

 protected:
  std::string ClassName() const override { return "DataExt"; }

 private:
  com::Variant FromText(const std::string& text) const;
  com::Variant Assigned(const com::Variant& value) const;
  com::Variant EmptyValue() const;
  std::string WireText(bool modify) const;
  std::string_view ModifyKind() const;
  void WriteOwner(xmlBldr& b) const;
  com::Variant FromDomMember(com::Variant& obj);
  // A client's text marks a stored value Dirty, so the change is sent.
  void SetValueAsStringMember(const std::string& text) {
    SetValueAsString(text);
    if (state_ != qoObjectStateNew) state_ = qoObjectStateDirty;
  }

  std::string txnLineId_, listOrTxnId_, name_, ownerId_;
  std::int32_t dataType_ = 0, state_ = qoObjectStateNew, ownerType_ = 0;
  com::Variant value_, savedValue_, userData_;
};

class DataExtensions : public com::Object {
 public:
  void SetOwnerType(std::int32_t type);  // item kinds are held as the item type (45)
  std::int32_t OwnerType() const { return ownerType_; }
  std::string ListOrTxnId() const { return listOrTxnId_; }
  void SetListOrTxnId(const std::string& v) { listOrTxnId_ = v; }
  std::string OwnerId() const { return ownerId_; }
  void SetOwnerId(const std::string& id) { ownerId_ = id; }
  std::int32_t ObjectState() const { return qoObjectStateNew; }
  com::ComPtr<qcErrors> Errors();
  com::ComPtr<DataExtension> Add(const std::string& Name);
  bool ItemExists(const com::Variant& vntIndexKey) const;
  // Finds the value, or makes it from the company's definitions of the collection's kind.
  com::ComPtr<DataExtension> Item(const com::Variant& vntIndexKey);
  void Clear();
  std::int32_t Count() const { return static_cast<std::int32_t>(values_.size()); }
  com::ComPtr<com::IEnumVARIANT> NewEnum() const;
  // True when a value is not as last read: the next commit has it to send.
  bool HoldsChanges() const;
  std::int32_t Commit(const std::string& ListOrTxnId, const std::string& TxnLineId = {});
  bool Validate();

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "DataExtensions"; }

 private:
  std::int32_t CommitMember(const std::string& id, std::optional<std::string> line) {
    return Commit(id, line.value_or(""));
  }
  com::Variant GetAll() { return {}; }

  std::vector<com::ComPtr<DataExtension>> values_;
  std::unordered_map<std::string, std::size_t, com::NoCaseHash, com::NoCaseEqual> byName_;
  std::int32_t ownerType_ = 0;
  std::string ownerId_, listOrTxnId_;
  com::ComPtr<qcErrors> errors_;
  com::ComPtr<xmlBldr> builder_;
};

// A record's two collections saved after its commit: the application's fields, then from
// qbXML 3.0 the custom fields. True when the last commit made recorded errors (the errors stay
// in each collection); false at once when the record never touched either.
bool SaveRecordDataExtensions(com::ComPtr<DataExtensions>& application, com::ComPtr<DataExtensions>& custom,
                              const std::string& ListOrTxnId);

}  // namespace tandrel
