// The dialogs of one action: the action on the clipboard ("action", a stored one being edited,
// by its Id) or a new one of the page's kind assigned to the signed-in user; OK checks the fields, saves
// the action with its assignees and answers true; Cancel answers false and changes nothing. `c` names the kind:
// `noun`, `make` (the services' factory of a new one), `dates` ([member, what it is, required]),
// whether it has a reminder and a completion (`reminder`, `complete`),
// and `order`: [the member that must not come after the other, the other, what a later one is refused with].
// The date fields are typed as text in the user's day form (the page helpers' readDateTime).
function actionDialog(c) {
  var action = null, editing = false, names = {}, other = false, assigned = [], users = [], storedBody = '';
  function field(id) { return byId(id).value; }
  // The stored record's own name of one of the page's members.
  function member(m) { return names[m] || m; }
  function has(o, m) { try { return o[m] !== undefined; } catch (e) { return false; } }
  // A date field's value as a Date, null when empty; a half-typed one or one that is no date
  // and time is refused with the field chosen.
  function dateOf(id, what) {
    try { return readDateTime(field(id), what); } catch (e) { refuseField(id, e.message); }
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
      itemsOf(action.Assignees).forEach(function (a) {
        assigned.push({ entity: Number(a.EntityId), isUser: !!a.IsUser, stored: a });
      });
    } else {
      action = actions()[c.make]();
      assigned.push({ entity: currentUserId(), isUser: true });
      // Opened for a donor: the action is that donor's too.
      var donorId = Number(clipValue('donorId')) || 0;
      if (donorId) assigned.push({ entity: donorId, isUser: false });
    }
    users = itemsOf(window.external.Security.Users).filter(function (u) { return Number(u.Active) !== 0; });
    showAssigned();
    byId('heading').textContent = (editing ? 'Edit ' : 'New ') + c.noun;
    byId('Title').value = text(action.Title);
    // The notes are edited as the text they read as (a note the program wrote holds markup).
    storedBody = text(action.Body);
    byId('Body').value = bodyText(storedBody);
    c.dates.forEach(function (d) { byId(d[0]).value = dayTimeText(action[member(d[0])]); });
    if (c.reminder && !other) byId('ReminderTime').value = dayTimeText(action.ReminderTime);
    byId('Private').checked = action.Sensitivity === 2;
    if (c.complete && editing && !other) byId('completedRow').style.display = '';
    document.addEventListener('keydown', function (e) {
      // Enter on a button is that button's own (Add user, Remove, Cancel); in the donor's name
      // it finds the donor.
      if (e.key === 'Enter' && e.target.tagName !== 'TEXTAREA' && e.target.tagName !== 'BUTTON') {
        e.preventDefault();
        if (e.target.id === 'donorName') window.findDonor();
        else window.ok();
      }
      if (e.key === 'Escape') { e.preventDefault(); closeDialog(false); }
    });
    byId('Title').focus();
  });
  // Who the action is assigned to, as the dialog shows it until OK: users and donors, each
  // { entity, isUser } and, for one the action already has, its own assignee (`stored`), which
  // is kept as it is so that an edit does not store it again.
  function sameAs(x, y) { return x.entity === y.entity && x.isUser === y.isUser; }
  function nameOf(x) {
    if (!x.isUser) return (donorName(x.entity) || 'Donor ' + x.entity) + ' (donor)';
    try { return text(window.external.Security.Users.FromId(x.entity).Name) + ' (user)'; } catch (e) { return 'User ' + x.entity; }
  }
  function showAssigned() {
    fillUsers();
    byId('assignees').innerHTML = assigned.length ? assigned.map(function (x, i) {
      return '<li>' + escapeHtml(nameOf(x)) + ' <button type="button" class="remove" title="Remove" onclick="removeAssignee(' + i +
             ')">×</button></li>';
    }).join('') : '<li class="empty">No one yet</li>';
  }
  // The database's active users not assigned yet, to add one.
  function fillUsers() {
    var left = users.filter(function (u) {
      return !assigned.some(function (x) { return sameAs(x, { entity: Number(u.id), isUser: true }); });
    });
    byId('addUserId').innerHTML = left.map(function (u) {
      return '<option value="' + Number(u.id) + '">' + escapeHtml(text(u.Name)) + '</option>';
    }).join('');
    byId('addUserId').disabled = byId('addUser').disabled = !left.length;
  }
  function assign(x) {
    for (var i = 0; i < assigned.length; i++)
      if (sameAs(assigned[i], x)) throw new Error(nameOf(x) + ' is already assigned to this ' + c.noun.toLowerCase() + '.');
    assigned.push(x);
    showAssigned();
    clearError();
  }
  window.addUser = guarded(function () {
    var id = Number(byId('addUserId').value) || 0;
    if (!id) throw new Error('Please choose the user to add.');
    assign({ entity: id, isUser: true });
  });
  // A donor found by name with the donors' search (the dialog cannot open another dialog over
  // itself): one found is added at once, several are offered to choose from in place of the name.
  window.findDonor = guarded(function () {
    var words = field('donorName').trim();
    if (!words) refuseField('donorName', 'Please enter a part of the donor\'s name to find.');
    var manage = window.external.Modules.donor.DonorManage, criteria = manage.GetNewDonorCriteria();
    criteria.SearchString = words;
    criteria.MaxResults = 50;
    var found = itemsOf(manage.GetDonorsBySearch(criteria, false));
    if (!found.length) refuseField('donorName', 'No donor is named like "' + words + '".');
    if (found.length === 1) return addFound(Number(found[0].id));
    byId('foundDonors').innerHTML = found.map(function (d) {
      return '<option value="' + Number(d.id) + '">' + escapeHtml(text(d.Display)) + '</option>';
    }).join('');
    showFinder(false);
    byId('foundDonors').focus();
  });
  window.addDonor = guarded(function () { addFound(Number(byId('foundDonors').value) || 0); });
  window.cancelFind = guarded(function () { showFinder(true); });
  function addFound(id) {
    if (id) assign({ entity: id, isUser: false });
    showFinder(true);
    byId('donorName').value = '';
  }
  // The name field and Find, or the donors found with Add donor.
  function showFinder(finding) {
    byId('findRow').style.display = finding ? '' : 'none';
    byId('foundRow').style.display = finding ? 'none' : '';
  }
  window.removeAssignee = guarded(function (i) {
    assigned.splice(i, 1);
    showAssigned();
  });
  // The action's assignees made what the dialog shows: those taken off removed, those added made
  // new. Each one added is remembered, so OK after a refused save adds none twice.
  function applyAssigned() {
    itemsOf(action.Assignees).filter(function (a) {
      return !assigned.some(function (x) { return x.stored && Number(x.stored.Id) === Number(a.Id); });
    }).forEach(function (a) { action.Assignees.Remove(a.Id); });
    assigned.forEach(function (x) {
      if (x.stored) return;
      var a = actions().NewAssignee(x.entity);
      a.IsUser = x.isUser;
      action.Assignees.Add(a);
      x.stored = a;
    });
  }
  window.ok = guarded(function () {
    clearError();
    var title = field('Title').trim();
    if (!title) { byId('Title').focus(); return showError(new Error('Please enter a title.')); }
    var values = {};
    c.dates.forEach(function (d) {
      values[d[0]] = dateOf(d[0], d[1]);
      if (d[2] && !values[d[0]]) { byId(d[0]).focus(); throw new Error('Please enter ' + d[1] + '.'); }
    });
    var reminder = c.reminder ? dateOf('ReminderTime', 'the reminder') : null;
    // A note's or a file's two dates in the task page are its own and not ordered so.
    var first = c.order && values[c.order[0]], then = c.order && values[c.order[1]];
    if (!other && first && then && first > then) refuseField(c.order[0], c.order[2]);
    if (!assigned.length) throw new Error('Please assign the ' + c.noun.toLowerCase() + ' to at least one user or donor.');
    applyAssigned();
    action.Title = title;
    action.Body = bodyToStore(field('Body'), storedBody);
    // An optional date left empty is none (the zero date).
    c.dates.forEach(function (d) { action[member(d[0])] = values[d[0]] ? values[d[0]] : undefined; });
    if (c.reminder && !other) action.ReminderTime = reminder ? reminder : undefined;
    action.Sensitivity = byId('Private').checked ? 2 : 1;
    action.Save();
    if (c.complete && editing && !other && byId('Completed').checked) completeAssignments(action, true);
    closeDialog(true);
  });
}
