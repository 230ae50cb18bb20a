// The donor's gifts and received pledge payments for the preview's giving tabs, newest first,
// one row a payment (the gift manager's list over the donation history; one statement for the
// donor's rows; at most `limit`). The tabs use the donations pages' helpers (donation.js,
// gifts.js) for record sets, days and money.
function givingRows(donorId, limit) {
  var items = giftItems('donorId = ' + Number(donorId), 'actualDate DESC, PaymentID DESC');
  items.BaseQuery = 'SELECT * FROM vw_donor_donation_history';
  // A pledge's payment still expected is no gift yet.
  return recordRows(items.Recordset, limit).filter(function (r) { return !Number(r.pledge) || shortDate(r.actualdate); });
}
