// The settings centre's list pages: one lookup list of the events add-in with its entries in
// their order, added and changed through the list's dialog, moved up and down, deleted; each
// change stored at once through the list manager (which checks the settings right).
// `kList` (set by the page): { key: the list manager's item key, getter, update, remove, dialog,
// listProperty: the dialog's list property, title, location: with the contact fields,
// coordinator: the entries are donors }.
var entries = [], listObject = null;
var kContact = ['ContactName', 'Address', 'Phone', 'Fax', 'Email', 'Notes'];
function init() {
  byId('heading').textContent = kList.title;
  load();
}
function OnPageUpdate() { load(); }
function load() {
  try {
    listObject = listManage()[kList.getter](true);
    entries = itemsOf(listObject);
    fillRows('rows', entries, function (e, i) {
      var idx = entries.indexOf(e);
      return [text(e.Name) || text(e.Display), text(e.Description), e.Visible ? 'Yes' : 'No',
              cellOf([actionLink('Edit', function () { edit(e); }), actionLink('Up', function () { move(idx, -1); }),
                      actionLink('Down', function () { move(idx, 1); }), actionLink('Delete', function () { remove(e); })])];
    });
    byId('list').style.display = entries.length ? '' : 'none';
    byId('none').style.display = entries.length ? 'none' : 'block';
  } catch (e) { showError(e); }
}
function save(entry) { return listManage()[kList.update](entry) === true; }
// A new entry or `entry` through the list's dialog; a donor chosen first for a coordinator.
function edit(entry) {
  try {
    var isNew = !entry;
    if (isNew) {
      entry = listManage().GetNewItem(kList.key);
      entry.Visible = true;
      entry.Order = entries.length + 1;
      if (kList.coordinator) {
        var pick = window.external.Modules.donor.Dialogs.NewDialog('getdonor');
        pick.Title = 'Choose a Donor';
        pick.Heading = 'Find the Donor Who Coordinates Events';
        if (pick.Create() !== true) return;
        entry.FKdonorId = pick.DonorId;
      }
    }
    if (kList.coordinator) {
      var d = window.external.Modules.Events.Objects('Events').Dialogs.NewDialog('editeventcategory');
      // A coordinator keeps its donor's name: only the description and "offered" change.
      d.Title = 'Event Coordinator'; d.Name = text(entry.Display) || 'Coordinator'; d.Description = text(entry.Description);
      d.Visible = !!entry.Visible; d.Action = isNew ? 'add' : 'edit'; d.EditId = Number(entry.Id) || 0;
      if (d.Create() !== true) return;
      entry.Description = d.Description; entry.Visible = d.Visible;
    } else {
      var dialog = eventsServices().Dialogs.NewDialog(kList.dialog);
      dialog.Title = kList.title;
      dialog.Name = text(entry.Name);
      dialog.Description = text(entry.Description);
      if (kList.location) kContact.forEach(function (f) { dialog[f] = text(entry[f]); });
      dialog.Visible = !!entry.Visible;
      dialog.Action = isNew ? 'add' : 'edit';
      dialog[kList.listProperty] = listObject;
      dialog.EditId = Number(entry.Id) || 0;
      if (dialog.Create() !== true) return;
      entry.Name = dialog.Name;
      entry.Description = dialog.Description;
      if (kList.location) kContact.forEach(function (f) { entry[f] = dialog[f]; });
      entry.Visible = dialog.Visible;
    }
    if (save(entry)) load();
  } catch (e) { showError(e); }
}
// Swaps the order of two neighbours and stores the whole list in one step.
function move(i, by) {
  var j = i + by;
  if (j < 0 || j >= entries.length) return;
  try {
    var a = entries[i], b = entries[j], oa = Number(a.Order) || i + 1, ob = Number(b.Order) || j + 1;
    if (oa === ob) { oa = i + 1; ob = j + 1; }
    a.Order = ob; b.Order = oa;
    listManage()[kList.updateList](listObject);  // answers nothing; a failure has been told
    load();
  } catch (e) { showError(e); }
}
function remove(entry) {
  try {
    if (window.external.Shell.MsgPrompt('Delete "' + (text(entry.Name) || text(entry.Display)) + '"? Events that use it keep none.', 4,
                                        'Delete ' + kList.title) !== 6) return;
    if (listManage()[kList.remove](entry) === true) load();
  } catch (e) { showError(e); }
}
