// The donor-valued grant list pages, the grant managers and the grant writers: a donor found
// through the donors module's finder, a description, shown or hidden. Each change is saved at
// once through the grants' ListManage, which tells a failure itself; the page then reads the
// list again. (The statuses have their own page, grant-statuses.js.)
var listKey = '', entries = null, chosen = -1;
function readList() { entries = grantLists().GetFieldDonors(listKey, '', true); }
function initList(key) {
  listKey = key;
  try {
    if (!pageAllowed('settings/customize', ['add', 'update', 'remove'])) return;
    showEntries();
  } catch (e) { showError(e); }
}
function showEntries() {
  readList();
  var items = each(entries);
  chosen = -1;
  fillRows('rows', items, function (i) {
    return [text(i.Value), text(i.Description), i.Visible ? 'shown' : 'hidden'];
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
  byId('description').value = text(item.Description);
  byId('visible').checked = !!item.Visible;
  byId('remove').disabled = false; byId('update').disabled = false;
}
// The form's values on `item`.
function formOnto(item) {
  item.Description = byId('description').value;
  item.Visible = byId('visible').checked;
}
function addEntry() {
  try {
    say('');
    var lists = grantLists(), item = lists.GetNewFieldItem(listKey, '');
    var finder = app().Modules.Donor.Dialogs.NewDialog('getdonor');
    finder.Title = listKey === 'grantmanager' ? 'Find a Grant Manager' : 'Find a Grant Writer';
    finder.Heading = finder.Title;
    finder.AllowNew = true; finder.ShowAll = true; finder.SearchString = '';
    if (!finder.Create()) return;
    item.Id = Number(finder.DonorId);
    formOnto(item);
    item.Order = each(entries).length + 1;
    if (!lists.UpdateFieldDonor(item)) showError('The donor was not added: the donor may be in the list already, or gone.');
    showEntries();
  } catch (e) { showError(e); }
}
function updateEntry() {
  try {
    if (chosen < 0) return;
    say('');
    var item = prop(entries, 'Item', chosen + 1);
    formOnto(item);
    grantLists().UpdateFieldDonor(item);
    showEntries();
  } catch (e) { showError(e); }
}
function removeEntry() {
  try {
    if (chosen < 0) return;
    var item = prop(entries, 'Item', chosen + 1);
    if (app().Shell.MsgPrompt("Delete '" + text(item.Value) + "' from the list?", 36, 'Delete Item') !== 6) return;
    say('');
    grantLists().DeleteFieldDonor(item);
    showEntries();
  } catch (e) { showError(e); }
}
