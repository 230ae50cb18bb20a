// What the volunteers add-in's pages share: the add-in's services object, its managers and its
// workflow verbs, the items of a collection, the task's query values, the texts of dates and the
// checks of the values typed into a form.
function app() { return window.external; }
function volunteerServices() { return app().Modules.volunteer.Objects('Volunteers'); }
function manage(name) { return volunteerServices()[name]; }
function workflow() { return app().Modules.volunteer.Objects('Workflow'); }
function pageVerbs() { return app().Modules.volunteer.Objects('PageVerbs'); }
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
// ---- days: shown and typed in the user's short-date form, as the donations pages do it
// (donation.js, over the core's page helpers); year-month-day is taken too ----
// A date as the program's pages show it (the user's short date); '' for none.
function dateText(v) { return hasDate(v) ? shortDate(v) : ''; }
// The day typed in the field `id` (`what` names it in the message): the day; null for a blank
// field that may stay blank (`optional`); false once the page has said what is wrong with it
// (a text in neither form, or a day the calendar does not have) and put the cursor there.
function readDayField(id, what, optional) {
  var typed = byId(id).value.trim();
  if (!typed && optional) return null;
  var day = readDate(typed, what);
  return day.date || refuse(id, day.error);
}
// The day fields of the page (inputs of the class "day") ask for the user's own form.
function askDayForm() {
  var fields = document.querySelectorAll ? document.querySelectorAll('input.day') : [];
  for (var i = 0; i < fields.length; i++) fields[i].placeholder = shortDatePattern();
}
if (typeof window !== 'undefined' && window.addEventListener) window.addEventListener('DOMContentLoaded', askDayForm);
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
// is hidden and the note `none` says `empty` in its place. Every row's cells are made before the
// table is touched: reading the records may let the program run a page update (OnPageUpdate),
// which shows the table itself, so a list is never filled twice over.
function showRows(items, cells, empty, ids) {
  ids = ids || { list: 'list', rows: 'rows', none: 'none' };
  var made = items.map(cells);
  fillRows(ids.rows, made, function (row) { return row; });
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
// The most a count or an order may be: their columns hold 16-bit numbers.
var kMostSmallNumber = 32767;
// The whole number from 0 to `most` typed in the field `id` ("" is `blank` where one is given);
// false, with `message` by the field, for anything else. The fields take any length of text, so
// a number too large reaches this check whole instead of losing its last digits unseen.
function wholeNumberField(id, most, message, blank) {
  var typed = byId(id).value.trim();
  if (!typed && blank !== undefined) return blank;
  if (!/^\d+$/.test(typed) || Number(typed) > most) return refuse(id, message);
  return Number(typed);
}
// The job page's and the add-a-job dialog's "Volunteers needed" (the job's NumberofAssignments).
function readPlacesField() {
  return wholeNumberField('places', kMostSmallNumber,
                          'The number of volunteers needed must be a whole number from 0 to ' + kMostSmallNumber + '.');
}
// A button that works only in some states: enabled or disabled with the reason as its tip.
function enable(id, on, why) {
  var b = byId(id);
  b.disabled = !on;
  b.title = on ? '' : (why || '');
}
// ---- searches: a search page, then its results page loaded into the same dialog ----
// A search page ("findvolunteer", "findjob" and the matchup's two): the caller's heading and
// description (or the page's own, kept under the search's own names, since the results page's
// texts take the dialog's), the words last searched, and Find loading the results page
// `resultsKey` into this dialog with the criteria `criteria(words)` makes. The row chosen there
// comes back to the search's controller, which closes the dialog or goes on to its next page.
var search_ = null;
function initSearch(ownHeading, ownDescription, resultsKey, criteria, assignmentProcess) {
  search_ = { resultsKey: resultsKey, criteria: criteria, assignmentProcess: !!assignmentProcess };
  try {
    if (!text(clipValue('searchheading'))) {
      setClipValue('searchheading', text(clipValue('heading')) || text(clipValue('title')) || ownHeading);
      setClipValue('searchdescription', text(clipValue('description')) || ownDescription);
    }
    byId('heading').textContent = text(clipValue('searchheading'));
    byId('description').textContent = text(clipValue('searchdescription'));
    byId('words').value = text(clipValue('searchwords'));
  } catch (e) { showError(e); }
  byId('words').focus();
}
function runSearch() {
  try {
    var words = byId('words').value.trim(), criteria = search_.criteria(words);
    if (!criteria) return false;
    setClipValue('searchwords', words);
    var d = volunteerServices().Dialogs.NewDialog(search_.resultsKey);
    d.Title = text(clipValue('searchheading'));
    d.NavigateUrl = text(clipValue('navigateurl'));
    d.AssignmentProcess = search_.assignmentProcess;
    d.SearchCriteria = criteria;
    d.Load('results');
  } catch (e) { showError(e); }
  return false;
}
// A results page ("volunteerfindresults", "jobfindresults"): the rows `find(criteria)` answers
// for the search's criteria ("searchcriteria"), each with a choice and `cells(row)`; the first
// is chosen at the start, a double click on a row takes it. OK hands the chosen row's
// `idOf(row)` back as `output` and answers True; Back goes to the search again.
var results_ = null;
function initResults(o) {
  results_ = o;
  try {
    byId('heading').textContent = text(clipValue('heading')) || o.heading;
    byId('description').textContent = text(clipValue('description')) ||
        (clipValue('assignmentprocess') === true ? o.assigning : o.description);
    var words = text(clipValue('searchwords'));
    var rows = o.find(clipValue('searchcriteria'));
    showRows(rows, function (r) {
      var pick = document.createElement('input');
      pick.type = 'radio';
      pick.name = 'found';
      pick.value = String(o.idOf(r));
      var cells = o.cells(r);
      pick.setAttribute('aria-label', text(cells[0]));
      return [pick].concat(cells);
    }, words ? o.none + ' "' + words + '".' : o.empty);
    Array.prototype.forEach.call(byId('rows').rows, function (tr) {
      tr.ondblclick = function () { tr.querySelector('input').checked = true; chooseResult(); };
      tr.onclick = function (e) { if (e.target.tagName !== 'INPUT') tr.querySelector('input').checked = true; };
    });
    var first = document.querySelector('input[name=found]');
    if (first) first.checked = true;
    byId('count').textContent = rows.length === 1 ? '1 found.' : rows.length + ' found.';
    byId(first ? 'ok' : 'back').focus();
  } catch (e) { showError(e); }
}
function chooseResult() {
  var picked = document.querySelector('input[name=found]:checked'), id = picked ? Number(picked.value) : 0;
  if (!id) return refuse('back', results_.nothingChosen);
  try { setClipValue(results_.output, id); closeDialog(true); } catch (e) { showError(e); }
  return false;
}
function searchAgain() {
  try { hostDialog().GoBack(); } catch (e) { showError(e); }
}
// The day, hours and notes of an hours form (fields `day`, `hours`, `notes`) into `entry`;
// false, with the message by the field at fault, when one will not do.
function readHourFields(entry) {
  var day = readDayField('day', 'the day the hours were worked'), hours = byId('hours').value.trim();
  if (!day) return false;
  if (day > new Date()) return refuse('day', 'Hours cannot be recorded for a day still to come.');
  if (!/^\d{1,3}(\.\d{1,2})?$/.test(hours) || Number(hours) <= 0 || Number(hours) > 24)
    return refuse('hours', 'The hours must be a number above 0 and at most 24, such as 2.5.');
  entry.StartDate = day;
  entry.EndDate = day;
  entry.Hours = Number(hours);
  entry.Notes = byId('notes').value;
  return true;
}
// The jobs of a volunteer's assignments into the list `select` (each once), the one chosen `chosen`;
// a chosen job that is none of them (found through the job list, or no longer assigned) is
// offered too, so that an entry keeps its job.
function fillVolunteerJobs(select, donorId, chosen) {
  var v = manage('VolunteerManage').GetVolunteerProfile(donorId), jm = manage('JobManage'), seen = {};
  var offer = function (id) {
    var j = jm.GetJob(id);
    if (!j) return;
    seen[id] = true;
    var o = document.createElement('option');
    o.value = String(id);
    o.textContent = text(j.Title);
    select.appendChild(o);
  };
  itemsOf(v.Assignments).forEach(function (a) { if (!seen[a.FKJobId] && a.FKJobId > 0) offer(a.FKJobId); });
  if (chosen > 0 && !seen[chosen]) offer(chosen);
  select.value = String(chosen || 0);
  if (select.selectedIndex < 0) select.value = '0';
  return v;
}
// "Find a job…" of the volunteer's hours dialogs and "Find a volunteer…" of the job's: the list
// of every job (every volunteer) loaded into the dialog as a child page (cookie "job",
// "volunteer"), the one chosen left as "jobid" ("donorid"). The controller puts it on the entry
// and brings the dialog back to its page ("dialog-new-volunteerhours.htm",
// "dialog-edit-volunteerhour.htm", "dialog-new-jobhours.htm", "dialog-edit-jobhour.htm"), which
// shows the form as it was typed (kept meanwhile as "hoursform") with that choice.
function chooseForHours(resultsKey, cookie, heading, description, criteria) {
  try {
    var form = { day: byId('day').value, hours: byId('hours').value, notes: byId('notes').value };
    if (byId('continue')) form.cont = byId('continue').checked;
    setClipValue('hoursform', JSON.stringify(form));
    var d = volunteerServices().Dialogs.NewDialog(resultsKey);
    d.Heading = heading;
    d.Description = description;
    d.SearchCriteria = criteria();
    d.Load(cookie);
  } catch (e) { showError(e); }
  return false;
}
function chooseHourJob() {
  return chooseForHours('jobfindresults', 'job', 'Choose the Job Worked For', 'Choose the job the hours were worked for, then click OK.',
                        function () { return manage('JobManage').GetNewJobCriteria(); });
}
function chooseHourVolunteer() {
  return chooseForHours('volunteerfindresults', 'volunteer', 'Choose the Volunteer Who Worked',
                        'Choose the volunteer who worked the hours, then click OK.',
                        function () { return manage('VolunteerManage').GetNewVolunteerCriteria(); });
}
// The form as "Find a job…" or "Find a volunteer…" kept it, back in its fields once; false when nothing was kept.
function restoreHourForm() {
  var kept = text(clipValue('hoursform'));
  if (!kept) return false;
  setClipValue('hoursform', '');
  var form = JSON.parse(kept);
  byId('day').value = form.day;
  byId('hours').value = form.hours;
  byId('notes').value = form.notes;
  if (byId('continue') && form.cont !== undefined) byId('continue').checked = form.cont;
  return true;
}
// The volunteers assigned to a job into the list `select` (each once), the one chosen `chosen`;
// a chosen volunteer who is none of them (found through "Find a volunteer…") is offered too.
function fillJobVolunteers(select, jobId, chosen) {
  var job = manage('JobManage').GetJob(jobId), vm = manage('VolunteerManage'), seen = {};
  var offer = function (id) {
    seen[id] = true;
    var o = document.createElement('option');
    o.value = String(id);
    o.textContent = text(vm.GetVolunteerProfile(id).Display);
    select.appendChild(o);
  };
  itemsOf(job ? job.Assignments : null).forEach(function (a) { if (!seen[a.FKDonorId]) offer(a.FKDonorId); });
  if (chosen > 0 && !seen[chosen]) offer(chosen);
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
    // The dialog's own new entry ("hoursentry"), or one of the page's when it hands none.
    var given = clipValue('hoursentry');
    recording_ = { entry: given && typeof given === 'object' ? given : manage('HourManage').GetNewHour(), fill: fill };
    fill.init(recording_.entry, id);
    byId('continue').checked = clipValue('savecontinue') === true;
    byId('day').value = dateText(new Date());
    restoreHourForm();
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
  var order = withOrder ? wholeNumberField('order', kMostSmallNumber, 'The order must be a whole number from 0 to ' +
                                                                        kMostSmallNumber + ', or blank.', 0) : 0;
  if (order === false) return false;
  entry.Description = byId('description').value;
  entry.Visible = byId('visible').checked;
  if (withOrder) entry.Order = order;
  if (!save(entry)) return false;
  clearForm();
  byId('message').style.display = 'none';
  init();
  return true;
}
// ---- one job assignment (the action, completion, edit and deletion dialogs) ----
var assignmentStates_ = { 1: 'Active', 2: 'Pending closure', 4: 'Closed' };
// The job and volunteer of assignment `a` (and its state and start) into the page's fields of
// those names that it has, or as one line into `what`; answers the job's and volunteer's names.
// (Inside the action dialog a step's page answers the action dialog, which then closes.)
function showAssignment(a) {
  var job = a.FKJobId > 0 ? manage('JobManage').GetJob(a.FKJobId) : null;
  var names = { job: job ? text(job.Title) : '(job removed)',
                volunteer: text(manage('VolunteerManage').GetVolunteerProfile(a.FKDonorId).Display) };
  var facts = { job: names.job, volunteer: names.volunteer, state: assignmentStates_[a.State] || '', starts: dateText(a.StartDate) };
  for (var id in facts) if (byId(id)) byId(id).textContent = facts[id];
  if (byId('what')) byId('what').textContent = names.volunteer + ' on ' + names.job + (facts.starts ? ', since ' + facts.starts : '') + '.';
  return names;
}
// The caller's heading and description, or the page's own.
function showTexts(ownHeading, ownDescription) {
  byId('heading').textContent = text(clipValue('heading')) || text(clipValue('title')) || ownHeading;
  byId('description').textContent = text(clipValue('description')) || ownDescription;
}
// ---- screening (the screening pages and the state dialog) ----
// Stores the screening the form holds (fields `when`, radio buttons `result`, `notes`) for the
// volunteer `donorId`; false, with the message by the field at fault, when one will not do. An
// accepted screening lets an assignment that waited for it go on ("preassignment").
function screenFromForm(donorId) {
  var when = readDayField('when', 'the day of the screening'), result = document.querySelector('input[name=result]:checked');
  if (!when) return false;
  if (when > new Date()) return refuse('when', 'The screening cannot lie in the future.');
  if (!result) return refuse('accepted', 'Please choose whether the volunteer was accepted or rejected.');
  manage('VolunteerManage').ScreenVolunteerProfile(donorId, when, result.value === '1', byId('notes').value,
                                                 app().Security.CurrentUser.Id);
  setClipValue('preassignment', result.value === '1');
  return true;
}
// A new assignment of the volunteer `donorId` to the job `jobId` from the form's `start` and
// `notes` fields, saved through the assignment manager (the job's and volunteer's checks run
// there); false, with the message by the field `at`, when it will not do or was not made.
function createAssignment(donorId, jobId, at) {
  var start = readDayField('start', 'the day the assignment starts');
  if (!start) return false;
  var am = manage('AssignmentManage');
  if (!am.GetActiveAssignment(donorId, jobId).IsNew) return refuse(at, 'The volunteer is assigned to this job already.');
  var a = am.GetAssignment(0);  // no row has id 0: a new record
  a.FKJobId = jobId;
  a.FKDonorId = donorId;
  a.StartDate = start;
  a.Notes = byId('notes').value;
  am.UpdateAssignment(a);
  // A refusal the program tells while the dialog is open may not reach this page: the record
  // still new says the assignment was not made.
  if (a.IsNew) return refuse(at, 'The assignment could not be made; the job or the volunteer has changed meanwhile.');
  return true;
}
// The steps an assignment's row offers, each through its verb (which takes the locks and checks
// the request), then `after` shows the page again: an active assignment is completed, changed or
// deleted, a completed one changed or, while its job is there, given to the volunteer again.
function assignmentButtons(a, after) {
  var span = document.createElement('span'), verbs = workflow().Assignment;
  function add(caption, run) {
    var b = rowButton(caption, function () { run(); after(); });
    b.className = 'row';
    span.appendChild(b);
  }
  if (a.State === 1) add('Complete…', function () { verbs.CompleteAssignment(a.Id); });
  add('Edit…', function () { verbs.EditAssignment(a.Id); });
  if (a.State === 1) add('Delete…', function () { verbs.DeleteAssignment(a.Id); });
  if (a.State !== 1 && a.FKJobId > 0 && manage('JobManage').GetJob(a.FKJobId))
    add('Assign again…', function () { verbs.CreateAssignment(a.FKDonorId, a.FKJobId, 2); });
  add('More…', function () { verbs.AssignmentAction(a.Id); });
  return span;
}
// ---- schedules (a volunteer's availability, a job's schedule) ----
var scheduleDays_ = ['Monday', 'Tuesday', 'Wednesday', 'Thursday', 'Friday', 'Saturday', 'Sunday'];
var scheduleIntervals_ = ['None', 'Day', 'Week', 'Month', 'Quarter', 'Year'];
// The schedule's fields, built into the element `boxId`: from and until which day, the time of
// day (blank: any time), the hours in each interval and the weekdays.
function scheduleFields(boxId) {
  var box = byId(boxId);
  box.innerHTML =
      '<label for="s-start">From</label><input type="text" class="day" id="s-start">' +
      '<label for="s-end">Until (blank: no end)</label><input type="text" class="day" id="s-end">' +
      '<label for="s-from">Time of day (blank: any time)</label><input type="text" id="s-from" placeholder="hh:mm" size="5">' +
      ' to <input type="text" id="s-to" placeholder="hh:mm" size="5">' +
      '<label for="s-hours">Hours</label><input type="text" id="s-hours" size="6"> in each ' +
      '<select id="s-interval"></select><div id="s-days"></div>';
  scheduleIntervals_.forEach(function (name, i) {
    var o = document.createElement('option');
    o.value = String(i);
    o.textContent = i ? name.toLowerCase() : '(none)';
    byId('s-interval').appendChild(o);
  });
  scheduleDays_.forEach(function (day) {
    var l = document.createElement('label'), c = document.createElement('input');
    c.type = 'checkbox';
    c.id = 's-' + day;
    l.className = 'day';
    l.appendChild(c);
    l.appendChild(document.createTextNode(' ' + day.slice(0, 3)));
    byId('s-days').appendChild(l);
  });
  askDayForm();
}
function timeText(v) {
  if (!(v instanceof Date)) return '';
  function two(n) { return (n < 10 ? '0' : '') + n; }
  return two(v.getHours()) + ':' + two(v.getMinutes());
}
function showSchedule(s) {
  byId('s-start').value = dateText(s.StartDate);
  byId('s-end').value = dateText(s.EndDate);
  byId('s-from').value = timeText(s.StartTime);
  byId('s-to').value = timeText(s.EndTime);
  byId('s-hours').value = s.Hours ? text(s.Hours) : '';
  byId('s-interval').value = String(Number(s.Interval) || 0);
  scheduleDays_.forEach(function (day) { byId('s-' + day).checked = !!s[day]; });
}
// A time typed as hh:mm on the day 1899-12-30 (the stored form); null for blank, undefined when
// it names no time.
function parseTime(value) {
  value = String(value || '').trim();
  if (!value) return null;
  var m = /^(\d{1,2}):(\d{2})$/.exec(value);
  if (!m || Number(m[1]) > 23 || Number(m[2]) > 59) return undefined;
  return new Date(1899, 11, 30, Number(m[1]), Number(m[2]));
}
// The most hours one interval of a schedule can hold: the time of day given (or the whole day) on
// each weekday it names, over the longest day, week, month (31 days), quarter (92) or year (366);
// no interval sets no bound.
function mostScheduleHours(interval, from, to, days) {
  var perDay = from && to ? (to - from) / 3600000 : 24;
  var weekdaysIn = [Infinity, 1, days, Math.ceil(31 * days / 7), Math.ceil(92 * days / 7), Math.ceil(366 * days / 7)];
  return interval === 1 ? perDay : Math.round(perDay * weekdaysIn[interval] * 100) / 100;
}
// The form into the schedule `s`; false, with the message by the field at fault, when a value
// will not do (nothing is written then).
function readSchedule(s) {
  var start = readDayField('s-start', 'the first day');
  if (!start) return false;
  var end = readDayField('s-end', 'the last day', true);
  if (end === false) return false;
  var from = parseTime(byId('s-from').value), to = parseTime(byId('s-to').value), hours = byId('s-hours').value.trim();
  if (end && end < start) return refuse('s-end', 'The last day cannot come before the first.');
  if (from === undefined) return refuse('s-from', 'Please enter the time as hh:mm, such as 09:30, or leave it blank.');
  if (to === undefined) return refuse('s-to', 'Please enter the time as hh:mm, such as 17:00, or leave it blank.');
  if ((from === null) !== (to === null)) return refuse(from === null ? 's-from' : 's-to', 'Please enter both times, or neither.');
  if (from && to <= from) return refuse('s-to', 'The time of day must end after it starts.');
  if (hours && (!/^\d{1,4}(\.\d{1,2})?$/.test(hours) || Number(hours) > 9999))
    return refuse('s-hours', 'The hours must be a number such as 4 or 2.5, or blank.');
  var days = scheduleDays_.filter(function (day) { return byId('s-' + day).checked; }).length;
  if (!days) return refuse('s-Monday', 'Please choose at least one weekday.');
  var interval = Number(byId('s-interval').value), most = mostScheduleHours(interval, from, to, days);
  if (hours && Number(hours) > most)
    return refuse('s-hours', 'A ' + scheduleIntervals_[interval].toLowerCase() + ' of this schedule holds at most ' +
                                 most + (most === 1 ? ' hour.' : ' hours.'));
  s.StartDate = start;
  // A date field holds no Null: a blank end is the zero day, which is stored as no end.
  s.EndDate = end || new Date(1899, 11, 30);
  s.StartTime = from;
  s.EndTime = to;
  s.Hours = Number(hours || 0);
  s.Interval = Number(byId('s-interval').value);
  scheduleDays_.forEach(function (day) { s[day] = byId('s-' + day).checked; });
  return true;
}
// The schedules of a volunteer or a job (`owner` the manager's name, `id` the record's) in the
// page's list `schedules`, each with its first and last day, to change or remove, and "Add…"
// (`addId`) for another; each change goes through the add-in's page verbs, which take the
// record's lock and store it at once, and the list is shown again. Answers the schedules shown.
function showSchedules(owner, id, addId) {
  var job = owner === 'JobManage', verbs = pageVerbs();
  function edit(scheduleId) { return job ? verbs.EditJobSchedule(id, scheduleId) : verbs.EditVolunteerSchedule(id, scheduleId); }
  function remove(scheduleId) {
    return job ? verbs.RemoveJobSchedule(id, scheduleId) : verbs.RemoveVolunteerSchedule(id, scheduleId);
  }
  function again() { showSchedules(owner, id, addId); }
  var schedules = itemsOf(manage(owner).GetSchedules(id));
  showRows(schedules, function (s) {
    var span = document.createElement('span'), scheduleId = s.Id;
    span.appendChild(rowButton('Change…', function () { edit(scheduleId); again(); }));
    span.appendChild(rowButton('Remove', function () { remove(scheduleId); again(); }));
    return [text(s.ScheduleString), dateText(s.StartDate), dateText(s.EndDate) || 'No end', span];
  }, 'No schedule yet.', { list: 'schedules', rows: 'schedulerows', none: 'noschedules' });
  byId(addId).onclick = function () {
    try { edit(0); again(); } catch (e) { showError(e); }
  };
  return schedules;
}
// The list entry dialog `key` ("projects", "skillscategories") on `entry` (its Name, Description
// and Visible), `action` "add" or "edit", `dialogType` the skills' kind; true, with the values
// taken into `entry`, once the user confirmed.
function listEntryDialog(key, action, entry, dialogType) {
  var d = volunteerServices().Dialogs.NewDialog(key);
  d.Action = action;
  d.Name = text(entry.Name);
  d.Description = text(entry.Description);
  d.Visible = !!entry.Visible;
  if (dialogType) d.DialogType = dialogType;
  if (!d.Create()) return false;
  entry.Name = d.Name;
  entry.Description = d.Description;
  entry.Visible = d.Visible;
  return true;
}
// ---- skills: a profile's or a job's skill tree (`Skills(false)`: the visible categories and
// skills, the record's own flagged; `Required` says a job requires one) ----
// The held skills of `tree` by category into the list `listId` (a category a line), or the
// note `noneId` saying `empty`.
function showSkills(tree, listId, noneId, empty) {
  var list = byId(listId), none = byId(noneId);
  list.textContent = '';
  itemsOf(tree).forEach(function (c) {
    var held = itemsOf(c.Skills).filter(function (s) { return !!s.Flag; });
    if (!held.length) return;
    var dt = document.createElement('dt'), dd = document.createElement('dd');
    dt.textContent = text(c.Name);
    dd.textContent = held.map(function (s) { return text(s.Name) + (s.Required ? ' (required)' : ''); }).join(', ');
    list.appendChild(dt);
    list.appendChild(dd);
  });
  list.style.display = list.firstChild ? '' : 'none';
  none.textContent = list.firstChild ? '' : empty;
  none.style.display = list.firstChild ? 'none' : 'block';
}
// The skill tree as check boxes grouped by category into `boxId`, the held skills ticked; with
// `required` (a job) each skill has a "required" box too, usable while the skill is ticked.
// Answers what `readSkillBoxes` writes back. The tree holds only what the page shows: a hidden
// skill the record holds is not in it, and the save leaves it held.
function skillBoxes(tree, boxId, required) {
  var box = byId(boxId), boxes = [];
  box.textContent = '';
  itemsOf(tree).forEach(function (c) {
    var skills = itemsOf(c.Skills);
    if (!skills.length) return;
    var set = document.createElement('fieldset'), legend = document.createElement('legend');
    set.className = 'skills';
    legend.textContent = text(c.Name);
    set.appendChild(legend);
    skills.forEach(function (s) {
      var row = document.createElement('div'), label = document.createElement('label'), tick = document.createElement('input');
      var entry = { skill: s, tick: tick, required: null };
      tick.type = 'checkbox';
      tick.id = 'skill-' + Number(s.Id);
      tick.checked = !!s.Flag;
      label.className = 'check';
      label.appendChild(tick);
      label.appendChild(document.createTextNode(' ' + text(s.Name)));
      row.appendChild(label);
      if (required) {
        var must = document.createElement('label'), mustTick = document.createElement('input');
        mustTick.type = 'checkbox';
        mustTick.id = 'required-' + Number(s.Id);
        mustTick.checked = tick.checked && !!s.Required;
        mustTick.disabled = !tick.checked;
        tick.onchange = function () { mustTick.disabled = !tick.checked; if (!tick.checked) mustTick.checked = false; };
        must.className = 'check required';
        must.appendChild(mustTick);
        must.appendChild(document.createTextNode(' required'));
        row.appendChild(must);
        entry.required = mustTick;
      }
      set.appendChild(row);
      boxes.push(entry);
    });
    box.appendChild(set);
  });
  if (!boxes.length) {
    var note = document.createElement('p');
    note.className = 'note';
    note.textContent = 'No skills have been entered yet.';
    box.appendChild(note);
  }
  return boxes;
}
// The boxes of `skillBoxes` into their skills: Flag from the tick, Required (a job's) only for
// a ticked skill. Only a changed value is written, so an unchanged tree stays as loaded.
function readSkillBoxes(boxes) {
  boxes.forEach(function (b) {
    if (!!b.skill.Flag !== b.tick.checked) b.skill.Flag = b.tick.checked;
    if (b.required && !!b.skill.Required !== (b.tick.checked && b.required.checked))
      b.skill.Required = b.tick.checked && b.required.checked;
  });
}
