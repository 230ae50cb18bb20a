// xAddress: a free-text postal address, written as lines, split into two street lines, city,
// state, postal code and country. It knows one layout of the city line, "City, ST 12345",
// and finds that line by its comma.
#pragma once

#include <string>

#include "com/dispatch.h"
#include "com/field_object.h"

namespace tarvex {

class xAddress : public com::FieldObject<xAddress> {
 public:
  std::string Address1, Address2, City, State, ZIP, Country;

  // ADDRESS1, ADDRESS2, CITY, STATE, ZIP or COUNTRY in any letter case; else "".
  std::string GetValue(const std::string& sKey) const;
  // Consumes `sAddress` line by line into the six parts; always answers False.
  bool Parse(std::string& sAddress);
  // Splits a city line into City, State and ZIP; True when the line held a comma.
  bool parseCSZ(std::string& sLine);
  // Removes the first line from `sSource` and answers it. A line ends at CR; an LF counts
  // only after a CR.
  static std::string GetLine(std::string& sSource);
  std::string GetLineMember(std::string& sSource) { return GetLine(sSource); }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "TARVEX_1_1_59.xAddress"; }
};

// `text` without leading and trailing spaces (tabs are text).
std::string TrimBlanks(std::string_view text);

}  // namespace tarvex
