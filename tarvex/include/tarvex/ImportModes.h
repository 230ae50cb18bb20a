// How far an import run goes, and the database type codes of the importer.
#pragma once

#include <cstdint>

namespace tarvex {

enum ImportModes : std::int32_t {
  importBindSources = 0,
  importCalculateRecords = 1,
  importConvertData = 2,
  importTransferData = 3,
};

// InDBType and OutDBType.
enum DatabaseType : std::int16_t {
  dbOther = 0,
  dbJet = 1,
  dbSqlServer = 2,
  dbExcel = 3,
  dbOutlook = 4,
};

}  // namespace tarvex
