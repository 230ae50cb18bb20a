// The Benivo Manual made from the help that comes with the program: a PDF titled so, with the
// contents and every topic the Help pane's contents name, in their order, with their steps; and
// no manual from a folder without help.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <unistd.h>

#include "Manual.h"
#include "qvhlpmod/HelpTopics.h"
#include "testing/command_output.h"

namespace qvhlpmod {
namespace {

namespace fs = std::filesystem;
using testing_support::CommandOutput;

// The text with its line breaks and runs of blanks made single blanks, as one reads it.
std::string Flat(std::string text) {
  std::string out;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\n' || c == '\r' || c == '\f' || c == '\t';
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out += blank ? ' ' : c;
  }
  return out;
}

class ManualTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }
  const fs::path dir = fs::temp_directory_path() / ("qvhlpmod-manual-" + std::to_string(::getpid()));
};

TEST_F(ManualTest, HoldsEveryTopicOfTheContentsInTheirOrderWithTheirSteps) {
  const fs::path pdf = dir / "benivo-manual-2015.pdf";
  std::string error;
  ASSERT_TRUE(WriteManual(QVHLPMOD_TOPICS, pdf.string(), error)) << error;
  const std::string info = CommandOutput("pdfinfo '" + pdf.string() + "'");
  EXPECT_NE(Flat(info).find("Title: Benivo Manual"), std::string::npos) << info;
  const std::string pages = info.substr(info.find("Pages:") + 6);
  EXPECT_GE(std::stoi(pages), 10) << info;

  const std::string pdfText = CommandOutput("pdftotext -layout '" + pdf.string() + "' -");
  ASSERT_FALSE(pdfText.empty()) << "pdftotext read nothing";
  // The contents first, then the body from the page the first chapter opens.
  std::string contents, text;
  for (std::size_t from = 0; from < pdfText.size();) {
    const std::size_t end = std::min(pdfText.find('\f', from), pdfText.size());
    const std::string page = Flat(pdfText.substr(from, end - from));
    if (text.empty() && page.rfind("Getting Started", 0) != 0) contents += page + " ";
    else text += page + " ";
    from = end + 1;
  }
  ASSERT_NE(contents.find("Contents"), std::string::npos) << contents;
  ASSERT_FALSE(text.empty()) << "no page opens the first chapter\n" << contents;
  const HelpLibrary help = ReadHelpFolder(QVHLPMOD_TOPICS);
  // Each chapter and topic in the contents' order, in the contents and in the body.
  std::size_t at = 0;
  std::size_t listed = 0;
  for (const ContentsEntry& row : help.contents) {
    if (row.key.empty() && row.depth != 1) continue;  // an inner branch is no chapter
    const std::size_t found = text.find(row.caption, at), inContents = contents.find(row.caption, listed);
    EXPECT_NE(found, std::string::npos) << row.caption << " missing or out of order";
    EXPECT_NE(inContents, std::string::npos) << row.caption << " not in the contents, or out of order";
    if (found != std::string::npos) at = found;
    if (inContents != std::string::npos) listed = inContents;
  }
  // A topic's steps, numbered, with the program's captions.
  for (const char* step : {"4. Under Gift options, click Recurring gift....", "5. Click New profile....",
                           "1. Click Grants on the toolbar (under More when the window is narrow)."})
    EXPECT_NE(text.find(step), std::string::npos) << step;
  // The help's own page for a missing topic is no part of the manual.
  EXPECT_EQ(text.find("Help Topic Not Found"), std::string::npos);
}

TEST_F(ManualTest, AFolderWithoutHelpMakesNoManual) {
  std::string error;
  EXPECT_FALSE(WriteManual(dir.string(), (dir / "m.pdf").string(), error));
  EXPECT_NE(error.find("no help topics"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(dir / "m.pdf"));
  fs::create_directories(dir / "help");
  fs::copy_file(fs::path(QVHLPMOD_TOPICS) / "help.qvc", dir / "help" / "help.qvc");
  EXPECT_FALSE(WriteManual((dir / "help").string(), (dir / "no-folder" / "m.pdf").string(), error));
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
}

}  // namespace
}  // namespace qvhlpmod
