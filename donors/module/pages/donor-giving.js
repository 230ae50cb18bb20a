// The donor's gifts and received pledge payments for the preview's giving tabs, newest first, as
// the gift manager lists them (one statement for the donor's rows; at most `limit`). The tabs
// use the donations pages' helpers (donation.js, gifts.js) for record sets, days and money.
function givingRows(donorId, limit) {
  var items = gifts().ItemList(undefined, 'donorId = ' + Number(donorId), 'donationDate DESC, paymentId DESC', false);
  // A pledge's payment still expected is no gift yet.
  return recordRows(items.Recordset, limit).filter(function (r) { return !Number(r.pledge) || shortDate(r.donationdate); });
}
