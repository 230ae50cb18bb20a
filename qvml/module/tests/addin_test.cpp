// The example add-in (tests/example) loaded as the host loads add-ins: its definition, pages,
// resources, event handlers (a script object and a COM-type object), task menu with a menu
// script, window, context help, catch-all, dialogs, objects, notices and unloading.
#include <gtest/gtest.h>

#include "TestEnv.h"
#include "loopback_server.h"
#include "com/error.h"
#include "com/late.h"
#include "qvml/Loader.h"
#include "qvml/Module.h"
#include "qvml/Processor.h"
#include "xml/document.h"
#include "xml/node_list.h"

namespace qvmltest {
namespace {

// The add-in's COM-type object: it cancels the events it is given.
class ExampleHandler : public com::Object {
 public:
  static inline int initialized = 0;
  void OnInitialize(com::IDispatch*) { ++initialized; }
  void EventHandler(com::Variant& event) { com::Put(event, "Cancel", true); }
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<ExampleHandler>("ExampleHandler")
        .Method("OnInitialize", &ExampleHandler::OnInitialize)
        .Method("EventHandler", &ExampleHandler::EventHandler)
        .Done();
    return table;
  }
};

class Addin : public LoaderTest {
 protected:
  void SetUp() override {
    LoaderTest::SetUp();
    app->classes["Example.Handler"] = [] { return com::ComPtr<com::IDispatch>(com::MakeObject<ExampleHandler>()); };
    definition = ExampleAddin();
    base = std::filesystem::path(definition).parent_path().string() + "/";
    Reference("{E}.module", "<qvml id='example' enabled='true' url='" + definition +
                                "'><title>Example &amp; &lt;b&gt;Co&lt;/b&gt; add-in</title>"
                                "<publisher>Example Publisher</publisher></qvml>");
    app->modules->InitializeAll();  // the loader's scan loads the add-in in the same pass
    entry = app->modules->Find("example");
    ASSERT_TRUE(entry);
    module = static_cast<qvml::Module*>(static_cast<com::Object*>(entry->object.get()));
    def = qvml::Globals::GetModuleDef("example");
  }
  std::vector<std::string>& Shown() { return entry->context->shown; }
  bool Navigate(const std::string& path) {
    bool keep = false;
    EXPECT_EQ(module->Navigate(path, keep), com::S_OK);
    return keep;
  }
  void Run(const std::string& command, com::IDispatch* query = nullptr) {
    EXPECT_EQ(module->Execute(command, query), com::S_OK) << command;
  }
  bool Fire(const std::string& key, const com::Variant& data = com::Variant::Missing()) {
    return loader->Functions().FireEvent(key, data, com::Variant::Missing());
  }
  std::vector<std::string> UserReports() {
    std::vector<std::string> out;
    for (auto& r : app->shell->reports)
      if (r.kind == "user") out.push_back(r.message);
    return out;
  }

  std::string definition, base;
  fake::Modules::Entry* entry = nullptr;
  qvml::Module* module = nullptr;
  com::ComPtr<qvml::ModuleDef> def;
};

TEST_F(Addin, InitializingBindsTheDefinitionOfTheRunningVersion) {
  EXPECT_TRUE(def->initialized);
  EXPECT_EQ(*def->dom->Attribute("id"), "main");
  EXPECT_EQ(def->base, base);
  EXPECT_EQ(def->notFoundPage, base + "/404.htm");  // the base keeps its own trailing separator
  EXPECT_TRUE(module->GetService().loaded);
  EXPECT_EQ(module->GetService().authkey, "auth");
  EXPECT_EQ(entry->context->uiKey, "");
  EXPECT_TRUE(entry->context->debugMode);
  EXPECT_EQ(app->shell->TraceLines("LOADER:EXAMPLE"),
            (std::vector<std::string>{"Initializing module", "Module was initialized successfully"}));
  std::string ignored;
  com::ClearErrorInfo();
  EXPECT_EQ(module->Load(ignored), com::HRESULT(0x800A0064));
  const auto info = com::TakeErrorInfo();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->source, "Qvml.Module.Load");
  EXPECT_EQ(info->description, "Load should not be called for this special module.");
}

TEST_F(Addin, ADefinitionThatCannotBeReadLeavesTheModuleInactive) {
  Reference("{F}.module", "<qvml id='nodef' enabled='true'/>");
  auto d = com::MakeObject<qvml::ModuleDef>();
  d->key = "nodef";
  d->path = ModulesFolder() + "/{F}.module";
  qvml::Globals::AddModuleDef(d);
  app->modules->Load("QVML:nodef");
  auto* e = app->modules->Find("nodef");
  ASSERT_TRUE(e);
  EXPECT_EQ(app->shell->TraceLines("LOADER:NODEF"),
            (std::vector<std::string>{"Initializing module", "Module could not be loaded: . Filename was empty",
                                      "Failed to initialize module"}));
  bool keep = false;
  e->module->Navigate("/home", keep);
  EXPECT_TRUE(keep);
  EXPECT_TRUE(e->context->shown.empty());
}

TEST_F(Addin, ABaseOverHttpsKeepsItsNotFoundPageThereAndFetchesNothing) {
  const std::string file = ModulesFolder() + "/secure-definition.xml";
  WriteAll(file,
           "<qvml><info><versions><version match='*' module='main'/></versions></info>"
           "<module id='main' base='HTTPS://cdn.example/secure'/></qvml>");
  Reference("{S}.module", "<qvml id='secure' enabled='true' url='" + file + "'/>");
  auto d = com::MakeObject<qvml::ModuleDef>();
  d->key = "secure";
  d->path = ModulesFolder() + "/{S}.module";
  qvml::Globals::AddModuleDef(d);
  app->modules->Load("QVML:secure");
  ASSERT_TRUE(d->initialized);
  EXPECT_EQ(d->notFoundPage, "HTTPS://cdn.example/secure//404.htm");
  EXPECT_FALSE(std::filesystem::exists(qvml::TempFiles::GetTempFolder() + "secure-cache-404.htm"));
}

TEST_F(Addin, PagesAreShownWithTheirBarsAndRights) {
  struct Case {
    const char* path;
    bool keep;
    std::vector<std::string> shown;
  } cases[] = {
      {"/home", true,
       {"LoadTitlebar file://" + base + "titlebar.htm 40", "LoadPanel file://" + base + "home.htm",
        "LoadNavbar file://" + base + "navbar.htm"}},
      {"/secret", true, {}},
      {"/nohistory", false, {"LoadPanel file://" + base + "home.htm"}},
      {"/w.htm", true, {"LoadPanel file://" + base + "w.htm"}},  // not listed: shown as it is, without bars
      {"/../../etc/passwd", true, {}},
      {"/x']|//page[@id='home", true, {}},
  };
  for (const Case& c : cases) {
    Shown().clear();
    EXPECT_EQ(Navigate(c.path), c.keep) << c.path;
    EXPECT_EQ(Shown(), c.shown) << c.path;
  }
  // A listed page without either bar or its height, or with a height that is no number or no
  // 16-bit one, is the conversion's error, back to the host; nothing is shown.
  for (const char* page : {"/bare", "/notitlebar", "/nonavbar", "/noheight", "/tallheight", "/hugeheight"}) {
    Shown().clear();
    bool keep = true;
    EXPECT_NE(module->Navigate(page, keep), com::S_OK) << page;
    EXPECT_TRUE(Shown().empty()) << page;
  }
  EXPECT_TRUE(UserReports().empty());
  Navigate("/missing");
  ASSERT_EQ(UserReports().size(), 1u);
  EXPECT_NE(UserReports()[0].find("More information: Navigate failed,Url does not exist."), std::string::npos);
  EXPECT_NE(UserReports()[0].find("Title: <b>Example &amp; &lt;b&gt;Co&lt;/b&gt; add-in</b>"), std::string::npos);
}

TEST_F(Addin, TheFirstCommandRegistersWidgetsButtonsAndHelpOnce) {
  Run("/idle");
  ASSERT_EQ(app->shell->widgetList.size(), 1u);
  auto& widget = *app->shell->widgetList[0];
  EXPECT_EQ(widget["Content"].ToString(), app->cacheDir + "/StartPage/w1/w.htm");
  EXPECT_EQ(widget["ColumnSpan"].ToInt32(), 2);
  EXPECT_EQ(widget["Title"].ToString(), "Example widget");
  ASSERT_EQ(app->shell->buttonList.size(), 1u);  // the refused one is not made
  auto& button = *app->shell->buttonList[0];
  EXPECT_EQ(button["ImageUp"].ToString(), "file://" + base + "up.png");
  EXPECT_EQ(button["Order"].ToInt32(), 3);
  EXPECT_EQ(ReadAll(app->appDir + "/Help/example-help.qvc"), ReadAll(base + "help.qvc"));
  EXPECT_EQ(app->shell->help->calls, std::vector<std::string>{"ForceReindex()"});
  Run("/idle");
  EXPECT_EQ(app->shell->widgetList.size(), 1u);
  EXPECT_EQ(app->shell->help->calls.size(), 1u);  // same size: not copied again
}

// Without a base the button's pictures come from the current theme's folder.
TEST_F(Addin, AnAddinWithoutABaseTakesItsButtonPicturesFromTheTheme) {
  def->base.clear();
  app->shell->theme = "Slate";
  Run("/idle");
  ASSERT_EQ(app->shell->buttonList.size(), 1u);
  auto& button = *app->shell->buttonList[0];
  const std::string folder = "file://" + app->cacheDir + "/UI/Themes/Slate/";
  EXPECT_EQ(button["ImageUp"].ToString(), folder + "up.png");
  EXPECT_EQ(button["ImageOver"].ToString(), folder + "over.png");
  EXPECT_EQ(button["ImageDisabled"].ToString(), folder + "dis.png");
}

// Remote help files are fetched one after the other into the add-in's one temporary name, each
// then copied to its own file of the help folder.
TEST_F(Addin, RemoteHelpFilesShareOneTemporaryNameInTurn) {
  testsupport::LoopbackServer server;
  const std::pair<const char*, const char*> files[] = {{"/a.qvc", "first"}, {"/b.qvc", "second"}};
  auto help = def->dom->SelectNodes("./help")->Nodes().at(0);
  auto* document = static_cast<xml::Document*>(help->ownerDocument().get());
  for (const auto& [path, body] : files) {
    testsupport::ScriptedResponse answer;
    answer.body = body;
    server.On(path, answer);
    auto content = document->CreateElement("content");
    content->SetAttribute("url", server.Url(path));
    content->SetAttribute("id", std::string("remote-") + body);
    help->AppendChild(*content);
  }
  Run("/idle");
  EXPECT_EQ(ReadAll(app->appDir + "/Help/remote-first.qvc"), "first");
  EXPECT_EQ(ReadAll(app->appDir + "/Help/remote-second.qvc"), "second");
  EXPECT_EQ(ReadAll(qvml::TempFiles::GetTempFolder() + "example-1.qvc"), "second");
  EXPECT_EQ(app->shell->help->calls.size(), 3u);  // the local file and the two remote ones
  EXPECT_TRUE(module->ResourcesLoaded());
}

// Retried commands add no second widget or button: Terminate takes down one button per title,
// so a second copy would stay on the toolbar after the add-in is gone.
TEST_F(Addin, AMissingHelpFileIsRetriedWithoutAddingWidgetsAgain) {
  std::filesystem::remove(base + "help.qvc");
  Run("/idle");
  Run("/idle");
  EXPECT_EQ(app->shell->widgetList.size(), 1u);
  EXPECT_EQ(app->shell->buttonList.size(), 1u);
  ASSERT_EQ(app->shell->reports.size(), 2u);
  EXPECT_EQ(app->shell->reports[0].message, "Help file does not exist:help.qvc");
  EXPECT_EQ(app->shell->reports[1].message, "Help file does not exist:help.qvc");
  EXPECT_FALSE(module->ResourcesLoaded());
  WriteAll(base + "help.qvc", "back");
  Run("/idle");
  EXPECT_TRUE(module->ResourcesLoaded());
  EXPECT_EQ(app->shell->buttonList.size(), 1u);
  EXPECT_EQ(module->Terminate(), com::S_OK);
  EXPECT_TRUE(app->shell->buttonList.empty());
}

// A remote help file that cannot be fetched is reported with the download's text and ends the
// help step there: the help files after it wait for the next command.
TEST_F(Addin, AHelpFileThatCannotBeFetchedStopsTheHelpStep) {
  auto help = def->dom->SelectNodes("./help")->Nodes().at(0);
  auto* document = static_cast<xml::Document*>(help->ownerDocument().get());
  auto content = document->CreateElement("content");
  content->SetAttribute("url", "http://example.org/h.qvc");
  content->SetAttribute("id", "remote");
  help->InsertBefore(*content, help->firstChild().get());
  Run("/idle");
  ASSERT_EQ(app->shell->reports.size(), 1u);
  EXPECT_EQ(app->shell->reports[0].message,
            "Error getting help file: InternetOpenURL call failed: add-in files are accepted over https or from "
            "local files only: http://example.org/h.qvc");
  EXPECT_EQ(app->shell->reports[0].code, 1717);
  EXPECT_FALSE(std::filesystem::exists(app->appDir + "/Help/example-help.qvc"));
  EXPECT_TRUE(app->shell->help->calls.empty());
  EXPECT_FALSE(module->ResourcesLoaded());
}

TEST_F(Addin, EventsReachTheHandlerObjectsTheDefinitionNames) {
  auto payload = com::MakeObject<qvml::Value>();
  EXPECT_TRUE(Fire("Widgets-Load", com::Variant(payload)));
  EXPECT_EQ(payload->value.ToString(), "seen by the example");
  EXPECT_FALSE(Fire("donor-save"));  // the COM-type handler cancels
  EXPECT_EQ(ExampleHandler::initialized, 1);
  EXPECT_TRUE(Fire("no-object"));
  EXPECT_TRUE(Fire("unhandled"));
  EXPECT_TRUE(Fire("x']|//handler[@id='broken-event"));  // a hostile key selects nothing
  EXPECT_TRUE(module->GetService().loaded);
  Fire("broken-event");
  EXPECT_FALSE(module->GetService().loaded);
  ASSERT_EQ(UserReports().size(), 1u);
  EXPECT_NE(UserReports()[0].find("<b>A Module Has Been Disabled</b>"), std::string::npos);
  EXPECT_NE(UserReports()[0].find("Failed to process its &#39;broken-event&#39; handler, "), std::string::npos);
  EXPECT_TRUE(Fire("donor-save"));  // a disabled add-in ignores every command
}

TEST_F(Addin, TheTaskMenuGetsTheAddinsItems) {
  app->shell->taskmenuXml = "";
  auto taskmenu = com::Get(app->shell.get(), "Taskmenu");
  com::Put(taskmenu, "Xml", "<taskmenu><item title='Object item' type='call'/><section title='Other'/></taskmenu>");
  Run("TaskMenu");
  auto doc = com::MakeObject<xml::Document>();
  ASSERT_TRUE(doc->LoadXml(com::Get(taskmenu, "Xml").ToString()));
  auto actions = doc->SelectSingleNode("/taskmenu/section[@title='Actions']");
  ASSERT_TRUE(actions);
  // The section named by `within` did not exist: it was made at the end of the task menu, after
  // the sections it had (the spacer came later, appended to the root).
  auto before = actions->previousSibling();
  ASSERT_TRUE(before);
  EXPECT_EQ(before->Attribute("title").value_or(""), "Other");
  auto hello = actions->SelectSingleNode("section[@title='Example'][@expandable='true']/item[@title='Say hello']");
  ASSERT_TRUE(hello);
  EXPECT_EQ(*hello->Attribute("command"), "App.Execute('quorvane://example/hello')");
  auto script = actions->SelectSingleNode("item[@title='Run script']");
  ASSERT_TRUE(script);
  EXPECT_EQ(*script->Attribute("command"), "App.Execute('quorvane://example/menuscript?index=0')");
  // The object item replaced the earlier one of its title, at its place (first under the root).
  auto first = doc->SelectSingleNode("/taskmenu/*[1]");
  EXPECT_EQ(first->Attribute("id").value_or(""), "obj1");
  EXPECT_EQ(doc->SelectNodes("//item[@title='Object item']")->length(), 1);
  EXPECT_FALSE(doc->SelectSingleNode("//item[@title='Denied item']"));
  EXPECT_FALSE(doc->SelectSingleNode("//item[@title='Weird item']"));
  EXPECT_FALSE(doc->SelectSingleNode("//item[@title='Offline only']"));
  EXPECT_TRUE(doc->SelectSingleNode("/taskmenu/spacer[@height='10']"));
  // A title with both kinds of quote is placed before its anchor like any other.
  auto quoted = script->previousSibling();
  ASSERT_TRUE(quoted);
  EXPECT_EQ(quoted->Attribute("title").value_or(""), "It's \"quoted\"");
  const auto lines = app->shell->TraceLines("LOADER:EXAMPLE");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Taskmenu item skipped, unknown type 'weird': Weird item"), lines.end());
  EXPECT_TRUE(module->GetService().loaded);

  auto query = com::MakeObject<fake::QueryString>();
  query->params = {{"index", "0"}};
  Run("/menuscript", query.get());
  EXPECT_EQ(app->shell->boxes, std::vector<std::string>{"from the menu script"});
}

// Menus and items apply by their scope: "online" ones only online, "offline" ones only
// offline, the others always.
TEST_F(Addin, MenusAndItemsApplyByTheirScope) {
  auto first = def->dom->SelectSingleNode("./taskmenu/menu[1]");
  ASSERT_TRUE(first);
  auto* document = static_cast<xml::Document*>(first->ownerDocument().get());
  auto addItem = [&](xml::Node& menu, const char* text, const char* scope) {
    auto item = document->CreateElement("item");
    item->SetAttribute("type", "call");
    item->SetAttribute("text", text);
    if (scope) item->SetAttribute("scope", scope);
    item->AppendChild(*document->CreateTextNode("x"));
    menu.AppendChild(*item);
  };
  addItem(*first, "Item offline", "offline");
  auto online = document->CreateElement("menu");
  online->SetAttribute("task", "quorvane://donor/details-donor");
  online->SetAttribute("scope", "online");
  addItem(*online, "Online only", nullptr);
  first->parentNode()->AppendChild(*online);
  const struct {
    bool online;
    std::vector<std::string> present, absent;
  } cases[] = {
      {true, {"Say hello", "Online only"}, {"Offline only", "Item offline"}},
      {false, {"Say hello", "Offline only", "Item offline"}, {"Online only"}},
  };
  auto taskmenu = com::Get(app->shell.get(), "Taskmenu");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.online ? "online" : "offline");
    app->online = c.online;
    com::Put(taskmenu, "Xml", "<taskmenu/>");
    Run("taskmenu");
    auto doc = com::MakeObject<xml::Document>();
    ASSERT_TRUE(doc->LoadXml(com::Get(taskmenu, "Xml").ToString()));
    for (const std::string& title : c.present)
      EXPECT_TRUE(doc->SelectSingleNode("//item[@title='" + title + "']")) << title;
    for (const std::string& title : c.absent)
      EXPECT_FALSE(doc->SelectSingleNode("//item[@title='" + title + "']")) << title;
  }
}

// The event command is compared in lower case: written in capitals it still hands the current
// event to the handler object.
TEST_F(Addin, TheEventCommandInCapitalsIsStillTheEventCommand) {
  auto watcher = com::MakeObject<fake::Listener>();
  watcher->onExecute = [this](const std::string& path) {
    if (path == "/qvml-event") Run("/QVML-EVENT");
  };
  app->modules->Add("watcher", com::ComPtr<com::IUnknown>(static_cast<com::Object*>(watcher.get())));
  auto payload = com::MakeObject<qvml::Value>();
  EXPECT_TRUE(loader->Functions().FireEvent("widgets-load", com::Variant(payload), "watcher"));
  EXPECT_EQ(payload->value.ToString(), "seen by the example");
}

TEST_F(Addin, WindowsHelpAndTheCatchAll) {
  Run("/window/win1");
  EXPECT_EQ(Shown().back(), "LoadWindow file://" + base + "window.htm examplewin " + std::to_string(0x000A0000));
  Run("/Window/win1");  // not a window command
  EXPECT_EQ(Shown().size(), 1u);
  (*app->shell->currentTask)["Hostname"] = "example";
  (*app->shell->currentTask)["Urlpath"] = "/home";
  Run("contexthelp");
  EXPECT_EQ(app->shell->help->calls.back(), "put Context(" + ReadAll(base + "home-help.htm") + ")");
  Run("pageload");
  EXPECT_EQ(app->shell->boxes, std::vector<std::string>{"execute pageload"});
  EXPECT_EQ(qvml::Module::WindowStyle(std::nullopt), 0x00CF0000);
  EXPECT_EQ(qvml::Module::WindowStyle("  "), 0x00CF0000);
  // A window element without a class passes its Null class on, which the window refuses as
  // invalid use of Null; the error goes back to the host, and nothing opens.
  auto win1 = def->dom->SelectSingleNode("./windows/window[@id='win1']");
  ASSERT_TRUE(win1);
  auto* document = static_cast<xml::Document*>(win1->ownerDocument().get());
  auto classless = document->CreateElement("window");
  classless->SetAttribute("id", "win2");
  classless->SetAttribute("url", "window.htm");
  win1->parentNode()->AppendChild(*classless);
  const std::size_t shown = Shown().size();
  EXPECT_EQ(module->Execute("/window/win2", nullptr), com::HRESULT(0x800A005E));
  EXPECT_EQ(Shown().size(), shown);
  // A menu script without a query has no index to read: the host's caller gets the error.
  EXPECT_EQ(module->Execute("/menuscript", nullptr), com::HRESULT(0x800A005B));
  EXPECT_TRUE(module->GetService().loaded);
}

// Whether context help is fetched or read as a file follows the definition's base, not the help
// attribute: with no base an http help address is a file that does not exist. An https base is
// fetched as an http one is (here from a port nothing listens on): its help is never a file.
TEST_F(Addin, ContextHelpIsFetchedOnlyForARemoteBase) {
  testsupport::LoopbackServer server;
  testsupport::ScriptedResponse answer;
  answer.body = "remote help";
  server.On("/home-help.htm", answer);
  Run("/idle");  // the add-in's resources, from its own base
  ASSERT_TRUE(module->ResourcesLoaded());
  (*app->shell->currentTask)["Hostname"] = "example";
  (*app->shell->currentTask)["Urlpath"] = "/home";
  auto page = def->dom->SelectSingleNode("./pages/page[@id='home']");
  const struct {
    std::string base, help, context, report;
    bool reportGoesOn = false;  // the download's own error text follows the report
  } cases[] = {
      {server.Url("/"), "home-help.htm", "remote help", ""},
      {"", server.Url("/home-help.htm"), "",
       "Help file does not exist: " + server.Url("/home-help.htm") + ", "},
      {"https://127.0.0.1:1/", "home-help.htm", "", "Error downloading help file: https://127.0.0.1:1/home-help.htm, ",
       true},
  };
  for (const auto& c : cases) {
    def->base = c.base;
    page->SetAttribute("help", c.help);
    app->shell->reports.clear();
    Run("contexthelp");
    EXPECT_EQ(app->shell->help->calls.back(), "put Context(" + c.context + ")") << c.help;
    if (c.report.empty()) {
      EXPECT_TRUE(app->shell->reports.empty()) << c.help;
    } else {
      ASSERT_EQ(app->shell->reports.size(), 1u) << c.help;
      const std::string& message = app->shell->reports[0].message;
      EXPECT_EQ(c.reportGoesOn ? message.substr(0, c.report.size()) : message, c.report);
    }
  }
}

// A remote add-in ignores every command while the program is offline, its events included.
TEST_F(Addin, ARemoteAddinIgnoresEveryCommandWhileOffline) {
  def->remote = true;
  app->online = false;
  auto payload = com::MakeObject<qvml::Value>();
  EXPECT_TRUE(Fire("widgets-load", com::Variant(payload)));
  EXPECT_TRUE(payload->value.IsEmpty());
  Run("pageload");
  EXPECT_TRUE(app->shell->boxes.empty());
  app->online = true;
  EXPECT_TRUE(Fire("widgets-load", com::Variant(payload)));
  EXPECT_EQ(payload->value.ToString(), "seen by the example");
}

// A menu that asks a right is asked of the authorisation object even in an add-in that names
// none: the look-up fails and the add-in is disabled. An item's right is then not asked at all.
TEST_F(Addin, AMenusRightIsAskedEvenWithoutAnAuthorisationObject) {
  auto taskmenu = com::Get(app->shell.get(), "Taskmenu");
  com::Put(taskmenu, "Xml", "<taskmenu/>");
  module->GetService().authkey.clear();
  auto item = def->dom->SelectSingleNode("./taskmenu/menu//item[@text='Denied item']");
  ASSERT_TRUE(item);
  Run("taskmenu");
  auto doc = com::MakeObject<xml::Document>();
  ASSERT_TRUE(doc->LoadXml(com::Get(taskmenu, "Xml").ToString()));
  EXPECT_TRUE(doc->SelectSingleNode("//item[@title='Denied item']")) << "no authorisation object: the item's right is not asked";
  EXPECT_TRUE(module->GetService().loaded);

  auto menu = def->dom->SelectSingleNode("./taskmenu/menu[1]");
  menu->SetAttribute("auth", "deny");
  Run("taskmenu");
  EXPECT_FALSE(module->GetService().loaded);
  ASSERT_FALSE(UserReports().empty());
  EXPECT_NE(UserReports().back().find("Failed to load its menus for &#39;taskmenu&#39;, "), std::string::npos);
}

// A host task menu that cannot be read is left as it is rather than written back empty: the
// add-in is disabled with its menus' message, as for any failure of the composition.
TEST_F(Addin, AnUnreadableTaskMenuIsNotWrittenBack) {
  auto taskmenu = com::Get(app->shell.get(), "Taskmenu");
  com::Put(taskmenu, "Xml", "<taskmenu><item title='Kept'>");
  // Even a menu without items would otherwise write the empty document back.
  for (const auto& item : def->dom->SelectNodes("./taskmenu/menu/item")->Nodes()) item->parentNode()->RemoveChild(*item);
  Run("taskmenu");
  EXPECT_EQ(com::Get(taskmenu, "Xml").ToString(), "<taskmenu><item title='Kept'>");
  EXPECT_FALSE(module->GetService().loaded);
  ASSERT_FALSE(UserReports().empty());
  EXPECT_NE(UserReports().back().find("Failed to load its menus for &#39;taskmenu&#39;, "), std::string::npos);
}

TEST_F(Addin, TheProcessorsAnswerScriptsByName) {
  const com::Variant pages(com::MakeObject<qvml::Processor>().get());
  const com::Variant windows(com::MakeObject<qvml::WindowProcessor>().get());
  const com::Variant definition(def.get()), application(app.get());
  com::Variant err{std::string()};
  // Omitted bars and cache: only the page, remembered.
  EXPECT_EQ(com::Call(pages, "ProcessURL", "home", "home.htm", definition, application, com::Ref(err)).ToInt32(), 0);
  EXPECT_EQ(Shown(), std::vector<std::string>{"LoadPanel file://" + base + "home.htm"});
  // A local page's id is only its key: a navigation path with folders in it is shown.
  Shown().clear();
  EXPECT_EQ(com::Call(pages, "ProcessURL", "sub/page", "home.htm", definition, application, com::Ref(err)).ToInt32(),
            0) << err.ToString();
  EXPECT_EQ(Shown(), std::vector<std::string>{"LoadPanel file://" + base + "home.htm"});
  EXPECT_EQ(com::Call(pages, "ProcessURL", "gone", "gone.htm", definition, application, com::Ref(err)).ToInt32(), 1);
  EXPECT_EQ(err.ToString(), "Url does not exist");
  // A Null bar is the conversion's error when the page is built, before anything is shown; a
  // remembered page is shown as it was remembered.
  Shown().clear();
  for (int bar : {0, 1}) {
    com::Variant args[] = {com::Variant("other"), com::Variant("home.htm"), definition, application, com::Ref(err),
                           bar == 0 ? com::Variant::Null() : com::Variant(""), com::Variant::Missing(),
                           bar == 1 ? com::Variant::Null() : com::Variant("")};
    try {
      com::InvokeByName(com::DispatchOf(pages), "ProcessURL", com::DISPATCH_METHOD, args);
      ADD_FAILURE() << "a Null bar was taken as text: " << bar;
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 94) << bar;  // invalid use of Null
    }
  }
  EXPECT_TRUE(Shown().empty());
  EXPECT_EQ(com::Call(pages, "ProcessURL", "HOME", "other.htm", definition, application, com::Ref(err),
                      com::Variant::Null(), com::Variant::Missing(), com::Variant::Null()).ToInt32(), 0);
  EXPECT_EQ(Shown(), std::vector<std::string>{"LoadPanel file://" + base + "home.htm"});
  Shown().clear();
  EXPECT_EQ(com::Call(windows, "ProcessURL", "window.htm", definition, application, com::Ref(err),
                      com::Variant::Nothing()).ToInt32(), 0);
  EXPECT_EQ(Shown(), std::vector<std::string>{"LoadWindow file://" + base + "window.htm * " + std::to_string(0x00CF0000)});
  EXPECT_THROW(com::Call(windows, "ProcessURL", "window.htm", application, application, com::Ref(err),
                         com::Variant::Nothing()),
               com::ComError);  // the definition must be one
}

TEST_F(Addin, ALocalPagesBarsTakeTheBaseAndAMissingPageShowsNothing) {
  // The base goes in front of both bars of a relative page, even one that holds "://"; a missing
  // page shows nothing, not even its title bar, and remembers nothing.
  auto pages = com::MakeObject<qvml::Processor>();
  std::string err;
  EXPECT_EQ(pages->ProcessURL("bars", "home.htm", *def, err, com::Variant("http://cdn.example/t.htm"), 30,
                              com::Variant("nav.htm")), 0) << err;
  EXPECT_EQ(Shown(), (std::vector<std::string>{"LoadTitlebar " + base + "http://cdn.example/t.htm 30",
                                               "LoadPanel file://" + base + "home.htm",
                                               "LoadNavbar file://" + base + "nav.htm"}));
  Shown().clear();
  EXPECT_EQ(pages->ProcessURL("gone", "gone.htm", *def, err, com::Variant("titlebar.htm")), 1);
  EXPECT_EQ(err, "Url does not exist");
  EXPECT_TRUE(Shown().empty());
  EXPECT_EQ(pages->CacheSize(), 1u);
}

TEST_F(Addin, APageBuiltWithoutTheCacheLeavesTheRememberedOneInPlace) {
  auto pages = com::MakeObject<qvml::Processor>();
  std::string err;
  const struct {
    const char* id;
    const char* url;
    bool cache;
    std::string shown;
  } cases[] = {
      {"Page", "home.htm", true, "LoadPanel file://" + base + "home.htm"},     // built and remembered
      {"PAGE", "window.htm", false, "LoadPanel file://" + base + "window.htm"},  // built afresh, not kept
      {"page", "window.htm", true, "LoadPanel file://" + base + "home.htm"},   // the first one again
  };
  for (const auto& c : cases) {
    Shown().clear();
    ASSERT_EQ(pages->ProcessURL(c.id, c.url, *def, err, com::Variant(""), 56, com::Variant(""), c.cache), 0) << err;
    EXPECT_EQ(Shown(), std::vector<std::string>{c.shown}) << c.id;
  }
  EXPECT_EQ(pages->CacheSize(), 1u);
}

TEST_F(Addin, DialogsResolveUnderTheBaseAndAskForRights) {
  qvml::Service& service = module->GetService();
  com::Variant err, title("Hello"), height = com::Variant::Missing(), width = com::Variant::Missing();
  EXPECT_EQ(service.ShowDialog("dlg1", err, title, height, width).ToInt32(), 0);
  EXPECT_EQ(Shown().back(), "LoadDialog 3 file://" + base + "dialog.htm Hello 0x0");
  EXPECT_TRUE(service.ShowDialog("dlg2", err, title, height, width).IsEmpty());
  EXPECT_EQ(service.ShowDialog("nodlg", err, title, height, width).ToInt32(), 1);
  EXPECT_EQ(err.ToString(), "Url does not exist");
  com::Variant none = com::Variant::Missing();
  try {
    service.ShowDialog("nodlg", none, title, height, width);
    FAIL();
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 1000);
    EXPECT_EQ(e.source(), "ShowDialog");
  }
  EXPECT_EQ(service.ShowDialog("../secret", err, title, height, width).ToInt32(), 1);
}

// LoadDialog resolves the page as ShowDialog does and moves the open dialog on to it; its
// failures carry ShowDialog's texts and name, and a refused dialog answers empty.
TEST_F(Addin, LoadDialogMovesTheOpenDialogOnToThePage) {
  qvml::Service& service = module->GetService();
  com::Variant err, none = com::Variant::Missing();
  EXPECT_EQ(service.LoadDialog("dlg1", err).ToInt32(), 0);
  EXPECT_EQ(app->shell->dialog->calls, std::vector<std::string>{"GoNext(file://" + base + "dialog.htm)"});
  EXPECT_TRUE(service.LoadDialog("dlg2", err).IsEmpty());
  EXPECT_EQ(service.LoadDialog("nodlg", err).ToInt32(), 1);
  EXPECT_EQ(err.ToString(), "Url does not exist");
  try {
    service.LoadDialog("nodlg", none);
    ADD_FAILURE() << "a missing page without ErrStr raises";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 1000);
    EXPECT_EQ(e.source(), "ShowDialog");
    EXPECT_EQ(e.description(), "Url does not exist");
  }
  EXPECT_EQ(app->shell->dialog->calls.size(), 1u) << "nothing else was opened";
}

// The disabled notice switches the add-in off before the message shows, so whatever runs while it
// is up finds the add-in disabled; the warning notice leaves it on. Both insert the definition's
// title and publisher and the information text as text, not markup.
TEST_F(Addin, TheDisabledNoticeSwitchesTheAddinOffBeforeItShows) {
  qvml::Service& service = module->GetService();
  std::vector<bool> loadedWhileShown;
  app->shell->whileUserReportShown = [&] { loadedWhileShown.push_back(service.loaded); };
  def->title = "Tom & <b>Co</b>";
  def->publisher = "Ann & <i>Bo</i>";
  service.ShowWarning(*def, "line <3>");
  service.ShowDisabledError(*def, "line <3>");
  EXPECT_EQ(loadedWhileShown, (std::vector<bool>{true, false}));
  EXPECT_FALSE(service.loaded);
  const auto reports = UserReports();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[1].rfind("<b>A Module Has Been Disabled</b><br>An error was received from the following Module.<br><br>", 0),
            0u) << reports[1];
  for (const auto& r : reports) {
    EXPECT_NE(r.find("Title: <b>Tom &amp; &lt;b&gt;Co&lt;/b&gt;</b><br>"), std::string::npos) << r;
    EXPECT_NE(r.find("Publisher: <b>Ann &amp; &lt;i&gt;Bo&lt;/i&gt;</b><br><br>"), std::string::npos) << r;
    EXPECT_NE(r.find("More information: line &lt;3&gt;</span>"), std::string::npos) << r;
  }
}

// Under a remote base every dialog page comes down into the add-in's one cache file, each
// request overwriting the last; a dialog without a url is its id's page under the base. A
// failed download answers 1, and a caller without ErrStr also sees the warning notice.
TEST_F(Addin, RemoteDialogsShareOneCacheFileInTurn) {
  testsupport::LoopbackServer server;
  for (const auto& [path, body] : {std::pair{"/dialog.htm", "declared"}, std::pair{"/extra.htm", "undeclared"}}) {
    testsupport::ScriptedResponse answer;
    answer.body = body;
    server.On(path, answer);
  }
  def->base = server.Url("/");
  qvml::Service& service = module->GetService();
  com::Variant err, title("Hello"), height = com::Variant::Missing(), width = com::Variant::Missing();
  const std::string cache = qvml::TempFiles::GetTempFolder() + "example-dialog-cache.htm";
  for (const auto& [id, body] : {std::pair{"dlg1", "declared"}, std::pair{"extra", "undeclared"}}) {
    EXPECT_EQ(service.ShowDialog(id, err, title, height, width).ToInt32(), 0) << id;
    EXPECT_EQ(Shown().back(), "LoadDialog 3 file://" + cache + " Hello 0x0");
    EXPECT_EQ(ReadAll(cache), body);
  }
  com::Variant none = com::Variant::Missing();
  EXPECT_EQ(service.ShowDialog("gone", none, title, height, width).ToInt32(), 1);
  ASSERT_EQ(UserReports().size(), 1u);
  EXPECT_EQ(UserReports()[0].rfind("<b>Module Warning</b><br>An error was received from the following Module. "
                                   "<br><br>Title: <b>",
                                   0),
            0u)
      << UserReports()[0];
  EXPECT_NE(UserReports()[0].find("More information: ShowDialog failed for " + server.Url("/gone.htm") + ", "),
            std::string::npos)
      << UserReports()[0];
  EXPECT_EQ(service.ShowDialog("gone", err, title, height, width).ToInt32(), 1);
  EXPECT_FALSE(err.ToString().empty());
  EXPECT_EQ(UserReports().size(), 1u);
}

TEST_F(Addin, ObjectsAreRememberedByKeyUnlessTheDefinitionSaysOtherwise) {
  qvml::Service& service = module->GetService();
  auto made = [&](const char* key) { return com::Call(service.Object(key), "Made").ToDouble(); };
  EXPECT_EQ(com::DispatchOf(service.Object("handler")), com::DispatchOf(service.Object("handler")));
  EXPECT_EQ(made("kept"), made("kept"));
  EXPECT_NE(made("fresh"), made("fresh"));
  // A type of "COM" in capitals is a COM object, made by its ProgID and then remembered.
  const com::Variant made1 = service.Object("com");
  EXPECT_TRUE(com::HasMember(com::DispatchOf(made1), "EventHandler"));
  EXPECT_FALSE(com::HasMember(com::DispatchOf(made1), "CodeObject"));
  EXPECT_EQ(com::DispatchOf(made1), com::DispatchOf(service.Object("com")));
  // A key with quotes of either kind, or both, finds the element of exactly that id.
  const struct {
    const char* key;
    const char* which;
  } quoted[] = {{"it's", "apostrophe"}, {"say \"hi\"", "double quote"}, {"it's \"both\"", "both"}};
  for (const auto& q : quoted) EXPECT_EQ(com::Call(service.Object(q.key), "Which").ToString(), q.which) << q.key;
  // The definition's element is looked up by its id as written: another case, an unknown key
  // and a key whose quotes would rewrite the path all fail as a missing element.
  for (const char* key : {"nokey", "HANDLER", "x' or @id='handler", "x\" or @id=\"handler"}) {
    try {
      service.Object(key);
      ADD_FAILURE() << key;
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.source(), "Objects") << key;
      EXPECT_EQ(e.description().rfind(std::string("Error calling object:") + key + " [", 0), 0u) << e.description();
      EXPECT_EQ(e.number(), 91) << key;
    }
  }
  EXPECT_FALSE(service.Object("bad").IsEmpty());  // still answered
  const auto reports = UserReports();
  ASSERT_FALSE(reports.empty());
  EXPECT_NE(reports.back().find("Script error: script=bad, desc="), std::string::npos);
  EXPECT_NE(reports.back().find(", line=1"), std::string::npos);
  EXPECT_FALSE(service.IsItemAllowed(qvml::PageItem, "auth", "deny"));
  EXPECT_TRUE(service.IsItemAllowed(qvml::PageItem, "", "deny"));
  EXPECT_FALSE(service.IsItemAllowed(7, "auth", "x"));
  EXPECT_EQ(service.Path(), base);
  EXPECT_EQ(service.Configuration()->GetValue("colour", "shade", com::Variant::Missing()).ToString(), "dark");
}

// A button removed already (here by another hand) does not stop the unloading.
TEST_F(Addin, TerminatingAfterItsButtonWasRemovedCompletes) {
  Run("/idle");
  ASSERT_EQ(app->shell->buttonList.size(), 1u);
  app->shell->buttonList.clear();
  EXPECT_EQ(module->Terminate(), com::S_OK);
  EXPECT_FALSE(qvml::Globals::HasModuleDef("example"));
  EXPECT_EQ(app->shell->TraceLines("LOADER:EXAMPLE").back(), "Module was terminated");
}

TEST_F(Addin, UnloadingRemovesTheButtonsAndTheRegistryEntry) {
  Run("/idle");
  ASSERT_EQ(app->shell->buttonList.size(), 1u);
  app->modules->Unload("example");
  EXPECT_TRUE(app->shell->buttonList.empty());
  EXPECT_FALSE(qvml::Globals::HasModuleDef("example"));
  EXPECT_EQ(app->shell->TraceLines("LOADER:EXAMPLE").back(), "Module was terminated");
}

}  // namespace
}  // namespace qvmltest
