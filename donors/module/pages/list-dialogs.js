// The settings pages' lists (the donor groups, the code lists) edited one entry at a time
// through the donors module's dialogs (App.Modules.donor.Dialogs): the page reads its list,
// hands it to the group or field-value dialog by reference with the entry's index and position,
// and once the user confirms saves the list itself, in one transaction of its own. The right
// that guards the lists is asked before a dialog opens, so nothing is typed in vain.
function listDialogs() { return donorServices().Dialogs; }
// Whether the user may change the lists; the refusal is told in the page's message line.
function mayChangeLists() {
  if (app().Security.IsAllowed('settings/customize')) return true;
  showError({ message: 'Based on your current security settings, you are not authorized to change the lists.  ' +
                       'Contact your database administrator' });
  return false;
}
// The position (from 1) of the entry of `list` whose id is `id`; 0 when the list has none.
function indexOfId(list, id) {
  for (var i = 1; i <= list.Count; i++) if (Number(list.Item(i).id) === Number(id)) return i;
  return 0;
}
// The order that puts a new entry after every entry of `list`.
function orderAfter(list) {
  var last = 0;
  for (var i = 1; i <= list.Count; i++) last = Math.max(last, Number(list.Item(i).Order) || 0);
  return last + 1;
}
// What the page says when the document is in the middle of a transaction someone else began: a
// failure could not be undone then, so nothing is written.
var kListBusy = 'The list was not saved: the database is in the middle of other work. Try again once it is done.';
// Runs `save` (the list's own save, answering false when it failed and told why) in a
// transaction of its own: committed when it succeeds, rolled back when it answers false or
// throws, so a save never leaves half a list. Answers whether it was committed.
function saveListInTransaction(save) {
  var doc = app().Document;
  if (!doc.BeginTrans()) throw new Error(kListBusy);
  var committed = false;
  try {
    if (save() !== false) {
      doc.CommitTrans();
      committed = true;
    }
  } finally {
    // Also after a commit that failed: a transaction the database kept open must not stay so.
    if (!committed) {
      try { doc.RollbackTrans(); } catch (ignored) { if (ignored && ignored.name === 'QuorvaneStop') throw ignored; }
    }
  }
  return committed;
}
