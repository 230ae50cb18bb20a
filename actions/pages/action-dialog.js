// The dialogs of one action: the action on the clipboard ("action", a stored one being edited,
// by its Id) or a new one of the page's kind assigned to the signed-in user; OK checks the fields, saves
// the action and answers true; Cancel answers false and changes nothing. `c` names the kind:
// `noun`, `make` (the services' factory of a new one), `dates` ([member, what it is, required]),
// whether it has a reminder and a completion (`reminder`, `complete`),
// and whether it is an event (its end must not come before its start).
function actionDialog(c) {
  var action = null, editing = false, names = {}, other = false;
  function field(id) { return byId(id).value; }
  // The stored record's own name of one of the page's members.
  function member(m) { return names[m] || m; }
  function has(o, m) { try { return o[m] !== undefined; } catch (e) { return false; } }
  // A date field's value as a Date, null when empty; a half-typed one is refused.
  function dateOf(id, what) {
    var input = byId(id);
    if (input.validity && input.validity.badInput) throw new Error('Please enter a whole date and time for ' + what + '.');
    return fromInputDateTime(input.value, what);
  }
  window.init = guarded(function () {
    var shown = clipValue('action');
    editing = !!shown;
    if (editing) {
      // The edit is saved through the stored action, which keeps its kind and its assignees
      // (users among them) as they are. A note or a file shown in the task page has its two
      // dates where a task's due and start times stand, and no reminder or completion.
      action = actions().GetActionFromActionId(shown.Id);
      other = c.make === 'NewTask' && !has(action, 'DueTime');
      if (other) names = { DueTime: 'CreatedTime', StartTime: 'ChangedTime' };
      if (other && c.reminder) byId('ReminderTime').disabled = true;
    } else {
      action = actions()[c.make]();
      var me = actions().NewAssignee(currentUserId());
      me.IsUser = true;
      action.Assignees.Add(me);
      // Opened for a donor: the action is that donor's too.
      var donorId = Number(clipValue('donorId')) || 0;
      if (donorId) {
        var donor = actions().NewAssignee(donorId);
        donor.IsUser = false;
        action.Assignees.Add(donor);
      }
    }
    showDonor();
    byId('heading').textContent = (editing ? 'Edit ' : 'New ') + c.noun;
    byId('Title').value = text(action.Title);
    byId('Body').value = text(action.Body);
    c.dates.forEach(function (d) { byId(d[0]).value = toInputDateTime(action[member(d[0])]); });
    if (c.reminder && !other) byId('ReminderTime').value = toInputDateTime(action.ReminderTime);
    byId('Private').checked = action.Sensitivity === 2;
    if (c.complete && editing && !other) byId('completedRow').style.display = '';
    document.addEventListener('keydown', function (e) {
      if (e.key === 'Enter' && e.target.tagName !== 'TEXTAREA') { e.preventDefault(); window.ok(); }
      if (e.key === 'Escape') { e.preventDefault(); closeDialog(false); }
    });
    byId('Title').focus();
  });
  // The donor the action is for, above its fields.
  function showDonor() {
    var box = byId('donor'), assignees = action.Assignees, name = '';
    if (!box) return;
    for (var i = 1; i <= assignees.Count; i++)
      if (!assignees.Item(i).IsUser) { name = donorName(assignees.Item(i).EntityId); break; }
    box.textContent = name ? 'Donor: ' + name : '';
    box.style.display = name ? '' : 'none';
  }
  window.ok = guarded(function () {
    var title = field('Title').trim();
    if (!title) { byId('Title').focus(); return showError(new Error('Please enter a title.')); }
    var values = {};
    c.dates.forEach(function (d) {
      values[d[0]] = dateOf(d[0], d[1]);
      if (d[2] && !values[d[0]]) { byId(d[0]).focus(); throw new Error('Please enter ' + d[1] + '.'); }
    });
    var reminder = c.reminder ? dateOf('ReminderTime', 'the reminder') : null;
    if (c.event && values.EndTime < values.StartTime) throw new Error('The event cannot end before it starts.');
    action.Title = title;
    action.Body = field('Body');
    // An optional date left empty is none (the zero date).
    c.dates.forEach(function (d) { action[member(d[0])] = values[d[0]] ? values[d[0]] : undefined; });
    if (c.reminder && !other) action.ReminderTime = reminder ? reminder : undefined;
    action.Sensitivity = byId('Private').checked ? 2 : 1;
    action.Save();
    if (c.complete && editing && !other && byId('Completed').checked) completeAssignments(action, true);
    closeDialog(true);
  });
}
