// ImportManage: what the import pages use to open the file a user imports from. It lists the
// tables or worksheets of the file, reads rows of one (a preview, all rows, or the distinct
// values of a column) as a disconnected record set, and lets the user choose the import file
// or an import configuration file (".bic") with the system dialogs. Every read opens its own
// source and closes it before returning.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ado/recordset.h"
#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"

namespace benivo {

class ImportManage : public com::Object {
 public:
  com::Variant GetObjectNames(std::int16_t sourceType, const std::string& filename);
  // Table and field names containing "]" are refused before anything is opened.
  com::ComPtr<ado::Recordset> GetImportRS(std::int16_t sourceType, const std::string& filename,
                                          const std::string& tableName, bool headers,
                                          std::optional<std::string> fieldName, std::optional<std::int16_t> previewCount,
                                          std::optional<bool> group);
  com::Variant FindImportConfigPath(const com::Variant& mustExist, com::Variant& currentPath);
  com::Variant SaveImportConfig(const com::Variant& mustExist, com::Variant& currentPath);
  com::Variant FindImportPath(const com::Variant& mustExist, const com::Variant& fileType, com::Variant& currentPath);

  // The copy of a text source in the import working folder, which every program of the
  // installation shares: one name per program ("temp-import-<process>.txt"), so that programs
  // importing at the same time never read each other's rows.
  static std::string TextSourceFileName();

  // The statement GetImportRS runs, for the given table expression.
  static std::string ImportStatement(const std::string& tableExpression, const std::string& fieldName,
                                     std::int16_t previewCount, bool group);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Provider.ImportManage"; }
};

}  // namespace benivo
