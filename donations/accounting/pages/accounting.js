// What the accounting export's pages share: the export and the ledger's manager, the rows of a
// collection, and a list of records shown as a table of checkable rows.
function qb() { return donationModule().QBManage; }
function rowsOf(collection) {
  var out = [];
  if (!collection) return out;
  var n = Number(collection.Count) || 0;
  for (var i = 1; i <= n; i++) out.push(collection.Item(i));
  return out;
}
// Fills the table body `id` with one row per record: a check box, then the columns' texts.
function fillTable(id, records, columns, checkable) {
  var body = byId(id);
  body.innerHTML = '';
  records.forEach(function (r, i) {
    var tr = document.createElement('tr');
    if (checkable) {
      var td = document.createElement('td'), box = document.createElement('input');
      box.type = 'checkbox';
      box.id = id + '-' + i;
      td.appendChild(box);
      tr.appendChild(td);
    }
    columns.forEach(function (c) {
      var td = document.createElement('td');
      td.textContent = text(r[c]);
      tr.appendChild(td);
    });
    body.appendChild(tr);
  });
  if (!records.length) {
    var tr = document.createElement('tr'), td = document.createElement('td');
    td.colSpan = columns.length + (checkable ? 1 : 0);
    td.textContent = 'None.';
    tr.appendChild(td);
    body.appendChild(tr);
  }
}
function checkedOf(id, records) {
  return records.filter(function (r, i) { var b = byId(id + '-' + i); return b && b.checked; });
}
// The account and class mapping dialogs, with their lists (the mapping runs first).
function openAccountMapping() {
  var d = donationModule().Dialogs.NewDialog('mapaccountstoqb');
  d.Title = 'Map Accounts to QuickBooks';
  d.Heading = 'Link each Benivo account to its QuickBooks account';
  var unmapped = accounting().GetUnmappedAccounts(true, true);
  if (!unmapped) return false;
  d.UnmappedAccounts = unmapped;
  d.MappedAccounts = accounting().GetMappedAccounts(false);
  return d.Create();
}
function openClassMapping() {
  var d = donationModule().Dialogs.NewDialog('mapclassestoqb');
  d.Title = 'Map Classes to QuickBooks';
  d.Heading = 'Link each Benivo class to its QuickBooks class';
  var unmapped = accounting().GetUnmappedClasses(true, true);
  if (!unmapped) return false;
  d.UnmappedClasses = unmapped;
  d.MappedClasses = accounting().GetMappedClasses(false);
  return d.Create();
}
function openImport(kind) {
  var accounts = kind === 'accounts';
  var list = accounts ? qb().GetQBAccountsToImport(true, true) : qb().GetQBClassesToImport(true, true);
  if (!list) return false;
  var d = donationModule().Dialogs.NewDialog(accounts ? 'addqbaccounts' : 'addqbclasses');
  d.Title = accounts ? 'Add QuickBooks Accounts' : 'Add QuickBooks Classes';
  d.Heading = accounts ? 'QuickBooks accounts Benivo does not have yet' : 'QuickBooks classes Benivo does not have yet';
  if (accounts) d.AccountsToImport = list; else d.ClassesToImport = list;
  return d.Create();
}
