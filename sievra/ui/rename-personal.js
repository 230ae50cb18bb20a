// Renaming a personal list: the lists of the user, or only the one named on the clipboard.
function init() { try { fillPersonalLists(); } catch (e) { showError(e); } }

function ok() {
  try {
    var name = listNameField('newname', 'Enter the new name of the SmartList.');
    var l = manager().GetList(Number(byId('list').value)); l.Name = name; l.Update(); closeDialog(true);
  }
  catch (e) { showError(e); }
}
