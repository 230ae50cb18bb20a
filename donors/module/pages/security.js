// What the users and security pages share: the program's security object, roles and security
// settings by name, the password operations' answers in words, the page's two message lines,
// and the rule that a page's action runs once its messages are cleared.
function security() { return app().Security; }
var roleNames = [[4, 'Administrator'], [3, 'Manager'], [2, 'User'], [1, 'Guest'], [-1, 'Custom'], [0, 'None']];
function roleName(role) {
  for (var i = 0; i < roleNames.length; i++) if (roleNames[i][0] === Number(role)) return roleNames[i][1];
  return 'Role ' + text(role);
}
var modelNames = { 0: 'None', 1: 'Protection', 2: 'Users', 4: 'Users and roles' };
var modelMeanings = {
  0: 'Only the users already in the database sign in, without passwords.',
  1: 'Anyone who opens the database signs in, adding themselves as a user; no passwords. An area password can guard the administrator\'s pages.',
  2: 'Only active users sign in, each with their own password. Administrators may do everything, other users everything but the administrator\'s work.',
  4: 'Only active users sign in, each with their own password, and each may do what their role allows.'
};
function modelName(model) { return modelNames[Number(model)] || ('Setting ' + text(model)); }
function currentModel() { return Number(security().SecurityModel); }
function usesPasswords(model) { return Number(model) === 2 || Number(model) === 4; }
function currentUser() { return security().CurrentUser; }
function isAdministrator() {
  var user = currentUser();
  return !!user && Number(user.Role) === 4;
}
// Fills the select `id` with the roles a user can be given; Custom only where rights follow roles.
function fillRoles(id, chosen, withCustom) {
  var select = byId(id);
  select.innerHTML = '';
  roleNames.forEach(function (r) {
    if (r[0] === 0 || (r[0] === -1 && !withCustom && Number(chosen) !== -1)) return;
    var o = document.createElement('option');
    o.value = String(r[0]);
    o.textContent = r[1];
    if (r[0] === Number(chosen)) o.selected = true;
    select.appendChild(o);
  });
}
// The answers of the password operations of users, the area password and the database password.
var passwordAnswers = {
  1: 'The new password and its confirmation do not match. Type them again.',
  2: 'The current password is not correct. Nothing was changed.',
  3: 'The new password is longer than 20 characters.',
  4: 'A database password may hold only the letters A to Z and a to z and the digits 0 to 9.',
  5: 'Type the new password: it cannot be blank.',
  6: 'Another user has the database open, so its password cannot be changed now. Nothing was changed.'
};
function passwordAnswer(code) { return passwordAnswers[Number(code)] || ('The password was not changed (' + text(code) + ').'); }
// A field's value, the field emptied: passwords do not stay on a page.
function takeValue(id) {
  var v = byId(id).value;
  byId(id).value = '';
  return v;
}
function showDone(message) {
  var done = byId('done');
  done.textContent = message || '';
  done.style.display = message ? 'block' : 'none';
}
function refuse(message, focusId) {
  showError({ message: message });
  if (focusId) byId(focusId).focus();
}
// What the role `role` (1 to 4, or -1 for the custom user `userId`) may do, per operation of
// every area in the areas' and operations' order: { zoneKey, zoneName, key, name, readOnly, own
// (allowed by its own right), allowed (and by every operation it needs, and theirs), needs (the
// names of the operations it needs) }.
function operationRights(role, userId) {
  function inOrder(list) {
    return itemsOf(list).map(function (item, i) { return { item: item, order: String(item.Order), i: i }; })
        .sort(function (a, b) { return a.order < b.order ? -1 : a.order > b.order ? 1 : a.i - b.i; })
        .map(function (e) { return e.item; });
  }
  var rows = [], byKey = {};
  inOrder(security().Zones).forEach(function (zone) {
    inOrder(zone.Operations).forEach(function (op) {
      var r = { zoneKey: text(zone.Key), zoneName: text(zone.Name), key: text(op.Key), name: text(op.Name),
                readOnly: !!op.ReadOnly, own: !!op.IsAllowedForRole(role, userId, false), op: op };
      r.needed = itemsOf(op.Dependencies);
      r.needs = r.needed.map(function (d) { return text(d.Name); }).join(', ');
      byKey[r.zoneKey + '/' + r.key] = r;
      rows.push(r);
    });
  });
  // Refused as well is what needs a refused operation, until nothing more is refused.
  rows.forEach(function (r) { r.allowed = r.own; });
  for (var changed = true; changed;) {
    changed = false;
    rows.forEach(function (r) {
      if (!r.allowed) return;
      var refused = r.needed.some(function (d) {
        var needed = byKey[text(d.ZoneKey) + '/' + text(d.Key)];
        return needed && !needed.allowed;
      });
      if (refused) { r.allowed = false; changed = true; }
    });
  }
  return rows;
}
// Runs one of the page's actions: the messages of the last one cleared, a failure told in the
// message line (the program's own stop passes on after that).
function act(action) {
  byId('message').style.display = 'none';
  byId('message').textContent = '';
  showDone('');
  try {
    action();
  } catch (e) {
    showError(e);
  } finally {
    // The message lines stand at the top: a long page is brought back to what was said.
    ['message', 'done'].forEach(function (id) {
      var line = byId(id);
      if (line.style.display === 'block' && line.scrollIntoView) line.scrollIntoView({ block: 'nearest' });
    });
  }
}
// Disables the buttons and fields named by `ids` (a button either works or is disabled).
function disable(ids) { ids.forEach(function (id) { byId(id).disabled = true; }); }
// A date the program hands back, as the user reads it; '' for none.
function dateText(value) {
  if (value === null || value === undefined || value === '') return '';
  var d = value instanceof Date ? value : new Date(value);
  if (isNaN(d.getTime())) return text(value);
  try { return d.toLocaleString([], { dateStyle: 'short', timeStyle: 'short' }); } catch (e) { return d.toLocaleString(); }
}
