// What the events add-in's pages share: the add-in's services object and its event manager,
// the events of a collection as plain rows, the texts of dates and amounts, and a link that
// opens an event.
function eventsServices() { return window.external.Modules.Events.Objects('Events'); }
function eventsManage() { return eventsServices().EventsManage; }
function text(v) { return v === null || v === undefined ? '' : String(v); }
// The items of a collection the program hands back (Count and Item from 1); none for null.
function itemsOf(list) {
  var items = [];
  if (!list) return items;
  for (var i = 1, n = list.Count; i <= n; i++) items.push(list.Item(i));
  return items;
}
// The id and the text of each entry of a lookup list, as a map from id to text.
function namesOf(list) {
  var names = {};
  itemsOf(list).forEach(function (item) { names[item.Id] = text(item.Name); });
  return names;
}
// An event as a row of plain values, each read once.
function eventRow(e) {
  return { id: e.Id, name: text(e.Name), start: e.StartDateTime, end: e.EndDateTime, statusId: e.FKStatusId,
           locationId: e.FKLocationId, goal: Number(e.RevenueGoal) || 0, attendanceGoal: Number(e.AttendanceGoal) || 0 };
}
// Every event, as rows, earliest start first (an event without a start last).
function allEvents() {
  var rows = itemsOf(eventsManage().GetEvents()).map(eventRow);
  rows.sort(function (a, b) { return startTime(a) - startTime(b) || a.id - b.id; });
  return rows;
}
// The events still to come (their start now or later) of `rows` (every event when not given),
// earliest first.
function comingEvents(rows) {
  var now = Date.now();
  return (rows || allEvents()).filter(function (r) { return startTime(r) !== Infinity && startTime(r) >= now; });
}
// The start of an event in milliseconds; Infinity for none (the zero date is none).
function startTime(row) {
  var d = row.start instanceof Date ? row.start : null;
  return d && d.getFullYear() > 1900 ? d.getTime() : Infinity;
}
var dateTimeUtil_ = null;
// A date (and its time when it has one) as the program's pages show it; '' for none.
function dateText(v) {
  if (!(v instanceof Date) || v.getFullYear() <= 1900) return '';
  if (!dateTimeUtil_) dateTimeUtil_ = eventsServices().Utils.DateTimeUtil;
  return text(dateTimeUtil_.GetShortDateTime(v));
}
function moneyText(v) {
  var n = Number(v);
  return isNaN(n) ? text(v) : n.toFixed(2);
}
// A link with `caption` as its text that opens the event `id`.
function eventLink(caption, id) {
  var a = document.createElement('a');
  a.href = '#';
  a.className = 'event';
  a.textContent = caption || '(no name)';
  a.onclick = function () {
    try { window.external.Modules.Events.Objects('Workflow').Events.ViewEvent(id); } catch (e) { showError(e); }
    return false;
  };
  return a;
}
// The page's table `list` (its body `rows`) with a row per item, each of the cells `cells(item)`
// gives; when there is none the table is hidden and the note `none` says `empty` in its place.
function showRows(items, cells, empty) {
  fillRows('rows', items, cells);
  byId('list').style.display = items.length ? '' : 'none';
  var box = byId('none');
  box.textContent = items.length ? '' : empty;
  box.style.display = items.length ? 'none' : 'block';
}
