// What the pages of a running mailing share (with mailing-dialogs.js): the mailing's dialogs,
// the letters' merge values (plain fields, calculated and conditional fields and the gifts
// table), the letters merged in the letter editor, and leaving the mailing, which lets the
// mailing go (and with it a receipts lock it holds).
function openMailingDialog(key, setup) {
  var d = donorServices().Dialogs.NewDialog(key);
  if (setup) setup(d);
  var answer = d.Create();
  return { ok: answer === true || answer === -1, dialog: d };
}
// A number inside a merge value ("$1,250.00" → 1250), or NaN.
function amountOf(value) {
  var t = text(value).replace(/[^0-9.\-]/g, '');
  return t === '' || t === '-' ? NaN : Number(t);
}
function money(n) { return isNaN(n) ? '' : n.toFixed(2).replace(/\B(?=(\d{3})+(?!\d))/g, ','); }
// The text a letter shows for the field `key` of the recipient `item`.
function mergeValue(item, key) {
  key = text(key);
  if (key.indexOf('calc:') === 0) {
    var c = /^calc:([A-Za-z0-9_]+)([-+*\/])(.+)$/.exec(key);
    if (!c) return '';
    var a = amountOf(item.Info(c[1])), b = /^-?\d+(\.\d+)?$/.test(c[3]) ? Number(c[3]) : amountOf(item.Info(c[3]));
    var r = c[2] === '+' ? a + b : c[2] === '-' ? a - b : c[2] === '*' ? a * b : (b === 0 ? NaN : a / b);
    return money(r);
  }
  if (key.indexOf('if:') === 0) {
    var f;
    try { f = JSON.parse(key.substr(3)); } catch (e) { return ''; }
    var v = text(item.Info(f.field)).trim(), holds;
    switch (f.compare) {
      case 'eq': holds = v.toLowerCase() === text(f.value).toLowerCase(); break;
      case 'ne': holds = v.toLowerCase() !== text(f.value).toLowerCase(); break;
      case 'gt': holds = amountOf(v) > Number(f.value); break;
      case 'lt': holds = amountOf(v) < Number(f.value); break;
      case 'empty': holds = v === ''; break;
      default: holds = v !== '';
    }
    return text(holds ? f.yes : f.no);
  }
  if (key.indexOf('table:') === 0) {
    var parts = key.split(':'), fields = (parts[2] || '2,3').split(',').map(Number);
    return tableRows(item, parts[1]).map(function (cells) {
      return fields.map(function (n) { return tableCell(parts[1], cells, n); }).join('    ');
    }).join('\n');
  }
  var special = /^specialtable-donation-paymenttable-(\d+)$/i.exec(key);
  if (special) return receiptTableText(item, Number(special[1]));
  var named = namedFieldValue(item, key);
  if (named !== null) return named;
  var value = text(item.Info(key));
  if (value.indexOf('<table>') === 0) return lookupTableText(value);
  return mergeText(key, value).replace(/\{linebreak\}/g, '\n');
}
// The merge keys whose values a letter shows as money or as a day (matched without regard to
// case), and the fields of a payment table's row that hold money and days (counted from 1).
var kMergeForms = (function () {
  var forms = {};
  ['firstPaymentAmountAll', 'lastPaymentAmountAll', 'DonationTotalSum', 'DonationLastYearSum', 'DonationCurrYearSum',
   'DonationLastFiscalYearSum', 'DonationCurrFiscalYearSum', 'DonationTotalAvg', 'DonationTotalMax',
   'DonationLastYearAvg', 'DonationLastYearMax', 'DonationCurrYearAvg', 'DonationCurrYearMax',
   'DonationLastFiscalYearAvg', 'DonationLastFiscalYearMax', 'DonationCurrFiscalYearAvg', 'DonationCurrFiscalYearMax',
   'donorOverdueAmount', 'firstSoftCreditAmountAll', 'lastSoftCreditAmountAll', 'SoftCreditTotalSum',
   'SoftCreditTotalAvg', 'SoftCreditTotalMax', 'firstOverallAmountAll', 'lastOverallAmountAll', 'OverallTotalSum',
   'OverallTotalAvg', 'OverallTotalMax', 'ExpectedAmount', 'actualAmount', 'receiptedAmount', 'nonreceiptedAmount',
   'DonationTotal', 'DonationReceiptedTotal', 'DonationNonReceiptedTotal', 'SoftCreditAmount', 'SoftCreditTotal',
   'PledgeActual', 'PledgeTotal', 'PledgeBalance', 'nextPaymentAmount'].forEach(function (k) { forms[k.toLowerCase()] = 'money'; });
  ['firstPaymentDateAll', 'lastPaymentDateAll', 'firstSoftCreditDateAll', 'lastSoftCreditDateAll',
   'firstOverallDateAll', 'lastOverallDateAll', 'membersince', 'renewaldate', 'DonationCreateDate', 'ExpectedDate',
   'actualDate', 'CheckDate', 'receiptdate', 'acknowledgeddate', 'pledgeacknowledgeddate',
   'SoftCreditAcknowledgedDate', 'nextPaymentDue', 'dateEntered', 'dateLastAction'].forEach(function (k) { forms[k.toLowerCase()] = 'day'; });
  return forms;
})();
var kPaymentFieldForms = { 3: 'money', 7: 'money', 9: 'money', 13: 'money', 28: 'money', 2: 'day', 8: 'day', 18: 'day', 23: 'day' };
// A merge value in the form a letter shows it: money in the regional currency form, a day in
// the short date form without its time of day ("PaymentTable:<n>" for a payment row's field
// `n`). The items keep the plain stored values; an empty value, any other key and a value
// that does not read as its kind are shown as stored.
function mergeText(key, value) {
  if (!text(value).trim()) return value;
  var k = text(key).toLowerCase(), field = /^paymenttable:(\d+)$/.exec(k);
  var form = field ? kPaymentFieldForms[Number(field[1])] : kMergeForms[k];
  if (form === 'money') {
    var plain = plainAmount(value);
    return plain ? moneyText(plain) : value;
  }
  if (form === 'day') {
    var day = storedDay(value);
    return day ? dayText(day) : value;
  }
  return value;
}
// The day of a stored date ("2/29/2024", "29/02/2024 09:30:00") read in the regional order of
// its parts, or null when it names no day.
function storedDay(value) {
  var m = /^(\d{1,4})\D(\d{1,4})\D(\d{1,4})(\s|$)/.exec(text(value).trim());
  if (!m) return null;
  var order = dayForm().order, part = {};
  for (var i = 0; i < 3; i++) part[order.charAt(i)] = Number(m[i + 1]);
  var d = new Date(part.Y, part.M - 1, part.D);
  return d.getFullYear() === part.Y && d.getMonth() === part.M - 1 && d.getDate() === part.D ? d : null;
}
// The rows of a payment table (`key` of the item) as lists of their fields.
function tableRows(item, key) {
  return text(item.Info(key)).split('##').filter(function (row) { return row.trim(); }).map(function (row) { return row.split('::'); });
}
// Field `n` (from 1) of a table's row; a payment table's money and dates in their letter forms.
function tableCell(key, cells, n) {
  var value = text(cells[n - 1]).replace(/\{linebreak\}/g, ', ');
  return key.toLowerCase() === 'paymenttable' ? mergeText('PaymentTable:' + n, value) : value;
}
// A receipt's table of payments as its stored layout (the field definition `id`) gives it: the
// captions of its shown columns, then a line per payment. A column's id counts the payment row's
// fields from 0 after the payment's id (1 the date, 2 the amount, 8 the receipted amount, …).
function receiptTableText(item, id) {
  var layout = '';
  try { layout = text(mailingManage().GetMailingFieldDefinition(id)); } catch (e) { if (e && e.name === 'QuorvaneStop') throw e; }
  var doc = new DOMParser().parseFromString(layout || '<smarttable/>', 'application/xml');
  var columns = Array.prototype.filter.call(doc.getElementsByTagName('field'), function (f) {
    return f.getAttribute('visible') !== 'false';
  }).map(function (f) { return { field: Number(f.getAttribute('id')) + 1, header: f.getAttribute('header') || '' }; });
  if (!columns.length) columns = [{ field: 2, header: 'Date' }, { field: 3, header: 'Amount' }];
  var lines = [columns.map(function (c) { return c.header; }).join('    ')];
  tableRows(item, 'PaymentTable').forEach(function (cells) {
    lines.push(columns.map(function (c) { return tableCell('PaymentTable', cells, c.field); }).join('    '));
  });
  return lines.join('\n');
}
// The fields the letters that come with the program name by category ("donation-total",
// "general-addressblock", "myorganization-name"): the merge key each stands for, the
// recipient's address block, or the organization's own details. Null for any other field.
var kNamedFields = {
  'donation-total': 'DonationTotal', 'donation-receiptedtotal': 'DonationReceiptedTotal',
  'donation-nonreceiptedtotal': 'DonationNonReceiptedTotal', 'donation-receiptstatus': 'receiptstatus',
  'donation-receipt': 'receiptnumber', 'donation-receipt-receiptdatelong': 'receiptdate',
  'general-addresseeformal': 'addresseeFormal', 'general-addresseeinformal': 'addresseeInformal',
  'general-salutationformal': 'salutationFormal', 'general-salutationinformal': 'salutationInformal',
  // the soft-credit thank-you letter's: the credited amount, the giver's addressee, the gift's amount
  'donation-softcreditamount': 'SoftCreditAmount', 'donation-primaryaddresseeformal': 'PrimaryAddresseeFormal',
  'donation-actualamount': 'actualAmount'
};
function namedFieldValue(item, key) {
  var k = key.toLowerCase();
  if (kNamedFields.hasOwnProperty(k)) return mergeValue(item, kNamedFields[k]);
  var place = function (city, state, zip) { return (city + (city && state ? ', ' : '') + state + (zip ? '  ' + zip : '')).trim(); };
  if (k === 'general-addressblock') {
    var v = function (f) { return text(item.Info(f)).replace(/\{linebreak\}/g, '\n').trim(); };
    return [v('addresseeFormal') ? '' : v('display'), v('address1'), v('address2'), place(v('city'), v('state'), v('zip')), v('country')]
      .filter(function (line) { return line; }).join('\n');
  }
  if (k.indexOf('myorganization-') === 0) {
    var doc = window.external.Document, setting = function (name) { return text(doc['get:Setting']('organization-' + name)).trim(); };
    if (k === 'myorganization-addressblock')
      return [setting('address'), place(setting('city'), setting('state'), setting('postcode')), setting('country')]
        .filter(function (line) { return line; }).join('\n');
    return setting(k.substr('myorganization-'.length));
  }
  return null;
}
// A module's table field as lines of text: the layout's column captions, then a line per row of
// the values its columns name ("<table><format><header><column display/>…</header><rows><row>
// <column field/>…</row></rows></format><rows><row><Field>value</Field>…</row>…</rows></table>").
function lookupTableText(value) {
  var doc = new DOMParser().parseFromString(value, 'application/xml');
  if (doc.getElementsByTagName('parsererror').length) return '';
  var format = doc.documentElement.getElementsByTagName('format')[0];
  if (!format) return '';
  var header = format.getElementsByTagName('header')[0], template = format.getElementsByTagName('row')[0];
  var captions = Array.prototype.map.call(header ? header.children : [], function (c) { return c.getAttribute('display') || ''; });
  var fields = Array.prototype.map.call(template ? template.children : [], function (c) { return String(c.getAttribute('field') || '').toLowerCase(); });
  var lines = [captions.join('    ')];
  Array.prototype.forEach.call(doc.documentElement.children, function (rows) {
    if (rows.nodeName !== 'rows') return;
    Array.prototype.forEach.call(rows.children, function (row) {
      var cells = {};
      Array.prototype.forEach.call(row.children, function (c) { cells[c.nodeName.toLowerCase()] = c.textContent; });
      lines.push(fields.map(function (f) { return cells[f] || ''; }).join('    '));
    });
  });
  return lines.join('\n');
}
// The recipients that get the mailing: switched on and given merge data by the preparation.
function mailedItems(j) {
  var out = [], items = j.Items;
  for (var i = 1; i <= items.Count; i++) {
    var item = items.Item(i);
    if (item.Active && item.Visible) out.push(item);
  }
  return out;
}
// The recipients a label or an envelope goes to, after the job's validation has ranked them:
// a recipient without a complete postal address (street, city and ZIP Code, and the state for a
// ZIP discount) carries the rank bits 2 and 4 together, which no mail preference gives alone.
// Those are left out (`leftOut`), since their label or envelope could not be delivered.
function addressedItems(j) {
  j.Validate();
  var out = { items: [], leftOut: [] };
  mailedItems(j).forEach(function (item) {
    ((Number(text(item.Info('rank'))) & 6) === 6 ? out.leftOut : out.items).push(item);
  });
  return out;
}
// Names the recipients `addressedItems` left out: "No label for Ünal, Zoë: no complete postal
// address." ('' when there are none).
function leftOutNote(leftOut, what) {
  if (!leftOut.length) return '';
  return 'No ' + what + ' for ' + leftOut.map(function (i) { return text(i.Info('display')); }).join('; ') + ': no complete postal address.';
}
// What the job's validation found among the recipients who get the mailing, by the flags it sets
// in the job's settings.
var validationFindings = [
  ['mailing-data-invalidemailaddress', 'Recipients without a valid e-mail address were taken off the mailing.'],
  ['mailing-data-donotemail', 'Some recipients asked not to be e-mailed.'],
  ['mailing-data-donotmail', 'Some recipients asked not to be mailed.'],
  ['mailing-data-donotsolicit', 'Some recipients are not to be solicited.'],
  ['mailing-data-invalidaddress', 'Some recipients have no complete postal address.'],
  ['mailing-data-deceased', 'Some recipients are deceased.'],
  ['mailing-data-acknowledged', 'Some of the gifts were acknowledged before.']];
// Validates a prepared mailing: ranks its recipients and takes off those whose e-mail address is
// not valid, which leaves the job to be prepared again without them (done here). Answers the
// findings, one sentence each ('' when there are none), or null when the second preparation
// failed (it reported why).
function validated(j) {
  j.Validate();
  if (!prepared(j)) return null;
  return validationFindings.filter(function (f) { return text(j.Settings(f[0])) === 'True'; })
                           .map(function (f) { return f[1]; }).join(' ');
}
// The letter's merge fields (their keys), read once from the editor holding the letter.
function letterKeys(editor) {
  var keys = [], seen = {}, fields = editor.FieldsCollection;
  for (var i = 1; i <= fields.Count; i++) {
    var key = text(fields.Item(i)).split('~::~')[0];
    if (key && !seen[key.toLowerCase()]) { seen[key.toLowerCase()] = true; keys.push(key); }
  }
  return keys;
}
// One recipient's letter as HTML: the letter loaded again and its fields merged (the editor's
// HTML writer escapes the values); a letter written as text with "{key}" placeholders (the
// letters that come with the program) gets the escaped values in their place.
function mergedLetter(editor, content, keys, item) {
  loadLetter(editor, content);
  // A value's line breaks travel through the editor as line separators and come out as breaks.
  if (keys.length) editor.MergeFields(keys, keys.map(function (k) { return mergeValue(item, k).replace(/\n/g, '\u2028'); }));
  return text(editor.Html).replace(/\u2028/g, '<br>').replace(/\{([A-Za-z][A-Za-z0-9_]*)\}/g, function (m, key) {
    return key.toLowerCase() === 'linebreak' ? '<br>' : escapeHtml(mergeValue(item, key)).replace(/\n/g, '<br>');
  });
}
// Prepares the mailing once; false after a failure, which the preparation reported.
// A receipt mailing's letters then show the receipt numbers finishing the mailing gives.
function prepared(j) {
  if (!j.Prepared) j.Prepare(true);  // with the progress window while it runs
  if (j.Prepared && isReceiptMailing(j)) {
    try { showReceiptNumbers(j); } catch (e) { reportFailure('The receipt numbers could not be shown: ', e); return false; }
  }
  return !!j.Prepared;
}
// Ends the mailing: the job leaves the session values and the user goes back where the mailing
// started (or to the Mailing Center).
function endMailing() {
  var caller = '';
  try { caller = text(app().Session.Value('mailing-caller')); } catch (e) { if (e && e.name === 'QuorvaneStop') throw e; }
  app().Session['put:Value']('mailing-process-list', '');
  go(caller && caller.indexOf('quorvane://') === 0 ? caller : 'quorvane://donor/mailing-center');
}
// Whether `url` opens one of the mailing's pages: a route of this module ("/mailing-preview")
// or a whole address ("quorvane://donor/mailing-preview?step=2", the scheme and module in any
// case), as the module's own navigation tells them (StartedMailing.h).
function isMailingPage(url) {
  var module = 'quorvane://donor/', path;
  if (url.charAt(0) === '/') path = url.substring(1);
  else if (url.length > module.length && url.substring(0, module.length).toLowerCase() === module) path = url.substring(module.length);
  else return false;
  return path.length > 'mailing-'.length && path.indexOf('mailing-') === 0;
}
// The shell asks the page before it leaves it for `url` (another module's page, Back, a toolbar
// button; empty for a return to an earlier task, "close" when the program closes): any page
// but the mailing's own lets the mailing go. The navigation always goes on: a mailing's pages keep
// nothing unsaved of their own. (Loaded after letter-templates.js, this stands in for its
// question on the mailing's pages.)
function OnPageNavigateAway(url, allow) {
  try { if (!isMailingPage(text(url))) app().Session['put:Value']('mailing-process-list', ''); } catch (e) { }
  if (allow && typeof allow === 'object') allow.value = true;
  return true;
}
function showNoJob() {
  var j = mailingJob();
  byId('nojob').style.display = j ? 'none' : '';
  byId('mailing').style.display = j ? '' : 'none';
  return j;
}
// The running mailing when it is one of letters, else null: labels and envelopes carry no
// letter, so the page's part `partId` is hidden and the page says so.
function letterMailing(partId) {
  var j = showNoJob();
  if (!j) return null;
  if (Number(j.FunctionType) === 1) return j;
  byId(partId).style.display = 'none';
  showError('Labels and envelopes carry no letter: this mailing has none to choose or change.');
  return null;
}
// The address lines of a recipient, as labels and envelopes print them.
function addressLines(item) {
  var lines = [text(item.Info('addresseeFormal')) || text(item.Info('display'))];
  var company = text(item.Info('companyname'));
  if (company && lines[0].indexOf(company) < 0) lines.push(company);
  // The street's lines: the database joins a second street line with CR LF.
  text(item.Info('address')).split(/\r?\n|\{linebreak\}/).forEach(function (l) { if (l.trim()) lines.push(l.trim()); });
  var city = [text(item.Info('city')), text(item.Info('state'))].filter(Boolean).join(', '), zip = text(item.Info('zip'));
  if (city || zip) lines.push((city + '  ' + zip).trim());
  var country = text(item.Info('country'));
  if (country) lines.push(country);
  return lines;
}
// The postal barcodes of a print: `draw(item)` answers a recipient's Intelligent Mail barcode
// as SVG (from its delivery point digits, else its ZIP Code), or '' and counts the reason;
// `note(one, many)` says how many labels or envelopes have none, and why, one sentence a reason.
function postalBarcodes() {
  var drawing = app().CreateObject('Donors.BarcodeDrawing'), reasons = {}, order = [];
  return {
    draw: function (item) {
      var svg = text(drawing.AddressBarcode(text(item.Info('dpbc')), text(item.Info('zip'))));
      if (svg) return svg;
      var why = text(drawing.Refusal);
      if (!(why in reasons)) { reasons[why] = 0; order.push(why); }
      reasons[why]++;
      return '';
    },
    note: function (one, many) {
      return order.map(function (why) {
        return counted(reasons[why], one, many) + (reasons[why] === 1 ? ' has' : ' have') + ' no barcode: ' + why + '.';
      }).join(' ');
    }
  };
}
// "1 label", "2 labels".
function counted(n, one, many) { return n + ' ' + (n === 1 ? one : many); }
// The recipients in presort order: each filed into the tray of the labelling lists that takes
// its ZIP Code, the trays ordered by level and ZIP and numbered. Answers { items, trays,
// leftOut } — leftOut names the recipients no tray took, or that the sorts left out of their
// trays (a tray of no known level, a letter of no group), which still print, last.
function presorted(j, items) {
  var scheme = app().CreateObject('Donors.PresortScheme');
  ['SchemeCS', 'L002A', 'L002B2', 'L002C', 'L801B', 'L011A'].forEach(function (name) {
    try { var d = j[name]; if (d) scheme.Load(d); } catch (e) { if (e && e.name === 'QuorvaneStop') throw e; }
  });
  var trays = j.Trays, byKey = {}, leftOut = [];
  trays.RemoveAll();
  items.forEach(function (item) {
    var key = 'R' + text(item.FKEntityId), letter = j.GetNewTrayItem();
    byKey[key] = item;
    letter['put:Info']('key', key);
    letter['put:Info']('group', 'automation');
    letter['put:Info']('recipientzip', text(item.Info('zip')).replace(/[^0-9]/g, ''));
    if (!scheme.FileLetter(trays, letter)) leftOut.push(item);
  });
  trays.SortByTrayLevel();
  trays.SortTrayContents();
  trays.NumberTrays();
  var ordered = [], sorted = {};
  for (var t = 1; t <= trays.Count; t++) {
    var letters = trays.Item(t).Letters;
    for (var i = 1; i <= letters.Count; i++) {
      var key = text(letters.Item(i).Info('key'));
      sorted[key] = true;
      ordered.push(byKey[key]);
    }
  }
  items.forEach(function (item) {
    if (!sorted['R' + text(item.FKEntityId)] && leftOut.indexOf(item) < 0) leftOut.push(item);
  });
  return { items: ordered.concat(leftOut), trays: trays.Count, leftOut: leftOut };
}
// Prints the page's `sheets` (the element that holds what prints, one block a page) on paper
// `width` × `height` inches with `edge` inches kept free: one number for every side, or
// { top, right, bottom, left } (a letter's own margins), at the sizes the page's style gives.
// The desktop's browser lays a printed page out at least 1.25 times as wide as the printable
// width in points (taken as pixels) and shrinks whatever it laid out onto that width: content
// narrower than the paper prints 6.7% larger than its inches, wider content smaller, each print
// at the size its content's width gives. `sheets` is therefore made exactly as wide as the
// printable width, which the browser then shrinks exactly to size. The paper and margins are
// named for the print (Donors.PagePrinter), so the print dialog's own paper and margins do not
// move it; @page margins are of no use here (the browser narrows its layout by them but does
// not leave them free). The page's print style must leave no margin or padding around `sheets`;
// a block of it taller than the printable height runs on over the pages it needs.
function printOnPaper(sheets, width, height, edge) {
  var m = typeof edge === 'number' ? { top: edge, right: edge, bottom: edge, left: edge } : edge;
  sheets.style.width = (width - m.left - m.right) + 'in';
  app().CreateObject('Donors.PagePrinter').UsePage(width, height, m.top, m.right, m.bottom, m.left);
  window.print();
}
function escapeHtml(s) {
  return text(s).replace(/[&<>"']/g, function (c) { return { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' }[c]; });
}
