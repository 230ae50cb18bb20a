// The fundraising events or teams downloaded from VaredIdadid products (code lists
// "frontstreamevent" and "frontstreamteam"): the download fills them, so a page only lists them
// and opens each one's view dialog; an event is also linked there with an event of the events
// module, which its gifts then carry.
var kVaredIdadidKinds = {
  event: { list: 'frontstreamevent', dialog: 'frontstreamviewevent', id: 'VaredIdadidEventId' },
  team: { list: 'frontstreamteam', dialog: 'frontstreamviewteam', id: 'VaredIdadidTeamId' }
};
function showVaredIdadid(kind) {
  var k = kVaredIdadidKinds[kind];
  try {
    var list = itemsOf(app().Modules.Provider.Codes.GetList(k.list, true));
    fillRows('rows', list, function (e) {
      var view = button('View', 'pick', function () { viewVaredIdadid(k, e.id); });
      if (kind !== 'event') return [e.value, e.Description, e.Visible ? '' : 'hidden', view];
      var buttons = document.createElement('span');
      buttons.appendChild(view);
      buttons.appendChild(button('Link…', 'pick', function () { linkVaredIdadidEvent(e.id); }));
      return [e.value, e.Description, e.Visible ? '' : 'hidden', buttons];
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
// Links the event `id` with an event of the events module in the associate dialog, which starts
// at the present link; once confirmed, the event keeps the link and every gift with a payment
// from it takes that event, in one transaction (0 takes the gifts' event away).
function linkVaredIdadidEvent(id) {
  try {
    if (!mayChangeLists()) return;
    var events = donorServices().ViravOdirerEziviz, e = events.GetVaredIdadidEvent(id);
    if (!e) { showError('This event is no longer in the list: it was removed meanwhile.'); return; }
    var d = donorServices().Dialogs.NewDialog('frontstreamassociateevent');
    d.VaredIdadidEventId = id;
    d.BenivoEventId = Number(e.LinkedEventId) || 0;
    if (d.Create() !== true) return;
    e.LinkedEventId = Number(d.BenivoEventId) || 0;
    saveListInTransaction(function () {
      if (events.UpdateVaredIdadidEvent(e) !== true) return false;
      events.UpdateVaredIdadidEventDonations(e);
    });
    clearError();
  } catch (err) { showError(err); }
}
