// What the core's pages share: the host dialog's clipboard, closing a dialog with its answer,
// and one place to show an error the program reported (the program's stop passes on).
function byId(id) { return document.getElementById(id); }
// Goes to a page of the program through the shell, as the program's own links do.
function go(url) {
  try { window.external.Shell.Navigate(url); } catch (e) { showError(e); }
}
// Text made safe to place in markup built by a page.
function escapeHtml(text) {
  return String(text).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
}
// The pages that a module's content names as scriptlet objects (a start-page widget, a smart
// list's preview tab) become frames of the same id and page: this engine hosts no scriptlets.
// Everything else of the content stays as given.
function scriptletFrames(content) {
  return String(content || '').replace(/<object\b([^>]*)>\s*<\/object>/gi, function (all, attributes) {
    if (!/type\s*=\s*['"]text\/x-scriptlet['"]/i.test(attributes)) return all;
    var data = /\bdata\s*=\s*(['"])([^'"]*)\1/i.exec(attributes);
    if (!data) return all;
    var rest = attributes.replace(/\bdata\s*=\s*(['"])[^'"]*\1/i, '').replace(/\bstyle\s*=\s*(['"])[^'"]*\1/i, '');
    return '<iframe' + rest + ' src="' + data[2] + '" style="width: 100%; height: 100%; border: 0;"></iframe>';
  });
}
// A module may call a scriptlet's methods on the element itself, as it would call a scriptlet
// object: the frame `frame` hands the calls `names` to its page (`what` names it in the error
// of a page that lacks one).
function forwardFrameCalls(frame, names, what) {
  names.forEach(function (name) {
    frame[name] = function () {
      var page = frame.contentWindow;
      if (!page || typeof page[name] !== 'function') throw new Error('The ' + what + ' has no ' + name + '.');
      return page[name].apply(page, arguments);
    };
  });
}
// A value as text: null and undefined as nothing.
function text(v) { return v === null || v === undefined ? '' : String(v); }
// ---- a note's body as the user reads it (the actions pages, the start page's tasks) ----
// The program writes the notes of its own (a volunteer's assignment, an event's participant)
// as fragments of HTML: "Job Description: Fix &lt;the&gt; roof<br>Start Date: 1/4/2027", their
// values escaped. Users type theirs as plain text ("a < b"). A body is read as markup only when
// it holds a tag of HTML or a character reference, and even then it is never put into a page as
// markup (a value in it may come from outside): its text is taken out, with the lines its breaks
// make, and shown as text.
var kBodyTag = /<\/?(br|p|div|span|b|i|u|em|strong|font|a|img|ul|ol|li|table|tbody|thead|tr|td|th|h[1-6]|hr|blockquote|pre|center|small|big|sub|sup|script|style|iframe|object|embed|svg|html|body|head|title|meta|link)(?=[\s\/>])[^<>]*>|<!--/i;
var kBodyEntities = { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'", nbsp: ' ', copy: '\u00a9', reg: '\u00ae',
                      trade: '\u2122', hellip: '\u2026', mdash: '\u2014', ndash: '\u2013', lsquo: '\u2018',
                      rsquo: '\u2019', ldquo: '\u201c', rdquo: '\u201d', bull: '\u2022', euro: '\u20ac',
                      pound: '\u00a3', cent: '\u00a2', deg: '\u00b0', laquo: '\u00ab', raquo: '\u00bb' };
var kBodyReference = /&(#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|[a-zA-Z][a-zA-Z0-9]*);/g;
// The tags that start a new line of their own, and the one that starts a paragraph.
var kBodyBlocks = /^(div|li|tr|ul|ol|table|h[1-6]|hr|blockquote|pre|center|dl|dt|dd|address)$/;
function isMarkupBody(body) {
  var s = text(body);
  if (kBodyTag.test(s)) return true;
  return (s.match(kBodyReference) || []).some(function (r) { return decodeReference(r) !== r; });
}
// One character reference as its character; one not known stays as it is.
function decodeReference(ref) {
  var name = ref.slice(1, -1);
  if (name.charAt(0) !== '#') return Object.prototype.hasOwnProperty.call(kBodyEntities, name) ? kBodyEntities[name] : ref;
  var code = /^#[xX]/.test(name) ? parseInt(name.slice(2), 16) : parseInt(name.slice(1), 10);
  if (!(code > 0) || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return '\ufffd';
  return String.fromCodePoint(code);
}
// A body as the user reads it: typed text as typed (its line ends as new lines); markup as the
// lines its <br>, <p> and <div> make, its references decoded once, every other tag, a comment
// and a script's or a style's content taken out.
function bodyText(body) {
  var s = text(body).replace(/\r\n?/g, '\n');
  if (!isMarkupBody(s)) return s;
  var out = '', at = 0, tags = /<!--[\s\S]*?(?:-->|$)|<(\/?)([a-zA-Z][a-zA-Z0-9]*)[^<>]*>|<[!?][^<>]*>/g, m;
  function lineStart(blank) {
    if (!out) return;
    var want = blank ? '\n\n' : '\n';
    while (out.slice(-want.length) !== want) out += '\n';
  }
  while ((m = tags.exec(s))) {
    out += s.slice(at, m.index).replace(kBodyReference, decodeReference);
    at = tags.lastIndex;
    var name = (m[2] || '').toLowerCase();
    if (name === 'br') out += '\n';
    else if (name === 'p') lineStart(true);
    else if (kBodyBlocks.test(name)) lineStart(false);
    else if ((name === 'script' || name === 'style') && !m[1]) {
      var end = s.toLowerCase().indexOf('</' + name, at);
      at = end < 0 ? s.length : (s.indexOf('>', end) < 0 ? s.length : s.indexOf('>', end) + 1);
      tags.lastIndex = at;
    }
  }
  out += s.slice(at).replace(kBodyReference, decodeReference);
  return out.replace(/[ \t]+\n/g, '\n').replace(/\n{3,}/g, '\n\n').replace(/^\n+|\s+$/g, '');
}
// ---- money and days as the user's regional settings show them ----
// The program is asked once for its text of an amount and of a day (Format with "Currency"
// and "Short Date"), and the page learns the form from them; United States forms stand when the
// program cannot be asked.
var moneyForm_ = null, dayForm_ = null;
function regionalText(value, picture) {
  try { return String(window.external.Provider.Utils.FormatDate(value, picture)).trim(); }
  catch (e) { if (e && e.name === 'QuorvaneStop') throw e; return ''; }
}
// The symbol before and after the amount and the marks of thousands and decimals.
function moneyForm() {
  if (moneyForm_) return moneyForm_;
  var m = /^(\D*?)1(\D+)234(\D+)567(\D)89(\D*)$/.exec(regionalText(1234567.89, 'Currency'));
  return (moneyForm_ = m && m[2] === m[3] ? { before: m[1], group: m[2], decimal: m[4], after: m[5] }
                         : { before: '$', group: ',', decimal: '.', after: '' });
}
// The order of month, day and year and the mark between them, from the text of 22 November 2033.
function dayForm() {
  if (dayForm_) return dayForm_;
  var form = { order: 'MDY', separator: '/' };
  var m = /^(\d{1,4})([^\d\s]+)(\d{1,4})([^\d\s]+)(\d{1,4})$/.exec(regionalText('2033-11-22', 'Short Date'));
  if (m && m[2] === m[4]) {
    var order = [m[1], m[3], m[5]].map(function (p) { p = Number(p); return p === 22 ? 'D' : p === 11 ? 'M' : 'Y'; }).join('');
    if (/^(MDY|DMY|YMD)$/.test(order)) form = { order: order, separator: m[2] };
  }
  return (dayForm_ = form);
}
// A day (a date value) as the user reads it: "11/22/2033", "22/11/2033"; '' for none.
function dayText(d) {
  if (!(d instanceof Date) || isNaN(d.getTime()) || d.getFullYear() < 1900) return '';
  var f = dayForm(), two = function (n) { return (n < 10 ? '0' : '') + n; };
  var part = f.order === 'MDY' ? { M: d.getMonth() + 1, D: d.getDate() } : { M: two(d.getMonth() + 1), D: two(d.getDate()) };
  part.Y = d.getFullYear();
  return f.order.split('').map(function (k) { return part[k]; }).join(f.separator);
}
// ---- date and time fields: typed as text, in the user's day form ----
// The web engine's own date fields (type "date" and "datetime-local") show today's date in grey
// while they are empty, so an empty one looks filled, and drop the digits typed into their parts
// (only a pick in their calendar takes). Every such field of a page is therefore made a plain
// text field as soon as it is in the page: its placeholder is the form it is read in
// ("m/d/yyyy h:mm AM", "m/d/yyyy"), its value is what was typed (dayTimeText, dayText write one),
// and a calendar button at its right end picks a day from the engine's calendar, keeping a typed
// time. Pages read the fields with dayOfText and dateTimeOfText (or readDateTime, which says
// what is wrong); the "yyyy-mm-dd" and "yyyy-mm-ddThh:mm" forms the engine's fields held are
// read too.
// The day form as the user is asked to type it: "m/d/yyyy", "dd/mm/yyyy".
function dayPattern() {
  var f = dayForm(), word = f.order === 'MDY' ? { M: 'm', D: 'd', Y: 'yyyy' } : { M: 'mm', D: 'dd', Y: 'yyyy' };
  return f.order.split('').map(function (k) { return word[k]; }).join(f.separator);
}
function dateTimePattern() { return dayPattern() + ' h:mm AM'; }
// A date and time as a field holds it: "1/15/2027 9:30 AM"; '' for none.
function dayTimeText(d) {
  var day = dayText(d);
  if (!day) return '';
  var h = d.getHours() % 12 || 12, m = d.getMinutes();
  return day + ' ' + h + ':' + (m < 10 ? '0' : '') + m + (d.getHours() < 12 ? ' AM' : ' PM');
}
// The day a text begins with, strictly: { date, rest } with the text after it, or null when it
// begins with no day of the calendar. The year has four digits (two are this century's up to
// 29, the last's after); the range of years is the caller's to check.
function dayAtStart(t) {
  var f = dayForm(), y, m, d, rest, iso = /^(\d{4})-(\d{2})-(\d{2})(?=$|[T\s,])(.*)$/.exec(t);
  if (iso) { y = +iso[1]; m = +iso[2]; d = +iso[3]; rest = iso[4]; }
  else {
    var sep = f.separator.replace(/[.*+?^${}()|[\]\\\/-]/g, '\\$&'), part = {};
    var day = new RegExp('^(\\d{1,4})' + sep + '(\\d{1,4})' + sep + '(\\d{1,4})(?=$|\\s|,)(.*)$').exec(t);
    if (!day) return null;
    var ok = f.order.split('').every(function (k, i) {
      part[k] = day[i + 1];
      return k === 'Y' ? /^(\d{2}|\d{4})$/.test(part[k]) : /^\d{1,2}$/.test(part[k]);
    });
    if (!ok) return null;
    y = part.Y.length === 2 ? (+part.Y <= 29 ? 2000 : 1900) + +part.Y : +part.Y;
    m = +part.M; d = +part.D; rest = day[4];
  }
  var date = new Date(y, m - 1, d);
  date.setFullYear(y);  // years below 100 are not 1900 and more
  if (date.getFullYear() !== y || date.getMonth() !== m - 1 || date.getDate() !== d) return null;
  return { date: date, rest: rest };
}
// A day as "yyyy-mm-dd", the form the engine's date fields held; '' for none.
function isoDayText(d) {
  if (!(d instanceof Date) || isNaN(d.getTime())) return '';
  return ('000' + d.getFullYear()).slice(-4) + '-' + ('0' + (d.getMonth() + 1)).slice(-2) + '-' + ('0' + d.getDate()).slice(-2);
}
// A typed day as a Date at midnight; null when nothing was typed, undefined when it is no day.
function dayOfText(typed) {
  var t = text(typed).trim();
  if (!t) return null;
  var day = dayAtStart(t);
  return day && !day.rest.trim() ? day.date : undefined;
}
// A typed date and time: a Date; null when nothing was typed; 'half' for a day with no time or
// with a time not finished ("1/15/2027", "1/15/2027 9:"); undefined when it is none. The time
// is "9:30 AM" (or "9 AM", "9:30pm") or on the 24-hour clock ("21:30"), seconds allowed.
function dateTimeOfText(typed) {
  var t = text(typed).trim();
  if (!t) return null;
  var day = dayAtStart(t);
  if (!day) return undefined;
  var rest = day.rest.replace(/^[T\s,]+/, '').trim();
  if (!rest || /^\d{1,2}(:\d?)?$/.test(rest)) return 'half';
  var clock = /^(\d{1,2})(?::(\d{2}))?(?::(\d{2}))?\s*(?:([AaPp])\.?[Mm]?\.?)?$/.exec(rest);
  if (!clock || (!clock[4] && clock[2] === undefined)) return undefined;
  var h = +clock[1], min = clock[2] === undefined ? 0 : +clock[2], sec = clock[3] === undefined ? 0 : +clock[3];
  if (clock[4] ? h < 1 || h > 12 : h > 23) return undefined;
  if (min > 59 || sec > 59) return undefined;
  if (clock[4]) h = h % 12 + (/[Pp]/.test(clock[4]) ? 12 : 0);
  var d = day.date;
  d.setHours(h, min, sec, 0);
  return d;
}
// A date-and-time field's text as a Date, null when empty; `what` names the field in what a
// text that is none, half of one or out of the years the program keeps is refused with.
function readDateTime(typed, what) {
  var d = dateTimeOfText(typed);
  if (d === 'half') throw new Error('Please enter a whole date and time for ' + what + '.');
  if (d === undefined) throw new Error('"' + text(typed).trim() + '" is not a date and time for ' + what + '.');
  if (d && (d.getFullYear() < 1900 || d.getFullYear() > 9999))
    throw new Error('Please enter a year from 1900 to 9999 for ' + what + '.');
  return d;
}
// The engine's date fields of `root` (an element or the document) made text fields. A page
// that draws such fields with innerHTML calls it before it writes a date into one: an engine
// field would drop a value in the user's form, and the fields added are otherwise made text
// fields only once the drawing script has run.
var kEngineDateFields = 'input[type=date]:not(.calendar-pick), input[type=datetime-local]';
function typedDateFields(root) {
  if (typeof document === 'undefined' || !document.createElement) return;
  if (root && root.matches && root.matches(kEngineDateFields)) typedDateField(root);
  if (root && root.querySelectorAll) Array.prototype.forEach.call(root.querySelectorAll(kEngineDateFields), typedDateField);
}
function typedDateField(input) {
  var withTime = String(input.getAttribute('type')).toLowerCase() === 'datetime-local', held = input.value;
  // The field's place in the layout goes to a box that holds it and its button, the engine
  // field's size kept so that nothing around it moves: in a grid or a flex row the box is the
  // item the field was (its placement and flex taken over), in a line of text a row of its own
  // where the field filled its row (or is not shown yet), else a box as wide as the field.
  var box = document.createElement('span'), parent = input.parentNode, seen = window.getComputedStyle ? getComputedStyle(input) : null;
  var high = input.offsetHeight, wide = input.offsetWidth, around = seen ? getComputedStyle(parent) : null;
  var item = around && /(grid|flex)$/.test(around.display), fills = true;
  if (!item && wide && parent.clientWidth && around)
    fills = seen.display === 'block' ||
            wide >= parent.clientWidth - parseFloat(around.paddingLeft) - parseFloat(around.paddingRight) - 2;
  box.className = 'date-field';
  box.style.cssText = 'position:relative;display:' + (item || fills ? 'block' : 'inline-block');
  if (item) ['flex', 'gridColumn', 'gridRow', 'alignSelf', 'justifySelf', 'order', 'minWidth'].forEach(function (k) {
    box.style[k] = seen[k];
  });
  if (!item && !fills && wide) box.style.width = wide + 'px';
  parent.insertBefore(box, input);
  box.appendChild(input);
  input.setAttribute('type', 'text');
  input.style.boxSizing = 'border-box';
  if (high) input.style.height = high + 'px';
  if (!item && !fills && wide) input.style.width = '100%';
  input.setAttribute('data-typed-date', withTime ? 'datetime' : 'date');
  input.placeholder = withTime ? dateTimePattern() : dayPattern();
  input.autocomplete = 'off';
  input.spellcheck = false;
  if (!input.style.paddingRight) input.style.paddingRight = '26px';
  // A value the page put in before the field was made one is shown in the user's form.
  var was = withTime ? dateTimeOfText(held) : dayOfText(held);
  if (was instanceof Date) input.value = withTime ? dayTimeText(was) : dayText(was);
  // The engine's calendar, on a date field of its own under the text field; the chosen day
  // replaces the typed one and a typed time stays.
  var pick = document.createElement('input');
  pick.type = 'date';
  pick.className = 'calendar-pick';
  pick.tabIndex = -1;
  pick.setAttribute('aria-hidden', 'true');
  pick.style.cssText = 'position:absolute;left:50%;bottom:0;width:1px;height:1px;padding:0;border:0;margin:0;opacity:0;' +
                       'overflow:hidden;pointer-events:none';
  var button = document.createElement('button');
  button.type = 'button';
  button.className = 'calendar-button';
  button.tabIndex = -1;
  button.title = 'Choose the day from a calendar';
  button.style.cssText = 'position:absolute;right:3px;top:50%;transform:translateY(-50%);width:20px;height:20px;margin:0;' +
                         'padding:0;border:0;background:transparent;cursor:pointer;line-height:0';
  button.innerHTML = '<svg width="16" height="16" viewBox="0 0 16 16" shape-rendering="crispEdges" aria-hidden="true">' +
                     '<rect x="1" y="2" width="14" height="13" fill="#fff" stroke="#556666" stroke-width="1"/>' +
                     '<rect x="1" y="2" width="14" height="3" fill="#556666"/>' +
                     '<rect x="4" y="8" width="2" height="2" fill="#556666"/><rect x="7" y="8" width="2" height="2" fill="#556666"/>' +
                     '<rect x="10" y="8" width="2" height="2" fill="#556666"/><rect x="4" y="11" width="2" height="2" fill="#556666"/></svg>';
  button.onclick = function () {
    if (input.disabled || input.readOnly) return;
    var day = withTime ? dateTimeOfText(input.value) : dayOfText(input.value);
    if (!(day instanceof Date)) day = dayAtStart(text(input.value).trim()) && dayAtStart(text(input.value).trim()).date;
    pick.value = day instanceof Date && day.getFullYear() >= 1900 ? isoDayText(day) : '';
    try { pick.showPicker(); } catch (e) { input.focus(); }
  };
  pick.onchange = function () {
    var m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(pick.value);
    if (!m) return;
    var chosen = dayText(new Date(+m[1], +m[2] - 1, +m[3])), typed = text(input.value).trim();
    var start = dayAtStart(typed), time = start ? start.rest.replace(/^[T\s,]+/, '').trim() : '';
    input.value = withTime && time ? chosen + ' ' + time : chosen;
    input.dispatchEvent(new Event('input', { bubbles: true }));
    input.dispatchEvent(new Event('change', { bubbles: true }));
    input.focus();
  };
  box.appendChild(button);
  box.appendChild(pick);
}
// The page's fields as it is drawn, and those its scripts add later.
if (typeof document !== 'undefined' && document.querySelectorAll && typeof MutationObserver === 'function') {
  new MutationObserver(function (changes) {
    changes.forEach(function (c) {
      Array.prototype.forEach.call(c.addedNodes, function (n) { if (n.nodeType === 1) typedDateFields(n); });
    });
  }).observe(document.documentElement, { childList: true, subtree: true });
  document.addEventListener('DOMContentLoaded', function () { typedDateFields(document); });
}
// An amount of money as the program shows it: "$1,234.50", "-£12.00", "1.234,50 €"; nothing is
// 0.00, and a value that is no number is shown as it is.
function moneyText(v) {
  var n = v === null || v === undefined || v === '' ? 0 : Number(v);
  if (isNaN(n)) return text(v);
  var f = moneyForm(), parts = Math.abs(n).toFixed(2).split('.');
  var body = f.before + parts[0].replace(/\B(?=(\d{3})+(?!\d))/g, f.group) + f.decimal + parts[1] + f.after;
  return n < 0 ? '-' + body : body;
}
// An amount as a money field holds it for editing: "2500.00", "2500,00".
function amountValue(v) {
  var n = Number(v);
  return isNaN(n) ? text(v) : n.toFixed(2).replace('.', moneyForm().decimal);
}
// What the user typed as an amount, in the plain form "-1234.5" (the symbol and blanks left
// out, the regional decimal mark read as one), or '' when it is no number. A thousands mark
// stands only between groups of three digits of the whole part ("2,500", "1,234,567.89"), so
// "2,5", "2,50" and "1,2345" are no amount rather than 25, 250 or 12345.
function plainAmount(typed) {
  var f = moneyForm(), t = String(typed === null || typed === undefined ? '' : typed);
  [f.before, f.after].forEach(function (symbol) { symbol = symbol.trim(); if (symbol) t = t.split(symbol).join(''); });
  // A blank thousands mark ("1 234,50") is any blank between digits; other blanks are dropped.
  var blankGroup = /^\s+$/.test(f.group), group = blankGroup ? ' ' : f.group;
  t = blankGroup ? t.trim().replace(/\s+/g, ' ').replace(/^(-) /, '$1') : t.replace(/\s/g, '');
  var sign = t.charAt(0) === '-' ? '-' : '', parts = t.slice(sign.length).split(f.decimal);
  if (parts.length > 2) return '';
  var whole = parts[0];
  if (whole.indexOf(group) >= 0) {
    var groups = whole.split(group);
    if (!/^\d{1,3}$/.test(groups[0]) || groups.slice(1).some(function (g) { return !/^\d{3}$/.test(g); })) return '';
    whole = groups.join('');
  }
  t = sign + whole + (parts.length > 1 ? '.' + parts[1] : '');
  return /^-?(\d+(\.\d*)?|\.\d+)$/.test(t) ? t : '';
}
// The first value of the task's query item `name` ("" when absent): the shell keeps the query of
// the address it navigated to. The item is the query's callable object, whose Item is its first
// value (a page's test host may hand the value itself).
function queryValue(name) {
  try {
    var item = window.external.Shell.QueryString.Item(name);
    if (item === null || item === undefined) return '';
    var v = typeof item === 'string' || typeof item === 'number' ? item : item['get:Item']();
    return v === null || v === undefined ? '' : String(v);
  } catch (e) {
    if (e && e.name === 'QuorvaneStop') throw e;
    return '';
  }
}
// A value for the program's own addresses: the shell reads each "%xx" of a query as one
// character (UTF-8 escapes would bring "ø" back as "Ã¸"), so a character up to U+00FF is
// escaped as its own code and ASCII as usual.
function queryText(value) {
  return String(value).replace(/[\x00-\xff]/g, function (c) {
    var code = c.charCodeAt(0);
    return code < 0x80 ? encodeURIComponent(c) : '%' + code.toString(16).toUpperCase();
  });
}
// The task's query value `name` as a whole number above 0, or 0.
function queryId(name) {
  var v = queryValue(name);
  return /^\d{1,9}$/.test(v) ? Number(v) : 0;
}
// The report chooser for one record (`isList` false, `id` the record's) or a smart list (`id`
// the list's) of records of `type`; the chosen report is shown for them. `caption` says what
// they are ("SmartList \"Everyone\"", a donor's name). The chooser is the reports module's page,
// opened in the host's dialog window; it answers the chosen report's key and definition on the
// clipboard.
function chooseReports(isList, type, id, caption) {
  try {
    var d = hostDialog(), about = caption || '', chosen = null;
    setClipValue('issmartlist', !!isList);
    setClipValue('entitytype', String(type));
    setClipValue('entityid', Number(id) || 0);
    setClipValue('caption', about);
    try {
      d.Load(installedPage('reports', 'dialog-report-chooser.htm'), 'Reports', 560, 520);
      if (String(d.ReturnValue).toLowerCase() === 'true' && text(clipValue('reportkey')))
        chosen = chosenReportUrl(text(clipValue('reportkey')), text(clipValue('reportpath')), isList, type, id, about);
    } finally {
      d.ClearClipboard();
    }
    if (chosen) go(chosen);
  } catch (e) { showError(e); }
}
// The address of an installed page of the program's module folder `folder` (below the
// program's cache, in its English pages), wherever the calling page itself lies: an add-in's
// pages lie in a folder of their own.
function installedPage(folder, page) {
  return 'file://' + String(window.external.CacheDir).replace(/[\/\\]+$/, '') + '/1033/' + folder + '/' + page;
}
// The address of report `key` (definition `path`) limited to one record of `type` or to the
// records of smart list `id`, every value escaped so that none can add a parameter.
function chosenReportUrl(key, path, isList, type, id, caption) {
  var url = 'quorvane://reports/report-show?report-name=' + queryText(key) + '&report-path=' +
            queryText(path);
  if (isList) url += '&sourcelist=' + (Number(id) || 0);
  else url += '&sourcetype=' + queryText(String(type)) + '&sourcevalue=' + (Number(id) || 0);
  if (caption) url += '&caption2=' + queryText(caption);
  return url;
}
function hostDialog() { return window.external.Shell.Dialog; }
// The session's values, kept from page to page ("" for one not set).
function session() { return window.external.Session; }
function sessionValue(name) {
  var v = session().Value(name);
  return v === undefined || v === null ? '' : String(v);
}
function setSessionValue(name, value) { session()['put:Value'](name, value); }
// What a change that ends in a sign-out or a new sign-in (a move to a server, a restore, a new
// server database) did, left for the pages that follow: the sign-out's page shows it and keeps
// it (`keep`), the start page after the sign-in shows it and is the last to.
function leaveNotice(text) { setSessionValue('provider-notice', text); }
function showNotice(boxId, keep) {
  var text = sessionValue('provider-notice'), box = byId(boxId);
  if (!text || !box) return;
  if (!keep) setSessionValue('provider-notice', '');
  box.textContent = text;
  box.style.display = 'block';
}
// The indexed read is named as one: both the page engine and the script host take that form.
function clipValue(name) { return hostDialog().ClipBoard['get:Value'](name); }
function setClipValue(name, value) { hostDialog().ClipBoard["put:Value"](name, value); }
function closeDialog(answer) {
  var d = hostDialog();
  d.ReturnValue = answer;
  d.Close();
}
// ---- the keys and caption of a dialog page ----
// The dialog window gives its page Enter and Escape (OnPageEnter, OnPageEscape) and shows the
// caption it was opened with. A page of the open dialog answers them here: Enter presses its
// default button, Escape cancels as its Cancel does, and a dialog opened without a caption is
// named by its page's title. A page that defines one of these functions itself replaces it.
// They lean on nothing else of this file, so pages that define helpers of the same names
// keep them.
// The open dialog while this page is the one it shows (not the page under it, nor a window's).
function openDialogOfPage() {
  try {
    var d = window.external.Shell.Dialog;
    if (!d.IsOpen) return null;
    // The dialog's page name keeps the "\" of an address it was given as "..\donor\x.htm".
    var file = decodeURIComponent(String(location.pathname || '').split('/').pop());
    var page = String(d.Page).split(/[\\\/]/).pop();
    return file !== '' && file.toLowerCase() === page.toLowerCase() ? d : null;
  } catch (e) { return null; }
}
// The default button: the form's submit button, else the button marked "go"; none while it is
// disabled.
var defaultButtonSelector = 'button[type=submit]:not([disabled]), input[type=submit]:not([disabled]), button.go:not([disabled])';
function OnPageEnter() {
  if (!openDialogOfPage()) return;
  // A field, a button or a link that has the keyboard takes its Enter itself.
  var active = document.activeElement;
  if (active && (/^(INPUT|TEXTAREA|BUTTON|A)$/.test(String(active.tagName).toUpperCase()) || active.isContentEditable)) return;
  var button = document.querySelector(defaultButtonSelector);
  if (button) button.click();
}
function OnPageEscape() {
  var d = openDialogOfPage();
  if (!d) return;
  if (typeof OnPageCancel === 'function') { OnPageCancel(); return; }
  var cancel = document.getElementById('cancel');
  if (cancel && !cancel.disabled) { cancel.click(); return; }
  d.ReturnValue = false;
  d.Close();
}
// The caption a page gave a dialog opened without one, kept on the dialog's clipboard so that
// the next page of the dialog names it anew while nobody else has.
var pageCaptionKey = 'dialog-page-caption';
function OnPageInit() {
  var d = openDialogOfPage();
  if (!d) return;
  try {
    var clip = d.ClipBoard, caption = String(d.Title), taken = clip['get:Value'](pageCaptionKey);
    var title = String(document.title || '');
    if (title === '' || (caption !== '' && caption !== String(taken === undefined || taken === null ? '' : taken))) return;
    d.Title = title;
    clip['put:Value'](pageCaptionKey, title);
  } catch (e) { if (e && e.name === 'QuorvaneStop') throw e; }
}
// A campaign or appeal list to choose from, "none" first: its row 1 is the stored "(none)", what a
// gift names when nothing decides it; a list without that row gets `none` (the caller's own
// "(none)" choice) in front. `idOf` reads an item's id.
function withStoredNone(items, idOf, none) {
  return items.some(function (x) { return String(idOf(x)) === '1'; }) ? items : [none].concat(items);
}
// A program text that breaks its lines with <br> as plain text with line breaks: any other
// markup in it stays text.
function breaksAsLines(text) { return String(text).replace(/<br\s*\/?>/gi, '\n'); }
// What a failure says, as plain text: the data store's messages break their lines with <br>,
// which the message box shows as line breaks, never as markup.
function messageText(e) { return breaksAsLines((e && e.message) ? e.message : String(e)); }
// `boxId`: the message box beside the form that failed, "message" when not given.
function showError(e, boxId) {
  if (e && e.name === 'QuorvaneStop') throw e;
  var box = byId(boxId || 'message');
  if (!box) return;
  box.textContent = messageText(e);
  box.style.display = 'block';
  box.style.visibility = '';
}
// The message box emptied and hidden, once what it said no longer stands.
function clearError(boxId) {
  var box = byId(boxId || 'message');
  if (box) { box.textContent = ''; box.style.display = 'none'; box.style.visibility = ''; }
}
// Typing makes a refusal's line blank but keeps its room until the page's next save (which calls
// clearError), so the fields and buttons below it do not move up under the pointer while the
// user mends what was refused: a click aimed at Save must not land on the link beneath it. A
// page whose line may go at once sets this false.
var messageKeepsRoom = true;
function blankError(boxId) {
  var box = byId(boxId || 'message');
  if (!box || box.style.display !== 'block') return;
  box.style.visibility = 'hidden';
  // A page's own setter may write its next refusal into the box without knowing of the blank:
  // the box comes back in sight as soon as its text changes.
  if (typeof MutationObserver === 'function' && !box.blankWatch) {
    box.blankWatch = new MutationObserver(function () {
      box.style.visibility = '';
      box.blankWatch.disconnect();
      box.blankWatch = null;
    });
    box.blankWatch.observe(box, { childList: true, characterData: true, subtree: true });
  }
}
// Typing into a field takes the page's refusal out of sight: it spoke of what was typed before, and
// a later refusal may come in a message box of its own, beside which a stale line would mislead.
if (typeof document !== 'undefined' && document.addEventListener)
  document.addEventListener('input', function (ev) {
    var tag = ev.target && ev.target.tagName ? String(ev.target.tagName).toUpperCase() : '';
    if (tag === 'TEXTAREA' || (tag === 'INPUT' && !/^(checkbox|radio|button|submit|file)$/i.test(ev.target.type || '')))
      messageKeepsRoom ? blankError() : clearError();
  }, true);
// The field a check refused, focused with its text chosen, so the user types the mend at once.
function refuseField(id, text) {
  var field = byId(id);
  if (field) {
    field.focus();
    if (field.select) field.select();
  }
  throw new Error(text);
}
// A money field: a number of at most two decimals from 0 to 922,337,203,685,477; "" is 0.
function moneyField(id, label) {
  var typed = byId(id).value.trim();
  if (!typed) return 0;
  // Read as every amount box is (a thousands mark only between groups of three digits: "2,5"
  // is no amount rather than 25).
  var value = plainAmount(typed);
  if (!/^\d+(\.\d{1,2})?$/.test(value) || Number(value) > 922337203685477)
    refuseField(id, 'Please enter an amount such as 25 or 25.50 for ' + label + '.');
  return Number(value);
}
// A whole-number field from `min` to `max`; "" is `empty`.
function wholeField(id, label, min, max, empty) {
  var value = byId(id).value.trim();
  if (!value) return empty;
  if (!/^-?\d+$/.test(value) || Number(value) < min || Number(value) > max)
    refuseField(id, 'Please enter a whole number from ' + min + ' to ' + max + ' for ' + label + '.');
  return Number(value);
}
// A database server's address as the connection takes it: "server" or "server,port". The port
// comes from its own field, or written after the server as "server:port" or "server,port";
// a port that is not a number from 1 to 65535 is refused.
function serverAddress(server, port) {
  server = String(server || '').trim();
  port = String(port || '').trim();
  var written = /^([^,:]+)[,:](\d*)$/.exec(server);
  if (written) {
    server = written[1].trim();
    if (!port) port = written[2];
  }
  if (!port) return server;
  if (!/^\d+$/.test(port) || Number(port) < 1 || Number(port) > 65535)
    throw new Error('The port must be a number from 1 to 65535, such as 5432.');
  return server + ',' + Number(port);
}
// The server and the port of an address made by serverAddress.
function splitServerAddress(address) {
  var parts = /^(.*),(\d+)$/.exec(String(address || ''));
  return parts ? { server: parts[1], port: parts[2] } : { server: String(address || ''), port: '' };
}
// The open-database pages: the file chooser into the "path" field, and opening what it holds.
function browse() {
  try {
    var chosen = window.external.Provider.FindDatabasePath();
    if (chosen) byId('path').value = chosen;
  } catch (e) { showError(e); }
}
function openChosen() {
  var path = byId('path').value.trim();
  if (!path) { showError('Choose the database file to open.'); return; }
  try { useDatabase(path); } catch (e) { showError(e); }
}
// The folder chooser of the dialogs that ask for a folder, into the field `inputId`.
function browseFolder(inputId) {
  try {
    var chosen = window.external.Provider.Utils.File.ChooseFolder('Choose a Folder', byId(inputId).value);
    if (chosen) byId(inputId).value = chosen;
  } catch (e) { showError(e); }
}
// Loads the chosen Jet file as the identity's database and goes to the sign-in, which opens it.
function useDatabase(path) {
  var external = window.external;
  var provider = external.Provider;
  provider.SetDocumentType(0);
  var store = provider.LoadDataStore(path, '', '', '');
  store.Disconnect();
  // The document's own members pass through the host's object: the call is named as one.
  external.Document['call:Load'](path, external.Preferences.Identities.Current.Name);
  external.Shell.Navigate('quorvane://provider/signin');
}
// Creates a Jet database for the organisation in `folder` with `user` as its first user and
// remembers it as the identity's database; answers the new file's path.
function createDatabase(name, folder, user) {
  var external = window.external;
  var provider = external.Provider;
  provider.SetDocumentType(0);
  if (folder.charAt(folder.length - 1) !== '/') folder += '/';
  var store = provider.CreateDataStore(name, folder, user);
  var path = store.Path;
  store.Disconnect();
  // The document's own members pass through the host's object: the call is named as one.
  external.Document['call:Load'](path, user);
  return path;
}
// The new-database pages' form: the documents folder and the identity's name to start with.
function initDatabaseForm() {
  try {
    var external = window.external;
    byId('folder').value = external.Provider.GetSpecialFolderPath(5);
    byId('user').value = external.Preferences.Identities.Current.Name;
  } catch (e) { showError(e); }
}
function chooseFolder() {
  try { chooseDatabaseFolder('folder'); } catch (e) { showError(e); }
}
// The folder dialog of the new-database pages, writing the chosen folder into `inputId`.
function chooseDatabaseFolder(inputId) {
  var dialog = window.external.Modules.Provider.Dialogs.NewDialog('choosefolder');
  dialog.Title = 'Choose a Folder';
  dialog.Heading = 'WHERE TO KEEP THE DATABASE';
  dialog.Description = 'The database file and its stored files are kept in this folder.';
  dialog.Path = byId(inputId).value;
  if (dialog.Create() === true) byId(inputId).value = dialog.Path;
}
// The signed-in user's e-mail settings as User.GetEmailPreferences reads them (the password
// is never among them), or null with nobody signed in: Configured (and a server named),
// ServerName, ServerPort, Security (0 not secured, 1 STARTTLS, 2 SSL/TLS), UserName (empty
// without a login) and Summary, one line saying which server mail goes through.
function emailSettings() {
  var me;
  try { me = window.external.Security.CurrentUser; } catch (e) { if (e && e.name === 'QuorvaneStop') throw e; return null; }
  if (!me) return null;
  var v = [];
  for (var i = 0; i < 8; ++i) v.push(new Ref(''));
  me['call:GetEmailPreferences'](v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
  var flag = function (x) { return x === true || /^(true|-?[1-9][0-9]*)$/i.test(text(x).trim()); };
  var port = text(v[3].value).trim(), ssl = text(v[7].value).trim();
  var security = !flag(ssl) ? 0 : ssl === '2' || port === '465' ? 2 : 1;
  var s = { ServerName: text(v[2].value).trim(), ServerPort: port, Security: security,
            UserName: flag(v[4].value) ? text(v[5].value).trim() : '' };
  s.Configured = flag(v[0].value) && !!s.ServerName;
  s.Summary = !s.Configured ? 'No e-mail account is set up.'
      : s.ServerName + ', port ' + (port || ['25', '587', '465'][security]) + [', not secured', ', STARTTLS', ', SSL/TLS'][security] +
        (s.UserName ? ', login ' + s.UserName : ', no login');
  return s;
}
