// What the actions module's pages share beyond the program's page helpers
// (../provider/provider.js): the module's services, the signed-in user, the lists of
// assignments and actions the pages show, dates, and the dialogs that add and edit actions.
function text(value) { return value === undefined || value === null ? '' : String(value); }
function actions() { return window.external.Modules.Actions; }
function currentUserId() { return window.external.Security.CurrentUser.Id; }
// Completes (or opens again) every assignment of an action, the users' and the records'.
function completeAssignments(action, complete) {
  var assignees = action.Assignees;
  for (var i = 1; i <= assignees.Count; i++) actions().CompleteAssignment(assignees.Item(i).Id, complete);
}
function guarded(work) {
  return function () {
    try { return work.apply(this, arguments); } catch (e) { showError(e); }
  };
}
// Automation dates arrive as Date objects; the zero date (30 December 1899) means none.
function isNoDate(d) { return !(d instanceof Date) || d.getFullYear() < 1900; }
function two(n) { return (n < 10 ? '0' : '') + n; }
function timeText(d) {
  if (isNoDate(d) || (d.getHours() === 0 && d.getMinutes() === 0)) return '';
  var h = d.getHours() % 12 || 12;
  return h + ':' + two(d.getMinutes()) + (d.getHours() < 12 ? ' AM' : ' PM');
}
// The items of a collection the services object answered, as an array.
function itemsOf(collection) {
  var out = [];
  for (var i = 1; i <= collection.Count; i++) out.push(collection.Item(i));
  return out;
}
// The signed-in user's assignments chosen by `fields` (criteria members and values).
function myAssignments(fields) {
  var c = actions().NewActionCriteria();
  c.UserId = currentUserId();
  for (var k in fields) c[k] = fields[k];
  return itemsOf(actions().GetAssignments(c));
}
// The display name of donor `id` as the donors module gives it; "" when there is none.
function donorName(id) {
  var donor = id ? window.external.Modules.donor.DonorManage.GetSmallDonor(id) : null;
  return donor ? text(donor.Display) : '';
}
// The donors of each row's action by name, "; " between them (a donor's name holds a comma),
// in the order of `rows`; "" for an action without one. The record assignments of the rows'
// actions come in one request (the signed-in user's actions of the rows' types, a day either
// side of their dates), the donors' names from the donors module in one request per 500 donors.
function actionDonorNames(rows) {
  if (!rows.length) return [];
  var c = actions().NewActionCriteria(), types = 0, lo = Infinity, hi = -Infinity, wanted = {};
  rows.forEach(function (r) {
    var t = new Date(r.PrimaryDateTime).getTime();
    types |= Number(r.ActionType);
    lo = Math.min(lo, t);
    hi = Math.max(hi, t);
    wanted[r.ActionId] = true;
  });
  c.ActionType = types;
  c.LoDateTime = new Date(lo - 86400000);
  c.HiDateTime = new Date(hi + 86400000);
  var byAction = {}, ids = [], seen = {};
  itemsOf(actions().GetEntityAssignmentsByUser(currentUserId(), c)).forEach(function (a) {
    if (a.IsUser || !wanted[a.ActionId]) return;
    var donors = byAction[a.ActionId] || (byAction[a.ActionId] = []), id = Number(a.EntityId);
    if (donors.indexOf(id) < 0) donors.push(id);
    if (!seen[id]) ids.push(id);
    seen[id] = true;
  });
  var names = {}, finder = ids.length ? window.external.CreateObject('DonorsModule.DonorFinder') : null;
  for (var at = 0; at < ids.length; at += 500) {
    var found = finder.Names(ids.slice(at, at + 500).join(','));
    for (var i = 0; i + 2 < found.length; i += 3) names[found[i]] = text(found[i + 1]);
  }
  return rows.map(function (r) {
    return (byAction[r.ActionId] || []).filter(function (id) { return id in names; })
                                       .map(function (id) { return names[id]; }).join('; ');
  });
}
var kTypeNames = { 1: 'Event', 2: 'Task', 4: 'Note', 8: 'File' };
// ---- an action's notes: bodyText (../provider/provider.js) shows them; an edit is stored so ----
// What to store of a body the user edited as text (`typed`) in place of `stored`: the stored one
// when it reads the same, so the program's markup stays; a markup body's edit as markup again
// (escaped, its lines as <br>), so it reads as typed; a typed one as typed.
function bodyToStore(typed, stored) {
  typed = text(typed).replace(/\r\n?/g, '\n');
  if (typed === bodyText(stored)) return text(stored);
  return isMarkupBody(stored) ? escapeHtml(typed).replace(/\n/g, '<br>') : typed;
}
// Opens a window of the module ("quorvane://actions/notifications", "…/action?id=n").
var openWindow = guarded(function (url) { window.external.Execute(url); });
// Closes the module's window of that id ("action", "notify"), as the host keeps it.
function closeWindow(id) {
  try { window.external.Windows.Item(id).Close(); } catch (e) { window.close(); }
}
// Opens the edit dialog of an action; `done` runs when it was saved.
function editAction(id, done) {
  if (actions().Dialogs.EditActionDialog(id) && done) done();
}
// Rows of assignments as a table: `columns` are [heading, function(row, index) -> text, the cells'
// class (optional)]; `dayOf`
// (optional) answers the label of a day row to put before a row, or nothing; a click on the
// title opens the action (in its edit dialog, or by `open(row)`). The rows are the services'
// objects, which take no members of ours.
function drawTable(box, rows, columns, emptyText, done, dayOf, open) {
  if (!rows.length) {
    box.innerHTML = '<div class="empty">' + escapeHtml(emptyText) + '</div>';
    return;
  }
  var html = '<table class="list"><tr>' + columns.map(function (c) { return '<th>' + escapeHtml(c[0]) + '</th>'; }).join('') +
             '</tr>';
  rows.forEach(function (r, i) {
    var day = dayOf ? dayOf(r, i) : '';
    html += day ? '<tr class="day"><td colspan="' + columns.length + '">' + escapeHtml(day) + '</td></tr>' : '';
    html += '<tr>' + columns.map(function (c, j) {
      var cell = escapeHtml(c[1](r, i));
      return (c[2] ? '<td class="' + c[2] + '">' : '<td>') + (j === 1 && r.ActionId ? '<a href="#" data-row="' + i + '" class="open">' + cell + '</a>' : cell) + '</td>';
    }).join('') + '</tr>';
  });
  box.innerHTML = html + '</table>';
  Array.prototype.forEach.call(box.querySelectorAll('a.open'), function (a) {
    a.onclick = guarded(function () {
      var row = rows[Number(a.getAttribute('data-row'))];
      if (open) open(row);
      else editAction(row.ActionId, done);
      return false;
    });
  });
}
