// Module definition files: version matching, the base location, reference files written and
// read back, XML loading with its codes, the registry's key rules, the loader's start-up scan,
// menu scripts and configuration values.
#include <gtest/gtest.h>

#include "TestEnv.h"
#include "com/error.h"
#include "com/late.h"
#include "qvml/ContentLoader.h"
#include "qvml/Loader.h"
#include "qvml/MenuScripts.h"
#include "testing/slot_order.h"
#include "xml/document.h"

namespace qvmltest {
namespace {

// Follows a module definition from its XML text to a loaded module. Selected wraps version rows in
// a document with four fixed modules and gives the id picked, or "none" when the selection is
// null. The DefinitionFiles tests write reference and definition files to a temporary folder, run
// the load or the whole start-up scan, and read the outcome from the fake shell's traces and
// reports. Definitions are shared through the Globals registry, where configuration values look
// them up by key. The last test loads the built library and creates its classes by name.
std::string Selected(const std::string& rows, const std::string& version = "3.1.0.1250") {
  auto doc = com::MakeObject<xml::Document>();
  // Checked so that badly formed rows show up as a parse failure and are not mistaken for "none".
  EXPECT_TRUE(doc->LoadXml("<qvml><info><versions>" + rows + "</versions></info>"
                           "<module id='a'/><module id='b'/><module id=\"it's\"/><module id='say \"b\"'/></qvml>"));
  com::ComPtr<xml::Node> m = qvml::SelectModuleByVersion(*doc, version);
  return m ? *m->Attribute("id") : std::string("none");
}

TEST(VersionMatch, RowsAreMatchedAsTheTableSays) {
  // The version is 3.1.0.1250. Only the parts a row gives are compared, so an exact "3.1" matches.
  // Any type other than lower-case "exact" sets a minimum: "3.0" passes, "3.1.0.1300" fails as
  // 1250 is below 1300. Parts after a star do not count: in "3.*.9.9" the 9 would otherwise beat
  // the version's 0.
  struct Case {
    const char* rows;
    const char* expected;
  } cases[] = {
      {"<version match='3.1' type='exact' module='a'/>", "a"},
      {"<version match='3.2' type='exact' module='a'/>", "none"},
      {"<version match='3.0' module='a'/>", "a"},
      {"<version match='3.1.0.1300' module='a'/>", "none"},
      {"<version match='3.1.0.1250' module='a'/>", "a"},
      {"<version match='4' module='a'/>", "none"},
      {"<version match='2' module='a'/>", "a"},
      {"<version match='3.*.9.9' module='a'/>", "a"},
      {"<version match='3.1.0.1251' type='Exact' module='a'/>", "none"},  // "Exact" is a minimum row
      {"<version match='3.1.0.1249' type='Exact' module='a'/>", "a"},
      {"<version match='2' module='b'/><version match='3' module='a'/>", "b"},
      {"<version match='2' module='zzz'/><version match='3' module='a'/>", "none"},
      {"<version module='b'/><version match='3' module='a'/>", "a"},
  };
  // The first row that matches decides: "2" for b wins over a later "3" for a. If that row names
  // an absent module the answer is "none", with no fallback to later rows. A row without a match
  // attribute is passed over.
  for (const Case& c : cases) EXPECT_EQ(Selected(c.rows), c.expected) << c.rows;
}

TEST(VersionMatch, PartsThatAreNotNumbersFail) {
  EXPECT_THROW(Selected("<version match='3.x' module='a'/>"), com::ComError);
  // Five parts against a version of four raise an error too, rather than counting as a mismatch.
  EXPECT_THROW(Selected("<version match='3.1.0.1.2' type='exact' module='a'/>"), com::ComError);
}

// The row's module name is looked for as written, whatever quotes it holds: it never changes
// the path.
TEST(VersionMatch, AModuleNameWithQuotesIsLookedForAsWritten) {
  EXPECT_EQ(Selected("<version match='3' module=\"it's\"/>"), "it's");
  EXPECT_EQ(Selected("<version match='3' module='say \"b\"'/>"), "say \"b\"");
  // Pasted into a quoted path condition, this name would close the quote and select module a; as a
  // plain name it fits no module.
  EXPECT_EQ(Selected("<version match='3' module=\"x' or @id='a\"/>"), "none");
  EXPECT_EQ(Selected("<version match='3' module='x\" or @id=\"b'/>"), "none");
}

TEST(Definition, TheBaseComesFromTheAddressAndTheBaseAttribute) {
  struct Case {
    const char* url;
    const char* base;
    const char* expected;
  } cases[] = {
      {"https://h/addins/events/events.module", "", "https://h/addins/events/"},
      {"https://h/addins/events/events.module", "./next", "https://h/addins/events/./next/"},
      {"https://h/addins/events/events.module", "https://other/x", "https://other/x/"},
      {"/opt/addins/events/events.module", "", "/opt/addins/events/"},
      {"C:\\addins\\events.module", "", "C:\\addins\\"},
      {"events.module", "  ", ""},
  };
  // With an empty or blank base the result is the address up to and including its last slash or
  // backslash, so a bare file name gives empty text. A relative base is appended as written, with
  // "./" kept; a full address replaces the folder. A closing slash is added in both cases.
  for (const Case& c : cases) EXPECT_EQ(qvml::ComputeBase(c.url, c.base), c.expected) << c.url;
}

TEST(Definition, AddressesAndIds) {
  EXPECT_TRUE(qvml::ContentLoader::IsRemoteUrl("HTTPS://x"));
  EXPECT_TRUE(qvml::ContentLoader::IsRemoteUrl("http://x"));
  EXPECT_FALSE(qvml::ContentLoader::IsRemoteUrl("ftp://x"));
  // One slash short of the prefix, so it does not count as remote.
  EXPECT_FALSE(qvml::ContentLoader::IsRemoteUrl("http:/"));
  // Despite its name the function adds a forward slash here, and only when the text does not
  // already end in one; empty text becomes "/".
  EXPECT_EQ(qvml::TempFiles::AddBackslash("/tmp"), "/tmp/");
  EXPECT_EQ(qvml::TempFiles::AddBackslash("/tmp/"), "/tmp/");
  EXPECT_EQ(qvml::TempFiles::AddBackslash(""), "/");
  EXPECT_TRUE(qvml::ContentLoader::IsAcceptedSource("https://example.org/a.module"));
  EXPECT_TRUE(qvml::ContentLoader::IsAcceptedSource("/opt/a.module"));
  // Plain http is accepted for the loopback address, while the same scheme with another host is
  // refused below.
  EXPECT_TRUE(qvml::ContentLoader::IsAcceptedSource("http://127.0.0.1:8080/a.module"));
  EXPECT_FALSE(qvml::ContentLoader::IsAcceptedSource("http://example.org/a.module"));
  // Refused are the empty id, "..", and ids holding a slash, backslash, colon or line break. A
  // single dot inside a name stays allowed, as in "a.b".
  for (const char* bad : {"", "..", "a/b", "..\\x", "a\\b", "x\n", "c:x", "../../etc/passwd"})
    EXPECT_FALSE(qvml::IsSafeId(bad)) << bad;
  for (const char* good : {"home", "page-1", "a.b", "W1"}) EXPECT_TRUE(qvml::IsSafeId(good)) << good;
}

// Adds nothing to EngineTest; it gives the tests that need files their own suite name.
class DefinitionFiles : public EngineTest {};

TEST_F(DefinitionFiles, LoadXmlFileAnswersCodesAndTexts) {
  com::ComPtr<xml::Document> doc;
  std::string err;
  // A name of blanks only counts as empty.
  EXPECT_EQ(qvml::ContentLoader::LoadXmlFile("   ", doc, err), 1);
  EXPECT_EQ(err, "Filename was empty");
  WriteAll(dir.path() / "abc.xml", "abc");
  const int code = qvml::ContentLoader::LoadXmlFile((dir.path() / "abc.xml").string(), doc, err);
  EXPECT_NE(code, 0);
  EXPECT_EQ(err.rfind("Parsing of xml file failed: ", 0), 0u);
  // The return value and the number closing the text are the same code, so the two must not drift
  // apart.
  EXPECT_TRUE(err.ends_with(" (" + std::to_string(code) + ")"));
  // Refused with the loader's own code and text, not with a code from the parser.
  EXPECT_EQ(qvml::ContentLoader::LoadXmlFile("http://example.org/x.module", doc, err),
            qvml::ContentLoader::kInsecureSource);
  EXPECT_EQ(err, "Add-in files are accepted over https or from local files only: http://example.org/x.module");
}

TEST_F(DefinitionFiles, ReferenceFilesReadBackWhatInstallingWrote) {
  qvml::ModuleInfo info;
  info.id = "Events";
  info.url = "/opt/a&b/events.module";
  info.title = "Fund & Friends <Ærø>";
  info.restrictedInstall = true;
  const std::string text = qvml::ComposeReferenceFile(info);
  // rfind with position 0 compares with 0 to test the beginning of the text. The line ends are CR
  // LF, and "&" in the address is escaped.
  EXPECT_EQ(text.rfind("<qvml id=\"events\" url=\"/opt/a&amp;b/events.module\">\r\n    <title>", 0), 0u);
  // The key is written in lower case, accented capitals too.
  qvml::ModuleInfo accented;
  // Lower-casing that knows only ASCII letters would leave the accented capitals as they are and
  // fail here.
  accented.id = "ÉVÉNEMENTS";
  EXPECT_EQ(qvml::ComposeReferenceFile(accented).rfind("<qvml id=\"événements\" url=\"\">", 0), 0u);
  EXPECT_TRUE(text.ends_with("</restrictedinstall>\r\n</qvml>"));
  WriteAll(dir.path() / "r.module", text);
  auto read = qvml::ReadModuleInfo((dir.path() / "r.module").string());
  ASSERT_TRUE(read);
  // The id comes back in its written, lower-case form, while address and title must survive the
  // escaping unchanged.
  EXPECT_EQ(read->id, "events");
  EXPECT_EQ(read->url, info.url);
  EXPECT_EQ(read->title, info.title);
  EXPECT_TRUE(read->restrictedInstall);
  // The composed root element carries only id and url, so a file fresh from installing reads as
  // not enabled.
  EXPECT_FALSE(read->enabled);
}

TEST_F(DefinitionFiles, TheEnabledAttributeIsTrueInAnyCaseOnly) {
  struct Case {
    const char* attribute;
    bool enabled;
  } cases[] = {{" TRUE ", true}, {"true", true}, {"yes", false}, {"", false}};
  // Blanks around the value are ignored as well as its case; "yes" and an empty value count as
  // false.
  for (const Case& c : cases) {
    WriteAll(dir.path() / "e.module", std::string("<qvml id='k' enabled='") + c.attribute + "'/>");
    EXPECT_EQ(qvml::ReadModuleInfo((dir.path() / "e.module").string())->enabled, c.enabled) << c.attribute;
  }
  // Without an id there is no result at all, rather than a record with an empty id.
  WriteAll(dir.path() / "n.module", "<qvml url='x'/>");
  EXPECT_FALSE(qvml::ReadModuleInfo((dir.path() / "n.module").string()));
  // An id that contains slashes is turned down in the same way, even though the file says enabled.
  WriteAll(dir.path() / "s.module", "<qvml id='a/../b' enabled='true'/>");
  EXPECT_FALSE(qvml::ReadModuleInfo((dir.path() / "s.module").string()));
}

TEST_F(DefinitionFiles, TheRegistryFindsKeysWithoutRegardToCaseAndRemovesThemExactly) {
  auto def = com::MakeObject<qvml::ModuleDef>();
  def->key = "Events";
  qvml::Globals::AddModuleDef(def);
  EXPECT_EQ(qvml::Globals::GetModuleDef("events").get(), def.get());
  // A key can be registered once only; a second add raises instead of replacing the first.
  EXPECT_THROW(qvml::Globals::AddModuleDef(def), com::ComError);
  // Looking up an unknown key raises too, so callers that are unsure ask HasModuleDef first.
  EXPECT_THROW(qvml::Globals::GetModuleDef("other"), com::ComError);
  qvml::Globals::RemoveModuleDef("events");
  EXPECT_TRUE(qvml::Globals::HasModuleDef("events")) << "removal compares the key exactly";
  qvml::Globals::RemoveModuleDef("Events");
  EXPECT_FALSE(qvml::Globals::HasModuleDef("events"));
  // The record's members in slot order, empty texts, false flags and no objects at creation.
  const com::Variant fresh(com::MakeObject<qvml::ModuleDef>());
  // The order of these names is part of the check: each id must be greater than the one before, so
  // moving a member fails while a gap between ids would not.
  const char* members[] = {"Key", "Title", "Description", "Publisher", "RestrictedInstall", "Website", "Url", "Path",
                           "Available", "Enabled", "Initialized", "Remote", "Dom", "Base", "Ctxt", "NotFoundPage"};
  com::DISPID last = -1;
  for (const char* name : members) {
    const com::DISPID id = com::DispIdOf(fresh.ToDispatch().get(), name);
    EXPECT_GT(id, last) << name;
    last = id;
    const com::Variant value = com::Get(fresh, name);
    // Three kinds of fresh value: an object is Nothing, a flag is false, and all the rest read as
    // empty text.
    if (value.IsObject()) EXPECT_TRUE(value.IsNothing()) << name;
    else if (value.IsBool()) EXPECT_FALSE(value.ToBool()) << name;
    else EXPECT_EQ(value.ToString(), "") << name;
  }
  auto defs = com::MakeObject<qvml::ModuleDefs>();
  EXPECT_EQ(defs->Count(), 0);
  EXPECT_THROW(defs->Item("nope"), com::ComError);
  // The enumerator is the member NewEnum, and the collection has no default member.
  EXPECT_EQ(com::DispIdOf(defs.get(), "NewEnum"), com::DISPID_NEWENUM);
  testing_support::ExpectOnlyMembers(defs->Table(), "Item Count NewEnum");
  // Item must keep an ordinary id; if it took DISPID_VALUE, calling the collection directly would
  // work and the next check would fail.
  EXPECT_NE(com::DispIdOf(defs.get(), "Item"), com::DISPID_VALUE);
  EXPECT_THROW(com::CallId(com::Variant(defs.get()), com::DISPID_VALUE, 1), com::ComError);
  qvml::Tracing::TraceModule("events", "x");
  // The key becomes part of the trace's section name in capitals: "events" is written under
  // "LOADER:EVENTS".
  EXPECT_EQ(app->shell->TraceLines("LOADER:EVENTS"), std::vector<std::string>{"x"});
}

// Each way a definition load fails answers false with its own line in the add-in's trace:
// an unreadable reference file, a remote definition while offline, and a version table that
// selects no module element (no matching row, or a row naming a module that is not there).
TEST_F(DefinitionFiles, AFailedDefinitionLoadTracesWhy) {
  const std::string full = (dir.path() / "full.module").string();
  struct Case {
    const char* what;
    std::string reference, definition;
    bool online;
    std::string trace;  // the line, or its beginning when it ends with the parser's text
  };
  // The blanks around the address are deliberate test data: the last two cases reach the version
  // table only if they are trimmed before the file is opened.
  const std::string refTo = "<qvml id='k' url=' " + full + " '/>";
  const Case cases[] = {
      {"reference not XML", "<qvml id='k'", "", true,
       "The .module reference file is invalid and will be ingored (" + ModulesFolder() + "/r.module). "
       "Parsing of xml file failed: "},
      {"remote while offline", "<qvml id='k' url='https://example.org/k.module'/>", "", false,
       "Module needs to be online but application is not. Skipping"},
      {"no row matches", refTo,
       "<qvml><info><versions><version match='4' module='m'/></versions></info><module id='m'/></qvml>", true,
       "There was no version match in module definition file. No match for 3.1.0.1250"},
      {"the row names no module", refTo,
       "<qvml><info><versions><version match='3' module='x'/><version match='2' module='m'/></versions></info>"
       "<module id='m'/></qvml>",
       true, "There was no version match in module definition file. No match for 3.1.0.1250"},
  };
  // In the last case the row for version 3 matches first and names the absent x; the row for m
  // would match as well but is not tried.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptied for each case, since the check below expects exactly one line.
    app->shell->traces.clear();
    app->online = c.online;
    Reference("r.module", c.reference);
    WriteAll(full, c.definition);
    auto def = com::MakeObject<qvml::ModuleDef>();
    def->key = "k";
    // Has to be the same path as in the expected text of the first case, which quotes it.
    def->path = ModulesFolder() + "/r.module";
    EXPECT_FALSE(qvml::LoadDefinition(*def));
    // A failed load must leave the record without a document element.
    EXPECT_FALSE(def->dom);
    const std::vector<std::string> lines = app->shell->TraceLines("LOADER:K");
    ASSERT_EQ(lines.size(), 1u);
    // Compares only the length of the expected text, because the first case ends in the parser's
    // own wording.
    EXPECT_EQ(lines[0].substr(0, c.trace.size()), c.trace);
  }
}

TEST_F(DefinitionFiles, TheStartUpScanLoadsEnabledAddinsAndStopsAtOneTheHostCannotCreate) {
  // The scan does not read the restricted-install flag: a malformed one leaves the add-in loadable.
  Reference("1.module", "<qvml id='alpha' enabled='true' url='/x'><restrictedinstall>maybe</restrictedinstall></qvml>");
  Reference("2.module", "<qvml id='beta' url='/x'/>");
  Reference("3.module", "<qvml id='gamma' enabled='false' url='/x'/>");
  Reference("4.module", "not xml");
  // The same key as 1.module in another case. It is listed as disabled below although the file
  // enables it, so the first file keeps the key.
  Reference("5.module", "<qvml id='ALPHA' enabled='true' url='/x'/>");
  Reference("6.module", "<qvml id='broken' enabled='true' url='/x'/>");
  Reference("7.module", "<qvml id='delta' enabled='true' url='/x'/>");
  // Makes the fake host fail when it is asked to create this module.
  app->modules->failingKeys.insert("broken");
  auto loader = com::MakeObject<qvml::Loader>();
  // The host's error is the loader's: the host reports the loader's start as failed.
  EXPECT_NE(loader->Initialize(app.get(), nullptr), com::S_OK);
  // The files are expected in the order of their names. Nothing is listed for 6.module: the
  // failure comes before its "Found module" line is written.
  EXPECT_EQ(app->shell->TraceLines("LOADER"),
            (std::vector<std::string>{"Module loader is initializing", "Module directory located: " + ModulesFolder(),
                                      "Found module (ENABLED): alpha (1.module)",
                                      "Found module (DISABLED): beta (2.module)",
                                      "Found module (DISABLED): gamma (3.module)",
                                      "Found module (INVALID): (4.module) DISABLED",
                                      "Found module (DISABLED): ALPHA (5.module)"}));
  EXPECT_TRUE(app->modules->IsModuleLoaded("alpha"));
  EXPECT_FALSE(app->modules->IsModuleLoaded("delta"));  // after the failure nothing more is looked at
  EXPECT_FALSE(qvml::Globals::HasModuleDef("beta"));
  // The definition of the module that failed must not stay behind in the registry.
  EXPECT_FALSE(qvml::Globals::HasModuleDef("broken"));
  // The loader's functions still answer after the failed start.
  EXPECT_EQ(loader->Functions().ModuleDisplayName(), "Module");
}

TEST_F(DefinitionFiles, WithoutAModulesFolderOnlyTheFirstLineIsTraced) {
  auto loader = com::MakeObject<qvml::Loader>();
  // A missing folder is not an error: the start succeeds and the scan ends before the line that
  // names the directory.
  ASSERT_EQ(loader->Initialize(app.get(), nullptr), com::S_OK);
  EXPECT_EQ(app->shell->TraceLines("LOADER"), std::vector<std::string>{"Module loader is initializing"});
}

// A modules folder that cannot be listed is passed over like an empty one: the loader starts,
// loads nothing and reports nothing.
TEST_F(DefinitionFiles, AModulesFolderThatCannotBeListedLoadsNothingAndTheLoaderStarts) {
  // Written before the file system is replaced, so the folder exists and holds an enabled add-in;
  // only listing it fails.
  Reference("1.module", "<qvml id='alpha' enabled='true' url='/x'/>");
  (*app->utils)["FileSystem"] = com::Variant(com::MakeObject<UnlistableFolder>());
  auto loader = com::MakeObject<qvml::Loader>();
  ASSERT_EQ(loader->Initialize(app.get(), nullptr), com::S_OK);
  // The directory line shows that the folder was located before the listing failed.
  EXPECT_EQ(app->shell->TraceLines("LOADER"),
            (std::vector<std::string>{"Module loader is initializing", "Module directory located: " + ModulesFolder()}));
  EXPECT_FALSE(app->modules->IsModuleLoaded("alpha"));
  EXPECT_FALSE(qvml::Globals::HasModuleDef("alpha"));
  EXPECT_EQ(loader->Functions().ModuleDisplayName(), "Module");
}

TEST_F(DefinitionFiles, MenuScriptsAreNumberedAndRunInTheirOwnControl) {
  auto scripts = com::MakeObject<qvml::MenuScripts>();
  // The text is JavaScript and does run below although the language says "vbscript", so that
  // argument does not choose the script language.
  com::Variant code("App.Shell.MsgBox('hi');"), lang("vbscript");
  EXPECT_EQ(scripts->AddScript(code, lang), 0);
  com::Variant bad("var x = (1 +"), bad2("x = ;");
  // A script with a syntax error is still stored and numbered; the error appears only when it is
  // run.
  EXPECT_EQ(scripts->AddScript(bad, lang), 1);
  EXPECT_EQ(scripts->AddScript(bad2, lang), 2);
  std::string err = "untouched";
  // One past the last of the indexes 0 to 2. Running it returns 0 and leaves `err` alone, so the
  // return value does not tell a missing script from a successful one.
  std::int32_t index = 3;
  EXPECT_EQ(scripts->RunScript(index, err), 0);
  EXPECT_EQ(err, "untouched");
  index = 0;
  EXPECT_EQ(scripts->RunScript(index, err), 0);
  EXPECT_EQ(app->shell->boxes, std::vector<std::string>{"hi"});
  index = 1;
  EXPECT_EQ(scripts->RunScript(index, err), 1);
  EXPECT_EQ(err.rfind("Script error: desc=", 0), 0u);
  EXPECT_TRUE(err.ends_with(", line=1")) << err;
  scripts->ClearScripts();
  // Numbering starts at 0 again after clearing, so an index kept from before now means another
  // script.
  EXPECT_EQ(scripts->AddScript(code, lang), 0);
}

TEST_F(DefinitionFiles, ConfigurationValuesComeFromTheSelectedModule) {
  auto def = com::MakeObject<qvml::ModuleDef>();
  def->key = "cfg";
  qvml::Globals::AddModuleDef(def);
  auto config = com::MakeObject<qvml::ModuleConfiguration>();
  config->key = "cfg";
  const com::Variant missing = com::Variant::Missing();
  // At this point the definition is registered but has no dom: the caller gets empty text, and the
  // reason goes to the shell as a report.
  EXPECT_EQ(config->GetValue("colour", missing, missing).ToString(), "");
  EXPECT_EQ(app->shell->reports.back().message, "getvalue::The module dom is not valid");
  auto doc = com::MakeObject<xml::Document>();
  doc->LoadXml("<module><configuration><colour shade='dark'>blue</colour><limits><max>25</max></limits>"
               "<empty/></configuration></module>");
  // Set on the object the registry already holds, so the configuration finds it by key without a
  // second registration.
  def->dom = doc->documentElement();
  EXPECT_EQ(config->GetValue("colour", missing, missing).ToString(), "blue");
  // The second argument names an attribute of the element; without it the element's text is
  // returned.
  EXPECT_EQ(config->GetValue("colour", "shade", missing).ToString(), "dark");
  // The colour element has no "size" attribute, so the third argument, the default, is returned.
  EXPECT_EQ(config->GetValue("colour", "size", 25).ToInt32(), 25);
  // The name may be a path into nested elements.
  EXPECT_EQ(config->GetValue("limits/max", missing, missing).ToString(), "25");
  EXPECT_EQ(config->GetValue("empty", missing, missing).ToString(), "");
}

}  // namespace
}  // namespace qvmltest

namespace qvmltest {
namespace {

// The module library in the app folder registers the loader and the add-in module when the
// host loads it, and answers the page of the module manager.
TEST(ModuleLibrary, RegistersTheEngineWhenLoaded) {
  testing_support::TempDir folder;
  // The link makes the built library the only entry in a fresh folder, which is why exactly one
  // loaded library is expected.
  std::filesystem::create_symlink(QVML_LIBRARY, folder.path() / "libqvml.so");
  com::ClassRegistry registry;
  com::LoadReport report;
  ASSERT_EQ(registry.LoadLibraries(folder.path(), &report), com::S_OK);
  ASSERT_EQ(report.loaded.size(), 1u);
  for (const char* progId : {"QVML_1_12.Loader", "QVML_1_12.Module"}) {
    com::ComPtr<com::IUnknown> object;
    ASSERT_EQ(registry.CreateInstance(progId, object), com::S_OK) << progId;
    void* module = nullptr;
    EXPECT_EQ(object->QueryInterface(quorvane::IQuorvaneUserModule::iid, &module), com::S_OK) << progId;
    // QueryInterface hands over a counted reference through a raw pointer, so it is released by
    // hand, cast to the same interface that was asked for.
    if (module) static_cast<quorvane::IQuorvaneUserModule*>(module)->Release();
  }
  EXPECT_TRUE(registry.CreateObject("QVML_1_12.ModuleDefs"));
  // A remembered page is a record: its members in slot order, empty texts and zeros at creation.
  const com::Variant cache(registry.CreateObject("QVML_1_12.ProcessorCache"));
  const char* members[] = {"Key", "Page", "Titlebar", "Navbar", "Title", "Height", "Width"};
  // Stricter than a rising order: the ids must be exactly 1 to 7, so Key is 1 and Width is 7.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(com::DispIdOf(cache.ToDispatch().get(), members[i]), i + 1) << members[i];
  EXPECT_EQ(com::Get(cache, "Page").ToString(), "");
  EXPECT_EQ(com::Get(cache, "Width").ToInt32(), 0);
  // Written as a 16-bit number and read back as a 32-bit one.
  com::Put(cache, "Height", std::int16_t{40});
  com::Put(cache, "Title", "Home");
  EXPECT_EQ(com::Get(cache, "Height").ToInt32(), 40);
  EXPECT_EQ(com::Get(cache, "Title").ToString(), "Home");
}

}  // namespace
}  // namespace qvmltest
