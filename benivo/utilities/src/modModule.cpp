// The core's directly called procedures (see modModule.h).
#include "utilities/modModule.h"

#include "ado/connection_values.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "imports/source.h"
#include "procedures/accessors.h"
#include "procedures/common.h"
#include "win/system.h"

namespace benivo::modModule {

namespace {

// Raises error 91 when there is no document provider, so callers can use the result without a null
// test.
com::ComPtr<com::IDispatch> Document() {
  auto doc = modProvider::GetDocumentProvider();
  if (!doc) com::Raise(91, "Provider", "Object variable or With block variable not set");
  return doc;
}

// The leading blank lets the clause follow "SELECT settingValue", "SELECT *" or "DELETE" directly.
// The name goes through VToSQL as a string value instead of being joined in raw.
std::string WhereName(std::string_view name) {
  return " FROM INTERNAL_settings WHERE settingName=" + modCommon::VToSQL(com::Variant(name), icSTRING);
}

// Removes at most one character: "a$$" becomes "a$", and empty text stays empty.
std::string StripSuffix(std::string s, char c) {
  if (!s.empty() && s.back() == c) s.pop_back();
  return s;
}

}  // namespace

// False means that no row has this name. A row whose value is empty or Null gives true with empty
// text, so callers can tell an unset setting from a blank one.
bool GetDatabaseSetting(std::string_view name, std::string& value) {
  com::Variant rs = com::Call(Document(), "GetDataSet", "SELECT settingValue" + WhereName(name));
  // Closes the record set on both returns and when a read throws. The catch is required because an
  // exception leaving a destructor would end the program.
  struct Closer {
    com::Variant& rs;
    ~Closer() {
      try {
        com::Call(rs, "Close");
      } catch (const com::ComError&) {  // ignored on purpose: the value has been read
      }
    }
  } closer{rs};
  if (com::Get(rs, "EOF").ToBool()) {
    value.clear();
    return false;
  }
  try {
    value = com::Get(rs, "Collect", "settingValue").ToString();
  } catch (const com::ComError&) {
    value.clear();  // a value that does not read as text (Null) reads as empty
  }
  return true;
}

void PutDatabaseSetting(std::string_view name, std::string_view value) {
  com::Variant rs = com::Call(Document(), "GetDataSet", "SELECT *" + WhereName(name), 1 /*keyset*/, 3 /*optimistic*/);
  // Without a matching row a new one is added, and only then is the name written. Otherwise the
  // row the record set stands on is changed, so the value and Update lines below serve both cases.
  if (com::Get(rs, "EOF").ToBool()) {
    com::Call(rs, "AddNew");
    com::Put(rs, "Collect", "settingName", std::string(name));
  }
  com::Put(rs, "Collect", "settingValue", std::string(value));
  com::Call(rs, "Update");
  com::Call(rs, "Close");
}

void DeleteDatabaseSetting(std::string_view name) {
  com::Call(Document(), "Execute", "DELETE" + WhereName(name));
}

// Text without a dot is taken whole, so both "a.b.XLS" and "XLS" give "xls".
std::string ImportExtension(std::string_view filename) {
  const auto dot = filename.rfind('.');
  return com::AsciiLower(dot == std::string_view::npos ? filename : filename.substr(dot + 1));
}

// Empty text is the refusal: it is returned for an unknown type and for a file whose extension
// does not fit its type. Only the Excel types use the headers argument.
std::string ImportConnectionString(std::int16_t sourceType, std::string_view filename, std::optional<bool> headers,
                                   std::string_view textFolder) {
  const std::string ext = ImportExtension(filename);
  const std::string source = ado::QuoteConnectionValue(filename);
  // The value carries its own leading semicolon. Given headers end the properties as
  // "IMEX=1;HDR=Yes", while none leave "IMEX=1;" and the provider's own default.
  const std::string hdr = headers ? std::string(";HDR=") + (*headers ? "Yes" : "No") : std::string();
  switch (sourceType) {
    case 4:
      if (ext != "xls") return {};
      return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + source + ";Extended Properties=\"Excel 8.0;IMEX=1" +
             (headers ? hdr : ";") + "\"";
    case 7:
      if (ext != "xlsx") return {};
      return "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=" + source +
             ";Extended Properties=\"Excel 12.0 Xml;IMEX=1" + (headers ? hdr : ";") + "\"";
    case 3:
      if (ext != "mdb") return {};
      return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + source + ";User Id=admin;Password=";
    case 8:
      if (ext != "accdb") return {};
      return "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=" + source + ";Persist Security Info=False;";
    case 6:
      if (ext != "txt" && ext != "csv") return {};
      // For text the data source is the folder, and the file name serves only for the extension
      // check above.
      return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + ado::QuoteConnectionValue(textFolder) +
             ";Extended Properties=\"text;;FMT=Delimited;\";";
    default: return {};
  }
}

std::optional<std::string> ListedObjectName(const std::string& name, const std::string& type, bool access) {
  if (access) {
    if (type == "SYSTEM TABLE" || type == "ACCESS TABLE") return std::nullopt;
    return name;
  }
  if (type == "SYSTEM TABLE") return StripSuffix(name, '$');
  if (type != "TABLE") return std::nullopt;
  std::string n = name;
  if (!n.empty() && n.front() == '\'') n.erase(0, 1);
  // The closing quote must go before the "$", which stands inside the quotes: "'My Sheet$'"
  // becomes "My Sheet$'", then "My Sheet$", then "My Sheet".
  return StripSuffix(StripSuffix(n, '\''), '$');
}

std::string GetObjects(std::int16_t sourceType, std::string_view filename) {
  // The whole listing is inside the try, so a failure to open and a failure to read the catalogue
  // both reach the caller as error 777 with the first error's description.
  try {
    const std::string ext = ImportExtension(filename);
    // Type 6 (text) has no connection here: its string stays empty and opening fails.
    const std::string connection = sourceType == 6 ? std::string() : ImportConnectionString(sourceType, filename);
    auto source = imports::OpenSource(connection);
    std::string out;
    const bool access = ext == "mdb" || ext == "accdb";
    // The separator follows the last name too, as in "Sheet1::My Sheet::", so a caller that splits
    // on it gets an empty piece at the end.
    for (const auto& entry : source->Catalog())
      if (auto name = ListedObjectName(entry.name, entry.type, access)) out += *name + "::";
    return out;
  } catch (const com::ComError& e) {
    com::Raise(777, "GetObjects", e.description());
  }
}

std::string GetSpecialFolderPath(std::int32_t folderId, bool defaultPath) {
  if (folderId == kTemporaryFolder) {
    std::string temp = win::GetTempPath();
    if (temp.size() > 260) temp.resize(260);
    if (!temp.empty()) temp.pop_back();  // its final separator
    return temp;
  }
  std::string path;
  const com::HRESULT hr = win::SHGetFolderPath(win::NullWindow, folderId, path);
  // S_FALSE counts as success here: the folder id is valid although the folder itself may not
  // exist. Other results give empty text, not an error.
  if (hr != com::S_OK && hr != com::S_FALSE) return {};
  // Cuts at the first NUL. When there is none, find gives npos and the whole path is kept.
  return path.substr(0, path.find('\0'));
}

}  // namespace benivo::modModule
