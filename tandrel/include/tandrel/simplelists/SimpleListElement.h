// What the simple lists' elements share (classes, customer and job types and their kin): a name,
// an active flag and a parent in the same list, added and never modified through the library.
// A kind names its traits, how its answer form writes the active flag and whether its
// library-internal setters refuse once the element is no longer New.
#pragma once

#include <cstdint>
#include <string>

#include "tandrel/qcBase.h"

namespace tandrel {

struct SimpleListKind {
  const ListTraits& traits;
  bool activeAsDigit;    // the answer form writes "1"/"0" instead of "true"/"false"
  bool addOnlySetters;   // name, active flag and parent refuse (0x800403EA) unless New
  bool flat = false;     // no parent, level or stored full name: read past, never written
  const char* modifyRefusal = "XMLModify not allowed";  // what `XMLModify` raises with
  bool userDataAfterState = false;  // the interface puts `UserData` after `ObjectState`, not `Errors`
  const char* listModifyRefusal = nullptr;  // what the list-element face's `XMLModify` raises, when not the above
};

class SimpleListElement : public qcListObject {
 public:
  // A flat kind heads nothing: its `Children` is no collection at all, not an empty one.
  explicit SimpleListElement(const SimpleListKind& kind) : kind_(kind) {
    if (kind.flat) HoldNoChildren();
  }
  const ListTraits& Traits() const override { return kind_.traits; }

  bool IsActive() const { return isActive_; }
  // ---- library-internal: the collection's `Add` fills a new element through these ----
  void SetIsActive(bool value);
  void SetAddedName(const std::string& name);
  void SetAddedParent(const std::string& fullName);

  std::int32_t XMLInsert(xmlBldr& b) override;
  std::int32_t XMLQueryRs(xmlBldr& b) override;
  std::int32_t XMLModify(xmlBldr& b) override;
  std::int32_t ListObjectXMLModify(xmlBldr& b) override;

  // The kind's interface in its order: a flat kind has no parent, children or level of its own.
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return kind_.traits.kind; }
  // Every member an element answers, in no particular order, for a kind that adds its own.
  static const com::DispatchTable& AllMembers();

 protected:
  bool ReadField(const std::string& name, const xml::Node& field) override;
  void CheckFields() override { CheckName(31); }

 private:
  void CheckFieldChange() const;

  const SimpleListKind& kind_;
  bool isActive_ = true;
  std::string storedFullName_;  // as the last answer gave it; written back only in the answer form
};

}  // namespace tandrel
