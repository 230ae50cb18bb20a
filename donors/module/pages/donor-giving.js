// What the donor preview's giving tabs share: the donor's gifts and received pledge payments as
// the gift manager lists them (one statement for the donor's rows, newest first), their days as
// the program writes them, and money with two decimals.
function givingRows(donorId, limit) {
  var gifts = app().Modules.Donation.Donations;
  var items = gifts.ItemList(undefined, 'donorId = ' + Number(donorId), 'donationDate DESC, paymentId DESC', false);
  var rs = items.Recordset, fields = rs.Fields, names = [], rows = [];
  for (var i = 0; i < fields.Count; i++) names.push(String(fields.Item(i).Name).toLowerCase());
  while (!rs.EOF && rows.length < limit) {
    var r = {};
    for (var k = 0; k < names.length; k++) { var v = fields.Item(k).Value; r[names[k]] = v === null ? '' : v; }
    // A pledge's payment still expected is no gift yet.
    if (!Number(r.pledge) || givingDay(r.donationdate)) rows.push(r);
    rs.MoveNext();
  }
  rs.Close();
  return rows;
}
function givingDay(v) {
  if (v === null || v === undefined || v === '') return '';
  var d = v instanceof Date ? v : new Date(v);
  if (isNaN(d.getTime()) || d.getFullYear() < 1901) return '';
  var iso = d.getFullYear() + '-' + ('0' + (d.getMonth() + 1)).slice(-2) + '-' + ('0' + d.getDate()).slice(-2);
  try { return String(app().Provider.Utils.FormatDate(iso, 'General Date')).trim(); } catch (e) {
    if (e && e.name === 'QuorvaneStop') throw e;
    return (d.getMonth() + 1) + '/' + d.getDate() + '/' + d.getFullYear();
  }
}
function givingMoney(v) { var n = Number(v); return isNaN(n) ? text(v) : n.toFixed(2); }
// Fills the table body `id` with a row of cells per item.
function givingTable(id, items, cells) {
  var body = byId(id);
  body.innerHTML = '';
  items.forEach(function (item) {
    var tr = document.createElement('tr');
    cells(item).forEach(function (c) {
      var td = document.createElement('td');
      if (c && c.nodeType) td.appendChild(c); else td.textContent = text(c);
      tr.appendChild(td);
    });
    body.appendChild(tr);
  });
}
