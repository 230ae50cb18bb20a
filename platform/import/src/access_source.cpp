// Access databases (.mdb, .accdb) through mdbtools' libmdb, which reads Jet 3, Jet 4 and ACE
// files without the Jet engine. The catalogue lists the tables (Access's own ones as
// "SYSTEM TABLE" or "ACCESS TABLE"); a table's values come back typed by their columns.
// libmdb answers every value as text; the columns' types turn it back into numbers, dates and
// Booleans. Binary (OLE object) columns read as Null.
// glib first: mdbtools.h includes it inside extern "C", where its C++ parts cannot stand.
#include <glib.h>
#include <mdbtools.h>

#include <cstdlib>
#include <filesystem>

#include "com/convert.h"
#include "com/strings.h"
#include "errors.h"
#include "files/path.h"
#include "readers.h"

namespace imports::detail {

namespace {


// Gives the declared column type only; the values come from ValueOf, which returns byte and
// integer columns alike as 32-bit integers. Both switch on the same libmdb types, so a change to
// one usually needs the other.
ado::DataTypeEnum TypeOf(int mdbType) {
  switch (mdbType) {
    case MDB_BOOL: return ado::adBoolean;
    case MDB_BYTE: return ado::adUnsignedTinyInt;
    case MDB_INT: return ado::adSmallInt;
    case MDB_LONGINT: return ado::adInteger;
    case MDB_MONEY: return ado::adCurrency;
    case MDB_FLOAT: return ado::adSingle;
    case MDB_DOUBLE:
    case MDB_NUMERIC: return ado::adDouble;
    case MDB_DATETIME: return ado::adDate;
    case MDB_MEMO: return ado::adLongVarWChar;
    case MDB_BINARY:
    case MDB_OLE: return ado::adLongVarBinary;
    default: return ado::adVarWChar;
  }
}

com::Variant ValueOf(int mdbType, const char* text, int length) {
  // A length of 0 is how an empty field arrives, so a zero-length text also comes out as Null.
  if (length <= 0 || !text) return com::Variant::Null();
  const std::string s(text, static_cast<std::size_t>(length));
  switch (mdbType) {
    // The constructor asks libmdb for Booleans as numbers, hence "1"; the word is accepted too.
    case MDB_BOOL: return com::Variant(s == "1" || com::EqualsNoCase(s, "true"));
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT: return com::Variant(static_cast<std::int32_t>(std::strtol(s.c_str(), nullptr, 10)));
    case MDB_MONEY: {
      com::Variant out;
      // An amount that cannot be converted to currency becomes Null instead of stopping the whole
      // read.
      return com::VariantChangeType(out, com::Variant(std::strtod(s.c_str(), nullptr)), com::VT_CY) == com::S_OK
                 ? out
                 : com::Variant::Null();
    }
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_NUMERIC: return com::Variant(std::strtod(s.c_str(), nullptr));
    case MDB_DATETIME: {
      double days = 0;
      return com::ParseDate(s, days) ? com::Variant::FromDate(days) : com::Variant::Null();
    }
    case MDB_BINARY:
    case MDB_OLE: return com::Variant::Null();
    default: return com::Variant(s);
  }
}

// Owns the libmdb handle. The catalogue is read once, in the constructor, and both Catalog and
// Read walk that list; its entries belong to the handle and must not be used after it is closed.
class AccessFile : public Source {
 public:
  explicit AccessFile(std::string path) : path_(std::move(path)) {
    std::error_code ec;
    const std::string native = files::NativePath(path_).string();
    // Checked before opening, so a missing file and a damaged one raise different errors.
    if (!std::filesystem::is_regular_file(native, ec)) RaiseNoSuchFile(path_);
    mdb_ = mdb_open(native.c_str(), MDB_NOFLAGS);
    if (!mdb_) RaiseDamaged(path_, "not an Access database");
    // ValueOf parses dates from this text; with the year first, day and month cannot be mistaken
    // for each other.
    mdb_set_date_fmt(mdb_, "%Y-%m-%d %H:%M:%S");
    mdb_set_boolean_fmt_numbers(mdb_);
    if (!mdb_read_catalog(mdb_, MDB_TABLE)) {
      // The destructor does not run when a constructor throws, so the handle has to be closed by
      // hand here.
      mdb_close(mdb_);
      mdb_ = nullptr;
      RaiseDamaged(path_, "no catalogue");
    }
  }
  ~AccessFile() override {
    if (mdb_) mdb_close(mdb_);
  }

  std::vector<CatalogEntry> Catalog() override {
    std::vector<CatalogEntry> out;
    for (unsigned i = 0; i < mdb_->num_catalog; ++i) {
      auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb_->catalog, i));
      if (e->object_type != MDB_TABLE) continue;
      std::string name = e->object_name;
      const char* type = "TABLE";
      // MSysAccessObjects is listed as "ACCESS TABLE" and MSysObjects as "SYSTEM TABLE".
      if (mdb_is_system_table(e) || name.starts_with("MSys"))
        type = name.starts_with("MSysAccess") || name.starts_with("MSysNav") ? "ACCESS TABLE" : "SYSTEM TABLE";
      out.push_back({std::move(name), type});
    }
    return out;
  }

  TableData Read(std::string_view table) override {
    MdbCatalogEntry* entry = nullptr;
    // The first table whose name matches, ignoring case, ends the search.
    for (unsigned i = 0; i < mdb_->num_catalog && !entry; ++i) {
      auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb_->catalog, i));
      if (e->object_type == MDB_TABLE && com::EqualsNoCase(e->object_name, table)) entry = e;
    }
    if (!entry) RaiseNoSuchTable(table);
    MdbTableDef* def = mdb_read_table(entry);
    if (!def) RaiseDamaged(path_, "table " + std::string(table));
    // Frees the definition on return and also when something below throws.
    struct Free {
      MdbTableDef* t;
      ~Free() { mdb_free_tabledef(t); }
    } freeDef{def};
    // Fills def->columns, which the binding loop reads; the rewind then puts the row cursor before
    // the first row.
    mdb_read_columns(def);
    mdb_rewind_table(def);
    const std::size_t width = def->num_cols;
    TableData out;
    // libmdb keeps the addresses bound below and writes through them on each fetch, so `buffers`
    // and `lengths` get their full size here and must not be resized until the last row is read.
    std::vector<std::vector<char>> buffers(width, std::vector<char>(mdb_->bind_size + 1));
    std::vector<int> lengths(width, 0), types(width, 0);
    for (std::size_t c = 0; c < width; ++c) {
      auto* col = static_cast<MdbColumn*>(g_ptr_array_index(def->columns, c));
      types[c] = col->col_type;
      ado::ClientColumn cc;
      cc.name = col->name;
      cc.type = TypeOf(col->col_type);
      cc.definedSize = col->col_type == MDB_TEXT ? col->col_size / 2 : col->col_size;
      out.columns.push_back(std::move(cc));
      // libmdb counts columns from 1, so index 0 binds as column 1.
      mdb_bind_column(def, static_cast<int>(c) + 1, buffers[c].data(), &lengths[c]);
    }
    // Each fetch overwrites the buffers, so the values are copied out before the next one. Cells
    // follow row by row: with 3 columns, row 2, column 1 (both from 0) is cell 2 * 3 + 1 = 7.
    while (mdb_fetch_row(def))
      for (std::size_t c = 0; c < width; ++c) out.cells.push_back(ValueOf(types[c], buffers[c].data(), lengths[c]));
    return out;
  }

 private:
  std::string path_;
  MdbHandle* mdb_ = nullptr;
};

}  // namespace

// The file is opened and its catalogue read before this returns, so a missing or damaged file
// raises here and not at the first Read.
std::unique_ptr<Source> OpenAccess(std::string path) {
  return std::make_unique<AccessFile>(std::move(path));
}

}  // namespace imports::detail
