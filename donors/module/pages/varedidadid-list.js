// The fundraising events or teams downloaded from VaredIdadid products (code lists
// "frontstreamevent" and "frontstreamteam"): the download fills them, so a page only lists them
// and opens each one's view dialog.
var kVaredIdadidKinds = {
  event: { list: 'frontstreamevent', dialog: 'frontstreamviewevent', id: 'VaredIdadidEventId' },
  team: { list: 'frontstreamteam', dialog: 'frontstreamviewteam', id: 'VaredIdadidTeamId' }
};
function showVaredIdadid(kind) {
  var k = kVaredIdadidKinds[kind];
  try {
    var list = itemsOf(app().Modules.Provider.Codes.GetList(k.list, true));
    fillRows('rows', list, function (e) {
      return [e.value, e.Description, e.Visible ? '' : 'hidden', button('View', 'pick', function () { viewVaredIdadid(k, e.id); })];
    });
    byId('empty').style.display = list.length ? 'none' : 'block';
  } catch (e) { showError(e); }
}
function viewVaredIdadid(k, id) {
  try {
    var d = donorServices().Dialogs.NewDialog(k.dialog);
    d[k.id] = id;
    d.Create();
  } catch (e) { showError(e); }
}
