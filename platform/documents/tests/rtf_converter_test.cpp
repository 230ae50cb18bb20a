// RTF to PDF through LibreOffice, the text of the PDF checked with pdftotext; the converter
// library's session shape; a missing converter reported with the package to install; and the
// PDF printer driver's object over a recorded print-to-PDF target.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "com/error.h"
#include "com/late.h"
#include "documents/PdfConverter.h"
#include "documents/process.h"
#include "documents/rtf_converter.h"
#include "testing/temp_dir.h"

namespace documents {
namespace {

namespace fs = std::filesystem;

// Runs one small RTF letter through the converter's file, session and text calls and judges each
// PDF by the words pdftotext finds in it. The Conversion tests share a fixture that gives them a
// temporary folder and skips them without soffice; the remaining tests need no LibreOffice. The
// office program's path and the print target outlast a single test, so a test that changes one
// sets it back at its end.
const char* kRtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Helvetica;}}\\f0\\fs24 Dear donor,\\par Thank you for your gift.\\par}";

// A file that cannot be opened reads as an empty string, so a pdftotext run that wrote nothing
// shows up as missing words.
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The PDF's text as pdftotext reads it (with the open password when given).
std::string PdfText(const fs::path& pdf, const fs::path& dir, const std::string& password = {}) {
  const auto tool = FindProgram("pdftotext");
  if (!tool) return "<no pdftotext>";
  std::vector<std::string> argv = {*tool};
  if (!password.empty()) { argv.push_back("-upw"); argv.push_back(password); }
  argv.push_back(pdf.string());
  argv.push_back((dir / "out.txt").string());
  // Calls in one folder share out.txt. Without this removal, a run that cannot open a locked PDF
  // would leave the previous call's text to be read, and the check without the password would find
  // the letter.
  fs::remove(dir / "out.txt");
  RunProgram(argv, std::chrono::seconds(30));
  return Read(dir / "out.txt");
}

class Conversion : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip raised in SetUp keeps the test's body from running at all.
    if (!FindProgram("soffice")) GTEST_SKIP() << "LibreOffice (libreoffice-writer-nogui) is not installed";
  }
  testing_support::TempDir dir;
};

TEST_F(Conversion, RtfFileToPdfFile) {
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the converter reads it.
  std::ofstream(dir / "letter.rtf") << kRtf;
  ASSERT_TRUE(ConvertRtfFile((dir / "letter.rtf").string(), (dir / "letter.pdf").string()));
  const std::string text = PdfText(dir / "letter.pdf", dir.path());
  EXPECT_NE(text.find("Dear donor,"), std::string::npos) << text;
  EXPECT_NE(text.find("Thank you for your gift."), std::string::npos) << text;
  // A missing source is answered with false; a missing converter throws instead, as
  // MissingConverter checks.
  EXPECT_FALSE(ConvertRtfFile((dir / "missing.rtf").string(), (dir / "x.pdf").string()));
}

TEST_F(Conversion, SessionsConvertTextsWithAPassword) {
  const std::int32_t s = RpsNewSession();
  EXPECT_NE(RpsSetBoolProp(s, 8, true), 0);
  // The quote inside the text must reach the converter unchanged, because the same text has to
  // open the PDF further down.
  EXPECT_NE(RpsSetTextProp(s, 13, "se\"cret"), 0);
  EXPECT_EQ(RpsSetTextProp(s, 99, "x"), 0);
  std::int32_t length = 0;
  const std::int32_t handle = RpsConvertBuffer(s, kRtf, static_cast<std::int32_t>(std::strlen(kRtf)), length);
  ASSERT_NE(handle, 0);
  EXPECT_GT(length, 100);
  const fs::path pdf = dir / "locked.pdf";
  EXPECT_NE(RpsWriteToFile(s, pdf.string(), handle, length), 0);
  EXPECT_EQ(static_cast<std::int32_t>(fs::file_size(pdf)), length);
  // The caller sizes the buffer beforehand, one byte longer than the PDF.
  std::string buffer(static_cast<std::size_t>(length) + 1, '\0');
  RpsHandleToStr(buffer, length, handle);
  EXPECT_EQ(buffer.substr(0, 5), "%PDF-");
  EXPECT_EQ(PdfText(pdf, dir.path(), "se\"cret").find("Dear donor,") != std::string::npos, true);
  EXPECT_EQ(PdfText(pdf, dir.path()).find("Dear donor,"), std::string::npos);  // no text without it
  RpsEndSession(s);
  EXPECT_EQ(RpsWriteToFile(s, (dir / "again.pdf").string(), handle, length), 0);  // freed with the session
}

TEST_F(Conversion, TextThatIsNotRtfIsRejected) {
  const std::int32_t s = RpsNewSession();
  // Starts at a nonzero value so that the check below proves a rejected text sets the length to 0
  // and does not just leave it alone.
  std::int32_t length = 7;
  EXPECT_EQ(RpsConvertBuffer(s, "plain words", 11, length), 0);
  EXPECT_EQ(length, 0);
  RpsEndSession(s);
}

TEST(MissingConverter, NamesThePackage) {
  const std::string saved = OfficeProgram();
  SetOfficeProgram("/nonexistent/soffice");
  try {
    ConvertRtfText(kRtf);
    // This records a failure without leaving the test, so the saved program is still put back
    // below.
    ADD_FAILURE() << "no error";
  } catch (const MissingConverterError& e) {
    EXPECT_NE(std::string(e.what()).find("libreoffice-writer-nogui"), std::string::npos);
  }
  // The source does not exist either, so the exception shows that the missing converter is
  // reported ahead of the missing file.
  EXPECT_THROW(ConvertRtfFile("/nonexistent/a.rtf", "/tmp/a.pdf"), MissingConverterError);
  SetOfficeProgram(saved);
}

TEST(Programs, TimeLimitStopsTheProgram) {
  const auto sleep = FindProgram("sleep");
  ASSERT_TRUE(sleep);
  const auto start = std::chrono::steady_clock::now();
  const RunResult r = RunProgram({*sleep, "30"}, std::chrono::milliseconds(200));
  EXPECT_TRUE(r.timedOut);
  // The program would sleep for 30 seconds; returning within 5 shows that the 200 ms limit ended
  // the wait, with ample room for a slow machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  const auto t = FindProgram("true");
  ASSERT_TRUE(t);
  const RunResult ok = RunProgram({*t}, std::chrono::seconds(10));
  EXPECT_FALSE(ok.timedOut);
  EXPECT_EQ(ok.exitCode, 0);
  EXPECT_FALSE(FindProgram("no-such-program-here"));
}

TEST(PdfPrinter, RedirectsPrintingWhileItIsTheDefaultPrinter) {
  std::vector<std::string> calls;
  auto doc = com::MakeObject<PdfConverter>();
  SetPdfPrintTarget({});
  com::Put(doc, "DefaultFileName", "/tmp/out.pdf");
  EXPECT_THROW(com::Call(doc, "SetDefaultPrinter"), com::ComError);  // no desktop
  // The recorder refers to the local vector, so it must not stay installed after this test; the
  // last line clears it.
  SetPdfPrintTarget([&](const std::string& p) { calls.push_back(p); });
  com::Call(doc, "DriverInit", "Benivo PDF");
  com::Call(doc, "SetDefaultPrinter");
  com::Call(doc, "RestoreDefaultPrinter");
  com::Call(doc, "SetDefaultPrinter");
  doc = nullptr;  // a driver left as the default printer is put back
  // Set, restore, set again and release give four entries; the empty text is the call that puts
  // the earlier printer back.
  EXPECT_EQ(calls, (std::vector<std::string>{"/tmp/out.pdf", "", "/tmp/out.pdf", ""}));
  // With a target installed, the error can only come from the object itself, which was given no
  // DefaultFileName.
  auto unnamed = com::MakeObject<PdfConverter>();
  EXPECT_THROW(com::Call(unnamed, "SetDefaultPrinter"), com::ComError);
  SetPdfPrintTarget({});
}

}  // namespace
}  // namespace documents
