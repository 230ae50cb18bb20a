// The add-in schema installer on the back end of the build: a fresh install and a current
// database, an upgrade that runs each later version's step in turn, a newer database left alone, a
// statement failing half-way that leaves nothing and lets the next sign-in install, a shared view
// the program does not make, views made again, scriptlets whose failure is reported and skipped,
// and two programs signing in at once that install once.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "fixture.h"
#include "kit/SchemaInstaller.h"
#include "testing/contenders.h"

namespace events::testing {
namespace {

using kit::SchemaOutcome;

class Installer : public EventsDb {
 protected:
  Installer() { installOnSetUp = false; }
  void SetUp() override {
    EventsDb::SetUp();
    folder = (dir / "addin").string() + "/";
    std::filesystem::create_directories(dir / "addin" / "data");
  }
  // Writes both schema files from `body`, where {INT} stands for the dialect's integer type.
  void Write(const std::string& body) {
    for (auto [file, type] : {std::pair{"data-schema.xml", "LONG"}, {"data-schema-sql.xml", "int"}}) {
      std::string text = "<schemas>" + body + "</schemas>";
      for (std::size_t at; (at = text.find("{INT}")) != std::string::npos;) text.replace(at, 5, type);
      std::ofstream(dir / "addin" / "data" / file) << text;
    }
  }
  static std::string Element(const char* name, const std::string& tables, const std::string& views = "",
                             const std::string& scripts = "") {
    return std::string("<") + name + "><tables>" + tables + "</tables><indexes/><views>" + views + "</views><scripts>" +
           scripts + "</scripts></" + name + ">";
  }
  static std::string Table(const char* name) { return std::string("<t>CREATE TABLE ") + name + " (Id {INT})</t>"; }
  SchemaOutcome Run(std::int16_t version) { return kit::InstallSchema(policy, folder, version); }
  bool Exists(const char* table) {
    try {
      Rows(std::string("SELECT COUNT(*) FROM ") + table);
      return true;
    } catch (const com::ComError&) {
      return false;
    }
  }
  std::string Stored() { return Text("SELECT settingValue FROM INTERNAL_settings WHERE settingName = 'events-addin-init'"); }

  kit::SchemaPolicy policy{.settingKey = "events-addin-init", .newerMessage = "This Addin cannot work with this database.  Please contact Tessaly."};
  std::string folder;
};

TEST_F(Installer, AFreshDatabaseGetsTheInstallAndThenIsCurrent) {
  Write("<schema version=\"3\">" + Element("install", Table("ev_a") + Table("ev_b")) + Element("upgrade", Table("ev_up")) +
        "</schema>");
  EXPECT_EQ(Run(3), SchemaOutcome::Installed);
  EXPECT_TRUE(Exists("ev_a") && Exists("ev_b"));
  EXPECT_FALSE(Exists("ev_up"));
  EXPECT_EQ(Stored(), "3");
  EXPECT_EQ(Run(3), SchemaOutcome::Current);
  EXPECT_TRUE(unexpected.empty()) << ::testing::PrintToString(unexpected);
}

// Each version's upgrade brings the version before it up: a database one behind runs the
// target's alone, one further behind runs every step after its own, in order, and a version
// without an element in the file has nothing to run.
TEST_F(Installer, AnOlderDatabaseRunsTheUpgradeOfEveryLaterVersion) {
  const std::string file = "<schema version=\"2\">" + Element("install", Table("ev_all2")) +
                           Element("upgrade", Table("ev_two")) + "</schema>" + "<schema version=\"4\">" +
                           Element("install", Table("ev_all4")) +
                           Element("upgrade", "<t>CREATE TABLE ev_four (Id {INT}, two {INT})</t>") + "</schema>";
  struct Case {
    int stored;
    std::vector<const char*> made, notMade;
  };
  for (const Case& c : {Case{3, {"ev_four"}, {"ev_two", "ev_all2", "ev_all4"}},
                        Case{1, {"ev_two", "ev_four"}, {"ev_all2", "ev_all4"}}}) {
    SCOPED_TRACE(c.stored);
    for (const char* t : {"ev_two", "ev_four"})
      if (Exists(t)) Sql(std::string("DROP TABLE ") + t);
    Sql("DELETE FROM INTERNAL_settings WHERE settingName = 'events-addin-init@4'");
    Write(file);
    doc->SetSetting("events-addin-init", com::Variant(c.stored));
    EXPECT_EQ(Run(4), SchemaOutcome::Upgraded);
    for (const char* t : c.made) EXPECT_TRUE(Exists(t)) << t;
    for (const char* t : c.notMade) EXPECT_FALSE(Exists(t)) << t;
    EXPECT_EQ(Stored(), "4");
  }
  // A later step failing undoes the earlier ones with it.
  Sql("DROP TABLE ev_two");
  Sql("DELETE FROM INTERNAL_settings WHERE settingName = 'events-addin-init@4'");
  doc->SetSetting("events-addin-init", com::Variant(1));
  EXPECT_EQ(Run(4), SchemaOutcome::Failed) << "ev_four is there already";
  EXPECT_FALSE(Exists("ev_two"));
  EXPECT_EQ(Stored(), "1");
}

// CreateSchema applies the file it is given: the install element for a database at 0, else the
// upgrade, and answers True; a file without the expected version's element, or one that does not
// parse, fails with 1717 from "CreateSchema()" and leaves nothing.
TEST_F(Installer, CreateSchemaAppliesTheElementOfTheStoredVersionOrRaises) {
  const auto both = [](const char* install, const char* upgrade) {
    return "<schema version=\"2\">" + Element("install", Table(install)) + Element("upgrade", Table(upgrade)) + "</schema>";
  };
  const struct {
    std::string body;
    const char* from;
    const char* made;  // nullptr: raises
  } cases[] = {
      {both("ev_new", "ev_up"), "0", "ev_new"},
      {both("ev_new2", "ev_up2"), "1", "ev_up2"},
      {"<schema version=\"3\">" + Element("install", Table("ev_three")) + "</schema>", "0", nullptr},
      {"<schema version=\"2\"><install>", "0", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " " + c.body);
    Sql("DELETE FROM INTERNAL_settings WHERE settingName LIKE 'events-addin-init%'");
    Write(c.body);
    const std::string file = kit::SchemaFile(folder);
    if (c.made) {
      EXPECT_TRUE(kit::CreateSchema(policy, file, c.from, "2"));
      EXPECT_TRUE(Exists(c.made));
      EXPECT_EQ(Stored(), "2");
      continue;
    }
    try {
      kit::CreateSchema(policy, file, c.from, "2");
      ADD_FAILURE() << "no error";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 1717);
      EXPECT_EQ(e.source(), "CreateSchema()");
      EXPECT_EQ(e.description(), "The schemaFile did not load correctly");
    }
    EXPECT_FALSE(Exists("ev_three"));
    EXPECT_EQ(Stored(), "");
  }
  EXPECT_FALSE(Exists("ev_up")) << "a new database takes the install alone";
}

TEST_F(Installer, ANewerDatabaseIsReportedAndLeftAlone) {
  Write("<schema version=\"3\">" + Element("install", Table("ev_a")) + Element("upgrade", Table("ev_a")) + "</schema>");
  doc->SetSetting("events-addin-init", com::Variant(4));
  EXPECT_EQ(Run(3), SchemaOutcome::Newer);
  ASSERT_EQ(userErrors.size(), 1u);
  EXPECT_EQ(userErrors[0], "This Addin cannot work with this database.  Please contact Tessaly.");
  EXPECT_FALSE(Exists("ev_a"));
  EXPECT_EQ(Stored(), "4");
  policy.newerStops = true;  // the volunteers' policy: the sign-in work stops here
  EXPECT_THROW(Run(3), com::ComError);
  EXPECT_FALSE(Exists("ev_a"));
}

// A stored version that is no number is 0 under the events' policy (the install runs again); the
// volunteers' policy reads the number it begins with, rounded, so such a database at 3 is current.
TEST_F(Installer, AStoredVersionThatIsNoNumberReadsAsThePolicySays) {
  Write("<schema version=\"3\">" + Element("install", Table("ev_a")) + Element("upgrade", Table("ev_up")) + "</schema>");
  struct Case {
    const char* stored;
    bool leadingNumber;
    SchemaOutcome outcome;
  };
  const Case cases[] = {
      {"3 (by hand)", false, SchemaOutcome::Installed}, {"3 (by hand)", true, SchemaOutcome::Current},
      {" 2.6", true, SchemaOutcome::Current},           {"2.4x", true, SchemaOutcome::Upgraded},
      {"0.3e1 beta", true, SchemaOutcome::Current},     {"beta", true, SchemaOutcome::Installed},
      {"-", true, SchemaOutcome::Installed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stored) + (c.leadingNumber ? " leading" : ""));
    for (const char* t : {"ev_a", "ev_up"})
      if (Exists(t)) Sql(std::string("DROP TABLE ") + t);
    Sql("DELETE FROM INTERNAL_settings WHERE settingName = 'events-addin-init@3'");
    doc->SetSetting("events-addin-init", com::Variant(c.stored));
    policy.leadingNumber = c.leadingNumber;
    EXPECT_EQ(Run(3), c.outcome);
    EXPECT_EQ(Exists("ev_a"), c.outcome == SchemaOutcome::Installed);
    EXPECT_EQ(Exists("ev_up"), c.outcome == SchemaOutcome::Upgraded);
  }
  EXPECT_TRUE(unexpected.empty()) << ::testing::PrintToString(unexpected);
}

TEST_F(Installer, AFailingStatementLeavesNothingAndTheNextSignInInstalls) {
  Write("<schema version=\"1\">" + Element("install", Table("ev_first") + "<t>CREATE TABLE ev_bad (</t>") +
        Element("upgrade", "") + "</schema>");
  EXPECT_EQ(Run(1), SchemaOutcome::Failed);
  EXPECT_EQ(unexpected.size(), 1u);
  EXPECT_FALSE(Exists("ev_first")) << "the statements before the failure are undone";
  EXPECT_EQ(Stored(), "");
  Write("<schema version=\"1\">" + Element("install", Table("ev_first")) + Element("upgrade", "") + "</schema>");
  EXPECT_EQ(Run(1), SchemaOutcome::Installed);
  EXPECT_TRUE(Exists("ev_first"));
  // Where every list is required, an element without one fails and the version stays.
  Sql("DROP TABLE ev_first");
  Sql("DELETE FROM INTERNAL_settings WHERE settingName = 'events-addin-init@1'");
  doc->SetSetting("events-addin-init", com::Variant(0));
  Write("<schema version=\"1\"><install><tables>" + Table("ev_first") + "</tables><views/></install></schema>");
  policy.listsRequired = true;
  EXPECT_EQ(Run(1), SchemaOutcome::Failed);
  EXPECT_EQ(unexpected.back(), "Object variable or With block variable not set");
  EXPECT_FALSE(Exists("ev_first"));
  EXPECT_EQ(Stored(), "0");
  policy.listsRequired = false;
  EXPECT_EQ(Run(1), SchemaOutcome::Installed) << "elsewhere a missing list is an empty one";
  // A file without the target's element: where every list is required it fails as a missing
  // list does; a file that did not load (no root) fails as such under either policy.
  const struct {
    const char* file;
    bool listsRequired;
    const char* told;
  } missing[] = {{"<other/>", false, "The schemaFile did not load correctly"},
                 {"<other/>", true, "Object variable or With block variable not set"},
                 {"<other>", true, "The schemaFile did not load correctly"},
                 {"<other>", false, "The schemaFile did not load correctly"}};
  for (const auto& m : missing) {
    SCOPED_TRACE(std::string(m.file) + (m.listsRequired ? " required" : ""));
    std::ofstream(dir / "addin" / "data" / "data-schema.xml") << m.file;
    std::ofstream(dir / "addin" / "data" / "data-schema-sql.xml") << m.file;
    doc->SetSetting("events-addin-init", com::Variant(0));
    policy.listsRequired = m.listsRequired;
    EXPECT_EQ(Run(2), SchemaOutcome::Failed);
    ASSERT_FALSE(unexpected.empty());
    EXPECT_EQ(unexpected.back(), m.told);
    EXPECT_EQ(Stored(), "0");
  }
}

// A shared view is the program's by name (every events database takes its two that way); a name
// the program does not make fails the element like a failing statement.
TEST_F(Installer, ASharedViewTheProgramDoesNotMakeFailsTheInstall) {
  Write("<schema version=\"1\">" + Element("install", Table("ev_first"), "<v name=\"ev_nowhere\" shared=\"true\"/>") +
        Element("upgrade", "") + "</schema>");
  EXPECT_EQ(Run(1), SchemaOutcome::Failed);
  ASSERT_EQ(unexpected.size(), 1u);
  EXPECT_EQ(unexpected[0], "The program makes no shared view ev_nowhere");
  EXPECT_FALSE(Exists("ev_first"));
  EXPECT_EQ(Stored(), "");
}

TEST_F(Installer, ViewsAreMadeAgainAndAFailingScriptletIsSkipped) {
  const std::string view = "<v name=\"ev_view\" dropfirst=\"true\">SELECT Id FROM ev_base</v>";
  const std::string scripts = "<s name=\"seed\"/><s name=\"broken\"/><s name=\"missing\"/>";
  const std::string scriptlets =
      "<scripts><scriptlet name=\"seed\">App.Document.Execute(\"INSERT INTO ev_base (Id) VALUES (7)\");</scriptlet>"
      "<scriptlet name=\"broken\">\nthrow new Error(\"no seed\");</scriptlet></scripts>";
  Write("<schema version=\"1\">" + Element("install", Table("ev_base"), view, scripts) + Element("upgrade", "", view) +
        scriptlets + "</schema>");
  EXPECT_EQ(Run(1), SchemaOutcome::Installed);
  EXPECT_EQ(Text("SELECT Id FROM ev_view"), "7");
  ASSERT_EQ(unexpected.size(), 2u) << ::testing::PrintToString(unexpected);
  EXPECT_NE(unexpected[0].find(":"), std::string::npos);
  EXPECT_NE(unexpected[0].find("no seed"), std::string::npos);
  doc->SetSetting("events-addin-init", com::Variant(0));
  Sql("DELETE FROM INTERNAL_settings WHERE settingName = 'events-addin-init@1'");
  Write("<schema version=\"2\">" + Element("install", "") + Element("upgrade", "", view) + "</schema>");
  doc->SetSetting("events-addin-init", com::Variant(1));
  EXPECT_EQ(Run(2), SchemaOutcome::Upgraded) << "an existing view is dropped first";
}

TEST_F(Installer, TwoProgramsSigningInTogetherInstallOnce) {
  Write("<schema version=\"1\">" + Element("install", Table("ev_once")) + Element("upgrade", "") + "</schema>");
  doc->CloseDataStore();
  const auto answers = testing_support::RunContenders(2, [&](int) {
    doc = Connect();
    return std::to_string(static_cast<int>(Run(1))) + (unexpected.empty() ? "" : " " + unexpected[0]);
  });
  doc = Connect();
  // One installs; the other finds the claim (ByOther) or, coming later, the version (Current).
  const std::string installed = std::to_string(static_cast<int>(SchemaOutcome::Installed));
  const std::set<std::string> others = {std::to_string(static_cast<int>(SchemaOutcome::ByOther)),
                                        std::to_string(static_cast<int>(SchemaOutcome::Current))};
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(std::count(answers.begin(), answers.end(), installed), 1) << ::testing::PrintToString(answers);
  EXPECT_TRUE(others.count(answers[0] == installed ? answers[1] : answers[0])) << ::testing::PrintToString(answers);
  EXPECT_TRUE(Exists("ev_once"));
  EXPECT_EQ(Stored(), "1");
}

}  // namespace
}  // namespace events::testing
