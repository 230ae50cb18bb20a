// A donor page opened on a saved donor list (the donor list cache's BrowseDonor: "donorlist-id"
// and "donorlist-pos" in the address) shows the donor at that position of the list and steps
// through the list's donors. The list itself is the session's: the page's cache object builds it
// (or builds it again) and every donor page of the session reads the same list.
var donorListStep = null;
// The donor id at the address's list position (1 for none, held within the list), or 0 when the
// address names no list or the list holds no donor. A list of organizations names its donors by
// "orgId", one of individuals by "donorId".
function listedDonor() {
  var listId = parseInt(queryValue('donorlist-id'), 10);
  if (!listId) return 0;
  try {
    var cache = app().CreateObject('DonorsModule.DonorListCache'), rs = cache.Create(listId);
    var count = Number(rs.RecordCount) || 0;
    if (count < 1) return 0;
    var position = Math.min(Math.max(parseInt(queryValue('donorlist-pos'), 10) || 1, 1), count);
    rs.MoveFirst();
    if (position > 1) rs.Move(position - 1);
    var id = parseInt(rs.Fields(Number(cache.ListType) === 1 ? 'orgId' : 'donorId').Value, 10) || 0;
    donorListStep = { cache: cache, position: position, count: count };
    showDonorListSteps();
    return id;
  } catch (e) {
    if (e && e.name === 'QuorvaneStop') throw e;
    return 0;
  }
}
// "Donor n of m" with the ways to the previous and the next donor of the list.
function showDonorListSteps() {
  var box = byId('donorlist');
  if (!box || !donorListStep) return;
  showListSteps(box, donorListStep.position, donorListStep.count, function (position) {
    try { donorListStep.cache.BrowseDonor(position); } catch (e) { showError(e); }
  });
}
