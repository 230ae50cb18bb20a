// The task menu page's script (res://qvapui.dll/taskmenu-script): the writers that module
// pages call to build a task-menu definition (XML), a small reader of that XML, the renderer
// that turns it into HTML, and choosing items. Every title, command and operation is escaped
// as XML by the writers, and again as HTML when it is rendered; a text item is HTML already
// and is rendered as written. A chosen
// command is a navigation or a call of a named function with literal arguments; no text from
// the definition is ever evaluated as script.

var menuDef = "", menus = [], menucount = 0, index = 0, ItemCount = 0, sectionIndex = 0, currentFocus = -1;
var activeSectionIndex = "", qvml__HeaderStyleSet = false, qvml__HeaderSavedStyle = "";
var qvml__NL = "\r\n";

function qvml__EscapeXml(value) {
  return String(value === undefined || value === null ? "" : value)
      .replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
      .replace(/"/g, "&quot;").replace(/'/g, "&apos;");
}
var qvml__EscapeHtml = qvml__EscapeXml;

function qvml__Cdata(value) {
  return "<![CDATA[" + String(value === undefined || value === null ? "" : value).split("]]>").join("]]]]><![CDATA[>") + "]]>";
}

function qvml__Attrs(pairs) {
  var out = "";
  for (var i = 0; i < pairs.length; i += 2) out += " " + pairs[i] + '="' + qvml__EscapeXml(pairs[i + 1]) + '"';
  return out;
}

function qvml__Bool(v) { return v === true || v === -1 || String(v).toLowerCase() === "true" ? "true" : "false"; }
function qvml__Opt(v) { return v === undefined || v === null ? "" : v; }

// ---- Writers ---------------------------------------------------------------------------------

function BEGIN_TASKMENU(Offset) {
  try { ResetHeader(); } catch (e) { }
  index = 0;
  currentFocus = -1;
  menuDef = '<taskmenu offset="0">' + qvml__NL;
}
function BEGIN_TASKMENU_SECTION(Title, Expandable, Operation) {
  menuDef += "<section" + qvml__Attrs(["title", Title, "expandable", qvml__Bool(Expandable), "operation", qvml__Opt(Operation)]) + ">" + qvml__NL;
}
function END_TASKMENU_SECTION() { menuDef += "</section>" + qvml__NL; }
function BEGIN_TASKMENU_BANNER(Operation) { menuDef += "<banner" + qvml__Attrs(["operation", qvml__Opt(Operation)]) + ">" + qvml__NL; }
function END_TASKMENU_BANNER() { menuDef += "</banner>" + qvml__NL; }
function qvml__WriteItem(type, Title, Command, Operation, Selected, menu) {
  var pairs = ["type", type, "title", Title, "command", qvml__Opt(Command), "selected", qvml__Bool(Selected), "id", ""];
  if (menu !== undefined) pairs.push("menu", menu);
  pairs.push("operation", qvml__Opt(Operation));
  menuDef += "<item" + qvml__Attrs(pairs) + "/>" + qvml__NL;
  index++;
}
function TASKMENU_LINK(Title, Task, Operation, Selected) { qvml__WriteItem("link", Title, Task, Operation, Selected); }
function TASKMENU_CALL(Title, Routine, Operation, Selected) { qvml__WriteItem("call", Title, Routine, Operation, Selected); }
function TASKMENU_DROPDOWN(Title, Menu, Operation) {
  menus[menucount] = Menu;
  qvml__WriteItem("menu", Title, "", Operation, false, menucount);
  menucount++;
}
function TASKMENU_TEXT(Comment, Operation) {
  menuDef += '<item type="text"' + qvml__Attrs(["operation", qvml__Opt(Operation)]) + ">" + qvml__Cdata(Comment) + "</item>" + qvml__NL;
}
function TASKMENU_SPACER(Height, Operation) {
  // The height as the caller gave it; the renderer draws it as a number of pixels.
  menuDef += "<spacer" + qvml__Attrs(["height", qvml__Opt(Height), "operation", qvml__Opt(Operation)]) + "/>" + qvml__NL;
}
function END_TASKMENU(fireEvents) {
  menuDef += "</taskmenu>" + qvml__NL;
  renderMenu(fireEvents === undefined ? true : !!fireEvents);
  qvml__HeaderStyleSet = false;
  ItemCount = index;
}
function NONE() { BEGIN_TASKMENU(0); TASKMENU_SPACER(0); END_TASKMENU(); }
function CLEAR_TASKMENU() { try { BEGIN_TASKMENU(0); TASKMENU_SPACER(0); END_TASKMENU(false); } catch (e) { } }
function getDropdownMenu(Index) { return menus[Index]; }
function UpdateScript() { location.reload(); }

// ---- Reading the definition ----------------------------------------------------------------

function qvml__Unescape(text) {
  return text.replace(/&(#x[0-9a-fA-F]+|#[0-9]+|amp|lt|gt|quot|apos);/g, function (m, e) {
    switch (e) {
      case "amp": return "&"; case "lt": return "<"; case "gt": return ">";
      case "quot": return '"'; case "apos": return "'";
    }
    var code = e.charAt(1) === "x" ? parseInt(e.substr(2), 16) : parseInt(e.substr(1), 10);
    return String.fromCodePoint(code);
  });
}

// A reader for the definition's XML: elements, attributes, CDATA, text and comments. Throws
// an Error with the reason for text that is not well formed.
function qvml__ParseXml(text) {
  var pos = 0, root = { name: "#root", attrs: {}, children: [], text: "" }, stack = [root];
  function fail(reason) { throw new Error(reason + " at " + pos); }
  while (pos < text.length) {
    var lt = text.indexOf("<", pos);
    var chunk = lt < 0 ? text.substr(pos) : text.substring(pos, lt);
    if (chunk.indexOf("&") >= 0 && /&(?!(#x[0-9a-fA-F]+|#[0-9]+|amp|lt|gt|quot|apos);)/.test(chunk)) fail("invalid entity");
    if (/\S/.test(chunk)) stack[stack.length - 1].text += qvml__Unescape(chunk);
    if (lt < 0) break;
    pos = lt;
    if (text.startsWith("<![CDATA[", pos)) {
      var end = text.indexOf("]]>", pos);
      if (end < 0) fail("unterminated CDATA section");
      stack[stack.length - 1].text += text.substring(pos + 9, end);
      pos = end + 3;
    } else if (text.startsWith("<!--", pos)) {
      var cend = text.indexOf("-->", pos);
      if (cend < 0) fail("unterminated comment");
      pos = cend + 3;
    } else if (text.startsWith("<?", pos)) {
      var pend = text.indexOf("?>", pos);
      if (pend < 0) fail("unterminated declaration");
      pos = pend + 2;
    } else if (text.charAt(pos + 1) === "/") {
      var m = /^<\/([A-Za-z_][\w.-]*)\s*>/.exec(text.substr(pos));
      if (!m) fail("malformed end tag");
      var open = stack.pop();
      if (open === root || open.name !== m[1]) fail("end tag " + m[1] + " does not match");
      pos += m[0].length;
    } else {
      var tag = /^<([A-Za-z_][\w.-]*)((?:\s+[A-Za-z_][\w.:-]*\s*=\s*(?:"[^"<]*"|'[^'<]*'))*)\s*(\/?)>/.exec(text.substr(pos));
      if (!tag) fail("malformed start tag");
      var el = { name: tag[1], attrs: {}, children: [], text: "" };
      var re = /([A-Za-z_][\w.:-]*)\s*=\s*("([^"]*)"|'([^']*)')/g, a;
      while ((a = re.exec(tag[2]))) {
        var raw = a[3] !== undefined ? a[3] : a[4];
        if (/&(?!(#x[0-9a-fA-F]+|#[0-9]+|amp|lt|gt|quot|apos);)/.test(raw)) fail("invalid entity in attribute " + a[1]);
        el.attrs[a[1]] = qvml__Unescape(raw);
      }
      stack[stack.length - 1].children.push(el);
      if (!tag[3]) stack.push(el);
      pos += tag[0].length;
    }
  }
  if (stack.length !== 1) fail("element " + stack[stack.length - 1].name + " is not closed");
  if (root.children.length !== 1) fail("one root element expected");
  return root.children[0];
}

// ---- Rendering -------------------------------------------------------------------------------

function qvml__Allowed(el, isAllowed) {
  var op = el.attrs.operation || "";
  if (op === "") return true;
  try { return !!isAllowed(op); } catch (e) { return false; }
}

function qvml__CountItems(el, isAllowed) {
  var n = 0;
  el.children.forEach(function (c) {
    if (!qvml__Allowed(c, isAllowed)) return;
    if (c.name === "item") n++;
    else if (c.name === "section" || c.name === "banner") n += qvml__CountItems(c, isAllowed);
  });
  return n;
}

// The menu's HTML; state.index counts the link, call and menu items rendered.
function qvml__RenderChildren(el, state, inSection, expanded, depth) {
  var html = "";
  el.children.forEach(function (c) { html += qvml__RenderElement(c, state, inSection, expanded, depth); });
  return html;
}

function qvml__Suffix(expanded) { return expanded ? "-expander" : ""; }

// What an item runs, as the modules see it in the current item's Command: a link navigates to
// its task; a call is trimmed, runs on the application object when it begins with "App." and
// otherwise as a routine of the main page's script.
var qvml__NavigatePrefix = "window.external.Shell.Navigate('", qvml__PagePrefix = "window.external.Shell.Panel.Script.";
function qvml__ItemCommand(type, command) {
  var text = String(command === undefined || command === null ? "" : command);
  if (type === "link") return qvml__NavigatePrefix + text + "')";
  text = text.trim();
  if (text === "" || text.indexOf("App.") === 0) return text;
  return qvml__PagePrefix + text;
}

function qvml__RenderItem(el, state, inSection, expanded) {
  var type = el.attrs.type || "", sx = qvml__Suffix(expanded);
  var title = qvml__EscapeHtml(el.attrs.title || "");
  if (type === "text") {
    // A text item is the writer's own HTML; whoever puts data in it escapes that data.
    var cell = '<td colspan="2" class="taskmenu-text' + sx + '">' + el.text + "</td>";
    return inSection ? "<tr>" + cell + "</tr>" : '<table width="100%"><tr>' + cell + "</tr></table>";
  }
  if (type !== "link" && type !== "call" && type !== "menu") return "";
  var n = state.index++;
  var handlers = ' onmouseover="MouseOver(this, ' + expanded + ')" onmouseout="MouseOut(this, ' + expanded +
                 ')" onblur="Blur(this, ' + expanded + ')" onfocus="Focus(this, ' + expanded + ')"';
  var common = ' id="menuitem' + n + '" itemid="' + qvml__EscapeHtml(el.attrs.id || "") + '"';
  var row;
  if (type === "menu") {
    var menu = parseInt(el.attrs.menu, 10) || 0;
    row = '<td colspan="2"><table height="18" width="100%" class="taskmenu-itemNormal' + sx + '"' + common +
          ' tabindex="' + n + '" btnenabled="true" menu="' + menu +
          '" onclick="DropdownMouseClick(this, ' + menu + ')" onkeydown="DropdownKeyClick(this, event); MouseOut(this, ' + expanded + ')"' +
          handlers +
          '><tr><td>' + title + '</td><td align="right"><img src="res://qvapui.dll/GIF/MENUARROW" alt=""></td></tr></table></td>';
  } else if (el.attrs.selected === "true") {
    row = '<td colspan="2" height="18" class="taskmenu-itemSelect' + sx + '"' + common + ' btnenabled="false">' + title + "</td>";
  } else {
    row = '<td colspan="2" height="18" class="taskmenu-itemNormal' + sx + '"' + common + ' tabindex="' + n +
          '" btnenabled="true" command="' + qvml__EscapeHtml(qvml__ItemCommand(type, el.attrs.command)) +
          '" onclick="MouseClick(this, event)" onkeydown="KeyClick(this, event)"' + handlers + ">" + title + "</td>";
  }
  return "<tr>" + row + "</tr>";
}

function qvml__RenderElement(el, state, inSection, expanded, depth) {
  if (!qvml__Allowed(el, state.isAllowed)) return "";
  switch (el.name) {
    case "item": return qvml__RenderItem(el, state, inSection, expanded);
    case "spacer": {
      var h = parseInt(el.attrs.height, 10) || 0;
      return inSection ? '<tr><td colspan="2" height="' + h + '">&nbsp;</td></tr>'
                       : '<table width="100%"><tr><td height="' + h + '"></td></tr></table>';
    }
    case "banner":
      // A banner's own items are never drawn expanded, even in an expanded section.
      return '<table width="100%"><tr><td><table width="100%" class="taskmenu-banner' + qvml__Suffix(expanded) + '">' +
             qvml__RenderChildren(el, state, true, false, depth) + "</table></td></tr></table>";
    case "section": {
      if (qvml__CountItems(el, state.isAllowed) === 0) return "";
      var sub = depth > 0 ? "sub" : "";
      var title = qvml__EscapeHtml(el.attrs.title || "");
      var expandable = el.attrs.expandable === "true";
      var body, heading, sn = -1;
      if (expandable) {
        sn = sectionIndex++;
        heading = '<tr><td colspan="2" id="section_h' + sn + '" class="taskmenu-heading-collapsed">' + title + "</td></tr>";
        body = '<tr style="display:none"><td colspan="2"><div id="section' + sn + '" style="overflow:hidden; height:1px">' +
               '<div id="section_c' + sn + '" class="taskmenu-expander-content"><table width="100%">' +
               qvml__RenderChildren(el, state, true, true, depth + 1) + "</table></div></div></td></tr>";
      } else {
        heading = '<tr><td colspan="2" class="taskmenu-' + sub + 'heading">' + title + "</td></tr>";
        body = qvml__RenderChildren(el, state, true, expanded, depth + 1);
      }
      var html = '<table width="100%"><tr><td class="taskmenu-leftgutter"></td><td align="right">' +
                 '<div class="taskmenu-' + sub + 'section-top"></div><table width="100%" class="taskmenu-' + sub + 'section">' +
                 heading + body + '</table><div class="taskmenu-' + sub + 'section-bottom"></div></td>' +
                 '<td class="taskmenu-rightgutter"></td></tr></table>';
      // The section's own number: expandable sections inside it have taken the later ones.
      if (expandable) html = '<div class="taskmenu-expander" onmouseover="MouseOverSection(' + sn +
                             ')" onmouseout="MouseOutSection(this)">' + html + "</div>";
      if (depth > 0) html = '<tr><td colspan="2">' + html + "</td></tr>";
      return html;
    }
    default: return "";
  }
}

// The definition as HTML; a definition that is not well formed throws with its reason.
function qvml__RenderTaskMenu(xml, isAllowed) {
  var root = qvml__ParseXml(xml);
  if (root.name !== "taskmenu") throw new Error("the root element is not taskmenu");
  var state = { index: 0, isAllowed: isAllowed };
  var html = "";
  var offset = parseInt(root.attrs.offset, 10) || 0;
  if (offset > 0) html += '<table width="100%"><tr><td height="' + offset + '"></td></tr></table>';
  html += qvml__RenderChildren(root, state, false, false, 0);
  return { html: html, items: state.index };
}

// A script error of this page: a message box with the message, the address and the line,
// under the page's own title (the shell's message box takes the text and the title).
function qvml__ShowPageError(message, url, line) {
  try { window.external.Shell.MsgBox(message + ", " + url + ", " + line, "Application Menu Error"); } catch (e) { }
  return true;
}

function qvml__MainPageError(text) {
  try {
    var url = window.external.Shell.Page.Document.URL;
    window.external.Shell.Panel.Script.window_onerror(text, url, -1);
  } catch (e) { try { window.external.Shell.Trace(2, text); } catch (x) { } }
}

function renderMenu(fireEvents) {
  var shellMenu = null;
  try { shellMenu = window.external.Shell.Taskmenu; } catch (e) { }
  var before = menuDef;
  try {
    if (shellMenu) {
      shellMenu.Xml = menuDef;
      if (fireEvents) window.external.Execute("*taskmenu");
      menuDef = String(shellMenu.Xml);
    }
  } catch (e) {
    menuDef = before;
    try { shellMenu.Xml = menuDef; } catch (x) { }
  }
  var rendered;
  try {
    rendered = qvml__RenderTaskMenu(menuDef, function (op) { return window.external.Security.IsAllowed(op); });
  } catch (e) {
    qvml__MainPageError("taskmenu is invalid: " + e.message);
    return;
  }
  var middle = document.getElementById("taskmenumiddle");
  if (middle) middle.innerHTML = rendered.html;
  index = rendered.items;
}

// ---- Running a chosen command ----------------------------------------------------------------

// "Name", "Name(arg, …)" or "App.Member.Name(arg, …)", the arguments literal strings (single
// or double quotes), numbers, true, false or null. Anything else is refused.
function qvml__ParseCall(text) {
  var m = /^\s*([A-Za-z_$][\w$]*(?:\.[A-Za-z_$][\w$]*)*)\s*(?:\(([\s\S]*)\))?\s*;?\s*$/.exec(String(text));
  if (!m) throw new Error("not a routine call: " + text);
  var args = [], s = m[2] || "", i = 0;
  function skip() { while (i < s.length && /\s/.test(s.charAt(i))) i++; }
  skip();
  while (i < s.length) {
    var c = s.charAt(i), lit;
    if (c === '"' || c === "'") {
      var j = i + 1, out = "";
      while (j < s.length && s.charAt(j) !== c) {
        if (s.charAt(j) === "\\" && j + 1 < s.length) { j++; out += s.charAt(j) === "n" ? "\n" : s.charAt(j); }
        else out += s.charAt(j);
        j++;
      }
      if (j >= s.length) throw new Error("unterminated string in: " + text);
      lit = out; i = j + 1;
    } else {
      var w = /^(-?\d+(?:\.\d+)?|true|false|null)/.exec(s.substr(i));
      if (!w) throw new Error("not a literal argument in: " + text);
      lit = w[1] === "true" ? true : w[1] === "false" ? false : w[1] === "null" ? null : Number(w[1]);
      i += w[1].length;
    }
    args.push(lit);
    skip();
    if (i < s.length) { if (s.charAt(i) !== ",") throw new Error("expected a comma in: " + text); i++; skip(); }
  }
  return { path: m[1].split("."), args: args };
}

// Calls the named routine: App.… members of the application object, any other name a routine
// of the main page's script.
function qvml__RunCall(text, app, pageScript) {
  var call = qvml__ParseCall(text);
  var target, path = call.path;
  if (path[0] === "App") { target = app; path = path.slice(1); } else target = pageScript;
  if (path.length === 0) throw new Error("not a routine call: " + text);
  for (var i = 0; i < path.length - 1; i++) target = target[path[i]];
  var name = path[path.length - 1];
  return target[name].apply(target, call.args);
}

// Runs an item's command (qvml__ItemCommand's forms, or what a module made of it): a navigation
// takes the task between its quotes as it stands; a routine of the main page's script or of the
// application object is called with its literal arguments.
function qvml__RunItem(command) {
  var text = String(command === undefined || command === null ? "" : command).trim();
  if (text === "") return;
  var nav = /^window\.external\.Shell\.Navigate\('([\s\S]*)'\)\s*;?$/.exec(text);
  if (nav) { window.external.Shell.Navigate(nav[1]); return; }
  if (text.indexOf(qvml__PagePrefix) === 0) text = text.substr(qvml__PagePrefix.length);
  else if (text.indexOf("window.external.") === 0) text = "App." + text.substr("window.external.".length);
  qvml__RunCall(text, window.external, window.external.Shell.Panel.Script);
}

function MouseClick(item, ev) {
  if (ev) ev.stopPropagation();
  if (item.getAttribute("btnenabled") !== "true") return;
  currentFocus = item.tabIndex;
  try { document.body.focus(); } catch (e) { }
  try { window.external.Shell.Toolbar.Script.OnPageBlur(); } catch (e) { }
  var title = item.textContent, command = item.getAttribute("command") || "";
  var current = null;
  try {
    current = window.external.Shell.Taskmenu.CurrentItem;
    current.Canceled = false;
    current.Title = title;
    current.Id = item.getAttribute("itemid") || "";
    current.Command = command;
    window.external.Execute("*taskmenu-item");
    if (current.Canceled) return;
    command = String(current.Command);
  } catch (e) { if (current && qvml__Try(function () { return current.Canceled; })) return; }
  finally { if (current) try { current.Title = ""; current.Id = ""; current.Command = ""; } catch (x) { } }
  setTimeout(function () {
    try { qvml__RunItem(command); }
    catch (e) { qvml__MainPageError("Error calling menu item '" + title + "'. " + e.message); }
  }, 1);
}

// Runs the command of item menuitem<ItemIndex> a moment later, as a click would but without
// asking the modules first.
function ChooseItem(ItemIndex) {
  var item = document.getElementById("menuitem" + ItemIndex);
  if (!item) return;
  var command = item.getAttribute("command") || "";
  setTimeout(function () { qvml__RunItem(command); }, 1);
}

function qvml__Try(fn) { try { return fn(); } catch (e) { return undefined; } }

function KeyClick(item, ev) {
  if (ev.keyCode === 32 || ev.keyCode === 13) MouseClick(item);
  ev.preventDefault();
}

function getElementPageBottom(el) {
  var bottom = el.clientHeight;
  for (var e = el; e; e = e.offsetParent) bottom += e.offsetTop;
  return bottom;
}

function DropdownMouseClick(item, menuindex) {
  if (item.getAttribute("btnenabled") !== "true") return;
  currentFocus = item.tabIndex;
  try { document.body.focus(); } catch (e) { }
  try { window.external.Shell.Toolbar.Script.OnPageBlur(); } catch (e) { }
  var menu = menus[menuindex === undefined ? parseInt(item.getAttribute("menu"), 10) || 0 : menuindex];
  var table = document.getElementById("tasktable");
  setTimeout(function () {
    try { menu.Track(window.screenX + table.offsetWidth - 5, window.screenY + getElementPageBottom(item) - 18); } catch (e) { }
  }, 1);
}
function DropdownKeyClick(item, ev) {
  if (ev.keyCode === 32 || ev.keyCode === 13) DropdownMouseClick(item);
  ev.preventDefault();
}

// ---- Hover, focus and sections -----------------------------------------------------------

function qvml__ItemClass(item, base, expanded) { item.className = base + (expanded ? "-expander" : ""); }
function qvml__IsFocused(item) { return item.className.indexOf("taskmenu-itemFocus") === 0; }
function Focus(item, expanded) { qvml__ItemClass(item, "taskmenu-itemFocus", expanded); currentFocus = item.tabIndex; }
function Blur(item, expanded) { qvml__ItemClass(item, "taskmenu-itemNormal", expanded); }
function MouseOver(item, expanded) {
  qvml__HoldCollapse();
  if (item.getAttribute("btnenabled") === "true" && !qvml__IsFocused(item)) qvml__ItemClass(item, "taskmenu-itemHilite", expanded);
}
function MouseOut(item, expanded) {
  if (item.getAttribute("btnenabled") === "true" && !qvml__IsFocused(item)) qvml__ItemClass(item, "taskmenu-itemNormal", expanded);
  qvml__ReleaseCollapse();
}

var expandedCount = -1, duration = 1;
function qvml__HoldCollapse() { expandedCount = -2; }
function qvml__ReleaseCollapse() { expandedCount = duration; }

// Sections slide open and closed 15 pixels a step, a step a millisecond; `qvml__Sliding`
// holds each sliding section's direction, `slideInProgress` marks an opening under way.
var slideInProgress = false, qvml__Sliding = {};
function qvml__Later(fn) { if (typeof setTimeout === "function") setTimeout(fn, 1); else fn(); }

function slideContent(n, direction) {
  var box = document.getElementById("section" + n), content = document.getElementById("section_c" + n);
  var heading = document.getElementById("section_h" + n);
  try {
    if (!box || !content) throw new Error("no section " + n);
    var row = box.parentNode.parentNode;
    if (direction > 0) row.style.display = "";
    var full = content.offsetHeight, height = (box.clientHeight || box.offsetHeight) + 15 * direction, done = false;
    if (height >= full) {
      height = full;
      done = true;
      if (heading) heading.className = "taskmenu-heading-expanded";
    } else if (height <= 1) {
      height = 1;
      done = true;
      if (heading) heading.className = "taskmenu-heading-collapsed";
    }
    box.style.height = height + "px";
    content.style.marginTop = Math.min(0, height - full) + "px";  // up by what does not fit, never down
    if (!done) {
      qvml__Later(function () { if (qvml__Sliding[n] === direction) slideContent(n, direction); });
      return;
    }
    if (direction < 0) row.style.display = "none";
    else slideInProgress = false;
    delete qvml__Sliding[n];
  } catch (e) {
    try { alert("error: " + n + "," + direction); } catch (x) { }
    if (direction > 0) slideInProgress = false;
    delete qvml__Sliding[n];
  }
}

// A slide starts unless one that way is under way; a section asked to turn back while it
// slides turns back (the waiting step of the other way then ends itself).
function qvml__Slide(n, direction) {
  if (qvml__Sliding[n] === direction) return;
  if (qvml__Sliding[n] === 1) slideInProgress = false;
  qvml__Sliding[n] = direction;
  slideContent(n, direction);
}

function expandSection(n) {
  if (activeSectionIndex === n) return;
  if (activeSectionIndex !== "") qvml__Slide(activeSectionIndex, -1);
  activeSectionIndex = n;
  if (slideInProgress) return;
  slideInProgress = true;
  qvml__Slide(n, 1);
}
function MouseOverSection(n) { qvml__HoldCollapse(); expandSection(n); }
function MouseOutSection(el) { qvml__ReleaseCollapse(); }

function qvml__CollapseTick() {
  if (expandedCount === 0) {
    if (activeSectionIndex !== "") qvml__Slide(activeSectionIndex, -1);
    activeSectionIndex = "";
    expandedCount = -1;
  } else if (expandedCount > 0) {
    expandedCount--;
  }
}

// ---- Header and focus ------------------------------------------------------------------------

function OverrideHeaderStyle(Style) { document.getElementById("taskmenutop").style.cssText = Style; qvml__HeaderStyleSet = true; }
function SetHeaderContent(Content) { document.getElementById("taskmenutop").innerHTML = Content; }
function ResetHeader() {
  var top = document.getElementById("taskmenutop");
  if (top && !qvml__HeaderStyleSet) {
    top.className = "taskmenu-top";
    top.style.cssText = qvml__HeaderSavedStyle;
    top.innerHTML = "<img src='' height=0 width=1>";
  }
  activeSectionIndex = "";
}
function UpdateStaticContent() {
  try {
    var text = String(window.external.Shell.Taskmenu.StaticContent || "");
    var bottom = document.getElementById("taskmenubottom");
    var wanted = text === "" ? "&nbsp;" : text;
    if (bottom.innerHTML !== wanted) bottom.innerHTML = wanted;
  } catch (e) { }
}
var App = null;
function OnPageInit() {
  App = window.external;
  UpdateStaticContent();
  var top = document.getElementById("taskmenutop");
  if (top) qvml__HeaderSavedStyle = top.style.cssText;
  qvml__HeaderStyleSet = false;
}

// Walks the items from the focused one as the toolbar walks its buttons (focus-walk.js); with
// no items the bottom cell takes the focus.
function ShowCurrentFocus(Direction, TryCurrent) {
  if (index === 0) { try { document.getElementById("taskmenubottom").focus(); } catch (e) { } return false; }
  return qvml__WalkFocus(currentFocus, Direction < 0 ? -1 : 1, index, TryCurrent, function (n) {
    var item = document.getElementById("menuitem" + n);
    if (!item || item.getAttribute("btnenabled") !== "true") return false;
    currentFocus = n;
    item.focus();
    qvml__TabsTrace("TABS:TASKMENU", "Focus on item " + n);
    return true;
  });
}
function qvml__TabsTrace(category, text) { try { window.external.Shell.Trace(category, text); } catch (e) { } }
function HideCurrentFocus() { try { document.body.focus(); } catch (e) { } }
function OnPageFocus() { setTimeout(function () { if (currentFocus === -1) currentFocus = 0; ShowCurrentFocus(0, true); }, 10); }
function OnPageBlur() { HideCurrentFocus(); }

function FormTabHandler(ev) {
  try {
    var k = ev.keyCode;
    if (k === 9 && ev.ctrlKey && ev.shiftKey) {
      window.external.Shell.Panel.Focus(); window.external.Shell.Trace("TABS", "Focus transfered to main panel"); ev.preventDefault();
    } else if (k === 9 && ev.ctrlKey) {
      document.getElementById("taskmenubottom").focus(); window.external.Shell.Toolbar.Focus();
      window.external.Shell.Trace("TABS", "Focus transfered to toolbar"); ev.preventDefault();
    } else if ((k === 9 && !ev.shiftKey) || k === 39 || k === 40) {
      if (ShowCurrentFocus(1, false)) ev.preventDefault();
    } else if (k === 9 || k === 37 || k === 38) {
      if (ShowCurrentFocus(-1, false)) ev.preventDefault();
    }
  } catch (e) { }
}
