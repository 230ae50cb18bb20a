// The list entries' dialogs (a status, a benefit, a program, a level): the name (required, at
// most 50 characters, no other entry's), description and visibility every entry has, and the
// kind's own fields, each checked with the refused field chosen. `kind.fill()` shows the kind's
// values from the opener, `kind.take()` checks them and leaves them on the clipboard.
// `kind.others` is the clipboard key of the other entries, `kind.nameOf(entry)` an entry's name,
// `kind.fields` the markup of the kind's own fields, drawn between the name and the description.
function entryDialog(kind) {
  var page = {};
  page.init = guarded(function () {
    var form = byId('entry');
    // The message first: the window is small, and a refusal shows at once above the fields.
    form.innerHTML = '<div id="message"></div><label for="value">Name</label><input type="text" id="value">' + (kind.fields || '') +
      '<label for="description">Description</label><textarea id="description"></textarea>' +
      '<div class="check"><label><input type="checkbox" id="visible"> Shown in the lists</label></div>' +
      '<div class="buttons"><button type="submit" id="ok" class="primary">OK</button>' +
      '<button type="button" id="cancel">Cancel</button></div>';
    form.onsubmit = function () { page.ok(); return false; };
    byId('cancel').onclick = function () { closeDialog(false); };
    dialogTexts(kind.caption);
    byId('value').value = text(clipValue('value'));
    byId('description').value = text(clipValue('description'));
    byId('visible').checked = isTrue(clipValue('visible'));
    if (kind.fill) kind.fill();
    byId('value').focus();
  });
  function takenByAnother(name) {
    var items = clipObject(kind.others), editId = Number(clipValue('editid')) || 0;
    if (!items) return false;
    return itemsOf(items).some(function (i) {
      return Number(i.Id) !== editId && text(kind.nameOf(i)).trim().toLowerCase() === name.toLowerCase();
    });
  }
  page.ok = guarded(function () {
    var name = nameField('value', 'the ' + kind.noun + '\'s name', 50);
    if (takenByAnother(name)) refuseField('value', 'A ' + kind.noun + ' named "' + name + '" exists already.');
    if (kind.take) kind.take();
    setClipValue('value', name);
    setClipValue('description', byId('description').value);
    setClipValue('visible', byId('visible').checked);
    closeDialog(true);
  });
  return page;
}
