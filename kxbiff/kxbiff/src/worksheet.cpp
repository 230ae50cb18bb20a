// The worksheet: its grid, display options and column entries, and its substream.
#include <algorithm>
#include <cmath>

#include "com/convert.h"
#include "com/safearray.h"
#include "com/strings.h"
#include "kxbiff/workbook.h"

namespace kxbiff {

namespace {
// "Object variable or With block variable not set": a member that asked for a row or cell
// which answered none.
constexpr std::int32_t kErrNoObject = 91;
}  // namespace

ExcelWorksheet::ExcelWorksheet(ExcelWorkbook* book, std::string name, std::uint16_t index)
    : book_(book), name_(std::move(name)), index_(index), printSetup_(com::MakeObject<ExcelPrintSetup>()),
      header_(com::MakeObject<ExcelHeader>()), footer_(com::MakeObject<ExcelFooter>()) {}

com::ComPtr<ExcelRow> ExcelWorksheet::GetRow(std::int32_t rowNumber) { return com::ComPtr<ExcelRow>(&RowAt(rowNumber)); }

void ExcelWorksheet::SetRowLimit(std::int32_t rows) { rowLimit_ = std::clamp(rows, std::int32_t{1}, kFormatRows); }

ExcelRow& ExcelWorksheet::RowAt(std::int32_t rowNumber) {
  const std::int32_t r = std::max(rowNumber - 1, 0);
  // Row numbers are 16-bit: one past the limit overflows, as the number itself would.
  if (r >= rowLimit_)
    throw BiffError(kErrOverflow, "Overflow: a sheet holds rows 1 to " + std::to_string(rowLimit_) + "; row " +
                                      std::to_string(rowNumber) + " cannot be added.");
  if (static_cast<std::size_t>(r) >= rows_.size())
    rows_.resize(std::max<std::size_t>(r + 1, std::min<std::size_t>(rows_.size() * 2, static_cast<std::size_t>(rowLimit_))));
  auto& slot = rows_[static_cast<std::size_t>(r)];
  if (!slot) {
    slot = com::MakeObject<ExcelRow>();
    slot->SetRowNumber(static_cast<std::uint32_t>(r));
    if (firstRow_ < 0 || firstRow_ > r) firstRow_ = r;
    if (lastRow_ < 0 || lastRow_ < r) lastRow_ = r;
    ++rowCount_;
  }
  return *slot;
}

namespace {
std::int32_t ColumnIndex(std::int32_t column) {
  const std::int32_t c = std::max(column - 1, 0);
  if (c >= kMaxColumns) throw BiffError(kErrSubscript, "A sheet has columns 1 to 256; column " + std::to_string(column) + " cannot be added.");
  return c;
}
}  // namespace

com::ComPtr<ExcelCell> ExcelWorksheet::NewCell(std::int32_t c, std::int32_t r) {
  auto cell = com::MakeObject<ExcelCell>();
  cell->SetWorkbook(book_);
  cell->SetSheetNumber(index_);
  cell->SetRow(r);
  cell->SetColumn(c);
  return cell;
}

// The row comes first: a column the sheet has not refuses the cell, and the row it was asked
// on is made all the same (it is written, empty, at the next save).
ExcelRow& ExcelWorksheet::MarkedRow(std::int32_t column, std::int32_t row, std::int32_t& c) {
  ExcelRow& r = RowFor(row);
  c = ColumnIndex(column);
  r.MarkColumn(c);
  if (firstColumn_ < 0 || firstColumn_ > c) firstColumn_ = c;
  if (lastColumn_ < 0 || lastColumn_ < c) lastColumn_ = c;
  return r;
}

ExcelCell& ExcelWorksheet::Place(std::int32_t column, std::int32_t row) {
  std::int32_t c = 0;
  ExcelRow& r = MarkedRow(column, row, c);
  if (ExcelCell* cell = r.Cell(c)) return *cell;
  auto cell = NewCell(c, r.RowNumber() - 1);
  ExcelCell& placed = *cell;
  r.SetCell(c, std::move(cell));
  return placed;
}

// A new cell replaces whatever stood at its place: the column is marked, the cell given its
// workbook, sheet and place, then its value (unless Empty) and style (when one is given). A
// value of no kind the writer knows is placed like any other; the save that meets it fails.
ExcelCell& ExcelWorksheet::PlaceNew(std::int32_t column, std::int32_t row, const com::Variant& value,
                                    const com::ComPtr<ExcelCellStyle>& style) {
  static const com::Variant empty;
  const com::Variant& v = value.IsMissing() ? empty : value.Deref();
  std::int32_t c = 0;
  ExcelRow& r = MarkedRow(column, row, c);
  auto cell = NewCell(c, r.RowNumber() - 1);
  if (!v.IsEmpty()) cell->SetValue(v);
  if (style) cell->SetStyle(style);
  ExcelCell& placed = *cell;
  r.SetCell(c, std::move(cell));
  return placed;
}

// A late-bound member traps its failures: the message names the member, and what was
// done before the failure stays done.
template <class F>
auto ExcelWorksheet::Trapped(const char* member, F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const com::ComError& e) {
    book_->Report(UnexpectedText(std::string("{Rorur8}.{ExcelWorksheet}.{") + member + "}", e), "Error");
    return decltype(f())();
  }
}

// Through the automation face the members reach their rows and cells as GetRow, GetCell and
// AddCell: each of these shows its own failure and answers no object, and the member that asked
// then fails on that missing object (91), with its own message where it traps. Called from C++,
// a failure raises at once.
ExcelRow& ExcelWorksheet::RowFor(std::int32_t row) {
  if (!lateBound_) return RowAt(row);
  if (ExcelRow* r = Trapped("GetRow", [&] { return &RowAt(row); })) return *r;
  com::Raise(kErrNoObject);
}

ExcelCell* ExcelWorksheet::CellAt(std::int32_t column, std::int32_t row) {
  if (!lateBound_) return &Place(column, row);
  return Trapped("GetCell", [&] { return &Place(column, row); });
}

ExcelCell* ExcelWorksheet::NewCellAt(std::int32_t column, std::int32_t row, const com::Variant& value,
                                     const com::ComPtr<ExcelCellStyle>& style) {
  if (!lateBound_) return &PlaceNew(column, row, value, style);
  return Trapped("AddCell", [&] { return &PlaceNew(column, row, value, style); });
}

ExcelCell& ExcelWorksheet::Present(ExcelCell* cell) {
  if (!cell) com::Raise(kErrNoObject);
  return *cell;
}

void ExcelWorksheet::PutCell(std::int32_t column, std::int32_t row, const com::Variant& value,
                             const com::ComPtr<ExcelCellStyle>& style) {
  PlaceNew(column, row, value, style);
}

com::ComPtr<ExcelCell> ExcelWorksheet::AddCell(std::int32_t column, std::int32_t row, const com::Variant& value,
                                               const com::ComPtr<ExcelCellStyle>& style) {
  return com::ComPtr<ExcelCell>(&PlaceNew(column, row, value, style));
}

com::ComPtr<ExcelCell> ExcelWorksheet::GetCell(std::int32_t column, std::int32_t row) {
  return com::ComPtr<ExcelCell>(&Place(column, row));
}

void ExcelWorksheet::AddCells(std::int32_t columnFrom, std::int32_t columnTo, std::int32_t row,
                              const com::ComPtr<ExcelCellStyle>& style, std::span<const com::Variant> values) {
  std::size_t k = 0;
  for (std::int32_t c = columnFrom; c <= columnTo && k < values.size(); ++c, ++k) PutCell(c, row, values[k], style);
}

namespace {
// Each element of a table with its column and row offsets: a one-dimensional array down one
// column, a two-dimensional one with its first index across; anything else has none. The
// indexes run from 0 to each dimension's upper bound whatever its lower bound, so an array
// that starts above 0 fails on its first element (9) and one that starts below 0 gives only
// its elements from 0 on.
template <class Put>
void ForEachTableCell(const com::Variant& array, Put put) {
  ArrayDescriptor d;
  if (!ReadArrayDescriptor(array, d)) return;
  const com::SafeArray* a = array.RawArray();
  auto upper = [&](int dimension) { return d.bounds[dimension].lowerBound + d.bounds[dimension].elements - 1; };
  if (d.dimensions == 1) {
    for (std::int32_t i = 0; i <= upper(0); ++i) put(0, i, a->Get({i}));
  } else if (d.dimensions == 2) {
    for (std::int32_t i = 0; i <= upper(0); ++i)
      for (std::int32_t j = 0; j <= upper(1); ++j) put(i, j, a->Get({i, j}));
  }
}
}  // namespace

void ExcelWorksheet::AddTable(std::int32_t column, std::int32_t row, const com::ComPtr<ExcelCellStyle>& style,
                              const com::Variant& array) {
  ForEachTableCell(array, [&](std::int32_t i, std::int32_t j, const com::Variant& v) {
    PutCell(column + i, row + j, v, style);
  });
}

void ExcelWorksheet::AutoAddTable(std::int32_t c, std::int32_t r, const com::Variant& style, const com::Variant& array) {
  LateBound late(*this);
  Trapped("AddTable", [&] {
    const auto s = StyleOf(style);
    ForEachTableCell(array, [&](std::int32_t i, std::int32_t j, const com::Variant& v) { NewCellAt(c + i, r + j, v, s); });
  });
}

com::ComPtr<ExcelRow> ExcelWorksheet::AutoGetRow(std::int32_t rowNumber) {
  LateBound late(*this);
  return Trapped("GetRow", [&] { return GetRow(rowNumber); });
}

com::ComPtr<ExcelCell> ExcelWorksheet::AutoGetCell(std::int32_t column, std::int32_t row) {
  LateBound late(*this);
  return com::ComPtr<ExcelCell>(CellAt(column, row));
}

void ExcelWorksheet::AutoMergeCells(std::int32_t firstColumn, std::int32_t firstRow, std::int32_t lastColumn,
                                    std::int32_t lastRow) {
  LateBound late(*this);
  Trapped("MergeCells", [&] { MergeCells(firstColumn, firstRow, lastColumn, lastRow); });
}

void ExcelWorksheet::AutoAddCells(std::int32_t from, std::int32_t to, std::int32_t row, const com::Variant& style,
                                  const com::Variant& values) {
  const com::SafeArray* a = values.IsArray() ? values.RawArray() : nullptr;
  if (!a || a->dims() != 1) return;
  LateBound late(*this);
  const auto s = StyleOf(style);
  for (std::int32_t c = from, k = 0; c <= to; ++c, ++k)
    if (k >= a->LBound(1) && k <= a->UBound(1)) NewCellAt(c, row, a->Get({k}), s);
}

void ExcelWorksheet::AddColumnFormulas(const std::string& fn, std::int32_t columnFrom, std::int32_t columnTo,
                                       std::int32_t sumFrom, std::int32_t sumTo, std::int32_t row,
                                       const com::ComPtr<ExcelCellStyle>& style) {
  for (std::int32_t n = columnFrom; n <= columnTo; ++n) {
    const std::string l = ColumnLetters(n);
    const com::Variant formula("=" + fn + "(" + l + std::to_string(sumFrom) + ":" + l + std::to_string(sumTo) + ")");
    NewCellAt(n, row, formula, style);
  }
}

void ExcelWorksheet::DeleteCells(std::int32_t firstColumn, std::int32_t firstRow, std::int32_t lastColumn,
                                 std::int32_t lastRow) {
  for (std::int32_t r = firstRow; r <= lastRow; ++r) {
    ExcelRow* row = &RowFor(r);
    for (std::int32_t c = firstColumn; c <= lastColumn; ++c) {
      if (c > kMaxColumns)
        throw BiffError(kErrSubscript, "A sheet has columns 1 to 256; column " + std::to_string(c) + " cannot be emptied.");
      row->RemoveCell(c);
    }
  }
}

void SheetProtection::SetPassword(const std::string& password) {
  protect_ = scenProtect_ = objProtect_ = 1;
  if (!password.empty()) verifier_ = PasswordVerifier(com::Utf8ToCp1252(password));
}

Bytes SheetProtection::WriteRecords() const {
  BinaryWriter w;
  Value16Record{sid::kProtect, protect_}.WriteTo(w);
  Value16Record{sid::kScenProtect, scenProtect_}.WriteTo(w);
  Value16Record{sid::kObjProtect, objProtect_}.WriteTo(w);
  Value16Record{sid::kPassword, verifier_}.WriteTo(w);
  return w.Take();
}

void MergedCell::Add(std::int32_t firstRow, std::int32_t lastRow, std::int32_t firstColumn, std::int32_t lastColumn) {
  auto z = [](std::int32_t v) { return static_cast<std::uint16_t>(std::max(v - 1, 0)); };
  record_.Ranges.push_back({z(firstRow), z(lastRow), z(firstColumn), z(lastColumn)});
}

void ExcelWorksheet::MergeCells(std::int32_t firstColumn, std::int32_t firstRow, std::int32_t lastColumn,
                                std::int32_t lastRow) {
  merged_.Add(firstRow, lastRow, firstColumn, lastColumn);
  ExcelCell* anchor = CellAt(firstColumn, firstRow);
  if (!anchor) return;
  const auto& a = anchor->Style()->Get();
  const std::int32_t top = a.top, left = a.left, bottom = a.bottom, right = a.right;
  for (std::int32_t c = firstColumn; c <= lastColumn; ++c)
    for (std::int32_t r = firstRow; r <= lastRow; ++r) {
      if (c == firstColumn && r == firstRow) continue;
      ExcelCell& cell = Present(NewCellAt(c, r, com::Variant()));
      // The edges repeat the anchor's outer lines, a side without a line too.
      if (c == firstColumn) cell.Style()->SetLeftLineStyle(left);
      if (c == lastColumn) cell.Style()->SetRightLineStyle(right);
      if (r == firstRow) cell.Style()->SetTopLineStyle(top);
      if (r == lastRow) cell.Style()->SetBottomLineStyle(bottom);
    }
}

void ExcelWorksheet::AddBorder(std::int32_t columnFrom, std::int32_t rowFrom, std::int32_t columnTo, std::int32_t rowTo,
                               std::int32_t borderStyle, std::int32_t borderColour) {
  for (std::int32_t c = columnFrom; c <= columnTo; ++c)
    for (std::int32_t r = rowFrom; r <= rowTo; ++r) {
      ExcelCell& cell = Present(CellAt(c, r));
      auto s = cell.Style()->Clone();
      s->SetBorderColour(0);
      s->SetBorderLineStyle(0);
      if (c == columnFrom) s->SetLeftLineStyle(borderStyle), s->SetLeftLineColour(borderColour);
      if (r == rowFrom) s->SetTopLineStyle(borderStyle), s->SetTopLineColour(borderColour);
      if (c == columnTo) s->SetRightLineStyle(borderStyle), s->SetRightLineColour(borderColour);
      if (r == rowTo) s->SetBottomLineStyle(borderStyle), s->SetBottomLineColour(borderColour);
      cell.SetStyle(s);
    }
}

void ExcelWorksheet::SetStyle(std::int32_t columnFrom, std::int32_t rowFrom, std::int32_t columnTo, std::int32_t rowTo,
                              const com::ComPtr<ExcelCellStyle>& style) {
  for (std::int32_t c = columnFrom; c <= columnTo; ++c)
    for (std::int32_t r = rowFrom; r <= rowTo; ++r) Present(CellAt(c, r)).SetStyle(style);
}

void ExcelWorksheet::SetColumnStyle(std::int32_t fromColumn, std::int32_t toColumn, std::int32_t characterWidth,
                                    const com::ComPtr<ExcelCellStyle>& style, bool hidden) {
  auto z = [](std::int32_t v) { return static_cast<std::uint16_t>(std::clamp(v, 1, kMaxColumns)); };
  // Without a style the entry carries the default cell XF 15, like rows and cells: the entries
  // below 15 are style XFs, and the file format lets a column entry (and the cells that take
  // their XF from it) name only a cell XF. The style is resolved now, by what the collected
  // styles hold at this call.
  const auto xf = static_cast<std::uint16_t>(style ? book_->XfIndexNow(*style) : 15);
  columns_.emplace_back().Init(z(fromColumn), z(toColumn), static_cast<std::uint16_t>(std::clamp(characterWidth, 0, 255)),
                               xf, hidden);
}

void ColInfo::Init(std::uint16_t firstColumn, std::uint16_t lastColumn, std::uint16_t characterWidth,
                   std::uint16_t xfIndex, bool hidden) {
  xfIndex_ = xfIndex;
  firstColumn_ = firstColumn;
  lastColumn_ = lastColumn;
  record_.Hidden = hidden;
  record_.FirstColumn = static_cast<std::uint16_t>(firstColumn - 1);
  record_.LastColumn = static_cast<std::uint16_t>(lastColumn - 1);
  record_.Width = characterWidth;
  record_.CellStyle = xfIndex;
}

std::uint16_t ExcelWorksheet::GetColumnXFIndex(std::uint16_t column) const {
  const std::uint32_t number = std::uint32_t{column} + 1;
  for (const ColInfo& c : columns_)
    if (number >= c.FirstColumn() && number <= c.LastColumn()) return c.XFIndex();
  return 15;
}

std::uint16_t ExcelWorksheet::GetXFIndex(ExcelCellStyle& style) { return book_->XfIndex(style); }

std::uint32_t ExcelWorksheet::GetSSTIndex(const ExcelCell& cell) {
  return book_->SharedStrings().AddString(cell.Resolved().RawString());
}

// Rows fall into blocks of 32 row numbers from the first used row; a block may hold none.
std::size_t ExcelWorksheet::CalculateRowBlocks() const {
  if (rowCount_ == 0) return 0;
  return static_cast<std::size_t>((lastRow_ - firstRow_) / 32 + 1);
}

// Each block: its ROW records, its rows' cells, then its DBCELL. A cell that cannot be written
// is reported and ends the blocks; the blocks from it on have no DBCELL position, so patching
// the INDEX refuses the sheet and the save writes nothing.
void ExcelWorksheet::WriteRowBlocks(BinaryWriter& w) {
  try {
    for (std::size_t b = 0; b < blocks_; ++b) {
      const std::size_t blockStart = w.Position();
      const std::size_t from = static_cast<std::size_t>(firstRow_) + 32 * b;
      const std::size_t to = std::min(from + 32, static_cast<std::size_t>(lastRow_) + 1);
      std::size_t rowCount = 0, rowAt[32];
      // The additional-space flags are only ever set: a row once spaced stays spaced. Those
      // its cells' lines ask for are learnt while the cells are written, and the row's record
      // is written again then.
      for (std::size_t r = from; r < to; ++r) {
        ExcelRow* row = rows_[r].get();
        if (!row) continue;
        const auto& style = row->OwnStyle();
        if (style && style->HasThickTop()) row->SetAdditionalSpaceAbove(true);
        if (style && style->HasThickBottom()) row->SetAdditionalSpaceBelow(true);
        if (style && style->IsChanged()) row->SetXFIndex(GetXFIndex(*style));
        rowAt[r - from] = w.Position();
        row->WriteTo(w);
        ++rowCount;
      }
      DBCell db;
      std::vector<std::uint16_t> cellOffsets;
      if (rowCount) {
        // The first offset runs from the block's second ROW record (the end of the first when
        // there is only one) to the first row's first cell; each further one from the row
        // before's first cell to its own.
        std::size_t previous = blockStart + 20;
        for (std::size_t r = from; r < to; ++r) {
          ExcelRow* row = rows_[r].get();
          if (!row) continue;
          const std::size_t first = w.Position();
          const std::uint16_t rowXf = row->XFIndex();
          bool above = false, below = false;
          for (std::int32_t c = row->FirstColumn(); c <= row->LastColumn(); ++c) {
            ExcelCell* cell = row->Cell(c);
            if (!cell) continue;
            above = above || cell->HasThickTopBorder();
            below = below || cell->HasThickBottomBorder();
            // An empty text is written as a blank cell, yet its string still enters the table.
            if (cell->CellType() == 2) cell->SetSSTIndex(GetSSTIndex(*cell));
            const auto& style = cell->OwnStyle();
            if (style && style->IsChanged()) cell->SetXFIndex(GetXFIndex(*style));
            else cell->SetXFIndex(rowXf != 15 ? rowXf : GetColumnXFIndex(static_cast<std::uint16_t>(c)));
            cell->WriteCell(w);
          }
          if (above || below) {
            if (above) row->SetAdditionalSpaceAbove(true);
            if (below) row->SetAdditionalSpaceBelow(true);
            const std::size_t end = w.Position();
            w.SetPosition(static_cast<std::int64_t>(rowAt[r - from]));
            row->WriteTo(w);
            w.SetPosition(static_cast<std::int64_t>(end));
          }
          cellOffsets.push_back(static_cast<std::uint16_t>(first - previous));
          previous = first;
        }
      }
      const std::size_t dbAt = w.Position();
      db.SetRowOffset(static_cast<std::uint32_t>(dbAt - blockStart));
      db.SetStreamOffset(static_cast<std::uint32_t>(dbAt));
      if (rowCount) db.SetCellOffsets(std::move(cellOffsets));
      w.WriteBytes(db.WriteRecord());
      dbcells_.push_back(std::move(db));
    }
  } catch (const com::ComError& e) {
    book_->Report(UnexpectedText("{Rorur8}.{WorkSheet}.{WriteRowBlocks}", e), "Error");
  }
}

bool ExcelWorksheet::CreateSheetBuffer() {
  BinaryWriter& w = buffer_;
  w.Clear();
  indexEntry_.reset();
  dbcells_.clear();
  try {
    BOF{bofWorkSheet}.WriteTo(w);
    blocks_ = CalculateRowBlocks();
    if (blocks_) {
      // Written with no offsets yet: PatchIndex fills them in once the sheet's place is known.
      Index& index = indexEntry_.emplace();
      index.SetStreamOffset(static_cast<std::uint32_t>(w.Position()));
      index.SetFirstRowUsed(static_cast<std::uint16_t>(firstRow_));
      index.SetLastRowUsed(static_cast<std::uint16_t>(lastRow_));
      index.SetDBCellOffsets(std::vector<std::uint32_t>(blocks_, 0));
      w.WriteBytes(index.WriteRecord());
    }
    Calcmode{}.WriteTo(w);
    const ExcelPrintSetup& p = *printSetup_;
    for (const Bytes& record : {p.PrintHeadersRecord(), p.PrintGridLinesRecord(), p.WSBoolRecord(), header_->Serialize(),
                                footer_->Serialize(), p.HCenterRecord(), p.VCenterRecord(), p.LeftMarginRecord(),
                                p.RightMarginRecord(), p.TopMarginRecord(), p.BottomMarginRecord(), p.SetupRecord()})
      w.WriteBytes(record);
    if (!password_.empty()) {
      protection_.SetPassword(password_);
      w.WriteBytes(protection_.WriteRecords());
    }
    defColWidth_ = DefColWidth{};
    defColWidth_.SetStreamOffset(static_cast<std::uint32_t>(w.Position()));
    w.WriteBytes(defColWidth_.WriteRecord());
    for (const ColInfo& c : columns_) w.WriteBytes(c.WriteRecord());
  } catch (const com::ComError& e) {
    // The sheet is left without a substream; the workbook writes no file then.
    book_->Report(UnexpectedText("{Rorur8}.{WorkSheet}.{CreateSheetBuffer}", e), "Error");
    w.Clear();
    indexEntry_.reset();
    return false;
  }
  Dimensions dim;
  if (firstRow_ >= 0) {
    dim.FirstRow = static_cast<std::uint32_t>(firstRow_);
    dim.LastRow = static_cast<std::uint32_t>(lastRow_ + 1);
    if (firstColumn_ >= 0) {
      dim.FirstColumn = static_cast<std::uint16_t>(firstColumn_);
      dim.LastColumn = static_cast<std::uint16_t>(lastColumn_ + 1);
    }
  }
  dim.WriteTo(w);

  if (blocks_) WriteRowBlocks(w);
  Window2 w2;
  w2.OptionFlags = window_;
  w2.GridLineColour = gridColour_;
  w2.WriteTo(w);
  if (scale_ != 100 && scale_ > 0) {
    std::int16_t n = 0, d = 1;
    DecimalToFraction(scale_ / 100.0, 64, n, d);
    SCL{static_cast<std::uint16_t>(n), static_cast<std::uint16_t>(d)}.WriteTo(w);
  }
  w.WriteBytes(merged_.WriteRecord());
  WriteEof(w);
  return true;
}

void ExcelWorksheet::PatchIndex(std::uint32_t sheetStart) {
  if (!indexEntry_) return;
  if (dbcells_.size() < blocks_) throw BiffError(kErrSubscript, "Subscript out of range");
  indexEntry_->SetDefColumnRecordOffset(defColWidth_.StreamOffset() + sheetStart);
  std::vector<std::uint32_t> offsets;
  offsets.reserve(dbcells_.size());
  for (const DBCell& d : dbcells_) offsets.push_back(d.StreamOffset() + sheetStart);
  indexEntry_->SetDBCellOffsets(std::move(offsets));
  // The record keeps its length, so nothing after it moves.
  const std::size_t end = buffer_.Position();
  buffer_.SetPosition(static_cast<std::int64_t>(indexEntry_->StreamOffset()));
  buffer_.WriteBytes(indexEntry_->WriteRecord());
  buffer_.SetPosition(static_cast<std::int64_t>(end));
}

com::ComPtr<ExcelCellStyle> StyleOf(const com::Variant& v) { return ObjectOf<ExcelCellStyle>(v); }

com::ComPtr<ExcelCell> ExcelWorksheet::AutoAddCell(std::int32_t c, std::int32_t r, const com::Variant& v,
                                                   const com::Variant& style) {
  LateBound late(*this);
  return com::ComPtr<ExcelCell>(NewCellAt(c, r, v, StyleOf(style)));
}

void ExcelWorksheet::AutoColumnStyle(std::int32_t from, std::int32_t to, std::optional<std::int32_t> width,
                                     const com::Variant& style, std::optional<bool> hidden) {
  SetColumnStyle(from, to, width.value_or(8), StyleOf(style), hidden.value_or(false));
}

void ExcelWorksheet::AutoSum(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, std::int32_t e,
                             const com::Variant& style) {
  LateBound late(*this);
  AddColumnFormulas("SUM", a, b, c, d, e, StyleOf(style));
}
void ExcelWorksheet::AutoAverage(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, std::int32_t e,
                                 const com::Variant& style) {
  LateBound late(*this);
  AddColumnFormulas("AVERAGE", a, b, c, d, e, StyleOf(style));
}
void ExcelWorksheet::AutoCount(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, std::int32_t e,
                               const com::Variant& style) {
  LateBound late(*this);
  AddColumnFormulas("COUNT", a, b, c, d, e, StyleOf(style));
}
void ExcelWorksheet::AutoSetStyle(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
                                  const com::Variant& style) {
  LateBound late(*this);
  SetStyle(a, b, c, d, StyleOf(style));
}
void ExcelWorksheet::AutoDeleteCells(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
  LateBound late(*this);
  DeleteCells(a, b, c, d);
}
void ExcelWorksheet::AutoBorder(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, std::int32_t st,
                                std::optional<std::int32_t> colour) {
  LateBound late(*this);
  Trapped("AddBorder", [&] { AddBorder(a, b, c, d, st, colour.value_or(64)); });
}

const com::DispatchTable& ExcelWorksheet::Table() const {
  using S = ExcelWorksheet;
  static const auto table = com::DispatchTable::Build<S>("ExcelWorksheet")
      .Method("AddCells", &S::AutoAddCells)
      .Method("AddCell", &S::AutoAddCell)
      .Method("AddTable", &S::AutoAddTable)
      .Method("AverageRows", &S::AutoAverage)
      .Method("CountRows", &S::AutoCount)
      .Method("SumRows", &S::AutoSum)
      .Method("DeleteCells", &S::AutoDeleteCells)
      .Get("Footer", &S::Footer)
      .PutRef("Footer", &S::PutFooter)
      .Method("GetRow", &S::AutoGetRow)
      .Method("GetCell", &S::AutoGetCell)
      .Put("GridlineColour", &S::SetGridlineColour)
      .Put("GridLines", &S::SetGridLines)
      .Get("Header", &S::Header)
      .PutRef("Header", &S::PutHeader)
      .Method("MergeCells", &S::AutoMergeCells)
      .Method("AddBorder", &S::AutoBorder)
      .Get("PrintSetup", &S::PrintSetup)
      .PutRef("PrintSetup", &S::PutPrintSetup)
      .Method("SetColumnStyle", &S::AutoColumnStyle)
      .Method("SetStyle", &S::AutoSetStyle)
      .Put("SheetHeaders", &S::SetSheetHeaders)
      .Property("sheetName", &S::sheetName, &S::SetSheetName)
      .Put("ShowFormulas", &S::SetShowFormulas)
      .Put("ShowZeroValues", &S::SetShowZeroValues)
      .Put("ScaleFactor", &S::SetScaleFactor)
      .Put("Selected", &S::SetSelected)
      .Put("Visible", &S::SetVisible)
      .Done();
  return table;
}

}  // namespace kxbiff
