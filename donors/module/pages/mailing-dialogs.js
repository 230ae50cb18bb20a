// What the mailing dialogs share: the mailing the last start left in the session values, its
// settings, whole numbers as typed, the label sheets and envelope sizes, and the words of a
// letter kept as rich text or HTML.
function mailingJob() {
  try {
    var j = window.external.Session.Value('mailing-process-list');
    return j === null || j === undefined || j === '' ? null : j;
  } catch (e) { if (e && e.name === 'QuorvaneStop') throw e; return null; }
}
function setSetting(job, key, value) { job['put:Settings'](key, value); }
// The return address of the mailing's envelopes, lines joined by {linebreak}: the one typed for
// this mailing, else the organization's own (its name and address as the organization's
// details keep them).
function returnAddressOf(job) {
  var own = String(job.Settings('mailing-envelope-returnaddress') || '');
  if (own) return own;
  var get = function (key) {
    try { var v = window.external.Document['get:Setting'](key); return v === null || v === undefined ? '' : String(v).trim(); }
    catch (e) { if (e && e.name === 'QuorvaneStop') throw e; return ''; }
  };
  var place = [get('organization-city'), get('organization-state')].filter(Boolean).join(', ');
  var lines = [get('organization-name')].concat(get('organization-address').split(/\r?\n|\{linebreak\}/),
                                                [(place + '  ' + get('organization-postcode')).trim(), get('organization-country')]);
  return lines.map(function (l) { return l.trim(); }).filter(Boolean).slice(0, 5).join('{linebreak}');
}
// The kind of letter a mailing of `contentType` takes: soft credits write to donations.
function letterKindOf(contentType) {
  var kind = Number(contentType) || -1;
  return kind === 5 ? 2 : kind;
}
// The words of a letter kept as rich text or HTML, without their markup.
function letterWords(letter) {
  letter = String(letter === null || letter === undefined ? '' : letter);
  return letter.indexOf('{\\rtf') === 0 ? rtfWords(letter) : letter.indexOf('<') >= 0 ? htmlWords(letter) : letter;
}
// A whole number as typed (blanks around it allowed), or null.
function wholeNumber(typed) {
  var t = String(typed === undefined || typed === null ? '' : typed).trim();
  return /^\d{1,6}$/.test(t) ? Number(t) : null;
}
// The label sheets the labels can print on (sizes in inches): the paper, the labels across and
// down and their size, where the first label's box begins (`top`, `left`: the sheet's margins)
// and the gaps between columns and rows, as the makers' sheets are cut.
var kLetterPaper = { width: 8.5, height: 11 }, kA4Paper = { width: 210 / 25.4, height: 297 / 25.4 };
var labelSheets = [
  { id: '5160', name: 'Address labels, 3 across, 10 down (Letter)', across: 3, down: 10, width: 2.625, height: 1,
    paper: kLetterPaper, top: 0.5, left: 0.1875, columnGap: 0.125, rowGap: 0 },
  { id: '5161', name: 'Address labels, 2 across, 10 down (Letter)', across: 2, down: 10, width: 4, height: 1,
    paper: kLetterPaper, top: 0.5, left: 0.15625, columnGap: 0.1875, rowGap: 0 },
  { id: '5162', name: 'Address labels, 2 across, 7 down (Letter)', across: 2, down: 7, width: 4, height: 1.333,
    paper: kLetterPaper, top: 0.8333, left: 0.15625, columnGap: 0.1875, rowGap: 0 },
  { id: '5163', name: 'Shipping labels, 2 across, 5 down (Letter)', across: 2, down: 5, width: 4, height: 2,
    paper: kLetterPaper, top: 0.5, left: 0.15625, columnGap: 0.1875, rowGap: 0 },
  { id: 'L7160', name: 'Address labels, 3 across, 7 down (A4)', across: 3, down: 7, width: 2.5, height: 1.5,
    paper: kA4Paper, top: 15.15 / 25.4, left: 7.2 / 25.4, columnGap: 2.5 / 25.4, rowGap: 0 }
];
// Where the label at place `n` (from 0, in the order the sheet fills: row by row, or column by
// column when `byColumns`) of a sheet lies on its paper: its box in inches from the paper's
// top left corner.
function labelBox(sheet, n, byColumns) {
  var row = byColumns ? n % sheet.down : Math.floor(n / sheet.across);
  var column = byColumns ? Math.floor(n / sheet.down) : n % sheet.across;
  return { left: sheet.left + column * (sheet.width + sheet.columnGap), top: sheet.top + row * (sheet.height + sheet.rowGap),
           width: sheet.width, height: sheet.height };
}
// An envelope's size as it is addressed: width and height in inches.
var envelopeSizes = [
  { id: '1', name: 'No. 10 (4 1/8 \u00d7 9 1/2 in)', width: 9.5, height: 4.125 },
  { id: '2', name: 'No. 9 (3 7/8 \u00d7 8 7/8 in)', width: 8.875, height: 3.875 },
  { id: '3', name: 'No. 6 3/4 (3 5/8 \u00d7 6 1/2 in)', width: 6.5, height: 3.625 },
  { id: '4', name: 'Monarch (3 7/8 \u00d7 7 1/2 in)', width: 7.5, height: 3.875 },
  { id: '5', name: 'DL (110 \u00d7 220 mm)', width: 8.66, height: 4.33 },
  { id: '6', name: 'C5 (162 \u00d7 229 mm)', width: 9.02, height: 6.38 }
];
function sheetById(list, id) {
  for (var i = 0; i < list.length; i++) if (String(list[i].id) === String(id)) return list[i];
  return null;
}
function fillSheets(select, list, chosen) {
  select.innerHTML = '';
  list.forEach(function (s) {
    var o = document.createElement('option');
    o.value = s.id;
    o.textContent = s.name;
    if (String(s.id) === String(chosen)) o.selected = true;
    select.appendChild(o);
  });
}
// The words of a letter: rich text without its control words and groups of fonts, colours and
// pictures; HTML without its tags.
function rtfWords(rtf) {
  var out = '', depth = 0, skip = -1;
  for (var i = 0; i < rtf.length; i++) {
    var c = rtf.charAt(i);
    if (c === '{') { depth++; if (skip < 0 && /^\{\\\*|^\{\\(fonttbl|colortbl|stylesheet|pict|info)/.test(rtf.substr(i, 12))) skip = depth; continue; }
    if (c === '}') { if (skip === depth) skip = -1; depth--; continue; }
    if (c === '\\') {
      var m = /^\\([a-z]+)(-?\d+)? ?|^\\'([0-9a-f]{2})|^\\(.)/i.exec(rtf.substr(i));
      if (skip < 0 && m) {
        if (m[1] === 'par' || m[1] === 'line') out += '\n';
        else if (m[1] === 'tab') out += '\t';
        else if (m[3]) out += String.fromCharCode(parseInt(m[3], 16));
        else if (m[4] && '\\{}'.indexOf(m[4]) >= 0) out += m[4];
      }
      i += m ? m[0].length - 1 : 0;
      continue;
    }
    if (skip < 0 && c !== '\r' && c !== '\n') out += c;
  }
  return out.replace(/\n{3,}/g, '\n\n').trim();
}
function htmlWords(html) {
  // A parsed document of its own runs no script and loads no picture. A merge field as the
  // editor shows it (<<Salutation (formal)>>) is text, not a tag.
  var marked = String(html).replace(/<<([^<>]*)>>/g, '&lt;&lt;$1&gt;&gt;').replace(/<br\s*\/?>|<\/p>/gi, '\n');
  var doc = new DOMParser().parseFromString(marked, 'text/html');
  doc.querySelectorAll('script,style').forEach(function (n) { n.remove(); });
  return doc.body.textContent.trim();
}
// Whether the signed-in user has an e-mail account to send through.
function hasEmailAccount() { var a = emailSettings(); return !!a && a.Configured; }
// The account's page: as the step `cookie` of the open dialog, or in a window of its own,
// answering whether it was saved.
function openEmailAccount(cookie) {
  var d = window.external.CreateObject('Benivo.EmailAccountDialog');
  if (cookie) { d.Load(cookie); return false; }
  var answer = d.Create();
  // A refusal inside the account's window was told there; the host hands its stop to this page
  // too, whose message line lets it go once the window is closed.
  clearError();
  return answer === true || answer === -1;
}
// A receipt mailing: the receipts list (mailing list 3) or one receipt number.
function isReceiptMailing(job) {
  var source = Number(job.SourceType);
  return (source === 2 && Number(job.SourceId) === 3) || source === 8;
}
// A record id as a whole number, or 0 when it is none.
function recordId(v) {
  var n = Number(text(v).trim() || NaN);
  return n > 0 && n <= 2147483647 && Math.floor(n) === n ? n : 0;
}
// What names a mailing's recipients before it is prepared, by its content type: the donor's
// display name read through the record each item carries (a donor; a payment or a pledge, by
// its gift's donor; a soft credit, by the donor it credits), under the record's id.
var recipientNameQueries = {
  '-1': 'SELECT id, display FROM donor_donors WHERE id IN ',
  '2': 'SELECT p.id AS id, d.display AS display FROM (donor_gifts_payments AS p INNER JOIN donor_gifts AS g ' +
       'ON g.id = p.giftId) INNER JOIN donor_donors AS d ON d.id = g.donorId WHERE p.id IN ',
  '4': 'SELECT g.id AS id, d.display AS display FROM donor_gifts AS g INNER JOIN donor_donors AS d ' +
       'ON d.id = g.donorId WHERE g.id IN ',
  '5': 'SELECT c.id AS id, d.display AS display FROM donor_gifts_payments_credits AS c INNER JOIN donor_donors AS d ' +
       'ON d.id = c.CreditDonorId WHERE c.id IN '
};
// The display names of a mailing's recipients, by record id, for the items not named yet (of
// `shown`, an array of the job's items, when given; else of all of them): until the mailing is
// prepared its items carry only their record's id. One statement reads them all (the ids are
// whole numbers, so the list is written out); a record no longer in the database has no name
// here, nor has a mailing of another kind of record.
function recipientNames(job, shown) {
  var names = {}, ids = [], items = job.Items, query = recipientNameQueries[String(Number(job.ContentType))];
  if (!query) return names;
  var count = shown ? shown.length : items.Count;
  for (var i = 1; i <= count; i++) {
    var item = shown ? shown[i - 1] : items.Item(i), id = recordId(item.FKEntityId);
    if (!id || id in names || text(item.Display) || text(item.Info('display'))) continue;
    names[id] = '';
    ids.push(id);
  }
  if (!ids.length) return names;
  var rs = window.external.Document.GetDataSet(query + '(' + ids.join(', ') + ')');
  try {
    while (!rs.EOF) { names[Number(rs.Fields('id').Value)] = text(rs.Fields('display').Value); rs.MoveNext(); }
  } finally { rs.Close(); }
  return names;
}
// The payments one mailed item stands for: a consolidated letter carries every payment of its
// donor in its payment table (rows "##", the payment id first before "::"), any other item is
// its payment.
function itemPayments(job, item) {
  if (Number(job.Consolidation) !== 2) { var id = recordId(item.FKEntityId); return id ? [id] : []; }
  return text(item.Info('PaymentTable')).split('##').map(function (row) { return recordId(row.split('::')[0]); })
      .filter(function (id) { return id > 0; });
}
// The donations a receipt mailing mailed (its active, visible items), each once, in its order.
function mailedPayments(job) {
  var ids = [], seen = {};
  if (Number(job.ContentType) !== 2 || !job.ItemsLoaded) return ids;
  var items = job.Items;
  for (var i = 1; i <= items.Count; i++) {
    var item = items.Item(i);
    if (!item.Active || !item.Visible) continue;
    itemPayments(job, item).forEach(function (id) { if (!seen[id]) { seen[id] = true; ids.push(id); } });
  }
  return ids;
}
// The stored receipts of `payments`, 500 to a statement: `each(rs)` on every row, the record
// set open for writing when `write`.
function eachStoredReceipt(payments, write, each) {
  for (var at = 0; at < payments.length; at += 500) {
    var sql = 'SELECT id, receiptNumber, receiptDate FROM donor_gifts_payments WHERE id IN (' +
              payments.slice(at, at + 500).join(', ') + ')';
    var rs = write ? window.external.Document.GetDataSet(sql, 1, 3) : window.external.Document.GetDataSet(sql);
    try {
      while (!rs.EOF) { each(rs); rs.MoveNext(); }
    } finally { rs.Close(); }
  }
}
function todayDate() { var d = new Date(); d.setHours(0, 0, 0, 0); return d; }
// What finishing gives each mailed payment, by payment id: a payment without a receipt number
// gets the next number after the highest the database holds, in the mailing's order, and
// today's date when it has no receipt date; one receipted before keeps its number and date; a
// payment deleted since the mailing was prepared gets nothing. The receipts lock the mailing
// holds keeps the numbers from being given twice between this reading and the writing.
function receiptPlan(payments) {
  var stored = {}, plan = {};
  if (!payments.length) return plan;
  eachStoredReceipt(payments, false, function (rs) {
    var number = rs.Fields('receiptNumber').Value, date = rs.Fields('receiptDate').Value;
    stored[Number(rs.Fields('id').Value)] = { number: Number(number) || 0, dated: date !== null && date !== undefined };
  });
  var top = window.external.Document.GetDataSet('SELECT Max(receiptNumber) AS top FROM donor_gifts_payments'), next = 1;
  try { if (!top.EOF) next = (Number(top.Fields('top').Value) || 0) + 1; } finally { top.Close(); }
  payments.forEach(function (id) {
    var s = stored[id];
    if (!s) return;
    plan[id] = { number: s.number || next++, newNumber: !s.number, newDate: !s.dated };
  });
  return plan;
}
// Puts into a receipt mailing's letters the receipt number and date each donation gets when
// the mailing is finished (merge keys "receiptnumber" and "receiptdate"). Other mailings keep
// their letters.
function showReceiptNumbers(job) {
  if (!isReceiptMailing(job) || Number(job.ContentType) !== 2 || !job.ItemsLoaded) return;
  var plan = receiptPlan(mailedPayments(job)), today = todayDate(), items = job.Items;
  for (var i = 1; i <= items.Count; i++) {
    var item = items.Item(i);
    if (!item.Active || !item.Visible) continue;
    var own = itemPayments(job, item), r = own.length ? plan[own[0]] : null;
    if (!r) continue;
    if (r.newNumber) item['put:Info']('receiptnumber', String(r.number));
    if (r.newDate) item['put:Info']('receiptdate', today);
  }
}
// Finishes a mailing in one transaction: saves its note (when one is given) and, for a receipt
// mailing, writes the receipts its donations get. Answers how many got a number, or -1 after a
// failure, which it reports; then nothing is written. Inside a transaction already open the
// document begins none, and the one who opened it ends it.
function finishMailing(job, note) {
  var doc = window.external.Document, numbered = 0, began = !!doc.BeginTrans();
  try {
    if (note) note.Save();
    if (isReceiptMailing(job)) {
      var payments = mailedPayments(job), plan = receiptPlan(payments), today = todayDate();
      if (payments.length) eachStoredReceipt(payments, true, function (rs) {
        var r = plan[Number(rs.Fields('id').Value)];
        if (!r || (!r.newNumber && !r.newDate)) return;
        if (r.newNumber) { rs.Fields('receiptNumber').Value = r.number; ++numbered; }
        if (r.newDate) rs.Fields('receiptDate').Value = today;
        rs.Update();
      });
    }
    if (began) doc.CommitTrans();
    return numbered;
  } catch (e) {
    try { if (began) doc.RollbackTrans(); } catch (ignored) { if (ignored && ignored.name === 'QuorvaneStop') throw ignored; }
    reportFailure('The mailing could not be finished: ', e);
    return -1;
  }
}
// Reports a failure of the mailing's own work through the host, after `what`.
function reportFailure(what, e) {
  if (e && e.name === 'QuorvaneStop') throw e;
  window.external.Shell.ErrorUnexpected(what + text(e && e.message !== undefined ? e.message : e), 1717);
}
