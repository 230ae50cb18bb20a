// The page script library every framework page includes (res://qvapui.dll/inc). It works out
// where the page runs (main page, dialog, subpage or another panel or window), gives the page
// App, TaskMenu, Page, Dialog and WindowId, routes script errors to the host, keeps the tab
// order of the page's controls and answers the OnShell… and OnPage… calls of the host.
// Functions are globals on purpose: the host calls them by name.

// Message box styles and results, help modes, record-set cursors and locks, security models,
// window styles, show commands, access rights, error types and panel styles.
var msgOk = 0, msgCancel = 0x1, msgAbortRetryIgnore = 0x2, msgYesNoCancel = 0x3, msgYesNo = 0x4,
    msgRetryCancel = 0x5, msgHand = 0x10, msgQuestion = 0x20, msgExclamation = 0x30, msgAsterisk = 0x40;
var retOk = 1, retCancel = 2, retAbort = 3, retRetry = 4, retIgnore = 5, retYes = 6, retNo = 7;
var modeBrowsing = 0, modeContents = 1, modeContextSensitive = 2, modeSearchResults = 3;
var cursorUnspecified = -1, cursorForwardOnly = 0, cursorKeyset = 1, cursorDynamic = 2, cursorStatic = 3;
var lockUnspecified = -1, lockReadOnly = 1, lockPessimistic = 2, lockOptimistic = 3, lockBatchOptimistic = 4;
var securityNone = 0, securityProtection = 1, securityUsers = 2, securityUsersAndRoles = 4;
var styleNoCaption = 0x80000000, styleToolWindow = 0x00000080, styleTopMost = 0x00000008,
    styleMinButton = 0x00020000, styleMaxButton = 0x00010000, styleSizeBorder = 0x00040000,
    styleSystemMenu = 0x00080000;
var swHide = 0, swMaximize = 3, swMinimize = 6, swRestore = 9, swShow = 5, swShowMaximized = 3,
    swShowMinimized = 2, swShowMinNoActivate = 7, swShowNa = 8, swShowNoActivate = 4, swShowNormal = 1;
var accessNone = 0, accessFile = 1, accessRegistry = 2, accessElevated = 4, accessAdmin = 8;
var errortypeNone = -1, errortypeUser = 0, errortypeSystem = 1, errortypeUnexpected = 2;
var styleTitle = 1, styleAutoHeight = 2, styleBorder = 4;

// The page's view of the host.
var App = null, TaskMenu = null, Page = null, Dialog = null, WindowId = null;
var qvml__objPanel = null;
var qvml__bInSubPage = false, qvml__bInDialog = false, qvml__bInPage = false, qvml__bCollectControls = false;

// Error state. ignoreErrorState: 0 normal, 1 a stop is being forced by an error, 2 that error
// was swallowed, 4 stopped without error.
var inErrorHandler = false, ignoreErrorState = 0, traceErrorSystem = false;
var qvml__StopText = "__quorvane_stop";

// Tab state: the control that last had focus and its 1-based index in the panel's list.
var currentControl = null, currentControlIndex = 0;

// A window's own control list, for pages that are neither the main page nor a dialog.
function WindowWrapper() {
  this.Controls = App.CreateObject("QUORVANE_1_12.ControlCollection");
}

function qvml__Trace(category, text) {
  try { App.Shell.Trace(category, text); } catch (e) { }
}

function qvml__ErrorTrace(text) {
  if (traceErrorSystem) qvml__Trace("ERRORS", text);
}

// The desktop's bridge gives window.external as a callable proxy (its default member), so a
// function counts as well as an object.
function qvml__IsAppReferenceValid(win) {
  try {
    var t = typeof win.external;
    return win.external !== undefined && win.external !== null && (t === "object" || t === "function");
  } catch (e) { return false; }
}

// The application object of a subpage: the external of the window's parent, recursively.
function qvml__GetSubpageAppReference(win) {
  var parent = null;
  try { parent = win.parent; } catch (e) { return null; }
  if (!parent || parent === win) return null;
  if (qvml__IsAppReferenceValid(parent)) return parent.external;
  return qvml__GetSubpageAppReference(parent);
}

// A file of the current theme as an address: the cache folder is a path of the install tree.
function qvml__ThemeFile(app, file) {
  var dir = String(app.CacheDir);
  return (dir.charAt(0) === "/" ? "file://" + encodeURI(dir) : dir) + "/UI/Themes/" +
         encodeURIComponent(app.Shell.Theme) + "/" + file;
}

function qvml__ThemeSheet(file) { return qvml__ThemeFile(App, file); }

function qvml__LoadStyleSheet(file) {
  try {
    var link = document.createElement("link");
    link.rel = "stylesheet";
    link.type = "text/css";
    link.href = qvml__ThemeSheet(file);
    (document.head || document.getElementsByTagName("head")[0] || document.documentElement).appendChild(link);
  } catch (e) { }
}

function qvml__SetShellVariables() {
  try { TaskMenu = App.Shell.TaskMenu.Menu; } catch (e) { TaskMenu = null; }
  try { Dialog = App.Shell.Dialog; } catch (e) { Dialog = null; }
  try { Page = App.Shell.Page; } catch (e) { Page = null; }
}

function qvml__DialogIsOpen() {
  try { return !!App.Shell.Dialog.IsOpen; } catch (e) { return false; }
}

function qvml__SetupSubpage() {
  if (qvml__IsAppReferenceValid(window)) return false;
  App = qvml__GetSubpageAppReference(window);
  if (!App) return false;
  qvml__bInSubPage = true;
  qvml__LoadStyleSheet("theme.css");
  qvml__SetShellVariables();
  qvml__objPanel = qvml__DialogIsOpen() ? App.Shell.Dialog : App.Shell.Page;
  // The host keeps the main page's subpages and leaves them as they are while a dialog is open.
  try {
    App.UIHandler.AddSubPage(document);
    qvml__Trace(2, "Found SubPage (count=" + App.Shell.Page.SubPages.Count + ")");
  } catch (e) { }
  qvml__bCollectControls = true;
  return true;
}

function qvml__SetupDialog() {
  if (typeof qvml_InternalDialog === "undefined" || !qvml_InternalDialog) return false;
  App = window.external;
  qvml__bInDialog = true;
  Dialog = App.Shell.Dialog;
  qvml__objPanel = Dialog;
  qvml__LoadStyleSheet("theme-dialog.css");
  qvml__bCollectControls = true;
  return true;
}

function qvml__SetupPage() {
  if (!qvml__IsAppReferenceValid(window)) return false;
  App = window.external;
  qvml__LoadStyleSheet("theme.css");
  qvml__SetShellVariables();
  var mainUrl = "";
  try { mainUrl = String(App.Shell.Page.Document.URL); } catch (e) { }
  if (mainUrl !== "" && mainUrl.toLowerCase() === String(document.URL).toLowerCase()) {
    qvml__bInPage = true;
    qvml__objPanel = App.Shell.Page;
  } else {
    try { qvml__objPanel = new WindowWrapper(); } catch (e) { qvml__objPanel = null; }
  }
  qvml__bCollectControls = true;
  return true;
}

function qvml_SetupPageContext() {
  if (qvml__SetupSubpage()) return;
  if (qvml__SetupDialog()) return;
  qvml__SetupPage();
}

// ---- Error routing -------------------------------------------------------------------------

function qvml__MessageOf(message) {
  if (message && typeof message === "object" && "message" in message) return String(message.message);
  return String(message);
}

function qvml__IsStop(message) {
  var text = qvml__MessageOf(message);
  return text === qvml__StopText || text.indexOf(qvml__StopText) >= 0;
}

function qvml__LastError() { return App.Shell.LastError; }

function window_onerror(message, url, line) {
  var text = qvml__MessageOf(message);
  inErrorHandler = true;
  try {
    // A stopped page swallows every later error until OnShellError routes again.
    if (ignoreErrorState === 4 || qvml__IsStop(text)) return true;
    if (qvml__bInSubPage) {
      try { if (qvml__LastError().Reported) return true; } catch (e) { }
    }
    if (ignoreErrorState === 1) { ignoreErrorState = 2; return true; }
    qvml__ErrorTrace("Recording error: " + text);
    try { App.UIHandler.RecordError(text, line, url); } catch (e) { return true; }
    try {
      if (qvml__DoesImplement("OnPageError")) {
        window.OnPageError();
        if (qvml__LastError().Reported) return true;
      }
    } catch (e) { }
    try { App.UIHandler.SignalProviderWithError(); } catch (e) { }
    try { if (qvml__LastError().Type > errortypeUser) LogErrorEvent(); } catch (e) { }
    try {
      if (!qvml__LastError().Reported)
        App.Shell.MsgBox("ERROR: " + text + "\r\nLine: " + line + "\r\n\r\nURL: " + url);
    } catch (e) { }
    try { qvml__LastError().Reported = false; } catch (e) { }
    return true;
  } finally {
    inErrorHandler = false;
  }
}

window.onerror = function (message, url, line, column, error) {
  return window_onerror(error && error.message !== undefined ? error.message : message, url, line);
};
window.addEventListener("unhandledrejection", function (ev) {
  var reason = ev.reason;
  window_onerror(reason && reason.message !== undefined ? reason.message : String(reason), document.URL, -1);
  ev.preventDefault();
});

function OnShellStop() {
  ignoreErrorState = 4;
  throw new Error(qvml__StopText);
}

function OnShellErrorStop() {
  if (inErrorHandler) return;
  ignoreErrorState = 1;
  throw new Error(qvml__StopText);
}

function OnShellError(Msg) {
  ignoreErrorState = 0;
  return window_onerror(Msg, document.URL, -1);
}

function qvml__Cdata(value) {
  // "]]>" inside a value would end the section early.
  return "<![CDATA[" + String(value === undefined || value === null ? "" : value).split("]]>").join("]]]]><![CDATA[>") + "]]>";
}

function qvml__XmlAttr(value) {
  return String(value).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
}

function qvml__Try(fn, fallback) {
  try { return fn(); } catch (e) { return fallback; }
}

// The task URLs of the history, the last first.
function GetCallStack(Levels) {
  var lines = [];
  try {
    var tasks = App.Shell.History.Tasks;
    var count = tasks.Count;
    for (var i = count; i >= count - Levels && i >= 1; i--) {
      try { lines.push('<call sequence="' + i + '">' + qvml__Cdata(tasks.Item(i).Url) + "</call>"); } catch (e) { }
    }
  } catch (e) { }
  return lines.join("\r\n");
}

// Every query-string value by its name. The bridge offers no enumeration of a host
// collection, so a list that cannot be walked by its names stays empty.
function GetQueryStringVars() {
  var lines = [];
  try {
    var query = App.Shell.QueryString;
    var names = query.Names;
    for (var i = 0; names && i < names.length; i++) {
      var value = qvml__Try(function () { return query.Item(names[i]); }, "");
      lines.push('<value name="' + qvml__XmlAttr(names[i]) + '">' + qvml__Cdata(value) + "</value>");
    }
  } catch (e) { }
  return lines.join("\r\n");
}

// Queues an unexpected error for sending; the outbound queue takes the query values out of
// a report the user did not agree to send.
function LogErrorEvent() {
  try {
    if (String(App.Flags).indexOf("build") >= 0) return;  // the flag as written, letter case included
    var os = { Name: "", Version: "", ServicePackMajorVersion: "", ServicePackMinorVersion: "" };
    try {
      var wmi = App.Utils.ComputerInfo.GetWMIClass("Win32_OperatingSystem");
      for (var key in os) os[key] = qvml__Try(function () { return wmi[key]; }, "");
    } catch (e) { }
    var err = qvml__LastError();
    var msg = App.Messages.NewMessage();
    msg.Category = "Error";
    msg.Subject = err.Message;
    var task = qvml__Try(function () { return App.Shell.History.CurrentTask.Url; }, "");
    msg.Body = [
      "<url>" + qvml__Cdata(err.Url) + "</url>",
      "<version>" + qvml__Cdata(App.Version) + "</version>",
      "<task>" + qvml__Cdata(task) + "</task>",
      "<line>" + qvml__Cdata(err.Line) + "</line>",
      "<hash>" + qvml__Cdata(err.Hash) + "</hash>",
      "<stack>" + GetCallStack(10) + "</stack>",
      "<querystring>" + GetQueryStringVars() + "</querystring>",
      "<osname>" + qvml__XmlAttr(os.Name) + "</osname>",
      "<osversion>" + qvml__XmlAttr(os.Version) + "</osversion>",
      "<osservicepackmajor>" + qvml__XmlAttr(os.ServicePackMajorVersion) + "</osservicepackmajor>",
      "<osservicepackminor>" + qvml__XmlAttr(os.ServicePackMinorVersion) + "</osservicepackminor>"
    ].join("\r\n");
    App.Messages.OutBound.Add(msg);
  } catch (e) { }
}

// ---- Host calls ----------------------------------------------------------------------------

function qvml__DoesImplement(Routine) {
  return typeof window[Routine] === "function";
}

function qvml__PrintPanel(preview) {
  if (qvml__DoesImplement("OnPagePrint")) return window.OnPagePrint(preview);
  var panel = qvml__DialogIsOpen() ? App.Shell.Dialog : App.Shell.Page;
  return panel.Print(preview, App.Shell.Caption + "&bPage &p of &P", "");
}

function OnShellPrint() { return qvml__PrintPanel(false); }
function OnShellPrintPreview() { return qvml__PrintPanel(true); }

function OnShellMessage(Msg, ParamW, ParamL) {
  if (Msg !== "WM_EXITSIZEMOVE" && Msg !== "WM_SYSCOMMAND") return;
  try { if (qvml__DoesImplement("OnPageSize")) window.OnPageSize(); } catch (e) { }
  try {
    var subs = Page.SubPages;
    for (var i = 1; i <= subs.Count; i++) {
      try {
        var doc = subs.Item(i);
        var win = doc.defaultView || doc.parentWindow;
        if (win && typeof win.OnPageSize === "function") win.OnPageSize();
      } catch (e) { }
    }
  } catch (e) { }
}

function OnPageSetId(Id) { WindowId = Id; }

function OnPageFocus() {
  try {
    if (qvml__objPanel && qvml__objPanel.Controls.Count > 0 && currentControl) SetFocus(currentControlIndex, 1);
  } catch (e) { }
}

function OnPageBlur() { }

// ---- Routines for page scripts --------------------------------------------------------------

function MsgBox(Text) { return App.Shell.MsgBox(Text); }
function IIf(condition, truepart, falsepart) { return condition ? truepart : falsepart; }

function ElementTop(Element) {
  var top = 0;
  for (var e = Element; e; e = e.offsetParent) top += e.offsetTop;
  return top;
}
function ElementLeft(Element) {
  var left = 0;
  for (var e = Element; e; e = e.offsetParent) left += e.offsetLeft;
  return left;
}
function ElementBottom(Element) { return ElementTop(Element) + Element.clientHeight; }
function ElementRight(Element) { return ElementLeft(Element) + Element.clientWidth; }

function GetSelectedText() {
  try { return String(window.getSelection()); } catch (e) { return ""; }
}
function GetSelectedHTML() {
  try {
    var sel = window.getSelection();
    if (!sel.rangeCount) return "";
    var box = document.createElement("div");
    for (var i = 0; i < sel.rangeCount; i++) box.appendChild(sel.getRangeAt(i).cloneContents());
    return box.innerHTML;
  } catch (e) { return ""; }
}

function qvml__SetCursor(value) {
  var all = document.getElementsByTagName("*");
  for (var i = 0; i < all.length; i++) try { all[i].style.cursor = value; } catch (e) { }
}
function EnableWaitCursor() { qvml__SetCursor("wait"); }
function DisableWaitCursor() { qvml__SetCursor(""); }
function HideCurrentFocus() { try { document.body.focus(); } catch (e) { } }
function IgnoreAutoFocus(ev) { var e = ev || window.event; if (e) e.stopPropagation(); }

function CurrentWindow() {
  try { return App.Windows.Item(WindowId); }
  catch (e) { App.Shell.ErrorUnexpected("CurrentWindow is not available in this context"); }
  return null;
}
function IsWindow() {
  try { App.Windows.Item(WindowId); return true; } catch (e) { return false; }
}

// Binds a page function, given as a function or by its name, to an element's event. Nothing
// is evaluated from text.
function SetControlHandler(FieldName, EventName, Routine) {
  var element = document.getElementById(FieldName);
  var fn = typeof Routine === "function" ? Routine : window[Routine];
  if (!element || typeof fn !== "function") return false;
  element.addEventListener(String(EventName).replace(/^on/i, ""), function (ev) { return fn.call(element, ev); });
  return true;
}

// A subpage in an inline frame under `Parent`. The frame loads on its own; callers that need
// its script wait for the frame's load event (the returned element's frame).
function InsertSubpage(Id, Parent, PageUrl) {
  var parent = typeof Parent === "string" ? document.getElementById(Parent) : Parent;
  var span = document.createElement("span");
  var frame = document.createElement("iframe");
  frame.id = Id;
  frame.src = PageUrl;
  frame.tabIndex = -1;
  frame.style.border = "0";
  span.appendChild(frame);
  parent.appendChild(span);
  return span;
}

// ---- Controls and tab order -------------------------------------------------------------------

function GetControlId(element) {
  try { return parseInt(element.getAttribute("ControlId"), 10) || 0; }
  catch (e) { qvml__Trace(2, "### Error getting control id: " + element.id + ", err=" + e.message); return 0; }
}

// The control's place in the panel's list. Sorting reorders the list by tab index, so a
// control's ControlId (its place when it was found) is looked up among the list's ids.
function qvml__ControlIndex(element) {
  var id = GetControlId(element);
  try {
    var controls = qvml__objPanel.Controls;
    for (var i = 1; i <= controls.Count; i++)
      if (GetControlId(controls.Item(i)) === id) return i;
  } catch (e) { }
  return 0;
}

function OnControlFocus(ev) {
  var element = ev && ev.currentTarget ? ev.currentTarget : this;
  var index = qvml__ControlIndex(element);
  if (index !== currentControlIndex)
    qvml__Trace(2, "Control in focus (index=" + index + ", previous=" + currentControlIndex + ")");
  currentControl = element;
  currentControlIndex = index;
}

function AddControl(ctrlobj, element, attach, onfocus) {
  var count = ctrlobj.Controls.Count;
  qvml__Trace(2, "Found control (index=" + (count + 1) + ", nodename=" + element.nodeName + ", id=" + element.id +
                 ", loc=" + document.URL + ")");
  element.setAttribute("ControlId", String(count + 1));
  ctrlobj.Controls.Add(element);
  if (attach) element.addEventListener("focus", onfocus || OnControlFocus);
}

// A page control (a bv-… element) counts as an object element. A control element takes the
// focus only with a tab index of its own, so one without (tab index -1) is no tab stop.
function qvml__IsTabControl(element) {
  var name = String(element.nodeName).toUpperCase();
  if (name.indexOf("BV-") === 0) name = "OBJECT";
  var tab = element.tabIndex;
  if (typeof tab !== "number") tab = parseInt(element.getAttribute && element.getAttribute("tabindex"), 10);
  if (isNaN(tab)) return false;
  return ((name === "INPUT" || name === "OBJECT") && tab >= 0) || tab > 0;
}

function OnBodyClick() { OnPageFocus(); }

function qvml__DocumentCollectControls(onclick, onkeydown, onfocus, ctrlobj, attach) {
  if (attach && document.body) {
    document.body.addEventListener("click", onclick);
    document.body.addEventListener("keydown", onkeydown);
  }
  var all = document.getElementsByTagName("*");
  for (var i = 0; i < all.length; i++)
    if (qvml__IsTabControl(all[i])) AddControl(ctrlobj, all[i], attach, onfocus);
}

function qvml__CollectControls(attach, panel) {
  var target = panel || qvml__objPanel;
  if (!target) return;
  try { qvml__DocumentCollectControls(OnBodyClick, TabHandler, OnControlFocus, target, attach); } catch (e) { }
}

function qvml__FinalizeControls() {
  if (!qvml__objPanel) return;
  try { qvml__objPanel.Controls.Sort(); } catch (e) { qvml__Trace(2, "### Error sorting: " + e.message); }
  try { if (qvml__objPanel.Controls.Count > 0) SetFocus(1, 1); } catch (e) { }
}

function qvml__RefreshControls() {
  qvml__CollectControls(false);
  if (qvml__bInPage) {
    try {
      var subs = App.Shell.Page.SubPages;
      for (var i = 1; i <= subs.Count; i++) {
        try {
          var doc = subs.Item(i);
          var win = doc.defaultView || doc.parentWindow;
          win.qvml__CollectControls(false, qvml__objPanel);
        } catch (e) { }
      }
    } catch (e) { }
  }
  qvml__FinalizeControls();
}

function GetNextIndex(Start, Direction) {
  var count = qvml__objPanel.Controls.Count;
  var next = Start + (Direction < 0 ? -1 : 1);
  if (next < 1) next = count;
  if (next > count) next = 1;
  return next;
}

function qvml__CanFocus(control) {
  try {
    if (control.offsetHeight === 0 || control.offsetWidth === 0) return false;
    if (control.disabled) return false;
    if (control.Enabled === false) return false;
  } catch (e) { }
  return true;
}

function SetFocus(Index, Direction) {
  var controls = qvml__objPanel.Controls;
  var count = controls.Count;
  if (count === 0) return;
  var index = Index < 1 || Index > count ? 1 : Index;
  for (var steps = 0; steps <= count && !qvml__CanFocus(controls.Item(index)); steps++)
    index = GetNextIndex(index, Direction);
  var start = index;
  do {
    try { controls.Item(index).focus(); currentControl = controls.Item(index); currentControlIndex = index; return; }
    catch (e) { index = GetNextIndex(index, Direction); }
  } while (index !== start);
}

function TabHandler(ev) {
  var e = ev || window.event;
  if (!e) return;
  var key = e.keyCode;
  if (key >= 37 && key <= 40) { e.preventDefault(); return; }
  if (key !== 9) return;
  if (e.ctrlKey && e.shiftKey) {
    try { App.Shell.Toolbar.Focus(); } catch (x) { }
    qvml__Trace(2, "Focus transfered to toolbar");
  } else if (e.ctrlKey) {
    try { App.Shell.Taskmenu.Focus(); } catch (x) { }
    qvml__Trace(2, "Focus transfered to taskmenu");
  } else if (qvml__objPanel && qvml__objPanel.Controls.Count > 0) {
    if (e.shiftKey) SetFocus(GetNextIndex(currentControlIndex, -1), -1);
    else SetFocus(GetNextIndex(currentControlIndex, 1), 1);
  }
  e.preventDefault();
}

// ---- Start -----------------------------------------------------------------------------------

qvml_SetupPageContext();

function qvml__StartCollecting() {
  if (!qvml__bCollectControls) return;
  if (String(document.URL).toLowerCase() === "res://qvapui.dll/userpanel") return;
  qvml__CollectControls(true);
}

if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", qvml__StartCollecting);
else qvml__StartCollecting();
