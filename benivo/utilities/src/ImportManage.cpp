// ImportManage (see ImportManage.h). The connection strings are the providers' own, built by
// modModule with the file name quoted; the statement is the one form the import sources run.
#include "utilities/ImportManage.h"

#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "imports/source.h"
#include "procedures/accessors.h"
#include "procedures/win_functions.h"
#include "utilities/modModule.h"
#include "win/system.h"

namespace benivo {

namespace {

// Turns a source type, a file and a table name into a connection string and a Select statement,
// runs it, and opens the dialogs that choose import and configuration files. GetImportRS refuses
// unusable names first, then shapes the table expression for the source type, gets the connection
// string from modModule and runs the text made by ImportStatement. The dialog methods share the
// helpers for flags and starting folder and return what the dialog gives. The object itself keeps
// no state between calls.
constexpr const char* kConfigFilter = "Benivo Import Configuration Files (*.bic)|*.bic";
constexpr std::int32_t kDialogFlags = 1030;
// This is 1030 with 4096 added, so the two sets differ only in the demand that the file exists.
constexpr std::int32_t kMustExistFlags = 5126;

// 5126 only when MustExist equals True (-1); False, 0, Null and anything else give 1030.
std::int32_t FlagsFor(const com::Variant& mustExist) {
  const com::Variant& v = mustExist.Deref();
  if (v.IsMissing() || v.IsNull() || v.IsEmpty()) return kDialogFlags;
  try {
    // The test is for equality, not for truth: -1 asks for an existing file, while 1 gives 1030.
    return v.ToDouble() == -1.0 ? kMustExistFlags : kDialogFlags;
  } catch (const com::ComError&) {
    // A value that cannot be read as a number counts as not asked for, so the dialog still opens.
    return kDialogFlags;
  }
}

// A missing or Null path becomes an empty text. The caller's variable is only read; the chosen
// path comes back as the method's result, not through currentPath.
com::Variant Folder(const com::Variant& currentPath) {
  return currentPath.IsMissing() || currentPath.IsNull() ? com::Variant(std::string()) : com::Variant(currentPath.ToString());
}

// Names are placed between square brackets in the statement, where a "]" would end the name early
// and let its rest be read as SQL. So "a]b" raises 1717, while "a[b" passes.
void RefuseBracket(const std::string& kind, const std::string& name) {
  if (name.find(']') != std::string::npos)
    com::Raise(1717, "Provider.ImportManage.GetImportRS",
               "The " + kind + " name \"" + name + "\" cannot be read: names containing \"]\" are not supported.");
}

// The import working folder: the user's temporary folder for imports, as the provider handler
// gives it.
std::string ImportWorkingFolder() {
  auto app = RequireApplication();
  const std::string appDir = com::Get(app, "AppDir").ToString();
  return com::Call(com::Get(app, "Provider"), "GetWorkingDirectory", 3, appDir + "\\Data\\", "\\Import\\").ToString();
}

}  // namespace

// With "[Sheet1$]", "City", 10 and true the result is "Select Top 10 [City] FROM [Sheet1$] GROUP
// BY [City]". With no field, 0 and false it is "Select  * FROM [Sheet1$]"; the second space left
// by the absent Top part means nothing in SQL. The table expression must arrive already bracketed.
std::string ImportManage::ImportStatement(const std::string& tableExpression, const std::string& fieldName,
                                          std::int16_t previewCount, bool group) {
  const std::string top = previewCount != 0 ? "Top " + std::to_string(previewCount) : std::string();
  const std::string column = fieldName.empty() ? std::string("*") : "[" + fieldName + "]";
  // Grouping by the one selected column returns each of its values once. It needs a field name, as
  // the brackets are written around whatever fieldName holds.
  const std::string groupPart = group ? " GROUP BY [" + fieldName + "]" : std::string();
  return "Select " + top + " " + column + " FROM " + tableExpression + groupPart;
}

com::Variant ImportManage::GetObjectNames(std::int16_t sourceType, const std::string& filename) {
  return com::Variant(modModule::GetImportObjectNames(sourceType, filename));
}

std::string ImportManage::TextSourceFileName() {
  // Process 4321 gets "temp-import-4321.txt". The name stays the same for the life of the process,
  // so all text imports of one process use the same file.
  return "temp-import-" + std::to_string(win::GetCurrentProcessId()) + ".txt";
}

com::ComPtr<ado::Recordset> ImportManage::GetImportRS(std::int16_t sourceType, const std::string& filename,
                                                      const std::string& tableName, bool headers,
                                                      std::optional<std::string> fieldName,
                                                      std::optional<std::int16_t> previewCount,
                                                      std::optional<bool> group) {
  const std::string field = fieldName.value_or("");
  // Both names are tested before the host is asked for a folder or a source is opened. The table
  // name is tested for type 6 too, although the statement does not use it there.
  RefuseBracket("table", tableName);
  RefuseBracket("field", field);
  std::string table = tableName;
  std::string textFolder;
  switch (sourceType) {
    case 3:
    case 8: table = "[" + tableName + "]"; break;
    case 4:
    // The "$" that marks a worksheet is added here, so the caller passes the name without it:
    // "Sheet1" becomes "[Sheet1$]".
    case 7: table = "[" + tableName + "$]"; break;
    case 6:
      // A text source is read from the process's copy in the working folder, not under its own
      // name. The copy must be in place under TextSourceFileName when the statement runs.
      textFolder = ImportWorkingFolder();
      table = "[" + TextSourceFileName() + "]";
      break;
    default: break;
  }
  const std::string connection = modModule::ImportConnectionString(sourceType, filename, headers, textFolder);
  auto source = imports::OpenSource(connection);
  // An omitted count becomes 0, meaning all rows, and an omitted group becomes false.
  return imports::Query(*source, ImportStatement(table, field, previewCount.value_or(0), group.value_or(false)));
}

com::Variant ImportManage::FindImportConfigPath(const com::Variant& mustExist, com::Variant& currentPath) {
  return com::Variant(modFileBrowser::ShowOpenFileDialog(kConfigFilter, com::Variant("bic"), Folder(currentPath),
                                                         com::Variant(FlagsFor(mustExist)),
                                                         com::Variant("Choose Import Configuration File")));
}

com::Variant ImportManage::SaveImportConfig(const com::Variant& mustExist, com::Variant& currentPath) {
  return com::Variant(modFileBrowser::ShowSaveFileDialog(
      kConfigFilter, com::Variant("bic"), Folder(currentPath), com::Variant(FlagsFor(mustExist)),
      com::Variant("Save Import Configuration File"), com::Variant(std::string())));
}

com::Variant ImportManage::FindImportPath(const com::Variant& mustExist, const com::Variant& fileType,
                                          com::Variant& currentPath) {
  struct Choice {
    const char* type;
    const char* filter;
    const char* extension;
  };
  // Types are compared as whole lower-case words, so the entries must stay lower-case. "csv"
  // shares the filter of "txt" and also its default extension, "txt".
  static const Choice kChoices[] = {
      {"xls", "Microsoft Excel|*.XLS", "xls"},       {"xlsx", "Microsoft Excel|*.XLSX", "xlsx"},
      {"txt", "Text Files|*.TXT;*.CSV", "txt"},      {"csv", "Text Files|*.TXT;*.CSV", "txt"},
      {"mdb", "Microsoft Access|*.MDB", "mdb"},      {"accdb", "Microsoft Access|*.ACCDB", "accdb"},
      {"imf", "Benivo IMF Files|*.IMF", "imf"},
  };
  const std::string type =
      com::AsciiLower(fileType.IsMissing() || fileType.IsNull() ? std::string() : fileType.ToString());
  // Stays in force when fileType is missing, Null or not in the list; the default extension is
  // then empty. IMF files are offered only for the type "imf".
  std::string filter =
      "All Import File Types|*.TXT;*.XLS;*.XLSX;*.CSV;*.MDB;*.ACCDB|Text Files|*.TXT;*.CSV|Microsoft "
      "Excel|*.XLS;*.XLSX|Microsoft Access|*.MDB;*.ACCDB";
  std::string extension;
  for (const auto& c : kChoices)
    if (type == c.type) {
      filter = c.filter;
      extension = c.extension;
    }
  return com::Variant(modFileBrowser::ShowOpenFileDialog(filter, com::Variant(extension), Folder(currentPath),
                                                         com::Variant(FlagsFor(mustExist)),
                                                         com::Variant("Choose Import File")));
}

const com::DispatchTable& ImportManage::Table() const {
  static const auto table = com::DispatchTable::Build<ImportManage>("ImportManage")
      .Method("GetObjectNames", &ImportManage::GetObjectNames)
      .Method("GetImportRS", &ImportManage::GetImportRS)
      .Method("FindImportConfigPath", &ImportManage::FindImportConfigPath)
      .Method("SaveImportConfig", &ImportManage::SaveImportConfig)
      .Method("FindImportPath", &ImportManage::FindImportPath)
      .Done();
  return table;
}

}  // namespace benivo
