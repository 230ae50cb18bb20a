// The grant status list page: the statuses with their status type, each added or edited in the
// status dialog ("editgrantstatus") and stored through the grants' ListManage, which tells a
// repeated name or a failure itself. A status the list manager refused comes back in the dialog
// as it was typed, so nothing typed is lost; the page then reads the list again.
var statusKey = 'grantstatus', entries = null;
function readStatuses() { entries = grantLists().GetGrantStatuses(statusKey, '', true); }
function initStatuses() {
  try {
    if (!pageAllowed('settings/customize', ['add'])) return;
    showStatuses();
  } catch (e) { showError(e); }
}
function rowButton(caption, className, onclick) {
  var b = document.createElement('button');
  b.type = 'button';
  b.className = className;
  b.textContent = caption;
  b.onclick = function () { onclick(); return false; };
  return b;
}
function showStatuses() {
  readStatuses();
  var items = each(entries);
  fillRows('rows', items, function (i) {
    var buttons = document.createElement('span');
    buttons.appendChild(rowButton('Edit...', 'pick', function () { editStatus(i); }));
    buttons.appendChild(rowButton('Delete', 'drop', function () { removeStatus(i); }));
    return [text(i.Value), statusTypeName(i.ItemType), text(i.Description), i.Visible ? 'shown' : 'hidden', buttons];
  });
  byId('empty').style.display = items.length ? 'none' : 'block';
  // What the list shows, for the program's trace.
  try {
    app().Shell.Trace('GRANTS', 'Grant statuses shown: ' + items.map(function (i) {
      return text(i.Value) + ' (' + statusTypeName(i.ItemType) + (i.Visible ? '' : ', hidden') + ')';
    }).join('; '));
  } catch (e) { if (e && e.name === 'QuorvaneStop') throw e; }
}
// The dialog on `item` (the list's entry, or a new one when `isNew`), its answers stored on the
// entry and saved; asked again with the answers while the list manager refuses them, until the
// entry is stored or the user cancels.
function statusInDialog(item, isNew) {
  var typed = { value: text(item.Value), description: text(item.Description), visible: isNew ? true : !!item.Visible,
                type: isNew ? 1 : Number(item.ItemType) || 0 };
  for (;;) {
    var d = grantsModule().Dialogs.NewDialog('editgrantstatus');
    d.Title = 'Grant Status';
    d.Heading = isNew ? 'Add a Grant Status' : 'Edit the Grant Status "' + text(item.Value) + '"';
    d.Action = isNew ? 'add' : 'edit';
    d.Value = typed.value;
    d.Description = typed.description;
    d.Visible = typed.visible;
    d.StatusType = typed.type;
    d.FieldItems = entries;
    d.EditId = isNew ? 0 : Number(item.Id);
    if (!d.Create()) return;
    typed = { value: text(d.Value), description: text(d.Description), visible: !!d.Visible, type: Number(d.StatusType) };
    item.Value = typed.value;
    item.Description = typed.description;
    item.Visible = typed.visible;
    item.ItemType = typed.type;
    if (isNew) item.Order = each(entries).length + 1;
    if (grantLists().UpdateGrantStatus(item)) return;
  }
}
function addStatus() {
  try {
    clearError();
    statusInDialog(grantLists().GetNewFieldItem(statusKey, ''), true);
    showStatuses();
  } catch (e) { showError(e); }
}
function editStatus(item) {
  try {
    clearError();
    statusInDialog(item, false);
    // Read again: a cancelled retry leaves the entry as the user typed it, not as stored.
    showStatuses();
  } catch (e) { showError(e); }
}
function removeStatus(item) {
  try {
    if (app().Shell.MsgPrompt("Delete '" + text(item.Value) + "' from the list?", 36, 'Delete Item') !== 6) return;
    clearError();
    grantLists().DeleteFieldItem(item);
    showStatuses();
  } catch (e) { showError(e); }
}
