// The toolbar page's script (res://qvapui.dll/toolbar-script), shared by TOOLBAR and
// TOOLBAR-EMPTY: the module buttons in order, the rights filter, fitting the buttons into the
// panel's width by each one's own width, the More menu under its button and the keyboard. The ordering and fitting functions are pure,
// so they can be checked without a page.

// Buttons from the collection in reverse order, sorted by Order ascending with -1 after every
// other order; equal orders keep their array order (a stable sort).
function qvml__OrderToolbarButtons(collection) {
  var list = collection.slice().reverse();
  var keyed = list.map(function (b, i) { return { b: b, i: i, o: b.Order === -1 ? Infinity : b.Order }; });
  keyed.sort(function (x, y) { return x.o === y.o ? x.i - y.i : (x.o < y.o ? -1 : 1); });
  return keyed.map(function (k) { return k.b; });
}

// The buttons that show: hidden ones (Order -2) never; under a security model above
// protection only, those whose action the user may run.
function qvml__ShownToolbarButtons(ordered, securityModel, isAllowed) {
  return ordered.filter(function (b) {
    if (b.Order === -2) return false;
    if (securityModel > 1) { try { return !!isAllowed(b.Action); } catch (e) { return false; } }
    return true;
  });
}

// How many module buttons fit side by side in `room` pixels, each as wide as it is
// (`widths`, in order) with a separator of `gap` between two. When not all fit, More takes
// `moreWidth` of the room (and a separator) and the buttons that still fit before it show.
// `total`, when larger than the widths, counts buttons beyond the page's slots: those are
// only ever under More. Answers { visible, more }.
function qvml__ToolbarFit(room, widths, gap, moreWidth, total) {
  function count(space) {
    var used = 0, n = 0;
    for (; n < widths.length; n++) {
      var next = used + (n > 0 ? gap : 0) + widths[n];
      if (next > space) break;
      used = next;
    }
    return n;
  }
  var all = count(room);
  if (all === widths.length && !(total > widths.length)) return { visible: all, more: false };
  return { visible: count(Math.max(0, room - moreWidth - gap)), more: true };
}

var index = 3, currentFocus = 0, gButtons = [], gInitialButtonVisibleCount = 0, gButtonVisibleCount = 0;
// The page's slots for module buttons; a button beyond them is kept off the page, for More.
var qvml__SlotCount = 23, qvml__UnslottedButtons = {};
var qvml__ToolbarMenu = null;

function qvml__Tb(id) { return document.getElementById(id); }
// A module button by its number, in its slot or kept for More.
function qvml__ModuleButton(number) { return qvml__Tb("button" + number) || qvml__UnslottedButtons[number] || null; }
function qvml__TbShellOpen() { try { return !!window.external.Shell.IsOpen; } catch (e) { return false; } }
// The empty toolbar traces nothing; the toolbar its focus walk under TABS:TOOLBAR and focus
// leaving it for another pane under the panes' own category, TABS.
function qvml__ToolbarTrace(category, text) {
  if (window.qvml__EmptyToolbar === true) return;
  try { window.external.Shell.Trace(category, text); } catch (e) { }
}
function qvml__TbTrace(text) { qvml__ToolbarTrace("TABS:TOOLBAR", text); }
function qvml__TabsTrace(text) { qvml__ToolbarTrace("TABS", text); }

function qvml__ThemePicture(name) { return qvml__ThemeFile(window.external, name); }

function qvml__LoadThemePictures() {
  var fixed = [["button0", "back"], ["button1", "forward"], ["button2", "home"], ["help", "help"], ["remdtools", "more"]];
  fixed.forEach(function (f) {
    var button = qvml__Tb(f[0]);
    if (!button) return;
    try {
      button.setAttribute("normal", qvml__ThemePicture(f[1] + "-normal.gif"));
      button.setAttribute("over", qvml__ThemePicture(f[1] + "-over.gif"));
      button.setAttribute("disable", qvml__ThemePicture(f[1] + "-disabled.gif"));
    } catch (e) { }
  });
}

function qvml__ToolbarCollection() {
  var out = [];
  try {
    var buttons = window.external.Shell.Toolbar.Buttons;
    for (var i = 1; i <= buttons.Count; i++) out.push(buttons.Item(i));
  } catch (e) { }
  return out;
}

// A module button: a table whose border cells frame the picture's and the caption's cells.
function qvml__MakeButton(id, tab, title, picture, command) {
  var button = document.createElement("table");
  button.id = id;
  button.className = "toolbar-itemNormal toolbar-button";
  button.tabIndex = tab;
  button.setAttribute("command", command);
  button.setAttribute("btnenabled", "true");
  function cell(row, name) {
    var td = document.createElement("td");
    td.className = "toolbar-user-button-" + name;
    row.appendChild(td);
    return td;
  }
  function row() { var tr = document.createElement("tr"); button.appendChild(tr); return tr; }
  cell(row(), "border-top").colSpan = 4;
  var middle = row();
  cell(middle, "border-left");
  var img = document.createElement("img");
  img.id = id + "img";
  img.className = "toolbar-user-image";
  img.alt = "";
  // A picture that arrives after the buttons were fitted widens its button: fit them again.
  img.addEventListener("load", qvml__RefitToolbar);
  if (picture) img.src = picture; else img.style.display = "none";
  cell(middle, "image").appendChild(img);
  var text = document.createElement("span");
  text.id = id + "txt";
  text.className = "toolbar-itemText";
  text.textContent = title;  // a title is text, never markup
  cell(middle, "text").appendChild(text);
  cell(middle, "border-right");
  cell(row(), "border-bottom").colSpan = 4;
  button.addEventListener("click", function (ev) { MouseClick(button); ev.stopPropagation(); });
  button.addEventListener("mouseover", function () { MouseOver(button); });
  button.addEventListener("mouseout", function () { MouseOut(button); });
  button.addEventListener("focus", function () { Focus(button); });
  button.addEventListener("blur", function () { Blur(button); });
  button.addEventListener("keydown", function (ev) { KeyClick(button, ev); });
  return button;
}

function qvml__RefitToolbar() {
  if (!qvml__EmptyToolbar && gButtons.length > 0 && qvml__TbShellOpen()) ShowTools();
}

// The empty toolbar (no module buttons apply) only takes its pictures, fits and disables the
// navigation; the toolbar waits for an open shell, which loads it again once open.
function InitToolbar() {
  if (qvml__EmptyToolbar) {
    qvml__LoadThemePictures();
    ShowTools();
    DisableBack(); DisableFront(); DisableHome();
    return;
  }
  if (!qvml__TbShellOpen()) return;
  qvml__LoadThemePictures();
  DisableBack(); DisableFront(); DisableHome();
  try { window.external.Execute("*toolbar"); } catch (e) { }
  gButtons = [];
  var model = 0;
  try { model = window.external.Security.SecurityModel; } catch (e) { }
  var shown = qvml__ShownToolbarButtons(qvml__OrderToolbarButtons(qvml__ToolbarCollection()), model,
                                        function (a) { return window.external.Security.IsAllowed(a); });
  shown.forEach(function (b) {
    var slot = qvml__Tb("tb" + (index - 2));
    var made = qvml__MakeButton("button" + index, index, String(b.Title), b.ImageUp, String(b.Action));
    if (slot) {
      slot.textContent = "";
      slot.appendChild(made);
    } else {
      qvml__UnslottedButtons[index] = made;
    }
    made.setAttribute("normal", b.ImageUp); made.setAttribute("over", b.ImageOver);
    made.setAttribute("disable", b.ImageDisabled);
    gButtons.push({ number: index, title: String(b.Title) });
    index++;
  });
  gInitialButtonVisibleCount = gButtons.length;
  ShowTools();
  try { window.external.Shell.Toolbar.Load(""); } catch (e) { }
}

function qvml__ModuleLoaded(name) {
  try { return !!window.external.Modules.IsModuleLoaded(name); } catch (e) { return false; }
}

function qvml__Show(id, show) { var e = qvml__Tb(id); if (e) e.style.display = show ? "" : "none"; }

// Whether the More button shows on the toolbar: when module buttons did not fit.
function qvml__MoreShown(fit, collectionCount) {
  return fit.more && collectionCount > 0;
}

// A number rounded to the nearest whole one, halves to the even one.
function qvml__RoundHalfEven(x) {
  var down = Math.floor(x), rest = x - down;
  if (rest > 0.5) return down + 1;
  if (rest < 0.5) return down;
  return down % 2 === 0 ? down : down + 1;
}

// How many slots the empty toolbar counts as fitting: the width of `tools` less 190, less 150,
// divided by the width of the first slot, rounded (halves to even), not below 0. A first slot
// without width leaves room for every button.
function qvml__EmptyToolbarFits(toolsWidth, slotWidth) {
  if (!(slotWidth > 0)) return Infinity;
  return Math.max(0, qvml__RoundHalfEven((toolsWidth - 190 - 150) / slotWidth));
}

// The room the module buttons have: the page's width less the toolbar's borders and every
// other cell of the buttons' row (Back, Forward, Home, More, Help and their separators), as wide
// as they are with More showing.
function qvml__ButtonRoom(panel) {
  var used = 0, row = panel ? panel.parentNode : null;
  if (row) for (var c = row.firstElementChild; c; c = c.nextElementSibling) if (c !== panel) used += c.offsetWidth;
  ["toolbarBorderLeft", "toolbarBorderRight"].forEach(function (id) { var e = qvml__Tb(id); if (e) used += e.offsetWidth; });
  var width = document.documentElement.clientWidth || window.innerWidth || 0;
  return Math.max(0, width - used - 4);
}

function ShowTools() {
  if (!qvml__TbShellOpen()) return;
  var panel = qvml__Tb("toolspanel"), count = qvml__EmptyToolbar ? 0 : gButtons.length;
  var collectionCount = qvml__ToolbarCollection().length;
  // Every button and More shown once, to take their real widths.
  for (var i = 1; i <= 23; i++) { qvml__Show("tb" + i, i <= count); qvml__Show("tb" + i + "s", i < count); }
  qvml__Show("remdtools", collectionCount > 0);
  // The empty toolbar's slots are measured as it shows them (none), not as a signed-in toolbar
  // left them: a slot still showing a module's button would count too few fitting slots.
  var tools = qvml__Tb("tools"), firstSlot = qvml__Tb("tb1");
  var emptyFits = qvml__EmptyToolbar ? qvml__EmptyToolbarFits(tools ? tools.offsetWidth : 0, firstSlot ? firstSlot.offsetWidth : 0) : 0;
  if (panel) panel.style.width = "";
  var widths = [];
  for (var w = 1; w <= Math.min(count, qvml__SlotCount); w++) widths.push(qvml__Tb("tb" + w).offsetWidth);
  var separator = qvml__Tb("tb1s"), gap = separator && count > 1 ? separator.offsetWidth : 0;
  var moreButton = qvml__Tb("remdtools"), moreWidth = moreButton ? moreButton.offsetWidth : 0;
  var room = qvml__ButtonRoom(panel);
  var fit = qvml__ToolbarFit(room + moreWidth, widths, gap, moreWidth, count);
  gButtonVisibleCount = fit.visible;
  for (var i = 1; i <= 23; i++) {
    var visible = i <= gButtonVisibleCount;
    qvml__Show("tb" + i, visible);
    qvml__Show("tb" + i + "s", visible && i < gButtonVisibleCount);
  }
  // The empty toolbar shows no slot; its More is there when the collection has more buttons
  // than its count of fitting slots.
  var more = qvml__EmptyToolbar ? collectionCount > emptyFits : qvml__MoreShown(fit, collectionCount);
  if (panel) panel.style.width = Math.max(0, room + (more ? 0 : moreWidth)) + "px";
  qvml__Show("remdtools", more);
  EnableButton(qvml__Tb("remdtools"), more);
  if (more && gButtonVisibleCount > 0) qvml__Show("tb" + gButtonVisibleCount + "s", true);
  var help = qvml__ModuleLoaded("help");
  qvml__Show("helptools", help);
  EnableButton(qvml__Tb("help"), help);
  if (!help) try { window.external.Shell.UserPanel.Visible = false; } catch (e) { }
  qvml__Show("homecell", qvml__HasHome());
  if (!qvml__EmptyToolbar)
    qvml__TbTrace(qvml__ToolbarLayout(window.innerWidth, gButtons, gButtonVisibleCount, more, qvml__Centre));
}

// The middle of an element in the page, "x,y" (nothing for a hidden one).
function qvml__Centre(id) {
  var e = qvml__Tb(id);
  if (!e || e.offsetWidth === 0) return "";
  return Math.round(ElementLeft(e) + e.offsetWidth / 2) + "," + Math.round(ElementTop(e) + e.offsetHeight / 2);
}

// The fitted toolbar as one trace line, for whoever drives the program from outside: the
// page's width, each visible module button as "Title=x,y" (its middle in the page), then
// "More=x,y" and the titles under More when it shows:
// "Toolbar layout (760 wide)|Donors=120,16|More=300,16|Mailings|Settings".
function qvml__ToolbarLayout(width, buttons, visibleCount, more, centre) {
  var fields = ["Toolbar layout (" + Math.round(width) + " wide)"];
  buttons.forEach(function (b, i) {
    if (i < visibleCount) fields.push(b.title + "=" + centre("button" + b.number));
  });
  if (more) {
    fields.push("More=" + centre("remdtools"));
    buttons.slice(visibleCount).forEach(function (b) { fields.push(b.title); });
  }
  return fields.join("|");
}

function qvml__ButtonEnabled(btn) { return btn && btn.getAttribute("btnenabled") === "true"; }

function EnableButton(btn, enable) {
  if (!btn) return;
  var text = qvml__Tb(btn.id + "txt"), img = qvml__Tb(btn.id + "img");
  if (enable) {
    if (qvml__ButtonEnabled(btn)) return;  // an enabled button keeps its picture and caption as they are
    btn.setAttribute("btnenabled", "true");
    if (img && btn.getAttribute("normal")) img.src = btn.getAttribute("normal");
    if (text) text.className = "toolbar-itemText";
  } else {
    btn.setAttribute("btnenabled", "false");
    if (img && btn.getAttribute("disable")) img.src = btn.getAttribute("disable");
    if (text) text.className = "toolbar-itemTextDisable";
    btn.className = "toolbar-itemNormal toolbar-button";
  }
}

function EnableBack() { EnableButton(qvml__Tb("button0"), true); }
function EnableFront() { EnableButton(qvml__Tb("button1"), true); }
// Home is the start page module's: without it there is no Home button.
function qvml__HasHome() { return qvml__ModuleLoaded("startpage"); }
function EnableHome() { if (qvml__HasHome() && !qvml__EmptyToolbar) EnableButton(qvml__Tb("button2"), true); }
function DisableBack() { EnableButton(qvml__Tb("button0"), false); }
function DisableFront() { EnableButton(qvml__Tb("button1"), false); }
function DisableHome() { EnableButton(qvml__Tb("button2"), false); }

function MouseOver(btn) {
  if (!qvml__ButtonEnabled(btn)) return;
  if (btn.className.indexOf("toolbar-itemFocus") < 0) btn.className = "toolbar-itemHilite toolbar-button";
  var img = qvml__Tb(btn.id + "img"), text = qvml__Tb(btn.id + "txt");
  if (img && btn.getAttribute("over")) img.src = btn.getAttribute("over");
  if (text) text.className = "toolbar-itemTextHilite";
}
// A disabled button keeps its disabled picture and caption when the pointer leaves it.
function MouseOut(btn) {
  if (!qvml__ButtonEnabled(btn)) return;
  if (btn.className.indexOf("toolbar-itemFocus") < 0) btn.className = "toolbar-itemNormal toolbar-button";
  var img = qvml__Tb(btn.id + "img"), text = qvml__Tb(btn.id + "txt");
  if (img && btn.getAttribute("normal")) img.src = btn.getAttribute("normal");
  if (text) text.className = "toolbar-itemText";
}
function Focus(btn) { btn.className = "toolbar-itemFocus toolbar-button"; currentFocus = btn.tabIndex; }
function Blur(btn) { btn.className = "toolbar-itemNormal toolbar-button"; }

function MouseClick(btn) {
  if (!qvml__ButtonEnabled(btn)) return;
  currentFocus = btn.tabIndex;
  try { document.body.focus(); } catch (e) { }
  OnPageBlur();
  window.external.Shell.Navigate(btn.getAttribute("command"));
}

function GoBack() { if (qvml__ButtonEnabled(qvml__Tb("button0"))) window.external.Shell.History.GoBack(); }
function GoForward() { if (qvml__ButtonEnabled(qvml__Tb("button1"))) window.external.Shell.History.GoForward(); }
function GoHome() { if (qvml__ButtonEnabled(qvml__Tb("button2"))) window.external.Shell.History.GoHome(); }
function ToggleHelp() {
  if (!qvml__ButtonEnabled(qvml__Tb("help"))) return;
  var help = window.external.Shell.Help;
  help.Visible = !help.Visible;
}

// The fixed buttons run their own routine; module buttons navigate.
var qvml__FixedCommands = { button0: GoBack, button1: GoForward, button2: GoHome, help: ToggleHelp,
                            remdtools: function () { ShowMoreMenu(qvml__Tb("remdtools")); } };

function KeyClick(btn, ev) {
  if (ev.keyCode === 32 || ev.keyCode === 13) {
    if (qvml__FixedCommands[btn.id]) qvml__FixedCommands[btn.id](); else MouseClick(btn);
  }
  ev.preventDefault();
}

// The More menu lists the module buttons that did not fit, by button number; the empty
// toolbar's lists every button of the collection in collection order, numbered from 3 (its
// position + 2), and a choice clicks only a button the page has.
function qvml__MoreMenuItems() {
  if (qvml__EmptyToolbar)
    return qvml__ToolbarCollection().map(function (b, i) { return { title: String(b.Title), id: i + 3 }; });
  return gButtons.slice(gButtonVisibleCount).map(function (b) { return { title: b.title, id: b.number }; });
}

// Where the page's top left corner is on the screen: a pane's window.screenX and screenY are
// its window's, not the pane's own, so the pointer's last event tells (its screen place less
// its place in the page); before any, the window's corner.
var qvml__PageOrigin = null;
function qvml__NotePageOrigin(ev) {
  if (ev && typeof ev.screenX === "number" && typeof ev.clientX === "number")
    qvml__PageOrigin = { x: ev.screenX - ev.clientX, y: ev.screenY - ev.clientY };
}
if (document.addEventListener) {
  document.addEventListener("mousemove", qvml__NotePageOrigin, true);
  document.addEventListener("mousedown", qvml__NotePageOrigin, true);
}

// The More menu's place on the screen: at its button's bottom, from the button's left edge.
function qvml__MoreMenuPlace(origin, left, bottom) { return { x: origin.x + left, y: origin.y + bottom }; }

function ShowMoreMenu(src, ev) {
  var menu = window.menuMore;  // the element's control, a page global by its id
  if (!menu || !menu.Reset) return;
  menu.Reset();
  qvml__MoreMenuItems().forEach(function (item) { menu.AppendItem(0, item.title, item.id); });
  qvml__NotePageOrigin(ev);
  var origin = qvml__PageOrigin || { x: window.screenX, y: window.screenY };
  var at = qvml__MoreMenuPlace(origin, ElementLeft(src), ElementBottom(src));
  menu.Track(at.x, at.y);
}

function MenuMore_Click(Id) {
  if (Id > 0) { var b = qvml__ModuleButton(Id); if (b) MouseClick(b); }
}
// The menu's choice reaches the page as "<element id>_Click", and script names keep their case.
var menuMore_Click = MenuMore_Click;

// Walks the buttons from the focused one (the shared walk of focus-walk.js).
function ShowCurrentFocus(Direction, TryCurrent) {
  return qvml__WalkFocus(currentFocus, Direction < 0 ? -1 : 1, index, TryCurrent, function (n) {
    var b = qvml__Tb(n === 0 ? "button0" : "button" + n);
    if (!(qvml__ButtonEnabled(b) && b.offsetWidth !== 0)) return false;
    currentFocus = n;
    b.focus();
    qvml__TbTrace("Focus on button " + n);
    return true;
  });
}

function HideCurrentFocus() { try { document.body.focus(); } catch (e) { } }
function OnPageFocus() { ShowCurrentFocus(1, true); }
function OnPageBlur() { HideCurrentFocus(); }

function FormTabHandler(ev) {
  try {
    var k = ev.keyCode;
    if (k === 9 && ev.ctrlKey && ev.shiftKey) {
      document.body.focus(); window.external.Shell.Taskmenu.Focus();
      qvml__TabsTrace("Focus transfered to taskmenu"); ev.preventDefault();
    } else if (k === 9 && ev.ctrlKey) {
      document.body.focus(); window.external.Shell.Panel.Focus();
      qvml__TabsTrace("Focus transfered to main panel"); ev.preventDefault();
    } else if ((k === 9 && !ev.shiftKey) || k === 39 || k === 40) {
      if (ShowCurrentFocus(1, false)) ev.preventDefault();
    } else if (k === 9 || k === 37 || k === 38) {
      if (ShowCurrentFocus(-1, false)) ev.preventDefault();
    }
  } catch (e) { }
}

// A script error of the toolbar goes to the main page's error router; while the main page
// cannot take it (no page of its own yet), the page library's router of this page has it.
window.onerror = function (message, url, line, column, error) {
  var text = error && error.message !== undefined ? error.message : message;
  try {
    window.external.Shell.Panel.Script.window_onerror(text, url, line);
    return true;
  } catch (e) {
    return typeof window_onerror === "function" ? window_onerror(text, url, line) : true;
  }
};
