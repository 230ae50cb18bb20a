// Identities: the first run's default identity, adding, removing and renaming with their
// folders, the remembered current identity, and a switch that carries the settings along.
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>

#include "SettingsTestSupport.h"
#include "model/ProviderEvents.h"
#include "state/ErrorReport.h"

namespace quorvane::testing {
namespace {

using IdentitiesTest = SettingsFixture;

// The first run is checked from both sides: the objects in memory and the two files on disk. An
// identity's folder is named by its Id, its name is kept in its own identity.ini, and the Id of
// the current one in identities.ini at the root.
TEST_F(IdentitiesTest, FirstRunMakesTheMainIdentityCurrent) {
  ASSERT_EQ(Ids().Count(), 1);
  Identity* main = Ids().CurrentIdentity();
  ASSERT_TRUE(main);
  EXPECT_EQ(main->Name(), "Main Identity");
  EXPECT_EQ(main->Path(), Root() + "/" + main->Id());
  EXPECT_EQ(win::GetPrivateProfileString("identity", "name", "", 500, main->Path() + "/identity.ini"), "Main Identity");
  EXPECT_EQ(win::GetPrivateProfileString("identity", "current", "", 100, Root() + "/identities.ini"), main->Id());
  EXPECT_TRUE(com::Get(prefs, "Exist").ToBool());
}

TEST_F(IdentitiesTest, AddMakesAFolderAndLeavesTheCurrentOne) {
  std::string before = Ids().CurrentIdentity()->Id();
  com::Variant ids = com::Get(prefs, "Identities");
  std::string id = com::Call(ids, "Add", "Ann").ToString();
  // The new Id must be a GUID in braces with upper-case hex digits. The case matters, since Ids
  // are compared exactly and the Id is also the folder's name.
  EXPECT_TRUE(std::regex_match(id, std::regex(R"(\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\})"))) << id;
  EXPECT_EQ(com::Get(ids, "Count").ToInt32(), 2);
  EXPECT_EQ(com::Get(com::Get(ids, "Current"), "Id").ToString(), before);
  EXPECT_EQ(com::Get(com::Get(ids, "Item", 2), "Name").ToString(), "Ann");
  EXPECT_TRUE(std::filesystem::is_directory(Root() + "/" + id));
  // Two identities are listed and positions start at 1, so 1 and 2 are valid, while 0 and 3 lie
  // just outside and -1 well below.
  for (int bad : {0, 3, -1}) EXPECT_EQ(Ids().Item(bad).hr, com::E_INVALIDARG) << bad;
}

TEST_F(IdentitiesTest, RemoveRefusesTheLastAndUnknownOnes) {
  std::string main = Ids().CurrentIdentity()->Id();
  // This must run before Ann is added, while a single identity is listed. The refusal is E_FAIL,
  // distinct from the E_INVALIDARG for an Id that is not in the list.
  EXPECT_EQ(Ids().Remove(main).hr, com::E_FAIL);
  std::string ann = Ids().Add("Ann").value;
  EXPECT_EQ(Ids().Remove("{00000000-0000-0000-0000-000000000000}").hr, com::E_INVALIDARG);
  // A nested folder and a read-only file make the removal work for it: it has to go through the
  // whole tree and cope with a file that has no write permission.
  std::filesystem::create_directories(Root() + "/" + ann + "/nested");
  std::ofstream(Root() + "/" + ann + "/nested/file.dat") << "x";
  std::filesystem::permissions(Root() + "/" + ann + "/nested/file.dat", std::filesystem::perms::owner_read);
  EXPECT_EQ(Ids().Remove(ann).hr, com::S_OK);
  EXPECT_FALSE(std::filesystem::exists(Root() + "/" + ann));
  EXPECT_EQ(Ids().Count(), 1);
  EXPECT_EQ(Ids().CurrentIdentity()->Id(), main);
}

// A folder that is gone cannot be removed: the error says so, with the collection's source, and
// the list stays as it was.
TEST_F(IdentitiesTest, RemovingAnIdentityWhoseFolderIsGoneFailsAndKeepsTheList) {
  std::string ann = Ids().Add("Ann").value;
  std::filesystem::remove_all(Root() + "/" + ann);
  com::Variant ids = com::Get(prefs, "Identities");
  std::string description;
  // The same failure is tried both ways. Through late binding it arrives as DISP_E_EXCEPTION with
  // the text in the exception data.
  EXPECT_EQ(Outcome([&] { com::Call(ids, "Remove", ann); }, &description), com::DISP_E_EXCEPTION);
  EXPECT_EQ(description, "Could not remove identity folder");
  try {
    // The direct call throws for this failure and does not return a status, unlike the refusals
    // for the last or an unknown identity. A caller in C++ has to be ready for both.
    Ids().Remove(ann);
    ADD_FAILURE() << "the remove went through";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.source(), "Quorvane.Identities");
  }
  EXPECT_EQ(Ids().Count(), 2);
  EXPECT_EQ(com::Get(com::Get(ids, "Item", 2), "Id").ToString(), ann);
}

TEST_F(IdentitiesTest, RemovingTheCurrentIdentityMovesTheSettingsToTheNextOne) {
  std::string ann = Ids().Add("Ann").value;
  // Ann's file is written before she becomes current, because her settings are read at that
  // moment. The values differ, 30 for hers and 10 for the main identity's, so the later read shows
  // whose settings are in use.
  win::WritePrivateProfileString("Grid", "Rows", "30", Root() + "/" + ann + "/identity.ini");
  std::string main = Ids().CurrentIdentity()->Id();
  com::Put(prefs, "Value", "Grid", "Rows", 10);
  EXPECT_EQ(Ids().Remove(main).hr, com::S_OK);
  EXPECT_EQ(Ids().CurrentIdentity()->Id(), ann);
  EXPECT_EQ(com::Get(prefs, "Value", "Grid", "Rows").ToString(), "30");
  // Forces out whatever is still waiting to be written. Settings still tied to the removed
  // identity would bring its folder back here.
  Flush();
  EXPECT_FALSE(std::filesystem::exists(Root() + "/" + main));  // nothing written back into it
}

TEST_F(IdentitiesTest, ASwitchToAnUnknownIdLeavesNoCurrentIdentity) {
  std::string main = Ids().CurrentIdentity()->Id();
  std::string lower = main;
  // tolower is undefined for negative values other than EOF, so each char goes through unsigned
  // char first.
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  EXPECT_EQ(Ids().SwitchCurrent(lower).hr, com::E_INVALIDARG);  // Ids compare exactly
  // A failed switch is not a no-op: the previous identity is no longer current, and callers get
  // E_UNEXPECTED until a switch succeeds.
  EXPECT_EQ(Ids().Current().hr, com::E_UNEXPECTED);
  // The notice of the switch cannot load the settings of nobody: it reports the load's failure
  // with the load's own code, and the provider is not told.
  ClearErrorReport();
  EXPECT_EQ(NotifyProviderEvent(eventIdentityChanged), com::E_UNEXPECTED);
  // The whole report is compared, so it is cleared just before. The inner failure comes first,
  // then the outer step that gave up because of it, both with the system's text for E_UNEXPECTED.
  EXPECT_EQ(ErrorReportText(),
            "Failed to get current identity to init the default setting provider. [Catastrophic failure]. \r\n"
            "Failed to configure default setting provider [Catastrophic failure]. \r\n");
  ClearErrorReport();
  EXPECT_EQ(Ids().SwitchCurrent(main).hr, com::S_OK);
  EXPECT_EQ(Ids().Current().hr, com::S_OK);
}

TEST_F(IdentitiesTest, SwitchingWritesTheOldSettingsAndLoadsTheNewOnes) {
  std::string main = Ids().CurrentIdentity()->Id();
  // Taken while the main identity is current, because the test needs this path after the switch to
  // Ann.
  std::string mainIni = CurrentIni();
  std::string ann = Ids().Add("Ann").value;
  win::WritePrivateProfileString("Grid", "Rows", "30", Root() + "/" + ann + "/identity.ini");
  com::Put(prefs, "Value", "Grid", "Rows", 10);

  EXPECT_EQ(Ids().SwitchCurrent(ann).hr, com::S_OK);
  EXPECT_EQ(com::Get(prefs, "Value", "Grid", "Rows").ToString(), "30");
  // The 10 was set through the preferences and never flushed here, so finding it in the old file
  // shows that the switch itself wrote it out.
  EXPECT_EQ(win::GetPrivateProfileString("Grid", "Rows", "", 100, mainIni), "10");
  EXPECT_EQ(win::GetPrivateProfileString("identity", "current", "", 100, Root() + "/identities.ini"), ann);

  // An identity without a settings file of its own.
  std::filesystem::remove(Root() + "/" + main + "/identity.ini");
  // The file is deleted while Ann is current, so the switch has nothing to load. The value must
  // come back empty: a 30 would mean that Ann's settings had leaked into the main identity's.
  EXPECT_EQ(Ids().SwitchCurrent(main).hr, com::S_OK);
  EXPECT_FALSE(com::Get(prefs, "Exist").ToBool());
  EXPECT_TRUE(com::Get(prefs, "Value", "Grid", "Rows").IsEmpty());
}

TEST_F(IdentitiesTest, RenamingIsWrittenAtOnceAndReadByTheNextLoad) {
  com::Variant current = com::Get(com::Get(prefs, "Identities"), "Current");
  com::Put(current, "Name", "Ann's desk");
  // A second collection reads everything from disk. No flush comes before it, so it sees the new
  // name just because the rename was written at once.
  Identities again;
  ASSERT_EQ(again.Load(Root()), com::S_OK);
  EXPECT_EQ(again.CurrentIdentity()->Name(), "Ann's desk");
}

// The remembered Id is read from the application class's folder, found again at each read:
// when that folder cannot be had, the load fails with this read's message and nothing else.
TEST_F(IdentitiesTest, AClassFolderThatCannotBeHadFailsTheLoadWithItsOwnMessage) {
  // Kept in a local before the class changes, so the load and the blocking file below both use the
  // path of the first class.
  const std::string root = Root();
  Host().config.appClass = "Benivo.Blocked";
  // The temporary stream creates the file and closes it at the end of the statement. A directory
  // cannot be made where a file of that name stands.
  std::ofstream(root + "/../Benivo.Blocked") << "a file where the folder would be";
  ClearErrorReport();
  Identities loaded;
  EXPECT_EQ(loaded.Load(root), com::E_FAIL);
  const std::string report = ErrorReportText();
  // rfind from position 0 can match just at the start, so this tests for a prefix: the folder's
  // message must come first, ahead of the one from the read that needed it.
  EXPECT_EQ(report.rfind("Could not get Class User path.", 0), 0u) << report;
  EXPECT_NE(report.find("Failed getting the current identity."), std::string::npos) << report;
  EXPECT_EQ(report.find("data folder"), std::string::npos) << report;
}

// Each round rewrites identities.ini and loads a new collection. A known Id is followed, an
// unknown one gives way to the first in the list, and a missing file leads to a new default
// identity. That last case adds a folder, so it stands at the end, where it cannot disturb the
// others.
TEST_F(IdentitiesTest, TheRememberedIdDecidesWhoIsCurrent) {
  std::string main = Ids().CurrentIdentity()->Id();
  std::string ann = Ids().Add("Ann").value;
  std::filesystem::create_directories(Root() + "/{without-a-settings-file}");
  enum class Expect { Remembered, FirstListed, NewDefault };
  struct Case {
    std::optional<std::string> remembered;  // none: identities.ini is missing
    Expect expect;
  } cases[] = {{ann, Expect::Remembered},
               {"{11111111-2222-3333-4444-555555555555}", Expect::FirstListed},
               {std::nullopt, Expect::NewDefault}};
  const std::string file = Root() + "/identities.ini";
  for (const Case& c : cases) {
    std::filesystem::remove(file);
    if (c.remembered) win::WritePrivateProfileString("identity", "current", *c.remembered, file);
    Identities loaded;
    ASSERT_EQ(loaded.Load(Root()), com::S_OK);
    Identity* current = loaded.CurrentIdentity();
    ASSERT_TRUE(current);
    switch (c.expect) {
      case Expect::Remembered:
        EXPECT_EQ(current->Id(), ann);
        break;
      case Expect::FirstListed:
        EXPECT_EQ(current, loaded.Item(1).value.get());
        // Falling back to the first identity does not rewrite the file: the unknown Id stays
        // remembered.
        EXPECT_EQ(win::GetPrivateProfileString("identity", "current", "", 100, file), *c.remembered);  // kept
        break;
      case Expect::NewDefault:
        EXPECT_EQ(current->Name(), "Main Identity");
        // The new default has the same name as the existing main identity, so the Ids must be
        // compared to show that a second one was made.
        EXPECT_NE(current->Id(), main);
        EXPECT_EQ(win::GetPrivateProfileString("identity", "current", "", 100, file), current->Id());
        break;
    }
  }
  // A folder named like an identity without its file is one, with the empty name.
  Identities loaded;
  ASSERT_EQ(loaded.Load(Root()), com::S_OK);
  bool found = false;
  // Searched by Id and not by a fixed position, since the list now also holds the default made in
  // the last round.
  for (int i = 1; i <= loaded.Count(); ++i) {
    auto* identity = dynamic_cast<Identity*>(loaded.Item(i).value.get());
    if (identity->Id() == "{without-a-settings-file}") {
      found = true;
      EXPECT_EQ(identity->Name(), "");
    }
  }
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace quorvane::testing
