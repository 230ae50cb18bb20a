// The update wizard's pages, headless on the script host against a stand-in document, dialog
// and update services: every page answers the dialog's calls; the results page's three
// answers and its rights test; the download page's progress, cancel and outcomes.
#include <gtest/gtest.h>

#include <filesystem>

#include "testing/page_scripts.h"
#include "testing/page_test.h"

namespace qvbase {
namespace {

const std::filesystem::path kPages = QVBASE_PAGES;

// The page asks for its shared script by a resource address, which has no meaning to a bare script
// host, so the map points that address at update-pages.js in the same folder. The key must match
// the address written in the pages.
std::string ScriptsOf(const std::string& page) {
  return testing_support::PageScripts(kPages / page, {{"res://qvapui.dll/inc-dialog", kPages / "update-pages.js"}});
}

// Elements by id made on first use; timers run at once; the dialog's clipboard, next page and
// answer; the update services' answers set by each test (`__svc`).
const char* kHarness = R"JS(
var window = this, __els = {}, __clip = {}, __answer = 'open', __next = '', __errors = [], __traces = [], __closed = 0;
function El(id) { this.id = id; this.value = ''; this.textContent = ''; this.disabled = false; this.style = {};
  this.checked = false; var c = {}; this.classList = { add: function (n) { c[n] = 1; }, remove: function (n) { delete c[n]; },
  contains: function (n) { return !!c[n]; } }; }
var document = { getElementById: function (id) { return __els[id] || (__els[id] = new El(id)); } };
document.getElementById('CancelBtn').textContent = 'Cancel';  // the captions the page's markup gives
function setTimeout(f) { f(); }
window.addEventListener = function () {};
function setInterval() { return 1; }
function clearInterval() { }
function Ref(v) { this.value = v; }
var __svc = { rights: 0, link: '', shutdown: false, problem: '', result: 0, err: '', raise: '', resetRaise: '' };
var __boxes = [], __prefs = {}, __online = 0, __modified = null;
window.external = {
  AccessRights: 1,
  Preferences: { 'get:Value': function (c, n) { return __prefs[c + '/' + n]; },
                 'put:Value': function (c, n, v) { __prefs[c + '/' + n] = v; } },
  Proxy: { UseProxySettings: false, Server: 'proxy.example', Port: 8080 },
  'get:Online': function (block) { __online++; return true; },
  Shell: { DoEvents: function () {}, Trace: function (c, m) { __traces.push(c + ' ' + m); },
           ErrorUnexpected: function (m) { __errors.push(m); },
           MsgBox: function (text, title) { __boxes.push(title + ': ' + text); },
           Dialog: { ClipBoard: { 'get:Value': function (n) { return __clip[n]; }, 'put:Value': function (n, v) { __clip[n] = v; } },
                     set NextPage(v) { __next = v; }, get NextPage() { return __next; }, CanGoBack: true,
                     set ReturnValue(v) { __answer = v; }, Close: function () { __closed++; }, GoNext: function () {},
                     SetModified: function (m) { __modified = m; },
                     Script: 'the page' } },
  Modules: { Updates: {
    GetUpdatesAccessRights: function () { return __svc.rights; },
    get UpdateInfoLink() { return __svc.link; },
    DoUpdatesRequireShutdown: function () { return __svc.shutdown; },
    get ServiceProblem() { return __svc.problem; },
    DownloadUpdates: function (err, status) { if (__svc.raise) throw new Error(__svc.raise); err.value = __svc.err; return __svc.result; },
    ResetContentRegistry: function () { if (__svc.resetRaise) throw new Error(__svc.resetRaise); },
    DownloadContent: function (err, status) { err.value = __svc.err; return __svc.result; } } }
};
)JS";

// The tests lean on two habits of the harness: Close only counts, so a page can go on being driven
// after it has closed itself, and __answer starts as 'open', so that value at the end shows the
// page set no answer.
class UpdatePages : public testing_support::PageScriptTest {
 protected:
  // Builds a page ready to be driven but does not call OnPageInit; a test that needs the page
  // opened must do so itself. The tests load again for every case because the harness globals add
  // up: a second case on the same control would find __closed already at 1.
  static com::ComPtr<script::ScriptControl> Load(const std::string& page, const std::string& before = "") {
    // The arrangement has to come after the harness, since it assigns into __svc, __clip and
    // __prefs, and ahead of the page's scripts, so that code run while they load already meets the
    // arranged answers.
    auto control = Run(kHarness, before + "\n" + ScriptsOf(page));
    return control;
  }
  // The id is pasted into a single-quoted script string, so it must hold no apostrophe. The
  // harness makes an element the first time it is asked for, so a mistyped id gives an empty text
  // here instead of a script error.
  static std::string Text(script::ScriptControl& c, const char* id) {
    return Js(c, std::string("document.getElementById('") + id + "').textContent");
  }
};

// Each row holds a page, the functions expected of it and further names expected in its script; an
// empty last list asks for none. A page function that the dialog calls by name has to be renamed
// here too.
TEST_F(UpdatePages, EveryPageAnswersTheDialog) {
  const testing_support::PageCase cases[] = {
      {"update.htm", {"OnPageInit", "OnPageEnter", "OnPageCancel", "CancelBtn_Click"}, {"results.htm", "updates"}},
      {"results.htm", {"OnPageInit", "OnPageEnter", "OnPageCancel", "NextBtn_Click"}, {"prompt-shutdown.htm", "copy-files.htm", "updates"}},
      {"updateproperties.htm", {"OnPageInit", "OnPageEnter", "OnPageCancel", "ResetBtn_Click", "SetTotalDownloadBytes",
                                "UpdateBytesDownloaded", "SetDownloadText"}, {"internet.updates", "autocheck"}},
      {"prompt-shutdown.htm", {"OnPageInit", "OnPageEnter", "OnPageCancel"}, {"copy-files.htm"}},
      {"copy-files.htm", {"OnPageInit", "OnPageEnter", "OnPageCancel", "SetTotalDownloadBytes", "UpdateBytesDownloaded",
                          "SetDownloadText"}, {}},
      // The windows and the start page of the other modules (module_pages_test.cpp).
      {"notifications.htm", {"OpenItem", "DismissItem", "DismissAll", "CloseWindow"}, {"notify"}},
      {"action.htm", {"Lookup", "GoBack"}, {"action"}},
      {"startpage.htm", {"OpenStartPage", "Layout"}, {}},
  };
  // The shared check gets this class's own loader and script reader, so the pages are run against
  // the same harness and with the same include mapping as in the other tests.
  ExpectEveryPage(kPages, cases, '"', [](const std::string& page) { return Load(page); }, ScriptsOf);
}

// The rows separate three inputs. Only __clip.updates = false reads as nothing found: the second
// row leaves it undefined and still offers the update. Rights of 0 and 1 leave Next enabled, while
// 4 turns it off and changes Cancel to Done. With Next enabled, a needed shut-down leads to
// prompt-shutdown.htm and otherwise the page goes straight to copy-files.htm.
TEST_F(UpdatePages, ResultsSayWhatTheCheckFound) {
  struct Case {
    const char* arrange;
    const char* heading;
    const char* text;
    const char* cancel;
    bool next;
    const char* nextPage;
  };
  const Case cases[] = {
      {"__clip.updates = true; __svc.rights = 1;", "Updates Are Available",
       "Click the Next button to begin the update or the Cancel button to update later.", "Cancel", true, "copy-files.htm"},
      {"__svc.shutdown = true; __svc.link = 'http://notes';", "Updates Are Available",  // opened by AutoCheck: no value
       "Click the Next button to begin the update or the Cancel button to update later.", "Cancel", true, "prompt-shutdown.htm"},
      {"__clip.updates = true; __svc.rights = 4;", "Updates Are Available",
       "NOTICE: You do not have sufficient privileges to install this update. Please contact your administrator to have the update installed.",
       "Done", false, ""},
      {"__clip.updates = false;", "No Updates Were Found",
       "You are using the most current version available. Click the Done button to continue.", "Done", false, ""},
      {"__clip.updates = false; __svc.problem = 'No update service is configured.';", "No Updates Were Found",
       "No update service is configured. Click the Done button to continue.", "Done", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arrange);
    auto page = Load("results.htm", c.arrange);
    page->ExecuteStatement("OnPageInit()");
    EXPECT_EQ(Text(*page, "heading"), c.heading);
    EXPECT_EQ(Text(*page, "text"), c.text);
    EXPECT_EQ(Text(*page, "CancelBtn"), c.cancel);
    // Js gives a script boolean back as True or False with a capital, unlike String(...) inside
    // the script, which gives true or false; the expected texts in these tests follow that
    // difference.
    EXPECT_EQ(Js(*page, "!document.getElementById('NextBtn').disabled"), c.next ? "True" : "False");
    // __next starts empty, so the empty value expected in the rows without Next shows that the
    // page chose no following page.
    EXPECT_EQ(Js(*page, "__next"), c.nextPage);
  }
  // The link is tried apart from the table because the rows compare no href, not even the one that
  // sets a link.
  auto linked = Load("results.htm", "__svc.link = 'http://notes';");
  linked->ExecuteStatement("OnPageInit()");
  EXPECT_EQ(Js(*linked, "document.getElementById('details').href"), "http://notes");
}

// The first half calls the progress functions by hand, as the download would; the second half
// opens the page and lets it run the download to an outcome.
TEST_F(UpdatePages, TheDownloadPageShowsProgressAndCancels) {
  auto page = Load("copy-files.htm", "__svc.result = 99;");
  // The total goes first because the percentage is worked out against it. The True that comes back
  // means go on.
  EXPECT_EQ(Js(*page, "SetTotalDownloadBytes(2000)"), "True");
  EXPECT_EQ(Js(*page, "UpdateBytesDownloaded(1048)"), "True");
  // 1048 of 2000 is 52.4 percent, shown as 52. The bar's 156px is 3 pixels for each of those 52
  // whole percent; the unrounded figure would come to 157.2.
  EXPECT_EQ(Text(*page, "percent"), "52%");
  EXPECT_EQ(Js(*page, "document.getElementById('bar').style.width"), "156px");
  page->ExecuteStatement("CancelBtn_Click()");
  // After Cancel the next progress report answers False, which is how the running download learns
  // that it must stop. The report is still traced, hence the third entry below.
  EXPECT_EQ(Js(*page, "UpdateBytesDownloaded(100)"), "False");
  EXPECT_EQ(Js(*page, "__traces.join('|')"), "totalbytes 2000|currentbytes 1048|currentbytes 100");
  EXPECT_EQ(Js(*page, "document.getElementById('CancelBtn').disabled"), "True");

  struct Case {
    const char* arrange;
    const char* status;
    const char* errors;
    const char* answer;
  };
  // The result alone picks the outcome: -1000 is a cancelled download and 0 a finished one, and
  // both set the answer to true. With 7, or with a thrown error, the message goes to
  // ErrorUnexpected and the answer stays at 'open'.
  const Case cases[] = {
      {"__svc.result = -1000;", "Cancelling the download...", "", "true"},
      {"__svc.result = 0;", "Download completing...", "", "true"},
      {"__svc.result = 7; __svc.err = 'Could not update cache';", "Preparing for the download...", "Could not update cache", "open"},
      // The step's own error (a version that cannot be raised) is shown as a failure is.
      {"__svc.raise = 'Subscript out of range';", "Preparing for the download...", "Subscript out of range", "open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arrange);
    auto run = Load("copy-files.htm", std::string(c.arrange) + " document.getElementById('status').textContent = 'Preparing for the download...';");
    // The harness runs timers at once, so a download put off with setTimeout is over by the time
    // this statement returns and the outcome can be read directly.
    run->ExecuteStatement("OnPageInit()");
    EXPECT_EQ(Text(*run, "status"), c.status);
    EXPECT_EQ(Js(*run, "__errors.join('|')"), c.errors);
    EXPECT_EQ(Js(*run, "String(__answer)"), c.answer);
    // The dialog closes exactly once for every outcome, failures included.
    EXPECT_EQ(Js(*run, "__closed"), "1");
  }
}

// The settings page: a user who never chose gets the automatic check, stored as chosen; one who
// turned it off keeps it off. Ok stores the boxes and waits for the online test; Cancel stores
// nothing.
TEST_F(UpdatePages, TheSettingsPageOffersTheAutomaticCheckUntilItIsTurnedOff) {
  struct Case {
    const char* arrange;
    const char* box;     // the automatic-check box once the page is open
    const char* stored;  // the preference once the page is open
  } cases[] = {
      {"", "True", "true"},
      {"__prefs['internet.updates/autocheck'] = true;", "True", "true"},
      {"__prefs['internet.updates/autocheck'] = false;", "False", "false"},
  };
  // String() keeps a preference that was never stored apart from one stored as off: the first
  // would read undefined, the second false.
  const auto preference = "String(__prefs['internet.updates/autocheck'])";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arrange);
    auto page = Load("updateproperties.htm", c.arrange);
    page->ExecuteStatement("OnPageInit()");
    EXPECT_EQ(Js(*page, "document.getElementById('autocheck').checked"), c.box);
    EXPECT_EQ(Js(*page, preference), c.stored);
    EXPECT_EQ(Js(*page, "document.getElementById('server').value"), "proxy.example");
    EXPECT_EQ(Js(*page, "document.getElementById('server').disabled"), "True");  // no proxy in use
    // Storing the default while opening does not count as a change by the user, so the dialog is
    // told it is unmodified.
    EXPECT_EQ(Js(*page, "String(__modified)"), "false");
  }
  auto page = Load("updateproperties.htm");
  page->ExecuteStatement("OnPageInit()");
  // Cancel leaves the preference at the true that opening stored, although the box is now clear.
  // The box stays clear, and the Ok below relies on that.
  page->ExecuteStatement("document.getElementById('autocheck').checked = false; CancelBtn_Click()");
  EXPECT_EQ(Js(*page, preference), "true");
  // Setting the box from script raises no event, so Changed() is called by hand; it opens the
  // proxy fields and marks the dialog modified.
  page->ExecuteStatement("document.getElementById('useproxy').checked = true; Changed()");
  EXPECT_EQ(Js(*page, "document.getElementById('server').disabled"), "False");
  EXPECT_EQ(Js(*page, "String(__modified)"), "true");
  page->ExecuteStatement("OkBtn_Click()");
  EXPECT_EQ(Js(*page, preference), "false");
  EXPECT_EQ(Js(*page, "App.Proxy.UseProxySettings"), "True");
  EXPECT_EQ(Js(*page, "__online"), "1");
  // One close came from Cancel and one from Ok, both on this same page.
  EXPECT_EQ(Js(*page, "__closed"), "2");
}

// Success needs both steps: the registry reset must not throw and the content download must return
// 0. In the last row the download would succeed, so the failure shown can only come from the
// reset.
TEST_F(UpdatePages, ResetSaysWhetherTheContentCameAgain) {
  struct Case {
    const char* arrange;
    const char* box;
  } cases[] = {
      {"", "Content Updates Reset: The latest content updates were downloaded successfully."},
      {"__svc.result = 7; __svc.err = 'Could not update cache';",
       "Reset Failed: Resetting your content updates failed: Could not update cache."},
      {"__svc.resetRaise = 'The directory is not empty.';",
       "Reset Failed: Resetting your content updates failed: The directory is not empty."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arrange);
    auto page = Load("updateproperties.htm", c.arrange);
    page->ExecuteStatement("ResetBtn_Click()");
    // Each box is recorded as title, colon, text. The message ends in one full stop either way: it
    // is added after 'Could not update cache' and not doubled after 'The directory is not empty.'
    EXPECT_EQ(Js(*page, "__boxes.join('|')"), c.box);
    // The progress text must be cleared on failure as well as on success.
    EXPECT_EQ(Text(*page, "status"), "");
  }
}

}  // namespace
}  // namespace qvbase
