// What the SmartEntry pages share: the list of SmartEntry pages (designs), an XML document for
// the entry grid, the rows of the grid as data, and writing those rows as gifts.
function designManage() { return donorServices().DonorManage; }
function saveManage() { return donorServices().SmartEntrySaveManage; }

// Hides the message of an earlier action.
function clearError() { var box = byId('message'); if (box) { box.textContent = ''; box.style.display = 'none'; } }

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

// Whether a row holds anything the user entered (a donor or a gift field).
// The defaults of a new row (date, fund, payment type, receipt) alone are no entry.
function rowHasEntry(row) {
  if (cellNumber(row, 'donorid') > 0) return true;
  for (var k in kSmartEntryGiftMembers)
    if (k !== 'giftdate' && k !== 'receipt' && k !== 'fund' && k !== 'paymenttype' && text(row.cells[k]) !== '' &&
        !(k === 'amount' && cellNumber(row, k) === 0)) return true;
  return false;
}

// A cell's number: a stored number, or the text the user typed ("1,250.50" too); NaN otherwise.
function cellNumber(row, key) {
  var v = text(row.cells[key]).replace(/,/g, '').replace(/^\s+|\s+$/g, '');
  return v === '' ? NaN : Number(v);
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

// What is wrong with a row before it may be saved as a gift, or ''.
function rowProblem(row) {
  if (!(cellNumber(row, 'donorid') > 0)) return 'Choose a donor for this row';
  if (!(cellNumber(row, 'amount') > 0)) return 'Enter an amount greater than zero';
  if ('giftdate' in row.cells && !cellDate(row, 'giftdate')) return 'Enter the date of the gift as month/day/year';
  if ('fund' in row.cells && isNaN(cellNumber(row, 'fund'))) return 'Choose a fund from the list';
  if ('paymenttype' in row.cells && isNaN(cellNumber(row, 'paymenttype'))) return 'Choose a payment type from the list';
  return '';
}

// A cell's saved text as the value a gift member takes.
function giftValue(row, key) {
  if (key === 'amount' || key === 'fund' || key === 'paymenttype') return cellNumber(row, key);
  if (key === 'giftdate') return cellDate(row, key);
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

// Writes one gift for the row (the store is refreshed once, after the last row).
function saveRowAsGift(manage, row) {
  var gift = manage.GetNewDonation(Number(row.cells.donorid));
  for (var key in kSmartEntryGiftMembers)
    if (key in row.cells && row.cells[key] !== '') gift[kSmartEntryGiftMembers[key]] = giftValue(row, key);
  if (manage.UpdateDonation(gift, false) !== true) throw new Error('The gift was not saved.');
}
