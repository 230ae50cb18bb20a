// xFullName (ProgID TARVEX_1_1_59.xFullName): one full-name text split into first, middle and
// last name, by its first comma ("Last, First Middle") or else by its first two spaces
// ("First Last Middle…"). Titles, suffixes and particles are words like any other.
#pragma once

#include <string>

#include "com/dispatch.h"
#include "com/field_object.h"

namespace tarvex {

class xFullName : public com::FieldObject<xFullName> {
 public:
  std::string FullName, FirstName, MiddleName, LastName;

  // Fills the four parts; always answers False.
  bool Parse(const std::string& sFullName);
  // FIRSTNAME, LASTNAME or MIDDLENAME in any letter case; else "".
  std::string GetValue(const std::string& sKey) const;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "TARVEX_1_1_59.xFullName"; }
};

}  // namespace tarvex
