// Renaming a personal list: the lists of the user, or only the one named on the clipboard.
function init() { try { fillPersonalLists(); } catch (e) { showError(e); } }

function ok() {
  try {
    var name = String(byId('newname').value).replace(/^\s+|\s+$/g, '');
    if (!name) { showError(new Error('Enter the new name of the SmartList.')); return; }
    var l = manager().GetList(Number(byId('list').value)); l.Name = name; l.Update(); closeDialog(true);
  }
  catch (e) { showError(e); }
}
