// Opening a source from a connection string, and the statement the import pages run on it
// (see source.h).
#include "imports/source.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "ado/connection_values.h"
#include "com/convert.h"
#include "com/error.h"
#include "com/fold.h"
#include "com/hresult.h"
#include "com/strings.h"
#include "errors.h"
#include "readers.h"

namespace imports {

namespace detail {

// Picks a reader for a connection string and runs one small form of SELECT on the source it
// returns. OpenSource checks the provider and data source, then lets Extended Properties decide
// between the Access, text and Excel readers. Query parses the statement, reads the whole named
// table from the source, reduces it to the wanted column or groups, cuts it to the TOP count and
// hands the result over as a client record set. Failures leave as ComError with the codes and
// wording of the Jet provider, apart from an unknown provider, which is reported under
// ADODB.Connection.
void RaiseProvider(std::string description) { throw com::ComError(com::E_FAIL, kProviderSource, std::move(description)); }

void RaiseNoSuchFile(std::string_view path) { RaiseProvider("Could not find file '" + std::string(path) + "'."); }

void RaiseDamaged(std::string_view path, std::string_view what) {
  std::string text = "The file '" + std::string(path) + "' cannot be read: it is damaged or not in the expected format";
  if (!what.empty()) text += " (" + std::string(what) + ")";
  RaiseProvider(text + ".");
}

}  // namespace detail

namespace {

using detail::RaiseProvider;

// The code tells the failures apart: kNoTable for an object that is not found, kNoValue for an
// unknown column name, kSyntax for a statement that does not parse or groups in a way that is
// refused.
constexpr com::HRESULT kNoTable = static_cast<com::HRESULT>(0x80040E37);
constexpr com::HRESULT kNoValue = static_cast<com::HRESULT>(0x80040E10);
constexpr com::HRESULT kSyntax = static_cast<com::HRESULT>(0x80040E14);

bool IsJet(std::string_view p) { return com::EqualsNoCase(p, "Microsoft.Jet.OLEDB.4.0"); }
bool IsAce(std::string_view p) { return com::EqualsNoCase(p, "Microsoft.ACE.OLEDB.12.0"); }

std::string Trim(std::string_view s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  return std::string(s.substr(b, s.find_last_not_of(" \t") - b + 1));
}

// The items of Extended Properties: "Excel 8.0;IMEX=1;HDR=Yes" gives the kind ("excel 8.0")
// and the pairs.
struct Extended {
  std::string kind;
  // Headers stay on unless HDR is exactly "No", in any case; another value, or no HDR, leaves the
  // first row as names.
  bool headers = true;
};
Extended ParseExtended(std::string_view text) {
  Extended e;
  std::size_t start = 0;
  // In "Excel 8.0;IMEX=1;HDR=Yes" the items start at 0, 10 and 17; the last one ends at the text's
  // length, 24, so start becomes 25 and the loop stops.
  while (start <= text.size()) {
    std::size_t end = text.find(';', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string item = Trim(text.substr(start, end - start));
    const auto eq = item.find('=');
    // The first item without "=" is the kind and later ones are ignored. It is lowered here
    // because OpenSource compares it with lower-case literals.
    if (!item.empty() && eq == std::string::npos && e.kind.empty()) e.kind = com::AsciiLower(item);
    else if (eq != std::string::npos && com::EqualsNoCase(Trim(item.substr(0, eq)), "HDR"))
      e.headers = !com::EqualsNoCase(Trim(item.substr(eq + 1)), "No");
    start = end + 1;
  }
  return e;
}

}  // namespace

void RaiseNoSuchTable(std::string_view table) {
  throw com::ComError(kNoTable, detail::kProviderSource,
                      "The Microsoft Jet database engine could not find the object '" + std::string(table) +
                          "'. Make sure the object exists and that you spell its name and the path name correctly.");
}

std::unique_ptr<Source> OpenSource(std::string_view connectionString) {
  if (Trim(connectionString).empty())
    RaiseProvider("The connection string is empty: the source type and the file's extension do not match.");
  const std::string provider = ado::ConnectionStringValue(connectionString, "Provider").value_or("");
  if (!IsJet(provider) && !IsAce(provider))
    throw com::ComError(static_cast<com::HRESULT>(0x800A0E7A), "ADODB.Connection",
                        "Provider cannot be found. It may not be properly installed.");
  const std::string dataSource = ado::ConnectionStringValue(connectionString, "Data Source").value_or("");
  if (dataSource.empty()) RaiseProvider("Could not find file ''.");
  const auto extended = ado::ConnectionStringValue(connectionString, "Extended Properties");
  // The mere presence of Extended Properties matters: without it the file is opened as an Access
  // database, and with it an unknown or empty kind ends in the ISAM error below.
  if (!extended) return detail::OpenAccess(dataSource);
  const Extended e = ParseExtended(*extended);
  if (e.kind == "text") return detail::OpenTextFolder(dataSource);
  if (e.kind == "excel 8.0") return detail::OpenXls(dataSource, e.headers);
  // This kind needs the ACE provider; with Jet it falls through to the same error as an unknown
  // kind.
  if (e.kind == "excel 12.0 xml" && IsAce(provider)) return detail::OpenXlsx(dataSource, e.headers);
  RaiseProvider("Could not find installable ISAM.");
}

// ---- the statement ----

namespace {

struct Statement {
  std::size_t top = 0;  // 0: every row
  std::string column;   // empty: "*"
  std::string table;
  std::string groupBy;
  bool grouped = false;
};

// Reads SELECT [TOP n] * or one column FROM table [GROUP BY column] from left to right without
// backtracking. The position i_ never passes the end of the text, which the subtraction in
// TryKeyword relies on.
class Parser {
 public:
  explicit Parser(std::string_view text) : s_(text) {}
  Statement Parse() {
    Statement st;
    Keyword("select");
    // TOP is tried before the column, so a column of that name has to be written [top].
    if (TryKeyword("top")) {
      Space();
      std::size_t start = i_;
      while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) ++i_;
      if (start == i_) Fail();
      st.top = std::stoul(std::string(s_.substr(start, i_ - start)));
    }
    Space();
    if (i_ < s_.size() && s_[i_] == '*') ++i_;
    else st.column = Identifier();
    Keyword("from");
    Space();
    st.table = Identifier();
    Space();
    if (TryKeyword("group")) {
      Keyword("by");
      Space();
      st.groupBy = Identifier();
      st.grouped = true;
      Space();
    }
    // Whatever is left over is a syntax error, so WHERE, ORDER BY or a closing semicolon is
    // refused rather than ignored.
    if (i_ != s_.size()) Fail();
    return st;
  }

 private:
  void Space() {
    while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
  }
  // Leading space is consumed even when the word does not match; the word itself is consumed only
  // on a match.
  bool TryKeyword(std::string_view word) {
    Space();
    if (s_.size() - i_ < word.size() || !com::EqualsNoCase(s_.substr(i_, word.size()), word)) return false;
    const std::size_t after = i_ + word.size();
    // The word must end here, so "topic" is not read as TOP, while "from[Sheet1$]" is accepted
    // without a space.
    if (after < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[after])) || s_[after] == '_')) return false;
    i_ = after;
    return true;
  }
  void Keyword(std::string_view word) {
    if (!TryKeyword(word)) Fail();
  }
  // "[any text but ]]", or a plain name of letters, digits and "_".
  std::string Identifier() {
    if (i_ < s_.size() && s_[i_] == '[') {
      // The name runs to the first "]" and may not be empty. Names such as Sheet1$ or people.csv
      // need the brackets, since a plain name stops at "$" or ".".
      const auto close = s_.find(']', i_ + 1);
      if (close == std::string_view::npos || close == i_ + 1) Fail();
      std::string name(s_.substr(i_ + 1, close - i_ - 1));
      i_ = close + 1;
      return name;
    }
    const std::size_t start = i_;
    while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_')) ++i_;
    if (start == i_) Fail();
    return std::string(s_.substr(start, i_ - start));
  }
  [[noreturn]] void Fail() {
    throw com::ComError(kSyntax, detail::kProviderSource, "Syntax error in query. Incomplete query clause.");
  }

  // This is only a view, so the statement's text must outlive the parser; the parsed Statement
  // holds its own strings.
  std::string_view s_;
  std::size_t i_ = 0;
};

// Case is ignored, and where two columns share a name the first one wins.
std::size_t ColumnIndex(const TableData& t, std::string_view name) {
  for (std::size_t i = 0; i < t.columns.size(); ++i)
    if (com::EqualsNoCase(t.columns[i].name, name)) return i;
  throw com::ComError(kNoValue, detail::kProviderSource, "No value given for one or more required parameters.");
}

}  // namespace

com::ComPtr<ado::Recordset> Query(Source& source, std::string_view statement) {
  const Statement st = Parser(statement).Parse();
  TableData data = source.Read(st.table);
  // Both sizes are taken before the cells and columns are moved out of data below.
  const std::size_t width = data.columns.size();
  const std::size_t rows = data.rows();
  std::vector<ado::ClientColumn> columns;
  std::vector<com::Variant> cells;
  if (st.grouped) {
    if (st.column.empty())
      throw com::ComError(kSyntax, detail::kProviderSource, "Cannot group on fields selected with '*'.");
    const std::size_t g = ColumnIndex(data, st.groupBy);
    // Positions are compared, not spellings, so "Name" and [NAME] count as the same column.
    if (ColumnIndex(data, st.column) != g)
      throw com::ComError(kSyntax, detail::kProviderSource,
                          "You tried to execute a query that does not include the specified expression '" +
                              st.column + "' as part of an aggregate function.");
    // One row per distinct value, in ascending order (Null first). Texts come in the program's
    // text order, the one the databases and record sets sort in ("Ó" among the O's), and group
    // without regard to case; other values compare as the automation comparison has them.
    std::vector<com::Variant> values;
    values.reserve(rows);
    for (std::size_t r = 0; r < rows; ++r) values.push_back(std::move(data.cells[r * width + g]));
    // Null sorts before every value and equals another Null, so all Nulls fall into one group.
    auto less = [](const com::Variant& a, const com::Variant& b) {
      if (a.IsNull() || b.IsNull()) return a.IsNull() && !b.IsNull();
      const com::Variant &x = a.Deref(), &y = b.Deref();
      if (x.vt() == com::VT_BSTR && y.vt() == com::VT_BSTR) return com::CompareTextOrder(x.RawString(), y.RawString()) < 0;
      return com::VarCompare(a, b, true) == com::VARCMP_LT;
    };
    // The sort is stable, so among texts that differ only in case the one that came first in the
    // table is kept.
    std::stable_sort(values.begin(), values.end(), less);
    // Equal values are now neighbours, so comparing with the last one kept is enough: "b", "A",
    // "a", Null sorts to Null, "A", "a", "b" and yields Null, "A", "b".
    for (auto& v : values)
      if (cells.empty() || less(cells.back(), v)) cells.push_back(std::move(v));
    columns.push_back(data.columns[g]);
  } else if (!st.column.empty()) {
    const std::size_t c = ColumnIndex(data, st.column);
    cells.reserve(rows);
    // Cells lie row after row: with 3 columns, column 1 of row 2 is cell 2 * 3 + 1 = 7.
    for (std::size_t r = 0; r < rows; ++r) cells.push_back(std::move(data.cells[r * width + c]));
    columns.push_back(data.columns[c]);
  } else {
    columns = std::move(data.columns);
    cells = std::move(data.cells);
  }
  // TOP counts rows of the result, so with GROUP BY it limits the groups. TOP 2 over 3 columns
  // keeps the first 6 cells.
  if (st.top && !columns.empty() && cells.size() > st.top * columns.size()) cells.resize(st.top * columns.size());
  return ado::MakeClientRecordset(std::move(columns), std::move(cells), std::string(statement));
}

}  // namespace imports
