#include "tarvex/xFullName.h"

#include "com/strings.h"
#include "tarvex/xAddress.h"

namespace tarvex {

namespace {

// `text` cut at its first `separator` into the trimmed text before and after it; false (and
// nothing set) when it holds none.
bool CutAt(std::string_view text, char separator, std::string& before, std::string& after) {
  auto at = text.find(separator);
  if (at == std::string_view::npos) return false;
  before = TrimBlanks(text.substr(0, at));
  after = TrimBlanks(text.substr(at + 1));
  return true;
}

}  // namespace

bool xFullName::Parse(const std::string& sFullName) {
  FullName = TrimBlanks(sFullName);
  std::string rest;
  if (CutAt(FullName, ',', LastName, rest)) {
    if (!CutAt(rest, ' ', FirstName, MiddleName)) FirstName = rest, MiddleName.clear();
  } else if (!CutAt(FullName, ' ', FirstName, rest)) {
    FirstName = FullName, MiddleName.clear(), LastName.clear();
  } else if (!CutAt(rest, ' ', LastName, MiddleName)) {
    LastName = rest, MiddleName.clear();
  }
  return false;
}

std::string xFullName::GetValue(const std::string& sKey) const {
  auto key = com::ToUpper(sKey);
  if (key == "FIRSTNAME") return FirstName;
  if (key == "LASTNAME") return LastName;
  if (key == "MIDDLENAME") return MiddleName;
  return {};
}

const com::DispatchTable& xFullName::Table() const {
  using C = xFullName;
  static const auto table = [] {
    auto b = com::DispatchTable::Build<C>("xFullName");
    b.Method("Parse", &C::Parse);
    b.Method("GetValue", &C::GetValue);
    COM_FIELD(b, C, "FullName", FullName);
    COM_FIELD(b, C, "FirstName", FirstName);
    COM_FIELD(b, C, "MiddleName", MiddleName);
    COM_FIELD(b, C, "LastName", LastName);
    return b.Done();
  }();
  return table;
}

}  // namespace tarvex
