// Importer.Import: the run's outcome, its chains of context lines in the error log, and the
// custom handlers a map file names.
#include <gtest/gtest.h>

#include <stdexcept>

#include "com/late.h"
#include "fixture.h"
#include "handlers.h"
#include "tarvex/Importer.h"
#include "xml/document.h"

namespace tarvex {
namespace {

using tarvex_test::LogWatch;
using tarvex_test::WriteFile;

// Closes the log entry of a failed import. Tests that know the whole entry append it to the
// expected text; the others check the start of the entry and its end separately.
const std::string kMarker = "\r\n\r\n [SOFTWARE BUG, PLEASE REPORT]\r\n";

// The member order matters: `dir` is declared first because the initialisers of `in` and `out`
// create files in it, and it is destroyed last, after the importer has been released.
class ImportTest : public ::testing::Test {
 protected:
  void SetUp() override { tarvex_test::RegisterTestHandlers(); }

  // A map whose source and destination are document files in the test's folder; `body` goes
  // inside `import` after them.
  std::string Map(const std::string& body) {
    // The paths are pasted into single-quoted attributes without escaping, so they must not hold
    // an apostrophe, an ampersand or a less-than sign.
    return "<import><source type='ACCESS' connstr='" + in + "'/><destination type='ACCESS' connstr='" + out + "'/>" +
           body + "</import>";
  }
  // Also sets `mapPath`, which MapLine() reads. The check on the load does not stop the test, so a
  // context comes back even when the file was refused.
  com::ComPtr<ImportContext> Loaded(const std::string& mapText) {
    auto context = importer->CreateImportContext();
    mapPath = WriteFile(dir, "map.xml", mapText);
    EXPECT_EQ(context->LoadMapFile(mapPath), 0);
    return context;
  }
  // Calls Import late-bound, the way a script would, with the context passed by reference. The
  // answer is 0 for a finished run and 1 for a failed one; the reason is found only in the error
  // log.
  std::int32_t Run(const com::ComPtr<ImportContext>& context) {
    com::Variant v(static_cast<com::IDispatch*>(context.get()));
    return com::Call(importer, "Import", com::Ref(v)).ToInt32();
  }
  std::string MapLine() const { return "Parsing map file '" + mapPath + "'... \r\n"; }

  testing_support::TempDir dir;
  std::string in = tarvex_test::NewJetFile(dir, "in.bds");
  std::string out = tarvex_test::NewJetFile(dir, "out.bds");
  com::ComPtr<Importer> importer = com::MakeObject<Importer>();
  std::string mapPath;
};

TEST_F(ImportTest, AMapWithoutSourcesRunsAndTracesItsConnections) {
  auto context = Loaded(Map(""));
  // Created after the map was loaded, so Added() covers the run alone.
  LogWatch watch;
  EXPECT_EQ(Run(context), 0);
  EXPECT_EQ(watch.Added(), "");
  EXPECT_EQ(context->InDBType, dbJet);
  EXPECT_EQ(context->Trace().Log(),
            "Open source database: successful \r\nOpen destination database: successful \r\n"
            "Close source database: successful \r\nClose destination database: successful \r\n");
  // A run must not leave its context behind as the current one. The failure tests check the same,
  // since the way out through an error has to clean up as well.
  EXPECT_EQ(CurrentImportContext(), nullptr);
}

// The failures of Import and the map load, each with its whole entry in the error log.
TEST_F(ImportTest, FailuresEndAsResultOneWithTheirChainOfContextLines) {
  // A chain that begins with "@" gets the line with the map's path put in front, because that path
  // is known only once the file is written. "no map" has no "@": its context line quotes an empty
  // path.
  struct Case {
    const char* name;
    std::string map;  // empty: the context never loads a map
    std::string chain;
  } cases[] = {
      {"no map", "", "Parsing map file ''... \r\n--> Map file has not been loaded yet <--"},
      {"no connection string", "<import><source type='ACCESS' connstr=''/><destination type='ACCESS' connstr='x'/></import>",
       "@--> Source's node must contain a connection string. <--"},
      {"no name", Map("<sourcedata name='Donors' type='TABLE'><custom progid='TarvexTest.Handler'/></sourcedata>"),
       "@Iterating through all <sourcedata> elements... \r\nIn <sourcedata name='Donors'... \r\nIn <custom... \r\n"
       "AddCustom... \r\n--> Custom handler's node must contain a Name attribute <--"},
      {"no progid", Map("<sourcedata name='Donors' type='TABLE'><custom name='groups'/></sourcedata>"),
       "@Iterating through all <sourcedata> elements... \r\nIn <sourcedata name='Donors'... \r\nIn <custom... \r\n"
       "AddCustom... \r\n--> Custom handler's node must contain a Progid attribute, name=groups <--"},
      {"init takes the node only", Map("<sourcedata name='D' type='TABLE'><custom name='h' progid='TarvexTest.OneParameter'/></sourcedata>"),
       "@Iterating through all <sourcedata> elements... \r\nIn <sourcedata name='D'... \r\nIn <custom... \r\n"
       "AddCustom... \r\n--> Custom handler init function failed, name=h["},
      {"init raises", Map("<sourcedata name='D' type='TABLE'><custom name='h' progid='TarvexTest.Failing'/></sourcedata>"),
       "@Iterating through all <sourcedata> elements... \r\nIn <sourcedata name='D'... \r\nIn <custom... \r\n"
       "AddCustom... \r\n--> Custom handler init function failed, name=h[no licence] <--"},
  };
  for (const auto& c : cases) {
    // Each row gets a fresh context, so nothing loaded for one row can show up in the next.
    auto context = importer->CreateImportContext();
    if (!c.map.empty()) {
      mapPath = WriteFile(dir, "map.xml", c.map);
      // LoadMapFile accepts these maps although they break the format; the missing attributes are
      // reported only when Import walks through the elements.
      ASSERT_EQ(context->LoadMapFile(mapPath), 0) << c.name;
    }
    LogWatch watch;
    EXPECT_EQ(Run(context), 1) << c.name;
    std::string chain = c.chain;
    if (chain.starts_with("@")) chain = MapLine() + chain.substr(1);
    std::string expected = "Import failed!\r\n" + chain;
    // Only a chain closed by "<--" is known to its end and compared whole with the marker. The row
    // ending in "name=h[" stops where the text of the failed call begins, so just the start is
    // compared.
    if (chain.ends_with("<--")) {
      EXPECT_EQ(watch.Added(), expected + kMarker) << c.name;
    } else {
      EXPECT_TRUE(watch.Added().starts_with(expected)) << c.name << ": " << watch.Added();
    }
    EXPECT_EQ(CurrentImportContext(), nullptr) << c.name;
  }
}

// A context whose progress report fails with a library's exception, not an automation error.
class FailingStatusContext : public ImportContext {
 public:
  // Throws when the loader reports its first <sourcedata>, which happens before that element's own
  // context line is added.
  bool SetStatus(const std::string&, std::int16_t) override { throw std::runtime_error("the status line went away"); }
};

// Any failure of the map load ends the same way, with the loader's chain of context lines: a map
// file that is no XML, and a library's exception met inside <sourcedata>.
TEST_F(ImportTest, AnyFailureOfTheMapLoadEndsWithItsChainOfContextLines) {
  {
    auto context = importer->CreateImportContext();
    mapPath = WriteFile(dir, "broken.xml", "<import><source type='ACCESS' connstr='in'/><destination");
    // Two watches keep the entries apart: the first sees what LoadMapFile logs by itself, the
    // second only what the later run adds.
    LogWatch watch;
    EXPECT_NE(context->LoadMapFile(mapPath), 0);
    EXPECT_TRUE(watch.Added().starts_with("Loading map file failed: ")) << watch.Added();
    LogWatch run;
    EXPECT_EQ(Run(context), 1);
    EXPECT_TRUE(run.Added().starts_with("Import failed!\r\nParsing map file '")) << run.Added();
    // The quote closes the path in the first context line, so the match proves that the error
    // comes straight after it, with no "Iterating" line between.
    EXPECT_NE(run.Added().find("'... \r\nObject required"), std::string::npos) << run.Added();
    EXPECT_TRUE(run.Added().ends_with(kMarker));
  }
  // Made directly, because CreateImportContext takes no class to create and the overridden
  // SetStatus is needed here.
  auto context = com::MakeObject<FailingStatusContext>();
  mapPath = WriteFile(dir, "map.xml", Map("<sourcedata name='D' type='TABLE'/>"));
  ASSERT_EQ(context->LoadMapFile(mapPath), 0);
  LogWatch watch;
  EXPECT_EQ(Run(context), 1);
  // A library's exception gets the same context lines as an automation error, but its text stands
  // without the arrows that frame the loader's own messages.
  EXPECT_EQ(watch.Added(), "Import failed!\r\n" + MapLine() +
                               "Iterating through all <sourcedata> elements... \r\nthe status line went away" + kMarker);
  EXPECT_EQ(CurrentImportContext(), nullptr);
}

TEST_F(ImportTest, AProgIdThatNamesNoClassSaysWhichHandlerAndProgId) {
  auto context = Loaded(Map("<sourcedata name='D' type='TABLE'><custom name='h' progid='Nobody.Here'/></sourcedata>"));
  LogWatch watch;
  EXPECT_EQ(Run(context), 1);
  // The search ends at the opening bracket, since what follows is the text of the failed creation
  // and not the loader's.
  EXPECT_NE(watch.Added().find("AddCustom... \r\n--> Custom handler could not be instantiated, name=h, progid=Nobody.Here["),
            std::string::npos)
      << watch.Added();
}

// The caller's own entries stay in the log, and the failed import's entry follows them.
TEST_F(ImportTest, ImportOfSomethingElseThanAContextFails) {
  LogWatch watch;
  auto context = importer->CreateImportContext();
  // Setting Error writes an entry at once and closes it with the marker, so the log holds one
  // complete entry before the import adds its own.
  com::Put(com::Variant(static_cast<com::IDispatch*>(context.get())), "Error", std::string("before the run"));
  com::Variant notContext(std::string("context"));
  EXPECT_EQ(importer->Import(notContext), 1);
  EXPECT_TRUE(watch.Added().starts_with("before the run" + kMarker + "Import failed!\r\n")) << watch.Added();
  EXPECT_TRUE(watch.Added().ends_with(kMarker));
  EXPECT_EQ(CurrentImportContext(), nullptr);
}

TEST_F(ImportTest, TheOutputThatCannotOpenFailsBehindExecuteAndOpenOutCn) {
  // The map itself is well formed and the source can be opened, so the failure comes from the
  // destination, after the loading stage. That is why the chain starts with "Executing the import"
  // and not with the line about the map file.
  auto context = Loaded("<import><source type='ACCESS' connstr='" + in + "'/><destination type='MSSQL' connstr='Provider=Nobody'/></import>");
  LogWatch watch;
  EXPECT_EQ(Run(context), 1);
  EXPECT_TRUE(watch.Added().starts_with("Import failed!\r\nExecuting the import... \r\nOpenOutCn... \r\n")) << watch.Added();
  EXPECT_EQ(context->OutDBType, dbSqlServer);
  // Both connections were closed on the way out.
  EXPECT_NE(context->Trace().Log().find("Close destination database: successful \r\n"), std::string::npos);
}

TEST_F(ImportTest, CustomHandlersAreCreatedInitialisedAndKeptByName) {
  // The record is static and outlives each test, so it is cleared here for the count of 2 to be
  // exact.
  tarvex_test::LastInit() = {};
  // The second progid is written in lower case and must still find the registered class.
  auto context = Loaded(Map("<sourcedata name='D' type='TABLE'><custom name='Groups' progid='TarvexTest.Handler'/>"
                            "<custom name='Users' progid='tarvextest.handler' replace='yes'><swapped/></custom>"
                            "</sourcedata>"));
  // Has to be set before the run, because the mode is handed to each handler's Init while the map
  // is being read.
  context->ImportMode = importConvertData;
  Run(context);  // the run fails later (the source names no table); the handlers were made first
  EXPECT_EQ(tarvex_test::LastInit().calls, 2);
  EXPECT_EQ(tarvex_test::LastInit().importMode, importConvertData);
  auto& handlers = context->CustomHandlers();
  ASSERT_EQ(handlers.Count(), 2u);
  EXPECT_TRUE(handlers.Exists("groups"));
  // The test handler answers its sixth argument, so getting "Users" back shows that the arguments
  // arrive in order. The name "users" also finds the handler stored as "Users".
  EXPECT_EQ(com::Call(handlers.Item("users"), "GetValue", com::Variant(), com::Variant(), std::string("CUSTOM::Users"),
                      std::int16_t{6}, std::int16_t{0}, std::string("Users"), std::string(), std::string(),
                      std::int16_t{0}, std::string())
                .ToString(),
            "Users");
  // The loader's last RestoreCurrentNode puts back the node current before the last handler:
  // the first handler's element.
  EXPECT_EQ(com::Get(context->CurrentNode(), "nodeName").ToString(), "custom");
  EXPECT_EQ(com::Call(context->CurrentNode(), "getAttribute", std::string("name")).ToString(), "Groups");
}

TEST_F(ImportTest, AHandlerThatReplacesItsNodeInInitChangesTheCurrentNode) {
  auto context = Loaded(Map("<custom name='Users' progid='TarvexTest.Handler' replace='yes'><swapped/></custom>"));
  auto element = context->DefDOM()->documentElement()->SelectSingleNode("custom");
  // AddCustom reads the handler's description from the current node, so the element has to be made
  // current by hand when the loader is not involved.
  context->SetCurrentNode(com::Variant(static_cast<com::IDispatch*>(element.get())));
  context->AddCustom();
  // Called on its own, AddCustom leaves the replaced node in place; in a full load
  // RestoreCurrentNode undoes it afterwards.
  EXPECT_EQ(com::Get(context->CurrentNode(), "nodeName").ToString(), "swapped");
  EXPECT_EQ(context->CustomHandlers().Count(), 1u);
}

// "h" and "H" are one key. The text comes from the collection, so it has no arrows, and only the
// context lines tell which element was at fault.
TEST_F(ImportTest, ASecondHandlerOfTheSameNameFailsWithTheDuplicateKeyError) {
  auto context = Loaded(Map("<sourcedata name='D' type='TABLE'><custom name='h' progid='TarvexTest.Handler'/>"
                            "<custom name='H' progid='TarvexTest.Handler'/></sourcedata>"));
  LogWatch watch;
  EXPECT_EQ(Run(context), 1);
  EXPECT_NE(watch.Added().find("In <custom... \r\nAddCustom... \r\nThis key is already associated"), std::string::npos)
      << watch.Added();
}

}  // namespace
}  // namespace tarvex
