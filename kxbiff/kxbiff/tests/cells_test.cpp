// Rows and cells as the sheet writer uses them: the row's slots and used-column range, its
// ROW record, a cell's kind, resolved value and record; files read back by xlrd.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "read_back.h"
#include "com/safearray.h"
#include "kxbiff/workbook.h"
#include "testing/test_folder.h"

namespace kxbiff {
namespace {

using com::Variant;

// Turns a thrown ComError into its number, so a case table can hold success and failure in one
// field. Exceptions of other types pass through and fail the calling test.
std::int32_t ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const com::ComError& e) {
    return e.number();
  }
  return 0;
}

// MarkColumn, SetCell and Cell count columns from 0, RemoveCell from 1. That is why RemoveCell(10)
// clears slot 9 and 257 is the first column above the range that it refuses. A range of -1 to -1
// means no column has been marked.
TEST(RowsAndCells, ARowsSlotsAndUsedColumnsFollowWhatIsMarkedAndPlaced) {
  struct Case {
    const char* what;
    std::function<void(ExcelRow&)> act;
    std::int32_t first, last;
    std::int32_t error;  // of the last step; 0 when none
  } cases[] = {
      {"nothing marked", [](ExcelRow&) {}, -1, -1, 0},
      {"3 then 255", [](ExcelRow& r) { r.MarkColumn(3); r.MarkColumn(255); }, 3, 255, 0},
      {"255 then 3", [](ExcelRow& r) { r.MarkColumn(255); r.MarkColumn(3); }, 3, 255, 0},
      {"one column", [](ExcelRow& r) { r.MarkColumn(7); }, 7, 7, 0},
      {"removing does not narrow", [](ExcelRow& r) { r.MarkColumn(2); r.MarkColumn(9); r.RemoveCell(10); }, 2, 9, 0},
      {"marking 256", [](ExcelRow& r) { r.MarkColumn(4); r.MarkColumn(256); }, 4, 4, 9},
      {"marking -2", [](ExcelRow& r) { r.MarkColumn(4); r.MarkColumn(-2); }, 4, 4, 9},
      {"placing at 256", [](ExcelRow& r) { r.SetCell(256, com::MakeObject<ExcelCell>()); }, -1, -1, 9},
      {"looking at 256", [](ExcelRow& r) { r.Cell(256); }, -1, -1, 9},
      {"removing column 257", [](ExcelRow& r) { r.RemoveCell(257); }, -1, -1, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto row = com::MakeObject<ExcelRow>();
    // The range is checked after the error as well, so a refused step must leave it alone: marking
    // 4 and then 256 raises 9 and still reads 4 to 4.
    EXPECT_EQ(ErrorOf([&] { c.act(*row); }), c.error);
    EXPECT_EQ(row->FirstColumn(), c.first);
    EXPECT_EQ(row->LastColumn(), c.last);
  }
  // The slots hold the cells placed in them; -1 and an empty slot give none; a 1-based column
  // below 1 empties the first slot.
  auto row = com::MakeObject<ExcelRow>();
  // Slots 0 and 255 are the two ends of a row, so an index off by one in placing or removing shows
  // up here.
  auto a = com::MakeObject<ExcelCell>(), b = com::MakeObject<ExcelCell>();
  row->SetCell(0, a);
  row->SetCell(255, b);
  EXPECT_EQ(row->Cell(0), a.get());
  EXPECT_EQ(row->Cell(255), b.get());
  EXPECT_EQ(row->Cell(-1), nullptr);
  EXPECT_EQ(row->Cell(100), nullptr);
  row->RemoveCell(0);
  EXPECT_EQ(row->Cell(0), nullptr);
  // Column 256 counted from 1 is slot 255, the last one, so this must succeed where 257 raises
  // error 9.
  row->RemoveCell(256);
  EXPECT_EQ(row->Cell(255), nullptr);
}

// Heights are stored in twips, 15 to the pixel: 20 pixels give 300, or 0x012C, written 2C01. An
// unset height is written as 0x8000. The options hold 0x20 for hidden, 0x40 for a height that was
// set and 0x80 for an explicit format, whose index fills the upper half: 22 gives 0x0016. The last
// column is stored plus one, so 3 to 9 becomes 0300 0A00.
TEST(RowsAndCells, TheRowRecordCarriesItsNumberHeightHiddenFormatAndSpacing) {
  // ROW of row index 4: its column range, height and options around the fixed parts.
  auto bytes = [](std::string columns, std::string height, std::string options) {
    // Numbers are little-endian: 0802 is record type 0x0208, 1000 a data length of 16, 0400 the
    // row index. Those 16 bytes are row 2, columns 4, height 2, zeros 4 and options 4.
    return HexToBytes("08021000" "0400" + columns + height + "00000000" + options);
  };
  struct Case {
    const char* what;
    std::function<void(ExcelRow&)> act;
    Bytes bytes;
    // What Height() answers, which can differ from the record: a height of -2 is written as -30
    // twips (E2FF) but reads back as 0.
    std::int16_t height;
    std::uint16_t xf;
  } cases[] = {
      {"as made", [](ExcelRow&) {}, bytes("00000000", "0080", "00010000"), 0, 15},
      {"an explicit format", [](ExcelRow& r) { r.SetXFIndex(22); }, bytes("00000000", "0080", "80011600"), 0, 22},
      {"XF 0 is no format", [](ExcelRow& r) { r.SetXFIndex(0); }, bytes("00000000", "0080", "00010000"), 0, 0},
      {"hidden", [](ExcelRow& r) { r.SetHidden(true); }, bytes("00000000", "0080", "20010000"), 0, 15},
      {"shown again", [](ExcelRow& r) { r.SetHidden(true); r.SetHidden(false); }, bytes("00000000", "0080", "00010000"), 0, 15},
      {"20 pixels high", [](ExcelRow& r) { r.SetHeight(20); }, bytes("00000000", "2C01", "40010000"), 20, 15},
      {"a height below 1", [](ExcelRow& r) { r.SetHeight(-2); }, bytes("00000000", "E2FF", "40010000"), 0, 15},
      {"space above and below", [](ExcelRow& r) { r.SetAdditionalSpaceAbove(true); r.SetAdditionalSpaceBelow(true); },
       bytes("00000000", "0080", "00010030"), 0, 15},
      {"columns 3 to 9", [](ExcelRow& r) { r.MarkColumn(9); r.MarkColumn(3); }, bytes("03000A00", "0080", "00010000"), 0, 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto row = com::MakeObject<ExcelRow>();
    row->SetRowNumber(4);
    c.act(*row);
    // The setter takes an index from 0 and the getter answers a number from 1, so 4 comes back as
    // 5.
    EXPECT_EQ(row->RowNumber(), 5);
    EXPECT_EQ(row->Serialize(), c.bytes);
    EXPECT_EQ(row->Height(), c.height);
    EXPECT_EQ(row->XFIndex(), c.xf);
  }
  // A height past 32,767 twips overflows and the row keeps the height it had.
  auto row = com::MakeObject<ExcelRow>();
  row->SetHeight(20);
  // 2185 pixels make 32,775 twips, more than a signed 16-bit field holds; 2184 would make 32,760
  // and still fit.
  EXPECT_THROW(row->SetHeight(2185), com::ComError);
  EXPECT_EQ(row->Height(), 20);
}

// The value's type picks the record as much as its size does. A long, or a date without a time,
// becomes an RK (7E02), a double becomes a NUMBER (0302) even when whole, and a Boolean a BOOLERR
// (0502). The empty string counts as text, kind 2, but is written as a BLANK (0102). An RK integer
// is the value times 4 plus 2: 123 gives 494, or 0x1EE, written EE010000.
TEST(RowsAndCells, ACellsKindAndRecordFollowItsValue) {
  struct Case {
    const char* what;
    Variant value;
    std::int32_t type;
    const char* record;  // row 2, column 3, XF 15, SST index 7
    // True here for numbers, Booleans and text that reads as a number; dates are not resolved
    // although they are written as numbers.
    bool resolved;
  } cases[] = {
      {"empty", Variant(), 1, "0102060002000300" "0F00", false},
      {"null", Variant::Null(), 1, "0102060002000300" "0F00", false},
      {"the empty string", Variant(""), 2, "0102060002000300" "0F00", false},
      {"a text", Variant("Gift"), 2, "FD000A0002000300" "0F0007000000", false},
      {"a text that looks like a number", Variant("123"), 2, "FD000A0002000300" "0F0007000000", true},
      {"a long", Variant(std::int32_t{123}), 3, "7E020A0002000300" "0F00EE010000", true},
      {"a negative integer", Variant(std::int16_t{-1}), 3, "7E020A0002000300" "0F00FEFFFFFF", true},
      {"a double", Variant(123.0), 3, "03020E0002000300" "0F000000000000C05E40", true},
      {"a date at midnight", Variant(com::Date{36526}), 5, "7E020A0002000300" "0F00BA3A0200", false},
      {"a date at noon", Variant(com::Date{36526.5}), 5, "03020E0002000300" "0F0000000000D0D5E140", false},
      {"a Boolean", Variant(true), 3, "0502080002000300" "0F000100", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto cell = com::MakeObject<ExcelCell>();
    cell->SetRow(2);
    cell->SetColumn(3);
    cell->SetValue(c.value);
    // Set for each case, but it reaches the record just for non-empty text, as the 07000000 at the
    // end of the LABELSST (FD00) rows.
    cell->SetSSTIndex(7);
    // A cell has no format index until one is given; -1 marks that state, and the records below
    // need the 15 set next.
    EXPECT_EQ(cell->XFIndex(), -1);
    cell->SetXFIndex(15);
    EXPECT_EQ(cell->CellType(), c.type);
    EXPECT_EQ(cell->WriteCell(), HexToBytes(c.record));
    EXPECT_EQ(cell->IsResolved(), c.resolved);
  }
  // A value no record can hold is taken as it is; asking its kind and writing its record fail,
  // and the cell stays as it is.
  auto cell = com::MakeObject<ExcelCell>();
  cell->SetValue(Variant::Error(0x80020004));
  EXPECT_EQ(cell->Value().vt(), com::VT_ERROR);
  EXPECT_EQ(cell->ResolvedValue().vt(), com::VT_ERROR);
  const struct {
    std::function<void()> ask;
    const char* source;
    const char* description;
  } refusals[] = {{[&] { cell->CellType(); }, "{Rorur8}.{ExcelCell}.{CellType}", "Unknown Cell Type"},
                  {[&] { cell->WriteCell(); }, "{Rorur8}.{Cell}.{WriteCell}", "Unknown value type"}};
  for (const auto& r : refusals) {
    try {
      r.ask();
      ADD_FAILURE() << r.source << " answered";
    } catch (const com::ComError& e) {
      // The error number is a signed 32-bit value and negative here, so it is cast before being
      // compared with the unsigned literal.
      EXPECT_EQ(static_cast<std::uint32_t>(e.number()), 0x800403E9u);
      EXPECT_EQ(e.source(), r.source);
      EXPECT_EQ(e.description(), r.description);
    }
    EXPECT_EQ(cell->Value().vt(), com::VT_ERROR);
  }
  // A whole number beyond what RK holds overflows, and the cell keeps its value; RK's bounds
  // themselves are written.
  cell->SetXFIndex(15);
  // An RK keeps 30 bits for a signed integer, so it spans -536870912 to 536870911. These two
  // values lie one step outside; SetValue takes them and the failure comes from WriteCell, as
  // error 6.
  for (std::int32_t beyond : {536870912, -536870913}) {
    cell->SetValue(Variant(beyond));
    try {
      cell->WriteCell();
      ADD_FAILURE() << beyond << " written";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 6) << beyond;
    }
    EXPECT_EQ(cell->Value().ToInt32(), beyond);
  }
  cell->SetValue(Variant(std::int32_t{536870911}));
  // 536870911 times 4 plus 2 is 0x7FFFFFFE, the largest pattern an RK integer can have. Row and
  // column are zero because this cell was never given a place.
  EXPECT_EQ(cell->WriteCell(), HexToBytes("7E020A0000000000" "0F00FEFFFF7F"));
  cell->SetValue(Variant(std::int32_t{-536870912}));
  EXPECT_EQ(cell->WriteCell(), HexToBytes("7E020A0000000000" "0F0002000080"));
}

// SetValue keeps two things apart: the value, which decides the record, and the resolved value,
// which outlives a later Empty. After 5 and then Empty the cell writes a BLANK but still resolves
// to 5. Null is not treated like Empty and replaces the resolved value.
TEST(RowsAndCells, TheResolvedValueKeepsTheLastValueButEmptyAndEmptiesForAFormula) {
  struct Case {
    const char* what;
    std::vector<Variant> values;
    Variant resolved;
    // A null pointer skips the record check, as in the formula case, where just the emptied
    // resolved value is tested.
    const char* record;  // row 0, column 0, XF 15
  } cases[] = {
      {"a number", {Variant(std::int32_t{5})}, Variant(std::int32_t{5}), "7E020A0000000000" "0F0016000000"},
      {"a number, then Empty", {Variant(std::int32_t{5}), Variant()}, Variant(std::int32_t{5}), "0102060000000000" "0F00"},
      {"a text, then Empty twice", {Variant("Gift"), Variant(), Variant()}, Variant("Gift"), "0102060000000000" "0F00"},
      {"a number, then a formula", {Variant(std::int32_t{5}), Variant("=1+2")}, Variant(), nullptr},
      {"a number, then Null", {Variant(std::int32_t{5}), Variant::Null()}, Variant::Null(), "0102060000000000" "0F00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto cell = com::MakeObject<ExcelCell>();
    cell->SetXFIndex(15);
    for (const Variant& v : c.values) cell->SetValue(v);
    // Types are compared first, since the text alone would not tell the number 5 from the string
    // "5". Null is checked by its type alone.
    EXPECT_EQ(cell->ResolvedValue().vt(), c.resolved.vt());
    if (c.resolved.vt() != com::VT_NULL) EXPECT_EQ(cell->ResolvedValue().ToString(), c.resolved.ToString());
    if (c.record) EXPECT_EQ(cell->WriteCell(), HexToBytes(c.record));
  }
}

// Row and column count from 0 and the reference from 1: column 27 is 26 + 1, giving AB, and row 11
// gives 12. Negative places fall back to the first row or column.
TEST(RowsAndCells, ACellKnowsItsPlaceAndItsStylesThickLines) {
  struct Case {
    std::int32_t row, column;
    const char* reference;
  } places[] = {{0, 0, "A1"}, {11, 27, "AB12"}, {-3, -1, "A1"}, {65535, 255, "IV65536"}};
  for (const auto& p : places) {
    auto cell = com::MakeObject<ExcelCell>();
    cell->SetRow(p.row);
    cell->SetColumn(p.column);
    EXPECT_EQ(cell->Reference(), p.reference);
  }
  // Line styles 5 (thick) and 6 (double) count as thick on either edge; 1 (thin) and 2 (medium) do
  // not.
  struct Lines {
    std::int32_t top, bottom;
    bool thickTop, thickBottom;
  } lines[] = {{0, 0, false, false}, {5, 1, true, false}, {2, 6, false, true}, {6, 5, true, true}};
  for (const auto& l : lines) {
    auto cell = com::MakeObject<ExcelCell>();
    // Asked before Style() is first called, so the answer must also work for a cell whose style
    // has not been touched.
    EXPECT_FALSE(cell->HasThickTopBorder());
    cell->Style()->SetTopLineStyle(l.top);
    cell->Style()->SetBottomLineStyle(l.bottom);
    EXPECT_EQ(cell->HasThickTopBorder(), l.thickTop) << l.top;
    EXPECT_EQ(cell->HasThickBottomBorder(), l.thickBottom) << l.bottom;
  }
  // A style set is the object given, not a copy; the workbook is none until given.
  auto cell = com::MakeObject<ExcelCell>();
  auto style = com::MakeObject<ExcelCellStyle>();
  cell->SetStyle(style);
  EXPECT_EQ(cell->Style().get(), style.get());
  EXPECT_EQ(cell->Workbook().get(), nullptr);
  auto book = com::MakeObject<ExcelWorkbook>();
  cell->SetWorkbook(book.get());
  EXPECT_EQ(cell->Workbook().get(), book.get());
}

// The ROW records' additional-space bits, in order, as the sheet writes them.
std::vector<std::uint32_t> RowSpacing(const Bytes& stream) {
  // Walks the stream record by record: a two-byte type, a two-byte length, then that many bytes of
  // data, all little-endian. Other record types are stepped over by their length, so the bytes of
  // a ROW type inside another record's data are not mistaken for one.
  std::vector<std::uint32_t> out;
  for (std::size_t at = 0; at + 4 <= stream.size();) {
    const std::uint16_t sid = static_cast<std::uint16_t>(stream[at] | stream[at + 1] << 8);
    const std::size_t length = static_cast<std::size_t>(stream[at + 2] | stream[at + 3] << 8);
    if (sid == 0x0208) {
      // The options start 12 bytes into the data, after the row (2), the columns (4), the height
      // (2) and four fixed bytes (4). The first 4 skips the record header.
      const std::uint8_t* o = &stream[at + 4 + 12];
      // The top byte is widened to unsigned before its shift by 24, so that it cannot run into the
      // sign bit of an int. The mask keeps 0x10000000 for space above and 0x20000000 for space
      // below.
      out.push_back((static_cast<std::uint32_t>(o[0]) | o[1] << 8 | o[2] << 16 | static_cast<std::uint32_t>(o[3]) << 24) &
                    0x30000000u);
    }
    at += 4 + length;
  }
  return out;
}

// Arguments are column first, then row: GetCell(3, 1) is in row 1, so its double bottom line marks
// the first entry. A thick top gives its own row space above, a thick bottom gives its own row
// space below, and a line on the row's style combines with one on a cell to give 0x30000000.
TEST(RowsAndCells, ThickAndDoubleLinesGiveTheirRowsAdditionalSpace) {
  struct Case {
    const char* what;
    std::function<void(ExcelWorksheet&)> fill;  // rows 1 and 2
    std::vector<std::uint32_t> spacing;
  } cases[] = {
      {"no lines", [](ExcelWorksheet&) {}, {0, 0}},
      {"a thin line", [](ExcelWorksheet& s) { s.GetCell(2, 2)->Style()->SetTopLineStyle(1); }, {0, 0}},
      {"a cell's thick top", [](ExcelWorksheet& s) { s.GetCell(2, 2)->Style()->SetTopLineStyle(5); }, {0, 0x10000000}},
      {"a cell's double bottom", [](ExcelWorksheet& s) { s.GetCell(3, 1)->Style()->SetBottomLineStyle(6); },
       {0x20000000, 0}},
      {"the row's thick top, a cell's double bottom",
       [](ExcelWorksheet& s) {
         s.GetRow(2)->Style()->SetTopLineStyle(5);
         s.GetCell(1, 2)->Style()->SetBottomLineStyle(6);
       },
       {0, 0x30000000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto book = com::MakeObject<ExcelWorkbook>();
    book->SetMessageSink(nullptr);
    auto sheet = book->CreateSheet();
    // Rows 1 and 2 each get a cell, so both have a ROW record and two entries are expected in
    // every case, even with no lines.
    sheet->AddCell(1, 1, Variant(std::int32_t{1}));
    sheet->AddCell(1, 2, Variant(std::int32_t{2}));
    c.fill(*sheet);
    const Bytes first = book->BuildStream();
    EXPECT_EQ(RowSpacing(first), c.spacing);
    // A second build must give the same bytes: working out the spacing may not leave anything
    // behind in the workbook that changes the next stream.
    EXPECT_EQ(book->BuildStream(), first);
  }
}

TEST(RowsAndCells, AnArraysDescriptorGivesItsDimensionsAndBounds) {
  struct Case {
    const char* what;
    Variant value;
    bool answer;
    std::int32_t dimensions;
    // The order is the reverse of the SafeArray constructor's, which takes the lower bound first:
    // {1, 3} there is (3, 1) here.
    std::vector<std::pair<std::int32_t, std::int32_t>> bounds;  // (elements, lower bound)
  } cases[] = {
      {"two dimensions", Variant(com::SafeArray(com::VT_VARIANT, {{0, 2}, {1, 3}})), true, 2, {{2, 0}, {3, 1}}},
      {"one dimension", Variant(com::SafeArray::FromVector({Variant("a"), Variant("b")})), true, 1, {{2, 0}}},
      {"never dimensioned", Variant(com::SafeArray(com::VT_VARIANT, {})), false, -7, {}},
      {"a scalar", Variant(std::int32_t{5}), false, -7, {}},
      {"empty", Variant(), false, -7, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ArrayDescriptor d;
    // -7 is a value no array can have, so finding it afterwards proves that a refused read did not
    // write to the field.
    d.dimensions = -7;  // left as it was when there is nothing to read
    EXPECT_EQ(ReadArrayDescriptor(c.value, d), c.answer);
    EXPECT_EQ(d.dimensions, c.dimensions);
    std::vector<std::pair<std::int32_t, std::int32_t>> bounds;
    for (const auto& b : d.bounds) bounds.emplace_back(b.elements, b.lowerBound);
    EXPECT_EQ(bounds, c.bounds);
  }
}

// Cells placed by the sheet are held by their rows: a cell at column 255, a number emptied
// again, a shared style changed after the cells were filled, a cell whose own style never
// changed in a row whose style never changed (it takes its column's), as the reader sees them.
TEST(RowsAndCells, CellsHeldByTheirRowsReadBack) {
  // A real file is saved and read back, so this covers the path from cells and styles through XF
  // numbering to what another reader makes of it.
  const std::filesystem::path dir = testing_support::TestFolder("kxbiff-cells");
  std::filesystem::create_directories(dir);
  auto book = com::MakeObject<ExcelWorkbook>();
  book->SetMessageSink(nullptr);
  auto sheet = book->CreateSheet("Cells");
  auto column = com::MakeObject<ExcelCellStyle>();
  column->SetHorizontalAlignment(2);
  sheet->SetColumnStyle(4, 4, 8, column);  // XF 21
  auto plain = sheet->AddCell(4, 1, Variant("Col"));
  plain->Style();                   // a style of its own, never changed
  sheet->GetRow(1)->Style();        // so has the row
  // One style object is given to two cells, which must therefore end up with the same XF, 22, in
  // the expected lines.
  auto shared = com::MakeObject<ExcelCellStyle>();
  sheet->AddCell(255, 1, Variant(std::int32_t{7}), shared);
  sheet->AddCell(3, 1, Variant("Gift"), shared);
  auto emptied = sheet->AddCell(1, 2, Variant(std::int32_t{5}));
  emptied->SetValue(Variant());
  sheet->AddCell(2, 2, Variant(std::int32_t{4}));
  // A2 is the emptied cell and B2 holds 4, so the sum must be 4.0; were the former 5 still
  // counted, it would be 9.0.
  sheet->AddCell(1, 3, Variant("=SUM(A2:B2)"));
  shared->SetHorizontalAlignment(3);  // after the cells were filled: both take it
  // The old number is still there as the resolved value, so the blank record and the sum must both
  // go by the current, empty value.
  EXPECT_EQ(emptied->ResolvedValue().ToInt32(), 5);
  const auto file = dir / "cells.xls";
  const SaveResult saved = book->Save(file.string());
  // Stops the test here on failure, with the save's own message, since the steps below need the
  // file.
  ASSERT_TRUE(saved) << saved.message;
  // Expected cells read as row and column from 0, xlrd's cell type, value and XF index. Types are
  // 1 for text, 2 for a number and 6 for a blank, so the cell added at column 255, row 1 appears
  // as [0, 254, 2, 7.0, 22] and makes the sheet 255 columns wide.
  const std::string out = ReadBackWorkbook(file);
  // The emptied number is a blank cell and counts nothing in the formula below it.
  for (const char* expected : {"[0, 2, 1, \"Gift\", 22]", "[0, 254, 2, 7.0, 22]", "[0, 3, 1, \"Col\", 21]",
                               "[1, 0, 6, \"\", 15]", "[2, 0, 2, 4.0, 15]", "\"cols\": 255", "\"halign\": 3"})
    EXPECT_NE(out.find(expected), std::string::npos) << expected << "\nin " << out;
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kxbiff
