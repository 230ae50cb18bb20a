// Module management: install, enable, load, unload and uninstall with the add-ins right, the
// answer codes, the installed-modules list and the module manager dialog's opening.
#include <gtest/gtest.h>

#include "TestEnv.h"
#include "loopback_server.h"
#include "com/late.h"
#include "qvml/Loader.h"

namespace qvmltest {
namespace {

// The helpers below all go through the loader's own functions and turn the Variants these fill
// into plain strings. The loader reports in two ways: install and load answer a code with a text,
// while enable and uninstall answer nothing here, so their refusals are read from the fake shell's
// message boxes.
class Management : public LoaderTest {
 protected:
  void SetUp() override {
    // The base set-up has to run first, because the next line already reaches through app to its
    // modules.
    LoaderTest::SetUp();
    app->modules->InitializeAll();
  }
  qvml::LoaderFunctions& F() { return loader->Functions(); }
  // Answers the loader's code, 0 for success. A null id or err means the caller does not look at
  // that value. Key and text are new Variants on each call, so a message from an earlier install
  // cannot show up in a later check.
  std::int16_t Install(const std::string& file, std::string* id = nullptr, std::string* err = nullptr) {
    com::Variant key, text;
    const std::int16_t code = F().InstallModule(file, key, text);
    if (id) *id = key.ToString();
    if (err) *err = text.ToString();
    return code;
  }
  std::int16_t LoadModule(const std::string& key, std::string* err = nullptr) {
    com::Variant text;
    const std::int16_t code = F().LoadModule(key, text);
    if (err) *err = text.ToString();
    return code;
  }
  // There is no code to return: a test learns of a refusal from app->shell->boxes, and of success
  // by reading the module's info back.
  void Enable(const std::string& key, bool on) {
    com::Variant flag(on);
    F().EnableModule(key, flag);
  }
  // A folder that does not exist yet counts as empty; without the exists check the directory
  // iterator would throw. The iterator promises no order, so tests that expect more than one file
  // compare the number and not the positions.
  std::vector<std::filesystem::path> ReferenceFiles() {
    std::vector<std::filesystem::path> out;
    if (std::filesystem::exists(ModulesFolder()))
      for (auto& e : std::filesystem::directory_iterator(ModulesFolder())) out.push_back(e.path());
    return out;
  }
};

TEST_F(Management, InstallEnableLoadUnloadUninstallRoundTrip) {
  const std::string definition = ExampleAddin();
  std::string id;
  ASSERT_EQ(Install(definition, &id), 0);
  // The answer keeps the definition's spelling, "Example", while the reference file checked below
  // stores the id in lower case.
  EXPECT_EQ(id, "Example");
  auto files = ReferenceFiles();
  ASSERT_EQ(files.size(), 1u);
  const std::string name = files[0].filename().string();
  // The sum is 41 characters: ".module" takes the last 7, which leaves 34 for the name in front of
  // it.
  EXPECT_EQ(name.size(), 2 + 32 + 7) << name;
  const std::string text = ReadAll(files[0]);
  // Searching backwards from position 0 can match only at the very start, so a result of 0 means
  // "starts with". The reference file begins with the lower-case id and the path of the full
  // definition, and its first line ends in a carriage return and line feed.
  EXPECT_EQ(text.rfind("<qvml id=\"example\" url=\"" + definition + "\">\r\n", 0), 0u) << text;
  // A new reference carries no enabled mark at all, and the info read below takes that absence as
  // false.
  EXPECT_EQ(text.find("enabled"), std::string::npos);

  com::Variant file, key, enabled, missing = com::Variant::Missing();
  // The look-up ignores letter case: the file says "example" and the question "EXAMPLE".
  ASSERT_TRUE(F().GetModuleFile("EXAMPLE", file));
  // Missing marks an argument the caller does not ask for. The six stand for url, title,
  // description, publisher, website and the restricted flag, in that order.
  com::Variant m1 = missing, m2 = missing, m3 = missing, m4 = missing, m5 = missing, m6 = missing;
  ASSERT_TRUE(F().GetModuleInfo(file, key, enabled, m1, m2, m3, m4, m5, m6));
  EXPECT_FALSE(enabled.ToBool());

  Enable("example", true);
  ASSERT_TRUE(F().GetModuleInfo(file, key, enabled, m1, m2, m3, m4, m5, m6));
  EXPECT_TRUE(enabled.ToBool());
  EXPECT_FALSE(app->modules->IsModuleLoaded("example"));  // enabling does not load

  ASSERT_EQ(LoadModule("example"), 0);
  EXPECT_TRUE(app->modules->IsModuleLoaded("example"));
  // A load has to show in two places, the host's module list and the global definitions, and the
  // definition must have been initialized as well.
  EXPECT_TRUE(qvml::Globals::GetModuleDef("example")->initialized);
  std::string err;
  EXPECT_EQ(LoadModule("example", &err), 2);
  EXPECT_EQ(err, "The Module you are attempting to load is already loaded.");

  // Unloading, here by a key in other letters, must clear both places again; a definition left
  // behind in the globals could make the next load answer 2.
  F().UnloadModule("EXAMPLE");
  EXPECT_FALSE(app->modules->IsModuleLoaded("example"));
  EXPECT_FALSE(qvml::Globals::HasModuleDef("example"));
  ASSERT_EQ(LoadModule("example"), 0);  // no stale registry entry blocks a reload

  // The add-in is loaded again at this point, so uninstalling has to unload it as well as delete
  // its reference file.
  F().UninstallModule("example");
  EXPECT_FALSE(app->modules->IsModuleLoaded("example"));
  EXPECT_TRUE(ReferenceFiles().empty());
  EXPECT_TRUE(std::filesystem::exists(definition));  // the full definition is not touched
}

TEST_F(Management, ChangingAddinsNeedsTheAddinsRight) {
  const std::string definition = ExampleAddin();
  // With allowAll off and nothing in the allowed set, a right is refused until the test inserts
  // it.
  app->security->allowAll = false;
  std::string err;
  EXPECT_EQ(Install(definition, nullptr, &err), 6);
  EXPECT_TRUE(ReferenceFiles().empty());
  app->security->allowed.insert("system/addins");
  ASSERT_EQ(Install(definition), 0);
  // The right is withdrawn only after one install has succeeded, so that load, enable and
  // uninstall are refused for want of the right and not because the key is unknown.
  app->security->allowed.clear();
  EXPECT_EQ(LoadModule("example", &err), 4);
  EXPECT_EQ(err, "You are not allowed to load a Module.");
  Enable("example", true);
  F().UninstallModule("example");
  // The whole list is compared: one box for enable, then one for uninstall. The refused install
  // and load add none, since they hand their text back to the caller.
  EXPECT_EQ(app->shell->boxes,
            (std::vector<std::string>{"You are not allowed to change a Module.", "You are not allowed to remove a Module."}));
  EXPECT_EQ(ReferenceFiles().size(), 1u);
  EXPECT_EQ(app->security->asked.back(), "system/addins");
}

TEST_F(Management, InstallAnswersItsCodes) {
  const std::string definition = ExampleAddin();
  WriteAll(dir.path() / "noid.module", "<qvml><info><title>t</title></info></qvml>");
  WriteAll(dir.path() / "restricted.module",
           "<qvml id='r'><info><restrictedinstall>True</restrictedinstall></info></qvml>");
  std::string err;
  app->online = false;
  EXPECT_EQ(Install("https://example.org/x.module", nullptr, &err), 1);
  EXPECT_EQ(err, "You need to be online to install a remote Module.");
  app->online = true;
  // Only the start of the message is compared, as the rest carries the parser's own details.
  EXPECT_EQ(Install((dir.path() / "none.module").string(), nullptr, &err), 2);
  EXPECT_EQ(err.rfind("The Module could not be installed. More information: Parsing of xml file failed", 0), 0u) << err;
  EXPECT_EQ(Install((dir.path() / "noid.module").string(), nullptr, &err), 3);
  EXPECT_EQ(err, "The Module is not valid and cannot be installed. More information: An Id was not found.");
  // An Id made of path steps gets the same code as a missing one, 3, but its own text.
  WriteAll(dir.path() / "badid.module", "<qvml id='../../escape'/>");
  EXPECT_EQ(Install((dir.path() / "badid.module").string(), nullptr, &err), 3);
  EXPECT_EQ(err, "The Module is not valid and cannot be installed. More information: The Id is not valid.");
  // A restricted-install flag that is no Boolean is the conversion's error, and nothing is written.
  WriteAll(dir.path() / "maybe.module", "<qvml id='m'><info><restrictedinstall>maybe</restrictedinstall></info></qvml>");
  EXPECT_THROW(Install((dir.path() / "maybe.module").string()), com::ComError);
  EXPECT_TRUE(ReferenceFiles().empty());
  // The sign-in stays on for the rest of this test, so the installs of the example add-in below
  // also show that an unrestricted add-in does not need a signed-out session.
  app->security->signedIn = true;
  EXPECT_EQ(Install((dir.path() / "restricted.module").string(), nullptr, &err), 7);
  EXPECT_EQ(err, "The Module may not be installed while you are signed in.  Sign out and try again.");
  EXPECT_TRUE(ReferenceFiles().empty());
  ASSERT_EQ(Install(definition), 0);
  // Already installed is judged by the host's loaded modules: installed but not loaded, the
  // add-in gets a second reference file of its key.
  EXPECT_EQ(Install(definition, nullptr, &err), 0);
  EXPECT_EQ(ReferenceFiles().size(), 2u);
  EXPECT_EQ(F().GetInstalledModules()->Count(), 1) << "the second file of a key does not stop the listing";
  // Enabling alone would not change the answer; it is the load that turns the next install from 0
  // into 4. That refused install writes nothing, so the count stays at 2.
  Enable("example", true);
  ASSERT_EQ(LoadModule("example"), 0);
  EXPECT_EQ(Install(definition, nullptr, &err), 4);
  EXPECT_EQ(err, "The Module you are attempting to install is already installed.");
  EXPECT_EQ(ReferenceFiles().size(), 2u);
}

TEST_F(Management, ARestrictedAddinIsRefusedWhileAnybodyIsSignedIn) {
  WriteAll(dir.path() / "restricted.module",
           "<qvml id='r'><info><restrictedinstall>True</restrictedinstall></info></qvml>");
  struct Case { bool signedIn; std::int32_t role; std::int16_t code; };
  // The order matters: the two refused cases run while the folder is still empty, and the accepted
  // one comes last because its file stays. The expected file counts are therefore 0, 0 and 1.
  // Roles 1 and 4 give the same refusal, so being signed in decides and not the role.
  for (const Case c : {Case{true, 1, 7}, Case{true, 4, 7}, Case{false, 0, 0}}) {
    app->security->signedIn = c.signedIn;
    // The role is copied into the lambda, because the answer is stored in the fake user while c
    // lasts for one pass of the loop.
    app->security->currentUser->answer["Role"] = [role = c.role](std::span<com::Variant>) { return com::Variant(role); };
    std::string err;
    EXPECT_EQ(Install((dir.path() / "restricted.module").string(), nullptr, &err), c.code) << "role " << c.role << ": " << err;
    EXPECT_EQ(ReferenceFiles().size(), c.code == 0 ? 1u : 0u) << "role " << c.role;
  }
}

TEST_F(Management, LoadAnswersItsCodes) {
  std::string err;
  EXPECT_EQ(LoadModule("nothing", &err), 1);
  EXPECT_EQ(err, "The specified Module needs to be installed first.");
  // The reference file is written directly, without an install, so the test controls exactly what
  // the loader finds.
  Reference("{A}.module", "<qvml id='failing' url='/x'/>");
  // The fake host now refuses this key. The load must answer 3 and leave neither a loaded module
  // nor a global definition behind.
  app->modules->failingKeys.insert("failing");
  EXPECT_EQ(LoadModule("failing", &err), 3);
  EXPECT_EQ(err, "The Module failed to load.");
  EXPECT_FALSE(app->modules->IsModuleLoaded("failing"));
  EXPECT_FALSE(qvml::Globals::HasModuleDef("failing"));

  // A definition the wrapper cannot read is a failed load, not a loaded module.
  WriteAll(dir.path() / "broken.qvml", "<qvml id='broken'><pages>");
  // The reference itself is well formed; it is the definition behind its url that breaks off, with
  // its pages element never closed.
  Reference("{D}.module", "<qvml id='broken' url='" + (dir.path() / "broken.qvml").string() + "'/>");
  EXPECT_EQ(LoadModule("broken", &err), 3);
  EXPECT_EQ(err, "The Module failed to load.");
  EXPECT_FALSE(app->modules->IsModuleLoaded("broken"));
  EXPECT_FALSE(qvml::Globals::HasModuleDef("broken"));
}

// A modules folder that cannot be listed holds no add-in for the look-up by key, the list and the
// verbs that start from them: nothing is found, nothing fails.
TEST_F(Management, AModulesFolderThatCannotBeListedHoldsNoAddin) {
  // The folder does hold an enabled add-in, so the empty results below come from the failed
  // listing and not from an empty folder.
  Reference("{A}.module", "<qvml id='alpha' enabled='true' url='/x'/>");
  (*app->utils)["FileSystem"] = com::Variant(com::MakeObject<UnlistableFolder>());
  app->shell->traces.clear();
  com::Variant file;
  EXPECT_FALSE(F().GetModuleFile("alpha", file));
  com::ComPtr<qvml::ModuleDefs> defs;
  ASSERT_NO_THROW(defs = F().GetInstalledModules());
  EXPECT_EQ(defs->Count(), 0);
  // The exact comparison shows that the listing got as far as naming the folder and then added no
  // further line.
  EXPECT_EQ(app->shell->TraceLines("LOADER"),
            (std::vector<std::string>{"Getting list of installed modules", "Module directory located: " + ModulesFolder()}));
  std::string err;
  EXPECT_EQ(LoadModule("alpha", &err), 1);
  EXPECT_EQ(err, "The specified Module needs to be installed first.");
  F().UninstallModule("alpha");
  EXPECT_EQ(app->shell->boxes, std::vector<std::string>{"Module is not installed or is invalid: alpha"});
}

TEST_F(Management, UnknownKeysAreReportedInAMessageBox) {
  F().UninstallModule("ghost");
  Enable("ghost", true);
  EXPECT_EQ(app->shell->boxes, (std::vector<std::string>{"Module is not installed or is invalid: ghost",
                                                         "Module is not installed or is invalid: ghost"}));
}

TEST_F(Management, AReferenceFileIsFoundByItsKeyWhateverItsRestrictedFlag) {
  // In a reference file the flag stands directly under the root element, whereas the full
  // definitions above keep it inside info.
  Reference("{M}.module", "<qvml id='maybe' url='/x'><restrictedinstall>maybe</restrictedinstall></qvml>");
  com::Variant file;
  ASSERT_TRUE(F().GetModuleFile("MAYBE", file));
  EXPECT_EQ(std::filesystem::path(file.ToString()).filename().string(), "{M}.module");
  EXPECT_FALSE(F().GetModuleFile("other", file));
  // Its header reads without the flag; asked for the flag, the text fails the conversion.
  com::Variant key, m = com::Variant::Missing();
  com::Variant enabled = m, url = m, title = m, description = m, publisher = m, website = m, restricted = m;
  EXPECT_TRUE(F().GetModuleInfo(file, key, enabled, url, title, description, publisher, website, restricted));
  EXPECT_EQ(key.ToString(), "maybe");
  // An empty Variant, unlike a Missing one, asks for the value. The same call that succeeded two
  // lines earlier now has to convert "maybe" to a Boolean and throws.
  restricted = com::Variant();
  EXPECT_THROW(F().GetModuleInfo(file, key, enabled, url, title, description, publisher, website, restricted),
               com::ComError);
}

TEST_F(Management, TheInstalledListReadsEachFullDefinition) {
  ASSERT_EQ(Install(ExampleAddin()), 0);
  Reference("{B}.module", "<qvml id='remote' url='https://unreachable.invalid/r.module'><title>Far</title></qvml>");
  // This text is no XML. It must cost only its own entry: three files lie in the folder and two
  // definitions are listed.
  Reference("{C}.module", "broken");
  app->online = false;
  auto defs = F().GetInstalledModules();
  ASSERT_EQ(defs->Count(), 2);
  // Positions count from 1. The order in which the folder yields its files is not fixed, so the
  // two are swapped when the example comes second.
  qvml::ModuleDef* example = defs->At(1);
  qvml::ModuleDef* remote = defs->At(2);
  if (example->key != "example") std::swap(example, remote);
  EXPECT_TRUE(example->available);
  EXPECT_EQ(example->title, "Example & <b>Co</b> add-in");
  EXPECT_EQ(example->publisher, "Example Publisher");
  EXPECT_FALSE(remote->available);
  // With its definition out of reach, the entry takes its title from the reference file; the
  // example's title, publisher and markup characters come from the full definition.
  EXPECT_EQ(remote->title, "Far");
  const auto lines = app->shell->TraceLines("LOADER");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Unable to get module info for: {C}.module. Skipped"), lines.end());
}

// Online, a remote definition whose server cannot be reached is listed, unavailable, beside the
// others: the manager still opens and that add-in can still be turned off.
TEST_F(Management, AnAddinWhoseServerCannotBeReachedIsListedUnavailable) {
  ASSERT_EQ(Install(ExampleAddin()), 0);
  const std::string url =
      "http://127.0.0.1:" + std::to_string(testsupport::LoopbackServer::ClosedPort()) + "/r.module";
  // The address is this machine's own with a port nobody listens on, so the connection fails
  // without any outside network.
  Reference("{B}.module", "<qvml id='remote' url='" + url + "'><title>Far</title></qvml>");
  app->online = true;
  com::ComPtr<qvml::ModuleDefs> defs;
  ASSERT_NO_THROW(defs = F().GetInstalledModules());
  ASSERT_EQ(defs->Count(), 2);
  qvml::ModuleDef* example = defs->At(1);
  qvml::ModuleDef* remote = defs->At(2);
  if (example->key != "example") std::swap(example, remote);
  EXPECT_TRUE(example->available);
  EXPECT_FALSE(remote->available);
  EXPECT_EQ(remote->title, "Far");
}

TEST_F(Management, TheManagerDialogOpensWithItsTitleAndHeading) {
  auto context = app->modules->Find("loader")->context;
  // The loader is given the context the host keeps for it, and that same object records the opened
  // dialog and the resource library checked below.
  loader->Initialize(app.get(), context.get());
  // Left Missing, the two texts fall back to "Modules" and "Manage Modules", as the recorded
  // clipboard calls show.
  com::Variant title = com::Variant::Missing(), heading = com::Variant::Missing();
  EXPECT_TRUE(F().ManageModules(title, heading).ToBool());
  // The clipboard carries the texts to the page, so both must be put there before the dialog
  // opens, and the clearing may only follow them.
  EXPECT_EQ(app->shell->dialog->clipboard->calls,
            (std::vector<std::string>{"put Value(title, Modules)", "put Value(heading, Manage Modules)",
                                      "ClearClipboard()"}));
  EXPECT_EQ(context->shown, std::vector<std::string>{"LoadDialog 1 dialog-manage-modules.htm  550x468"});
  EXPECT_EQ(context->resLibrary, "qvml.dll");
  EXPECT_TRUE(app->shell->dialog->clipboard->values.empty());  // cleared once it closed
}

}  // namespace
}  // namespace qvmltest
