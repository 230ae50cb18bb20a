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
// The label sheets the labels can print on (sizes in inches) and the envelope sizes.
var labelSheets = [
  { id: '5160', name: 'Address labels, 3 across, 10 down (Letter)', across: 3, down: 10, width: 2.625, height: 1 },
  { id: '5161', name: 'Address labels, 2 across, 10 down (Letter)', across: 2, down: 10, width: 4, height: 1 },
  { id: '5162', name: 'Address labels, 2 across, 7 down (Letter)', across: 2, down: 7, width: 4, height: 1.333 },
  { id: '5163', name: 'Shipping labels, 2 across, 5 down (Letter)', across: 2, down: 5, width: 4, height: 2 },
  { id: 'L7160', name: 'Address labels, 3 across, 7 down (A4)', across: 3, down: 7, width: 2.5, height: 1.5 }
];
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
// The signed-in user's e-mail account as its page stored it (never its password), or null.
function emailAccount() {
  try { return window.external.Security.CurrentUser.EmailAccount; } catch (e) { if (e && e.name === 'QuorvaneStop') throw e; return null; }
}
function hasEmailAccount() { var a = emailAccount(); return !!a && !!a.Configured; }
// The account's page: as the step `cookie` of the open dialog, or in a window of its own,
// answering whether it was saved.
function openEmailAccount(cookie) {
  var d = window.external.CreateObject('Benivo.EmailAccountDialog');
  if (cookie) { d.Load(cookie); return false; }
  var answer = d.Create();
  return answer === true || answer === -1;
}
// A mailing without a sender yet takes the account's.
function senderFromAccount(job) {
  var a = emailAccount();
  if (!job || !a || !a.Configured || text(job.Settings('mailing-email-fromaddress'))) return;
  setSetting(job, 'mailing-email-fromaddress', text(a.FromAddress));
  if (!text(job.Settings('mailing-email-fromname'))) setSetting(job, 'mailing-email-fromname', text(a.FromName));
}
