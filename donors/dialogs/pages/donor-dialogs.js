function donorModule() { return window.external.Modules.Donor; }
function say(message) { showError({ message: message }); }
// The page's heading: the "heading" it was given, else its "title", else its own.
function showHeading(fallback) {
  var h = byId('heading');
  if (h) h.textContent = text(clipValue('heading')) || text(clipValue('title')) || fallback || '';
}
// Runs `work` and shows what it throws.
function guarded(work) {
  return function () {
    try { return work.apply(this, arguments); } catch (e) { showError(e); }
  };
}
// Enter confirms and Escape cancels, as on the program's other dialogs.
function keys(ok, cancel) {
  document.addEventListener('keydown', function (e) {
    if (e.key === 'Enter' && e.target.tagName !== 'TEXTAREA') { e.preventDefault(); ok(); }
    if (e.key === 'Escape') { e.preventDefault(); (cancel || function () { closeDialog(false); })(); }
  });
}
// Opens a dialog of the module as a child step of this one; its controller comes back to
// the page's own controller by the cookie when the step closes.
function openStep(key, cookie, setup) {
  var d = donorModule().Dialogs.NewDialog(key);
  if (setup) setup(d);
  d.Load(cookie);
}
// Donors whose names match `search` (at most `max`): [{ id, name, entityType }].
function searchDonors(search, max) {
  var manage = donorModule().DonorManage;
  var criteria = manage.GetNewDonorCriteria();
  criteria.SearchString = search;
  criteria.MaxResults = max || 100;
  // Whole records (at most `max`, read a few hundred to a statement): the address tells apart
  // two donors of one name, and the light ones hold the name alone.
  var donors = manage.GetDonorsBySearch(criteria, true), found = [];
  for (var i = 1; i <= donors.Count; i++) {
    var d = donors.Item(i);
    // Two donors of one name are told apart by their address and number.
    var place = [text(d.Address), text(d.CityState)].map(function (t) { return t.trim(); })
        .filter(function (t) { return t !== ''; }).join(', ');
    found.push({ id: d.id, name: text(d.Display), entityType: d.EntityType,
                 label: text(d.Display) + (place ? ' \u2014 ' + place : '') + ' (no. ' + d.id + ')' });
  }
  return found;
}
// Fills the list `ul` with `items` ({ label, … }); `pick(item)` runs on a click, `confirm(item)`
// on a double click.
function showChoices(ul, items, pick, confirm) {
  ul.innerHTML = '';
  items.forEach(function (item) {
    var li = document.createElement('li');
    li.textContent = item.label || item.name;
    li.onclick = function () {
      Array.prototype.forEach.call(ul.children, function (c) { c.className = ''; });
      li.className = 'chosen';
      pick(item);
    };
    if (confirm) li.ondblclick = function () { pick(item); confirm(item); };
    ul.appendChild(li);
  });
}
// The rows of a fixed query of the open database, or of a record set of the same two columns
// handed over: [{ id, name }].
function codeRows(sql) {
  var rs = typeof sql === 'string' ? window.external.Document.GetDataSet(sql) : sql, rows = [];
  while (!rs.EOF) {
    rows.push({ id: rs.Fields('id').Value, name: text(rs.Fields('value').Value) });
    rs.MoveNext();
  }
  rs.Close();
  return rows;
}
// Automation dates arrive as Date objects; the zero date (30 December 1899) means none.
function isNoDate(d) { return !(d instanceof Date) || d.getFullYear() < 1900; }
// The first of the members `names` that `object` answers.
function memberOf(object, names) {
  for (var i = 0; i < names.length; i++) {
    try { return object[names[i]]; } catch (e) { if (e && e.name === 'QuorvaneStop') throw e; }
  }
  return undefined;
}
// A settings object the page edits in place: when it lists its entries (Count, Item(i), each
// with a Name or Caption and a Visible flag) each becomes a checkbox; answers how many.
function showSettings(settings, box) {
  var shown = 0;
  try {
    for (var i = 1; i <= settings.Count; i++) {
      (function (entry, n) {
        var div = document.createElement('div');
        div.className = 'check';
        div.innerHTML = '<input type="checkbox" id="s' + n + '"><label for="s' + n + '"></label>';
        div.querySelector('label').textContent = text(memberOf(entry, ['Caption', 'Name']));
        var input = div.querySelector('input');
        input.checked = entry.Visible === true || entry.Visible === -1;
        input.onchange = function () { entry.Visible = input.checked; };
        box.appendChild(div);
      })(settings.Item(i), i);
      shown++;
    }
  } catch (e) { if (e && e.name === 'QuorvaneStop') throw e; }
  return shown;
}
// Whether another entry of the list "list" (not the one at "index") has the name `name`,
// without regard to case; `member` names an entry's name (a group's Name, a value's Value).
function nameTakenInList(name, member) {
  var list = clipValue('list'), index = Number(clipValue('index'));
  if (!list) return false;
  for (var i = 1; i <= list.Count; i++) {
    if (i === index) continue;
    if (text(list.Item(i)[member || 'Name']).toLowerCase() === name.toLowerCase()) return true;
  }
  return false;
}
// How many characters each of `columns` of the table `table` holds (0 where that is not known);
// a table name that is not a plain one is never read.
function columnSizes(table, columns) {
  var sizes = {};
  if (!/^[A-Za-z_][A-Za-z0-9_]*$/.test(text(table))) return sizes;
  try {
    var rs = window.external.Document.GetDataSet('SELECT * FROM ' + table + ' WHERE 0 = 1');
    columns.forEach(function (c) { sizes[c] = Number(rs.Fields(c).DefinedSize) || 0; });
    rs.Close();
  } catch (e) { if (e && e.name === 'QuorvaneStop') throw e; }
  return sizes;
}
// The refusal of a `what` longer than `size` characters (its column's), or '' when it fits: a
// text is told as too long, never cut.
function tooLongFor(what, value, size) {
  var n = Array.from(value).length;
  return size > 0 && n > size
      ? 'The ' + what + ' is too long: it has ' + n + ' characters, and at most ' + size + ' can be stored.'
      : '';
}
// Writes the confirmed entry into the list "list" the caller owns and saves: the entry at
// "index", or for a new one (index -1) the entry `makeNew(list)` makes, added at the end. A
// positive "position" is the entry's place in the list (its Order); a new entry without one
// goes last. `fill(entry)` sets the entry's own values before a new entry joins the list, so a
// refused value leaves the list as it was. Without a list nothing is written.
function saveListEntry(makeNew, fill) {
  var list = clipValue('list');
  if (!list) return;
  var index = Number(clipValue('index')), position = Number(clipValue('position'));
  var adding = !(index > 0);
  var entry = adding ? makeNew(list) : list.Item(index);
  fill(entry);
  if (position > 0) entry.Order = position;
  else if (adding) entry.Order = list.Count + 1;
  if (adding) list.Add(entry);
}
// The program's rule for an e-mail address: the donors module's pattern, letter case ignored.
function isValidEmailAddress(address) {
  return /^(([^<>()[\]\\.,;:\s@"]+(\.[^<>()[\]\\.,;:\s@"]+)*)|(".+"))@((\[[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\])|(([a-zA-Z\-0-9]+\.)+[a-zA-Z]{2,}))$/i
      .test(address);
}
