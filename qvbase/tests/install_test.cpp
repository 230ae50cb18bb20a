// Installation runs against a local responder: content sets kept in step with the registry,
// patches verified before anything of their set is installed, the patch rounds of the
// wizard's download, the update log, and a replacement that is interrupted.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "UpdateHost.h"
#include "crypto/hash.h"
#include "files/shell_open.h"
#include "qvbase/UpdateServices.h"
#include "win/path.h"
#include "xml/document.h"
#include "xml/node.h"
#include "xml/node_list.h"

namespace qvbase {
namespace {

using qvbase_test::ReadFile;
using qvbase_test::Responder;
using qvbase_test::UpdateHost;
using qvbase_test::WriteFile;

// Plays whole installation runs: a test serves files, describes them in a manifest with size and
// digest, calls the update services, and then checks the application folder, the error text, the
// content registry and the update log. The base fixture ties the services to the fake application
// before each test and has helpers that build manifests and read the log back. The derived fixture
// feeds a list of manifests, one per request, to play the repeated rounds of the wizard's
// download. The last test needs no fixture and checks the file replacement by itself.
std::string Sha(const std::string& text) { return crypto::LowerHex(crypto::Sha256(text)); }

// The helpers build XML by joining strings inside single quotes, so the names and values passed to
// them must hold no apostrophe, ampersand or angle bracket.
class UpdateInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    com::Variant app = host.App(), context;
    services->OnInitialize(app, context);
    // A fatal failure during set-up keeps the test body from running, so no test goes on without a
    // responder.
    ASSERT_GT(responder.Port(), 0);
  }
  // A file served as `name`, and its entry.
  std::string Serve(const std::string& name, const std::string& text, const std::string& local,
                    const std::string& extra = "") {
    // Size and digest are computed from the very text that is served, so the entry passes
    // verification unless a test changes one side. Serving "always" gives bytes='6'.
    WriteFile(host.served / name, text);
    return "<entry remote='" + name + "' local='" + local + "' bytes='" + std::to_string(text.size()) +
           "' sha256='" + Sha(text) + "' " + extra + "/>";
  }
  // Drops the last character of the responder's root address, its slash. The services put a slash
  // between base and name themselves, as the expected text with "/gone" in a later test shows.
  std::string Base() const { return responder.Url("").substr(0, responder.Url("").size() - 1); }
  std::string Content(const std::string& sets) {
    return "<manifest><updates><content>" + sets + "</content></updates></manifest>";
  }
  std::string Patch(const std::string& sets) {
    return "<manifest><updates><patch>" + sets + "</patch></updates></manifest>";
  }
  // The update log's records: type, result and trace lines.
  std::vector<std::string> LogOf(const std::string& what) {
    // A log that is missing or cannot be read gives an empty list and no failure, so callers check
    // the size or compare the whole list.
    auto log = com::MakeObject<xml::Document>();
    std::vector<std::string> out;
    if (!log->Load((host.classDir / "update-log.xml").string())) return out;
    for (const auto& a : log->documentElement()->SelectNodes("activity")->Nodes()) {
      // A record becomes "type result", such as "Patch 7". When traces are asked for, each one is
      // added after a bar, so a test can search for a run of steps in order.
      std::string line = a->Attribute("type").value_or("") + " " + a->Attribute("result").value_or("");
      if (what == "trace")
        for (const auto& t : a->SelectNodes("trace")->Nodes()) line += "|" + t->text();
      out.push_back(line);
    }
    return out;
  }

  // Declared before the responder, which takes the served folder from it while being built.
  UpdateHost host;
  Responder responder{host.served.string()};
  com::ComPtr<UpdateServices> services = com::MakeObject<UpdateServices>();
};

// A registry that cannot be deleted (here a folder in its place, which no user may remove
// while it holds a file) is the reset's error, not a reset that did nothing.
TEST_F(UpdateInstall, ARegistryThatCannotBeDeletedIsTheResetsError) {
  std::filesystem::create_directories(host.classDir / "content.xml");
  WriteFile(host.classDir / "content.xml" / "kept", "x");
  // Caught by hand instead of with a throw macro, because both the number and the description are
  // checked.
  try {
    services->ResetContentRegistry();
    ADD_FAILURE() << "no error";
  } catch (const com::ComError& e) {
    // The HRESULT form of Win32 error 145 (0x91), directory not empty. The number is signed, hence
    // the cast before it is compared.
    EXPECT_EQ(static_cast<std::uint32_t>(e.number()), 0x80070091u);
    EXPECT_EQ(e.description(), "The directory is not empty.");
  }
  EXPECT_TRUE(std::filesystem::exists(host.classDir / "content.xml" / "kept"));
}

TEST_F(UpdateInstall, ContentSetsFollowTheRegistry) {
  const std::string sets = "<set id='current' version='3' base='" + Base() + "'>" +
                           Serve("c.txt", "current", "Data\\c.txt") + "</set><set id='always' base='" + Base() +
                           "'>" + Serve("a.txt", "always", "a.txt") + "</set>";
  // The registry already holds version 3 of "current", the version the manifest offers, so that
  // set is skipped. The set "always" carries no version and is not in the registry.
  WriteFile(host.classDir / "content.xml", "<content><set id='current' version='3'/></content>");
  host.manifest = Content(sets);
  std::string err;
  EXPECT_EQ(services->DownloadContent(err, com::Variant()), 0) << err;
  EXPECT_FALSE(std::filesystem::exists(host.appDir / "Data" / "c.txt"));  // version 3 is current
  EXPECT_EQ(ReadFile(host.appDir / "a.txt"), "always");                  // no version: every run
  const std::string registry = ReadFile(host.classDir / "content.xml");
  // A set without a version is recorded as version 0. Equal zeros do not count as current, so such
  // a set is installed on each run.
  EXPECT_NE(registry.find("id=\"always\" version=\"0\""), std::string::npos) << registry;

  // With the registry gone, no local version of "current" is known, so the second run installs the
  // file that the first one skipped.
  services->ResetContentRegistry();
  EXPECT_FALSE(std::filesystem::exists(host.classDir / "content.xml"));
  services->ResetContentRegistry();  // none to delete: no error
  EXPECT_EQ(services->DownloadContent(err, com::Variant()), 0) << err;
  // The backslash in the entry's local name acts as a folder separator.
  EXPECT_EQ(ReadFile(host.appDir / "Data" / "c.txt"), "current");

  const auto log = LogOf("trace");
  // One record for each of the two downloads; the resets add none.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_NE(log[0].find("Content 0|Local set version is current: current (version local=3, remote=3)|"
                        "Installing content set: always (version local=0, remote=0)|Entry temp file: "),
            std::string::npos)
      << log[0];
  EXPECT_NE(log[0].find("|Entry download succeeded|Handling temp file: "), std::string::npos);
  EXPECT_NE(log[0].find("|Entry copy succeeded|Set updated successfully|Completed"), std::string::npos);
  // The downloaded file stays in the temporary folder after the run.
  const std::string marker = "|Entry temp file: ";
  // Cuts the path out of the trace: it begins right after the marker and runs to the next bar.
  const std::size_t from = log[0].find(marker) + marker.size();
  const std::string temp = log[0].substr(from, log[0].find('|', from) - from);
  EXPECT_EQ(ReadFile(temp), "always");
  // The run leaves this file behind, so the test removes it.
  std::filesystem::remove(temp);
}

TEST_F(UpdateInstall, AnEmptyManifestStillLeavesARegistry) {
  // A stale text shows that a successful run empties the error string.
  std::string err = "before";
  EXPECT_EQ(services->DownloadContent(err, com::Variant()), 0);
  EXPECT_EQ(err, "");
  EXPECT_NE(ReadFile(host.classDir / "content.xml").find("<content/>"), std::string::npos);
}

TEST_F(UpdateInstall, BuildModeRecordsVersionsAndInstallsNothing) {
  host.app->Set("Flags", com::Variant(std::string("|build|")));
  // The entry names a file that is not served and has no digest, so the run can succeed only if
  // both download and verification are left out.
  host.manifest = Content("<set id='s' version='4' base='" + Base() + "'><entry remote='nowhere' local='n.txt'/></set>");
  std::string err;
  EXPECT_EQ(services->DownloadContent(err, com::Variant()), 0) << err;
  EXPECT_FALSE(std::filesystem::exists(host.appDir / "n.txt"));
  // The version is recorded although n.txt was never installed, so the registry alone does not
  // prove that a set's files are there.
  EXPECT_NE(ReadFile(host.classDir / "content.xml").find("version=\"4\""), std::string::npos);
  const auto log = LogOf("trace");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("|Download skipped in BUILD mode|Handling temp file: "), std::string::npos) << log[0];
  EXPECT_NE(log[0].find("|Copying skipped in BUILD mode|"), std::string::npos);
}

TEST_F(UpdateInstall, APatchIsVerifiedThenInstalledInPlace) {
  WriteFile(host.appDir / "tool.sh", "old");
  ::chmod((host.appDir / "tool.sh").c_str(), 0755);
  // Two entries in one set: the first replaces an existing file, the second is a script. Its flag
  // is written in capitals, so the test also covers the letter case of the value.
  const std::string set = "<set id='p1' base='" + Base() + "'>" + Serve("tool.sh", "#!/bin/sh\n", "tool.sh") +
                          Serve("run.js", "var ran = 1;", "run.js", "script='TRUE'") + "</set>";
  bool changed = false;
  std::string err;
  EXPECT_EQ(services->UpdatePatches(Patch(set), changed, err, com::Variant()), 0) << err;
  EXPECT_TRUE(changed);
  EXPECT_EQ(ReadFile(host.appDir / "tool.sh"), "#!/bin/sh\n");
  struct stat st {};
  ASSERT_EQ(::stat((host.appDir / "tool.sh").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);                            // the mode is kept
  // The limit is 360 days and not 365, which leaves room for a year of either length and for the
  // time the test takes.
  EXPECT_LT(st.st_mtime, std::time(nullptr) - 360 * 24 * 3600);    // stamped a year back
  EXPECT_FALSE(std::filesystem::exists(host.appDir / "run.js"));  // run, not copied
  const auto log = LogOf("trace");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("Patch 0|Installing patch set: p1|"), std::string::npos) << log[0];
  EXPECT_NE(log[0].find("|Entry script executed|Patch set updated successfully|Completed"), std::string::npos);
}

// An entry marked exec is copied into place first, then its target is handed to the desktop's
// opener (a recorder here, which writes the argument it was given).
TEST_F(UpdateInstall, AnExecEntryIsCopiedThenOpened) {
  testing_support::TempDir dir;
  const std::filesystem::path opener = dir / "opener", args = dir / "args.txt";
  // The recorder writes to a temporary name and renames it, so args.txt is complete as soon as it
  // exists.
  std::ofstream(opener) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << args.string() << ".tmp' && mv '" << args.string()
                        << ".tmp' '" << args.string() << "'\n";
  ::chmod(opener.c_str(), 0700);
  // Kept so that the shared setting can be put back before the checks below.
  const std::string before = files::ShellOpenProgram();
  files::SetShellOpenProgram(opener.string());
  const std::string set = "<set id='p2' base='" + Base() + "'>" + Serve("readme.txt", "read me", "readme.txt", "exec='true'") +
                          "</set>";
  bool changed = false;
  std::string err;
  EXPECT_EQ(services->UpdatePatches(Patch(set), changed, err, com::Variant()), 0) << err;
  // The opener runs by itself, so its output is awaited for up to five seconds.
  for (int i = 0; i < 500 && !std::filesystem::exists(args); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  files::SetShellOpenProgram(before);
  EXPECT_EQ(ReadFile(host.appDir / "readme.txt"), "read me");
  std::error_code ec;
  // Compares the files and not the spelling of the paths. With the error code argument, a path
  // that does not exist gives false instead of an exception.
  EXPECT_TRUE(std::filesystem::equivalent(ReadFile(args), host.appDir / "readme.txt", ec)) << ReadFile(args);
  const auto log = LogOf("trace");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("|Entry copy succeeded|Entry file executed|Patch set updated successfully|Completed"),
            std::string::npos)
      << log[0];
}

TEST_F(UpdateInstall, AnEntryThatFailsVerificationStopsTheWholeSet) {
  WriteFile(host.appDir / "first.txt", "old first");
  WriteFile(host.served / "bad.txt", "changed on the way");
  // This valid entry comes first in every case. If files were installed as soon as each was
  // verified, it would already have replaced the old one when the second entry fails.
  const std::string good = Serve("first.txt", "new first", "first.txt");
  struct Case {
    std::string entry;
    std::string local;
  };
  // The first two cases have a wrong digest and none at all. The last two have the right digest,
  // so they fail on the target alone: one climbs out of the application folder with "..", the
  // other is an absolute path.
  const Case cases[] = {
      {"<entry remote='bad.txt' local='bad.txt' sha256='" + Sha("what was published") + "'/>", "bad.txt"},
      {"<entry remote='bad.txt' local='bad.txt'/>", "bad.txt"},  // no digest
      {"<entry remote='first.txt' local='..\\outside.txt' sha256='" + Sha("new first") + "'/>", "..\\outside.txt"},
      {"<entry remote='first.txt' local='" + (host.root.path() / "abs.txt").string() + "' sha256='" + Sha("new first") + "'/>",
       (host.root.path() / "abs.txt").string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    bool changed = false;
    std::string err;
    EXPECT_EQ(services->UpdatePatches(Patch("<set id='p' base='" + Base() + "'>" + good + c.entry + "</set>"), changed, err,
                                      com::Variant()),
              kVerificationFailed);
    EXPECT_EQ(err, "The downloaded file for '" + c.local + "' failed verification.");
    EXPECT_EQ(ReadFile(host.appDir / "first.txt"), "old first");  // nothing of the set installed
  }
  // Checked outside the application folder, at the place the ".." entry pointed to.
  EXPECT_FALSE(std::filesystem::exists(host.root.path() / "outside.txt"));
  const auto log = LogOf("trace");
  // One record per case: a refused set is still logged, with its code 14 as the result.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_NE(log[0].find("Patch 14|"), std::string::npos);
  EXPECT_NE(log[0].find("|Entry update failed: The downloaded file for 'bad.txt' failed verification."), std::string::npos);
}

TEST_F(UpdateInstall, AFailedDownloadNamesItsAddress) {
  bool changed = false;
  std::string err;
  // The download's own code, 7, is passed on, and its text is put after the address that failed.
  EXPECT_EQ(services->UpdatePatches(Patch("<set id='p' base='" + Base() + "'><entry remote='gone' local='g'/></set>"),
                                    changed, err, com::Variant()),
            7);
  EXPECT_EQ(err, "Could not update cache for file '" + Base() + "/gone': Invalid status code returned: 404");
  // A manifest that cannot be parsed gives -1 and, as the last check shows, is logged too.
  EXPECT_EQ(services->UpdatePatches("<manifest", changed, err, com::Variant()), -1);
  // Finding the text at position 0 means that the error starts with it; what the parser adds after
  // it is left open.
  EXPECT_EQ(err.rfind("Loading content manifest failed: ", 0), 0u);
  EXPECT_EQ(LogOf("result"), (std::vector<std::string>{"Patch 7", "Patch -1"}));
}

// The wizard's download: patch rounds raise the version and ask again.
class UpdateRounds : public UpdateInstall {
 protected:
  void SetUp() override {
    // The base set-up has to come first, since it initializes the services that these handlers
    // then serve.
    UpdateInstall::SetUp();
    host.app->Child("Updates")->On("DownloadManifest", [this](std::span<com::Variant>) {
      // Once the list is used up the answer is an empty manifest, which means that nothing more is
      // offered and ends the rounds. The counter goes up either way.
      const std::string text = round < rounds.size() ? rounds[round] : std::string();
      ++round;
      return com::Variant(text);
    });
    // The flag is read at each report, so a test can set it after this set-up and have the first
    // piece refused.
    status->On("UpdateBytesDownloaded", [this](std::span<com::Variant>) { return com::Variant(!cancel); });
    status->On("SetTotalDownloadBytes", [](std::span<com::Variant>) { return com::Variant(true); });
  }
  std::vector<std::string> rounds;
  std::size_t round = 0;
  bool cancel = false;
  com::ComPtr<testing_support::Fake> status = testing_support::MakeFake();
};

TEST_F(UpdateRounds, PatchesRaiseTheVersionUntilNoneIsOffered) {
  const std::string one = Patch("<set id='p1' base='" + Base() + "'>" + Serve("one.txt", "1", "one.txt") + "</set>");
  const std::string two = Patch("<set id='p2' base='" + Base() + "'>" + Serve("two.txt", "2", "two.txt") + "</set>");
  rounds = {one, two};
  std::string err;
  EXPECT_EQ(services->DownloadUpdates(err, testing_support::V(status)), 0) << err;
  EXPECT_EQ(host.app->Stored("Version").ToDisplayString(), "1.12.0.09");
  EXPECT_EQ(ReadFile(host.appDir / "two.txt"), "2");
  const auto texts = status->CallsOf("SetDownloadtext");
  // Fatal, because the first element is read next.
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts[0], "SetDownloadtext(Downloading the file list...)");
  EXPECT_NE(std::find(texts.begin(), texts.end(), "SetDownloadtext(Checking for more updates...)"), texts.end());
}

TEST_F(UpdateRounds, StopsWithAnError) {
  const std::string one = Patch("<set id='p1' base='" + Base() + "'>" + Serve("one.txt", "1", "one.txt") + "</set>");
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::int32_t code;
    std::string text;
  };
  // In the first case the service repeats a set that was just installed. The step has to end with
  // an error there, or it would install the same patch without end.
  const Case cases[] = {
      {"the same sets again", [&] { rounds = {one, one}; }, kPatchFailed,
       "Failed downloading updates. The update service offered the same patches again after they were installed."},
      {"cancelled", [&] { rounds = {one}; cancel = true; }, -1000,
       "Could not update cache for file '" + Base() + "/one.txt': Operation cancelled by user."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture, so the round counter, the cancel flag, the rights and the
    // version are put back first. Arranging comes after that, or the reset would undo the cancel
    // flag it sets.
    round = 0;
    cancel = false;
    host.app->Set("AccessRights", com::Variant(std::int32_t{8}));
    host.app->Set("Version", com::Variant(std::string("1.12.0.7")));
    c.arrange();
    std::string err;
    EXPECT_EQ(services->DownloadUpdates(err, testing_support::V(status)), c.code);
    EXPECT_EQ(err, c.text);
  }
}

// The rights are the results page's test: the download step installs what it is offered.
TEST_F(UpdateRounds, TheDownloadStepDoesNotTestTheRights) {
  rounds = {Patch("<set id='p' base='" + Base() + "'>" + Serve("one.txt", "1", "one.txt") + "</set>")};
  // Rights of 1, where the neighbouring tests set 8, and the patch is installed all the same.
  host.app->Set("AccessRights", com::Variant(std::int32_t{1}));
  host.app->Set("Version", com::Variant(std::string("1.12.0.7")));
  std::string err = "kept";
  EXPECT_EQ(services->DownloadUpdates(err, testing_support::V(status)), 0);
  EXPECT_EQ(ReadFile(host.appDir / "one.txt"), "1");
  EXPECT_EQ(host.app->Stored("Version").ToDisplayString(), "1.12.0.08");
}

// A version that cannot be raised or stored ends the step with that error, after the patch
// was installed and logged.
TEST_F(UpdateRounds, AVersionThatCannotBeRaisedIsTheStepsError) {
  const std::string one = Patch("<set id='p1' base='" + Base() + "'>" + Serve("one.txt", "1", "one.txt") + "</set>");
  struct Case {
    const char* version;
    bool storeFails;
    std::int32_t number;
    const char* description;
  } cases[] = {
      {"1.12.0.7", true, 70, "Permission denied"},
      {"1.12.0", false, 9, "Subscript out of range"},
      {"1.12.0.beta", false, 13, "Type mismatch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    round = 0;
    rounds = {one};
    host.app->Set("AccessRights", com::Variant(std::int32_t{8}));
    host.app->Set("Version", com::Variant(std::string(c.version)));
    if (c.storeFails)
      host.app->On("put:Version", [](std::span<com::Variant>) -> com::Variant {
        throw com::ComError::FromNumber(70, "App", "Permission denied");
      });
    std::string err;
    try {
      // The return value is not looked at, since these errors are thrown and do not come back as a
      // code with a text, as a failed download does.
      services->DownloadUpdates(err, testing_support::V(status));
      ADD_FAILURE() << "no error";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), c.number);
      EXPECT_EQ(e.description(), c.description);
    }
    EXPECT_EQ(ReadFile(host.appDir / "one.txt"), "1");
    // The last record is read because the log grows with each case. "Patch 0" shows that the
    // installation had been logged as a success before the version failed.
    EXPECT_EQ(LogOf("result").back(), "Patch 0");
  }
}

TEST_F(UpdateRounds, AnUpgradeEndsTheProgramInOrder) {
  // The set sits under upgrade instead of patch, which decides the type in the log and makes the
  // step stop the application.
  const std::string up = "<manifest><updates><upgrade><set id='u' base='" + Base() + "'>" +
                         Serve("up.txt", "up", "up.txt") + "</set></upgrade></updates></manifest>";
  rounds = {up};
  std::string err;
  EXPECT_EQ(services->DownloadUpdates(err, testing_support::V(status)), 0) << err;
  EXPECT_EQ(ReadFile(host.appDir / "up.txt"), "up");
  // The stop is asked for exactly once, and the file checked above has been installed by the end
  // of the step.
  EXPECT_EQ(host.app->CallsOf("Stop").size(), 1u);
  EXPECT_EQ(LogOf("result"), (std::vector<std::string>{"Upgrade 0"}));
}

TEST(UpdateReplacement, AnInterruptedReplacementLeavesTheOldFileWhole) {
  testing_support::TempDir dir;
  const auto target = dir.path() / "program.bin";
  WriteFile(target, "the old program");
  // The source goes away before it is read, and a folder that cannot be written: both fail
  // before the rename, so the old file stays as it was and no copy is left beside it.
  EXPECT_FALSE(win::ReplaceFileFrom(target.string(), (dir.path() / "vanished").string()));
  // Without write permission on the folder, no new file can be created beside the target. The mode
  // is put back afterwards so that new.bin, and later the folder, can be removed.
  if (::geteuid() != 0) {  // a folder's mode does not stop the superuser
    WriteFile(dir.path() / "new.bin", "the new program");
    ::chmod(dir.path().c_str(), 0555);
    EXPECT_FALSE(win::ReplaceFileFrom(target.string(), (dir.path() / "new.bin").string()));
    ::chmod(dir.path().c_str(), 0755);
    std::filesystem::remove(dir.path() / "new.bin");
  }
  EXPECT_EQ(ReadFile(target), "the old program");
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
  // The old program is the one file left, so neither failed attempt has left a partial copy in the
  // folder.
  EXPECT_EQ(files, 1u);
}

}  // namespace
}  // namespace qvbase
