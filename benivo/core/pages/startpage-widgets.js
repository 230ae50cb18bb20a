// The start page's widgets: the boxes that the host's start page (App.Shell.StartPage.Widgets)
// and the modules (App.Modules.Benivo.Widgets.Widgets, filled at sign-in) register, laid out in
// a grid of up to four columns. A box has its title, its border and its span as the widget asks;
// a widget whose content comes later is asked for it with the event "widgets-content" once its
// frames have loaded; a box's options menu holds what the widget's module adds ("widgets-options",
// then "widgets-options-action" for the choice) and the page's own layout items. The user's
// layout (order, which widgets show, their spans) is kept as the settings "homepage-widgets".

var WIDGET_STYLE_TITLE = 1, WIDGET_STYLE_AUTOHEIGHT = 2, WIDGET_STYLE_BORDER = 4;
var WIDGET_LOCATION = 'startpage';
var WIDGET_SETTINGS_KEY = 'homepage-widgets';
// The page's own items of every options menu, after the widget's.
var WIDGET_MENU_UP = 9001, WIDGET_MENU_DOWN = 9002, WIDGET_MENU_HIDE = 9003, WIDGET_MENU_CUSTOMIZE = 9004;
var WIDGET_MENU_SEPARATOR = 2048, WIDGET_MENU_DISABLED = 3;

var startWidgets = [];      // what is registered, in the user's order
var startSettings = null;   // the user's layout (the core's Settings object), null when none
var startColumns = 0;       // the columns of the last layout

// ---- pure helpers (the tests call them) ----

// How many columns a grid this wide shows: one per 300 pixels, halves to even, 1 to 4.
function widgetColumnCount(width) {
  var exact = width / 300, down = Math.floor(exact), n = exact - down > 0.5 ? down + 1
      : exact - down < 0.5 ? down : (down % 2 === 0 ? down : down + 1);
  return Math.max(1, Math.min(4, n));
}
// The columns a widget covers: its span, with -1 (the full width) and anything wider than the
// grid cut to the grid; a span below 1 (an SDK widget that left it at 0) covers one.
function widgetSpan(span, columns) {
  span = Number(span) || 0;
  if (span === -1 || span > columns) return columns;
  return span < 1 ? 1 : span;
}
// Where each widget goes: [{row, column, span}], rows and columns from 1. A widget that does not
// fit into the rest of its row starts the next one.
function widgetPlaces(spans, columns) {
  var places = [], row = 1, column = 1;
  for (var i = 0; i < spans.length; i++) {
    var span = widgetSpan(spans[i], columns);
    if (column + span - 1 > columns) { row++; column = 1; }
    places.push({ row: row, column: column, span: span });
    column += span;
  }
  return places;
}
// The registered widgets in the user's order: `layout` is the user's [{key, visible, span}]
// (empty without one); widgets the layout does not know follow in their own order, shown.
function widgetOrder(registered, layout) {
  var byKey = {}, out = [], used = {};
  for (var i = 0; i < registered.length; i++) byKey[registered[i].key.toLowerCase()] = registered[i];
  for (var j = 0; j < layout.length; j++) {
    var w = byKey[String(layout[j].key).toLowerCase()];
    if (!w || used[w.key.toLowerCase()]) continue;
    used[w.key.toLowerCase()] = true;
    w.visible = layout[j].visible;
    if (layout[j].span) w.span = layout[j].span;
    out.push(w);
  }
  for (var k = 0; k < registered.length; k++)
    if (!used[registered[k].key.toLowerCase()]) out.push(registered[k]);
  return out;
}

// ---- reading what is registered ----

function widgetText(v) { return v === undefined || v === null ? '' : String(v); }
function widgetCollectionItems(collection) {
  var out = [];
  if (!collection) return out;
  var n = Number(collection.Count) || 0;
  for (var i = 1; i <= n; i++) out.push(collection.Item(i));
  return out;
}
// What's New starts out saying that its online content is loading, and nothing online fills it:
// the box says so rather than loading for ever.
var kLoadingOnline = '<font color=#999999>Loading online content...</font>';
var kNoOnlineNews = '<font color=#999999>There is no news from Benivo online at the moment.</font>';
function widgetContent(w) {
  var content = widgetText(w.Content);
  return content === kLoadingOnline ? kNoOnlineNews : content;
}
function describeWidget(source, w, host) {
  return {
    source: source, object: w, host: host,
    key: widgetText(host ? w.Id : w.Key), title: widgetText(w.Title), content: widgetContent(w),
    span: Number(w.ColumnSpan) || 0, height: Number(w.Height) || 0, style: Number(w.Style),
    deferred: w.DeferredContent === true || w.DeferredContent === -1, visible: true
  };
}
function registeredWidgets() {
  var out = [];
  var external = window.external;
  try {
    widgetCollectionItems(external.Shell.StartPage.Widgets).forEach(function (w) {
      if (w.Visible === false || w.Visible === 0) return;
      out.push(describeWidget('host', w, true));
    });
  } catch (e) { if (e && e.name === 'QuorvaneStop') throw e; }
  var sdk = null;
  try { sdk = external.Modules.Benivo.Widgets; } catch (e) { if (e && e.name === 'QuorvaneStop') throw e; }
  if (sdk) widgetCollectionItems(sdk.Widgets).forEach(function (w) { out.push(describeWidget('sdk', w, false)); });
  // A module that registers the same key on both lists (an empty box on the host's, its content
  // on the SDK's) shows one box: the SDK's.
  var sdkKeys = {};
  out.forEach(function (w) { if (w.source === 'sdk' && w.key) sdkKeys[w.key.toLowerCase()] = true; });
  out = out.filter(function (w) { return !(w.host && !w.content && w.key && sdkKeys[w.key.toLowerCase()]); });
  for (var i = 0; i < out.length; i++) {
    out[i].n = i + 1;  // the box's number in its elements' ids, fixed for the page's life
    if (!out[i].key) out[i].key = 'widget-' + (i + 1);
    if (isNaN(out[i].style)) out[i].style = WIDGET_STYLE_TITLE | WIDGET_STYLE_AUTOHEIGHT | WIDGET_STYLE_BORDER;
  }
  return out;
}

// ---- the user's layout ----

function widgetSettingsXml(widgets) {
  var xml = '<settings revision="1"><columns>';
  for (var i = 0; i < widgets.length; i++)
    xml += '<column field="' + escapeHtml(widgets[i].key) + '" width="' + (widgets[i].span || 1) + '">' +
           escapeHtml(widgets[i].title || widgets[i].key) + '</column>';
  return xml + '</columns></settings>';
}
function loadWidgetLayout(registered) {
  startSettings = null;
  if (!registered.length) return registered;
  var layout = [];
  try {
    var settings = window.external.Provider.GetSettings();
    settings.Load(widgetSettingsXml(registered), WIDGET_SETTINGS_KEY);
    startSettings = settings;
    if (settings.IsCustomized() === true)
      widgetCollectionItems(settings.ColumnDefinitions).forEach(function (c) {
        layout.push({ key: widgetText(c.field), visible: c.Visible !== false, span: Number(c.Width) || 0 });
      });
  } catch (e) {
    if (e && e.name === 'QuorvaneStop') throw e;
    startSettings = null;  // no database open to keep a layout in: the registered order serves
  }
  return widgetOrder(registered, layout);
}
// The layout as the page shows it now, in the settings' columns: one column a widget, its field
// the widget's key, its width the widget's span.
function fillWidgetLayout() {
  var columns = startSettings.ColumnDefinitions;
  columns.RemoveAll();
  startWidgets.forEach(function (w) {
    columns.Add(w.title || w.key, w.key, w.span === -1 ? -1 : Math.max(1, w.span || 1), w.visible,
                '', 0, 8, 0, '', '', '', false, '', '');
  });
}
// ... and stored for the user.
function saveWidgetLayout() {
  if (!startSettings) return;
  fillWidgetLayout();
  startSettings.Save();
}
function widgetByKey(key) {
  for (var i = 0; i < startWidgets.length; i++) if (startWidgets[i].key === key) return startWidgets[i];
  return null;
}

// ---- drawing ----

function widgetBox(w) {
  var index = w.n;
  var box = document.createElement('div');
  box.className = 'widget' + (w.style & WIDGET_STYLE_BORDER ? ' widget-bordered' : '');
  box.id = 'widget-box-' + index;
  box.setAttribute('data-widget-key', w.key);
  var caption = document.createElement('div');
  caption.className = 'widget-caption' + (w.style & WIDGET_STYLE_TITLE ? '' : ' widget-caption-untitled');
  var title = document.createElement('span');
  title.className = 'widget-title';
  title.id = 'widget-title-' + index;
  title.textContent = w.style & WIDGET_STYLE_TITLE ? w.title : '';
  var options = document.createElement('a');
  options.className = 'widget-options';
  options.id = 'widget-options-' + index;
  options.href = '#';
  options.title = 'Options';
  options.textContent = '\u25BE';
  options.onclick = function (ev) { showWidgetOptions(w.key, ev); return false; };
  caption.appendChild(title);
  caption.appendChild(options);
  var body = document.createElement('div');
  body.className = 'widget-body';
  body.id = 'widget-body-' + index;
  if (w.height > 0 && !(w.style & WIDGET_STYLE_AUTOHEIGHT)) body.style.height = w.height + 'px';
  else if (w.height > 0) body.style.minHeight = w.height + 'px';
  box.appendChild(caption);
  box.appendChild(body);
  return box;
}
// A host widget's content that names a page (an address, or a class for a control) is shown by
// the UI library's widget panel; markup is placed as it is.
function widgetIsAddress(content) {
  return /^(mshtml:|res:|file:|https?:|quorvane:|\{[0-9a-f-]+\}$|\/|\.\.?\/)/i.test(content) ||
         /^[A-Za-z_][\w]*\.[\w.]+$/.test(content) && !/[<>\s]/.test(content);
}
function fillWidget(w, index, body) {
  if (w.host && widgetIsAddress(w.content)) {
    withWidgetPanels(function () { showInPanel(w, index, body); });
    return;
  }
  if (w.key === 'benivo-reminders' && !w.content) { showReminders(body); return; }
  body.innerHTML = scriptletFrames(w.content);
  sizeWidgetFrames(w, body);
}
// The UI library's page elements, loaded the first time a box needs its widget panel.
var widgetPanelWaits = null;
function withWidgetPanels(then) {
  if (window.customElements && customElements.get('bv-widgetpanel')) { then(); return; }
  if (widgetPanelWaits) { widgetPanelWaits.push(then); return; }
  widgetPanelWaits = [then];
  var scripts = ['res://qvapui.dll/pagecontrol.js', 'res://qvapui.dll/controls.js'];
  (function next() {
    if (!scripts.length) { widgetPanelWaits.forEach(function (f) { f(); }); widgetPanelWaits = []; return; }
    var script = document.createElement('script');
    script.src = scripts.shift();
    script.onload = next;
    document.head.appendChild(script);
  })();
}
function showInPanel(w, index, body) {
  var panel = document.createElement('bv-widgetpanel');
  panel.id = 'tdo' + index;
  panel.style.width = '100%';
  panel.style.height = (w.height > 0 ? w.height : 120) + 'px';
  body.appendChild(panel);
  setTimeout(function () {
    var control = window['tdo' + index];
    if (!control) return;
    try {
      control.ExternalHandler = window.external;
      control.Content = w.content;
    } catch (e) { widgetFailed(index, e); }
  }, 0);
}
function showReminders(body) {
  var reminders = [];
  try { reminders = widgetCollectionItems(window.external.Modules.Benivo.HomePage.Reminders); } catch (e) {
    if (e && e.name === 'QuorvaneStop') throw e;
  }
  if (!reminders.length) { body.innerHTML = '<p class="widget-empty">Nothing to remind you of.</p>'; return; }
  var list = document.createElement('ul');
  list.className = 'widget-reminders';
  reminders.forEach(function (r) {
    var item = document.createElement('li');
    if (r.Important === true) item.className = 'important';
    var text = document.createElement('span');
    text.innerHTML = widgetText(r.Html);
    var link = widgetText(r.Link);
    if (/^quorvane:\/\//i.test(link)) {
      var a = document.createElement('a');
      a.href = '#';
      a.onclick = function () { go(link); return false; };
      a.appendChild(text);
      item.appendChild(a);
    } else item.appendChild(text);
    list.appendChild(item);
  });
  body.appendChild(list);
}
// A frame of a widget is as tall as its page asks (its GetWidgetHeight, else its body), unless
// the widget has a fixed height; it is measured when it loads and whenever its page changes.
function sizeWidgetFrames(w, body) {
  var frames = body.getElementsByTagName('iframe');
  for (var i = 0; i < frames.length; i++) {
    (function (frame) {
      forwardFrameCalls(frame, ['Init', 'HandleOptions'], 'widget page');
      frame.setAttribute('scrolling', 'no');
      frame.style.border = '0';
      if (w.height > 0 && !(w.style & WIDGET_STYLE_AUTOHEIGHT)) { frame.style.height = '100%'; return; }
      frame.style.height = (w.height > 0 ? w.height : 60) + 'px';
      var measure = function () {
        try {
          var win = frame.contentWindow, doc = frame.contentDocument;
          if (!doc || !doc.body) return;
          var asked = { value: 0 };
          if (typeof win.GetWidgetHeight === 'function') win.GetWidgetHeight(asked);
          var margin = parseFloat(win.getComputedStyle(doc.body).marginBottom) || 0;
          var height = Number(asked.value) || Math.ceil(doc.body.getBoundingClientRect().bottom + margin);
          frame.style.height = Math.max(w.height, height, 24) + 'px';
        } catch (e) { /* a frame of another origin keeps its height */ }
      };
      frame.addEventListener('load', function () {
        fitWidgetPage(frame);
        measure();
        try {
          new frame.contentWindow.MutationObserver(measure).observe(frame.contentDocument.body,
              { childList: true, subtree: true, characterData: true, attributes: true });
        } catch (e) { /* nothing to watch */ }
      });
    })(frames[i]);
  }
}
// A page hosted in a box takes the box's background and no margin of its own.
function fitWidgetPage(frame) {
  try {
    var doc = frame.contentDocument, style = doc.createElement('style');
    style.textContent = 'html, body { background: transparent !important; } body { margin: 0 !important; padding: 0 !important; }';
    doc.head.appendChild(style);
  } catch (e) { /* a page of another origin keeps its look */ }
}
function widgetFailed(index, e) {
  if (e && e.name === 'QuorvaneStop') throw e;
  var body = byId('widget-body-' + index);
  if (!body) return;
  var note = document.createElement('p');
  note.className = 'widget-error';
  note.textContent = messageText(e);
  body.appendChild(note);
}

// The widget's module fills a deferred widget once its frames have loaded (it calls their pages).
function askWidgetContent(w, index, body) {
  try {
    var widgets = window.external.Modules.Benivo.Widgets;
    var data = widgets.GetNewWidgetDeferredEventData();
    data.Widget = w.object;
    data.ContentElement = body;
    data.LocationKey = WIDGET_LOCATION;
    window.external.Modules.Loader.FireEvent('widgets-content', data);
    showBodyTexts(body);
  } catch (e) { widgetFailed(index, e); }
}
// A note's body that a widget lists (an element of class body-text, the body as its text) shows
// as the user reads it (bodyText): a body the program wrote as markup as its lines, never as
// markup. An element already shown so is left as it is.
function showBodyTexts(root) {
  var items = root && root.querySelectorAll ? root.querySelectorAll('.body-text') : [];
  for (var i = 0; i < items.length; i++) {
    if (items[i].bodyShown) continue;
    items[i].textContent = bodyText(items[i].textContent);
    items[i].bodyShown = true;
  }
}
function requestWidgetContent(w, index, body) {
  var frames = body.getElementsByTagName('iframe'), waiting = frames.length;
  var ask = function () { w.asked = true; askWidgetContent(w, index, body); };
  if (!waiting) { setTimeout(ask, 0); return; }
  for (var i = 0; i < frames.length; i++)
    frames[i].addEventListener('load', function () { if (--waiting === 0) setTimeout(ask, 0); });
}

// A box is filled when it first comes into view (or near it): its pages load and its module is
// asked for its content then, so a long page of widgets costs nothing below the fold and the
// program is free for the user's first clicks.
var widgetWatch = null, widgetFills = [];
function whenShown(box, fill) {
  if (typeof IntersectionObserver !== 'function') { fillInTurn(box, fill); return; }
  if (!widgetWatch)
    widgetWatch = new IntersectionObserver(function (entries) {
      entries.forEach(function (entry) {
        if (!entry.isIntersecting) return;
        widgetWatch.unobserve(entry.target);
        var at = widgetFills.indexOf(entry.target);
        if (at < 0) return;
        var run = widgetFills[at + 1];
        widgetFills.splice(at, 2);
        fillInTurn(entry.target, run);
      });
    }, { rootMargin: '120px 0px' });
  widgetFills.push(box, fill);
  widgetWatch.observe(box);
}

// Boxes are filled one after the other: the next one starts once the pages of the one before
// have loaded and its module was asked for its content (or after WIDGET_TURN_MS at most), and
// the page lets the program go between two. A screen of widgets loading at once would keep the
// program serving their pages' calls while the other panes (the help pane, a menu's command)
// wait for it.
var WIDGET_TURN_MS = 5000;
var widgetTurns = [], widgetTurnBusy = false;
function fillInTurn(box, fill) {
  widgetTurns.push({ box: box, fill: fill });
  if (!widgetTurnBusy) nextWidgetTurn();
}
function nextWidgetTurn() {
  var turn = widgetTurns.shift();
  if (!turn) { widgetTurnBusy = false; return; }
  widgetTurnBusy = true;
  var ended = false, timer = null;
  var end = function () {
    if (ended) return;
    ended = true;
    if (timer) clearTimeout(timer);
    setTimeout(nextWidgetTurn, 0);
  };
  try { turn.fill(); } catch (e) { end(); return; }
  var frames = turn.box.getElementsByTagName('iframe'), waiting = frames.length;
  if (!waiting) { end(); return; }
  timer = setTimeout(end, WIDGET_TURN_MS);
  // After the box's own load handlers (its module's content is asked from a timer they start).
  for (var i = 0; i < frames.length; i++)
    frames[i].addEventListener('load', function () { if (--waiting === 0) setTimeout(end, 0); });
}

function layoutWidgets(force) {
  var grid = byId('widgets');
  if (!grid) return;
  var columns = widgetColumnCount(grid.clientWidth || 300);
  if (!force && columns === startColumns) return;
  startColumns = columns;
  grid.style.gridTemplateColumns = 'repeat(' + columns + ', minmax(0, 1fr))';
  var shown = startWidgets.filter(function (w) { return w.visible; });
  var places = widgetPlaces(shown.map(function (w) { return w.span; }), columns);
  // A new layout keeps the boxes (and their content) and only moves them.
  var existing = {};
  Array.prototype.forEach.call(grid.querySelectorAll('.widget'), function (box) {
    existing[box.getAttribute('data-widget-key')] = box;
    box.style.display = 'none';
  });
  shown.forEach(function (w, i) {
    var index = w.n;
    var box = existing[w.key];
    if (!box) {
      box = widgetBox(w);
      grid.appendChild(box);
      whenShown(box, function () {
        var body = box.lastChild;
        try {
          fillWidget(w, index, body);
          if (w.deferred && w.source === 'sdk') requestWidgetContent(w, index, body);
        } catch (e) { widgetFailed(index, e); }
      });
    }
    // Boxes are never moved in the document (a frame that moves loads its page again): the
    // grid places them.
    box.style.display = '';
    box.style.gridRow = String(places[i].row);
    box.style.gridColumn = places[i].column + ' / span ' + places[i].span;
  });
  byId('widgets-none').style.display = shown.length ? 'none' : 'block';
}

function initWidgets() {
  try {
    startWidgets = loadWidgetLayout(registeredWidgets());
  } catch (e) { showError(e); return; }
  byId('customize').style.display = startWidgets.length ? '' : 'none';
  layoutWidgets(true);
  window.addEventListener('resize', function () { layoutWidgets(false); });
}

// The widgets' own links name the program as App ("javascript:App.Modules.Actions.…").
if (!('App' in window)) Object.defineProperty(window, 'App', { get: function () { return window.external; } });

// The program's page update, after a change to the document: every deferred widget that was
// asked for its content is asked again, and its module fills it anew (the tasks widget lists a
// task just added). A box not yet in view is asked when it comes into view.
function OnPageUpdate() {
  startWidgets.forEach(function (w) {
    var body = w.asked && w.visible && byId('widget-body-' + w.n);
    if (body) askWidgetContent(w, w.n, body);
  });
}

// A widget's module may retitle its box (the tasks widget names the view it shows).
function SetWidgetTitle(caption, key) {
  var w = widgetByKey(widgetText(key && key.value !== undefined ? key.value : key));
  var title = w && byId('widget-title-' + w.n);
  if (title) title.textContent = widgetText(caption && caption.value !== undefined ? caption.value : caption);
}

// ---- the options menu ----

function showWidgetOptions(key, ev) {
  var w = widgetByKey(key);
  if (!w) return;
  var index = w.n;
  try {
    var external = window.external;
    var menu = external.CreateObject('QUORVANE.Flatmenu.1');
    var sdk = w.source === 'sdk' ? external.Modules.Benivo.Widgets : null;
    if (sdk) {
      var data = sdk.GetNewWidgetOptionsEventData();
      data.Widget = w.object;
      data.OptionsMenu = menu;
      data.LocationKey = WIDGET_LOCATION;
      external.Modules.Loader.FireEvent('widgets-options', data);
    }
    var own = Number(menu.ItemCount) > 0;
    if (own) menu.AppendItem(WIDGET_MENU_SEPARATOR, '', 0);
    var shown = startWidgets.filter(function (x) { return x.visible; }), at = shown.indexOf(w);
    var layoutFlags = startSettings ? 0 : WIDGET_MENU_DISABLED;
    menu.AppendItem(at > 0 ? layoutFlags : WIDGET_MENU_DISABLED, 'Move Up', WIDGET_MENU_UP);
    menu.AppendItem(at < shown.length - 1 ? layoutFlags : WIDGET_MENU_DISABLED, 'Move Down', WIDGET_MENU_DOWN);
    menu.AppendItem(layoutFlags, 'Hide This Widget', WIDGET_MENU_HIDE);
    menu.AppendItem(layoutFlags, 'Customize Home Page...', WIDGET_MENU_CUSTOMIZE);
    var arrow = byId('widget-options-' + index);
    var left = ev ? ev.screenX - ev.clientX : window.screenX, top = ev ? ev.screenY - ev.clientY : window.screenY;
    var chosen = Number(menu.Track(left + ElementRightOf(arrow), top + ElementBottomOf(arrow), 8));
    if (chosen <= 0) return;
    if (chosen >= WIDGET_MENU_UP && chosen <= WIDGET_MENU_CUSTOMIZE) { runLayoutItem(w, chosen); return; }
    if (sdk) {
      var action = sdk.GetNewWidgetOptionsActionEventData();
      action.Widget = w.object;
      action.OptionsMenu = menu;
      action.ActionId = chosen;
      action.LocationKey = WIDGET_LOCATION;
      external.Modules.Loader.FireEvent('widgets-options-action', action);
      showBodyTexts(byId('widget-body-' + index));
    }
  } catch (e) { widgetFailed(index, e); }
}
function ElementRightOf(e) { var r = e.getBoundingClientRect(); return Math.round(r.right); }
function ElementBottomOf(e) { var r = e.getBoundingClientRect(); return Math.round(r.bottom); }

function runLayoutItem(w, item) {
  var shown = startWidgets.filter(function (x) { return x.visible; }), at = shown.indexOf(w);
  if (item === WIDGET_MENU_CUSTOMIZE) { customizeWidgets(); return; }
  if (item === WIDGET_MENU_HIDE) w.visible = false;
  else {
    var other = shown[item === WIDGET_MENU_UP ? at - 1 : at + 1];
    if (!other) return;
    var i = startWidgets.indexOf(w), j = startWidgets.indexOf(other);
    startWidgets[i] = other;
    startWidgets[j] = w;
  }
  keepLayout();
}
function keepLayout() {
  try { saveWidgetLayout(); } catch (e) { showError(e); }
  layoutWidgets(true);
}
// The program's dialog: which widgets show, in which order, over how many columns.
function customizeWidgets() {
  if (!startSettings) return;
  try {
    fillWidgetLayout();
    if (window.external.Modules.Provider.Dialogs.CustomizeHomePage(startSettings, 'CUSTOMIZE HOME PAGE') !== true) return;
    var layout = widgetCollectionItems(startSettings.ColumnDefinitions).map(function (c) {
      return { key: widgetText(c.field), visible: c.Visible !== false, span: Number(c.Width) || 1 };
    });
    startWidgets = widgetOrder(startWidgets, layout);
    keepLayout();
  } catch (e) { showError(e); }
}
