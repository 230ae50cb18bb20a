/*
 * Writes cell positions as reference text, keeps the references between sheets, and looks up the
 * registry command that starts the spreadsheet program. The helper and the extern sheet object are
 * made by a workbook and hold a pointer to it, so sheet lookups and new entries go to that
 * workbook's own lists. SpreadsheetCommand stands apart from the workbook and reads through
 * Registry::GetKeyValue, where a failed lookup is an Empty value and not an error.
 */
#include "com/strings.h"
#include "files/shell_open.h"
#include "kxbiff/workbook.h"
#include "win/registry.h"

namespace kxbiff {

// Each call makes a new helper, which holds a counted pointer to this workbook.
com::ComPtr<ExcelHelper> ExcelWorkbook::helper() {
  return com::MakeObject<ExcelHelper>(com::ComPtr<ExcelWorkbook>(this));
}

// Resolves a sheet given by name or number to its name. The text "0" is taken as sheet 1, but a
// numeric 0 is looked up as it is. The member argument only fills the error's source text.
std::string ExcelHelper::SheetName(const com::Variant& sheet, const char* member) const {
  const com::Variant& v = sheet.Deref();
  const bool zero = v.IsString() && v.RawString() == "0";
  if (const auto found = book_->GetSheet(zero ? com::Variant(std::int32_t{1}) : v)) return found->sheetName();
  throw com::ComError(static_cast<com::HRESULT>(kObjectErrorBase + 669), std::string("{Rorur8}.{ExcelHelper}.{") + member + "}",
                      (v.IsNull() ? std::string() : v.ToString()) + " is not a valid Sheet Name");  // Null joins as no text
}

// Column and row count from 1 here: column 3, row 5 on sheet Data gives "Data!C5". The sheet name
// goes in as it stands, without quotes.
std::string ExcelHelper::ConvertColRowToRef(std::int16_t columnNumber, std::int16_t rowNumber,
                                            const com::Variant& sheet) const {
  const std::string prefix = sheet.IsMissing() ? "" : SheetName(sheet, "ConvertColRowToRef") + "!";
  return prefix + ColumnLetters(columnNumber) + std::to_string(rowNumber);
}

std::string ExcelHelper::ConvertColRowToAreaRef(std::int16_t columnFrom, std::int16_t rowFrom, std::int16_t columnTo,
                                                std::int16_t rowTo, const com::Variant& sheetFrom,
                                                const com::Variant& sheetTo) const {
  std::string prefix;
  if (!sheetFrom.IsMissing()) prefix = SheetName(sheetFrom, "ConvertColRowToAreaRef");
  // The colon is added only after a first sheet: Jan and Mar give "Jan:Mar!A1:B2", while Mar alone
  // as the second sheet gives "Mar!A1:B2".
  if (!sheetTo.IsMissing()) prefix += (prefix.empty() ? "" : ":") + SheetName(sheetTo, "ConvertColRowToAreaRef");
  if (!prefix.empty()) prefix += "!";
  return prefix + ColumnLetters(columnFrom) + std::to_string(rowFrom) + ":" + ColumnLetters(columnTo) + std::to_string(rowTo);
}

com::ComPtr<ExternSheet> ExcelWorkbook::ExternSheetTable() { return com::MakeObject<ExternSheet>(com::ComPtr<ExcelWorkbook>(this)); }

// The index is handed back through the second argument as a 16-bit integer. A negative one, which
// AddEntry takes as an unknown name, is passed on without an error.
void ExternSheet::SheetNameToIndex(const std::string& sheetName, com::Variant& sheetIndex) const {
  sheetIndex = com::Variant(static_cast<std::int16_t>(book_->FindSheetIndex(sheetName)));
}

// An empty second name means a range of one sheet, from and to the same index. If either name is
// unknown the workbook reports it, no entry is added and 0 is returned.
std::int16_t ExternSheet::AddEntry(const std::string& fromSheet, const std::string& toSheet) {
  const std::int32_t from = book_->FindSheetIndex(fromSheet);
  const std::int32_t to = toSheet.empty() ? from : book_->FindSheetIndex(toSheet);
  if (from < 0 || to < 0) {
    book_->Report("Invalid Sheet Name", "Error");
    return 0;
  }
  return static_cast<std::int16_t>(book_->AddEntry(static_cast<std::uint16_t>(from), static_cast<std::uint16_t>(to)));
}

// Built from the workbook's list at the time of the call, so entries added later are not in bytes
// already returned.
Bytes ExternSheet::Serialize() const { return ExternSheetRecord{book_->externSheets_}.Serialize(); }

const com::DispatchTable& ExternSheet::Table() const {
  using S = ExternSheet;
  static const auto table = com::DispatchTable::Build<S>("ExternSheet")
      .Method("SheetNameToIndex", &S::SheetNameToIndex)
      .Method("AddEntry", &S::AddEntry)
      .Done();
  return table;
}

// Asks for the value's type first, with no data buffer, and then reads it with the call for that
// type. Only REG_SZ and REG_DWORD are returned; a missing key or value, or another type, gives
// Empty. A DWORD comes back signed, so 0xFFFFFFFF is -1.
com::Variant Registry::GetKeyValue(std::uint32_t keyRoot, const std::string& keyName, const std::string& subKeyRef) {
  win::ScopedKey key;
  if (win::RegOpenKeyEx(static_cast<win::HKEY>(keyRoot), keyName, 0, win::KEY_READ, key.Out()) != 0) return {};
  win::DWORD type = 0, size = 0;
  if (win::RegQueryValueEx(key.Get(), subKeyRef, &type, nullptr, &size) != 0) return {};
  if (type == win::REG_SZ) {
    if (auto text = win::RegGetString(key.Get(), subKeyRef)) return com::Variant(*text);
  } else if (type == win::REG_DWORD) {
    if (auto n = win::RegGetDword(key.Get(), subKeyRef)) return com::Variant(static_cast<std::int32_t>(*n));
  }
  return {};
}

std::string SpreadsheetCommand() {
  const auto root = static_cast<std::uint32_t>(win::HKEY_CLASSES_ROOT);
  // A value that is missing or not a string becomes empty text, which is what the chain below
  // tests for.
  auto text = [&](const std::string& key) {
    const com::Variant v = Registry::GetKeyValue(root, key, "");
    return v.IsString() ? v.RawString() : std::string();
  };
  // Goes from the program's current version to its class id and then to the server command. An
  // empty answer at any step ends the chain and leads to the fixed class id below, whose own
  // answer may be empty too.
  if (const std::string version = text("EXCEL.Application\\CurVer"); !version.empty())
    if (const std::string clsid = text(version + "\\CLSID"); !clsid.empty())
      if (std::string server = text("CLSID\\" + clsid + "\\LocalServer"); !server.empty()) return server;
  return text("CLSID\\{00020820-0000-0000-C000-000000000046}\\LocalServer");
}

std::vector<std::string> SplitCommandLine(std::string_view line) { return files::SplitCommandLine(line); }

const com::DispatchTable& ExcelHelper::Table() const {
  using S = ExcelHelper;
  static const auto table = com::DispatchTable::Build<S>("ExcelHelper")
      .Method("ConvertColRowToRef", &S::ConvertColRowToRef)
      .Method("ConvertColRowToAreaRef", &S::ConvertColRowToAreaRef)
      .Done();
  return table;
}

}  // namespace kxbiff
