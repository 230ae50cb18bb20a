// What the donations module's route pages share, on top of the core's page helpers
// (provider.js) and the donations pages' helpers (donation.js): the gift manager, the task's
// query values, the dialog clipboard a wizard leaves, and texts of money and dates.
function gifts() { return donationModule().Donations; }
function app() { return window.external; }
function text(v) { return v === null || v === undefined ? '' : String(v); }
// The first value of the task's query item `name`, or ''.
function queryValue(name) {
  try {
    var item = app().Shell.QueryString.Item(name);
    if (item === null || item === undefined) return '';
    // The query's item (a callable object), whose Item is the first value.
    var v = typeof item === 'string' || typeof item === 'number' ? item : item['get:Item']();
    return v === null || v === undefined ? '' : String(v);
  } catch (e) {
    if (e && e.name === 'QuorvaneStop') throw e;
    return '';
  }
}
// A record id from the query (digits only), or 0.
function queryId(name) {
  var v = queryValue(name);
  return /^\d{1,9}$/.test(v) ? parseInt(v, 10) : 0;
}
// A value the gift wizard left in the dialog clipboard, or '' when there is none.
function wizardValue(name) {
  try {
    var d = app().Shell.Dialog;
    if (!d) return '';
    return text(d.ClipBoard.Value(name));
  } catch (e) {
    if (e && e.name === 'QuorvaneStop') throw e;
    return '';
  }
}
// A date as the user reads it (yyyy-mm-dd), from a date value of the program or a text.
function dayText(v) {
  if (v === null || v === undefined || v === '') return '';
  var d = v instanceof Date ? v : new Date(v);
  if (isNaN(d.getTime()) || d.getFullYear() < 1901) return '';
  var m = d.getMonth() + 1, day = d.getDate();
  return d.getFullYear() + '-' + (m < 10 ? '0' : '') + m + '-' + (day < 10 ? '0' : '') + day;
}
// A money value as text with two decimals.
function moneyText(v) {
  var n = Number(v);
  return isNaN(n) ? text(v) : n.toFixed(2);
}
// A property of a program object: objects with a default member reach pages as functions, whose
// properties are read through their "get:" form.
function prop(obj, name) {
  var args = Array.prototype.slice.call(arguments, 2);
  var getter = obj['get:' + name];
  if (typeof getter === 'function') return getter.apply(obj, args);
  var v = obj[name];
  return typeof v === 'function' && args.length ? v.apply(obj, args) : v;
}
// The rows of a record set as objects by lower-case field name (at most `limit`); the set is closed.
function recordRows(rs, limit) {
  var fields = prop(rs, 'Fields'), names = [], rows = [];
  var count = prop(fields, 'Count');
  for (var i = 0; i < count; i++) names.push(text(prop(prop(fields, 'Item', i), 'Name')));
  while (!prop(rs, 'EOF') && rows.length < limit) {
    var r = {};
    for (var k = 0; k < names.length; k++) { var v = prop(prop(fields, 'Item', k), 'Value'); r[names[k].toLowerCase()] = v === null ? '' : v; }
    rows.push(r);
    rs.MoveNext();
  }
  rs.Close();
  return rows;
}
// Fills the table body `id` with one row per item: `cells` answers the row's cell contents
// (texts or elements).
function fillRows(id, items, cells) {
  var body = byId(id);
  body.innerHTML = '';
  items.forEach(function (item) {
    var tr = document.createElement('tr');
    cells(item).forEach(function (c) {
      var td = document.createElement('td');
      if (c && c.nodeType) td.appendChild(c); else td.textContent = text(c);
      tr.appendChild(td);
    });
    body.appendChild(tr);
  });
}
function link(caption, url, cls) {
  var a = document.createElement('a');
  a.href = '#';
  a.className = cls || 'gift';
  a.textContent = caption;
  a.onclick = function () { go(url); return false; };
  return a;
}
