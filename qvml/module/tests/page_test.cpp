// The module manager page's script, run on the script engine against the fake host with a
// small stand-in for the page's elements: listing, installing (which enables), toggling,
// uninstalling, and "Done" bringing the loaded state in line with the check boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "TestEnv.h"
#include "com/late.h"
#include "qvml/register.h"
#include "script/ScriptControl.h"
#include "web/resources.h"

namespace qvmltest {
namespace {

// The page's own script block, after the include of the dialog library.
std::string PageScript() {
  com::ClassRegistry registry;
  qvml::RegisterQvmlClasses(registry);
  auto page = web::ResourceRegistry::Global().Find("qvml.dll", "HTML/dialog-manage-modules.htm");
  EXPECT_TRUE(page);
  const std::string& html = page->content;
  // The search text includes the closing bracket, so a script tag with attributes, such as an
  // include, does not match. The 8 is the length of the tag: with open at 100 and close at 500 the
  // result is the 392 characters from 108 up to 500.
  const std::size_t open = html.find("<script>");
  const std::size_t close = html.find("</script>", open);
  return html.substr(open + 8, close - open - 8);
}

// Elements come into being when first asked for, so the page's script can use any id without its
// HTML, and an id it never touched reads as enabled and empty. Rows belongs to the page's script;
// the helpers look it up only when called, which is why this block can be added before that
// script.
constexpr const char* kElements = R"JS(
var elements = {};
var document = { title: '', getElementById: function (id) {
  if (!elements[id]) elements[id] = { id: id, value: '', disabled: false, innerHTML: '', textContent: '' };
  return elements[id]; } };
var window = { external: App };
var qvml_InternalDialog = App.Shell.Dialog;
function Html(id) { return document.getElementById(id).innerHTML; }
function Disabled(id) { return document.getElementById(id).disabled; }
function SetValue(id, v) { document.getElementById(id).value = v; }
function RowCount() { return Rows.length; }
function RowEnabled(i) { return Rows[i].enabled; }
)JS";

class ManagerPage : public LoaderTest {
 protected:
  void SetUp() override {
    LoaderTest::SetUp();
    app->modules->InitializeAll();
    Bus().SetModuleDisplayName("Module");
    // These are the two values the loader puts on the clipboard when it opens the manager, set by
    // hand here because the dialog itself is not opened.
    app->shell->dialog->clipboard->values["title"] = "Modules";
    app->shell->dialog->clipboard->values["heading"] = "Manage Modules";
    page = com::MakeObject<script::ScriptControl>();
    page->SetLanguage("JScript");
    // App must be known to the engine before the next block runs, since that block reads it at
    // once for window.external and the dialog. The page's script comes last, as it builds on both.
    page->AddObject("App", app.get(), std::nullopt);
    page->AddCode(kElements);
    page->AddCode(PageScript());
  }
  // All calls of one test share one engine, so the page's globals, such as Rows and Modified, keep
  // their values from call to call. Calling OnLoad again reads the list anew but is not a new
  // page.
  com::Variant Eval(const std::string& expression) { return page->Eval(expression); }

  com::ComPtr<script::ScriptControl> page;
};

TEST_F(ManagerPage, InstallingFromTheTextBoxEnablesTheAddinAndDoneLoadsIt) {
  const std::string definition = ExampleAddin();
  Eval("OnLoad()");
  EXPECT_EQ(Eval("document.title").ToString(), "Modules");
  EXPECT_EQ(app->shell->dialog->title, "Modules") << "the page names the dialog, opened without a caption";
  EXPECT_EQ(Eval("document.getElementById('direction1').textContent").ToString(),
            "Enter the filename or URL to a Module to install it.");
  EXPECT_EQ(Eval("RowCount()").ToInt32(), 0);
  EXPECT_EQ(Eval("Html('list')").ToString(), "");
  EXPECT_TRUE(Eval("Disabled('install')").ToBool());
  EXPECT_TRUE(Eval("Disabled('done')").ToBool());

  // The path is pasted into a single-quoted script literal, so it must contain neither a quote nor
  // a backslash.
  Eval("SetValue('source', '" + definition + "'); Install()");
  ASSERT_EQ(Eval("RowCount()").ToInt32(), 1);
  EXPECT_TRUE(Eval("RowEnabled(0)").ToBool());
  // The list is HTML, so the title "Example & <b>Co</b> add-in" has to arrive there escaped.
  EXPECT_NE(Eval("Html('list')").ToString().find("Example &amp; &lt;b&gt;Co&lt;/b&gt; add-in"), std::string::npos);
  EXPECT_TRUE(Eval("Disabled('done')").ToBool()) << "only a check box marks the dialog modified";
  // Installing has written and enabled the reference only; the load waits for Done.
  EXPECT_FALSE(app->modules->IsModuleLoaded("example"));

  Eval("Select(0)");
  EXPECT_NE(Eval("Html('details')").ToString().find("Publisher: <a href=\"https://example.org\""), std::string::npos);
  // The link opens the website in the desktop's browser, and the dialog stays where it is.
  EXPECT_FALSE(Eval("OpenSite()").ToBool());
  EXPECT_EQ(app->shell->executed, std::vector<std::string>{"https://example.org"});
  EXPECT_TRUE(Eval("Disabled('reload')").ToBool());  // not loaded yet

  // The function is called directly, so the disabled button does not stand in its way. It loads
  // the enabled add-in, forces one update of the document, and closes the dialog with a true
  // return value.
  Eval("Done()");
  EXPECT_TRUE(app->modules->IsModuleLoaded("example"));
  EXPECT_EQ(app->shell->dialog->calls.back(), "Close()");
  EXPECT_EQ(app->document->forceUpdates, 1);
  EXPECT_TRUE(app->shell->dialog->returnValue.ToBool());
}

TEST_F(ManagerPage, UncheckingAndDoneUnloadsAndUninstallAsksFirst) {
  const std::string definition = ExampleAddin();
  Eval("OnLoad(); SetValue('source', '" + definition + "'); Install(); Done()");
  ASSERT_TRUE(app->modules->IsModuleLoaded("example"));
  // Toggle expects the click event first and then the row, counted from 0. The stub offers the one
  // method it needs.
  Eval("OnLoad(); Toggle({ stopPropagation: function () {} }, 0)");
  EXPECT_FALSE(Eval("RowEnabled(0)").ToBool());
  // Clearing the box changed only the row; the loaded add-in goes when Done compares the two.
  Eval("Done()");
  EXPECT_FALSE(app->modules->IsModuleLoaded("example"));

  // The earlier toggle marked the dialog as modified, and the shared engine would carry that over.
  // Without the reset, the later check that uninstalling leaves Done disabled would prove nothing.
  Eval("Modified = false; OnLoad(); Select(0)");  // the dialog opened afresh
  app->shell->promptAnswer = 7;  // No
  Eval("Uninstall()");
  EXPECT_EQ(Eval("RowCount()").ToInt32(), 1);
  // 6 is the message box's Yes. The first call, answered with No, left the row in place; this one
  // removes it, and each call has asked once.
  app->shell->promptAnswer = 6;
  Eval("Uninstall()");
  EXPECT_EQ(Eval("RowCount()").ToInt32(), 0);
  EXPECT_TRUE(Eval("Disabled('done')").ToBool()) << "uninstalling does not mark the dialog modified";
  ASSERT_EQ(app->shell->prompts.size(), 2u);
  // The prompt is plain text, so the title appears unescaped here, unlike in the list.
  EXPECT_EQ(app->shell->prompts[0], "Are you sure you want to uninstall 'Example & <b>Co</b> add-in'?");
}

// Enter presses "Done", the default button, once a check box has changed; a button that has the
// keyboard keeps its Enter, and the text box passes it on.
TEST_F(ManagerPage, EnterPressesDoneOnceTheDialogIsModified) {
  const std::string definition = ExampleAddin();
  // Brings the page to a loaded add-in and an unmodified dialog, the state in which Done is
  // disabled.
  Eval("OnLoad(); SetValue('source', '" + definition + "'); Install(); Done(); Modified = false; OnLoad()");
  ASSERT_TRUE(app->modules->IsModuleLoaded("example"));
  struct Step {
    const char* what;
    const char* script;
    bool closes;
  };
  // The steps build on each other and must keep their order. The second clears the check box, and
  // this change lasts through the rest, so from there on only the element with the keyboard
  // decides. The tag names come in both letter cases, "button" and "A", and both must be
  // recognised.
  const Step steps[] = {
      {"nothing changed yet: Done is disabled", "OnPageEnter()", false},
      {"a button has the keyboard", "Toggle({ stopPropagation: function () {} }, 0); "
                                    "document.activeElement = { tagName: 'button' }; OnPageEnter()", false},
      {"a link has the keyboard", "document.activeElement = { tagName: 'A' }; OnPageEnter()", false},
      {"the text box has the keyboard", "document.activeElement = { tagName: 'INPUT' }; OnPageEnter()", true},
  };
  for (const Step& s : steps) {
    // Emptied before each step, so that a recorded Close() can only come from the step just run.
    app->shell->dialog->calls.clear();
    Eval(s.script);
    const auto& calls = app->shell->dialog->calls;
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "Close()") != calls.end(), s.closes) << s.what;
  }
  EXPECT_TRUE(app->shell->dialog->returnValue.ToBool());
  EXPECT_FALSE(app->modules->IsModuleLoaded("example")) << "Done unloads the add-in whose box was cleared";
}

TEST_F(ManagerPage, AFailedInstallShowsItsMessage) {
  Eval("OnLoad(); SetValue('source', '/no/such/file.module'); Install()");
  // An assertion that ends the test, because the next line reads the first box and needs it to
  // exist.
  ASSERT_EQ(app->shell->boxes.size(), 1u);
  EXPECT_EQ(app->shell->boxes[0].rfind("The Module could not be installed. More information: ", 0), 0u);
}

TEST_F(ManagerPage, AnAddinWhoseDefinitionCannotBeReachedIsListedUnavailableAndCannotBeChanged) {
  const std::string definition = ExampleAddin();
  Eval("OnLoad(); SetValue('source', '" + definition + "'); Install()");
  // The reference file stays in the modules folder while the definition it names is gone, which is
  // how an add-in becomes unavailable.
  std::filesystem::remove(definition);
  Eval("OnLoad(); Select(0)");
  const std::string list = Eval("Html('list')").ToString();
  // The title can no longer be read from the definition, so it has to come from what the install
  // kept in the reference file.
  EXPECT_NE(list.find("Example &amp; &lt;b&gt;Co&lt;/b&gt; add-in - Unavailable/Offline"), std::string::npos) << list;
  EXPECT_NE(list.find(" disabled>"), std::string::npos) << "the check box is disabled: " << list;
  EXPECT_TRUE(Eval("Disabled('uninstall')").ToBool());
  EXPECT_TRUE(Eval("Disabled('reload')").ToBool());
  EXPECT_NE(Eval("Html('details')").ToString().find(
                "This Benivo Addin may only be removed through the Add/Remove feature in your Control Panel."),
            std::string::npos);
  // Called directly, past the disabled check box, so the script itself has to refuse the change.
  Eval("Toggle({ stopPropagation: function () {} }, 0)");
  EXPECT_TRUE(Eval("Disabled('done')").ToBool()) << "a disabled row cannot be toggled";
}

}  // namespace
}  // namespace qvmltest
