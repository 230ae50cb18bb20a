// Workbooks read back by LibreOffice, a second reader independent of the writer and of xlrd:
// what a user's spreadsheet program shows, cell for cell, as CSV.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "libreoffice_read.h"
#include "kxbiff/workbook.h"
#include "testing/temp_dir.h"

namespace kxbiff {
namespace {

namespace fs = std::filesystem;
using com::Variant;

struct BookCase {
  std::string name;
  std::function<void(ExcelWorksheet&)> fill;
  std::vector<std::string> lines;  // as LibreOffice writes them: a row of the used range a line
};

// A text cell as the CSV has it (texts quoted, numbers and Booleans not).
std::string Q(const std::string& text) { return '"' + text + '"'; }

std::vector<std::string> Lines(const std::string& csv) {
  std::vector<std::string> out;
  for (std::size_t at = 0, end; at < csv.size(); at = end + 1) {
    end = csv.find('\n', at);
    if (end == std::string::npos) end = csv.size();
    out.push_back(csv.substr(at, end - at));
  }
  return out;
}

std::vector<BookCase> Cases() {
  std::vector<BookCase> cases;
  // A few rows in the mini stream: texts, numbers, a Boolean and a formula's value.
  cases.push_back({"small",
                   [](ExcelWorksheet& s) {
                     s.AddCell(1, 1, Variant("Name"));
                     s.AddCell(2, 1, Variant("Amount"));
                     s.AddCell(3, 1, Variant("Receipted"));
                     s.AddCell(1, 2, Variant("Ann"));
                     s.AddCell(2, 2, Variant(12.5));
                     s.AddCell(3, 2, Variant(true));
                     s.AddCell(1, 3, Variant("Bob"));
                     s.AddCell(2, 3, Variant(std::int32_t{7}));
                     s.AddCell(3, 3, Variant(false));
                     s.AddCell(1, 4, Variant("Total"));
                     s.AddCell(2, 4, Variant("=SUM(B2:B3)"));
                   },
                   // LibreOffice reads a Boolean cell as the formula TRUE() or FALSE() with the value
                   // stored, and shows that value: 1 or 0.
                   {Q("Name") + "," + Q("Amount") + "," + Q("Receipted"), Q("Ann") + ",12.5,1", Q("Bob") + ",7,0",
                    Q("Total") + ",19.5,"}});
  // A stream well past the mini stream's 4,096 bytes, and strings past one SST record, so
  // that CONTINUE records part them (texts beyond Latin-1 among them).
  std::vector<std::string> big;
  for (int r = 1; r <= 1500; ++r)
    big.push_back(Q((r % 7 ? "donor " : "\xC8\x98tef\xC4\x83nescu ") + std::to_string(r)) + "," +
                  std::to_string(r * 3 / 2) + (r % 2 ? ".5" : ""));
  cases.push_back({"big",
                   [](ExcelWorksheet& s) {
                     for (int r = 1; r <= 1500; ++r) {
                       s.PutCell(1, r, Variant((r % 7 ? "donor " : "\xC8\x98tef\xC4\x83nescu ") + std::to_string(r)));
                       s.PutCell(2, r, Variant(r * 1.5));
                     }
                   },
                   big});
  // Texts beyond Latin-1 (UTF-16 in the file) beside Latin-1 ones (one byte a character).
  cases.push_back({"names",
                   [](ExcelWorksheet& s) {
                     s.AddCell(1, 1, Variant("\xC8\x98tef\xC4\x83nescu"));  // Ștefănescu
                     s.AddCell(2, 1, Variant("\xC3\x95un"));                // Õun
                     s.AddCell(1, 2, Variant("\xC5\x81\xC3\xB3" "d\xC5\xBA \xE2\x82\xAC \xE6\x97\xA5"));  // Łódź € 日
                     s.AddCell(2, 2, Variant("plain"));
                   },
                   {Q("\xC8\x98tef\xC4\x83nescu") + "," + Q("\xC3\x95un"),
                    Q("\xC5\x81\xC3\xB3" "d\xC5\xBA \xE2\x82\xAC \xE6\x97\xA5") + "," + Q("plain")}});
  return cases;
}

TEST(LibreOffice, ReadsTheWorkbooksCellForCell) {
  const auto program = FindLibreOffice();
  if (!program) GTEST_SKIP() << "LibreOffice (soffice) is not installed: the workbooks are not read back by it.";
  testing_support::TempDir dir;
  const std::vector<BookCase> cases = Cases();
  std::vector<fs::path> files;
  for (const BookCase& c : cases) {
    auto book = com::MakeObject<ExcelWorkbook>();
    book->SetMessageSink(nullptr);
    c.fill(*book->CreateSheet());
    files.push_back(dir / (c.name + ".xls"));
    const SaveResult saved = book->Save(files.back().string());
    ASSERT_TRUE(saved) << c.name << ": " << saved.message;
  }
  ASSERT_GT(fs::file_size(dir / "big.xls"), 4096u * 4);
  // LibreOffice is slow to start: one run reads every file.
  const auto read = ReadWithLibreOffice(*program, files, dir.path());
  for (const BookCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto it = read.find(c.name);
    if (it == read.end()) continue;  // the reading has failed the test already
    const std::vector<std::string> lines = Lines(it->second);
    EXPECT_EQ(lines.size(), c.lines.size());
    // The first line that differs says enough (the big workbook has 1,500).
    const auto [got, want] = std::mismatch(lines.begin(), lines.end(), c.lines.begin(), c.lines.end());
    if (got != lines.end() || want != c.lines.end())
      ADD_FAILURE() << "line " << (got - lines.begin()) + 1 << ": " << (got != lines.end() ? *got : "(none)")
                    << "\nexpected: " << (want != c.lines.end() ? *want : "(none)");
  }
}

// A sheet with more merged ranges than one MERGEDCELLS record holds (1,027) is read with all of
// them, and a workbook's password protects each of its sheets; without one no sheet is.
TEST(LibreOffice, ReadsEveryMergedRangeAndTheSheetsProtection) {
  const auto program = FindLibreOffice();
  if (!program) GTEST_SKIP() << "LibreOffice (soffice) is not installed: the workbooks are not read back by it.";
  testing_support::TempDir dir;
  constexpr int kRanges = 1100;
  std::vector<fs::path> files;
  for (const std::string password : {"Gala\xC3\xA9t\xC3\xA9", ""}) {
    auto book = com::MakeObject<ExcelWorkbook>();
    book->SetMessageSink(nullptr);
    auto merged = book->CreateSheet();
    for (int r = 1; r <= kRanges; ++r) {
      merged->AddCell(1, 2 * r, Variant(std::int32_t{r}));
      merged->MergeCells(1, 2 * r, 3, 2 * r);
    }
    book->CreateSheet()->AddCell(1, 1, Variant("plain"));
    book->SetPassword(password);
    files.push_back(dir / (password.empty() ? "open.xls" : "locked.xls"));
    const SaveResult saved = book->Save(files.back().string());
    ASSERT_TRUE(saved) << saved.message;
  }
  const auto read = ReadWithLibreOffice(*program, files, dir.path(), kToFlatOds);
  const auto count = [](const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
  };
  for (const auto& [name, sheets] : {std::pair{"locked", 2u}, std::pair{"open", 0u}}) {
    SCOPED_TRACE(name);
    const auto it = read.find(name);
    if (it == read.end()) continue;  // the reading has failed the test already
    EXPECT_EQ(count(it->second, "table:number-columns-spanned=\"3\""), std::size_t{kRanges});
    EXPECT_EQ(count(it->second, "table:protected=\"true\""), sheets);
  }
}

}  // namespace
}  // namespace kxbiff
