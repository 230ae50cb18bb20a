// The lookup-list dialogs' form: the entry's texts and "visible", shown from the dialog's values
// and written back under the same names.
function showLookup(title, fields) {
  var action = text(clipValue('action'));
  dialogHeading((action === 'add' ? 'Add ' : 'Edit ') + title);
  try {
    fields.forEach(function (f) { byId(f).value = text(clipValue(f)); });
    var v = clipValue('visible');
    byId('visible').checked = action === 'add' || v === true || v === 'True' || v === 'true';
  } catch (e) { showError(e); }
  byId('name').focus();
}
// False (the reason shown) when the name is empty or another entry of the list has it.
function keepLookup(listVar, fields) {
  var name = byId('name').value.trim();
  if (!name) { showError('Please give the entry a name.'); return false; }
  try {
    var editId = Number(clipValue('editid')) || 0, list = itemsOf(clipValue(listVar));
    for (var i = 0; i < list.length; i++)
      if (Number(list[i].Id) !== editId && text(list[i].Name).toLowerCase() === name.toLowerCase()) {
        showError('The list has an entry named "' + name + '" already.');
        return false;
      }
    fields.forEach(function (f) { setClipValue(f, f === 'name' ? name : byId(f).value.trim()); });
    setClipValue('visible', byId('visible').checked);
    return true;
  } catch (e) { showError(e); return false; }
}
