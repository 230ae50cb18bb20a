// The campaign widgets' figures: the live gifts summed by their campaign id (the module's
// DonationFigures, one statement each; no statement comes from the page). A thermometer shows
// one campaign's total against the goal its widget options keep.
function campaignTotals() {
  var figures = window.external.CreateObject('Donations.DonationFigures').CampaignTotals(), out = [];
  for (var i = 0; i + 3 < figures.length; i += 4)
    out.push({ id: text(figures[i]), gifts: figures[i + 1], donorCount: figures[i + 2], sum: Number(figures[i + 3]) });
  return out;
}
function campaignName(id) { return id === '0' ? '(no campaign)' : 'Campaign ' + id; }
function showCampaigns(table, kind) {
  var rows = campaignTotals();
  if (kind === 'dollars')
    fillTable(table, ['Campaign', 'Total'], rows, function (r) { return [campaignName(r.id), amount(r.sum)]; });
  else
    fillTable(table, ['Campaign', 'Gifts', 'Donors', 'Total', 'Average'], rows, function (r) {
      return [campaignName(r.id), r.gifts, r.donorCount, amount(r.sum), amount(r.gifts ? r.sum / r.gifts : 0)];
    });
  note('message', rows.length ? '' : 'No donations have been entered yet.');
}
