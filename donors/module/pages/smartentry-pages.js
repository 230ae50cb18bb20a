// What the SmartEntry pages share: the list of SmartEntry pages (designs), an XML document for
// the entry grid, the rows of the grid as data, and writing those rows as gifts.
function designManage() { return donorServices().DonorManage; }
function saveManage() { return donorServices().SmartEntrySaveManage; }


// A DOM document of the program's XML library holding `xmlText`; the grid reads its layout from it.
function xmlDocument(xmlText, what) {
  var doc = app().CreateObject('MSXML2.DOMDocument.4.0');
  if (!doc.loadXML(xmlText)) throw new Error('The ' + what + ' cannot be read.');
  return doc;
}

// The designs as [{id, name, description}], sorted by name.
function smartEntryDesigns() {
  var list = designManage().GetSmartEntryDefinitions('Name'), out = [];
  if (list === null || list === undefined) return out;
  for (var i = 1; i <= list.Count; i++) {
    var d = list.Item(i);
    out.push({ id: d.id, name: text(d.Info('Name')), description: text(d.Info('Description')) });
  }
  return out;
}

// Fills the table `tableId` with the designs, each opening the entry page; `withDelete` adds
// a Delete button to each row. Answers how many there are.
function showDesigns(tableId, withDelete) {
  var table = byId(tableId), designs = smartEntryDesigns();
  table.innerHTML = '<tr><th>SmartEntry page</th><th>Description</th><th></th></tr>';
  designs.forEach(function (d) {
    var tr = document.createElement('tr'), name = document.createElement('td'), desc = document.createElement('td'),
        acts = document.createElement('td'), open = document.createElement('a');
    open.className = 'donor'; open.href = '#'; open.textContent = d.name || '(no name)';
    open.setAttribute('data-id', d.id);
    open.onclick = function () { go('quorvane://donor/manage-smartentry-entry?id=' + d.id); return false; };
    name.appendChild(open);
    desc.textContent = d.description;
    if (withDelete) {
      var del = document.createElement('button');
      del.className = 'drop'; del.textContent = 'Delete';
      del.onclick = function () { deleteDesign(d.id, d.name); };
      acts.appendChild(del);
    }
    tr.appendChild(name); tr.appendChild(desc); tr.appendChild(acts);
    table.appendChild(tr);
  });
  return designs.length;
}

function deleteDesign(id, name) {
  try {
    if (!window.confirm('Delete the SmartEntry page "' + name + '" and every entry saved with it?')) return;
    if (designManage().DeleteSmartEntryDefinition(id) === true) window.location.reload();
  } catch (e) { showError(e); }
}

// The grid's rows from its saved-entry text: [{key, cells: {columnKey: value text}, types: {columnKey:
// stored type}}] (7 a date as a day number, 8 a text, 11 a yes/no, other numbers; what the user
// typed and the design's defaults are kept as texts). Row keys are the
// rows' numbers from 1 (the entry page keeps the grid unsorted, so they follow the order).
function entryRows(gridData) {
  var doc = new DOMParser().parseFromString(gridData, 'application/xml'), rows = [];
  var nodes = doc.getElementsByTagName('row');
  for (var i = 0; i < nodes.length; i++) {
    var cells = {}, types = {}, cellNodes = nodes[i].getElementsByTagName('cell');
    for (var j = 0; j < cellNodes.length; j++) {
      var key = cellNodes[j].getAttribute('key');
      cells[key] = cellNodes[j].textContent;
      types[key] = Number(cellNodes[j].getAttribute('type'));
    }
    // A design saved with the older ids: its cells answer to the standard ids too.
    for (var oldId in kSmartEntryOldIds) {
      var newId = kSmartEntryOldIds[oldId];
      if (oldId in cells && !(newId in cells)) { cells[newId] = cells[oldId]; types[newId] = types[oldId]; }
    }
    rows.push({ key: i + 1, cells: cells, types: types });
  }
  return rows;
}

// A stored day number (days since 30 December 1899, the time of day as the fraction) as the
// same wall-clock date in JavaScript.
function dayNumberDate(days) {
  var utc = new Date(Math.round((Number(days) - 25569) * 86400000));
  return new Date(utc.getUTCFullYear(), utc.getUTCMonth(), utc.getUTCDate(), utc.getUTCHours(), utc.getUTCMinutes(),
                  utc.getUTCSeconds());
}

// The fields whose value a new row has from the design's defaults: they alone are no entry.
var kSmartEntryDefaultFields = { donationdate: 1, receipt: 1, fkfund: 1, fkpaymenttype: 1, fkcampaign: 1, profile: 1,
  fkstate: 1, fkcountry: 1 };

// Whether the user typed into one of the row's fields of `members` (a list value 0 is no choice).
function rowHasTyped(row, members) {
  for (var k in members) {
    if (!(k in row.cells) || k in kSmartEntryDefaultFields) continue;
    var v = text(row.cells[k]).replace(/^\s+|\s+$/g, '');
    if (v !== '' && !((k === 'amount' || k === 'groups' || k === 'mailinglists') && Number(v) === 0)) return true;
  }
  return false;
}
var kSmartEntryDonorTyped = (function () {
  var all = {};
  for (var k in kSmartEntryDonorMembers) all[k] = 1;
  all.groups = 1; all.mailinglists = 1;
  return all;
})();

// Whether the row describes a new donor: no donor picked and a donor field typed.
function rowHasNewDonor(row) { return !(cellNumber(row, 'donorid') > 0) && rowHasTyped(row, kSmartEntryDonorTyped); }
// Whether the row holds a gift: the design has gift fields and one of them was typed, or a donor
// was picked (the gift is then what the row is for).
function rowHasGift(row) {
  return 'amount' in row.cells && (cellNumber(row, 'donorid') > 0 || rowHasTyped(row, kSmartEntryGiftMembers));
}

// Whether the row's donor was picked on a page without gift fields: a picked donor's fields are
// emptied and locked, so such a row holds nothing to save.
function rowHasNothingToSave(row) { return cellNumber(row, 'donorid') > 0 && !('amount' in row.cells); }
// What a row of a picked donor on a page without gift fields says.
var kSmartEntryPickedDonorOnly = 'This donor is already saved, and this SmartEntry page has no gift fields: there is ' +
  'nothing to save for this row. Enter new donors in rows without a picked donor.';

// What the rows of the page stand for when none of them counts: gifts, or donors on a page
// without gift fields.
function entryNoun() {
  var gifts = !byId('SE1').cols || byId('SE1').cols.some(function (c) { return c.key === 'amount'; });
  return gifts ? 'gift' : 'donor';
}

// What saving `rows` writes, counted apart: {gifts, donors}.
function entryCounts(rows) {
  var counts = { gifts: 0, donors: 0 };
  rows.forEach(function (row) {
    if (rowHasGift(row)) counts.gifts++;
    if (rowHasNewDonor(row)) counts.donors++;
  });
  return counts;
}

// A row's cells as one text, its status left out: what a save wrote, to tell a row changed since.
function rowContent(row) {
  return JSON.stringify(Object.keys(row.cells).filter(function (k) { return k !== 'rowstatus'; }).sort()
      .map(function (k) { return [k, row.cells[k]]; }));
}
// What a row saved by this page says, unchanged and changed since.
var kSmartEntrySavedRow = 'This row is saved. Saving again passes it over, so its gift is not stored twice.';
var kSmartEntryChangedAfterSaving = 'This row was saved before it was changed, and the change is not saved: a saved ' +
  'row is never written again. To enter another gift, add a row.';

// Whether a row holds anything the user entered (a donor, a new donor or a gift field).
// The defaults of a new row (date, fund, payment type, campaign, receipt, profile, state, country) alone are no entry.
function rowHasEntry(row) {
  return cellNumber(row, 'donorid') > 0 || rowHasTyped(row, kSmartEntryDonorTyped) || rowHasTyped(row, kSmartEntryGiftMembers);
}

// A cell's number: a stored number, or the text the user typed ("1,250.50" too); NaN otherwise.
function cellNumber(row, key) {
  var v = text(row.cells[key]).replace(/^\s+|\s+$/g, '');
  if (v === '') return NaN;
  // Read as the amount boxes of the pages are: a thousands mark only between groups of three
  // digits, so a cell holding "2,5" is no number rather than 25.
  var plain = plainAmount(v);
  return plain === '' ? NaN : Number(plain);
}

// A cell's date: a stored day number, or a typed "m/d/yyyy" or "yyyy-mm-dd"; null otherwise.
function cellDate(row, key) {
  var v = text(row.cells[key]).replace(/^\s+|\s+$/g, ''), m, d = null;
  if (row.types[key] === 7) return dayNumberDate(v);
  if ((m = /^(\d{1,2})\/(\d{1,2})\/(\d{4})$/.exec(v))) d = new Date(Number(m[3]), Number(m[1]) - 1, Number(m[2]));
  else if ((m = /^(\d{4})-(\d{1,2})-(\d{1,2})$/.exec(v))) d = new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3]));
  if (!d || isNaN(d.getTime()) || d.getDate() !== Number(m[m[1].length === 4 ? 3 : 2])) return null;
  return d;
}

// What is wrong with a row before it may be saved, or ''.
function rowProblem(row) {
  var picked = cellNumber(row, 'donorid') > 0, newDonor = rowHasNewDonor(row);
  if (!picked && !newDonor) return 'Choose a donor for this row';
  if (newDonor && !['fname', 'lname', 'companyname'].some(function (k) { return text(row.cells[k]).trim() !== ''; }))
    return 'Enter the new donor\'s first name, last name or company name';
  if (newDonor && listProblem(row, kSmartEntryDonorLists)) return listProblem(row, kSmartEntryDonorLists);
  if (newDonor && contactProblem(row)) return contactProblem(row);
  var gift = rowHasGift(row);
  if (gift && !(cellNumber(row, 'amount') > 0)) return 'Enter an amount greater than zero';
  if (gift && text(row.cells.receiptedamount).trim() !== '') {
    var receipted = cellNumber(row, 'receiptedamount');
    if (!(receipted >= 0 && receipted <= cellNumber(row, 'amount')))
      return 'Enter a receipted amount from zero up to the amount';
  }
  return giftFieldProblem(row, gift);
}

// What is wrong with the new donor's phone number, e-mail address or postal code, or '': the
// rules the donor's own dialogs hold them to, so a donor typed here is stored as one typed there.
function contactProblem(row) {
  function typed(key) { return key in row.cells ? text(row.cells[key]).trim() : ''; }
  var phone = typed('phone'), email = typed('email'), zip = typed('zip');
  if (phone && !isPhoneNumber(phone)) return phoneNumberRule('');
  if (email && !isValidEmailAddress(email)) return 'Enter an e-mail address such as name@example.org';
  var country = listText('fkcountry', typed('fkcountry'));
  if (zip && !isPostalCode(zip, country)) return postalCodeRule(country);
  return '';
}

// What is wrong with the row's gift fields, or ''. A row that saves a gift (`gift`) needs its date,
// fund and payment type; a row without one saves only its donor, yet a value in its gift fields
// that no gift takes (a date that is no day) is still refused rather than dropped unsaid.
function giftFieldProblem(row, gift) {
  function given(key) { return key in row.cells && (gift || text(row.cells[key]).trim() !== ''); }
  if (given('donationdate') && !cellDate(row, 'donationdate')) return 'Enter the date of the gift as month/day/year';
  if (text(row.cells.checkDate).trim() !== '' && !cellDate(row, 'checkDate')) return 'Enter the check date as month/day/year';
  if (given('fkfund') && isNaN(cellNumber(row, 'fkfund'))) return 'Choose a fund from the list';
  if (given('fkpaymenttype') && isNaN(cellNumber(row, 'fkpaymenttype'))) return 'Choose a payment type from the list';
  return listProblem(row, kSmartEntryGiftLists);
}

// The list fields of the donor and of the gift, each with the word its message names it by.
var kSmartEntryDonorLists = { profile: 'profile', fkstate: 'state', fkcountry: 'country', groups: 'group',
  mailinglists: 'mailing list' };
var kSmartEntryGiftLists = { fkcampaign: 'campaign' };

// A value typed into a list field that is none of its list's values: what the row says, or ''.
function listProblem(row, lists) {
  for (var key in lists) {
    var v = text(row.cells[key]).trim();
    if (key in row.cells && v !== '' && !listItem(key, v)) return 'Choose a ' + lists[key] + ' from the list';
  }
  return '';
}

// A cell's saved text as the value a gift member takes.
function giftValue(row, key) {
  var kind = kSmartEntryGiftMembers[key];
  if (kind === 'DonationAmount' || kind === 'receiptedAmount' || kind === 'FKFund' || kind === 'PaymentType' ||
      kind === 'FKCampaign') return cellNumber(row, key);
  if (kind === 'DonationDate' || kind === 'checkDate') return cellDate(row, key);
  if (key === 'receipt') return cellNumber(row, key) !== 0 && text(row.cells[key]).toLowerCase() !== 'false';
  return text(row.cells[key]);
}

// The donations module's services, or null when it is not installed.
function donationServices() {
  try {
    var m = app().Modules.Donation;
    return m === undefined ? null : m;
  } catch (e) {
    if (e && e.name === 'QuorvaneStop') throw e;
    return null;
  }
}

// The gift manager of the donations module, or a clear error when it is not installed.
function giftManage() {
  var m = donationServices();
  if (m === null) throw new Error('Saving gifts needs the donations module, which is not installed in this program.');
  return m.Donations;
}

// The item [value, text] of the grid's value list of column `key` whose value is `value`, or null.
function listItem(key, value) {
  var cols = byId('SE1').cols || [];
  for (var i = 0; i < cols.length; i++) {
    if (cols[i].key !== key) continue;
    var items = cols[i].items || [];
    for (var j = 0; j < items.length; j++) if (String(items[j][0]) === String(value)) return items[j];
  }
  return null;
}
// The text the grid's value list of column `key` shows for `value` (the state's or country's
// name for its code id), or ''.
function listText(key, value) { var item = listItem(key, value); return item ? text(item[1]) : ''; }

// Saves the row's new donor through the donor manager (its group with it, its mailing list after)
// and answers the new donor's id.
// A contact record of kind `k` (contactKinds) named "Home" with `members`, added to the new
// donor's collection as the contact dialogs add one and linked as the primary one of its kind.
function addRowContact(donor, k, members) {
  var item = donorServices().ContactManage.GetNewContact(k.kind);
  var before = contactItems(donor, k).map(function (a) { return Number(a.id); });
  item.DisplayName = 'Home';
  for (var m in members) item[m] = members[m];
  var key = new Ref(0);
  donor[k.collection].Add(item, key);
  item.id = key.value;
  linkAddedItems(donor, k, before);
}

function saveRowDonor(row) {
  var manage = designManage(), donor = manage.GetNewDonor();
  for (var key in kSmartEntryDonorMembers) {
    if (!(key in row.cells) || text(row.cells[key]).trim() === '') continue;
    donor[kSmartEntryDonorMembers[key]] = key === 'profile' ? cellNumber(row, key) || 0 : text(row.cells[key]).trim();
  }
  for (var code in kSmartEntryDonorCodes)
    if (cellNumber(row, code) > 0)
      donor[kSmartEntryDonorCodes[code]] = listText(code, cellNumber(row, code));
  // The gift lists and the donor lists show a donor by its display name, and its letters greet it
  // by its salutations: named as the donor's own page names it.
  fillEmptyNameTexts(manage, donor);
  // The donor row's address, phone and e-mail columns are rewritten from its primary contact
  // records, so each goes in as one, as the donor's page adds a first one.
  if (['address1', 'address2', 'city', 'zip'].some(function (k) { return text(row.cells[k]).trim() !== ''; })) {
    addRowContact(donor, contactKinds[0], {
      Street1: text(row.cells.address1).trim(), Street2: text(row.cells.address2).trim(), City: text(row.cells.city).trim(),
      Zip: text(row.cells.zip).trim(), State: cellNumber(row, 'fkstate') > 0 ? cellNumber(row, 'fkstate') : 0,
      Country: cellNumber(row, 'fkcountry') > 0 ? cellNumber(row, 'fkcountry') : 0 });
  }
  if (text(row.cells.phone).trim() !== '') addRowContact(donor, contactKinds[1], { Number: text(row.cells.phone).trim() });
  if (text(row.cells.email).trim() !== '') addRowContact(donor, contactKinds[2], { Address: text(row.cells.email).trim() });
  if (cellNumber(row, 'groups') > 0) donor.AddToGroup(cellNumber(row, 'groups'));
  if (manage.UpdateDonor(donor, false) !== true) throw new Error('The new donor was not saved.');
  var id = Number(donor.id);
  if (!(id > 0)) throw new Error('The new donor was not saved.');
  if (cellNumber(row, 'mailinglists') > 0)
    donorServices().MailingManage.AddToMailingList(id, cellNumber(row, 'mailinglists'), false);
  return id;
}

// Writes one gift of `donorId` for the row (the store is refreshed once, after the last row).
function saveRowAsGift(manage, row, donorId) {
  var gift = manage.GetNewDonation(donorId);
  for (var key in kSmartEntryGiftMembers)
    if (key in row.cells && row.cells[key] !== '') gift[kSmartEntryGiftMembers[key]] = giftValue(row, key);
  // A row that names no receipted amount is receipted in full, as a gift entered on its page.
  if (text(row.cells.receiptedamount).trim() === '') gift.receiptedAmount = gift.DonationAmount;
  if (manage.UpdateDonation(gift, false) !== true) throw new Error('The gift was not saved.');
}

// Saves one row: its new donor when it describes one, then its gift, each counted in `saved`
// ({gifts, donors}) once written.
function saveRow(row, saved) {
  var donorId = cellNumber(row, 'donorid');
  if (!(donorId > 0)) {
    donorId = saveRowDonor(row);
    saved.donors++;
  }
  if (rowHasGift(row)) {
    saveRowAsGift(giftManage(), row, donorId);
    saved.gifts++;
  }
}

// What a save says when the document is already in a transaction someone else began: a failure
// could not be undone then, so nothing is written.
var kSmartEntryNoTransaction = 'The gifts were not saved: the database is in the middle of other work. Save again ' +
  'once it is done; every row stays in the grid.';

// Runs `work` in a transaction of its own on the open document: committed when it returns, rolled
// back when it throws, so a save that fails at its fifth row has not written the first four.
function inOwnTransaction(work) {
  var doc = app().Document;
  if (!doc.BeginTrans()) throw new Error(kSmartEntryNoTransaction);
  try {
    work();
    doc.CommitTrans();
  } catch (e) {
    // Also after a commit that failed: a transaction the database kept open must not stay so.
    try { doc.RollbackTrans(); } catch (ignored) { if (ignored && ignored.name === 'QuorvaneStop') throw ignored; }
    throw e;
  }
}
