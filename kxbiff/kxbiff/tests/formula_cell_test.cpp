// The formula cell's automation face: the FORMULA record it serializes (place, style, cached
// result, flags, tokens), sheet names from its own list or the workbook's table, refusals, and
// the value over a keyed collection of cells.
#include <gtest/gtest.h>

#include <cstring>

#include "com/collection.h"
#include "com/error.h"
#include "com/late.h"
#include "com/safearray.h"
#include "kxbiff/formula_cell.h"
#include "kxbiff/workbook.h"

namespace kxbiff {
namespace {

using com::Variant;

Variant Face(const com::ComPtr<FormulaCell>& f) { return Variant(com::ComPtr<com::IDispatch>(f.get())); }

Bytes BytesOf(const Variant& v) {
  const com::SafeArray* a = v.RawArray();
  Bytes out;
  for (std::int32_t i = a->LBound(); i <= a->UBound(); ++i) out.push_back(a->Get({i}).ToByte());
  return out;
}

std::uint16_t U16(const Bytes& b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)); }

Variant Names(std::vector<Variant> names) { return Variant(com::SafeArray::FromVector(std::move(names))); }

TEST(FormulaFace, TheRecordCarriesThePlaceStyleResultFlagsAndTokens) {
  auto f = com::MakeObject<FormulaCell>();
  const Variant face = Face(f);
  com::Put(face, "formulaString", "=SUM(A1:A3)");
  com::Put(face, "row", std::int32_t{3});
  com::Put(face, "Column", std::int16_t{2});
  com::Put(face, "CellStyle", std::int16_t{21});
  com::Put(face, "result", 6.5);
  com::Put(face, "Flags", std::int16_t{2});
  const Bytes b = BytesOf(com::Call(face, "Serialize"));
  ASSERT_GE(b.size(), 26u);
  EXPECT_EQ(U16(b, 0), 0x0006);
  EXPECT_EQ(U16(b, 2), b.size() - 4);
  EXPECT_EQ(U16(b, 4), 3);
  EXPECT_EQ(U16(b, 6), 2);
  EXPECT_EQ(U16(b, 8), 21);
  double cached = 0;
  std::memcpy(&cached, &b[10], 8);
  EXPECT_EQ(cached, 6.5);
  EXPECT_EQ(U16(b, 18), 2);
  // The tokens: ptgArea (0x25) A1:A3, then tAttrSum.
  EXPECT_EQ(U16(b, 24), b.size() - 26);
  EXPECT_EQ(b[26], 0x25);
  EXPECT_EQ(U16(b, 27), 0);
  EXPECT_EQ(U16(b, 29), 2);
}

TEST(FormulaFace, SheetNamesComeFromItsListOrTheWorkbookAndAnUnknownOneFails) {
  auto f = com::MakeObject<FormulaCell>();
  const Variant face = Face(f);
  com::Put(face, "SheetNames", Names({Variant("Data"), Variant("Summary")}));
  com::Put(face, "formulaString", "=Summary!B2*2");
  const Bytes own = BytesOf(com::Call(face, "Serialize"));
  EXPECT_EQ(own[26], 0x5A);  // ptgRef3dV
  EXPECT_EQ(U16(own, 27), 0);  // the first entry of its own table
  com::Put(face, "formulaString", "=Elsewhere!B2");
  try {
    com::Call(face, "Serialize");
    ADD_FAILURE() << "an unknown sheet was written";
  } catch (const com::ComError& e) {
    EXPECT_NE(e.description().find("=Elsewhere!B2"), std::string::npos) << e.description();
  }
  EXPECT_THROW(com::Put(face, "SheetNames", "Data"), com::ComError);
  EXPECT_THROW(com::Put(face, "row", std::int32_t{65536}), com::ComError);
  // With the workbook's table, the names are its sheets' and the entries its own.
  auto book = com::MakeObject<ExcelWorkbook>();
  book->SetMessageSink(nullptr);
  book->CreateSheet("Gifts");
  book->CreateSheet("Elsewhere");
  com::PutRef(face, "ExternSheet", Variant(book->ExternSheetTable().get()));
  const Bytes theirs = BytesOf(com::Call(face, "Serialize"));
  EXPECT_EQ(theirs[26], 0x5A);
  Variant index;
  com::Call(Variant(book->ExternSheetTable().get()), "SheetNameToIndex", "Elsewhere",
            com::Ref(index));
  EXPECT_EQ(index.ToInt32(), 1);
}

TEST(FormulaFace, TheValueIsCalculatedOverTheKeyedCells) {
  auto cells = com::MakeObject<com::Collection>();
  cells->Add(Variant(2.0), "000!A1");
  cells->Add(Variant(std::int32_t{4}), "000!A2");
  cells->Add(Variant("text"), "000!A3");
  cells->Add(Variant(10.0), "001!B2");
  cells->Add(Variant(50.0), "-001!B2");  // the key a sheet that no list names looks up
  const Variant all(com::ComPtr<com::IDispatch>(cells.get()));
  auto f = com::MakeObject<FormulaCell>();
  const Variant face = Face(f);
  com::Put(face, "SheetNames", Names({Variant("Data"), Variant("Summary")}));
  struct Case {
    const char* formula;
    Variant value;  // Empty: no number
  } cases[] = {{"=SUM(A1:A2)", Variant(6.0)},      {"=SUM(A1:A3)", Variant()},  // a text that is no number
               {"=AVERAGE(A1:A2)", Variant(3.0)},  {"=COUNT(A1:A4)", Variant(3.0)},  // A4 has no key
               {"=Summary!B2+A1*2", Variant(14.0)}, {"=A1/A9", Variant(0.0)},         {"=2^3-1", Variant(7.0)},
               {"=SUBTOTAL(9,A1:A2)", Variant()},
               // A sheet that is not in the list is sheet -1: nothing else stands there.
               {"=Elsewhere!B2+1", Variant(51.0)}, {"=Elsewhere!C3+1", Variant(1.0)},
               {"=SUM(Elsewhere:Data!A1:A2)", Variant(6.0)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.formula);
    com::Put(face, "formulaString", c.formula);
    const Variant v = com::Call(face, "CalculateCell", all);
    if (c.value.IsEmpty()) {
      EXPECT_TRUE(v.IsEmpty());
    } else {
      ASSERT_TRUE(v.IsNumber());
      EXPECT_DOUBLE_EQ(v.ToDouble(), c.value.ToDouble());
    }
  }
  // Without cells no cell exists, and each counts 0.
  com::Put(face, "formulaString", "=SUM(A1:A3)+1");
  EXPECT_DOUBLE_EQ(com::Call(face, "CalculateCell", Variant()).ToDouble(), 1.0);
}

TEST(FormulaFace, TheSmallInterfacesOnTheirOwnAnswerNothing) {
  const Variant cell(com::ComPtr<com::IDispatch>(com::MakeObject<ICellInterface>().get()));
  EXPECT_TRUE(com::Get(cell, "ResolvedValue").IsEmpty());
  const Variant sheets(com::ComPtr<com::IDispatch>(com::MakeObject<IExternSheetInterface>().get()));
  Variant index(std::int16_t{7});
  com::Call(sheets, "SheetNameToIndex", "Data", com::Ref(index));
  EXPECT_EQ(index.ToInt32(), 7);  // left as it was
  EXPECT_EQ(com::Call(sheets, "AddEntry", "Data", "").ToInt32(), 0);
}

// The workbook's automation members in their interface's order; the sheet-range table is the
// writer's own (the formula cells reach it from C++), not one of them.
TEST(Factory, TheWorkbooksMembersStandInTheirInterfacesOrder) {
  auto book = com::MakeObject<ExcelWorkbook>();
  std::vector<std::string> names;
  for (const auto& m : book->Table().members())
    if (names.empty() || names.back() != m.name) names.push_back(m.name);
  EXPECT_EQ(names, (std::vector<std::string>{"CreateSheet", "GetSheet", "helper", "OpenExcelInstance", "password",
                                             "SetActiveSheet", "SetDefaultFont", "Save"}));
}

// The factory's members in their interface's order, each call a new object.
TEST(Factory, MakesANewObjectOfEachClassInItsInterfacesOrder) {
  auto excel = com::MakeObject<Excel>();
  std::vector<std::string> names;
  for (const auto& m : excel->Table().members()) names.push_back(m.name);
  EXPECT_EQ(names, (std::vector<std::string>{"NewExcelWorkbook", "NewExcelPrintSetup", "NewExcelHeader", "NewExcelFooter",
                                             "NewExcelCellStyle", "NewExcelFont", "NewExcelFormat"}));
  const Variant face(com::ComPtr<com::IDispatch>(excel.get()));
  for (const std::string& name : names) {
    const Variant a = com::Call(face, name), b = com::Call(face, name);
    ASSERT_TRUE(a.IsObject() && b.IsObject()) << name;
    EXPECT_NE(a.ToDispatch().get(), b.ToDispatch().get()) << name;
  }
}

}  // namespace
}  // namespace kxbiff
