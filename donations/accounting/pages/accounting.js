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

// The account and class mapping dialogs' page: the records not linked yet, each with the
// QuickBooks records it may be linked to (by their QuickBooks names), and the records linked
// already, shown by their names and never by QuickBooks' own ids. A link is made by the
// export's mapping, which checks the record in QuickBooks and gives it its QuickBooks name, so
// the user is asked first when a name changes.
var kMappingKinds = {
  accounts: { unmapped: 'unmappedaccounts', mapped: 'mappedaccounts', one: 'account', many: 'accounts',
              linked: ['Name', 'Number', 'AccountType'], title: 'Map Accounts to QuickBooks',
              choices: function (a) { return qb().GetQBAccounts(a.AccountType, true); },
              map: function (list, mapped, unmapped, none) { return qb().MapAccountsToQB(list, true, mapped, unmapped, none); } },
  classes: { unmapped: 'unmappedclasses', mapped: 'mappedclasses', one: 'class', many: 'classes',
             linked: ['Name'], title: 'Map Classes to QuickBooks',
             choices: function () { return qb().GetQBClasses(true); },
             map: function (list, mapped, unmapped, none) { return qb().MapClassesToQB(list, true, mapped, unmapped, none); } }
};
var mapping = { name: '', kind: null, unmapped: [], mapped: [] };
function showMapping(kindName) {
  var kind = kMappingKinds[kindName];
  mapping.name = kindName;
  mapping.kind = kind;
  mapping.unmapped = rowsOf(clipValue(kind.unmapped));
  mapping.mapped = rowsOf(clipValue(kind.mapped));
  fillTable('linked', mapping.mapped, kind.linked, false);
  var body = byId('open');
  body.innerHTML = '';
  mapping.unmapped.forEach(function (r, i) {
    var tr = document.createElement('tr'), name = document.createElement('td'), pick = document.createElement('td');
    name.textContent = text(r.Name);
    var select = document.createElement('select');
    select.id = 'pick-' + i;
    var none = document.createElement('option');
    none.value = '';
    none.textContent = '(not linked)';
    select.appendChild(none);
    rowsOf(kind.choices(r)).forEach(function (q) {
      var o = document.createElement('option');
      o.value = q.AccountingId;
      o.textContent = text(q.Name);
      select.appendChild(o);
    });
    pick.appendChild(select);
    tr.appendChild(name);
    tr.appendChild(pick);
    body.appendChild(tr);
  });
  if (!mapping.unmapped.length)
    body.innerHTML = '<tr><td colspan="2">' + (mapping.mapped.length ? 'Every ' + kind.one + ' is linked.' : 'Benivo has no ' + kind.many + ' yet.') +
                     '</td></tr>';
}
// The records chosen for a link, each with the QuickBooks name it will take.
function chosenLinks() {
  var chosen = [];
  mapping.unmapped.forEach(function (r, i) {
    var select = byId('pick-' + i);
    if (select && select.value) chosen.push({ record: r, id: select.value, name: select.options[select.selectedIndex].textContent });
  });
  return chosen;
}
// The question asked before a link renames records ('' when no name changes).
function renameQuestion(chosen) {
  var kind = mapping.kind, renamed = chosen.filter(function (c) { return c.name !== text(c.record.Name); });
  if (!renamed.length) return '';
  return 'Linking gives ' + (renamed.length === 1 ? 'this ' + kind.one + ' its name' : 'these ' + kind.many + ' their names') +
         ' in QuickBooks:\r\n\r\n' +
         renamed.map(function (c) { return '"' + text(c.record.Name) + '" becomes "' + c.name + '"'; }).join('\r\n') +
         '\r\n\r\nLink and rename ' + (renamed.length === 1 ? 'it' : 'them') + '?';
}
function linkChosen() {
  try {
    var kind = mapping.kind, chosen = chosenLinks();
    if (!chosen.length) { say('Choose a QuickBooks ' + kind.one + ' for at least one ' + kind.one + '.'); return; }
    var question = renameQuestion(chosen);
    if (question && window.external.Shell.MsgPrompt(question, 36, kind.title) !== 6) return;
    chosen.forEach(function (c) { c.record.AccountingId = c.id; });
    var unmappedRef = new Ref(null), mappedRef = new Ref(null), none = new Ref(null);
    if (!kind.map(clipValue(kind.unmapped), mappedRef, unmappedRef, none)) return;
    setClipValue(kind.unmapped, unmappedRef.value);
    setClipValue(kind.mapped, mappedRef.value);
    showMapping(mapping.name);
    say('');
  } catch (e) { showError(e); }
}
