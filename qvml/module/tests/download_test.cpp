// Downloads against a local HTTP responder: only a complete answer below 300 succeeds, failures
// leave no file, waits are bounded; XML fetches answer their codes or raise the request's error; a remote add-in's pages are fetched
// once into the private temporary folder and then shown from there, also offline.
#include <gtest/gtest.h>

#include <ctime>

#include <chrono>

#include "TestEnv.h"
#include "loopback_server.h"
#include "qvml/ContentLoader.h"
#include "com/late.h"
#include "qvml/Events.h"
#include "qvml/Module.h"
#include "qvml/WebPages.h"
#include "xml/document.h"

namespace qvmltest {
namespace {

using testsupport::ScriptedResponse;

ScriptedResponse Answer(int status, const char* reason, std::string body) {
  ScriptedResponse r;
  r.status = status;
  r.reason = reason;
  r.body = std::move(body);
  return r;
}

class Downloads : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    saved = qvml::WebPages::DownloadLimits();
    qvml::WebPages::DownloadLimits().silence = std::chrono::milliseconds(400);
    qvml::WebPages::DownloadLimits().xmlWaitSeconds = 1;
  }
  void TearDown() override {
    qvml::WebPages::DownloadLimits() = saved;
    EngineTest::TearDown();
  }
  std::string Local() const { return (dir.path() / "out.htm").string(); }
  // The example add-in served from the responder under /addins/example/ (the files named), its
  // reference file naming `url` as its definition, loaded as the host loads add-ins.
  com::ComPtr<qvml::ModuleDef> LoadServedExample(std::initializer_list<const char*> files, const std::string& url) {
    const std::string folder = std::filesystem::path(ExampleAddin()).parent_path().string();
    for (const char* f : files)
      server.On(std::string("/addins/example/") + f, Answer(200, "OK", ReadAll(folder + "/" + f)));
    Reference("{R}.module", "<qvml id='example' enabled='true' url='" + url + "'/>");
    auto def = com::MakeObject<qvml::ModuleDef>();
    def->key = "example";
    def->path = ModulesFolder() + "/{R}.module";
    qvml::Globals::AddModuleDef(def);
    app->modules->initialized = true;
    app->modules->Load("QVML:example");
    return def;
  }

  testsupport::LoopbackServer server;
  qvml::WebPages::Limits saved;
};

TEST_F(Downloads, OnlyACompleteAnswerBelowThreeHundredIsWritten) {
  server.On("/ok", Answer(200, "OK", "<p>page</p>"));
  server.On("/empty", Answer(204, "No Content", ""));
  server.On("/cached", Answer(304, "Not Modified", ""));
  server.On("/missing", Answer(404, "Not Found", "gone"));
  ScriptedResponse cut = Answer(200, "OK", std::string(5000, 'x'));
  cut.sendOnly = 2000;
  server.On("/cut", cut);
  ScriptedResponse slow = Answer(200, "OK", "late");
  slow.delay = std::chrono::milliseconds(1500);
  server.On("/slow", slow);
  struct Case {
    const char* path;
    int code;
    const char* text;  // the start of the error text, or the file's content
  } cases[] = {
      {"/ok", 0, "<p>page</p>"},
      {"/empty", 0, ""},
      {"/cached", 7, "Invalid status code returned: 304"},
      {"/missing", 7, "Invalid status code returned: 404"},
      {"/cut", 9, "InternetReadFile call failed: "},
      {"/slow", 3, "InternetOpenURL call failed: "},
  };
  for (const Case& c : cases) {
    WriteAll(Local(), "stale");
    std::string err;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(qvml::WebPages::DownloadFile(server.Url(c.path), Local(), err), c.code) << c.path << " " << err;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.path;
    if (c.code == 0) {
      EXPECT_EQ(ReadAll(Local()), c.text) << c.path;
    } else {
      EXPECT_EQ(err.rfind(c.text, 0), 0u) << c.path << ": " << err;
      EXPECT_FALSE(std::filesystem::exists(Local())) << c.path;
    }
  }
}

// The copy is written through the file-system library: a place it cannot write is the open's
// failure, and a folder of that name is left as it is.
TEST_F(Downloads, APlaceThatCannotBeWrittenFailsAtTheOpen) {
  server.On("/ok", Answer(200, "OK", "<p>page</p>"));
  const std::string inMissing = (dir.path() / "nowhere" / "out.htm").string();
  const std::string folder = (dir.path() / "taken").string();
  std::filesystem::create_directory(folder);
  // The file-system library's own description follows the step's name.
  const std::pair<std::string, std::string> cases[] = {{inMissing, "Path not found: " + inMissing},
                                                       {folder, "Permission denied: " + folder}};
  for (const auto& [target, description] : cases) {
    std::string err;
    EXPECT_EQ(qvml::WebPages::DownloadFile(server.Url("/ok"), target, err), 8) << target;
    EXPECT_EQ(err, "OpenStream call failed: " + description);
  }
  EXPECT_FALSE(std::filesystem::exists(inMissing));
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  std::filesystem::create_directory(dir.path() / "sub");
  std::string err;  // either separator
  EXPECT_EQ(qvml::WebPages::DownloadFile(server.Url("/ok"), dir.path().string() + "\\sub\\x.htm", err), 0) << err;
  EXPECT_EQ(ReadAll((dir.path() / "sub" / "x.htm").string()), "<p>page</p>");
}

TEST_F(Downloads, TextsAndQueriesAndRefusedAddresses) {
  server.On("/text", Answer(200, "OK", std::string(3000, 'y')));
  std::string content, err;
  ASSERT_EQ(qvml::WebPages::DownloadText(server.Url("/text"), content, err, "a=1&b=2&"), 0);
  EXPECT_EQ(content, std::string(3000, 'y'));
  EXPECT_EQ(server.Requests().back().path, "/text?a=1&b=2&");
  EXPECT_EQ(qvml::WebPages::DownloadText("http://example.org/x.js", content, err), 3);
  EXPECT_NE(err.find("accepted over https or from local files only"), std::string::npos);
  EXPECT_EQ(qvml::WebPages::DownloadFile(
                "http://127.0.0.1:" + std::to_string(testsupport::LoopbackServer::ClosedPort()) + "/x", Local(), err),
            3);
}

TEST_F(Downloads, TheUsersProxyCarriesTheRequest) {
  server.On("http://localhost:9/page.htm", Answer(200, "OK", "through the proxy"));
  (*app->proxy)["UseProxySettings"] = true;
  (*app->proxy)["Server"] = "127.0.0.1";
  (*app->proxy)["Port"] = std::to_string(server.port());
  (*app->proxy)["Bypass"] = "";
  std::string content, err;
  ASSERT_EQ(qvml::WebPages::DownloadText("http://localhost:9/page.htm", content, err), 0) << err;
  EXPECT_EQ(content, "through the proxy");
  EXPECT_EQ(server.Requests().back().path, "http://localhost:9/page.htm");
  (*app->proxy)["UseProxySettings"] = false;  // a server that is set but not used is not asked
  EXPECT_NE(qvml::WebPages::DownloadText("http://localhost:9/page.htm", content, err), 0);
}

TEST_F(Downloads, XmlFetchesAnswerTheirCodes) {
  server.On("/good.module", Answer(200, "OK", "<qvml id='k'/>"));
  server.On("/missing.module", Answer(404, "Not Found", "gone"));
  server.On("/error.module", Answer(500, "Server Error", "oops"));
  server.On("/bad.module", Answer(200, "OK", "<qvml"));
  com::ComPtr<xml::Document> doc;
  std::string err;
  EXPECT_EQ(qvml::ContentLoader::LoadXmlFile(server.Url("/good.module"), doc, err), 0);
  EXPECT_EQ(*doc->documentElement()->Attribute("id"), "k");
  EXPECT_EQ(qvml::WebPages::DownloadXml(server.Url("/missing.module"), doc, err), 2);
  EXPECT_EQ(err, "No content was found at the specified URL.");
  EXPECT_EQ(qvml::WebPages::DownloadXml(server.Url("/error.module"), doc, err), 3);
  EXPECT_EQ(err, "There was an unexpected error downloading the xml file (status=500)");
  const int code = qvml::WebPages::DownloadXml(server.Url("/bad.module"), doc, err);
  EXPECT_LT(code, 0);  // the parser's codes are negative
  EXPECT_EQ(err.rfind("Parsing of xml file failed: ", 0), 0u);
  EXPECT_TRUE(err.ends_with(" (" + std::to_string(code) + ")")) << err;
  // The request and the document are the host's, one of each for every fetch; a fetch that
  // finds nothing makes no document.
  int requests = 0, documents = 0;
  auto& makers = app->utils->makers;
  makers["NewXmlHttp"] = [&, make = makers["NewXmlHttp"]] { return ++requests, make(); };
  makers["NewXmlDocument"] = [&, make = makers["NewXmlDocument"]] { return ++documents, make(); };
  EXPECT_EQ(qvml::WebPages::DownloadXml(server.Url("/good.module"), doc, err), 0);
  EXPECT_EQ(*doc->documentElement()->Attribute("id"), "k");
  EXPECT_EQ(qvml::WebPages::DownloadXml(server.Url("/missing.module"), doc, err), 2);
  EXPECT_EQ(requests, 2);
  EXPECT_EQ(documents, 1);
  // A server that cannot be reached is the request's error, which reaches the caller (through
  // LoadXmlFile too) rather than a code.
  const std::string unreachable =
      "http://127.0.0.1:" + std::to_string(testsupport::LoopbackServer::ClosedPort()) + "/x.module";
  EXPECT_THROW(qvml::WebPages::DownloadXml(unreachable, doc, err), com::ComError);
  EXPECT_THROW(qvml::ContentLoader::LoadXmlFile(unreachable, doc, err), com::ComError);
}

// The wait lets the host's messages through between two looks, sleeping a little each time;
// it counts whole seconds of the clock, so a part of a second waits until the clock's second
// has turned; when the time is up it answers the state as it reads it then.
TEST_F(Downloads, TheReadyStateWaitIsBoundedAndLetsMessagesThrough) {
  const auto start = std::chrono::steady_clock::now();
  const std::time_t clockBefore = std::time(nullptr);
  int looks = 0;
  EXPECT_EQ(qvml::WebPages::WaitForReadyState([&] { return ++looks, 1; }, 0.3), 1);
  EXPECT_GE(std::time(nullptr) - clockBefore, 1);  // more than 0.3 of its whole seconds
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_LT(waited, std::chrono::seconds(2));
  EXPECT_EQ(app->shell->doEvents, looks - 1);  // one pass after each look but the last
  // A sleep of 5 ms between two looks but after the pass that finds the time up, and one look
  // more after the loop: at most two looks more than the sleeps the time waited holds.
  EXPECT_LE(looks, std::chrono::duration_cast<std::chrono::milliseconds>(waited).count() / 5 + 2)
      << "it sleeps between polls";
  const int before = app->shell->doEvents;
  EXPECT_EQ(qvml::WebPages::WaitForReadyState([] { return 4; }, 0.3), 0);
  EXPECT_EQ(app->shell->doEvents, before);  // ready at once: no pass at all
  looks = 0;
  EXPECT_EQ(qvml::WebPages::WaitForReadyState([&] { return ++looks > 1 ? 3 : 1; }, 0), 3);
}

TEST_F(Downloads, ARemoteAddinsPagesAreFetchedOnceAndShownFromTheTemporaryFolder) {
  app->shell->queryString->params = {{"a", "1"}, {"b", "x&y"}};
  auto def = LoadServedExample({"home.htm", "titlebar.htm", "navbar.htm", "example.module", "handler.js"},
                               server.Url("/addins/example/example.module"));
  const std::string folder = (dir.path() / "addins" / "example").string();  // where the responder's files come from
  ASSERT_TRUE(def->initialized);
  EXPECT_EQ(def->base, server.Url("/addins/example/"));
  auto* entry = app->modules->Find("example");
  bool keep = false;
  ASSERT_EQ(entry->module->Navigate("/home", keep), com::S_OK);
  const std::string prefix = qvml::TempFiles::GetTempFolder() + "example-home";
  EXPECT_EQ(entry->context->shown,
            (std::vector<std::string>{"LoadTitlebar " + prefix + "-cache-titlebar.htm 40", "LoadPanel " + prefix + "-cache.htm",
                                      "LoadNavbar " + prefix + "-cache-navbar.htm"}));
  EXPECT_EQ(ReadAll(prefix + "-cache.htm"), ReadAll(folder + "/home.htm"));
  bool queried = false;
  for (const auto& r : server.Requests()) queried |= r.path == "/addins/example/home.htm?a=1&b=x%26y&";
  EXPECT_TRUE(queried);
  const std::size_t requests = server.Requests().size();
  entry->module->Navigate("/home", keep);
  EXPECT_EQ(server.Requests().size(), requests);  // shown from the remembered copies
  EXPECT_EQ(entry->context->shown.size(), 6u);

  // The script object's file comes from the server too, and its code runs.
  auto payload = com::MakeObject<qvml::Value>();
  com::Variant event = com::Variant(com::MakeObject<qvml::Event>());
  static_cast<qvml::Event*>(com::DispatchOf(event))->key = "widgets-load";
  static_cast<qvml::Event*>(com::DispatchOf(event))->data = payload;
  auto* addin = static_cast<qvml::Module*>(static_cast<com::Object*>(entry->object.get()));
  com::Call(addin->GetService().Object("handler"), "EventHandler", com::Ref(event));
  EXPECT_EQ(payload->value.ToString(), "seen by the example");

  // Ids that differ only in case share one entry, shown without asking whether online.
  auto processor = com::MakeObject<qvml::Processor>();
  std::string err;
  ASSERT_EQ(processor->ProcessURL("Home", "home.htm", *def, err), 0) << err;
  // A remote page's id names its local copy: one that would leave the temporary folder is refused.
  const std::size_t fetched = server.Requests().size();
  EXPECT_EQ(processor->ProcessURL("../up", "home.htm", *def, err), 1);
  EXPECT_EQ(err, "The page id is not valid");
  EXPECT_EQ(server.Requests().size(), fetched);
  app->online = false;
  EXPECT_EQ(processor->ProcessURL("HOME", "home.htm", *def, err), 0);
  EXPECT_EQ(processor->CacheSize(), 1u);
  EXPECT_EQ(processor->ProcessURL("other", "home.htm", *def, err), 1);
  EXPECT_EQ(err, "This page requires you to be online");
}

TEST_F(Downloads, ARemoteAddinFetchesItsNotFoundPageAndIgnoresEverythingOffline) {
  server.On("/addins/example//404.htm", Answer(200, "OK", "<p>not here</p>"));
  // The scheme in capitals is a web address all the same.
  std::string url = server.Url("/addins/example/example.module");
  url.replace(0, 4, "HTTP");
  auto def = LoadServedExample({"home.htm", "titlebar.htm", "navbar.htm", "example.module"}, url);
  ASSERT_TRUE(def->initialized);
  EXPECT_EQ(def->notFoundPage, qvml::TempFiles::GetTempFolder() + "example-cache-404.htm");
  EXPECT_EQ(ReadAll(def->notFoundPage), "<p>not here</p>");

  auto* entry = app->modules->Find("example");
  app->online = false;
  const std::size_t requests = server.Requests().size();
  bool keep = false;
  ASSERT_EQ(entry->module->Navigate("/home", keep), com::S_OK);
  EXPECT_TRUE(keep);
  EXPECT_TRUE(entry->context->shown.empty());
  for (const char* command : {"/idle", "taskmenu", "/qvml-event", "/window/examplewin"})
    EXPECT_EQ(entry->module->Execute(command, nullptr), com::S_OK) << command;
  EXPECT_TRUE(app->shell->widgetList.empty()) << "resources wait until the add-in can be used";
  EXPECT_TRUE(entry->context->shown.empty());
  EXPECT_EQ(server.Requests().size(), requests);
}

// The copies' names are made of the add-in's key and ids, which anybody could plant in the
// shared temporary folder beforehand: they go into the user's private folder, each made new for
// the user alone, and nothing planted at a name is written through.
TEST_F(Downloads, CopiesLandInThePrivateFolderAndNothingPlantedIsFollowed) {
  namespace fs = std::filesystem;
  const fs::path victim = dir.path() / "victim.txt";
  WriteAll(victim, "mine");
  const fs::path shared = dir.path() / "tmp";  // the temporary folder everybody may write in
  fs::create_symlink(victim, shared / "example-cache-404.htm");
  server.On("/addins/example//404.htm", Answer(200, "OK", "<p>not here</p>"));
  auto def = LoadServedExample({"home.htm", "titlebar.htm", "navbar.htm", "example.module"},
                               server.Url("/addins/example/example.module"));
  ASSERT_TRUE(def->initialized);
  const fs::path copy = def->notFoundPage, folder = copy.parent_path();
  EXPECT_EQ(copy.filename(), "example-cache-404.htm");
  EXPECT_EQ(folder.parent_path(), shared);
  EXPECT_NE(folder, shared);
  auto mode = [](const fs::path& p) { return fs::symlink_status(p).permissions() & fs::perms::all; };
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(folder)));
  EXPECT_EQ(mode(folder), fs::perms::owner_all);
  EXPECT_EQ(mode(copy), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(ReadAll(copy), "<p>not here</p>");
  EXPECT_EQ(ReadAll(victim), "mine");

  // A second fetch replaces the copy with a new file of the same rights.
  server.On("/again", Answer(200, "OK", "again"));
  std::string err;
  ASSERT_EQ(qvml::WebPages::DownloadFile(server.Url("/again"), copy.string(), err), 0) << err;
  EXPECT_EQ(ReadAll(copy), "again");
  EXPECT_EQ(mode(copy), fs::perms::owner_read | fs::perms::owner_write);

  // A link at the name itself, where a caller names a place others may write in, goes with the
  // old copy, whether it leads to a file or to nothing: the copy is a new file, and nothing is
  // written through the link.
  const fs::path nowhere = dir.path() / "planted-target";
  for (const fs::path& linkTo : {victim, nowhere}) {
    fs::remove(Local());
    fs::create_symlink(linkTo, Local());
    EXPECT_EQ(qvml::WebPages::DownloadFile(server.Url("/again"), Local(), err), 0) << linkTo << ": " << err;
    EXPECT_FALSE(fs::is_symlink(Local())) << linkTo;
    EXPECT_EQ(ReadAll(Local()), "again");
    EXPECT_EQ(ReadAll(victim), "mine");
    EXPECT_FALSE(fs::exists(nowhere));
  }
}

TEST_F(Downloads, ARemoteWindowIsFetchedUnderItsClassAndANullClassFailsOnlyWhenTheWindowIsAskedFor) {
  server.On("/addins/example/window.htm", Answer(200, "OK", "<p>window</p>"));
  auto def = com::MakeObject<qvml::ModuleDef>();
  def->key = "example";
  def->base = server.Url("/addins/example/");
  auto context = com::MakeObject<fake::Context>();
  def->ctxt = context.get();
  auto query = com::MakeObject<fake::QueryString>();
  query->params = {{"a", "1"}, {"b", "2"}};
  const std::string folder = qvml::TempFiles::GetTempFolder();
  struct Case {
    com::Variant windowClass;
    std::string file;   // where the page is fetched to
    bool opened;        // whether the window is asked for
  };
  const Case cases[] = {
      {com::Variant("examplewin"), "example-window-examplewin-cache.htm", true},
      {com::Variant::Missing(), "example-window-*-cache.htm", true},
      // A Null class is fetched under no name, then cannot name the window.
      {com::Variant::Null(), "example-window--cache.htm", false},
  };
  const com::Variant processor(com::MakeObject<qvml::WindowProcessor>().get());
  const com::Variant definition(def.get()), application(app.get()), queryString(query.get());
  for (const Case& c : cases) {
    std::filesystem::remove(folder + c.file);
    context->shown.clear();
    const std::size_t requests = server.Requests().size();
    com::Variant err{std::string()}, cls = c.windowClass;
    com::Variant args[] = {com::Variant("window.htm"), definition, application, com::Ref(err), queryString,
                           com::Ref(cls)};
    if (c.opened) {
      EXPECT_EQ(com::InvokeByName(com::DispatchOf(processor), "ProcessURL", com::DISPATCH_METHOD, args).ToInt32(), 0)
          << c.file << ": " << err.ToString();
      const std::string id = c.windowClass.IsMissing() ? "*" : c.windowClass.ToString();
      EXPECT_EQ(context->shown, std::vector<std::string>{"LoadWindow " + folder + c.file + " " + id + " " +
                                                         std::to_string(qvml::kDefaultWindowStyle)});
    } else {
      try {
        com::InvokeByName(com::DispatchOf(processor), "ProcessURL", com::DISPATCH_METHOD, args);
        ADD_FAILURE() << "a Null class opened a window";
      } catch (const com::ComError& e) {
        EXPECT_EQ(e.number(), 94);  // invalid use of Null
      }
      EXPECT_TRUE(context->shown.empty());
    }
    EXPECT_EQ(ReadAll(folder + c.file), "<p>window</p>") << c.file;
    ASSERT_EQ(server.Requests().size(), requests + 1) << c.file;
    EXPECT_EQ(server.Requests().back().path, "/addins/example/window.htm?a=1&b=2&");
  }
}

}  // namespace
}  // namespace qvmltest
