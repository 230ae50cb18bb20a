// What the smart list module's pages share beyond the program's page helpers (provider.js,
// loaded before this file: byId, go, the dialog clipboard, closing a dialog, showing an error):
// the module's services, the builder's context, and writing text into the page without reading
// it as markup.
function app() { return window.external; }
function sievra() { return app().Modules.Sievra; }
function manager() { return sievra().ListManager; }
function builderContext() { return manager().Builder.Context; }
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
// Captions of the columns every donor list selects, which the builder schema names by their
// keys only (the keys stay the statements' aliases: stored exclusion statements read them);
// null hides a column: the record's id and its kind serve the program, not the reader.
var kColumnCaptions = {
  donors: { DONOR_DONORID: 'Donor ID', DONOR_QUERYID: null, DONOR_ID: null, DONOR_ENTITYTYPE: null,
            DONOR_ADDRESS: 'Address', DONOR_CITYSTATE: 'City, State', DONOR_PHONE: 'Phone' },
  donations: { DONATION_ID: null, DONATION_QUERYID: null }
};
// The captions the builder schema gives the columns of a list type, by field key (upper-cased):
// the type's own, else the common ones, else the view's own above, else the key; null for a
// column that is not shown.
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
  var view = kColumnCaptions[contentType] || {};
  return function (name) {
    var key = String(name).toUpperCase();
    return key in own ? own[key] : key in common ? common[key] : key in view ? view[key] : name;
  };
}
// The record-id column of a list's type ("donor_queryid" for donors), or "".
function recordIdField(list) {
  try { return String(app().Modules.Benivo.Sievra.Types(String(list.ContentType)).RecordIdField || ''); } catch (e) { return ''; }
}
// Whether the list has criteria that include records: without them it selects none.
function hasIncludeCriteria(list) {
  var any = false;
  each(list.FilterSets, function (set) { if (set.Includes && set.filters.Count > 0) any = true; });
  return any;
}
// How many records the list selects, counted by the database.
function recordCount(list) {
  var items = list.ItemList;
  if (!items) return 0;
  var rs = app().Document.GetDataSet('SELECT COUNT(*) FROM (' + items.sqltext + ') countQuery');
  var n = Number(rs.Fields.Item(0).Value);
  rs.Close();
  return n;
}
// What the list selects, said in words: its count, or why it selects nothing.
function countText(list) {
  var things = String(manager().ListTypeToName(list.ContentType) || 'records').toLowerCase();
  if (!hasIncludeCriteria(list))
    return 'This SmartList has no criteria yet, so it selects no ' + things + '. Add criteria to choose the ' + things + ' it holds.';
  var n = recordCount(list);
  if (n === 0) return 'No ' + things + ' match these criteria.';
  return n === 1 ? '1 ' + things.replace(/s$/, '') + ' matches these criteria.' : n + ' ' + things + ' match these criteria.';
}
// Opens a row's record the way the list's type does (a donor's details), with every record of
// the page to step through.
function openRecord(list, ids, index) {
  var browse = sievra().ManageBrowseList.GetNewBrowseList(list.id, list.ContentType);
  // A record that several rows repeat is listed once, at its first place.
  var place = Object.create(null), count = 0;
  ids.forEach(function (id) { if (!(id in place)) { place[id] = ++count; browse.Add(id); } });
  list.ListView.HandleDefaultAction(place[ids[index]], ids[index], null, browse);
}
// The columns a list shows under a settings key (the user's choice, else the list type's
// defaults), applied to the list: their captions and kinds by field (upper case).
function settingsColumns(list, key) {
  list.ApplySettings(key);
  var captions = Object.create(null), kinds = Object.create(null);
  each(list.Settings(key).ColumnDefinitions, function (c) {
    var field = String(c.field).toUpperCase();
    captions[field] = c.Visible === false ? null : String(c.Caption);
    kinds[field] = Number(c.DataType);
  });
  return { captions: captions, kinds: kinds };
}
// A value of a record set as the reader expects it: dates as dates, yes or no, amounts as money
// (`kind` 6, a column definition's currency type).
function cellText(v, kind) {
  if (v === null || v === undefined || v === '') return '';
  if (v instanceof Date) return dayText(v);
  if (typeof v === 'boolean') return v ? 'Yes' : 'No';
  if (kind === 6) return moneyText(v);
  return v;
}
// Shows one page of a list's records in the table `id`, its columns under their captions;
// `open` (optional) makes a double click on a row open its record. Answers the rows shown.
// `columns`, when given (settingsColumns), names the columns shown and how their values read.
// `select`, when given, is told the record id of the row the user chooses (a click, or the up
// and down arrows in the table), which is marked as the chosen one.
function showPage(list, tableId, page, perPage, open, columns, select) {
  var captions = columns ? columns.captions : null, kinds = columns ? columns.kinds : null;
  var items = list.ItemList;
  if (!items) return 0;
  items.BasePerPage = perPage;
  items.BasePageNumber = page;
  var data = readRecordset(items.Recordset, perPage);
  var table = byId(tableId);
  table.textContent = '';
  var named = columnCaptions(list.ContentType), idField = recordIdField(list).toUpperCase();
  // With the list's column settings, only their columns show; a column they do not name is
  // one the list selects for the program (ids, kinds), not for the reader.
  var caption = function (n) {
    var key = String(n).toUpperCase();
    return captions && key in captions ? captions[key] : captions ? null : named(n);
  };
  var shown = [], idAt = -1;
  data.names.forEach(function (n, i) {
    if (String(n).toUpperCase() === idField) idAt = i;
    if (caption(n) !== null && String(n).toUpperCase() !== idField) shown.push(i);
  });
  table.appendChild(row(shown.map(function (i) { return caption(data.names[i]); })));
  var ids = data.rows.map(function (r) { return idAt >= 0 ? Number(r[idAt]) : 0; });
  var rows = [];
  var choose = function (k) {
    rows.forEach(function (tr, i) { tr.classList.toggle('chosen', i === k); });
    table.chosen = k;
    try { select(ids[k], k); } catch (e) { showError(e); }
  };
  table.chosen = -1;
  if (select && idAt >= 0) {
    table.tabIndex = 0;
    table.onkeydown = function (ev) {
      var to = ev.key === 'ArrowDown' ? table.chosen + 1 : ev.key === 'ArrowUp' ? table.chosen - 1 : -2;
      if (to === -2) return;
      ev.preventDefault();
      if (to >= 0 && to < rows.length) { choose(to); rows[to].scrollIntoView({ block: 'nearest' }); }
    };
  }
  data.rows.forEach(function (r, k) {
    var tr = row(shown.map(function (i) { return cellText(r[i], kinds ? kinds[String(data.names[i]).toUpperCase()] : undefined); }));
    if (open && idAt >= 0) {
      tr.className = 'record';
      tr.title = 'Double-click to open';
      tr.ondblclick = function () { try { openRecord(list, ids, k); } catch (e) { showError(e); } };
    }
    if (select && idAt >= 0) tr.onclick = function () { choose(k); };
    rows.push(tr);
    table.appendChild(tr);
  });
  return data.rows.length;
}
// The name typed for a SmartList in the field `id`, trimmed: none, or one longer than the list's
// column holds, is refused (`missing` says what to type) before anything is changed.
function listNameField(id, missing) {
  var name = String(byId(id).value).replace(/^\s+|\s+$/g, '');
  if (!name) refuseField(id, missing || 'Enter the name of the SmartList.');
  if (name.length > 255) refuseField(id, 'The name of a SmartList may be at most 255 characters long.');
  return name;
}
// The user's lists in the select "list", or only the one the clipboard names as "ListId".
function fillPersonalLists() {
  var fixed = clipValue('ListId'), select = byId('list');
  each(manager().GetLists(app().Security.CurrentUser.id), function (l) {
    if (fixed && String(l.id) !== String(fixed)) return;
    var o = document.createElement('option'); o.value = l.id; o.textContent = l.Name; select.appendChild(o);
  });
}
