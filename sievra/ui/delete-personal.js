// Deleting a personal list: the lists of the user, or only the one named on the clipboard.
function init() { try { fillPersonalLists(); } catch (e) { showError(e); } }

function ok() { try { manager().GetList(Number(byId('list').value)).Delete(); closeDialog(true); } catch (e) { showError(e); } }
