// The campaign widgets' figures: the gifts of the donation list summed by their campaign id
// (the module's item list; no statement comes from the page). A thermometer shows one
// campaign's total against the goal its widget options keep.
function campaignTotals() {
  var rs = donations().ItemList().Recordset, totals = {}, order = [];
  try {
    while (!rs.EOF) {
      var id = text(field(rs, 'campaignId')) || '0';
      if (!totals[id]) { totals[id] = { id: id, gifts: 0, donors: {}, donorCount: 0, sum: 0 }; order.push(id); }
      var t = totals[id], donor = text(field(rs, 'donorId'));
      t.gifts++;
      t.sum += Number(field(rs, 'donationAmount') || 0);
      if (!t.donors[donor]) { t.donors[donor] = true; t.donorCount++; }
      rs.MoveNext();
    }
  } finally { rs.Close(); }
  return order.map(function (id) { return totals[id]; });
}
function campaignName(id) { return id === '0' ? '(no campaign)' : 'Campaign ' + id; }
function showCampaigns(table, kind) {
  var rows = campaignTotals().sort(function (a, b) { return b.sum - a.sum; });
  if (kind === 'dollars')
    fillTable(table, ['Campaign', 'Total'], rows, function (r) { return [campaignName(r.id), amount(r.sum)]; });
  else
    fillTable(table, ['Campaign', 'Gifts', 'Donors', 'Total', 'Average'], rows, function (r) {
      return [campaignName(r.id), r.gifts, r.donorCount, amount(r.sum), amount(r.gifts ? r.sum / r.gifts : 0)];
    });
  note('message', rows.length ? '' : 'No donations have been entered yet.');
}
