// The event and task dialogs: the action on the clipboard ("action", a stored one being edited)
// or a new one of the page's kind assigned to the signed-in user; OK checks the fields, saves
// the action and answers true; Cancel answers false and changes nothing.
function actionDialog(c) {
  var action = null, editing = false;
  function field(id) { return byId(id).value; }
  window.init = guarded(function () {
    action = clipValue('action');
    editing = !!action;
    if (!action) {
      action = c.event ? actions().NewEvent() : actions().NewTask();
      var me = actions().NewAssignee(currentUserId());
      me.IsUser = true;
      action.Assignees.Add(me);
    }
    byId('heading').textContent = (editing ? 'Edit ' : 'New ') + c.noun;
    byId('Title').value = text(action.Title);
    byId('Body').value = text(action.Body);
    c.dates.forEach(function (d) { byId(d[0]).value = toInputDateTime(action[d[0]]); });
    byId('ReminderTime').value = toInputDateTime(action.ReminderTime);
    byId('Private').checked = action.Sensitivity === 2;
    if (!c.event && editing) byId('completedRow').style.display = '';
    document.addEventListener('keydown', function (e) {
      if (e.key === 'Enter' && e.target.tagName !== 'TEXTAREA') { e.preventDefault(); window.ok(); }
      if (e.key === 'Escape') { e.preventDefault(); closeDialog(false); }
    });
    byId('Title').focus();
  });
  window.ok = guarded(function () {
    var title = field('Title').trim();
    if (!title) { byId('Title').focus(); return showError(new Error('Please enter a title.')); }
    var values = {};
    c.dates.forEach(function (d) {
      values[d[0]] = fromInputDateTime(field(d[0]), d[1]);
      if (d[2] && !values[d[0]]) throw new Error('Please enter ' + d[1] + '.');
    });
    var reminder = fromInputDateTime(field('ReminderTime'), 'the reminder');
    if (c.event && values.EndTime && values.StartTime && values.EndTime < values.StartTime)
      throw new Error('The event cannot end before it starts.');
    action.Title = title;
    action.Body = field('Body');
    c.dates.forEach(function (d) { if (values[d[0]]) action[d[0]] = values[d[0]]; });
    action.ReminderTime = reminder ? reminder : undefined;
    action.Sensitivity = byId('Private').checked ? 2 : 1;
    action.Save();
    if (!c.event && editing && byId('Completed').checked) {
      var assignees = action.Assignees;
      for (var i = 1; i <= assignees.Count; i++) actions().CompleteAssignment(assignees.Item(i).Id, true);
    }
    closeDialog(true);
  });
}
