// The page script library and the shell's page scripts, run on JavaScriptCore over a small
// fake document and a recording host double (pages/fake_page.js): context set-up for a page,
// another window, a dialog and a subpage; error routing (the stop, OnPageError, consent and
// build flags); tab order; the OnShell… routines; the toolbar's ordering, rights filter and
// fitting; the task menu's writers, reader and renderer with hostile titles, and running a
// chosen command without evaluating text.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "Pages.h"
#include "com/error.h"
#include "script/ScriptControl.h"
#include "web/resources.h"

namespace qvapui {
namespace {

// Reads the fake page afresh at each call from the path in the BV_QVAPUI_FAKE_PAGE macro. A file
// that cannot be opened gives an empty string and no exception, so the trouble shows up later as
// script errors in the cases that use its names, such as host, elements, El, called and rec.
std::string FakePage() {
  std::ifstream in(BV_QVAPUI_FAKE_PAGE);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// One row of a table: RunPage turns the set-up and the expression into a text, and RunAll compares
// that text with the expected one. The fields are bare pointers and own nothing, so a set-up or
// expression put together at run time has to sit in a std::string that outlives the run. That is
// why several tests keep their fixtures in named local strings and pass c_str().
struct PageCase {
  // Names the row in the failure message; the scripts never see it.
  const char* what;
  const char* setup;       // runs after the fake page, before the library
  const char* expression;  // evaluated afterwards; its value as text
  // RunPage does not read this field, so callers that compare the result themselves leave it
  // empty. The comparison is of whole text, which makes spaces count. Many expressions end in
  // join(), which turns true into "true" and writes an undefined or null entry as nothing: [1,
  // undefined].join() gives "1,".
  const char* expected;
};

// One fresh script context per case: the fake page, the case's set-up, the library and the
// given page scripts.
std::string RunPage(const PageCase& c, std::initializer_list<const char*> scripts = {"inc.js"}) {
  // A control made for this one call is what keeps the rows apart: globals that a row changes,
  // such as currentControlIndex or the list of recorded calls, are gone before the next row
  // starts. A row may therefore leave its context in any state.
  auto control = com::MakeObject<script::ScriptControl>();
  control->SetLanguage("JavaScript");
  try {
    // The three layers go in a fixed order. The set-up uses names of the fake page (host,
    // document, elements), so it comes second. The library works out its context while it loads,
    // so a changed document.URL or window.external must be in place before it. A replacement for a
    // routine the scripts define belongs in the expression instead, because loading the scripts
    // would define that routine again.
    control->AddCode(FakePage());
    control->AddCode(c.setup);
    // The files load in the order given, all into the same global scope, so a later script finds
    // what an earlier one defined.
    for (const char* file : scripts) {
      std::string_view source = PageSource(file);
      // An unknown or empty source is reported by its file name and the run goes on. EXPECT is
      // needed here, since the ASSERT macros return without a value and so compile only in
      // functions returning void.
      EXPECT_FALSE(source.empty()) << file;
      control->AddCode(std::string(source));
    }
    // The display form lets one comparison serve every kind of result: a script number 0 is
    // expected as "0" and a boolean as "true", without the row converting it first.
    return control->Eval(c.expression).ToDisplayString();
  } catch (const com::ComError& e) {
    // A script failure becomes an ordinary result text. No row expects a text with this prefix, so
    // the comparison fails and prints the script's own message beside the row's name, and the rest
    // of the table still runs.
    return "script error: " + e.description();
  }
}

// The table arrives as a span, so an array of any length can be passed without a count. The
// default script list suits the tests of the page library alone; tests of the toolbar, task menu
// and help panel name their own lists.
void RunAll(std::span<const PageCase> cases, std::initializer_list<const char*> scripts = {"inc.js"}) {
  // EXPECT and not ASSERT, so that a failing row does not hide the rows after it.
  for (const PageCase& c : cases) EXPECT_EQ(RunPage(c, scripts), c.expected) << c.what;
}

// The library decides where it runs while it loads, so these rows change only the surroundings in
// the set-up and then read the flags it left. It finds the host in window.external, or failing
// that by climbing through window.parent, one level in one row and two in another. Finding it
// through a parent is what makes the page a subpage.
TEST(PageLibrary, SetsUpThePageContext) {
  const PageCase cases[] = {
      {"main page", "",
       "[qvml__bInPage, qvml__bInDialog, qvml__bInSubPage, qvml__objPanel === host.Shell.Page, App === host,"
       " document.head.children[0].href, TaskMenu.name, Page === host.Shell.Page].join()",
       "true,false,false,true,true,file:///app/Cache/UI/Themes/default/theme.css,taskmenu,true"},
      {"main page in another letter case", "document.URL = 'RES://QVAPUI.DLL/Page1';", "String(qvml__bInPage)", "true"},
      {"the desktop bridge's external is a callable proxy", "window.external = Object.assign(function () { }, host);",
       "String(App === window.external && qvml__bInPage)", "true"},
      {"another window gets its own control list", "host.Shell.Page.Document.URL = 'res://qvapui.dll/other';",
       "[qvml__bInPage, qvml__objPanel instanceof WindowWrapper, called('CreateObject').join()].join()",
       "false,true,CreateObject(QUORVANE_1_12.ControlCollection)"},
      {"dialog", "var qvml_InternalDialog = host.Shell.Dialog;",
       "[qvml__bInDialog, qvml__bInPage, qvml__objPanel === host.Shell.Dialog,"
       " document.head.children[0].href].join()",
       "true,false,true,file:///app/Cache/UI/Themes/default/theme-dialog.css"},
      {"subpage under the main page", "window.external = undefined; window.parent = { external: host };",
       "[qvml__bInSubPage, App === host, qvml__objPanel === host.Shell.Page, called('AddSubPage').length,"
       " called('Trace(2|Found SubPage (count=1))').length].join()",
       "true,true,true,1,1"},
      {"subpage two levels down", "window.external = undefined; window.parent = { parent: { external: host } };",
       "String(qvml__bInSubPage && App === host)", "true"},
      {"subpage under an open dialog",
       "window.external = undefined; window.parent = { external: host }; host.Shell.Dialog.IsOpen = true;",
       "[qvml__objPanel === host.Shell.Dialog, called('AddSubPage').length, called('Trace(2|Found SubPage (count=0))').length].join()",
       "true,1,1"},
  };
  // Only inc.js is loaded, the default list, so whatever these rows read was set up by the library
  // itself or by the fake page.
  RunAll(cases);
}

// window_onerror is called directly with a message, an address and a line, as the engine would
// call it. The normal route is RecordError, SignalProviderWithError, MsgBox and then the message
// queue, and each row cuts it at one point. Most rows count only the calls they care about; those
// that list every call filter out Trace, which would otherwise stand between them.
TEST(PageLibrary, RoutesScriptErrors) {
  // The stop works by throwing: OnShellStop raises an error that the routing must recognise, hence
  // the try and catch in the expressions. OnShellErrorStop lets one more error pass unseen:
  // "forced" is swallowed, "next" gives RecordError(next|3|u). In the queued report a value
  // containing ]]> would end its CDATA section early, so it is split in two: a]]>b is written as
  // a]]]]><![CDATA[>b, which an XML reader joins to the same text. The 14 in the last row is the
  // length of the closing querystring tag.
  const PageCase cases[] = {
      {"an unexpected error is recorded, signalled, shown and queued", "",
       "window_onerror('bad thing', 'res://qvapui.dll/page1', 5);"
       "[calls.filter(function (c) { return c.indexOf('Trace') !== 0; }).join(' '), queued.length,"
       " lastError.Reported].join(' / ')",
       "RecordError(bad thing|5|res://qvapui.dll/page1) SignalProviderWithError() "
       "MsgBox(ERROR: bad thing\r\nLine: 5\r\n\r\nURL: res://qvapui.dll/page1) / 1 / false"},
      {"OnPageError that reports stops the routing",
       "function OnPageError() { lastError.Reported = true; }",
       "window_onerror('x', 'u', 1); calls.filter(function (c) { return c.indexOf('Trace') !== 0; }).join(' ')",
       "RecordError(x|1|u)"},
      {"after OnShellStop errors are swallowed, not even traced", "",
       "try { OnShellStop(); } catch (e) { window_onerror(e.message, 'u', 1); } window_onerror('later', 'u', 9);"
       "[called('RecordError').length, called('MsgBox').length, queued.length, called('Trace').length].join()",
       "0,0,0,0"},
      {"OnShellError routes again after a stop", "",
       "try { OnShellStop(); } catch (e) { } OnShellError('again'); called('RecordError').join()",
       "RecordError(again|-1|res://qvapui.dll/page1)"},
      {"the stop text is never an error", "", "window_onerror('__quorvane_stop', 'u', 1); calls.length", "0"},
      {"OnShellErrorStop swallows one error", "",
       "try { OnShellErrorStop(); } catch (e) { window_onerror(e.message, 'u', 1); }"
       "window_onerror('forced', 'u', 2); window_onerror('next', 'u', 3); called('RecordError').join()",
       "RecordError(next|3|u)"},
      {"a failing RecordError ends the handling",
       "host.UIHandler.RecordError = function () { throw new Error('busy'); };",
       "window_onerror('x', 'u', 1); [called('SignalProviderWithError').length, called('MsgBox').length].join()",
       "0,0"},
      {"a subpage keeps quiet about an error already reported",
       "window.external = undefined; window.parent = { external: host }; lastError.Reported = true;",
       "window_onerror('x', 'u', 1); called('RecordError').length", "0"},
      {"a user error is shown but not queued", "lastError.Type = 0;",
       "window_onerror('x', 'u', 1); [called('MsgBox').length, queued.length].join()", "1,0"},
      {"the page queues without asking for consent (the queue scrubs it)", "host.Messages.SendConsent = false;",
       "window_onerror('x', 'u', 1); queued.length", "1"},
      {"nothing is queued from a build", "host.Flags = 'debug,build';",
       "window_onerror('x', 'u', 1); queued.length", "0"},
      {"the build flag is read as written", "host.Flags = 'debug,BUILD';",
       "window_onerror('x', 'u', 1); queued.length", "1"},
      {"the queued report", "lastError.Url = 'res://x/p?q=]]>';",
       "window_onerror('x', 'u', 1); var m = queued[0];"
       "[m.Category, m.Subject, m.Body.indexOf('<url><![CDATA[res://x/p?q=]]]]><![CDATA[>]]></url>') >= 0,"
       " m.Body.indexOf('<call sequence=\"2\"><![CDATA[quorvane://task/2]]></call>') >= 0,"
       " m.Body.indexOf('<osname>Linux</osname>') >= 0].join()",
       "Error,boom,true,true,true"},
      {"the queued report holds each query-string value by name",
       "host.Shell.QueryString = { Names: ['id', 'q'], Item: function (n) { return n === 'id' ? '42' : 'a]]>b'; } };",
       "window_onerror('x', 'u', 1); var b = queued[0].Body;"
       "b.substring(b.indexOf('<querystring>'), b.indexOf('</querystring>') + 14)",
       "<querystring><value name=\"id\"><![CDATA[42]]></value>\r\n"
       "<value name=\"q\"><![CDATA[a]]]]><![CDATA[>b]]></value></querystring>"},
  };
  // Each row gets its own context, which matters most here: after OnShellStop the library swallows
  // errors until OnShellError is called, and that state would silence the following rows if they
  // shared one.
  RunAll(cases);
}

// Controls are collected when the library loads, so the elements have to exist in the set-up.
// Collecting keeps document order and numbers each control with a ControlId; sorting by tab index
// and giving the first focus wait for qvml__FinalizeControls. Rows that look at focus therefore
// call it first, and the first row, which does not, still sees document order.
TEST(PageLibrary, KeepsTheTabOrder) {
  // Four controls: an input (tab 0), a link with tab 2, a hidden button with tab 1 and an
  // object (tab 3); a div with tab 0 and an input with tab -1 are not controls.
  const char* page =
      "elements = [El('input', { id: 'a', tabIndex: 0 }), El('div', { id: 'd', tabIndex: 0 }),"
      " El('a', { id: 'l', tabIndex: 2 }), El('button', { id: 'h', tabIndex: 1, offsetWidth: 0 }),"
      " El('input', { id: 'n', tabIndex: -1 }), El('object', { id: 'o', tabIndex: 3 })];"
      "function tab(shift, ctrl) { var e = { keyCode: 9, shiftKey: !!shift, ctrlKey: !!ctrl,"
      " preventDefault: function () { this.prevented = true; } }; TabHandler(e); return e.prevented; }";
  // With the shared page the collected order is a, l, h, o with ControlIds 1 to 4. Sorted by tab
  // indexes 0, 2, 1 and 3 it becomes a, h, l, o, and a has the focus at place 1, since places
  // count from 1. Four Tabs then visit l (h is hidden, its width being 0), o, a again after the
  // wrap, and l: "loal". In the arrow key row, key 38 is cancelled and key 65 is not, so its flag
  // stays undefined and the joined text is "1,".
  const PageCase cases[] = {
      {"collects inputs, objects and positive tab indexes", page,
       "var c = host.Shell.Page.Controls; [c.Count, c.list.map(function (e) { return e.id + e.attrs.ControlId; }).join(' ')].join()",
       "4,a1 l2 h3 o4"},
      {"a page control element counts as an object, with a tab index of its own", "elements = ["
       " El('bv-smartlistview', { id: 'g', tabIndex: 0 }), El('bv-flatmenu', { id: 'm', tabIndex: -1 }),"
       " El('bv-buttondropdown', { id: 'b', tabIndex: 4 }), El('span', { id: 's', tabIndex: 0 })];",
       "host.Shell.Page.Controls.list.map(function (e) { return e.id; }).join(' ')", "g b"},
      {"finalizing sorts and focuses the first", page,
       "qvml__FinalizeControls(); [host.Shell.Page.Controls.list.map(function (e) { return e.id; }).join(''),"
       " document.focused.id, currentControlIndex].join()",
       "ahlo,a,1"},
      {"Tab skips hidden controls and wraps", page,
       "qvml__FinalizeControls(); var seen = []; for (var i = 0; i < 4; i++) { tab(); seen.push(document.focused.id); } seen.join('')",
       "loal"},
      {"Shift+Tab on the first goes to the last", page,
       "qvml__FinalizeControls(); tab(true); document.focused.id", "o"},
      {"disabled controls and Enabled false are skipped",
       "elements = [El('input', { id: 'a', tabIndex: 0 }), El('input', { id: 'b', tabIndex: 1, disabled: true }),"
       " El('object', { id: 'c', tabIndex: 2, Enabled: false }), El('input', { id: 'e', tabIndex: 3 })];"
       "function tab() { TabHandler({ keyCode: 9, preventDefault: function () { } }); }",
       "qvml__FinalizeControls(); tab(); document.focused.id", "e"},
      {"with every control hidden focus lands where the search stopped",
       "elements = [El('input', { id: 'a', tabIndex: 0, offsetHeight: 0 }), El('input', { id: 'b', tabIndex: 1, offsetWidth: 0 })];",
       "qvml__FinalizeControls(); document.focused.id", "b"},
      {"a control that refuses focus passes it on",
       "elements = [El('input', { id: 'a', tabIndex: 0, failFocus: true }), El('input', { id: 'b', tabIndex: 1 })];",
       "qvml__FinalizeControls(); document.focused.id", "b"},
      {"Ctrl+Tab and Ctrl+Shift+Tab leave the page", page,
       "[tab(false, true), tab(true, true), called('Taskmenu.Focus').length, called('Toolbar.Focus').length].join()",
       "true,true,1,1"},
      {"arrow keys are cancelled, other keys left alone", page,
       "var e = { keyCode: 38, preventDefault: function () { this.p = 1; } }, f = { keyCode: 65, preventDefault: function () { this.p = 1; } };"
       "TabHandler(e); TabHandler(f); [e.p, f.p].join()",
       "1,"},
      // The sorted list is a h l o while l's ControlId is 2: a click on l puts it at place 3.
      {"a control focused by a click is found at its place in the sorted list", page,
       "qvml__FinalizeControls(); elements[2].focus(); var at = currentControlIndex; tab();"
       "[at, document.focused.id, called('Trace(2|Control in focus (index=3, previous=1))').length].join()",
       "3,o,1"},
      {"focus comes back to the control that had it", page,
       "qvml__FinalizeControls(); tab(); document.focused = null; OnPageFocus(); document.focused.id", "l"},
      {"a document's controls take the focus handler it is given",
       "elements = [El('input', { id: 'a', tabIndex: 0 })]; document.URL = 'res://qvapui.dll/userpanel'; var got = [];"
       "function MyFocus(ev) { got.push(ev.currentTarget.id); }",
       "var panel = { Controls: Controls() }; qvml__DocumentCollectControls(OnBodyClick, TabHandler, MyFocus, panel, true);"
       " elements[0].focus(); [panel.Controls.Count, got.join(), currentControlIndex].join()",
       "1,a,0"},
      {"the help panel collects no controls",
       "document.URL = 'RES://qvapui.dll/UserPanel'; elements = [El('input', { id: 'a', tabIndex: 0 })];",
       "host.Shell.Page.Controls.Count + (qvml__objPanel ? qvml__objPanel.Controls.Count : 0)", "0"},
  };
  // A control may drop out at two stages, and both are covered: a negative tab index or a plain
  // element keeps it out of the collection altogether, while being hidden, disabled or refusing
  // focus leaves it in the list and only makes the walk go past it. A change that filters hidden
  // controls while collecting would break the first row, which expects h in the list.
  RunAll(cases);
}

// These are the routines the host calls in a page by name. Most have a default and a hook: if the
// page defines a function such as OnPagePrint, the library calls that and leaves the default out,
// otherwise it does the work through the host. The hooks are defined in the set-up, as a page's
// own script would do it.
TEST(PageLibrary, AnswersTheHostsCalls) {
  // The size row adds up to 22: WM_EXITSIZEMOVE and WM_SIZE each reach the page's OnPageSize,
  // worth 1, and the single subpage's, worth 10, while WM_SYSCOMMAND reaches neither. In the print
  // rows the first argument is false for printing and true for the preview, and OnPagePrint is
  // handed the same flag. SetControlHandler returns false for 'hit = 99' and attaches nothing, so
  // the first click listener is Clicked and hit ends at 1.
  const PageCase cases[] = {
      {"print without OnPagePrint prints the page", "",
       "OnShellPrint(); OnShellPrintPreview(); called('Page.Print').join(' ')",
       "Page.Print(false|Donors&bPage &p of &P|) Page.Print(true|Donors&bPage &p of &P|)"},
      {"print with a dialog open prints the dialog", "host.Shell.Dialog.IsOpen = true;",
       "OnShellPrint(); called('Dialog.Print').length", "1"},
      {"OnPagePrint takes over", "var asked = []; function OnPagePrint(p) { asked.push(p); }",
       "OnShellPrintPreview(); OnShellPrint(); [asked.join(), called('Page.Print').length].join()", "true,false,0"},
      {"size messages reach OnPageSize and the subpages'",
       "var sized = 0; function OnPageSize() { sized++; } var sub = { OnPageSize: function () { sized += 10; } };"
       "host.Shell.Page.SubPages = { Count: 1, Item: function () { return { defaultView: sub }; } };",
       "OnShellMessage('WM_EXITSIZEMOVE', 0, 0); OnShellMessage('WM_SIZE', 0, 0); OnShellMessage('WM_SYSCOMMAND', 0, 0); sized",
       "22"},
      {"OnPageSetId and the current window", "",
       "var before = IsWindow(); OnPageSetId(7); [before, IsWindow(), CurrentWindow().id, WindowId].join()",
       "false,true,7,7"},
      {"CurrentWindow without a window reports", "", "CurrentWindow(); called('ErrorUnexpected').join()",
       "ErrorUnexpected(CurrentWindow is not available in this context)"},
      {"qvml__DoesImplement looks routines up by name", "function OnPageError() { }",
       "[qvml__DoesImplement('OnPageError'), qvml__DoesImplement('OnPageSize')].join()", "true,false"},
      {"SetControlHandler binds a named routine, never text", "elements = [El('button', { id: 'b' })]; var hit = 0;"
       "function Clicked() { hit++; }",
       "[SetControlHandler('b', 'onclick', 'Clicked'), SetControlHandler('b', 'onclick', 'hit = 99')].join() + ',' +"
       "(document.getElementById('b').listeners.click[0](), hit)",
       "true,false,1"},
      {"MsgBox goes to the shell", "", "MsgBox('hello'); called('MsgBox').join()", "MsgBox(hello)"},
  };
  // CurrentWindow without an id reports through ErrorUnexpected and returns. Were it to throw
  // instead, RunPage would hand back a script error text and the row would fail.
  RunAll(cases);
}

// The toolbar's decisions are plain functions that take lists, widths and a rights check as
// arguments, so most rows need no page elements at all. That split is worth keeping: the drawing
// code can change without touching the rules for order, rights and fitting that these rows hold.
TEST(ToolbarScript, OrdersFiltersAndFitsTheButtons) {
  // B makes a button with only the fields the rules read, its action defaulting to a name built
  // from the order, so B(5) has the action a5. orders prints a list as its order numbers, which
  // makes a wrong sequence readable in the failure message.
  const char* make =
      "function B(order, action) { return { Order: order, Action: action || ('a' + order), Title: 't' + order }; }"
      "function orders(list) { return list.map(function (b) { return b.Order; }).join(' '); }";
  // The list is reversed before it is sorted, and the sort must keep equals in place: x and y with
  // order 1 and z with order 0 become z, y, x. Order -1 goes last and -2 is left out. A rights
  // check that throws counts as a refusal, so 'boom' disappears instead of breaking the bar. The
  // empty toolbar's slots, worked out: 600 wide gives 260 / 100 = 2.6, so 3; 590 gives 2.5, so 2;
  // 690 gives 3.5, so 4; 300 would be negative and gives 0.
  const PageCase cases[] = {
      {"orders 5, -1, 2 show as 2, 5, -1", make, "orders(qvml__OrderToolbarButtons([B(5), B(-1), B(2)]))", "2 5 -1"},
      {"equal orders keep the reversed collection order", make,
       "qvml__OrderToolbarButtons([B(1, 'x'), B(1, 'y'), B(0, 'z')]).map(function (b) { return b.Action; }).join('')",
       "zyx"},
      {"hidden buttons never show", make, "orders(qvml__ShownToolbarButtons([B(-2), B(3)], 1, null))", "3"},
      {"protection only shows every button", make,
       "orders(qvml__ShownToolbarButtons([B(1, 'no'), B(2, 'yes')], 1, function (a) { return a === 'yes'; }))", "1 2"},
      {"with users only allowed actions show", make,
       "orders(qvml__ShownToolbarButtons([B(1, 'no'), B(2, 'yes'), B(3, 'boom')], 2,"
       " function (a) { if (a === 'boom') throw new Error('x'); return a === 'yes'; }))",
       "2"},
      {"More shows for buttons that did not fit", make, "String(qvml__MoreShown({ more: true }, 3))", "true"},
      {"More stays hidden when every button fits", make, "String(qvml__MoreShown({ more: false }, 3))", "false"},
      // The empty toolbar counts its fitting slots from the first slot's width: (tools - 190 -
      // 150) / slot, rounded with halves to even, never below 0; a slot without width fits all.
      {"the empty toolbar's count of fitting slots", make,
       "[qvml__EmptyToolbarFits(1000, 2), qvml__EmptyToolbarFits(600, 100), qvml__EmptyToolbarFits(590, 100),"
       " qvml__EmptyToolbarFits(690, 100), qvml__EmptyToolbarFits(300, 100), qvml__EmptyToolbarFits(800, 0)].join()",
       "330,3,2,4,0,Infinity"},
      {"the empty toolbar's More menu lists the whole collection in its order, from 3",
       "var qvml__EmptyToolbar = true;",
       "qvml__ToolbarCollection = function () { return [{ Title: 'Donors' }, { Title: 'Gifts' }]; };"
       " gButtons = [{ title: 'Other', number: 9 }];"
       " qvml__MoreMenuItems().map(function (i) { return i.title + '/' + i.id; }).join(' ')",
       "Donors/3 Gifts/4"},
      // The layout line names the visible buttons with their middles, then More and what is under it.
      {"the layout line with buttons under More", make,
       "qvml__ToolbarLayout(760, [{ title: 'Donors', number: 3 }, { title: 'Agenda', number: 4 }, { title: 'Mailings',"
       " number: 5 }], 1, true, function (id) { return id === 'remdtools' ? '300,16' : '120,16'; })",
       "Toolbar layout (760 wide)|Donors=120,16|More=300,16|Agenda|Mailings"},
      {"the layout line when every button fits", make,
       "qvml__ToolbarLayout(1000.4, [{ title: 'Donors', number: 3 }, { title: 'Agenda', number: 4 }], 2, false,"
       " function (id) { return id; })",
       "Toolbar layout (1000 wide)|Donors=button3|Agenda=button4"},
      // A focus outside the buttons never comes round again: the walk stops and says so.
      {"a walk that cannot come round stops with its list", "",
       "currentFocus = 50; var r = ShowCurrentFocus(1, false); var m = called('MsgBox');"
       "[r, m.length, m[0].indexOf('MsgBox(check triggered: 0,1,2,0,1,2,') === 0, m[0].length > 120].join()",
       "false,1,true,true"},
      {"with no button enabled the walk ends back at the focus", "",
       "currentFocus = 1; [ShowCurrentFocus(1, false), called('MsgBox').length].join()", "true,0"},
      // Ctrl+Tab and Ctrl+Shift+Tab hand the focus on to the main panel and the task menu.
      {"Ctrl+Tab and Ctrl+Shift+Tab are traced under TABS", "host.Shell.Panel = { Focus: function () { } };",
       "FormTabHandler({ keyCode: 9, ctrlKey: true, preventDefault: function () { } });"
       " FormTabHandler({ keyCode: 9, ctrlKey: true, shiftKey: true, preventDefault: function () { } });"
       " called('Trace').join(' ')",
       "Trace(TABS|Focus transfered to main panel) Trace(TABS|Focus transfered to taskmenu)"},
      {"the empty toolbar hands the focus on and traces nothing",
       "var qvml__EmptyToolbar = true; host.Shell.Panel = { Focus: rec('Panel.Focus') };"
       " elements.push(El('span', { id: 'button0', tabIndex: 0, attrs: { btnenabled: 'true' } }));",
       "FormTabHandler({ keyCode: 9, ctrlKey: true, preventDefault: function () { } });"
       " FormTabHandler({ keyCode: 9, ctrlKey: true, shiftKey: true, preventDefault: function () { } });"
       " currentFocus = 1; var r = ShowCurrentFocus(1, false);"
       " [r, document.focused && document.focused.id, calls.filter(function (c) { return /Focus|Trace/.test(c); }).join(' ')].join(' | ')",
       "true | button0 | Panel.Focus() Taskmenu.Focus()"},
  };
  // inc.js is left out, so these functions must work with the focus walk alone and may not lean on
  // the page library. The focus walk is loaded first, as the toolbar's script shares it.
  RunAll(cases, {"focus-walk.js", "toolbar-script.js"});

  // Each button as wide as it is: the buttons go in order while they fit; when not all do, More
  // takes its width and a separator from the room.
  struct Fit {
    // The width the bar has for module buttons, in pixels.
    int room;
    // The button widths as the inside of a script array: the text is pasted between brackets, so
    // an empty string makes an empty list.
    const char* widths;
    // gap is the separator between two neighbouring buttons, so three buttons have two of them;
    // more is the width of the More button, which counts only when some button does not fit.
    int gap, more;
    const char* expected;  // visible, more
  };
  // Three buttons of 120, 80 and 200 with two gaps of 4 need 408, so 408 is the smallest room
  // without More. At 400, More and its gap leave 336: the first two need 204 and fit, the third
  // would bring it to 408. At 250 there are 186 left, enough for 120 but not for 204. In the long
  // row thirty buttons need 3000; with 2999, More leaves 2939, which holds 29.
  const Fit fits[] = {
      {500, "120,80,200", 4, 60, "3,false"},  // 408 wide: all fit
      {408, "120,80,200", 4, 60, "3,false"},  // exactly
      {400, "120,80,200", 4, 60, "2,true"},   // 336 left beside More
      {250, "120,80,200", 4, 60, "1,true"},
      {100, "120,80,200", 4, 60, "0,true"},   // not even the first beside More
      {300, "50,150,150", 0, 60, "2,true"},   // a narrow first button does not stand for the others
      {2999, "100,100,100,100,100,100,100,100,100,100,100,100,100,100,100,100,100,100,100,100,100,100,100,100,100,100,"
             "100,100,100,100", 0, 60, "29,true"},
      {0, "", 0, 60, "0,false"},              // no module buttons
  };
  // The first check is whether everything fits without More, and only if not is its width taken
  // away. Doing the subtraction first would hide a button at exactly 408, which the second row
  // guards.
  for (const Fit& f : fits) {
    // The call is written out as script text with the row's numbers in it. The string needs a name
    // of its own because the PageCase below keeps just a pointer into it, which must stay valid
    // until RunPage returns.
    std::string expr = std::string("var r = qvml__ToolbarFit(") + std::to_string(f.room) + ", [" + f.widths + "], " +
                       std::to_string(f.gap) + ", " + std::to_string(f.more) + "); [r.visible, r.more].join()";
    // RunPage is called directly so that the failure can show the room and the widths, which tell
    // more than a shared row name. The case's own expected field is unused and stays empty.
    EXPECT_EQ(RunPage({"fit", "", expr.c_str(), ""}, {"toolbar-script.js"}), f.expected) << f.room << "/" << f.widths;
  }
  // Buttons beyond the page's slots are counted: however wide the room, they are under More.
  EXPECT_EQ(RunPage({"fit", "", "var r = qvml__ToolbarFit(5000, [100, 100], 0, 60, 4); [r.visible, r.more].join()", ""},
                    {"toolbar-script.js"}),
            "2,true");
  // The More menu opens at its button's bottom, from the page's place on the screen.
  EXPECT_EQ(RunPage({"more", "", "var p = qvml__MoreMenuPlace({ x: 100, y: 40 }, 600, 28); p.x + ',' + p.y", ""},
                    {"toolbar-script.js"}),
            "700,68");
}

// The fixed buttons as the page has them (a picture and a caption each), a host that records
// the toolbar's calls, and the theme's pictures named after their files.
const char* const kToolbarButtons =
    "function qvml__ThemeFile(app, name) { return 'T/' + name; }"
    "function Button(id, enabled) {"
    "  elements.push(El('span', { id: id, className: 'toolbar-itemNormal toolbar-button',"
    "    attrs: { btnenabled: String(enabled), normal: 'n', over: 'o', disable: 'd' } }));"
    "  elements.push(El('img', { id: id + 'img', src: 'res' }));"
    "  elements.push(El('span', { id: id + 'txt', className: 'toolbar-itemText' })); }"
    "['button0', 'button1', 'help', 'remdtools'].forEach(function (id) { Button(id, true); }); Button('button2', false);"
    "host.Execute = rec('Execute'); host.Shell.Toolbar.Load = rec('Toolbar.Load'); host.Shell.Toolbar.Buttons = { Count: 0 };"
    "function state(id) { var b = document.getElementById(id);"
    "  return [b.getAttribute('btnenabled'), document.getElementById(id + 'img').src,"
    "          document.getElementById(id + 'txt').className].join(' '); }";

// The three fixtures differ only in two flags, whether the toolbar is the empty one and whether
// the shell is open, on top of the same buttons. The flags follow the shared button text because
// they change the host which that text has just prepared. All three strings live until the end of
// the test, as the rows point into them.
TEST(ToolbarScript, LoadsInAnOpenShellOnlyAndTheEmptyOneOnlyFitsAndDisables) {
  const std::string closed = std::string(kToolbarButtons) + "var qvml__EmptyToolbar = false; host.Shell.IsOpen = false;";
  const std::string open = std::string(kToolbarButtons) + "var qvml__EmptyToolbar = false; host.Shell.IsOpen = true;";
  const std::string empty = std::string(kToolbarButtons) + "var qvml__EmptyToolbar = true; host.Shell.IsOpen = true;";
  // ShowTools is replaced in the expression and not in the set-up: the toolbar's script defines it
  // while loading, so an earlier double would be overwritten. With the recorder in place the row
  // shows when the fitting takes place among the host calls, without needing a layout. The result
  // is the first button's state, a slash and the filtered calls in order.
  const char* load =
      "ShowTools = rec('ShowTools'); InitToolbar();"
      " state('button0') + ' / ' + calls.filter(function (c) { return /^(Execute|Toolbar|ShowTools)/.test(c); }).join(' ')";
  // For the open shell the order of the calls is the point: Execute(*toolbar) lets the modules
  // have their say before ShowTools fits the buttons, and Toolbar.Load tells the host last. The
  // empty toolbar makes neither host call. A closed shell leaves the button with its enabled flag,
  // its original picture "res" and its plain caption class, and the text ends in a space because
  // no call follows the slash. The last row runs the real ShowTools, which must return before it
  // calls anything.
  const PageCase cases[] = {
      {"a closed shell: the page is left as it is", closed.c_str(), load, "true res toolbar-itemText / "},
      {"an open shell: pictures, navigation off, the modules' say, the fitting, then the host", open.c_str(), load,
       "false T/back-disabled.gif toolbar-itemTextDisable / Execute(*toolbar) ShowTools() Toolbar.Load()"},
      {"the empty toolbar asks nobody: pictures, the fitting, navigation off", empty.c_str(), load,
       "false T/back-disabled.gif toolbar-itemTextDisable / ShowTools()"},
      {"a closed shell fits nothing", closed.c_str(), "ShowTools(); String(calls.length)", "0"},
  };
  RunAll(cases, {"focus-walk.js", "toolbar-script.js"});
}

// A script error of the toolbar is the main page's to route; without a main page to take it,
// the page library routes it here.
TEST(ToolbarScript, ScriptErrorsGoToTheMainPagesRouter) {
  // The handlers take their arguments in different orders: window_onerror gets message, address,
  // line, while RecordError gets message, line, address, as "bad|2|u" shows. When the engine
  // passes an error object as fifth argument, that object's message replaces the first one, so
  // 'Uncaught' gives way to 'bad index'.
  const PageCase cases[] = {
      {"the main page's window_onerror gets the message, address and line",
       "host.Shell.Panel = { Script: { window_onerror: rec('main.window_onerror') } };",
       "window.onerror('Object required', 'res://qvapui.dll/toolbar', 12, 0, undefined); calls.join(' ')",
       "main.window_onerror(Object required|res://qvapui.dll/toolbar|12)"},
      {"an error object's own message is routed", "host.Shell.Panel = { Script: { window_onerror: rec('main') } };",
       "window.onerror('Uncaught', 'u', 4, 1, new Error('bad index')); calls.join(' ')", "main(bad index|u|4)"},
      {"without a main page the toolbar's own router records it", "",
       "window.onerror('bad', 'u', 2); called('RecordError').join()", "RecordError(bad|2|u)"},
  };
  // inc.js is in the list for the last row: without a main page to call, the error falls to the
  // window_onerror that this file provides.
  RunAll(cases, {"inc.js", "focus-walk.js", "toolbar-script.js"});
}

// The empty toolbar shows no slot and offers More when the collection holds more buttons than
// its count of fitting slots; the menu's choices click only buttons the page has (none).
TEST(ToolbarScript, TheEmptyToolbarOffersMoreForMoreButtonsThanFit) {
  // A small table of its own, because the page needs a slot width and a button count that are
  // turned into script text for each row.
  struct Case {
    const char* what;
    // slotWidth is the width of the page's first slot, which the count of fitting buttons is
    // worked out from; buttons is how many the host's collection claims to hold.
    int slotWidth, buttons;
    const char* expected;  // More's display and enabled state, then what a choice did
  } cases[] = {
      {"an empty first slot leaves room for every button", 2, 30, "none false / "},
      {"as many buttons as fit", 100, 3, "none false / "},
      {"one button more than fits", 100, 4, " true / "},
  };
  // The tools table is 600 wide, so 260 pixels remain for slots. A slot of 2 gives room for 130
  // buttons, more than the 30 there are. A slot of 100 gives 2.6, rounded to 3: three buttons fit
  // and More stays hidden, a fourth brings it out.
  for (const Case& c : cases) {
    // The elements and the collection are added after the shared buttons, since the text pushes
    // onto the list they started. The number is written into the script through to_string, and
    // each button gets an address ending in its place in the collection, so a wrong click would
    // show which one it hit.
    const std::string setup = std::string(kToolbarButtons) +
        "var qvml__EmptyToolbar = true; host.Shell.IsOpen = true; host.Shell.UserPanel = {};"
        "document.documentElement = { clientWidth: 600 };"
        "elements.push(El('table', { id: 'tools', offsetWidth: 600 }), El('td', { id: 'toolspanel' }),"
        " El('td', { id: 'tb1', offsetWidth: " + std::to_string(c.slotWidth) + " }));"
        "host.Shell.Toolbar.Buttons = { Count: " + std::to_string(c.buttons) + ", Item: function (i) {"
        "  return { Order: -1, Action: 'quorvane://m/' + i, Title: 'M' + i, ImageUp: '' }; } };"
        "host.Shell.Navigate = rec('Navigate');";
    // The choice of 3 is made in every row, even when More is hidden. The page has no button3, so
    // nothing may navigate and the text ends after the slash. The display value is empty when More
    // shows, which is why that row begins with a space. The setup string above has to outlive this
    // case, as only its pointer is kept.
    const PageCase page{c.what, setup.c_str(),
                        "ShowTools(); var more = document.getElementById('remdtools'); MenuMore_Click(3);"
                        " [more.style.display, more.getAttribute('btnenabled'), '/', called('Navigate').join()].join(' ')",
                        c.expected};
    EXPECT_EQ(RunPage(page, {"focus-walk.js", "toolbar-script.js"}), c.expected) << c.what;
  }
}

// Thirty buttons on a page of three slots, two of them showing: More offers the other 28, and
// a choice past the last slot still clicks its button.
TEST(ToolbarScript, ButtonsBeyondTheSlotsAreOfferedUnderMore) {
  // Each slot gets an appendChild that also pushes the new child onto the fake page's element
  // list. Without that, getElementById would not find the buttons the toolbar makes. Item is
  // called with numbers from 1, so the titles run from M1 to M30, and with equal orders the bar
  // shows them reversed, M30 first.
  const std::string setup = std::string(kToolbarButtons) +
      "var qvml__EmptyToolbar = false; host.Shell.IsOpen = true;"
      "['tb1', 'tb2', 'tb3'].forEach(function (id) {"
      "  elements.push(El('td', { id: id, appendChild: function (c) { elements.push(c); return c; } })); });"
      "host.Shell.Toolbar.Buttons = { Count: 30, Item: function (i) {"
      "  return { Order: -1, Action: 'quorvane://m/' + i, Title: 'M' + i, ImageUp: '' }; } };";
  // Module buttons are numbered from 3. With the list reversed, M30 is 3 and M29 is 4, the two
  // that show; More starts at M28 with number 5 and ends at M1 with 3 + 29 = 32. No element
  // button32 exists, because the page has only three slots, yet the choice still navigates to M1's
  // address. So the choice must work from the list and not depend on the element. The visible
  // count is set by hand, since ShowTools is only a recorder here.
  const PageCase cases[] = {
      {"the collection reversed, the last choice the first button, past the slots", setup.c_str(),
       "ShowTools = rec('ShowTools'); InitToolbar(); gButtonVisibleCount = 2; host.Shell.Navigate = rec('Navigate');"
       " var items = qvml__MoreMenuItems(); MenuMore_Click(items[items.length - 1].id);"
       " [gButtons.length, items.length, items[0].title, items[items.length - 1].id, !!document.getElementById('button32'),"
       "  called('Navigate').join()].join(' | ')",
       "30 | 28 | M28 | 32 | false | Navigate(quorvane://m/1)"},
  };
  RunAll(cases, {"focus-walk.js", "toolbar-script.js"});
}

// Enabling and disabling are changes of state, not repaints: the picture and caption are touched
// only when the btnenabled attribute really changes. That is what keeps a hovered button from
// losing its highlight when the host enables it a second time.
TEST(ToolbarScript, EnablesOnlyADisabledButtonAndShowsHomeWithTheStartPageModule) {
  // IsModuleLoaded looks in the loaded list each time it is asked, so a row can add the start page
  // module in its expression, after the scripts are in, and still have Home see it. SignedIn is
  // true throughout, which leaves the module as the only thing that varies.
  const std::string setup = std::string(kToolbarButtons) +
                            "var qvml__EmptyToolbar = false; var loaded = [];"
                            "host.Modules = { IsModuleLoaded: function (n) { return loaded.indexOf(n) >= 0; } };"
                            "host.Security = { SignedIn: true };";
  // In the first row MouseOver puts up the "o" picture and EnableBack must leave it. After
  // DisableBack the same call does change the state and the "n" picture appears. Home, button2,
  // starts disabled with the picture "res", so an unchanged "false res" proves that EnableHome did
  // nothing. MenuMore_Click(0) must be ignored: the row calls it before 4 and still expects a
  // single navigation.
  const PageCase cases[] = {
      {"enabling an enabled button keeps what the pointer shows", setup.c_str(),
       "MouseOver(document.getElementById('button0')); EnableBack(); state('button0')", "true o toolbar-itemTextHilite"},
      {"enabling a disabled button", setup.c_str(), "DisableBack(); EnableBack(); state('button0')",
       "true n toolbar-itemText"},
      {"disabling an enabled button", setup.c_str(), "DisableFront(); state('button1')",
       "false d toolbar-itemTextDisable"},
      {"signed in without the start page module there is no Home", setup.c_str(),
       "EnableHome(); [qvml__HasHome(), state('button2')].join()", "false,false res toolbar-itemText"},
      {"with the start page module Home can be enabled", setup.c_str(),
       "loaded = ['startpage']; EnableHome(); [qvml__HasHome(), state('button2')].join()", "true,true n toolbar-itemText"},
      {"a More choice clicks the module button of its number; 0 clicks nothing", setup.c_str(),
       "Button('button4', true); document.getElementById('button4').setAttribute('command', 'quorvane://donors/list');"
       " host.Shell.Navigate = rec('Navigate'); MenuMore_Click(0); MenuMore_Click(4); called('Navigate').join()",
       "Navigate(quorvane://donors/list)"},
      {"the menu element's choice comes to the same routine", setup.c_str(),
       "Button('button4', true); host.Shell.Navigate = rec('Navigate'); menuMore_Click(4); called('Navigate').length",
       "1"},
      {"a module button is a table whose border cells frame its picture and caption", setup.c_str(),
       "var b = qvml__MakeButton('button3', 3, 'Donors', 'up.gif', 'quorvane://donor/list');"
       " [b.nodeName, b.tabIndex, b.getAttribute('btnenabled'), b.getAttribute('command'),"
       "  b.children.map(function (r) { return r.children.map(function (c) {"
       "    return c.className.replace('toolbar-user-button-', ''); }).join('+'); }).join('/'),"
       "  b.children[1].children[1].children[0].id, b.children[1].children[1].children[0].className,"
       "  b.children[1].children[2].children[0].textContent].join()",
       "TABLE,3,true,quorvane://donor/list,border-top/border-left+image+text+border-right/border-bottom,button3img,"
       "toolbar-user-image,Donors"},
      {"the empty toolbar never enables Home", setup.c_str(),
       "loaded = ['startpage']; qvml__EmptyToolbar = true; EnableHome(); state('button2')", "false res toolbar-itemText"},
  };
  RunAll(cases, {"focus-walk.js", "toolbar-script.js"});
}

// The status bar page's own script (its inline script element); empty when the page has none.
std::string StatusbarPageScript() {
  // The script is taken out of the page itself, so the tests below run exactly what the page
  // serves and there is no second copy to keep in step.
  const std::string page(PageSource("statusbar.html"));
  // The opening tag must stand alone on its line without attributes: the search wants a newline
  // straight after it, which passes over script elements that name a source. The search for the
  // end starts at the opening, so an earlier script element cannot supply it. If the opening is
  // not found, the second search starts past the end and finds nothing either.
  const std::size_t open = page.find("<script>\n"), close = page.find("</script>", open);
  if (open == std::string::npos || close == std::string::npos) return {};
  // 9 is the length of the opening tag with its newline, eight characters and one. With the
  // opening at 100 and the closing tag at 150 the text starts at 109 and is 41 characters long.
  return page.substr(open + 9, close - open - 9);
}

// The status bar's own script, from its page, over the fake page with the elements it reads and
// a recording updates menu.
TEST(StatusbarScript, GraysTheUpdateCheckWhileOffline) {
  // The script comes from the page's inline element and not from a file RunPage could load, so
  // this test builds its contexts itself, in the same order: fake page, fixture, script.
  const std::string script = StatusbarPageScript();
  // Stops here if the page has no such script. Otherwise every row would fail with an undefined
  // routine, which says less about the cause.
  ASSERT_FALSE(script.empty());
  // The setTimeout double is defined only where the engine has none, and it never runs the
  // function it gets, so a check put off for later does not happen during the case. The menu is
  // placed on window because the script reaches it as a global, and its recorded AppendItem calls
  // are what the rows compare.
  const std::string fixture =
      "if (typeof setTimeout === 'undefined') globalThis.setTimeout = function () { return 1; };"
      "['connection-state', 'shell-status', 'update-label', 'updateimage', 'updates'].forEach(function (id) {"
      "  elements.push(El('span', { id: id, textContent: '' })); });"
      "window.UPDATEMENU = { Reset: rec('Reset'), AppendItem: rec('AppendItem'), Track: rec('Track') };"
      "host.Modules = { IsModuleLoaded: function (n) { return n === 'updates'; },"
      "  Updates: { ServiceProblem: '', Check: rec('Check'), Properties: rec('Properties') } };";
  const struct {
    const char* what;
    // Script that runs after the fixture and before the status bar's own script. It can therefore
    // change the host that the fixture prepared, and what it sets is there when the page script
    // loads.
    const char* state;
    const char* expected;
  } cases[] = {
      {"online: the check is offered in bold", "host.Online = true;",
       "AppendItem(8192|Check for updates|10) AppendItem(0|Customize updates...|11)"},
      {"offline: grayed and disabled", "host.Online = false;",
       "AppendItem(3|Check for updates|10) AppendItem(0|Customize updates...|11)"},
      {"offline with no update service configured: still grayed",
       "host.Online = false; host.Modules.Updates.ServiceProblem = 'No update service is configured.';",
       "AppendItem(3|Check for updates|10) AppendItem(0|Customize updates...|11)"},
      {"before the first check the state counts as offline", "host.Online = true; var noCheck = true;",
       "AppendItem(3|Check for updates|10) AppendItem(0|Customize updates...|11)"},
  };
  // The rows differ in host.Online and in whether a check has been made at all. The third row sets
  // a service problem as well and expects the same menu as plain offline, so the problem must not
  // bring the check back to life.
  for (const auto& c : cases) {
    auto control = com::MakeObject<script::ScriptControl>();
    control->SetLanguage("JavaScript");
    try {
      control->AddCode(FakePage());
      control->AddCode(fixture + c.state);
      control->AddCode(script);
      // IsConnected makes the first check unless the row declared noCheck; typeof is used because
      // the other rows have no such variable and reading it directly would throw. The last row
      // shows why this matters: the host is online there, but as no check has been made yet the
      // entry is still grayed. Both menu entries are joined, so their order counts too.
      EXPECT_EQ(control->Eval("if (typeof noCheck === 'undefined') IsConnected(false);"
                              " ShowUpdatesMenu(document.getElementById('updates')); called('AppendItem').join(' ')")
                    .ToDisplayString(),
                c.expected)
          << c.what;
      // Either way the menu's commands reach the update module.
      EXPECT_EQ(control->Eval("UPDATEMENU_Click(10); UPDATEMENU_Click(11); called('Check').concat(called('Properties'))"
                              ".join(' ')")
                    .ToDisplayString(),
                "Check() Properties()")
          << c.what;
    } catch (const com::ComError& e) {
      // Records the script error against the row and lets the loop go on, where an exception
      // leaving the test body would skip the remaining rows.
      ADD_FAILURE() << c.what << ": " << e.description();
    }
  }
}

// The progress indicator over a timer queue the case runs by hand.
TEST(StatusbarScript, TurnsTheProgressIndicatorOffOnceTheLastTaskEnds) {
  // Time is in the hands of the case here: nothing scheduled runs until a step calls tick, so the
  // moments between hiding and the delayed check can be examined without waiting.
  const std::string script = StatusbarPageScript();
  ASSERT_FALSE(script.empty());
  // tick takes the queue away before running it. A function that schedules itself again lands in
  // the new queue and waits for the next tick, so a check that keeps coming back cannot loop
  // forever, and timers.length afterwards tells how many checks are still waiting. shown reduces
  // the class name to "on" or "off".
  const std::string fixture =
      "var timers = []; globalThis.setTimeout = function (f, ms) { timers.push({ f: f, ms: ms }); return timers.length; };"
      "function tick() { var due = timers; timers = []; due.forEach(function (t) { t.f(); }); }"
      "elements.push(El('div', { id: 'progress', className: 'statusbar-progress-off' }));"
      "function shown() { return document.getElementById('progress').className.replace('statusbar-progress-', ''); }";
  // The pump counts add up as one for each show and one for turning the indicator off. The last
  // row shows twice and ends off, which makes 3, while the row before it shows twice and stays on,
  // which makes 2. A second HideProgress before the check adds neither a pump nor a waiting check,
  // as the third row has the same numbers as the second. The 1 in the fourth row is the check that
  // came back because a task was still running.
  const struct {
    const char* what;
    const char* steps;
    const char* expected;  // the indicator, the checks waiting, the pumps
  } cases[] = {
      {"shown", "ShowProgress();", "on,0,1"},
      {"hidden: off at the next check, which stops", "ShowProgress(); HideProgress(); tick();", "off,0,2"},
      {"hidden twice within the half second: one check turns it off", "ShowProgress(); HideProgress(); HideProgress(); tick();",
       "off,0,2"},
      // A task shown again before the check keeps the indicator on; the check comes back.
      {"shown again before the check", "ShowProgress(); HideProgress(); ShowProgress(); tick();", "on,1,2"},
      {"and hidden at last", "ShowProgress(); HideProgress(); ShowProgress(); tick(); HideProgress(); tick();", "off,0,3"},
  };
  for (const auto& c : cases) {
    auto control = com::MakeObject<script::ScriptControl>();
    control->SetLanguage("JavaScript");
    try {
      control->AddCode(FakePage());
      control->AddCode(fixture);
      control->AddCode(script);
      // The steps and the reading go into one evaluation, so that the three numbers describe the
      // moment just after the last step.
      EXPECT_EQ(control->Eval(std::string(c.steps) + " [shown(), timers.length, called('DoEvents').length].join()")
                    .ToDisplayString(),
                c.expected)
          << c.what;
    } catch (const com::ComError& e) {
      ADD_FAILURE() << c.what << ": " << e.description();
    }
  }
}

// The menu passes through three forms: the writers append XML to menuDef, the reader parses it and
// the renderer turns it into HTML. Titles and commands have to be escaped for both the XML and the
// HTML, and these rows follow the same hostile text through each stage.
TEST(TaskMenuScript, EscapesWritesAndRendersTheMenu) {
  // evil holds every character that matters in one of the forms: angle brackets, an ampersand,
  // both quotes and the end of a CDATA section. write empties menuDef first, because the writers
  // only append, and adds the closing tag by hand where a page would call END_TASKMENU, so that
  // the definition can be read before anything is drawn.
  const char* hostile =
      "var evil = '<img src=x onerror=\"boom()\">&\\'\"]]>';"
      "var allowAll = function () { return true; };"
      "function write() { menuDef = ''; BEGIN_TASKMENU(0); BEGIN_TASKMENU_SECTION(evil, false, '');"
      " TASKMENU_LINK(evil, 'quorvane://x/y?a=1&b=\"2\"', '', false); TASKMENU_CALL('Call', evil, '', false);"
      " TASKMENU_TEXT(evil, ''); END_TASKMENU_SECTION(); menuDef += '</taskmenu>'; return menuDef; }";
  // A text item is markup by design and goes out unchanged, so the rendered HTML may hold the raw
  // image tag just once: 22 characters, the length of the opening class text, after the text item
  // begins. The titles must appear escaped. In the numbering row sectionIndex starts at 4: the
  // outer section keeps 4 although the inner one takes 5 while it is being drawn, and the counter
  // ends at 6. An outer section that read the counter again after its children would get the wrong
  // number.
  const PageCase cases[] = {
      {"hostile titles and commands are well-formed XML and read back unchanged", hostile,
       "var root = qvml__ParseXml(write()), s = root.children[0];"
       "[s.attrs.title === evil, s.children[0].attrs.title === evil, s.children[0].attrs.command,"
       " s.children[1].attrs.command === evil, s.children[2].text === evil, s.children.length].join()",
       "true,true,quorvane://x/y?a=1&b=\"2\",true,true,3"},
      {"rendered HTML holds the titles as text only and a text item as its own HTML", hostile,
       "var html = qvml__RenderTaskMenu(write(), allowAll).html;"
       "[html.indexOf('<img src=x') === html.indexOf('class=\"taskmenu-text\">' + evil) + 22,"
       " html.indexOf('<img src=x') === html.lastIndexOf('<img src=x'),"
       " html.indexOf('&lt;img src=x onerror=&quot;boom()&quot;&gt;&amp;&apos;') >= 0,"
       " html.indexOf('command=\"window.external.Shell.Navigate(&apos;quorvane://x/y?a=1&amp;b=&quot;2&quot;&apos;)\"') >= 0].join()",
       "true,true,true,true"},
      {"an unescaped ampersand makes the definition invalid", "",
       "try { qvml__ParseXml('<taskmenu><item type=\"link\" title=\"A & B\"/></taskmenu>'); 'parsed' }"
       " catch (e) { String(e.message.indexOf('invalid entity') === 0) }",
       "true"},
      {"unclosed and mismatched elements are refused", "",
       "var r = []; ['<taskmenu>', '<taskmenu></section>', '<a/><b/>'].forEach(function (t) {"
       " try { qvml__ParseXml(t); r.push('ok'); } catch (e) { r.push('bad'); } }); r.join()",
       "bad,bad,bad"},
      {"a section whose items are all refused is not rendered", "",
       "qvml__RenderTaskMenu('<taskmenu offset=\"0\"><section title=\"Secret\" expandable=\"false\" operation=\"\">"
       "<item type=\"link\" title=\"A\" command=\"x\" selected=\"false\" id=\"\" operation=\"donors/edit\"/>"
       "</section></taskmenu>', function (op) { return op !== 'donors/edit'; }).html",
       ""},
      {"items count links, calls and menus; selected links take no clicks", "",
       "var r = qvml__RenderTaskMenu('<taskmenu offset=\"0\"><item type=\"link\" title=\"A\" command=\"a\" selected=\"true\"/>"
       "<item type=\"call\" title=\"B\" command=\"b\"/><item type=\"text\"><![CDATA[t]]></item>"
       "<item type=\"menu\" title=\"M\" menu=\"0\"/></taskmenu>', function () { return true; });"
       "[r.items, r.html.indexOf('id=\"menuitem0\" itemid=\"\" btnenabled=\"false\"') >= 0,"
       " r.html.indexOf('onclick', r.html.indexOf('menuitem0')) > r.html.indexOf('menuitem1')].join()",
       "3,true,true"},
      {"an expandable section keeps its own number when one inside it takes the next", "",
       "sectionIndex = 4; var html = qvml__RenderTaskMenu('<taskmenu offset=\"0\"><section title=\"Out\" expandable=\"true\">"
       "<section title=\"In\" expandable=\"true\"><item type=\"link\" title=\"A\" command=\"a\"/></section>"
       "</section></taskmenu>', function () { return true; }).html;"
       "var out = html.indexOf('MouseOverSection(4)'), inner = html.indexOf('MouseOverSection(5)');"
       "[out >= 0 && out < inner, inner === html.lastIndexOf('MouseOverSection(5)'),"
       " html.indexOf('id=\"section_h4\"') < html.indexOf('id=\"section_h5\"'), sectionIndex].join()",
       "true,true,true,6"},
      {"a banner in an expandable section takes the expanded class, its items the plain ones", "",
       "var html = qvml__RenderTaskMenu('<taskmenu offset=\"0\"><section title=\"S\" expandable=\"true\"><banner>"
       "<item type=\"link\" title=\"A\" command=\"a\"/></banner></section></taskmenu>', function () { return true; }).html;"
       "[html.indexOf('class=\"taskmenu-banner-expander\"') >= 0, html.indexOf('taskmenu-itemNormal-expander') < 0,"
       " html.indexOf('onmouseover=\"MouseOver(this, false)\"') >= 0].join()",
       "true,true,true"},
      {"a drop-down item's key press lets the collapse go as leaving it does", "",
       "var html = qvml__RenderTaskMenu('<taskmenu offset=\"0\"><item type=\"menu\" title=\"M\" menu=\"0\"/>"
       "</taskmenu>', function () { return true; }).html;"
       "String(html.indexOf('onkeydown=\"DropdownKeyClick(this, event); MouseOut(this, false)\"') >= 0)",
       "true"},
      {"a drop-down item's click names its menu", "",
       "var html = qvml__RenderTaskMenu('<taskmenu offset=\"0\"><item type=\"menu\" title=\"M\" menu=\"2\"/>"
       "</taskmenu>', function () { return true; }).html;"
       "String(html.indexOf('onclick=\"DropdownMouseClick(this, 2)\"') >= 0)",
       "true"},
      {"the header goes back to its class, saved style and empty picture", "",
       "elements = [El('td', { id: 'taskmenutop', className: 'x', innerHTML: 'Donors' })];"
       "qvml__HeaderSavedStyle = 'color: red'; activeSectionIndex = 3; ResetHeader(); var top = elements[0];"
       "[top.className, top.style.cssText, top.innerHTML, activeSectionIndex === ''].join(' | ')",
       "taskmenu-top | color: red | <img src='' height=0 width=1> | true"},
      {"the page's load sets App and keeps the header's style", "",
       "elements = [El('td', { id: 'taskmenutop', style: { cssText: 'color: blue' } }), El('td', { id: 'taskmenubottom' })];"
       "OnPageInit(); [App === host, qvml__HeaderSavedStyle].join(' | ')",
       "true | color: blue"},
      {"a script error of the page shows its message, address and line under the page's title", "",
       "qvml__ShowPageError('x is undefined', 'res://qvapui.dll/taskmenu', 12); called('MsgBox').join()",
       "MsgBox(x is undefined, res://qvapui.dll/taskmenu, 12|Application Menu Error)"},
      {"a spacer's height is written as given and drawn as a number of pixels", "",
       R"(menuDef = ''; TASKMENU_SPACER('8px', 'gifts/view'); var xml = menuDef;
          [xml === '<spacer height="8px" operation="gifts/view"/>\r\n',
           qvml__RenderTaskMenu('<taskmenu offset="0">' + xml + '</taskmenu>', function () { return true; }).html].join(' | '))",
       R"(true | <table width="100%"><tr><td height="8"></td></tr></table>)"},
      {"NONE renders an empty menu", "host.Shell.Taskmenu = { Xml: '' }; host.Execute = rec('Execute');"
       "host.Security = { IsAllowed: function () { return true; } };"
       "elements = [El('div', { id: 'taskmenumiddle', innerHTML: 'old' })];",
       "NONE(); [document.getElementById('taskmenumiddle').innerHTML.indexOf('height=\"0\"') > 0,"
       " called('Execute').join(), ItemCount].join()",
       "true,Execute(*taskmenu),0"},
  };
  // The page library is not loaded, so the reader, the writers and the renderer have to stand on
  // the two scripts named here. Rows that need a host or elements prepare them in their own
  // set-up.
  RunAll(cases, {"focus-walk.js", "taskmenu-script.js"});
}

// Three items, the middle one a selected link: the walk passes it over as the toolbar's does.
TEST(TaskMenuScript, TabWalksTheEnabledItemsAndTracesThem) {
  // btnenabled is an attribute, so it holds the text 'true' or 'false'; the text 'false' would
  // count as true in a plain script test, and the walk has to compare it as text. The bottom cell
  // is part of the page because it takes the focus when there is no item.
  const char* items =
      "elements = [El('td', { id: 'menuitem0', attrs: { btnenabled: 'true' } }),"
      " El('td', { id: 'menuitem1', attrs: { btnenabled: 'false' } }), El('td', { id: 'menuitem2', attrs: { btnenabled: 'true' } }),"
      " El('td', { id: 'taskmenubottom' })];";
  // index is the number of items and currentFocus the place the walk starts from. Forward from 0
  // it passes 1, which is disabled, and stops at 2; backward from 0 it wraps to 2 directly. A walk
  // normally ends when it comes back to its start. Started at 50 with everything disabled it never
  // would, so it gives up, shows the places it tried, 0,1,2,0,1,2 and so on, and returns false.
  const PageCase cases[] = {
      {"forward skips the selected link and is traced under TABS:TASKMENU", items,
       "index = 3; currentFocus = 0; var r = ShowCurrentFocus(1, false);"
       "[r, currentFocus, document.focused.id, called('Trace').join()].join(' | ')",
       "true | 2 | menuitem2 | Trace(TABS:TASKMENU|Focus on item 2)"},
      {"backward from the first comes round to the last", items,
       "index = 3; currentFocus = 0; ShowCurrentFocus(-1, false); document.focused.id", "menuitem2"},
      {"a focus outside the items never comes round: the walk stops with its list", items,
       "index = 3; currentFocus = 50; elements[0].attrs.btnenabled = 'false'; elements[2].attrs.btnenabled = 'false';"
       "var r = ShowCurrentFocus(1, false); var m = called('MsgBox');"
       "[r, m.length, m[0].indexOf('MsgBox(check triggered: 0,1,2,0,1,2,') === 0].join()",
       "false,1,true"},
      {"with no items the bottom cell takes the focus", items,
       "index = 0; [ShowCurrentFocus(1, false), document.focused.id].join()", "false,taskmenubottom"},
  };
  RunAll(cases, {"focus-walk.js", "taskmenu-script.js"});
}

// A command is stored as text but must never be evaluated: the text is taken apart into a routine
// and literal arguments, and the routine is then called as a function. These rows keep that rule
// in three places: the parser itself, the choice of an item by number and a click that goes past
// the modules.
TEST(TaskMenuScript, RunsACommandAsACallNeverAsText) {
  // app and page are the only two objects a command can reach, and they write what they were asked
  // into got. Show takes three arguments so that a missing one is visible as "undefined" in the
  // expected text.
  const char* doubles =
      "var got = []; var app = { Shell: { Navigate: function (u) { got.push('nav ' + u); } } };"
      "var page = { Show: function (a, b, c) { got.push('show ' + a + ' ' + b + ' ' + c); } };";
  // The setTimeout double notes the delay and runs the function at once, so the command has
  // already run when the row reads got, and later still proves that it was scheduled. The two
  // items carry the commands in the full form a rendered page holds, one going to the shell and
  // one to the main page's script.
  const std::string choose = std::string(doubles) +
      "window.external = { Shell: { Navigate: function (u) { got.push('nav ' + u); }, Panel: { Script: page } } };"
       "var later = []; var setTimeout = function (f, ms) { later.push(ms); f(); };"
       "elements.push(El('td', { id: 'menuitem0', attrs: { command: \"window.external.Shell.Navigate('quorvane://gifts/list')\" } }),"
       "              El('td', { id: 'menuitem1', attrs: { command: \"window.external.Shell.Panel.Script.Show('x')\" } }));";
  // A click offers the item to the modules through the current item; what they leave in its
  // Command runs, unless they cancelled it.
  const std::string click = choose +
      "var current = {}; window.external.Shell.Taskmenu = { CurrentItem: current };"
      "window.external.Shell.Toolbar = { Script: { OnPageBlur: function () { } } };"
      "var seen = []; window.external.Execute = function (what) { seen.push(what + ' ' + current.Command);"
      "  if (handler) handler(current); };"
      "var handler = null; function clickOn(n) { var item = document.getElementById('menuitem' + n);"
      "  item.attrs.btnenabled = 'true'; item.textContent = 'Item ' + n; MouseClick(item); }";
  // In the refusal row got stays empty, so 'Show(1); evil()' is refused as a whole and its first
  // call is not made; parsing must finish before anything is called. ChooseItem(7) names no item
  // and schedules nothing, hence two delays for three choices. On a click the modules see the
  // command in the current item first and the item is read again afterwards, so a module's change
  // counts; Command is empty once the click is done. In the last row only the changed command
  // runs, as the second click was cancelled.
  const PageCase cases[] = {
      {"a routine of the main page with literal arguments", doubles,
       "qvml__RunCall(\"Show('a,b', 2, true)\", app, page); got.join()", "show a,b 2 true"},
      {"an App. command runs on the application object", doubles,
       "qvml__RunCall('App.Shell.Navigate(\"quorvane://donors/list\");', app, page); got.join()",
       "nav quorvane://donors/list"},
      {"a bare name is a call without arguments", doubles, "qvml__RunCall('Show', app, page); got.join()",
       "show undefined undefined undefined"},
      {"anything but a call of literals is refused", doubles,
       "var r = []; ['Show(1); evil()', 'Show(x)', 'alert(document.cookie)', \"Show('open\", '1 + 1'].forEach("
       "function (t) { try { qvml__RunCall(t, app, page); r.push('ran'); } catch (e) { r.push('refused'); } });"
       "[r.join(), got.length].join()",
       "refused,refused,refused,refused,refused,0"},
      {"ChooseItem runs the item's command a moment later", choose.c_str(),
       "ChooseItem(0); ChooseItem(1); ChooseItem(7); [got.join(), later.join()].join(' | ')",
       "nav quorvane://gifts/list,show x undefined undefined | 1,1"},
      {"each kind's command as the page carries it and the modules see it", doubles,
       "[qvml__ItemCommand('link', 'quorvane://gifts/list'), qvml__ItemCommand('call', '  Show(1)  '),"
       " qvml__ItemCommand('call', ' App.Shell.Navigate(\"quorvane://x\") '), qvml__ItemCommand('call', '   '),"
       " qvml__ItemCommand('link', '')].join(' | ')",
       "window.external.Shell.Navigate('quorvane://gifts/list') | window.external.Shell.Panel.Script.Show(1) | "
       "App.Shell.Navigate(\"quorvane://x\") |  | window.external.Shell.Navigate('')"},
      {"a click runs the command the modules saw", click.c_str(),
       "clickOn(0); clickOn(1); [seen.join(), got.join(), current.Command === ''].join(' | ')",
       "*taskmenu-item window.external.Shell.Navigate('quorvane://gifts/list'),"
       "*taskmenu-item window.external.Shell.Panel.Script.Show('x') | nav quorvane://gifts/list,show x undefined "
       "undefined | true"},
      {"a module may change the command or cancel it", click.c_str(),
       "handler = function (c) { c.Command = \"window.external.Shell.Navigate('quorvane://other')\"; }; clickOn(1);"
       "handler = function (c) { c.Canceled = true; }; clickOn(0); got.join()",
       "nav quorvane://other"},
  };
  // Loaded without the page library, like the other task menu rows, so running a command may
  // depend on nothing in inc.js.
  RunAll(cases, {"focus-walk.js", "taskmenu-script.js"});
}

// Two expandable sections of 40 and 25 pixels, their boxes' client height following the height
// they are given; every slide step is recorded as it is scheduled.
constexpr const char* kSections =
    "var steps = []; var setTimeout = function (f) { steps.push(document.getElementById('section1').style.height); f(); };"
    "function Section(n, full) {"
    "  var row = El('tr'); row.style.display = 'none'; var cell = El('td'); cell.parentNode = row;"
    "  var box = El('div', { id: 'section' + n }); box.parentNode = cell; box.style.height = '1px';"
    "  Object.defineProperty(box, 'clientHeight', { get: function () { return parseInt(box.style.height, 10) || 0; } });"
    "  elements.push(box, El('div', { id: 'section_c' + n, offsetHeight: full }),"
    "                El('td', { id: 'section_h' + n, className: 'taskmenu-heading-collapsed' }));"
    "  return row; }"
    "var row1 = Section(1, 40), row2 = Section(2, 25);"
    "function state(n, row) { var e = function (id) { return document.getElementById(id); };"
    "  return [e('section' + n).style.height, e('section_c' + n).style.marginTop, row.style.display,"
    "          e('section_h' + n).className].join(' '); }";

// Sliding is a chain of timer steps, and the fixture's setTimeout runs each one immediately, so a
// whole slide is finished when expandSection returns. What is recorded is the height at the moment
// the next step is scheduled. The final height never shows among the steps, since nothing is
// scheduled after it.
TEST(TaskMenuScript, SectionsSlideOpenAndClosed) {
  // Adds a recorder for alert, needed only by the row in which a step fails; it is a named string
  // because that row points into it.
  const std::string withAlerts = std::string(kSections) + "var alerts = []; var alert = function (t) { alerts.push(t); };";
  // Opening section 1 goes from 1 to 16 and 31; the next step would make 46 and is cut at the
  // content's 40. Closing goes from 40 to 25 and 10 and ends at 1, never 0, with a margin of 1 -
  // 40 = -39 that keeps the content moved up out of sight. Section 2 is 25 high and ends there
  // after one step at 16. The two spaces in the open state are an empty display value. The failing
  // row uses section 7, which has no elements: the error must still clear slideInProgress and its
  // own entry, or no section could open afterwards.
  const PageCase cases[] = {
      {"a section slides open 15 pixels a step, cut at its content's height", kSections,
       "expandSection(1); [steps.join(','), state(1, row1), slideInProgress].join(' | ')",
       "16px,31px | 40px 0px  taskmenu-heading-expanded | false"},
      {"the collapse tick slides it closed and hides its row", kSections,
       "expandSection(1); steps = []; expandedCount = 0; qvml__CollapseTick();"
       "[steps.join(','), state(1, row1), activeSectionIndex === '', expandedCount].join(' | ')",
       "25px,10px | 1px -39px none taskmenu-heading-collapsed | true | -1"},
      {"moving to another section closes the first while the second opens", kSections,
       "expandSection(1); expandSection(2); [state(1, row1), state(2, row2), activeSectionIndex].join(' | ')",
       "1px -39px none taskmenu-heading-collapsed | 25px 0px  taskmenu-heading-expanded | 2"},
      {"the active section again changes nothing", kSections,
       "expandSection(1); steps = []; expandSection(1); [steps.length, state(1, row1)].join(' | ')",
       "0 | 40px 0px  taskmenu-heading-expanded"},
      {"a step that fails tells its section and way and ends the opening", withAlerts.c_str(),
       "slideInProgress = true; qvml__Sliding[7] = 1; slideContent(7, 1);"
       "[alerts.join(), slideInProgress, 7 in qvml__Sliding].join(' | ')",
       "error: 7,1 | false | false"},
  };
  // inc.js comes first in this list and the focus walk is left out, since sliding needs no
  // keyboard movement.
  RunAll(cases, {"inc.js", "taskmenu-script.js"});
}

// A small tree of element and text nodes for the help panel's highlighting, printed with
// every highlight in brackets.
constexpr const char* kHelpTree =
    "function N(type, value, cls) { this.nodeType = type; this.nodeValue = value; this.className = cls || '';"
    "  this.childNodes = []; this.parentNode = null; this.style = {}; }"
    "Object.defineProperty(N.prototype, 'firstChild', { get: function () { return this.childNodes[0] || null; } });"
    "Object.defineProperty(N.prototype, 'nextSibling', { get: function () {"
    "  var s = this.parentNode.childNodes; return s[s.indexOf(this) + 1] || null; } });"
    "Object.defineProperty(N.prototype, 'innerHTML', { get: function () { return out(this); },"
    "  set: function (v) { this.childNodes = []; if (v) this.appendChild(T(v)); } });"
    "N.prototype.insertBefore = function (n, ref) { n.parentNode = this;"
    "  var i = ref ? this.childNodes.indexOf(ref) : this.childNodes.length; this.childNodes.splice(i, 0, n); return n; };"
    "N.prototype.appendChild = function (n) { return this.insertBefore(n, null); };"
    "N.prototype.setAttribute = function (n, v) { (this.attrs = this.attrs || {})[n] = String(v); };"
    "N.prototype.getAttribute = function (n) { return this.attrs && n in this.attrs ? this.attrs[n] : null; };"
    "function T(s) { return new N(3, s); }"
    "function E(cls, kids) { var e = new N(1, null, cls); kids.forEach(function (k) { e.appendChild(k); }); return e; }"
    "function out(n) { if (n.nodeType === 3) return n.nodeValue; var inner = n.childNodes.map(out).join('');"
    "  return n.className === 'help-search-term' ? '[' + inner + ']' : inner; }"
    "document.createElement = function () { return new N(1, null, ''); };"
    "document.createTextNode = function (s) { return T(s); };"
    "var setTimeout = function (f) { f(); };"  // later work runs at once
    "function Named(id, node) { node.id = id; elements.push(node); return node; }"
    "var store = {};"
    "host.Session = { Value: function (n) { return store[n]; }, 'put:Value': function (n, v) { store[n] = v; } };"
    "var prefs = {};"
    "host.Preferences = { Value: function (c, n) { return prefs[c + '/' + n]; },"
    "  'put:Value': function (c, n, v) { prefs[c + '/' + n] = v; } };"
    "host.Modules = { Help: { IsStopWord: function (w) { return w.toLowerCase() === 'and'; } } };"
    "var query = '';"
    "host.Shell.Help = { Mode: 0, Docked: true, Search: rec('Search'), GoContext: rec('GoContext'), GoBack: rec('GoBack'),"
    "  GoForward: rec('GoForward'),"
    // The query: one text for every name, or the values by name.
    "  QueryString: { Item: function (n) { var v = typeof query === 'object' ? query[n] || '' : query;"
    "    return { Count: v ? 1 : 0, Item: function () { return v; } }; } } };"
    "Object.defineProperty(host.Shell.Help, 'Visible', { set: rec('Help.Visible'), get: function () { return true; } });"
    "host.Shell.MsgBeep = rec('MsgBeep');"
    "host.Shell.History.CurrentTask.Actions = { Add: rec('Actions.Add') };"
    "var contents = Named('HelpContents', E('', []));"
    "['contgrey', 'contlink', 'csgrey', 'cslink', 'FeedbackLinks', 'HelpContentsBack', 'HelpContentsFront',"
    " 'HelpOptionsArrow'].forEach(function (id) { Named(id, E('', [])); });"
    "var box = Named('txtSearch', E('', [])); box.value = ''; box.select = rec('select'); box.focus = function () { };"
    "var menu = Named('HelpOptionsMenu', E('', [])); menu.Reset = rec('Reset'); menu.AppendItem = rec('AppendItem');"
    // The page reaches the menu's control as the global its element's id names, not the element.
    "window.HelpOptionsMenu = { Reset: menu.Reset, AppendItem: menu.AppendItem }; menu.Reset = menu.AppendItem = null;";

// Highlighting splits text nodes and wraps the hits in new elements, which plain fake elements
// cannot show. The small tree has real parents, siblings and text nodes, and out prints it with
// each mark in brackets, so a mark inside a mark would appear as doubled brackets.
TEST(HelpPanel, HighlightsEveryOccurrenceOfTheSearchedWords) {
  // In the first row the last "gift" already sits in a mark and comes out as [gift], not [[gift]],
  // so the walk must not enter earlier marks; the hits keep the letters of the text, not those of
  // the query. The search hit's id is '12&q=gift%20aid%27s': the part after q= is decoded to gift
  // aid's and split into two words. Content for an unknown element stores nothing and leaves the
  // feedback link alone, whose untouched display is undefined and prints as nothing after the
  // comma.
  const PageCase cases[] = {
      {"every occurrence in any letter case, in nested elements, never inside an earlier mark", kHelpTree,
       "var root = E('', [T('Gift aid and gifts: GIFT '), E('', [T('a gift')]), E('help-search-term', [T('gift')])]);"
       "highlightWord(root, 'gift'); out(root)",
       "[Gift] aid and [gift]s: [GIFT] a [gift][gift]"},
      {"a word twice in one text node", kHelpTree,
       "var root = E('', [T('donor, donor.')]); highlightWord(root, 'donor'); out(root)", "[donor], [donor]."},
      {"a query of two words, one a stop word, marks only the other", kHelpTree,
       "contents.appendChild(T('Gift and gift aid')); qvml__HighlightTerms('and gift'); out(contents)",
       "[Gift] and [gift] aid"},
      {"shown content is highlighted from the help query", kHelpTree,
       "query = 'aid'; SetUserContents('HelpContents', 'Gift aid'); [out(contents), store['help-last-id'],"
       " qvml__HelpEl('FeedbackLinks').style.display === '', called('select').length].join()",
       "Gift [aid],HelpContents,true,1"},
      {"a search hit's words come with its id, URI-encoded", kHelpTree,
       "query = { id: '12&q=gift%20aid%27s' }; SetUserContents('HelpContents', \"Gift aid's\"); out(contents)",
       "[Gift] [aid's]"},
      {"content for an element that does not exist yet is dropped", kHelpTree,
       "SetUserContents('Nowhere', 'x'); [Object.keys(store).length, qvml__HelpEl('FeedbackLinks').style.display].join()", "0,"},
  };
  // The help panel's script is loaded after the page library on which it builds, and the tree's
  // doubles come before both, so the scripts find the replaced document functions from the start.
  RunAll(cases, {"inc.js", "userpanel-script.js"});
}

// What the panel shows has to survive its page: the content and the id of its element are kept in
// the session, the last search in the preferences. The rows play the host's calls in the order a
// user would cause them and then look at the tree, the search box and the recorded calls.
TEST(HelpPanel, KeepsAndRestoresItsContentAndSearch) {
  // Leaving the panel empties the element, and coming back fills it from the kept text. A pasted
  // line break is removed and not turned into a space, so gift and aid become giftaid, and a text
  // with nothing left but blanks beeps without a search. In the docking row slice(2) drops the two
  // entries of the first set-up; after OnPageInit the same InitImages offers docking in place of
  // undocking. A navigation is refused by setting the passed reference to false, while help is
  // hidden through its Visible property.
  const PageCase cases[] = {
      {"content goes with the panel and comes back with it", kHelpTree,
       "SetUserContents('HelpContents', 'Page one'); OnHelpDeactivate(); var gone = out(contents);"
       "OnHelpActivate(); [gone === '', out(contents)].join()",
       "true,Page one"},
      {"a page loaded again shows its content with the link to more help", kHelpTree,
       "store['help-last-id'] = 'HelpContents'; store['help-last-contents'] = 'Page one';"
       "qvml__HelpEl('FeedbackLinks').style.display = 'none'; InitImages();"
       "[out(contents), qvml__HelpEl('FeedbackLinks').style.display === ''].join()",
       "Page one,true"},
      {"the last search comes back into the box", kHelpTree,
       "box.value = 'gift aid'; RunSearch(); box.value = ''; OnHelpActivate();"
       "[box.value, called('Search').join(), called('Actions.Add').join()].join(';')",
       "gift aid;Search(gift aid);Actions.Add(gift aid|help-search)"},
      {"a pasted line break runs the search on one line", kHelpTree,
       "box.value = 'gift\\r\\naid'; SearchChanged(); [box.value, called('Search').join()].join(';')",
       "giftaid;Search(giftaid)"},
      {"a blank search only beeps", kHelpTree,
       "box.value = '  \\n'; SearchChanged(); [called('MsgBeep').length, called('Search').length].join()", "1,0"},
      {"leaving the panel by navigation hides help and is refused", kHelpTree,
       "var allow = new Ref(true); var r = OnPageNavigateAway('quorvane://x', allow);"
       "[allow.value, called('Help.Visible').join()].join()",
       "false,Help.Visible(false)"},
      {"the docked panel offers undocking", kHelpTree,
       "InitImages(); called('AppendItem').join()", "AppendItem(0|Hide Help|1),AppendItem(0|Undock Help|3)"},
      {"the floating window's page offers docking, whichever set-up came first", kHelpTree,
       "InitImages(); OnPageInit(); InitImages(); called('AppendItem').slice(2).join()",
       "AppendItem(0|Hide Help|1),AppendItem(0|Dock Help|2)"},
      {"the set-up leaves the caption arrows as the page has them until help updates them", kHelpTree,
       "var before = qvml__HelpEl('HelpContentsBack').src + '|' + qvml__HelpEl('HelpContentsFront').src; InitImages();"
       "before === qvml__HelpEl('HelpContentsBack').src + '|' + qvml__HelpEl('HelpContentsFront').src ? 'as they were' : 'changed'",
       "as they were"},
      {"the caption arrows take the theme's pictures", kHelpTree,
       "EnableBackButton('HelpContents', true); EnableFrontButton('HelpContents', false);"
       "[qvml__HelpEl('HelpContentsBack').src, qvml__HelpEl('HelpContentsBack').style.cursor, qvml__HelpEl('HelpContentsFront').src].join()",
       "file:///app/Cache/UI/Themes/default/help-back-normal.gif,pointer,"
       "file:///app/Cache/UI/Themes/default/help-forward-disabled.gif"},
      {"a greyed arrow still asks help to step", kHelpTree,
       "EnableBackButton('HelpContents', false); EnableFrontButton('HelpContents', false);"
       "qvml__HelpGo('GoBack'); qvml__HelpGo('GoForward'); [called('GoBack').length, called('GoForward').length].join()",
       "1,1"},
      {"the search results come again for the last search", kHelpTree,
       "prefs['help/help-last-search'] = 'gift'; ShowSearchResults(); called('Search').join()", "Search(gift)"},
      {"with no search kept the results come for an empty one", kHelpTree,
       "ShowSearchResults(); called('Search').join()", "Search()"},
  };
  // Both stores start out empty in each row because the context is new, so a row that wants
  // something kept writes it into store or prefs itself.
  RunAll(cases, {"inc.js", "userpanel-script.js"});
}

// The pane shown before its page was there: once loaded the page does the activation it missed,
// asking again for what the help's mode stands for until content arrives; with nothing kept it
// never falls back on the table of contents in context mode; the floating window's page loaded
// hidden beside a docked help asks for nothing. GoContext answers with the context
// help at its third call, as a host does once it has seen the page loaded.
constexpr const char* kLateHelp =
    "var asks = 0; host.Shell.Help.GoContents = rec('GoContents');"
    "host.Shell.Help.GoContext = rec('GoContext', function () {"
    "  if (++asks === 3) SetUserContents('HelpContents', 'Start page help'); });";

// What each case reads: the asks for the context help and for the contents, and what shows.
#define ASKED_AND_SHOWN "[called('GoContext').length, called('GoContents').length, out(contents)].join()"

// When the page loads late, the host's activation call has already been missed, and InitImages has
// to make up for it. The fixture's setTimeout runs at once, so all repeated asks take place inside
// InitImages, and it is the arrival of content that ends them.
TEST(HelpPanel, ShownBeforeItsPageLoadedItAsksForWhatItsModeShows) {
  // The late doubles have to follow the tree, because they replace GoContext on the Help object
  // that the tree's text creates.
  const std::string late = std::string(kHelpTree) + kLateHelp;
  // The three values are the asks for context, the asks for contents and the text on show.
  // GoContext delivers at its third call, hence "3,0"; content that was there before the load
  // means no ask at all. OnHelpActivate asks once and does not repeat, so nothing shows in that
  // row. The floating window's row swaps setTimeout for a queue, so that OnPageInit can run
  // between the set-up and the delayed work; only then does the queue empty, and the page must
  // have learnt not to ask. The reading macro joins on as an adjacent string literal.
  const PageCase cases[] = {
      {"in context mode it asks for the context help until it comes, never for the contents", late.c_str(),
       "host.Shell.Help.Mode = modeContextSensitive; InitImages();" ASKED_AND_SHOWN, "3,0,Start page help"},
      {"context help that came before the load stays: nothing is asked", late.c_str(),
       "host.Shell.Help.Mode = modeContextSensitive; SetUserContents('HelpContents', 'Start page help');"
       "InitImages();" ASKED_AND_SHOWN,
       "0,0,Start page help"},
      {"shown again in context mode with nothing kept it asks for the context alone", late.c_str(),
       "host.Shell.Help.Mode = modeContextSensitive; OnHelpActivate();" ASKED_AND_SHOWN, "1,0,"},
      {"in contents mode with nothing kept it asks for the contents it missed, once", late.c_str(),
       "host.Shell.Help.Mode = modeContents;"
       "host.Shell.Help.GoContents = rec('GoContents', function () { SetUserContents('HelpContents', 'Topics'); });"
       "InitImages();" ASKED_AND_SHOWN,
       "0,1,Topics"},
      {"the floating window's page, loaded hidden while help is docked, asks nothing", late.c_str(),
       "host.Shell.Help.Mode = modeContextSensitive; var later = []; setTimeout = function (f) { later.push(f); };"
       "InitImages(); OnPageInit(); while (later.length) later.shift()();"
       ASKED_AND_SHOWN,
       "0,0,"},
      {"in contents mode the content kept comes back and nothing is asked", late.c_str(),
       "host.Shell.Help.Mode = modeContents; store['help-last-id'] = 'HelpContents';"
       "store['help-last-contents'] = 'Topics'; InitImages();" ASKED_AND_SHOWN,
       "0,0,Topics"},
  };
  RunAll(cases, {"inc.js", "userpanel-script.js"});
}
#undef ASKED_AND_SHOWN

// Looks at the served text of the pages and runs none of it, so it guards the names and fragments
// that the host, the themes and the scripts rely on. Renaming a page or moving an attribute shows
// up here first.
TEST(PageResources, EveryShellPageIsServedWithoutRegardToCase) {
  // A registry of its own, filled by RegisterPages, keeps the result free of whatever other tests
  // have put into the global one.
  web::ResourceRegistry registry;
  RegisterPages(registry);
  for (const char* name :
       {"INC", "INC-DIALOG", "CSS", "CSS-DIALOG", "QVML-PAGE", "QVML-DIALOG", "QVML-WINDOW", "QVML-SUBPAGE", "TOOLBAR",
        "TOOLBAR-EMPTY", "STATUSBAR", "TASKMENU", "USERPANEL", "PRINTPREVIEW", "PREVIEW", "CUSTOMPRINT", "PAGEHEADER",
        "PAGEFOOTER", "NAVBARBACK", "NAVBARCANCEL", "NAVBARDONE", "NAVBARBLANK", "BORDERLEFT", "BORDERRIGHT",
        "BORDERBOTTOM", "BLANK", "BLANKMENU", "APPFRAME", "USERPANEL-SCRIPT", "GIF/TRANSPARENT", "GIF/BACKBUTTON",
        "GIF/MENUARROW"}) {
    // The lookup is by full address with the name in capitals, while other code uses small
    // letters. EXPECT lets one run name every page that is missing.
    EXPECT_TRUE(registry.FindUrl(std::string("res://qvapui.dll/") + name).has_value()) << name;
  }
  // Two spellings of one name must give the same content, not merely both be found.
  EXPECT_EQ(registry.FindUrl("res://qvapui.dll/Toolbar")->content, registry.FindUrl("res://qvapui.dll/toolbar")->content);
  // The back button's page must have its button, the call it makes and the routine that enables
  // it, since the host and the history work through these names.
  const std::string back = registry.FindUrl("res://qvapui.dll/navbarback")->content;
  EXPECT_NE(back.find("id=\"btnBack\""), std::string::npos);
  EXPECT_NE(back.find("App.Shell.History.GoBack()"), std::string::npos);
  EXPECT_NE(back.find("function EnableBackButton"), std::string::npos);
  // No at sign may be left in the page as served.
  EXPECT_EQ(back.find('@'), std::string::npos);
  // The empty toolbar's page sets the flag that the shared toolbar script reads to leave out the
  // modules, the host calls and Home.
  EXPECT_NE(registry.FindUrl("res://qvapui.dll/toolbar-empty")->content.find("qvml__EmptyToolbar = true"),
            std::string::npos);
  // The fixed buttons are tables that name their command, framed by their border cells.
  const std::string toolbar = registry.FindUrl("res://qvapui.dll/toolbar")->content;
  // Pairs each fixed button's id with the command its table must carry. The ids are those the
  // toolbar script and its tests look the buttons up by, so a renamed id would leave a button that
  // can no longer be enabled, disabled or clicked.
  for (const auto& [id, command] : std::initializer_list<std::pair<const char*, const char*>>{
           {"button0", "GoBack();"}, {"button1", "GoForward();"}, {"button2", "GoHome();"},
           {"remdtools", "ShowMoreMenu(this);"}, {"help", "ToggleHelp();"}}) {
    // The id has to be the first attribute of the table for this search to find it.
    const std::size_t at = toolbar.find(std::string("<table id=\"") + id + "\"");
    // Must stop the test and not just record a failure: with no position found, the substr below
    // would throw.
    ASSERT_NE(at, std::string::npos) << id;
    // Only the opening tag, up to its first closing bracket, so a command that belongs to another
    // element further on cannot satisfy the check. It also means that no attribute value before
    // the command may contain that bracket.
    const std::string tag = toolbar.substr(at, toolbar.find('>', at) - at);
    EXPECT_NE(tag.find(std::string("command=\"") + command + "\""), std::string::npos) << tag;
    // The button's whole table, up to the first closing table tag after it. The button must
    // therefore hold no table of its own, or the cells after the inner one would be cut off and
    // reported as missing.
    const std::string button = toolbar.substr(at, toolbar.find("</table>", at) - at);
    // Six cells make the frame: a top and a bottom border, with the left border, the picture, the
    // caption and the right border between them. Only their presence is checked here, not their
    // order.
    for (const char* cell : {"toolbar-button-border-top", "toolbar-button-border-left", "toolbar-button-image",
                             "toolbar-button-text", "toolbar-button-border-right", "toolbar-button-border-bottom"})
      EXPECT_NE(button.find(cell), std::string::npos) << id << " " << cell;
  }
  // The blank page links to the themes folder and the custom print page must not, so the two
  // checks have opposite signs.
  EXPECT_NE(registry.FindUrl("res://qvapui.dll/blank")->content.find("/UI/Themes/"), std::string::npos);
  EXPECT_EQ(registry.FindUrl("res://qvapui.dll/customprint")->content.find("/UI/Themes/"), std::string::npos);
  // The first six bytes are the signature of a GIF file. The picture is binary data held in a
  // string, so a comparison of its beginning is enough to tell that it is served as a picture and
  // not as text.
  EXPECT_EQ(registry.FindUrl("res://qvapui.dll/GIF/TRANSPARENT")->content.substr(0, 6), "GIF89a");
}

}  // namespace
}  // namespace qvapui
