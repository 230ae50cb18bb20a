// What the smart list module's pages share: the module's services, the builder's context,
// the dialog clipboard, closing a dialog with its answer, showing an error, and writing text
// into the page without reading it as markup.
function byId(id) { return document.getElementById(id); }
function app() { return window.external; }
function sievra() { return app().Modules.Sievra; }
function manager() { return sievra().ListManager; }
function builderContext() { return manager().Builder.Context; }
function go(url) { try { app().Shell.Navigate(url); } catch (e) { showError(e); } }
function hostDialog() { return app().Shell.Dialog; }
function clipValue(name) { return hostDialog().ClipBoard.Value(name); }
function setClipValue(name, value) { hostDialog().ClipBoard["put:Value"](name, value); }
function closeDialog(answer) {
  var d = hostDialog();
  d.ReturnValue = answer;
  d.Close();
}
function showError(e) {
  if (e && e.name === 'QuorvaneStop') throw e;
  var box = byId('message');
  if (!box) return;
  box.textContent = (e && e.message) ? e.message : String(e);
  box.style.display = 'block';
}
// A query-string value of the task's address (quorvane://sievra/page?name=…): the shell keeps
// it, the page's own file address has none; the page address is read where no shell has it.
function arg(name) {
  try {
    var item = app().Shell.QueryString.Item(name);
    var v = item === null || item === undefined ? null : item['get:Item']();
    if (v !== null && v !== undefined) return String(v);
  } catch (e) {
    if (e && e.name === 'QuorvaneStop') throw e;
  }
  var m = new RegExp('[?&]' + name + '=([^&]*)').exec(window.location.search || window.location.href);
  return m ? decodeURIComponent(m[1]) : '';
}
// Each item of an automation collection, in order.
function each(collection, fn) {
  var n = collection.Count;
  for (var i = 1; i <= n; i++) fn(collection.Item(i), i);
}
// A table row of cells, each given as text (never as markup) or as a ready element.
function row(cells) {
  var tr = document.createElement('tr');
  cells.forEach(function (c) {
    var td = document.createElement('td');
    if (c && c.nodeType) td.appendChild(c); else td.textContent = c === null || c === undefined ? '' : String(c);
    tr.appendChild(td);
  });
  return tr;
}
function button(caption, fn) {
  var b = document.createElement('button');
  b.textContent = caption;
  b.onclick = function () { try { fn(); } catch (e) { showError(e); } };
  return b;
}
// The rows of a record set as arrays of texts, with its field names.
function readRecordset(rs, limit) {
  var names = [], rows = [];
  for (var i = 0; i < rs.Fields.Count; i++) names.push(rs.Fields.Item(i).Name);
  while (!rs.EOF && rows.length < limit) {
    var r = [];
    for (var k = 0; k < names.length; k++) { var v = rs.Fields.Item(k).Value; r.push(v === null ? '' : v); }
    rows.push(r);
    rs.MoveNext();
  }
  rs.Close();
  return { names: names, rows: rows };
}
// The captions the builder schema gives the columns of a list type, by field key (upper-cased):
// the type's own, else the common ones.
function columnCaptions(contentType) {
  var own = Object.create(null), common = Object.create(null);
  var uses = sievra().Schema.Dom.selectNodes("/builder/uses/fields[@type='select']");
  for (var i = 0; i < uses.length; i++) {
    var u = uses.item(i), type = u.getAttribute('listtype');
    var into = type === contentType ? own : type === 'common' ? common : null;
    if (!into) continue;
    var fields = u.selectNodes('field');
    for (var k = 0; k < fields.length; k++) {
      var f = fields.item(k), d = f.selectSingleNode('display'), key = String(f.getAttribute('key') || '').toUpperCase();
      if (d && key && !(key in into)) into[key] = d.text;
    }
  }
  return function (name) {
    var key = String(name).toUpperCase();
    return key in own ? own[key] : key in common ? common[key] : name;
  };
}
// Shows one page of a list's records in the table `id`, its columns under their captions;
// answers the number of rows shown.
function showPage(list, tableId, page, perPage) {
  var items = list.ItemList;
  if (!items) return 0;
  items.BasePerPage = perPage;
  items.BasePageNumber = page;
  var data = readRecordset(items.Recordset, perPage);
  var table = byId(tableId);
  table.textContent = '';
  table.appendChild(row(data.names.map(columnCaptions(list.ContentType))));
  data.rows.forEach(function (r) { table.appendChild(row(r)); });
  return data.rows.length;
}
// The user's lists in the select "list", or only the one the clipboard names as "ListId".
function fillPersonalLists() {
  var fixed = clipValue('ListId'), select = byId('list');
  each(manager().GetLists(app().Security.CurrentUser.id), function (l) {
    if (fixed && String(l.id) !== String(fixed)) return;
    var o = document.createElement('option'); o.value = l.id; o.textContent = l.Name; select.appendChild(o);
  });
}
