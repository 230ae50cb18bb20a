// The campaign widgets' figures: the payments received on live gifts summed by their campaign
// (the module's DonationFigures, one statement each; no statement comes from the page; a gift
// with no campaign is under none). A thermometer shows one campaign's total against the goal
// its widget options keep.
function campaignTotals() {
  var figures = window.external.CreateObject('Donations.DonationFigures').CampaignTotals(), out = [];
  for (var i = 0; i + 4 < figures.length; i += 5)
    out.push({ id: text(figures[i]), name: text(figures[i + 1]), gifts: figures[i + 2], donorCount: figures[i + 3],
               sum: Number(figures[i + 4]) });
  return out;
}
// A campaign's name as its row gives it; one the figures do not know (no gift names it) is
// named by its id.
function campaignName(row) { return row.name || 'Campaign ' + row.id; }
function showCampaigns(table, kind) {
  var rows = campaignTotals();
  if (kind === 'dollars')
    fillTable(table, ['Campaign', 'Total'], rows, function (r) { return [campaignName(r), amount(r.sum)]; });
  else
    fillTable(table, ['Campaign', 'Gifts', 'Donors', 'Total', 'Average'], rows, function (r) {
      return [campaignName(r), r.gifts, r.donorCount, amount(r.sum), amount(r.gifts ? r.sum / r.gifts : 0)];
    });
  note('message', rows.length ? '' : 'No gift has been given to a campaign yet.', true);
}
