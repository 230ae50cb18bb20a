// The grant list pages: the statuses (name, status type, shown or hidden) and the donor-valued
// lists of grant managers and writers (a donor found through the donors module's finder, a
// description, shown or hidden). Each change is saved at once through the grants' ListManage,
// which tells a repeated name or a failure itself; the page then reads the list again.
var listKey = '', entries = null, chosen = -1;
var statusTypes = [[0, 'New'], [1, 'In Process'], [2, 'Submitted'], [3, 'Approved'], [4, 'Closed-Declined'], [5, 'Closed-Approved'], [6, 'Closed']];
function isDonorList() { return listKey === 'grantmanager' || listKey === 'grantwriter'; }
function readList() {
  var lists = grantLists();
  entries = isDonorList() ? lists.GetFieldDonors(listKey, '', true) : lists.GetGrantStatuses(listKey, '', true);
}
function initList(key) {
  listKey = key;
  try {
    if (!pageAllowed('settings/customize', ['add', 'update', 'remove'])) return;
    if (!isDonorList()) {
      var type = byId('itemtype');
      statusTypes.forEach(function (t) { var o = document.createElement('option'); o.value = t[0]; o.textContent = t[1]; type.appendChild(o); });
    }
    showEntries();
  } catch (e) { showError(e); }
}
function showEntries() {
  readList();
  var items = each(entries);
  chosen = -1;
  fillRows('rows', items, function (i) {
    var cells = [text(i.Value)];
    if (!isDonorList()) cells.push(nameOf(statusTypes.map(function (t) { return { id: t[0], name: t[1] }; }), i.ItemType));
    cells.push(text(i.Description), i.Visible ? 'shown' : 'hidden');
    return cells;
  });
  var trs = byId('rows').getElementsByTagName('tr');
  for (var r = 0; r < trs.length; r++) (function (n) { trs[n].onclick = function () { choose(n); }; })(r);
  byId('empty').style.display = items.length ? 'none' : 'block';
  byId('remove').disabled = true; byId('update').disabled = true;
}
function choose(n) {
  chosen = n;
  var trs = byId('rows').getElementsByTagName('tr');
  for (var r = 0; r < trs.length; r++) trs[r].className = r === n ? 'chosen' : '';
  var item = prop(entries, 'Item', n + 1);
  if (!isDonorList()) { byId('value').value = text(item.Value); byId('itemtype').value = String(item.ItemType || 1); }
  byId('description').value = text(item.Description);
  byId('visible').checked = !!item.Visible;
  byId('remove').disabled = false; byId('update').disabled = false;
}
// The form's values on `item`; false (told) when the name is missing.
function formOnto(item) {
  if (!isDonorList()) {
    var v = byId('value').value.trim();
    if (!v) { showError('Type the name of the status.'); byId('value').focus(); return false; }
    if (v.length > 50) { showError('Keep the name of the status to 50 characters.'); byId('value').focus(); return false; }
    item.Value = v;
    item.ItemType = parseInt(byId('itemtype').value, 10) || 1;
  }
  item.Description = byId('description').value;
  item.Visible = byId('visible').checked;
  return true;
}
function addEntry() {
  try {
    say('');
    var lists = grantLists(), item = lists.GetNewFieldItem(listKey, '');
    if (isDonorList()) {
      var finder = app().Modules.Donor.Dialogs.NewDialog('getdonor');
      finder.Title = listKey === 'grantmanager' ? 'Find a Grant Manager' : 'Find a Grant Writer';
      finder.Heading = finder.Title;
      finder.AllowNew = true; finder.ShowAll = true; finder.SearchString = '';
      if (!finder.Create()) return;
      item.Id = Number(finder.DonorId);
    }
    if (!formOnto(item)) return;
    item.Order = each(entries).length + 1;
    var saved = isDonorList() ? lists.UpdateFieldDonor(item) : lists.UpdateGrantStatus(item);
    if (!saved && isDonorList()) showError('The donor was not added: the donor may be in the list already, or gone.');
    showEntries();
  } catch (e) { showError(e); }
}
function updateEntry() {
  try {
    if (chosen < 0) return;
    say('');
    var item = prop(entries, 'Item', chosen + 1);
    if (!formOnto(item)) return;
    var lists = grantLists();
    if (isDonorList()) lists.UpdateFieldDonor(item); else lists.UpdateGrantStatus(item);
    showEntries();
  } catch (e) { showError(e); }
}
function removeEntry() {
  try {
    if (chosen < 0) return;
    var item = prop(entries, 'Item', chosen + 1);
    if (app().Shell.MsgPrompt("Delete '" + text(item.Value) + "' from the list?", 36, 'Delete Item') !== 6) return;
    say('');
    var lists = grantLists();
    if (isDonorList()) lists.DeleteFieldDonor(item); else lists.DeleteFieldItem(item);
    showEntries();
  } catch (e) { showError(e); }
}
