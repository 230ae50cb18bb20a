// Record sets of rows this program read itself (a workbook, a text file, an Access file read
// without the Jet engine): client-side, read-only and attached to no connection, exactly as a
// record set opened on a connection and then detached from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ado/constants.h"
#include "ado/recordset.h"
#include "com/variant.h"

namespace ado {

struct ClientColumn {
  std::string name;
  DataTypeEnum type = adVarWChar;
  std::int32_t definedSize = 255;
};

// `cells` holds the rows one after another, columns.size() values each. `source` is what
// the record set's Source answers (the statement it stands for).
com::ComPtr<Recordset> MakeClientRecordset(std::vector<ClientColumn> columns, std::vector<com::Variant> cells,
                                           std::string source);

}  // namespace ado
