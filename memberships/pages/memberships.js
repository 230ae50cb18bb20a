// What the memberships module's pages share beyond the program's page helpers
// (../provider/provider.js): the module's services, reading and checking the form fields,
// dates and money as the pages show them, and the lists the module answers.
function mships() { return window.external.Modules.memberships; }
function guarded(work) {
  return function () {
    try { hideSaved(); return work.apply(this, arguments); } catch (e) { showError(e); }
  };
}
function hideSaved() {
  var box = byId('saved');
  if (box) box.style.display = 'none';
  var message = byId('message');
  if (message) message.style.display = 'none';
}
function showSaved(what) {
  var box = byId('saved');
  if (!box) return;
  box.textContent = what;
  box.style.display = 'block';
}
function itemsOf(collection) {
  var out = [];
  for (var i = 1; i <= collection.Count; i++) out.push(collection.Item(i));
  return out;
}
// Automation dates arrive as Date objects; the zero date (30 December 1899) means none.
function isNoDate(d) { return !(d instanceof Date) || isNaN(d.getTime()) || d.getFullYear() < 1900; }
function noDate() { return new Date(1899, 11, 30); }
// A date field's text: the day in the user's form (the page helpers' typed date fields).
function toInputDate(d) { return isNoDate(d) ? '' : dayText(d); }
// A date field's value as a Date at midnight; the zero date when empty; an error naming the
// field for anything that is no date from 1900 to 9999.
function dateField(id, label) {
  var value = byId(id).value.trim(), d = dayOfText(value);
  if (d === null) return noDate();
  if (d === undefined) refuseField(id, '"' + value + '" is not a date for ' + label + '.');
  if (d.getFullYear() < 1900 || d.getFullYear() > 9999) refuseField(id, 'Please enter a year from 1900 to 9999 for ' + label + '.');
  return d;
}
// A name field: required, at most `max` characters.
function nameField(id, label, max) {
  var value = byId(id).value.trim();
  if (!value) refuseField(id, 'Please enter ' + label + '.');
  if (value.length > max) refuseField(id, label.charAt(0).toUpperCase() + label.slice(1) + ' may be at most ' + max + ' characters long.');
  return value;
}
// Today at midnight.
function today() {
  var now = new Date();
  return new Date(now.getFullYear(), now.getMonth(), now.getDate());
}
// The expiry of a membership at `level` that starts on `start`: the day before the term ends
// (a month or year that lacks the start's day ends on its last day); none (null) for a
// lifetime level.
function expiryFor(start, level) {
  var units = Number(level.Units), s = new Date(start.getFullYear(), start.getMonth(), start.getDate());
  function months(n) {
    var y = s.getFullYear(), m = s.getMonth() + n, last = new Date(y, m + 1, 0).getDate();
    return new Date(y, m, Math.min(s.getDate(), last));
  }
  var end;
  switch (Number(level.Duration)) {
    case 1: end = new Date(s.getFullYear(), s.getMonth(), s.getDate() + units); break;
    case 2: end = new Date(s.getFullYear(), s.getMonth(), s.getDate() + 7 * units); break;
    case 3: end = months(units); break;
    case 4: end = months(12 * units); break;
    default: return null;
  }
  return new Date(end.getFullYear(), end.getMonth(), end.getDate() - 1);
}
// The display names of the donors `ids` through the donors' manager, in one search: an object
// keyed by id; a donor that is gone is not in it.
function donorNames(ids) {
  var list = [];
  ids.forEach(function (id) {
    var n = Math.floor(Number(id));
    if (n > 0 && n <= 2147483647 && list.indexOf(n) < 0) list.push(n);
  });
  var names = {};
  if (!list.length) return names;
  var manage = window.external.Modules.donor.DonorManage, criteria = manage.GetNewDonorCriteria();
  criteria.CustomWhere = 'id IN (' + list.join(',') + ')';
  itemsOf(manage.GetDonorsBySearch(criteria, false)).forEach(function (d) { names[Number(d.id)] = text(d.Display); });
  return names;
}
// Each program (hidden ones too, in the programs' order) with its active and pending
// memberships, their dues, the dues paid on them and what the gifts tied to them received:
// [{ Name, Active, Pending, Dues, DuesPaid, Received }]. Sums are kept in cents.
function programFigures() {
  var byId = {}, figures = itemsOf(mships().ProgramManage.GetMembershipPrograms(true, false)).map(function (p) {
    return (byId[Number(p.Id)] = { Name: text(p.Name), Active: 0, Pending: 0, Dues: 0, DuesPaid: 0, Received: 0 });
  });
  var manage = mships().MembershipsManage, criteria = manage.GetNewMembershipsCriteria();
  criteria.CustomWhere = 'donor_list_membership_statuses.StatusType IN (1, 2)';
  function cents(v) { return Math.round(Number(v) * 100) || 0; }
  itemsOf(manage.GetMembershipsBySearch(criteria)).forEach(function (m) {
    var f = byId[Number(m.FKMembershipProgram)];
    if (!f) return;
    if (Number(m.State) === 1) f.Active++; else f.Pending++;
    f.Dues += cents(m.Dues);
    f.DuesPaid += cents(m.DuesPaid);
    f.Received += cents(m.receivedAmount);
  });
  figures.forEach(function (f) { f.Dues /= 100; f.DuesPaid /= 100; f.Received /= 100; });
  return figures;
}
var kStateNames = { 1: 'Active', 2: 'Pending', 3: 'Inactive' };
var kTypeNames = { 0: 'None', 1: 'New', 2: 'Renewal', 3: 'Upgrade', 4: 'Downgrade' };
var kDurations = { 1: 'Days', 2: 'Weeks', 3: 'Months', 4: 'Years', 5: 'Lifetime' };
function termText(level) {
  if (Number(level.Duration) === 5) return 'Lifetime';
  var unit = kDurations[level.Duration] || '';
  return level.Units + ' ' + (Number(level.Units) === 1 ? unit.replace(/s$/, '') : unit);
}
// Fills `select` with `items` as [value, text] pairs, choosing `chosen`.
function fillSelect(select, items, chosen) {
  select.textContent = '';
  items.forEach(function (it) {
    var option = document.createElement('option');
    option.value = String(it[0]);
    option.textContent = it[1];
    if (String(it[0]) === String(chosen)) option.selected = true;
    select.appendChild(option);
  });
}
// A table of `rows` with `columns` [heading, function(row) -> html]; the cells' html is made by
// the caller from escaped texts.
function drawRows(box, rows, columns, emptyText) {
  if (!rows.length) {
    box.innerHTML = emptyText ? '<div class="empty">' + escapeHtml(emptyText) + '</div>' : '';
    return;
  }
  box.innerHTML = '<table class="list"><tr>' + columns.map(function (c) { return '<th>' + escapeHtml(c[0]) + '</th>'; }).join('') +
                  '</tr>' + rows.map(function (r, i) {
                    return '<tr data-row="' + i + '">' + columns.map(function (c) { return '<td>' + c[1](r, i) + '</td>'; }).join('') + '</tr>';
                  }).join('') + '</table>';
}
// Buttons in drawn rows call `handlers[name](row)` through their data-action and data-row.
function wireRows(box, rows, handlers) {
  Array.prototype.forEach.call(box.querySelectorAll('[data-action]'), function (el) {
    el.onclick = guarded(function () {
      handlers[el.getAttribute('data-action')](rows[Number(el.getAttribute('data-row'))]);
      return false;
    });
  });
}
function rowButton(action, i, caption, kind) {
  return '<button data-action="' + action + '" data-row="' + i + '"' + (kind ? ' class="' + kind + '"' : '') + '>' +
         escapeHtml(caption) + '</button>';
}
// What the module's start-page widgets share: the host's Init (the widget's key and the start
// page's location, in Ref boxes) draws the widget; its options offer "Open Memberships…".
function widgetPage(draw) {
  function value(v) { return v && v.value !== undefined ? v.value : v; }
  var widget = { key: '', location: '' };
  widget.init = function (key, location) {
    widget.key = text(value(key));
    widget.location = text(value(location));
    draw();
  };
  widget.handleOptions = function (isAction, data) {
    if (value(isAction)) go('quorvane://memberships/manage-memberships-process');
    else try { data.OptionsMenu.AppendItem(0, 'Open Memberships…', 1); } catch (e) { showError(e); }
  };
  return widget;
}
// A dialog page's title and heading from its opener ("title", "heading"), `fallback` when none;
// a description when the page has a box for it.
function dialogTexts(fallback) {
  var title = text(clipValue('title')), heading = text(clipValue('heading'));
  document.title = title || fallback;
  byId('heading').textContent = heading || title || fallback;
  var box = byId('description');
  if (box && box.tagName === 'P') box.textContent = text(clipValue('description'));
}
// An object the opener handed over, or null for Nothing (a collection comes as a function: its
// default member is its Item).
function clipObject(name) {
  var o = clipValue(name);
  return o && (typeof o === 'object' || typeof o === 'function') ? o : null;
}
function isTrue(v) { return v === true || v === 'True' || v === 'true' || Number(v) === -1 || Number(v) === 1; }
// The core's code list `key` (funds, campaigns, appeals) as [id, name] pairs, "none" first: a
// fund list gets a "(none)" choice of 0, a campaign or appeal list only when it lacks its stored
// "(none)" row.
function codeChoices(key) {
  var items = itemsOf(window.external.Modules.Provider.Codes.GetList(key, false)).map(function (i) {
    return [Number(i.Id), text(i.Value)];
  });
  var none = [0, '(none)'];
  return key === 'fund' ? [none].concat(items) : withStoredNone(items, function (i) { return i[0]; }, none);
}
// The donors whose names hold the words (at most 50) as [{ id, name }]; the words are required,
// the field `fieldId` refused without them.
function findDonors(fieldId) {
  var words = byId(fieldId).value.trim();
  if (!words) refuseField(fieldId, 'Please enter a part of the donor\'s name to find.');
  var manage = window.external.Modules.donor.DonorManage, criteria = manage.GetNewDonorCriteria();
  criteria.SearchString = words;
  criteria.MaxResults = 50;
  return itemsOf(manage.GetDonorsBySearch(criteria, false)).map(function (d) { return { id: Number(d.id), name: text(d.Display) }; });
}
