// Excel 97-2003 workbooks (.xls) through freexl, which reads the workbook's sheets and cells
// (it cannot write them). Worksheets are tables; dates come as Date values; the used range
// starts at the first row and column that hold a value.
#include <freexl.h>

#include <filesystem>

#include "com/convert.h"
#include "com/strings.h"
#include "errors.h"
#include "files/path.h"
#include "readers.h"

namespace imports::detail {

namespace {

// Presents an .xls workbook as a source whose tables are its worksheets. The constructor opens the
// file and notes the sheet names, and the freexl handle stays open until the destructor. Read
// turns a table name back into a sheet name, finds its position, and ReadSheet copies the cells
// into a grid, cuts it down to the area holding values and passes it to TableFromGrid for typing.
// Each read changes the handle's active worksheet, so reads on one object share state and must not
// overlap.
class XlsBook : public Source {
 public:
  XlsBook(std::string path, bool headers) : path_(std::move(path)), headers_(headers) {
    std::error_code ec;
    const std::string native = files::NativePath(path_).string();
    if (!std::filesystem::is_regular_file(native, ec)) RaiseNoSuchFile(path_);
    if (freexl_open(native.c_str(), &handle_) != FREEXL_OK) {
      handle_ = nullptr;
      RaiseDamaged(path_);
    }
    unsigned int count = 0;
    freexl_get_info(handle_, FREEXL_BIFF_SHEET_COUNT, &count);
    for (unsigned short i = 0; i < count; ++i) {
      const char* name = nullptr;
      // A sheet whose name cannot be read still gets an empty entry, because a position in sheets_
      // is also the index given to freexl.
      if (freexl_get_worksheet_name(handle_, i, &name) == FREEXL_OK && name) sheets_.emplace_back(name);
      else sheets_.emplace_back();
    }
  }
  ~XlsBook() override {
    if (handle_) freexl_close(handle_);
  }

  std::vector<CatalogEntry> Catalog() override {
    std::vector<CatalogEntry> out;
    for (const auto& s : sheets_) out.push_back({WorksheetEntryName(s), "TABLE"});
    return out;
  }

  TableData Read(std::string_view table) override {
    std::string sheet;
    if (!SheetOfTable(table, sheet)) RaiseNoSuchTable(table);
    // Sheet names match without regard to case, and the first match is read.
    for (std::size_t i = 0; i < sheets_.size(); ++i)
      if (com::EqualsNoCase(sheets_[i], sheet)) return ReadSheet(static_cast<unsigned short>(i));
    RaiseNoSuchTable(table);
  }

 private:
  // The library hands dates over as text. Text that does not parse is kept as text, which makes
  // the whole column text in TableFromGrid.
  static com::Variant DateText(const char* text) {
    double days = 0;
    if (text && com::ParseDate(text, days)) return com::Variant::FromDate(days);
    return com::Variant(text ? text : "");
  }

  TableData ReadSheet(unsigned short index) {
    // The dimension and cell calls below work on the active worksheet, so it has to be selected
    // first.
    if (freexl_select_active_worksheet(handle_, index) != FREEXL_OK) RaiseDamaged(path_);
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(handle_, &rows, &cols) != FREEXL_OK) RaiseDamaged(path_);
    Grid grid(rows, std::vector<com::Variant>(cols, com::Variant::Null()));
    // minRow keeps SIZE_MAX until a value is found, which marks an empty sheet.
    std::size_t minRow = SIZE_MAX, minCol = SIZE_MAX, maxRow = 0, maxCol = 0;
    for (unsigned int r = 0; r < rows; ++r)
      for (unsigned short c = 0; c < cols; ++c) {
        FreeXL_CellValue v{};
        if (freexl_get_cell_value(handle_, r, c, &v) != FREEXL_OK) continue;
        com::Variant value;
        switch (v.type) {
          // Integers are widened to double, so whole and fractional numbers in a column are held
          // alike.
          case FREEXL_CELL_INT: value = com::Variant(static_cast<double>(v.value.int_value)); break;
          case FREEXL_CELL_DOUBLE: value = com::Variant(v.value.double_value); break;
          case FREEXL_CELL_TEXT:
          case FREEXL_CELL_SST_TEXT:
            // An empty text leaves value Empty, so it counts as no value and does not stretch the
            // used range.
            if (v.value.text_value && *v.value.text_value) value = com::Variant(std::string(v.value.text_value));
            break;
          case FREEXL_CELL_DATE:
          case FREEXL_CELL_DATETIME:
          case FREEXL_CELL_TIME: value = DateText(v.value.text_value); break;
          default: break;
        }
        if (value.IsEmpty()) continue;
        grid[r][c] = std::move(value);
        minRow = std::min<std::size_t>(minRow, r);
        maxRow = std::max<std::size_t>(maxRow, r);
        minCol = std::min<std::size_t>(minCol, c);
        maxCol = std::max<std::size_t>(maxCol, c);
      }
    Grid used;
    // With values only in B3:D5 the bounds are rows 2 to 4 and columns 1 to 3, giving a 3 by 3
    // grid whose first row, sheet row 3, supplies the headers. A sheet without values passes on an
    // empty grid and yields a table with no columns.
    if (minRow != SIZE_MAX)
      for (std::size_t r = minRow; r <= maxRow; ++r)
        used.emplace_back(std::make_move_iterator(grid[r].begin() + static_cast<std::ptrdiff_t>(minCol)),
                          std::make_move_iterator(grid[r].begin() + static_cast<std::ptrdiff_t>(maxCol + 1)));
    GridOptions options;
    options.headers = headers_;
    return TableFromGrid(std::move(used), options);
  }

  std::string path_;
  bool headers_;
  const void* handle_ = nullptr;
  std::vector<std::string> sheets_;
};

}  // namespace

std::unique_ptr<Source> OpenXls(std::string path, bool headers) { return std::make_unique<XlsBook>(std::move(path), headers); }

}  // namespace imports::detail
