// What the events add-in's pages share: the add-in's services object and its event manager,
// the events of a collection as plain rows, the texts of dates and amounts, and a link that
// opens an event.
function eventsServices() { return window.external.Modules.Events.Objects('Events'); }
function eventsManage() { return eventsServices().EventsManage; }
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
// ---- the event pages and dialogs ----
function workflow() { return window.external.Modules.Events.Objects('Workflow').Events; }
function listManage() { return eventsServices().ListManage; }
function sessionValue(name) { return window.external.Session.Value(name); }
// Calls a verb; a failure is shown on the page. Answers whether it ran.
function verb(name) {
  var args = Array.prototype.slice.call(arguments, 1);
  try { var w = workflow(); w[name].apply(w, args); return true; } catch (e) { showError(e); return false; }
}
// A link with `caption` that runs `action` (a page action that may fail).
function actionLink(caption, action, cls) {
  var a = document.createElement('a');
  a.href = '#';
  a.className = cls || 'row-action';
  a.textContent = caption;
  a.onclick = function () { try { action(); } catch (e) { showError(e); } return false; };
  return a;
}
// Several elements in one cell.
function cellOf(items) {
  var span = document.createElement('span');
  items.forEach(function (x, i) { if (i) span.appendChild(document.createTextNode(' ')); span.appendChild(x); });
  return span;
}
// The select `id` filled with `items` in their order, `selected` chosen; an id it lacks chooses
// the first.
function fillOptions(id, items, selected) {
  var sel = byId(id);
  sel.innerHTML = '';
  items.forEach(function (item) {
    var o = document.createElement('option');
    o.value = String(item.Id);
    o.textContent = text(item.Name) || text(item.DonorName) || ('#' + item.Id);
    sel.appendChild(o);
  });
  sel.value = String(Number(selected) || 0);
  if (sel.value === '' && sel.options.length) sel.value = sel.options[0].value;
}
// The select `id` filled with the visible entries of a lookup list ("(none)" first, 0).
function fillSelect(id, list, selected) {
  fillOptions(id, [{ Id: 0, Name: '(none)' }].concat(itemsOf(list)), selected);
}
// ---- days: shown and typed in the user's short-date form as the donations pages do it
// (donation.js over the core's page helpers; year-month-day is taken too), times as hh:mm ----
// A day of the program as its day field shows it, '' for none.
function dayValue(v) {
  if (!(v instanceof Date) || v.getFullYear() <= 1900) return '';
  return dayText(v);
}
function timeValue(v) {
  if (!(v instanceof Date) || v.getFullYear() <= 1900 || (v.getHours() === 0 && v.getMinutes() === 0)) return '';
  return ('0' + v.getHours()).slice(-2) + ':' + ('0' + v.getMinutes()).slice(-2);
}
// The date (and time) typed in the fields `dayId` (and `timeId`) as a date; null for a blank
// day. A text in neither form, a day the calendar does not have or a time that is none is
// refused, naming the field (`what`), with the cursor put there.
function readDay(dayId, timeId, what) {
  var typed = byId(dayId).value.trim();
  if (!typed) return null;
  var day = readDate(typed, what || 'the day');
  if (!day.date) refuseField(dayId, day.error);
  var t = timeId ? byId(timeId).value.trim() : '', hm = /^(\d{1,2}):(\d{2})$/.exec(t);
  if (t && (!hm || +hm[1] > 23 || +hm[2] > 59)) refuseField(timeId, 'Type the time as hh:mm, for example 18:30.');
  if (hm) day.date.setHours(+hm[1], +hm[2]);
  return day.date;
}
// The day fields (inputs of the class "day") ask for the user's own form; time fields for hh:mm.
function askDayForms() {
  var days = document.querySelectorAll ? document.querySelectorAll('input.day') : [];
  for (var i = 0; i < days.length; i++) days[i].placeholder = shortDatePattern();
  var times = document.querySelectorAll ? document.querySelectorAll('input.time') : [];
  for (var j = 0; j < times.length; j++) times[j].placeholder = 'hh:mm';
}
if (typeof window !== 'undefined' && window.addEventListener) window.addEventListener('DOMContentLoaded', askDayForms);
// A number field as the event's records hold it: money or a whole number of 0 or more, "" as 0;
// anything else is refused, naming the field, before anything is kept.
function numberOf(id, label, money) { return money ? moneyField(id, label) : countField(id, label, 0); }
// A whole-number field of `least` or more, "" as 0. `most`, when given, is the field's own limit
// (what is left of an activity, say) and is named in the refusal; without it the record's limit
// still holds, but a refusal names only what the user can mean.
var kLargestCount = 2147483647;
function countField(id, label, least, most) {
  var value = byId(id).value.trim();
  if (!value) return 0;
  var n = /^-?\d+$/.test(value) ? Number(value) : NaN, limited = most !== undefined && most !== null;
  if (n >= least && n <= (limited ? most : kLargestCount)) return n;
  if (limited) refuseField(id, 'Please enter a whole number from ' + least + ' to ' + most + ' for ' + label + '.');
  if (n > kLargestCount) refuseField(id, 'That is too large a number for ' + label + '. Please enter a smaller one.');
  refuseField(id, 'Please enter a whole number of ' + least + ' or more for ' + label + '.');
}
// A dialog's heading: the caller's heading, else its title, else `fallback`.
function dialogHeading(fallback) {
  var h = text(clipValue('heading')) || text(clipValue('title')) || fallback;
  byId('heading').textContent = h;
  document.title = text(clipValue('title')) || h;
}
var kParticipantStatuses = [[1, 'Invited'], [2, 'Accepted'], [3, 'Declined'], [0, 'Not Invited']];
function statusText(s) {
  for (var i = 0; i < kParticipantStatuses.length; i++) if (kParticipantStatuses[i][0] === Number(s)) return kParticipantStatuses[i][1];
  return '';
}
// The gift codes an event or activity is booked to: the donations module's campaigns (id, name
// and four more columns a row) and appeals (id and name a pair), each "none" first: the stored
// "(none)" row a new event names, or a "(none)" of 0 where a database lacks it.
function giftCodes() {
  var codes = window.external.CreateObject('Donations.Campaigns'), a = codes.List() || [], s = codes.GiftSources() || [];
  var out = { campaigns: [], appeals: [] }, none = { Id: 0, Name: '(none)' }, idOf = function (x) { return x.Id; };
  for (var i = 0; i + 5 < a.length; i += 6) out.campaigns.push({ Id: a[i], Name: text(a[i + 1]) });
  for (var j = 0; j + 1 < s.length; j += 2) out.appeals.push({ Id: s[j], Name: text(s[j + 1]) });
  out.campaigns = withStoredNone(out.campaigns, idOf, none);
  out.appeals = withStoredNone(out.appeals, idOf, none);
  return out;
}
// The campaign and appeal selects (`campaignId`, `appealId`) of `record`; a code that is gone
// shows as none, and so is stored as none.
function showGiftCodes(record, campaignId, appealId) {
  var codes = giftCodes();
  fillOptions(campaignId, codes.campaigns, record.FKCampaignId);
  fillOptions(appealId, codes.appeals, record.FKAppealId);
}
function keepGiftCodes(record, campaignId, appealId) {
  record.FKCampaignId = Number(byId(campaignId).value) || 0;
  record.FKAppealId = Number(byId(appealId).value) || 0;
}
// Runs `fn`, a page's drawing of its lists, unless a drawing is under way: the host may ask for
// one (OnPageUpdate) while the page reads the program's objects; that one runs after.
var drawing_ = false, drawAgain_ = null;
function draw(fn) {
  if (drawing_) { drawAgain_ = fn; return; }
  drawing_ = true;
  try { fn(); } finally { drawing_ = false; }
  if (drawAgain_) { var again = drawAgain_; drawAgain_ = null; draw(again); }
}
