// The import context: its members by name, the map document, the node stack, context
// variables and the two log files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "com/late.h"
#include "fixture.h"
#include "tarvex/ImportContext.h"
#include "tarvex/Importer.h"
#include "win/system.h"
#include "xml/document.h"

namespace tarvex {
namespace {

using tarvex_test::LogWatch;
using tarvex_test::WriteFile;

// Each test builds its own context and drives it partly by member name through com::Get, com::Put
// and com::Call, as a late-bound caller would, and partly through its C++ members, so a value set
// one way is often read back the other. The error log outlives a context, so tests that look at it
// take a LogWatch first and compare just what was added since. The log dump test redirects the
// user's data folder and puts it back at its end. The helper holds its importer just for the call,
// so the tests keep a context without keeping an importer.
com::ComPtr<ImportContext> NewContext() { return com::MakeObject<Importer>()->CreateImportContext(); }

TEST(ImportContext, CreateImportContextSetsTransferModeAndTraceLevelTwo) {
  auto importer = com::MakeObject<Importer>();
  com::Variant context = com::Call(importer, "CreateImportContext");
  EXPECT_EQ(com::Get(context, "ImportMode").ToInt32(), importTransferData);
  EXPECT_EQ(com::Get(com::Get(context, "TraceLog"), "TraceLevel").ToInt32(), 2);
  for (const char* name : {"InDSN", "OutDSN", "Name"}) EXPECT_EQ(com::Get(context, name).ToString(), "") << name;
  // Numbers and flags read as 0 on a new context, so a caller can read any of these members before
  // a map is loaded.
  for (const char* name : {"SourceCount", "CompactInterval", "ImportMax", "InDBType", "OutDBType", "Recursive"})
    EXPECT_EQ(com::Get(context, name).ToInt32(), 0) << name;
  EXPECT_FALSE(com::Get(context, "ShowProgressWindow").ToBool());
  // Object members with no value yet answer Nothing, which callers have to test for before they
  // use the result as an object.
  for (const char* name : {"DefDOM", "EventHandler", "CurrentNode", "ParentNode"})
    EXPECT_TRUE(com::Get(context, name).IsNothing()) << name;
  EXPECT_EQ(com::Get(com::Get(context, "Sources"), "Count").ToInt32(), 0);
  EXPECT_EQ(com::Get(com::Get(context, "CustomHandlers"), "Count").ToInt32(), 0);
}

TEST(ImportContext, RecursiveStoresAnyNonZeroValueAsTrue) {
  auto context = NewContext();
  // The setter normalises what it is given: 5 is stored as -1, the automation value for True, so a
  // comparison with True holds afterwards.
  com::Put(context, "Recursive", std::int16_t{5});
  EXPECT_EQ(com::Get(context, "Recursive").ToInt32(), -1);
  com::Put(context, "Recursive", std::int16_t{0});
  EXPECT_EQ(com::Get(context, "Recursive").ToInt32(), 0);
}

TEST(ImportContext, SetStatusAnswersTrueWhateverItIsGiven) {
  auto context = NewContext();
  EXPECT_TRUE(com::Call(context, "SetStatus", std::string("Loading"), std::int16_t{50}).ToBool());
  EXPECT_TRUE(com::Call(context, "SetStatus", std::string(), std::int16_t{-3}).ToBool());
}

// Names match without regard to case, so DSNOUT and dsnout both give "out". A name that is not
// known comes back as it was written: DsnElse stays DsnElse, so sharing the prefix is not enough.
TEST(ImportContext, ResolveContextVariableKnowsTheTwoConnectionNamesOnly) {
  auto context = NewContext();
  context->InDSN = "in";
  context->OutDSN = "out";
  struct Case {
    const char* var;
    const char* expected;
  } cases[] = {{"DSNOUT", "out"}, {"dsnout", "out"}, {"DsnIn", "in"}, {"DsnElse", "DsnElse"}, {"", ""}};
  for (const auto& c : cases)
    EXPECT_EQ(com::Call(context, "ResolveContextVariable", std::string(c.var)).ToString(), c.expected) << c.var;
}

TEST(ImportContext, WritingErrorAppendsMarkedEntries) {
  auto context = NewContext();
  // The watch notes the log's length when it is constructed, so it has to come before the writes
  // it measures.
  LogWatch watch;
  com::Put(context, "Error", std::string("first"));
  com::Put(context, "Error", std::string("second"));
  const std::string marker = "\r\n\r\n [SOFTWARE BUG, PLEASE REPORT]\r\n";
  EXPECT_EQ(watch.Added(), "first" + marker + "second" + marker);
  // The ErrorLog member gives the whole log, which may hold entries from earlier tests in the same
  // process, so just its end is compared.
  EXPECT_TRUE(com::Get(context, "ErrorLog").ToString().ends_with(watch.Added()));
}

TEST(ImportContext, LoadMapFileReportsAParseErrorThenRefusesASecondLoad) {
  testing_support::TempDir dir;
  // The source element is never closed, which makes the parser reject the file.
  auto path = WriteFile(dir, "broken.xml", "<import><source></import>");
  auto context = NewContext();
  LogWatch watch;
  auto code = com::Call(context, "LoadMapFile", path).ToInt32();
  // The parser's own code and wording are not pinned down, just that the code is not 0 and that
  // the entry has its prefix and marker.
  EXPECT_NE(code, 0);
  EXPECT_TRUE(watch.Added().starts_with("Loading map file failed: ")) << watch.Added();
  EXPECT_TRUE(watch.Added().ends_with(" [SOFTWARE BUG, PLEASE REPORT]\r\n"));

  LogWatch second;
  // A failed load still uses up the context's one load: the second call answers 1 without a new
  // parse error, and its entry carries no fault marker.
  EXPECT_EQ(com::Call(context, "LoadMapFile", path).ToInt32(), 1);
  EXPECT_EQ(second.Added(), "The map file has already been loaded\r\n");
}

TEST(ImportContext, LoadMapFileOfAWellFormedFileSetsTheDocument) {
  testing_support::TempDir dir;
  auto path = WriteFile(dir, "map.xml", "<import/>");
  auto context = NewContext();
  EXPECT_EQ(context->LoadMapFile(path), 0);
  auto document = com::Get(context, "DefDOM");
  EXPECT_EQ(com::Get(com::Get(document, "documentElement"), "nodeName").ToString(), "import");
}

// Setting b, c and then d leaves d current and c as the parent, although all three are siblings
// under a: ParentNode answers the node that was current before, not the XML parent. Restoring
// makes c current again, and SetParentNode(d) makes a current, the element that encloses d.
TEST(ImportContext, TheNodeStackIsOneLevelDeep) {
  auto document = com::MakeObject<xml::Document>(3);
  ASSERT_TRUE(document->LoadXml("<a><b/><c/><d/></a>"));
  auto root = document->documentElement();
  com::Variant b(static_cast<com::IDispatch*>(root->SelectSingleNode("b").get()));
  com::Variant c(static_cast<com::IDispatch*>(root->SelectSingleNode("c").get()));
  com::Variant d(static_cast<com::IDispatch*>(root->SelectSingleNode("d").get()));
  auto context = NewContext();
  // Nothing and Empty both become an empty name, so a missing node shows up as a failed comparison
  // instead of an error from reading nodeName.
  auto nameOf = [](const com::Variant& v) { return v.IsNothing() || v.IsEmpty() ? std::string() : com::Get(v, "nodeName").ToString(); };
  context->SetCurrentNode(b);
  context->SetCurrentNode(c);
  context->SetCurrentNode(d);
  EXPECT_EQ(nameOf(context->CurrentNode()), "d");
  EXPECT_EQ(nameOf(context->ParentNode()), "c");
  context->RestoreCurrentNode();
  EXPECT_EQ(nameOf(context->CurrentNode()), "c");
  context->SetParentNode(d);
  EXPECT_EQ(nameOf(context->CurrentNode()), "a");
}

// The logs go to the user's own data folder as UTF-8, readable by the user alone, and the
// context says where.
TEST(ImportContext, DumpedLogsArePrivateUtf8FilesAtThePathsTheContextGives) {
  testing_support::TempDir dir;
  win::SetFolderOverride(win::CSIDL_LOCAL_APPDATA, dir.path().string());
  auto context = NewContext();
  context->Trace().TraceTitle("Import from source: Zoë");
  com::Call(context, "DumpTraceLog");
  // Nothing was recorded, yet the record log's file must exist for the stat below to succeed.
  com::Call(context, "DumpRecordLog");
  auto tracePath = com::Get(context, "TraceLogPath").ToString();
  auto recordPath = com::Get(context, "RecordLogPath").ToString();
  EXPECT_EQ(tracePath, (dir / "Benivo/import-trace.txt").string());
  EXPECT_EQ(recordPath, (dir / "Benivo/import-records.xml").string());
  for (const auto& path : {tracePath, recordPath}) {
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0) << path;
    // The mask drops the file type bits, leaving the permissions: 0600 is read and write for the
    // owner and nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << path;
  }
  std::ostringstream text;
  // Binary mode keeps the bytes as they are on disk, so the two-byte ë and the closing CR LF are
  // compared exactly.
  text << std::ifstream(tracePath, std::ios::binary).rdbuf();
  EXPECT_EQ(text.str(), "Import from source: Zoë\r\n");
  win::SetFolderOverride(win::CSIDL_LOCAL_APPDATA, "");
}

}  // namespace
}  // namespace tarvex
