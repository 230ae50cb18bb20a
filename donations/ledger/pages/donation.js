// What the donations dialog pages share, on top of the core's page helpers (provider.js):
// the module's managers, money and date input, the page's message line, and program objects'
// properties and record sets read as the pages receive them (the page defines text()).
function donationModule() { return window.external.Modules.donation; }
function accounting() { return donationModule().Accounting; }
function attributes() { return donationModule().AttributeManage; }
function say(text) { var box = byId('message'); box.textContent = text; box.style.display = text ? 'block' : 'none'; }
// A money text as a number of cents, or NaN when it is no amount (at most two decimals).
function cents(text) {
  var t = String(text).replace(/[$,\s]/g, '');
  if (!/^-?\d+(\.\d{1,2})?$/.test(t)) return NaN;
  var parts = t.split('.');
  var whole = Math.abs(parseInt(parts[0], 10)), frac = parts[1] ? parseInt((parts[1] + '0').slice(0, 2), 10) : 0;
  return (t.charAt(0) === '-' ? -1 : 1) * (whole * 100 + frac);
}
function money(c) { return (c / 100).toFixed(2); }
function fillSelect(select, items, valueOf, textOf, chosen) {
  select.innerHTML = '';
  for (var i = 0; i < items.length; i++) {
    var o = document.createElement('option');
    o.value = valueOf(items[i]);
    o.textContent = textOf(items[i]);
    if (String(o.value) === String(chosen)) o.selected = true;
    select.appendChild(o);
  }
}
// The items of a program collection, from 1 (a collection with a default member reaches the
// page as a function, so its members are read through prop).
function each(collection) {
  var out = [];
  for (var i = 1, n = prop(collection, 'Count'); i <= n; i++) out.push(prop(collection, 'Item', i));
  return out;
}
// Whether the donors module's mailing lists' manager is installed: without it no gift can be
// put on the thank-you list, and asking for it would stop the save.
function thankYouListAvailable() {
  try {
    var m = window.external.Modules.Donor.MailingManage;
    return m !== null && m !== undefined;
  } catch (e) {
    if (e && e.name === 'QuorvaneStop') throw e;
    return false;
  }
}
// The page's heading: the caller's heading, else its title.
function showHeading() { byId('heading').textContent = clipValue('heading') || clipValue('title') || ''; }
// A date of the program as "yyyy-mm-dd" for a date field ("" for none or the empty date), and
// a date field's value as the program's "m/d/yyyy".
function isoDate(d) {
  if (!d) return "";
  var t = new Date(d);
  if (isNaN(t.getTime()) || t.getFullYear() < 1901) return "";
  return t.getFullYear() + "-" + ("0" + (t.getMonth() + 1)).slice(-2) + "-" + ("0" + t.getDate()).slice(-2);
}
function usDate(iso) { var p = iso.split("-"); return Number(p[1]) + "/" + Number(p[2]) + "/" + p[0]; }
// Check boxes for [name, text] pairs in `box`, set from a named-value settings object under
// prefix + name (unset reads as checked), and written back into it.
function settingBoxes(box, items, settings, prefix) {
  items.forEach(function (item) {
    var label = document.createElement("label"), input = document.createElement("input");
    input.type = "checkbox";
    input.id = input.dataset.name = prefix + item[0];
    var v = settings ? settings.Value(input.dataset.name) : "";
    input.checked = v === "" || v === null || v === undefined ? true : !!v;
    label.appendChild(input);
    label.appendChild(document.createTextNode(" " + item[1]));
    box.appendChild(label);
  });
}
function saveSettingBoxes(box, settings) {
  if (!settings) return;
  Array.prototype.forEach.call(box.querySelectorAll("input[type=checkbox]"), function (i) {
    settings["put:Value"](i.dataset.name, i.checked);
  });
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
