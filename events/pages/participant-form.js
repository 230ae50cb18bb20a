// The participant dialogs' form: status, attendance, notes and the invitation groups of one
// participant, shown from it and written back into it.
var groups_ = null;
function showParticipant(p) {
  var status = byId('status');
  status.innerHTML = '';
  kParticipantStatuses.forEach(function (s) {
    var o = document.createElement('option'); o.value = s[0]; o.textContent = s[1]; status.appendChild(o);
  });
  status.value = String(Number(p.Status) || 0);
  byId('attended').checked = !!p.Attended;
  byId('notes').value = text(p.Notes);
  groups_ = itemsOf(listManage().GetEventInvitationGroups(false));
  var mine = p.InvitationGroups, box = byId('groups');
  box.innerHTML = '';
  groups_.forEach(function (g) {
    var label = document.createElement('label'), tick = document.createElement('input');
    tick.type = 'checkbox'; tick.className = 'group'; tick.value = g.Id; tick.checked = !!mine.Contains(g.Id);
    label.appendChild(tick); label.appendChild(document.createTextNode(' ' + text(g.Name)));
    box.appendChild(label);
  });
  byId('groupsnone').style.display = groups_.length ? 'none' : 'block';
}
function keepParticipant(p) {
  p.Status = Number(byId('status').value) || 0;
  p.Attended = byId('attended').checked;
  p.Notes = byId('notes').value;
  var mine = p.InvitationGroups;
  Array.prototype.forEach.call(document.querySelectorAll('input.group'), function (t) {
    var id = Number(t.value), has = !!mine.Contains(id);
    if (t.checked && !has) p.AddInvitationGroup(id);
    else if (!t.checked && has) mine.RemoveByKey(String(id));
  });
}
