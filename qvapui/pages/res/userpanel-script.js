// The help panel's script (res://qvapui.dll/userpanel-script): the caption's buttons and
// options menu, the shown help content (kept in the session so it comes back when the panel
// shows again), the search box (the last search is a preference) and the highlighting of the
// searched words in the shown content.
var OPTIONS_CLOSE = 1, OPTIONS_DOCK = 2, OPTIONS_UNDOCK = 3, gPageInitialized = false;

function qvml__Help() { return App.Shell.Help; }
function qvml__HelpEl(id) { return document.getElementById(id); }
function qvml__HelpPicture(name) { return qvml__ThemeFile(App, name); }
// The options menu's control: its element's id names the control among the page's globals.
function qvml__HelpMenu() { return window.HelpOptionsMenu; }

// The docked panel runs this on load, the floating window's page through OnPageInit, which
// the host calls only there; the set-up happens once between them, except that the floating
// window's call wins when its page's load came first.
var qvml__HelpDocked = null;
function qvml__InitHelpPanel(docked) {
  if (gPageInitialized && (docked || qvml__HelpDocked === false)) return;
  gPageInitialized = true;
  qvml__HelpDocked = docked;
  try { qvml__HelpEl("HelpOptionsArrow").src = qvml__HelpPicture("help-options-arrow.gif"); } catch (e) { }
  var menu = qvml__HelpMenu();
  try {
    menu.Reset();
    menu.AppendItem(0, "Hide Help", OPTIONS_CLOSE);
    if (docked) menu.AppendItem(0, "Undock Help", OPTIONS_UNDOCK);
    else menu.AppendItem(0, "Dock Help", OPTIONS_DOCK);
  } catch (e) { }
  setTimeout(CalcSizes, 300);
}
function InitImages() {
  qvml__InitHelpPanel(true);
  qvml__ActivateOnLoad();
}
function OnPageInit() { qvml__InitHelpPanel(false); }

function CalcSizes() {
  try { qvml__HelpEl("txtSearch").style.width = Math.max(0, document.body.clientWidth - 53) + "px"; } catch (e) { }
}

// The page's place on the screen comes from the click (a pane's window.screenX is its
// window's, not the pane's own).
function ShowOptions(ev) {
  var arrow = qvml__HelpEl("HelpOptionsArrow");
  var left = ev ? ev.screenX - ev.clientX : window.screenX, top = ev ? ev.screenY - ev.clientY : window.screenY;
  qvml__HelpMenu().Track(left + ElementRight(arrow), top + ElementBottom(arrow), 8);
}
function HelpOptionsMenu_Click(Id) {
  if (Id === OPTIONS_CLOSE) qvml__Help().Visible = false;
  else if (Id === OPTIONS_DOCK) qvml__Help().Docked = true;
  else if (Id === OPTIONS_UNDOCK) qvml__Help().Docked = false;
}

// The caption's arrows: a theme picture each, a hand over an arrow that leads somewhere.
function qvml__SetHelpButton(el, picture, enable) {
  if (!el) return;
  el.src = qvml__HelpPicture(picture);
  el.style.cursor = enable ? "pointer" : "default";
}
function EnableBackButton(Id, Enable) {
  qvml__SetHelpButton(qvml__HelpEl(Id + "Back"), Enable ? "help-back-normal.gif" : "help-back-disabled.gif", Enable);
}
function EnableFrontButton(Id, Enable) {
  qvml__SetHelpButton(qvml__HelpEl(Id + "Front"), Enable ? "help-forward-normal.gif" : "help-forward-disabled.gif", Enable);
}
// An arrow always asks help to step; with nowhere to go help stays where it is.
function qvml__HelpGo(member) {
  if (member === "GoBack") qvml__Help().GoBack(); else qvml__Help().GoForward();
}

function qvml__HelpMode() { try { return qvml__Help().Mode; } catch (e) { return modeBrowsing; } }
function qvml__SessionGet(name) {
  try { var v = App.Session.Value(name); return v === undefined || v === null ? "" : String(v); } catch (e) { return ""; }
}
function qvml__SessionPut(name, value) { try { App.Session["put:Value"](name, value); } catch (e) { } }

function qvml__ShowLinks() {
  var mode = qvml__HelpMode();
  qvml__HelpEl("contgrey").style.display = mode === modeContents ? "" : "none";
  qvml__HelpEl("contlink").style.display = mode === modeContents ? "none" : "";
  qvml__HelpEl("csgrey").style.display = mode === modeContextSensitive ? "" : "none";
  qvml__HelpEl("cslink").style.display = mode === modeContextSensitive ? "none" : "";
}

// The help query's search words, or none. A search hit opens with them in its id
// ("<key>&q=<words>", the words URI-encoded).
function qvml__HelpQuery() {
  try {
    var items = qvml__Help().QueryString, list = items.Item("q");
    if (list && list.Count > 0) return String(list.Item(1));
    var ids = items.Item("id"), id = ids && ids.Count > 0 ? String(ids.Item(1)) : "", at = id.indexOf("&q=");
    return at < 0 ? "" : decodeURIComponent(id.substr(at + 3));
  } catch (e) { return ""; }
}

function SetUserContents(Id, Contents) {
  try { qvml__HelpEl("HelpContents").scrollTop = 0; } catch (e) { }
  var el = qvml__HelpEl(Id);
  if (!el) return;
  el.innerHTML = Contents;  // help documents are the program's own pages
  qvml__ContentsArrived = true;
  qvml__SessionPut("help-last-contents", Contents);
  qvml__SessionPut("help-last-id", Id);
  qvml__ContentsShown();
  var q = qvml__HelpQuery();
  if (q) qvml__HighlightTerms(q);
  // Selecting moves the focus, which the browser settles with the program: not while the
  // program waits for this call.
  setTimeout(function () { try { qvml__HelpEl("txtSearch").select(); } catch (e) { } }, 0);
}
function GetUserContents(Id) { var el = qvml__HelpEl(Id); return el ? el.innerHTML : ""; }

// Showing again: the context of the current task in that mode, the last search in the box and
// the content that was shown when the panel went.
function OnHelpActivate() {
  if (qvml__HelpMode() === modeContextSensitive) { try { qvml__Help().GoContext(); } catch (e) { } }
  qvml__ShowLastSearch();
  qvml__RestoreContents();
}
// The last search in the box (a kept text with a line break runs at once).
function qvml__ShowLastSearch() {
  var last = "";
  try { last = App.Preferences.Value("help", "help-last-search"); } catch (e) { }
  var box = qvml__HelpEl("txtSearch");
  if (box) { box.value = last === undefined || last === null ? "" : String(last); SearchChanged(); }
}
// With content shown: the tools' links of the mode and the link to more help.
function qvml__ContentsShown() {
  qvml__ShowLinks();
  qvml__HelpEl("FeedbackLinks").style.display = "";
}
// Puts back the content the pane showed last in this session, with the links shown beside it.
function qvml__RestoreContents() {
  var id = qvml__SessionGet("help-last-id"), contents = qvml__SessionGet("help-last-contents");
  var el = id ? qvml__HelpEl(id) : null;
  if (!el || !contents) return;
  el.innerHTML = contents;
  qvml__ContentsShown();
}
// The pane shown before its page was there (reopened at start-up beside the first page, shown
// by a request that came before its page's load, or its page loaded again after its web process
// ended) missed its activation, and the host hands content only to a page it has seen loaded,
// which it may learn a moment after this page's load. So the loaded page activates itself a
// moment later, and asks again, a few times until content arrives, for what the help's mode
// stands for and the host could not hand it: the context help in context mode (the first
// page's own), the table of contents in contents mode when nothing is kept to show. Only the
// help page does: the page of the other place (the floating window's while help is docked,
// loaded beside it and hidden) asks for nothing, as its content would go to the help page.
var kActivateTries = 20, kActivateDelay = 250, qvml__ContentsArrived = false;
function qvml__IsShownHelpPage() {
  try {
    var help = qvml__Help();
    return !!help.Visible && !!help.Docked === (qvml__HelpDocked !== false);
  } catch (e) { return false; }
}
function qvml__ActivateOnLoad() {
  setTimeout(function () {
    if (!qvml__IsShownHelpPage()) return;
    if (qvml__ContentsArrived) qvml__ShowLastSearch(); else OnHelpActivate();
    qvml__AskAgainUntilContents(kActivateTries);
  }, kActivateDelay);
}
function qvml__AskAgainUntilContents(tries) {
  setTimeout(function () {
    if (qvml__ContentsArrived || tries <= 0 || !qvml__IsShownHelpPage()) return;
    try {
      var help = qvml__Help(), mode = qvml__HelpMode();
      if (mode === modeContextSensitive) help.GoContext();
      else if (mode === modeContents && !qvml__SessionGet("help-last-contents")) help.GoContents();
      else return;
    } catch (e) { return; }
    qvml__AskAgainUntilContents(tries - 1);
  }, kActivateDelay);
}
function OnHelpDeactivate() {
  var id = qvml__SessionGet("help-last-id"), el = id ? qvml__HelpEl(id) : null;
  if (el) el.innerHTML = "";
}
function OnPageNavigateAway(Url, Allow) {
  try { qvml__Help().Visible = false; } catch (e) { }
  if (Allow && typeof Allow === "object") Allow.value = false;
  return false;
}

function ShowHelpContents() { qvml__Help().GoContents(); }
function ShowContextSensitive() { qvml__Help().GoContext(); }
function ShowDocument(Id) { qvml__Help().OpenDocumentById(Id); }

function qvml__SearchText() { return qvml__HelpEl("txtSearch").value.replace(/[\r\n]+/g, ""); }
function RunSearch() {
  var box = qvml__HelpEl("txtSearch"), text = qvml__SearchText();
  if (/^\s*$/.test(text)) { try { App.Shell.MsgBeep(); } catch (e) { } return; }
  try { App.Shell.History.CurrentTask.Actions.Add(text, "help-search"); } catch (e) { }
  try { App.Preferences["put:Value"]("help", "help-last-search", text); } catch (e) { }
  qvml__Help().Search(text);
  try { box.focus(); } catch (e) { }
}
function ShowSearchResults() {
  var last;
  try { last = App.Preferences.Value("help", "help-last-search"); } catch (e) { }
  qvml__Help().Search(last === undefined || last === null ? "" : String(last));
}
function SearchKey(ev) {
  if (ev.keyCode === 13) { ev.preventDefault(); RunSearch(); }
}
// A pasted text with line breaks runs as one line.
function SearchChanged() {
  var box = qvml__HelpEl("txtSearch");
  if (!box || !/[\r\n]/.test(box.value)) return;
  box.value = box.value.replace(/[\r\n]+/g, "");
  try { box.select(); } catch (e) { }
  RunSearch();
}

// Every word of the query that is no stop word, marked wherever it stands in the content.
function qvml__HighlightTerms(query) {
  var root = qvml__HelpEl("HelpContents");
  if (!root) return;
  query.split(" ").forEach(function (word) {
    if (!word) return;
    var stop = false;
    try { stop = !!App.Modules.Help.IsStopWord(word); } catch (e) { }
    if (!stop) highlightWord(root, word);
  });
}

// Children first; a text node holding the word (in any letter case), outside an earlier mark,
// becomes the text before it, a mark with the word as written, and the rest, which is searched
// again as the walk goes on.
function highlightWord(node, word) {
  if (!node || !word) return;
  var lower = word.toLowerCase();
  for (var child = node.firstChild; child; child = child.nextSibling) {
    if (child.nodeType === 1) { highlightWord(child, word); continue; }
    if (child.nodeType !== 3) continue;
    var parent = child.parentNode;
    if (parent && /(^|\s)help-search-term(\s|$)/.test(parent.className || "")) continue;
    var text = child.nodeValue, at = text.toLowerCase().indexOf(lower);
    if (at < 0) continue;
    var mark = document.createElement("span");
    mark.className = "help-search-term";
    mark.appendChild(document.createTextNode(text.substr(at, word.length)));
    var after = document.createTextNode(text.substr(at + word.length));
    child.nodeValue = text.substr(0, at);
    parent.insertBefore(mark, child.nextSibling);
    parent.insertBefore(after, mark.nextSibling);
    child = mark;  // the walk goes on with the mark, then the text after it
  }
}

// Shows or hides an item's answer; a newly shown answer below the visible area scrolls into it.
function toggleItem(src) {
  var item = src.children[1];
  if (!item) return;
  var show = item.style.display === "none";
  item.style.display = show ? "" : "none";
  if (!show) return;
  try { App.Shell.DoEvents(); } catch (e) { }
  var content = qvml__HelpEl("HelpContents");
  if (!content) return;
  var bottom = src.offsetTop - content.scrollTop + src.offsetHeight;
  if (bottom > content.clientHeight) content.scrollTop += src.offsetHeight;
}
