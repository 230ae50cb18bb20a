/*
 * Holds one extension field definition together with the list of object types it is assigned to,
 * and turns both into request XML and back. FromDom fills a definition from a record and keeps a
 * second copy of its name and assignments; XMLModify later writes only what differs from that
 * copy. The assignment list carries a change state of its own, which the definition reports while
 * its own state is clean. XMLInsert writes the full set of elements, and SaveRecord reuses it to
 * store the definition as a query record.
 */
#include "KeyedLookup.h"
#include "com/dispatch.h"
#include "com/error.h"
#include "tandrel/Conversions.h"
#include "tandrel/DataExtensionDefinitions.h"
#include "tandrel/Gates.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

// ---- dataExtAssignedTos ----

std::size_t dataExtAssignedTos::Position(const com::Variant& key) const { return LocatePosition(key, types_.size()); }

void dataExtAssignedTos::Clear() {
  Touch();
  types_.clear();
}

// A type added twice is held twice: Remove then takes out one entry, and Contains still finds the
// other.
void dataExtAssignedTos::Add(std::int32_t ObjectType) {
  Touch();
  types_.push_back(ObjectType);
}

std::int32_t dataExtAssignedTos::Item(const com::Variant& vntIndexKey) const { return types_[Position(vntIndexKey)]; }

void dataExtAssignedTos::Remove(const com::Variant& vntIndexKey) {
  Touch();
  types_.erase(types_.begin() + static_cast<std::ptrdiff_t>(Position(vntIndexKey)));
}

bool dataExtAssignedTos::Contains(std::int32_t type) const {
  for (auto t : types_)
    if (t == type) return true;
  return false;
}

const com::DispatchTable& dataExtAssignedTos::Table() const {
  using A = dataExtAssignedTos;
  static const auto table = com::DispatchTable::Build<A>("dataExtAssignedTos")
                                .Get("ObjectState", &A::ObjectState)
                                .Method("Clear", &A::Clear)
                                .Method("Add", &A::Add)
                                .Method("Item", &A::Item, com::DISPID_VALUE)
                                .Get("Count", &A::Count)
                                .Method("Remove", &A::Remove)
                                .Done();
  return table;
}

// ---- DataExtensionDefinition ----

DataExtensionDefinition::DataExtensionDefinition()
    : assigned_(com::MakeObject<dataExtAssignedTos>()), loaded_(com::MakeObject<dataExtAssignedTos>()) {}

// A change to the assignments alone leaves state_ clean, so the list's state is passed on; this is
// what gets such a definition into the next commit. A new or dirty definition reports its own
// state whatever the list says.
std::int32_t DataExtensionDefinition::ObjectState() const {
  return state_ == qoObjectStateClean ? assigned_->ObjectState() : state_;
}

// The type is fixed once the definition stops being new; XMLModify accordingly writes no element
// for it.
void DataExtensionDefinition::SetDataType(std::int32_t type) {
  if (state_ != qoObjectStateNew) com::Raise(kErrFieldNotModifiable, "DataExtDef", "Field cannot be modified");
  dataType_ = type;
}

// A new definition stays new here, so it still goes out as an add and not as a modify. The owning
// collection indexes by name, so a member has to be renamed through the collection's Rename, which
// rebuilds that index.
void DataExtensionDefinition::SetName(const std::string& name) {
  if (name.empty()) com::Raise(kErrNameNull, "Name", "Name cannot be null");
  if (state_ != qoObjectStateNew) state_ = qoObjectStateDirty;
  name_ = name;
}

bool DataExtensionDefinition::Validate() {
  auto errors = Errors();
  errors->Clear();
  // The test reads state_ and not ObjectState(), so a definition with changed assignments alone
  // passes without a name check.
  if (state_ == qoObjectStateClean) return true;
  // The limit counts UTF-16 units: 31 plain letters pass, 32 fail, and a character outside the
  // basic plane counts as two.
  if (name_.empty()) errors->Add(kErrNameNull, "Name", "Name cannot be null");
  else if (com::Utf16Length(name_) > 31) errors->Add(kErrNameTooLong, "Name", "Name cannot exceed 31 characters");
  return errors->Count() == 0;
}

std::int32_t DataExtensionDefinition::XMLInsert(xmlBldr& b) {
  b.CreateElement("OwnerID", ownerId_);
  b.CreateElement("DataExtName", name_);
  b.CreateElement("DataExtType", EnumToXml(dataType_, qoeDataExtDataTypes));
  for (auto type : assigned_->Types()) b.CreateElement("AssignToObject", EnumToXml(type, qoeObjectType));
  return 0;
}

namespace {
// A definition seen as its saved record: the answer form is the add body's elements.
class SavedRecord final : public qcBase {
 public:
  explicit SavedRecord(DataExtensionDefinition& d) : d_(d) {}
  std::int32_t XMLQueryRs(xmlBldr& b) override { return d_.XMLInsert(b); }
  std::int32_t ObjectType() const override { return d_.ObjectType(); }

 private:
  // A plain reference: it does not keep the definition alive, so the wrapper may be used only
  // while the definition exists.
  DataExtensionDefinition& d_;
};
}  // namespace

void DataExtensionDefinition::SaveRecord(xmlBldr& b, std::int32_t position) {
  b.InsertQueryRs(*com::MakeObject<SavedRecord>(*this), position);
}

// The record is addressed by the name it was loaded with, since a new name means nothing to the
// receiver yet. Assignments go out as differences: loaded types {A, B} and current types {B, C}
// give AssignToObject C and RemoveFromObject A, while B is not mentioned.
std::int32_t DataExtensionDefinition::XMLModify(xmlBldr& b) {
  b.CreateElement("OwnerID", ownerId_);
  b.CreateElement("DataExtName", loadedName_);
  if (name_ != loadedName_) b.CreateElement("DataExtNewName", name_);
  for (auto type : assigned_->Types())
    if (!loaded_->Contains(type)) b.CreateElement("AssignToObject", EnumToXml(type, qoeObjectType));
  for (auto type : loaded_->Types())
    if (!assigned_->Contains(type)) b.CreateElement("RemoveFromObject", EnumToXml(type, qoeObjectType));
  return 0;
}

void DataExtensionDefinition::FromDom(const xml::Node& obj) {
  // Emptying both lists keeps a repeated load from piling up types. The other fields keep their
  // former value when the record has no element for them.
  assigned_->Clear();
  loaded_->Clear();
  for (auto c = obj.firstChild(); c; c = c->nextSibling()) {
    if (c->Type() != xml::NodeType::Element) continue;
    const std::string name = c->baseName();
    const std::string text = c->text();
    if (name == "OwnerID") {
      ownerId_ = text;
    } else if (name == "DataExtName") {
      name_ = loadedName_ = text;
    } else if (name == "DataExtType") {
      dataType_ = XmlToEnum(text, qoeDataExtDataTypes);
    } else if (name == "AssignToObject") {
      const std::int32_t type = XmlToObjectType(text);
      assigned_->Add(type);
      loaded_->Add(type);
    } else {
      TraceUnknownField("DataExtDef", "Unknown Field: " + name);
    }
  }
  // Filling the lists goes through Touch, so the states are set to clean only after the last Add.
  state_ = qoObjectStateClean;
  assigned_->SetObjectState(qoObjectStateClean);
  loaded_->SetObjectState(qoObjectStateClean);
}

// Name is exposed for reading only, which sends automation callers to the collection's Rename.
const com::DispatchTable& DataExtensionDefinition::Table() const {
  using D = DataExtensionDefinition;
  static const auto table = com::DispatchTable::Build<D>("DataExtensionDefinition")
                                .Get("ObjectState", &D::ObjectState)
                                .Get("CollectionKey", &D::CollectionKey)
                                .Get("Errors", &D::Errors)
                                .Get("OwnerId", &D::OwnerId)
                                .Get("Name", &D::Name)
                                .Property("DataType", &D::DataType, &D::SetDataType)
                                .Get("AssignedTos", &D::AssignedTos)
                                .Method("Validate", &D::Validate)
                                .Done();
  return table;
}

}  // namespace tandrel
