// What the volunteers add-in's pages share: the add-in's services object, its managers and its
// workflow verbs, the items of a collection, the task's query values, the texts of dates and the
// checks of the values typed into a form.
function app() { return window.external; }
function volunteerServices() { return app().Modules.volunteer.Objects('Volunteers'); }
function manage(name) { return volunteerServices()[name]; }
function workflow() { return app().Modules.volunteer.Objects('Workflow'); }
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
// A find dialog's page: the heading and description the caller gave (or the page's own), the
// words typed searched by `search(words)` (blank: everything), the rows offered in the list
// `choice` as `caption(row)` by `idOf(row)`; OK hands the chosen id back as `output` and
// answers True.
var finder_ = null;
function initFinder(ownHeading, ownDescription, search, idOf, caption, output, nothingChosen) {
  finder_ = { search: search, idOf: idOf, caption: caption, output: output, nothingChosen: nothingChosen };
  try {
    byId('heading').textContent = text(clipValue('heading')) || text(clipValue('title')) || ownHeading;
    byId('description').textContent = text(clipValue('description')) || ownDescription;
  } catch (e) { showError(e); }
  findRows();
  byId('words').focus();
}
function findRows() {
  try {
    var words = byId('words').value.trim(), select = byId('choice');
    var rows = finder_.search(words);
    select.innerHTML = '';
    rows.forEach(function (r) {
      var o = document.createElement('option');
      o.value = String(finder_.idOf(r));
      o.textContent = finder_.caption(r);
      select.appendChild(o);
    });
    if (rows.length) select.selectedIndex = 0;
    byId('message').textContent = rows.length ? '' : (words ? 'Nothing matches "' + words + '".' : 'There is nothing to choose yet.');
  } catch (e) { showError(e); }
  return false;
}
function chooseFound() {
  var id = Number(byId('choice').value) || 0;
  if (!id) return refuse('choice', finder_.nothingChosen);
  try { setClipValue(finder_.output, id); closeDialog(true); } catch (e) { showError(e); }
  return false;
}
// The day, hours and notes of an hours form (fields `day`, `hours`, `notes`) into `entry`;
// false, with the message by the field at fault, when one will not do.
function readHourFields(entry) {
  var day = parseDay(byId('day').value), hours = byId('hours').value.trim();
  if (!day) return refuse('day', 'Please enter the day the hours were worked, such as 2027-03-01.');
  if (day > new Date()) return refuse('day', 'Hours cannot be recorded for a day still to come.');
  if (!/^\d{1,3}(\.\d{1,2})?$/.test(hours) || Number(hours) <= 0 || Number(hours) > 24)
    return refuse('hours', 'The hours must be a number above 0 and at most 24, such as 2.5.');
  entry.StartDate = day;
  entry.EndDate = day;
  entry.Hours = Number(hours);
  entry.Notes = byId('notes').value;
  return true;
}
// The jobs of a volunteer's assignments into the list `select` (each once), the one chosen `chosen`.
function fillVolunteerJobs(select, donorId, chosen) {
  var v = manage('VolunteerManage').GetVolunteerProfile(donorId), jm = manage('JobManage'), seen = {};
  itemsOf(v.Assignments).forEach(function (a) {
    if (seen[a.FKJobId] || !(a.FKJobId > 0)) return;
    var j = jm.GetJob(a.FKJobId);
    if (!j) return;
    seen[a.FKJobId] = true;
    var o = document.createElement('option');
    o.value = String(a.FKJobId);
    o.textContent = text(j.Title);
    select.appendChild(o);
  });
  select.value = String(chosen || 0);
  if (select.selectedIndex < 0) select.value = '0';
  return v;
}
// The volunteers assigned to a job into the list `select` (each once), the one chosen `chosen`.
function fillJobVolunteers(select, jobId, chosen) {
  var job = manage('JobManage').GetJob(jobId), vm = manage('VolunteerManage'), seen = {};
  itemsOf(job ? job.Assignments : null).forEach(function (a) {
    if (seen[a.FKDonorId]) return;
    seen[a.FKDonorId] = true;
    var o = document.createElement('option');
    o.value = String(a.FKDonorId);
    o.textContent = text(vm.GetVolunteerProfile(a.FKDonorId).Display);
    select.appendChild(o);
  });
  select.value = String(chosen || 0);
  if (select.selectedIndex < 0) select.value = '0';
  return job;
}
// The repeated recording's page: a new hours entry for the record `id` (filled by `fill`),
// saved with the choice to go on with another record ("savecontinue") handed back.
var recording_ = null;
function initRecording(idName, fill) {
  try {
    var id = Number(clipValue(idName)) || 0;
    recording_ = { entry: manage('HourManage').GetNewHour(), fill: fill };
    fill.init(recording_.entry, id);
    byId('continue').checked = clipValue('savecontinue') === true;
    byId('day').value = dayValue(new Date());
    byId('hours').focus();
  } catch (e) { showError(e); }
}
function saveRecording() {
  try {
    var entry = recording_.entry;
    if (!recording_.fill.read(entry) || !readHourFields(entry)) return false;
    if (!manage('HourManage').UpdateHour(entry)) return false;
    setClipValue('savecontinue', byId('continue').checked);
    closeDialog(true);
  } catch (e) { showError(e); }
  return false;
}
// A button of a list's row that runs `run`, its error shown on the page.
function rowButton(caption, run) {
  var b = document.createElement('button');
  b.textContent = caption;
  b.onclick = function () { try { run(); } catch (e) { showError(e); } };
  return b;
}
// A settings list's form: its description, "shown" and (with `withOrder`) order fields into the
// entry, saved by `save`; then the form is cleared and the list shown again. False when the
// order will not do or the save refused.
function saveEntryForm(entry, save, withOrder) {
  var order = withOrder ? byId('order').value.trim() : '';
  if (order && !/^\d{1,4}$/.test(order)) return refuse('order', 'The order must be a whole number from 0 to 9999.');
  entry.Description = byId('description').value;
  entry.Visible = byId('visible').checked;
  if (withOrder) entry.Order = Number(order || 0);
  if (!save(entry)) return false;
  clearForm();
  byId('message').style.display = 'none';
  init();
  return true;
}
