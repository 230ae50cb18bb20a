#include "tarvex/xAddress.h"

#include "com/strings.h"

namespace tarvex {

std::string TrimBlanks(std::string_view text) {
  auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  auto last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

std::string xAddress::GetValue(const std::string& sKey) const {
  auto key = com::ToUpper(sKey);
  if (key == "ADDRESS1") return Address1;
  if (key == "ADDRESS2") return Address2;
  if (key == "CITY") return City;
  if (key == "STATE") return State;
  if (key == "ZIP") return ZIP;
  if (key == "COUNTRY") return Country;
  return {};
}

std::string xAddress::GetLine(std::string& sSource) {
  auto cr = sSource.find('\r');
  if (cr == std::string::npos) return std::exchange(sSource, std::string());
  auto lf = sSource.find('\n', cr);
  std::string line;
  if (lf != std::string::npos) {
    // The text up to the character before the LF: for CR LF that is the text before the CR.
    // That character is dropped whole, whatever number of bytes it takes.
    std::size_t end = lf - 1;
    while (end > 0 && (static_cast<unsigned char>(sSource[end]) & 0xC0) == 0x80) --end;
    line = sSource.substr(0, end);
    sSource.erase(0, lf + 1);
  } else {
    line = sSource.substr(0, cr);
    sSource.erase(0, cr + 1);
  }
  return line;
}

bool xAddress::parseCSZ(std::string& sLine) {
  auto t = TrimBlanks(sLine);
  if (t.empty()) return false;
  auto comma = t.find(',');
  if (comma == std::string::npos) {
    City.clear(), State.clear(), ZIP.clear();
    return false;
  }
  City = TrimBlanks(std::string_view(t).substr(0, comma));
  t = TrimBlanks(std::string_view(t).substr(comma + 1));
  auto blank = t.find(' ');
  if (blank != std::string::npos) {
    State = TrimBlanks(std::string_view(t).substr(0, blank));
    ZIP = TrimBlanks(std::string_view(t).substr(blank + 1));
  } else {
    State = t;
    ZIP.clear();
  }
  return true;
}

bool xAddress::Parse(std::string& sAddress) {
  auto line = TrimBlanks(GetLine(sAddress));
  while (line.empty()) {
    line = TrimBlanks(GetLine(sAddress));
    if (sAddress.empty()) break;
  }
  Address1 = line;
  Address2.clear(), City.clear(), State.clear(), ZIP.clear(), Country.clear();
  auto l1 = GetLine(sAddress);
  auto l2 = GetLine(sAddress);
  if (parseCSZ(l1)) {
    Country = l2;
  } else if (parseCSZ(l2)) {
    Address2 = l1;
    Country = TrimBlanks(GetLine(sAddress));
  }
  return false;
}

const com::DispatchTable& xAddress::Table() const {
  using C = xAddress;
  static const auto table = [] {
    auto b = com::DispatchTable::Build<C>("xAddress");
    b.Method("GetValue", &C::GetValue);
    b.Method("Parse", &C::Parse);
    b.Method("parseCSZ", &C::parseCSZ);
    b.Method("GetLine", &C::GetLineMember);
    COM_FIELD(b, C, "Country", Country);
    COM_FIELD(b, C, "ZIP", ZIP);
    COM_FIELD(b, C, "State", State);
    COM_FIELD(b, C, "City", City);
    COM_FIELD(b, C, "Address2", Address2);
    COM_FIELD(b, C, "Address1", Address1);
    return b.Done();
  }();
  return table;
}

}  // namespace tarvex
