// Client record sets built from rows read outside the engines (see client_recordset.h).
#include "ado/client_recordset.h"

#include "engine.h"

namespace ado {

// Moves the caller's names and values into a ResultSet, then attaches it with a null connection,
// so the static, read-only record set depends on no engine.
com::ComPtr<Recordset> MakeClientRecordset(std::vector<ClientColumn> columns, std::vector<com::Variant> cells,
                                           std::string source) {
  detail::ResultSet rows;
  for (auto& c : columns) {
    detail::ColumnInfo info;
    info.name = std::move(c.name);
    info.type = c.type;
    info.definedSize = c.definedSize;
    info.typed = true;
    rows.columns.push_back(std::move(info));
  }
  const std::size_t width = rows.columns.size();
  // Cells lie row after row, so a trailing partial row is cut off: 3 columns and 7 cells give 2
  // rows and 6 cells. No columns means no rows, without dividing by zero.
  rows.rows = width ? cells.size() / width : 0;
  cells.resize(rows.rows * width);
  for (auto& v : cells) rows.cells.push_back(std::move(v));
  auto rs = com::MakeObject<Recordset>();
  rs->SetCursorLocation(adUseClient);
  rs->Attach(nullptr, std::move(rows), std::move(source), adOpenStatic, adLockReadOnly);
  return rs;
}

}  // namespace ado
