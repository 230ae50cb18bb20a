// The dialog interface's in-process implementation: filters as callers write them, scripted
// answers in order, and cancel when nothing was scripted.
#include <gtest/gtest.h>

#include "files/file_dialogs.h"

namespace files {
namespace {

// Checks how filter texts are split and how the scripted dialogs answer in place of a user.
// Answers are queued with AnswerNext and consumed by the dialog calls, while each request is
// recorded for later inspection. The last test changes the process-wide current dialogs, so it has
// to put the default back.
TEST(FileFilters, PairsFromBarText) {
  struct Case { std::string_view text; std::vector<std::pair<std::string, std::string>> pairs; };
  // The text alternates description and pattern. A description with no pattern after it, such as
  // "Orphan", yields no pair, and several patterns joined by semicolons stay one text.
  const Case cases[] = {
      {"Database Files (*.bds)|*.bds|All Files (*.*)|*.*",
       {{"Database Files (*.bds)", "*.bds"}, {"All Files (*.*)", "*.*"}}},
      {"Any File Type (*.*)|*.*", {{"Any File Type (*.*)", "*.*"}}},
      {"XML|*.xml|", {{"XML", "*.xml"}}},   // a trailing bar
      {"Images|*.png;*.jpg|Orphan", {{"Images", "*.png;*.jpg"}}},
      {"", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& f : ParseFilter(c.text)) got.emplace_back(f.description, f.pattern);
    EXPECT_EQ(got, c.pairs) << c.text;
  }
}

TEST(ScriptedDialogs, AnswersInOrderThenCancels) {
  ScriptedFileDialogs dialogs;
  dialogs.AnswerNext("/data/mydb.bds");
  dialogs.AnswerNext("/backups");
  FileDialogRequest open;
  open.filters = ParseFilter("Database Files (*.bds)|*.bds|All Files (*.*)|*.*");
  open.title = "Open Database";
  EXPECT_EQ(dialogs.ShowFileDialog(open), "/data/mydb.bds");
  // File and folder dialogs draw on the same queue, so the second answer goes to the folder
  // dialog.
  EXPECT_EQ(dialogs.BrowseForFolder({0, "Choose a folder", "/home"}), "/backups");
  FileDialogRequest save;
  save.kind = FileDialogRequest::Kind::Save;
  save.defaultFileName = "mydb.bbf";
  EXPECT_EQ(dialogs.ShowFileDialog(save), "");  // nothing scripted: cancelled

  // The cancelled save dialog is recorded as well, which makes two file requests.
  ASSERT_EQ(dialogs.fileRequests().size(), 2u);
  EXPECT_EQ(dialogs.fileRequests()[0].filters.size(), 2u);
  EXPECT_EQ(dialogs.fileRequests()[1].defaultFileName, "mydb.bbf");
  ASSERT_EQ(dialogs.folderRequests().size(), 1u);
  EXPECT_EQ(dialogs.folderRequests()[0].initialFolder, "/home");
}

TEST(ScriptedDialogs, CurrentDialogsCancelUntilReplaced) {
  EXPECT_EQ(CurrentFileDialogs()->ShowFileDialog({}), "");
  auto scripted = std::make_shared<ScriptedFileDialogs>();
  scripted->AnswerNext("/chosen.xml");
  SetFileDialogs(scripted);
  EXPECT_EQ(CurrentFileDialogs()->ShowFileDialog({}), "/chosen.xml");
  // Also keeps the scripted object from leaking into tests that run later in this process.
  SetFileDialogs(nullptr);  // back to the in-process default
  EXPECT_EQ(CurrentFileDialogs()->BrowseForFolder({}), "");
}

}  // namespace
}  // namespace files
