#include "importhandlers/ImportHandler.h"

#include "com/convert.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "importhandlers/Procedures.h"

namespace bvhandler {

const com::DispatchTable& cParseName::Table() const {
  using C = cParseName;
  static const auto table = [] {
    auto b = com::DispatchTable::Build<C>("cParseName");
    COM_FIELD(b, C, "Prefix", Prefix);
    COM_FIELD(b, C, "First", First);
    COM_FIELD(b, C, "Middle", Middle);
    COM_FIELD(b, C, "Last", Last);
    COM_FIELD(b, C, "Suffix", Suffix);
    COM_FIELD(b, C, "Gender", Gender);
    COM_FIELD(b, C, "Prefix2", Prefix2);
    COM_FIELD(b, C, "First2", First2);
    COM_FIELD(b, C, "Middle2", Middle2);
    COM_FIELD(b, C, "Last2", Last2);
    COM_FIELD(b, C, "Suffix2", Suffix2);
    COM_FIELD(b, C, "Gender2", Gender2);
    COM_FIELD(b, C, "Company", Company);
    return b.Done();
  }();
  return table;
}

com::Variant cImportHandler::GetValue(const com::Variant&, const com::Variant& oSource, const std::string& sHandler,
                                      std::int16_t, std::int16_t, const std::string&, const std::string&,
                                      const std::string& sParam3, std::int16_t, const com::Variant&) {
  try {
    const std::vector<std::string> parts = SplitHandler(sHandler);
    if (sParam3.find("?IGNORE?") != std::string::npos) return {};
    const com::Variant value = com::Get(SourceColumn(oSource, sParam3), "Value");
    if (value.IsNull()) return {};
    if (parts.size() < 5 || parts[4] != "COMMAND") return {};
    if (parts.size() < 6) com::Raise(9, "BVHandler", "Subscript out of range");
    const std::string& operation = parts[5];
    const std::string lower = value.IsString() ? com::ToLower(value.RawString()) : std::string();
    if (operation == "OFFSET") {
      // 0 compares as a number does: a text that reads as the number 0 counts too.
      const bool zero = (value.IsNumber() || (value.IsString() && com::IsNumeric(value))) && value.ToDouble() == 0;
      if (zero || (value.IsString() && value.RawString().empty())) return value;
      if (parts.size() < 7) com::Raise(9, "BVHandler", "Subscript out of range");
      const com::Variant offset(parts[6]);
      if (value.Deref().vt() == com::VT_DATE) return com::Variant(com::Date{value.ToDate().days + offset.ToDouble()});
      if (value.IsNumber()) return com::Variant(value.ToDouble() + offset.ToDouble());
      return com::Variant(value.ToString() + parts[6]);
    }
    if (operation == "GETACTIONTYPE") return lower == "follow-up" ? com::Variant(std::int16_t{2}) : com::Variant();
    if (operation == "GETACTIONGROUP") return lower == "follow-up" ? com::Variant(std::string("Task")) : value;
    return value;
  } catch (const com::ComError& e) {
    com::Raise(e.number(), e.source(), e.source() + "..." + e.description());
  }
}

const com::DispatchTable& cImportHandler::Table() const {
  using C = cImportHandler;
  static const auto table = com::DispatchTable::Build<C>("cImportHandler")
                                .Method("DoAction", &C::DoAction)
                                .Method("GetValue", &C::GetValue)
                                .Method("Init", &C::Init)
                                .Done();
  return table;
}

}  // namespace bvhandler
