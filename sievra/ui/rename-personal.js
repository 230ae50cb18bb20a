// Renaming a personal list: the lists of the user, or only the one named on the clipboard.
function init() { try { fill(); } catch (e) { showError(e); } }
function fill() {
  var fixed = clipValue('ListId'), select = byId('list');
  each(manager().GetLists(app().Security.CurrentUser.id), function (l) {
    if (fixed && String(l.id) !== String(fixed)) return;
    var o = document.createElement('option'); o.value = l.id; o.textContent = l.Name; select.appendChild(o);
  });
}

function ok() {
  try { var l = manager().GetList(Number(byId('list').value)); l.Name = byId('newname').value; l.Update(); closeDialog(true); }
  catch (e) { showError(e); }
}
