// What the volunteers add-in's pages share: the add-in's services object, its managers and its
// workflow verbs, the items of a collection, the task's query values, the texts of dates and the
// checks of the values typed into a form.
function app() { return window.external; }
function volunteerServices() { return app().Modules.volunteer.Objects('Volunteers'); }
function manage(name) { return volunteerServices()[name]; }
function workflow() { return app().Modules.volunteer.Objects('Workflow'); }
function text(v) { return v === null || v === undefined ? '' : String(v); }
// The items of a collection the program hands back (Count and Item from 1); none for null.
function itemsOf(list) {
  var items = [];
  if (!list) return items;
  for (var i = 1, n = list.Count; i <= n; i++) items.push(list.Item(i));
  return items;
}
// The program hands the main page the errors a user can act on (a refused save, a record another
// user changed): they are told in the page's message line.
function OnShellError(message) {
  if (!byId('message')) throw new Error(message);
  showError({ message: text(message) });
}
// The program reports a refusal of its own work and stops the calling script: the page tells
// the user in its message line, then the stop unwinds the call (a dialog's call fails with it).
function OnShellErrorStop() {
  var message = '';
  try { message = text(app().Shell.LastError.Message); } catch (e) { }
  if (byId('message')) showError({ message: message || 'The program stopped this action.' });
  var stop = new Error(message);
  stop.name = 'QuorvaneStop';
  throw stop;
}
// The first value of the task's query item `name`, or ''.
function queryValue(name) {
  try {
    var item = app().Shell.QueryString.Item(name);
    if (item === null || item === undefined) return '';
    var v = item['get:Item']();
    return v === null || v === undefined ? '' : String(v);
  } catch (e) {
    if (e && e.name === 'QuorvaneStop') throw e;
    return '';
  }
}
// The task's query value `name` as a whole number above 0, or 0.
function queryId(name) {
  var v = queryValue(name);
  return /^\d{1,9}$/.test(v) ? Number(v) : 0;
}
// The name of the donor `donorId` as the donors module shows it ('' when it has none).
function donorName(donorId) {
  var donor = app().Modules.donor.DonorManage.GetDonor(donorId);
  return donor ? text(donor.Display) : '';
}
// The job the task's id names, or null after saying it is gone and disabling the buttons `ids`.
function taskJob(ids) {
  var id = queryId('id'), job = id ? manage('JobManage').GetJob(id) : null;
  if (job) return job;
  ids.forEach(function (b) { enable(b, false, 'No job'); });
  showError('The job no longer exists.');
  return null;
}
// The volunteer profile of the donor the task's id names, or null after saying there is none
// and disabling the buttons `ids`.
function taskProfile(ids) {
  var id = queryId('id'), profile = id ? manage('VolunteerManage').GetVolunteerProfile(id) : null;
  if (profile && !profile.IsNew) return profile;
  ids.forEach(function (b) { enable(b, false, 'No profile'); });
  showError('This donor has no volunteer profile.');
  return null;
}
function hasDate(v) { return v instanceof Date && v.getFullYear() > 1900; }
var dateTimeUtil_ = null;
// A date as the program's pages show it (the user's short date); '' for none.
function dateText(v) {
  if (!hasDate(v)) return '';
  if (!dateTimeUtil_) dateTimeUtil_ = volunteerServices().Utils.DateTimeUtil;
  return text(dateTimeUtil_.GetShortDate(v));
}
// A date typed as yyyy-mm-dd (the date field's value): the day, or null when it names none.
function parseDay(value) {
  var m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(String(value || '').trim());
  if (!m) return null;
  var d = new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3]));
  return d.getMonth() === Number(m[2]) - 1 && d.getDate() === Number(m[3]) && d.getFullYear() > 1900 ? d : null;
}
// A date as the date field's value (yyyy-mm-dd); '' for none.
function dayValue(v) {
  if (!hasDate(v)) return '';
  function two(n) { return (n < 10 ? '0' : '') + n; }
  return v.getFullYear() + '-' + two(v.getMonth() + 1) + '-' + two(v.getDate());
}
// A link with `caption` as its text that runs `action`; its failure shows on the page.
function actionLink(caption, className, action) {
  var a = document.createElement('a');
  a.href = '#';
  a.className = className;
  a.textContent = caption || '(no name)';
  a.onclick = function () { try { action(); } catch (e) { showError(e); } return false; };
  return a;
}
function volunteerLink(caption, donorId) {
  return actionLink(caption, 'volunteer', function () { workflow().volunteer.ViewProfile(donorId); });
}
function jobLink(caption, jobId) {
  return actionLink(caption, 'job', function () { workflow().Job.ViewJob(jobId); });
}
// The page's table `list` (its body `rows`) with a row per item; when there is none the table
// is hidden and the note `none` says `empty` in its place.
function showRows(items, cells, empty, ids) {
  ids = ids || { list: 'list', rows: 'rows', none: 'none' };
  fillRows(ids.rows, items, cells);
  byId(ids.list).style.display = items.length ? '' : 'none';
  var box = byId(ids.none);
  box.textContent = items.length ? '' : empty;
  box.style.display = items.length ? 'none' : 'block';
}
// Shows `message` by the field `id` and puts the cursor there; answers false for the caller.
function refuse(id, message) {
  showError(message);
  var field = byId(id);
  if (field) field.focus();
  return false;
}
// A button that works only in some states: enabled or disabled with the reason as its tip.
function enable(id, on, why) {
  var b = byId(id);
  b.disabled = !on;
  b.title = on ? '' : (why || '');
}
