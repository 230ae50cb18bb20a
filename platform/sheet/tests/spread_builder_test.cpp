// The builder as the report grid calls it, late-bound; the file read back by xlrd.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>

#include "read_back.h"
#include "com/convert.h"
#include "com/late.h"
#include "com/registry.h"
#include "sheet/SpreadBuilder.h"

namespace {

namespace fs = std::filesystem;
using com::Variant;

// Cells are set up first, then the workbook is saved once and its text dump searched. Each dumped
// cell reads row, column, xlrd's type (1 text, 2 number, 3 date), value and the index of its
// format.
TEST(SpreadBuilder, CellsTakeTheirValuesTypesAndBoldAndTheFileReadsBack) {
  // The ProgID has to be registered before CreateObject below can look it up.
  com::ClassRegistry::Instance().RegisterClass<sheet::SpreadBuilder>("ActiveReportsExcelExport.SpreadBuilder",
                                                                    com::MakeGuid("3C6E2B14-7D5A-4F0E-8B92-61A4D7C3E5F8"));
  const auto builder = com::CreateObject("ActiveReportsExcelExport.SpreadBuilder");
  const Variant sheet = com::Get(builder, "Sheets", std::int16_t{0});
  // Bold is set before the cell has a value, so this also checks that the later put through the
  // sheet keeps the formatting.
  com::Put(com::Get(sheet, "cell", std::int32_t{0}, std::int16_t{0}), "FontBold", true);
  com::Put(sheet, "cell", std::int32_t{0}, std::int16_t{0}, "Amount");
  // This cell object is held while the value is put through the sheet; reading 12.5 from it
  // further down shows that both reach the same cell.
  const Variant number = com::Get(sheet, "cell", std::int32_t{1}, std::int16_t{0});
  // The type is set before the value: the same "12.5" becomes a number here and stays text in the
  // next column, whose type is left alone.
  com::Put(number, "Type", std::int16_t{2});
  com::Put(sheet, "cell", std::int32_t{1}, std::int16_t{0}, "12.5");  // a number, though given as text
  com::Put(sheet, "cell", std::int32_t{1}, std::int16_t{1}, "12.5");  // text
  const Variant bad = com::Get(sheet, "cell", std::int32_t{2}, std::int16_t{0});
  com::Put(bad, "Type", std::int16_t{2});
  com::Put(sheet, "cell", std::int32_t{2}, std::int16_t{0}, "abc");  // no number: empty
  EXPECT_EQ(com::Get(number, "Value").ToDouble(), 12.5);
  EXPECT_THROW(com::Get(sheet, "cell", std::int32_t{-1}, std::int16_t{0}), com::ComError);
  // The component holds the format's whole sheet, past the writer's own 32,767 rows.
  com::Put(sheet, "cell", std::int32_t{65535}, std::int16_t{0}, "last");
  // Rows count from 0, so 65535 is the last of 65,536 and 65536 is the first one refused.
  EXPECT_THROW(com::Get(sheet, "cell", std::int32_t{65536}, std::int16_t{0}), com::ComError);

  // The process id keeps test processes running at the same time out of each other's files.
  const fs::path dir = fs::temp_directory_path() / ("sheet-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  Variant name((dir / "out.xls").string());
  com::Call(builder, "save", com::Ref(name));
  const std::string out = ReadBackWorkbook(dir / "out.xls");
  // The bold cell has a format index of its own, 21, where the plain cells below share 15.
  EXPECT_NE(out.find("[0, 0, 1, \"Amount\", 21]"), std::string::npos) << out;
  EXPECT_NE(out.find("[1, 0, 2, 12.5, 15]"), std::string::npos) << out;
  EXPECT_NE(out.find("[1, 1, 1, \"12.5\", 15]"), std::string::npos) << out;
  EXPECT_NE(out.find("[65535, 0, 1, \"last\", 15]"), std::string::npos);
  // The index alone only shows that the formats differ; this finds one that is really bold.
  EXPECT_NE(out.find("{\"font\": 5, \"format\": 0, \"style\": false, \"halign\": 0, \"bold\": true}"), std::string::npos);
  // A save that cannot happen raises with the reason.
  Variant nowhere((dir / "no" / "such" / "out.xls").string());
  // EXPECT_THROW would not give access to the description, which is checked here too.
  try {
    com::Call(builder, "save", com::Ref(nowhere));
    // ADD_FAILURE does not end the test, so the directory is still removed below.
    ADD_FAILURE() << "no error";
  } catch (const com::ComError& e) {
    EXPECT_NE(e.description().find("does not exist"), std::string::npos) << e.description();
  }
  fs::remove_all(dir);
}

// Dates are date cells in the regional short-date form (bold ones too), so readers see dates;
// a date cell given a text afterwards is a plain text cell again.
TEST(SpreadBuilder, DatesAreDateCellsInTheShortDateForm) {
  // The object is made directly, so this test needs no registered class and does not depend on the
  // one above. It sets no regional settings, yet expects m/d/yyyy, so it relies on the month-first
  // default.
  const auto builder = com::MakeObject<sheet::SpreadBuilder>();
  const Variant sheet = com::Get(Variant(com::ComPtr<com::IDispatch>(builder.get())), "Sheets", std::int16_t{0});
  const Variant given(com::Date{45296});  // 1/5/2024
  com::Put(sheet, "cell", std::int32_t{0}, std::int16_t{0}, given);
  // Bold comes before the date, so the date format has to be added to the bold one, not replace
  // it.
  com::Put(com::Get(sheet, "cell", std::int32_t{0}, std::int16_t{1}), "FontBold", true);
  com::Put(sheet, "cell", std::int32_t{0}, std::int16_t{1}, given);
  // The date goes in first so that the text after it has a date format to clear; the dump must
  // show type 1 and the plain index 15.
  com::Put(sheet, "cell", std::int32_t{0}, std::int16_t{2}, given);
  com::Put(sheet, "cell", std::int32_t{0}, std::int16_t{2}, "later");
  // The fraction is the time of day: .75 is 18:00, and it must survive although the format shows
  // only the date.
  com::Put(sheet, "cell", std::int32_t{0}, std::int16_t{3}, Variant(com::Date{45296.75}));  // with a time
  const fs::path dir = fs::temp_directory_path() / ("sheet-dates-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  builder->Save(Variant((dir / "dates.xls").string()));
  const std::string out = ReadBackWorkbook(dir / "dates.xls");
  // xlrd's type 3 is a date: the cell's format says it is one.
  for (const char* expected : {"[0, 0, 3, 45296.0, ", "[0, 1, 3, 45296.0, ", "[0, 2, 1, \"later\", 15]",
                               "[0, 3, 3, 45296.75, ", "\"164\": \"m/d/yyyy\"",
                               "\"format\": 164, \"style\": false, \"halign\": 0, \"bold\": false}",
                               "\"format\": 164, \"style\": false, \"halign\": 0, \"bold\": true}"})
    EXPECT_NE(out.find(expected), std::string::npos) << expected << " in " << out;
  fs::remove_all(dir);
}

TEST(SpreadBuilder, TheShortDateFormatFollowsTheRegionalSettings) {
  struct Case {
    const char* order;
    const char* separator;
    // Month-first order gives single-letter day and month, the other two orders give padded ones.
    // The "|" is expected in quotes, as literal text in the format, while "/", "." and "-" stand
    // bare.
    const char* format;
  } cases[] = {{"MDY", "/", "m/d/yyyy"}, {"DMY", ".", "dd.mm.yyyy"}, {"YMD", "-", "yyyy-mm-dd"}, {"DMY", "|", "dd\"|\"mm\"|\"yyyy"}};
  for (const Case& c : cases) {
    com::RegionalSettings regional;
    regional.dateOrder = c.order;
    regional.dateSeparator = c.separator;
    // The settings are tied to this object's lifetime, so the format has to be read before the
    // loop body ends.
    com::ScopedRegional scope(regional);
    EXPECT_EQ(sheet::ShortDateFormat(), c.format) << c.order << c.separator;
  }
}

}  // namespace
