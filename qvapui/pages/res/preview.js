// The print-preview page's script (res://qvapui.dll/preview). The program hands the page a
// picture of the previewed document as it prints (PreviewLoad: the picture, its size and the
// document's title); the page cuts it into paper pages with their margins, the header and the
// footer that the title names ("preview_footer=<footer>; preview_header=<header>"), and shows
// them at the chosen print size, orientation and page view. Print and Close go back to the
// program through its message handler "preview".

// Paper: US Letter, 96 pixels an inch; margins of three quarters of an inch.
var PREVIEW_DPI = 96, PREVIEW_PAPER = { width: 8.5, height: 11 }, PREVIEW_MARGIN = 0.75;
var PREVIEW_SIZES = ['shrink', '30', '50', '60', '70', '80', '85', '90', '95', '100', '125', '150', '200', 'custom'];
var PREVIEW_VIEWS = { 1: [1, 1], 2: [2, 1], 3: [3, 1], 6: [3, 2], 12: [4, 3] };  // columns, rows

var preview = {
  source: null,        // { image, width, height, title }
  landscape: false,
  headers: true,
  printSize: 'shrink',
  custom: 100,
  view: 1,             // pages shown at once
  fit: 'page',         // 'page': whole pages in the window; 'width': one page across
  margins: { left: PREVIEW_MARGIN, right: PREVIEW_MARGIN, top: PREVIEW_MARGIN, bottom: PREVIEW_MARGIN },
  header: '', footer: '',
  current: 1, total: 1
};

// ---- pure helpers (the tests call them) ----

// The header and footer a title names: the parts split at "; ", each at its first "=", the
// value of "preview_header" and "preview_footer" URL-unescaped; a missing part gives none.
function PreviewHeaderFooter(title) {
  var out = { header: '', footer: '' };
  String(title || '').split('; ').forEach(function (part) {
    var at = part.indexOf('=');
    if (at < 0) return;
    var name = part.substring(0, at), value = part.substring(at + 1);
    var text;
    try { text = decodeURIComponent(value); } catch (e) { text = unescape(value); }
    if (name === 'preview_header') out.header = text;
    else if (name === 'preview_footer') out.footer = text;
  });
  return out;
}
// A header or footer line as printed on page `page` of `total`: the browser's codes &p (the
// page), &P (the pages), &d and &D (the date, short and long), &t and &T (the time), && (an
// ampersand); &b ends the part on the left, a second &b the centred part, and the rest is on
// the right. `now` is the date the codes give.
function PreviewLine(text, page, total, now) {
  var parts = [''], s = String(text || '');
  for (var i = 0; i < s.length; i++) {
    var c = s.charAt(i);
    if (c !== '&' || i + 1 >= s.length) { parts[parts.length - 1] += c; continue; }
    var code = s.charAt(++i);
    var add = code === 'p' ? String(page) : code === 'P' ? String(total) : code === '&' ? '&'
        : code === 'd' ? now.toLocaleDateString() : code === 'D' ? now.toLocaleDateString(undefined, { dateStyle: 'long' })
        : code === 't' ? now.toLocaleTimeString() : code === 'T' ? now.toLocaleTimeString(undefined, { hour12: false })
        : code === 'b' ? null : '&' + code;
    if (add === null) parts.push('');
    else parts[parts.length - 1] += add;
  }
  if (parts.length === 1) return { left: parts[0], center: '', right: '' };
  if (parts.length === 2) return { left: parts[0], center: '', right: parts[1] };
  return { left: parts[0], center: parts[1], right: parts.slice(2).join('') };
}
// The scale of the document on paper: "shrink" fits its width into the printable width (never
// larger than 100%); a percentage is that share; "custom" takes the custom percentage.
function PreviewScale(printSize, custom, sourceWidth, printableWidth) {
  if (printSize === 'shrink') return sourceWidth > printableWidth ? printableWidth / sourceWidth : 1;
  var percent = printSize === 'custom' ? custom : Number(printSize);
  return percent / 100;
}
// The pages of a document `sourceHeight` pixels tall at `scale` on pages with `printableHeight`.
function PreviewPageCount(sourceHeight, scale, printableHeight) {
  return Math.max(1, Math.ceil(Math.round(sourceHeight * scale) / printableHeight));
}
// A custom print size as typed: a whole number of 10 to 999 percent, or null.
function PreviewCustomSize(text) {
  var t = String(text).replace(/^\s+|\s+$/g, '').replace(/%$/, '');
  if (!/^\d{1,3}$/.test(t)) return null;
  var n = Number(t);
  return n >= 10 ? n : null;
}
// The sheet in pixels, turned for landscape, with the printable box inside the margins.
function PreviewSheet(landscape, margins) {
  var w = (landscape ? PREVIEW_PAPER.height : PREVIEW_PAPER.width) * PREVIEW_DPI;
  var h = (landscape ? PREVIEW_PAPER.width : PREVIEW_PAPER.height) * PREVIEW_DPI;
  var m = { left: margins.left * PREVIEW_DPI, right: margins.right * PREVIEW_DPI, top: margins.top * PREVIEW_DPI,
            bottom: margins.bottom * PREVIEW_DPI };
  return { width: w, height: h, margins: m, printableWidth: w - m.left - m.right, printableHeight: h - m.top - m.bottom };
}

// ---- the program's side ----

function PreviewLoad(source) {
  preview.source = source;
  var named = PreviewHeaderFooter(source && source.title);
  preview.header = named.header;
  preview.footer = named.footer;
  preview.current = 1;
  PreviewDraw();
}
function PreviewTell(what) {
  try {
    window.webkit.messageHandlers.preview.postMessage(what);
  } catch (e) {
    if (what === 'print') window.print();
    else window.close();
  }
}

// ---- drawing ----

function PreviewDraw() {
  PreviewSay('');
  var pages = document.getElementById('pages');
  pages.textContent = '';
  var source = preview.source;
  var empty = !source || !source.image || !source.width || !source.height;
  document.getElementById('empty').style.display = empty ? 'block' : 'none';
  var sheet = PreviewSheet(preview.landscape, preview.margins);
  var scale = empty ? 1 : PreviewScale(preview.printSize, preview.custom, source.width, sheet.printableWidth);
  preview.total = empty ? 0 : PreviewPageCount(source.height, scale, sheet.printableHeight);
  if (preview.current > preview.total) preview.current = Math.max(1, preview.total);
  var zoom = PreviewZoom(sheet);
  var layout = PREVIEW_VIEWS[preview.view] || PREVIEW_VIEWS[1];
  pages.style.gridTemplateColumns = 'repeat(' + (preview.fit === 'width' ? 1 : layout[0]) + ', max-content)';
  for (var n = 1; n <= preview.total; n++) pages.appendChild(PreviewPage(n, sheet, scale, zoom));
  PreviewPageBar();
  PreviewButtons();
  PreviewShowCurrent();
}
// How much smaller than the sheet the pages are drawn: whole pages of the page view fit the
// window, or one page fills its width.
function PreviewZoom(sheet) {
  var area = document.getElementById('pagesarea');
  var width = Math.max(100, area.clientWidth - 40), height = Math.max(100, area.clientHeight - 40);
  if (preview.fit === 'width') return width / sheet.width;
  var layout = PREVIEW_VIEWS[preview.view] || PREVIEW_VIEWS[1], gap = 16;
  return Math.min((width - gap * (layout[0] - 1)) / (layout[0] * sheet.width),
                  (height - gap * (layout[1] - 1)) / (layout[1] * sheet.height));
}
function PreviewPage(n, sheet, scale, zoom) {
  var page = document.createElement('div');
  page.className = 'page' + (n === preview.current ? ' current' : '');
  page.id = 'page' + n;
  page.style.width = Math.round(sheet.width * zoom) + 'px';
  page.style.height = Math.round(sheet.height * zoom) + 'px';
  page.onclick = function () { preview.current = n; PreviewPageBar(); PreviewMarkCurrent(); };
  var m = sheet.margins;
  var content = document.createElement('div');
  content.className = 'content';
  place(content, m.left, m.top, sheet.printableWidth, sheet.printableHeight);
  var img = document.createElement('img');
  img.src = preview.source.image;
  img.style.width = Math.round(preview.source.width * scale * zoom) + 'px';
  img.style.top = -Math.round((n - 1) * sheet.printableHeight * zoom) + 'px';
  content.appendChild(img);
  page.appendChild(content);
  var margins = document.createElement('div');
  margins.className = 'margins';
  place(margins, m.left, m.top, sheet.printableWidth, sheet.printableHeight);
  page.appendChild(margins);
  if (preview.headers) {
    var size = Math.max(6, Math.round(11 * zoom)), now = new Date();
    [['header', preview.header, Math.max(0, m.top / 2 - 8)], ['footer', preview.footer, sheet.height - m.bottom / 2 - 8]]
        .forEach(function (band) {
          var line = PreviewLine(band[1], n, preview.total, now);
          ['left', 'center', 'right'].forEach(function (side) {
            if (!line[side]) return;
            var el = PreviewText(band[0] + ' ' + side, line[side], size);
            el.style.textAlign = side;
            place(el, m.left, band[2], sheet.printableWidth, 16);
            page.appendChild(el);
          });
        });
  }
  // The four margin handles, each dragged to move its margin.
  [['left', m.left, sheet.height / 2, 'horizontal'], ['right', sheet.width - m.right, sheet.height / 2, 'horizontal'],
   ['top', sheet.width / 2, m.top, 'vertical'], ['bottom', sheet.width / 2, sheet.height - m.bottom, 'vertical']]
      .forEach(function (h) {
        var handle = document.createElement('img');
        handle.className = 'handle ' + h[3];
        handle.id = 'handle-' + h[0] + '-' + n;
        handle.src = 'gif/resize_' + h[3] + '.png';
        handle.alt = '';
        handle.style.left = Math.round(h[1] * zoom) + 'px';
        handle.style.top = Math.round(h[2] * zoom) + 'px';
        handle.onmousedown = function (ev) { PreviewDragMargin(h[0], ev, zoom); return false; };
        page.appendChild(handle);
      });
  function place(el, x, y, w, h) {
    el.style.left = Math.round(x * zoom) + 'px';
    el.style.top = Math.round(y * zoom) + 'px';
    el.style.width = Math.round(w * zoom) + 'px';
    el.style.height = Math.round(h * zoom) + 'px';
  }
  return page;
}
function PreviewText(className, text, size) {
  var el = document.createElement('div');
  el.className = className;
  el.textContent = text;
  el.style.fontSize = size + 'px';
  return el;
}
// A margin follows the mouse while its handle is held: at least a tenth of an inch, and the
// printable box keeps an inch each way.
function PreviewDragMargin(which, ev, zoom) {
  var start = which === 'left' || which === 'right' ? ev.clientX : ev.clientY, before = preview.margins[which];
  var sign = which === 'left' || which === 'top' ? 1 : -1;
  var move = function (e) {
    var now = which === 'left' || which === 'right' ? e.clientX : e.clientY;
    var inches = before + sign * (now - start) / zoom / PREVIEW_DPI;
    var across = which === 'left' || which === 'right';
    var paper = preview.landscape ? (across ? PREVIEW_PAPER.height : PREVIEW_PAPER.width)
                                  : (across ? PREVIEW_PAPER.width : PREVIEW_PAPER.height);
    var other = across ? preview.margins[which === 'left' ? 'right' : 'left'] : preview.margins[which === 'top' ? 'bottom' : 'top'];
    preview.margins[which] = Math.max(0.1, Math.min(paper - other - 1, Math.round(inches * 100) / 100));
    PreviewDraw();
  };
  var up = function () { document.removeEventListener('mousemove', move); document.removeEventListener('mouseup', up); };
  document.addEventListener('mousemove', move);
  document.addEventListener('mouseup', up);
}

// ---- the page bar ----

function PreviewPageBar() {
  document.getElementById('pagenumber').value = preview.total ? String(preview.current) : '';
  document.getElementById('pagetotal').textContent = 'of ' + preview.total;
  PreviewEnable('first', preview.current > 1);
  PreviewEnable('previous', preview.current > 1);
  PreviewEnable('next', preview.current < preview.total);
  PreviewEnable('last', preview.current < preview.total);
}
function PreviewMarkCurrent() {
  for (var n = 1; n <= preview.total; n++) {
    var page = document.getElementById('page' + n);
    if (page) page.className = 'page' + (n === preview.current ? ' current' : '');
  }
}
function PreviewShowCurrent() {
  var page = document.getElementById('page' + preview.current);
  if (page) page.scrollIntoView({ block: 'nearest', inline: 'nearest' });
}
function PreviewGoTo(n) {
  if (!preview.total) return;
  preview.current = Math.max(1, Math.min(preview.total, n));
  PreviewPageBar();
  PreviewMarkCurrent();
  PreviewShowCurrent();
}
function PreviewTypedPage() {
  var field = document.getElementById('pagenumber'), t = field.value.replace(/^\s+|\s+$/g, '');
  if (!/^\d+$/.test(t) || Number(t) < 1 || Number(t) > preview.total) {
    PreviewSay('Type a page number from 1 to ' + preview.total + '.');
    field.value = String(preview.current);
    return;
  }
  PreviewSay('');
  PreviewGoTo(Number(t));
}
function PreviewSay(text) { document.getElementById('message').textContent = text; }

// ---- buttons and their pictures ----

var PREVIEW_DISABLED_PICTURES = { portrait: 1, landscape: 1, left: 1, leftmost: 1, right: 1, rightmost: 1 };
function PreviewPicture(button, state) {
  var name = button.getAttribute('data-picture');
  var suffix = state === 'normal' || (state === 'disabled' && !PREVIEW_DISABLED_PICTURES[name]) ? '' : '_' + state;
  button.src = 'gif/' + name + suffix + '.png';
}
function PreviewEnable(id, on) {
  var button = document.getElementById(id);
  button.classList.toggle('disabled', !on);
  PreviewPicture(button, on ? 'normal' : 'disabled');
}
function PreviewButtons() {
  PreviewEnable('portrait', preview.landscape);
  PreviewEnable('landscape', !preview.landscape);
  PreviewPicture(document.getElementById('headers'), preview.headers ? 'down' : 'normal');
  PreviewPicture(document.getElementById('fullwidth'), preview.fit === 'width' ? 'down' : 'normal');
  PreviewPicture(document.getElementById('fullpage'), preview.fit === 'page' && preview.view === 1 ? 'down' : 'normal');
}
function PreviewWire(id, action) {
  var button = document.getElementById(id);
  PreviewPicture(button, 'normal');
  button.onmouseover = function () { if (!button.classList.contains('disabled')) PreviewPicture(button, 'hover'); };
  button.onmouseout = function () {
    if (button.classList.contains('disabled')) return;
    PreviewPicture(button, 'normal');
    PreviewButtons();
    PreviewPageBar();
  };
  button.onmousedown = function () { if (!button.classList.contains('disabled')) PreviewPicture(button, 'down'); };
  button.onclick = function () { if (!button.classList.contains('disabled')) action(); };
}

function PreviewSetPrintSize(value) {
  var custom = document.getElementById('customsize');
  custom.style.display = value === 'custom' ? '' : 'none';
  if (value === 'custom') {
    if (!custom.value) custom.value = String(preview.custom);
    custom.focus();
    custom.select();
  }
  preview.printSize = value;
  PreviewDraw();
}
function PreviewSetCustomSize() {
  var custom = document.getElementById('customsize'), n = PreviewCustomSize(custom.value);
  if (n === null) {
    PreviewSay('The print size is a whole percentage from 10 to 999.');
    custom.value = String(preview.custom);
    return;
  }
  preview.custom = n;
  PreviewDraw();
}

function PreviewInit() {
  PreviewWire('print', function () { PreviewTell('print'); });
  PreviewWire('portrait', function () { preview.landscape = false; PreviewDraw(); });
  PreviewWire('landscape', function () { preview.landscape = true; PreviewDraw(); });
  PreviewWire('headers', function () { preview.headers = !preview.headers; PreviewDraw(); });
  PreviewWire('fullwidth', function () { preview.fit = 'width'; PreviewDraw(); });
  PreviewWire('fullpage', function () {
    preview.fit = 'page';
    preview.view = 1;
    document.getElementById('pageview').value = '1';
    PreviewDraw();
  });
  PreviewWire('first', function () { PreviewGoTo(1); });
  PreviewWire('previous', function () { PreviewGoTo(preview.current - 1); });
  PreviewWire('next', function () { PreviewGoTo(preview.current + 1); });
  PreviewWire('last', function () { PreviewGoTo(preview.total); });
  document.getElementById('close').onclick = function () { PreviewTell('close'); };
  document.getElementById('pageview').onchange = function () {
    preview.view = Number(this.value);
    preview.fit = 'page';
    PreviewDraw();
  };
  document.getElementById('printsize').onchange = function () { PreviewSetPrintSize(this.value); };
  document.getElementById('customsize').onchange = PreviewSetCustomSize;
  document.getElementById('customsize').onkeydown = function (e) { if (e.key === 'Enter') PreviewSetCustomSize(); };
  document.getElementById('pagenumber').onchange = PreviewTypedPage;
  document.getElementById('pagenumber').onkeydown = function (e) { if (e.key === 'Enter') PreviewTypedPage(); };
  document.addEventListener('keydown', function (e) {
    if (e.key === 'Escape') PreviewTell('close');
    else if (e.altKey && (e.key === 'p' || e.key === 'P')) PreviewTell('print');
    else if (e.altKey && e.key === 'c') PreviewTell('close');
    else if (e.altKey && e.key === 'Home') PreviewGoTo(1);
    else if (e.altKey && e.key === 'End') PreviewGoTo(preview.total);
    else if (e.altKey && e.key === 'ArrowLeft') PreviewGoTo(preview.current - 1);
    else if (e.altKey && e.key === 'ArrowRight') PreviewGoTo(preview.current + 1);
  });
  window.addEventListener('resize', function () { if (preview.source) PreviewDraw(); });
  PreviewDraw();
}
