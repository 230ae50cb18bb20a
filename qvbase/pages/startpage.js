// The start page's layout: the widgets of App.Shell.StartPage.Widgets in a grid of 8 rows and
// up to 4 columns (cells td<row><a-d>), one column per 300 pixels of the table's width. Each
// widget sits in a frame of nine cells with its title on top and the UI library's widget
// panel (tdo<row><column letter>) as its body.
var StartPage = { width: 0, columns: 0, rows: 8, maxColumns: 4 };
var kColumnLetters = "abcd";

// One column per 300 pixels, halves to the even neighbour, at most four.
function ColumnCount(width) {
  var exact = width / 300, down = Math.floor(exact), rest = exact - down;
  var n = rest > 0.5 ? down + 1 : rest < 0.5 ? down : (down % 2 === 0 ? down : down + 1);
  return Math.min(n, StartPage.maxColumns);
}

// Where the widgets go: {places: [{row, column, span}], more}. A span of -1 or one wider than
// the grid covers the grid; one that does not fit into the rest of its row starts the next;
// past the last row no more widgets are placed and `more` says so.
function PlaceWidgets(spans, columns) {
  var places = [], row = 1, column = 1;
  for (var i = 0; i < spans.length; i++) {
    var span = Number(spans[i]) || 0;
    if (span === -1 || span > columns) span = columns;
    if (span < 1) span = 1;  // a widget that left its span at 0 still takes its cell
    if (column + span - 1 > columns) { row++; column = 1; }
    if (row > StartPage.rows) return { places: places, more: true };
    places.push({ row: row, column: column, span: span });
    column += span;
  }
  return { places: places, more: false };
}

// Whether a widget's page may reach the program (window.external): only pages of the
// program's own schemes do — quorvane: and res: addresses, and files inside its folder.
// Remote pages, and anything that is no such address, get no external object.
function WidgetGetsExternal(content, appDir) {
  var address = String(content || "");
  if (/^(quorvane|res):\/\//i.test(address)) return true;
  var file = /^file:\/\/(\/[^?#]*)$/i.exec(address);
  if (!file || !appDir) return false;
  var path;
  try { path = decodeURIComponent(file[1]); } catch (e) { return false; }
  if (/(^|\/)\.\.?(\/|$)/.test(path)) return false;
  var root = String(appDir).replace(/\/+$/, "") + "/";
  return path.indexOf(root) === 0;
}

function Cell(row, column) { return document.getElementById("td" + row + kColumnLetters.charAt(column - 1)); }

function WidgetFrame(title, id, height) {
  var frame = document.createElement("table");
  frame.className = "widget";
  var classes = [["widget-top-left", "widget-top", "widget-top-right"], ["widget-left", "widget-body", "widget-right"],
                 ["widget-bottom-left", "widget-bottom", "widget-bottom-right"]];
  var body = null;
  for (var r = 0; r < 3; r++) {
    var tr = document.createElement("tr");
    for (var c = 0; c < 3; c++) {
      var td = document.createElement("td");
      td.className = classes[r][c];
      if (r === 0 && c === 1) {
        var t = document.createElement("div");
        t.className = "widget-title";
        t.textContent = title;
        td.appendChild(t);
      }
      if (r === 1 && c === 1) body = td;
      tr.appendChild(td);
    }
    frame.appendChild(tr);
  }
  var panel = document.createElement("bv-widgetpanel");
  panel.id = id;
  panel.style.width = "100%";
  panel.style.height = height + "px";
  body.appendChild(panel);
  return { frame: frame, panel: panel };
}

// The control behind a widget panel element once the UI library's element has set it up.
function PanelControl(id) { return window[id]; }

function ConnectPanel(id, content, external) {
  var control = PanelControl(id);
  if (!control) return;
  if (external) control.ExternalHandler = window.external;
  control.Content = content;
}

function ReadWidgets() {
  var list = [], widgets = window.external.Shell.StartPage.Widgets, n = widgets.Count;
  for (var i = 1; i <= n; i++) {
    var w = widgets.Item(i);
    list.push({ title: String(w.Title), content: String(w.Content), span: w.ColumnSpan, height: Number(w.Height) || 0 });
  }
  return list;
}

// Shows `columns` columns, each its share of the width, and hides the others.
function ShowColumns(columns, width) {
  for (var row = 1; row <= StartPage.rows; row++)
    for (var column = 1; column <= StartPage.maxColumns; column++) {
      var cell = Cell(row, column);
      cell.style.display = column <= columns ? "" : "none";
      cell.style.width = column <= columns ? Math.floor(width / columns) + "px" : "";
    }
}

function PlaceAll(columns) {
  var widgets = ReadWidgets(), appDir = "";
  try { appDir = String(window.external.AppDir); } catch (e) { }
  for (var row = 1; row <= StartPage.rows; row++)
    for (var column = 1; column <= StartPage.maxColumns; column++) {
      var cell = Cell(row, column);
      if (cell.qvbase__Widget) { cell.innerHTML = ""; cell.qvbase__Widget = false; }
      cell.colSpan = 1;
    }
  var plan = PlaceWidgets(widgets.map(function (w) { return w.span; }), columns), lastRow = 0, pending = [];
  plan.places.forEach(function (place, i) {
    var w = widgets[i], cell = Cell(place.row, place.column);
    var id = "tdo" + place.row + kColumnLetters.charAt(place.column - 1);
    var made = WidgetFrame(w.title, id, w.height);
    cell.colSpan = place.span;
    cell.appendChild(made.frame);
    cell.qvbase__Widget = true;
    for (var c = place.column + 1; c < place.column + place.span; c++) Cell(place.row, c).style.display = "none";
    pending.push({ id: id, content: w.content, external: WidgetGetsExternal(w.content, appDir) });
    lastRow = place.row;
  });
  // Rows an earlier layout hid show again when this one fills them.
  for (var r = 1; r <= StartPage.rows; r++) document.getElementById("tr" + r).style.display = r <= lastRow ? "" : "none";
  document.getElementById("more").style.display = plan.more ? "" : "none";
  // The panels' controls come once the library's element has taken the element.
  setTimeout(function () { pending.forEach(function (p) { ConnectPanel(p.id, p.content, p.external); }); }, 0);
  return plan;
}

function Layout() {
  var width = document.getElementById("grid").clientWidth;
  if (width === StartPage.width || width <= 300) return;
  var columns = ColumnCount(width);
  if (columns !== StartPage.columns) {
    ShowColumns(columns, width);
    PlaceAll(columns);
    StartPage.columns = columns;
  }
  StartPage.width = width;
}

// The title, the welcome text, then the widgets. A shell without a title bar page or task menu
// has no say in the title or the text; the widgets are laid out all the same.
function OpenStartPage() {
  var App = window.external;
  try { App.Shell.Panel.Title = App.Modules.StartPage.Title; } catch (e) { }
  try {
    var menu = App.Shell.Taskmenu.Menu;
    menu.BEGIN_TASKMENU(0);
    menu.TASKMENU_TEXT("<div style='padding-left:7;padding-right:7;'>" + App.Modules.StartPage.Message + "</div>");
    menu.END_TASKMENU();
  } catch (e) { }
  Layout();
}
