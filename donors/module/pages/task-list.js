// What the donor pages of tasks share (task-view.htm, followup-calendar.htm), over the donor
// pages' helpers (donor.js) and the agenda's page helpers (../actions/actions.js): the
// signed-in user's tasks and follow-ups of a stretch of time, each with its donor, and the
// roads that add, open and complete one. The agenda's services do the work.
var kMaxSearch = 100;
// Whether the agenda is installed; a page without it says so instead of failing.
function agendaLoaded() {
  try { return !!app().Modules.IsModuleLoaded('actions'); } catch (e) { return false; }
}
function noAgenda(box) {
  box.innerHTML = '<div class="empty">The agenda is not installed in this copy of Benivo, so there are no tasks to show.</div>';
}
// The first day (midnight) of the day of `d`, and `days` later.
function dayStart(d, days) { return new Date(d.getFullYear(), d.getMonth(), d.getDate() + (days || 0)); }
// The user's tasks due in [lo, hi) (null: no bound), open or completed (`completed`), whose
// title or notes hold `search` (empty: any), earliest first. One row per task and donor:
// { id, title, notes, due, donorId (0: none), donorName, donorGone }.
function loadTasks(lo, hi, completed, search) {
  var c = actions().NewActionCriteria();
  c.ActionType = 2;
  c.AssignmentState = completed ? 8 : 7;
  if (lo) c.LoDateTime = lo;
  if (hi) c.HiDateTime = hi;
  if (search) c.SearchString = search;
  var seen = {}, tasks = [], donors = {};
  itemsOf(actions().GetEntityAssignmentsByUser(currentUserId(), c)).forEach(function (a) {
    var donorId = a.IsUser ? 0 : Number(a.EntityId);
    // A task without a donor comes once for each of its users: it is listed once.
    var key = a.ActionId + ':' + donorId;
    if (seen[key]) return;
    seen[key] = true;
    tasks.push({ id: Number(a.ActionId), title: text(a.Title), notes: bodyText(a.Body), due: a.PrimaryDateTime,
                 donorId: donorId, donorName: '', donorGone: false });
    if (donorId) donors[donorId] = true;
  });
  nameDonors(tasks, Object.keys(donors));
  return tasks;
}
// The donors' names, looked up together (a few hundred a statement).
function nameDonors(tasks, ids) {
  if (!ids.length) return;
  var finder = app().CreateObject('DonorsModule.DonorFinder'), names = {};
  for (var at = 0; at < ids.length; at += 500) {
    var rows = finder.Names(ids.slice(at, at + 500).join(','));
    for (var i = 0; i + 2 < rows.length; i += 3) names[rows[i]] = { name: text(rows[i + 1]), gone: !!rows[i + 2] };
  }
  tasks.forEach(function (t) {
    var n = t.donorId && names[t.donorId];
    if (!t.donorId) return;
    t.donorName = n ? n.name : '';
    t.donorGone = !n || n.gone;
  });
}
// The search text as typed, or an error that says what is wrong with it.
function searchText(value) {
  var s = String(value || '').trim();
  if (s.length > kMaxSearch) throw new Error('Please search for at most ' + kMaxSearch + ' characters.');
  return s;
}
// The donor of a task as a link to the donor's page (a deleted donor as plain text).
function donorLink(t) {
  if (!t.donorId) return document.createTextNode('');
  if (t.donorGone) return document.createTextNode((t.donorName || 'A donor') + ' (deleted)');
  var a = document.createElement('a');
  a.href = '#';
  a.className = 'donor';
  a.textContent = t.donorName || '(no name)';
  a.onclick = function () { go('quorvane://donor/details-donor?id=' + t.donorId); return false; };
  return a;
}
// The task's title as a link that opens it in its dialog; `done` runs after the dialog.
function taskLink(t, done) {
  var a = document.createElement('a');
  a.href = '#';
  a.className = 'task';
  a.setAttribute('data-id', t.id);
  a.textContent = t.title || '(no title)';
  a.onclick = guarded(function () { actions().OpenTasksWidget.ViewTask(t.id); done(); return false; });
  return a;
}
// A new task through the agenda's road (type, donor, task); `done` runs after it.
var addTask = guarded(function (done) { actions().OpenTasksWidget.AddNewTask(); done(); });
