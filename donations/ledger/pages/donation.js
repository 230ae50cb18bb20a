// What the donations dialog pages share, on top of the core's page helpers (provider.js):
// the module's managers, money and days as the user reads and types them, the page's message line, and program objects'
// properties and record sets read as the pages receive them (the page defines text()).
function donationModule() { return window.external.Modules.donation; }
function accounting() { return donationModule().Accounting; }
function attributes() { return donationModule().AttributeManage; }
// A refusal in the page's line (a line typing had blanked comes back in sight: provider.js).
function say(text) { var box = byId('message'); box.textContent = text; box.style.display = text ? 'block' : 'none'; }
// A money text as a number of cents, or NaN when it is no amount (at most two decimals).
function cents(text) {
  var t = plainAmount(text);
  if (!/^-?\d+(\.\d{1,2})?$/.test(t)) return NaN;
  var parts = t.split('.');
  var whole = Math.abs(parseInt(parts[0], 10)), frac = parts[1] ? parseInt((parts[1] + '0').slice(0, 2), 10) : 0;
  return (t.charAt(0) === '-' ? -1 : 1) * (whole * 100 + frac);
}
function money(c) { return amountValue(c / 100); }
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
// ---- days: shown and read in the user's short-date form, year-month-day accepted too ----
// A day of the program (a date value, a day number as a file database's first and last dates of
// a grouped row come, or a text as "yyyy-mm-dd" or as the program writes it), or null for none
// and for the program's empty date.
function asDate(v) {
  if (v === null || v === undefined || v === '') return null;
  var m = typeof v === 'string' && /^\s*(\d{4})-(\d{1,2})-(\d{1,2})/.exec(v);
  var d = m ? new Date(+m[1], +m[2] - 1, +m[3])
            : v instanceof Date ? v
            : typeof v === 'number' ? new Date(1899, 11, 30 + Math.floor(v))  // days from 12/30/1899
            : new Date(v);
  return isNaN(d.getTime()) || d.getFullYear() < 1901 ? null : d;
}
// The user's short-date form (the core's page helpers learn it from the program).
function shortDateForm() { return dayForm(); }
// A day as the user reads it ('' for none).
function shortDate(v) { return dayText(asDate(v)); }
// The form as the user is asked to type it ("m/d/yyyy"), as the typed date fields show it.
function shortDatePattern() { return dayPattern(); }
// What the user typed as a day, read by the page helpers' strict reader: { date } or { error }
// saying why it is none: a text in neither the short-date form nor year-month-day (`what` names
// the field in the message), or a day no calendar has. A two-digit year up to 29 is this
// century's, a later one the last's.
function readDate(value, what) {
  var t = String(value === null || value === undefined ? '' : value).trim(), f = shortDateForm();
  var date = dayOfText(t.replace(/^(\d{4})-(\d{1,2})-(\d{1,2})$/, function (all, y, m, d) {
    return y + '-' + ('0' + m).slice(-2) + '-' + ('0' + d).slice(-2);
  }));
  if (date instanceof Date && date.getFullYear() >= 1901) return { date: date };
  // Shaped as a day (its parts' digits in the form's order, or year-month-day) but none.
  var parts = t.split(f.separator), shaped = /^\d{4}-\d{1,2}-\d{1,2}$/.test(t) || (parts.length === 3 && parts.every(function (p, i) {
    return f.order.charAt(i) === 'Y' ? /^(\d{2}|\d{4})$/.test(p) : /^\d{1,2}$/.test(p);
  }));
  if (date || shaped) return { error: t + ' is not a day of the calendar: check the month and the day.' };
  return { error: 'Type ' + (what || 'the date') + ' as ' + shortDatePattern() + ', for example ' +
                  shortDate(new Date(2027, 0, 15)) + '.' };
}
// The days typed in the fields `fromId` and `toId` as "yyyy-mm-dd" texts ({ from, to }), or null
// once the page has said what is wrong with them.
function readDayRange(fromId, toId) {
  var from = readDate(byId(fromId).value, 'the first day'), to = readDate(byId(toId).value, 'the last day');
  if (!from.date || !to.date) { say(from.error || to.error); return null; }
  if (from.date > to.date) { say('Please choose a date range.'); return null; }
  return { from: isoDate(from.date), to: isoDate(to.date) };
}
// A day as "yyyy-mm-dd" (a date field's value, a clipboard value the pages share), '' for none.
function isoDate(v) {
  var d = asDate(v);
  if (!d) return '';
  return d.getFullYear() + '-' + ('0' + (d.getMonth() + 1)).slice(-2) + '-' + ('0' + d.getDate()).slice(-2);
}
// A "yyyy-mm-dd" text as a file database's date literal writes it, "m/d/yyyy" (the program's
// members take "yyyy-mm-dd" itself, which reads as one day whatever the user's settings).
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
// The gift manager's list of the gifts not deleted, narrowed by `filter` and sorted by `sort`
// (SQL texts; either may be empty). The list is asked for without an id, which would narrow it
// to one gift, and the filter and sort are written to it as its base ("put:" reaches the
// member also on an object with a default member).
function giftItems(filter, sort) {
  var items = donationModule().Donations.ItemList();
  if (filter) items['put:baseFilter']('(' + filter + ')');
  if (sort) items['put:BaseSort'](sort);
  return items;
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
// The page of a gift the user opens from a list: a pledge's (its payments' rows open it too) or
// a gift's, each taking the gift's id, never a payment's. `pledge` as a record set or a
// record gives it (true, -1 or 1).
function giftAddress(giftId, pledge) {
  return 'quorvane://donation/' + (/^(true|-1|1)$/i.test(String(pledge)) ? 'details-pledge' : 'details-donation') +
         '?id=' + Number(giftId);
}
// A link of `caption` that opens that gift's page.
function giftLink(caption, giftId, pledge) {
  var a = document.createElement('a'), address = giftAddress(giftId, pledge);
  a.href = '#';
  a.className = 'gift';
  a.textContent = caption;
  a.onclick = function () { go(address); return false; };
  return a;
}
