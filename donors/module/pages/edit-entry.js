// The dialogs of one named entry (a pick list's entry, a letter category): its name, description
// and whether it is shown. The name must be given and must not be another entry's of the list
// ("fielditems"; "editid" is the entry edited).
function initEntry(heading) {
  showHeading(heading);
  byId('value').value = text(clipValue('value'));
  byId('description').value = text(clipValue('description'));
  var visible = clipValue('visible');
  byId('visible').checked = visible === true || text(visible).toLowerCase() === 'true' || text(clipValue('action')) === 'add';
  byId('value').focus();
  keys(ok);
}
function ok() {
  try {
    var name = byId('value').value.trim();
    if (!name) { say('Please enter a name.'); byId('value').focus(); return; }
    if (name.length > 50) { say('A name can have at most 50 characters.'); byId('value').focus(); return; }
    var items = clipValue('fielditems'), editId = parseInt(clipValue('editid'), 10) || 0;
    if (items) {
      for (var i = 1; i <= items.Count; i++) {
        var other = items.Item(i);
        if (Number(other.id) !== editId && text(other.Value).trim().toLowerCase() === name.toLowerCase()) {
          say('"' + name + '" is in the list already.');
          byId('value').focus();
          return;
        }
      }
    }
    setClipValue('value', name);
    setClipValue('description', byId('description').value.trim());
    setClipValue('visible', byId('visible').checked);
    closeDialog(true);
  } catch (e) { showError(e); }
}
