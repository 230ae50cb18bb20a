// What the flat lists of the accounts subsystem share (terms, sales-tax and tax codes, price
// levels, payroll items, currencies): a name without a parent, an active flag, the add-only
// guard of fields that cannot change once the package holds the element, the head of the
// answer form and the caller's `UserData`.
#pragma once

#include <string>

#include "tandrel/qcBase.h"

namespace tandrel {

class FlatListElement : public qcListObject {
 public:
  bool IsActive() const { return isActive_; }
  // The time stamps as the user's date-and-time text.
  std::string TimeCreatedText() const;
  std::string TimeModifiedText() const;

  // ---- library-internal ----
  void SetIsActive(bool value) { isActive_ = value; }

  std::string_view ErrorSource() const override { return Traits().kind; }
  // `Name` (the default member), `IsActive` and what every list element answers.
  static const com::DispatchTable& FlatMembers();

 protected:
  bool ReadsHierarchy() const override { return false; }
  // Raises 0x800403EA unless the element is New.
  void CheckFieldChange() const;
  // `IsActive` and `UserData` of a record; false for any other name.
  bool ReadShared(const std::string& name, const xml::Node& field);
  // ListID, the times (dates), EditSequence, Name and IsActive ("1"/"0" or "true"/"false").
  void WriteAnswerHead(xmlBldr& b, bool activeAsDigit) const;

 private:
  bool isActive_ = true;
};

}  // namespace tandrel
