// Import sources: files a user imports from, read the way the Jet and ACE providers would read
// them for a connection string: an Access database (.mdb, .accdb, through mdbtools' libmdb),
// an Excel workbook (.xls through freexl, .xlsx from its XML parts), or a folder of delimited
// text files (our own reader). A source answers its catalogue (tables, worksheets) and runs
// the one statement form the import pages use,
//   Select [Top n] [column]|* FROM [table][ GROUP BY [column]]
// returning a disconnected, read-only client record set of the ADO layer.
//
// Failures raise com::ComError as the provider reports them: the file or table missing, a
// provider that is not known, a damaged file.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ado/client_recordset.h"
#include "com/variant.h"

namespace imports {

// One entry of the catalogue, as ADOX lists it: Type is "TABLE", "SYSTEM TABLE",
// "ACCESS TABLE" or "VIEW". Worksheets are named as the Excel driver names them: "Sheet1$",
// or "'My Sheet$'" when the name holds characters other than letters, digits and "_".
struct CatalogEntry {
  std::string name;
  std::string type;
};

// The rows of one table: `cells` row after row, columns.size() values each.
struct TableData {
  std::vector<ado::ClientColumn> columns;
  std::vector<com::Variant> cells;
  std::size_t rows() const { return columns.empty() ? 0 : cells.size() / columns.size(); }
};

class Source {
 public:
  virtual ~Source() = default;
  virtual std::vector<CatalogEntry> Catalog() = 0;
  // The whole table by the name the statement uses (a worksheet as "Sheet1$").
  virtual TableData Read(std::string_view table) = 0;
};

// Opens the source a connection string names. Raises for an empty string, an unknown
// provider or a file that cannot be read.
std::unique_ptr<Source> OpenSource(std::string_view connectionString);

// Runs the statement on the source.
com::ComPtr<ado::Recordset> Query(Source& source, std::string_view statement);

// The error a provider gives for a table it does not have.
[[noreturn]] void RaiseNoSuchTable(std::string_view table);

}  // namespace imports
