// The editing surface's page element, <bv-richtext> (ProgID Richtext.Surface; see
// BvPageControl in pagecontrol.js). It shows what its control sends and never edits its own
// markup: every input is stopped before the browser acts on it and sent to the control as
// an edit with the selection in lines and columns (a line is an element with data-line; a
// column counts UTF-16 units, an element with data-len counts that many and is atomic). The
// control answers with a patch: the whole document, or only the lines that changed, and the
// caret. The toolbar, ruler and zoom are the element's own; a right press asks the control
// for its context menu.
(function () {
  'use strict';
  const Base = window.BvPageControl;
  if (!Base || customElements.get('bv-richtext')) return;

  const kCommands = { undo: 1, redo: 2, cut: 3, copy: 4, paste: 5, pageBreak: 6, sectionBreak: 7, table: 8,
                      bold: 9, italic: 10, underline: 11, print: 12 };
  const kTabGlyphs = ['\u2514', '\u2534', '\u2518', '\u2534.'];
  const kTabNames = ['Left Tab', 'Center Tab', 'Right Tab', 'Decimal Tab'];
  const kButtons = [['B', 'bold', 'Bold'], ['I', 'italic', 'Italic'], ['U', 'underline', 'Underline'], null,
                    ['\u21B6', 'undo', 'Undo'], ['\u21B7', 'redo', 'Redo'], null,
                    ['Page', 'pageBreak', 'Page Break'], ['Table', 'table', 'Insert Table'], null,
                    ['Print', 'print', 'Print']];

  function isAtom(n) { return n.nodeType === 1 && n.hasAttribute('data-len'); }
  function lenOf(n) {
    if (n.nodeType === 3) return n.nodeValue.length;
    if (n.nodeType !== 1) return 0;
    if (n.hasAttribute('data-len')) return +n.getAttribute('data-len');
    let len = 0;
    for (const k of n.childNodes) len += lenOf(k);
    return len;
  }
  function lineElement(n) {
    for (; n; n = n.parentNode) if (n.nodeType === 1 && n.hasAttribute('data-line')) return n;
    return null;
  }
  function indexIn(n) { return Array.prototype.indexOf.call(n.parentNode.childNodes, n); }

  // A DOM point that lies in no line (where the browser puts the caret for Ctrl+End, or for a
  // press below the last line or beside a table): the end of the last line before it, else the
  // start of the first line. As [line element, column], or null without lines.
  function nearestLine(area, node, offset) {
    const lines = area.querySelectorAll('[data-line]');
    if (!lines.length) return null;
    let before = null;
    for (const l of lines) {
      const r = document.createRange();
      r.selectNodeContents(l);
      if (r.comparePoint(node, offset) > 0) before = l;
      else break;
    }
    return before ? [before, lenOf(before)] : [lines[0], 0];
  }

  // The column of a DOM point inside its line element; a point inside an atom is its start.
  function columnOf(line, node, offset) {
    let target = null, extra = 0;
    if (node.nodeType === 3) { target = node; extra = offset; }
    else if (offset < node.childNodes.length) target = node.childNodes[offset];
    for (let n = node; n && n !== line; n = n.parentNode) if (isAtom(n)) { target = n; extra = 0; }
    let col = 0, found = false;
    (function walk(n) {
      for (const k of n.childNodes) {
        if (found) return;
        if (k === target) { found = true; return; }
        if (k.nodeType === 1 && !isAtom(k)) walk(k);
        else col += lenOf(k);
      }
      if (!found && n === node && target === null) found = true;
    })(line);
    return col + extra;
  }

  // The DOM point of a column in a line element.
  function pointOf(line, col) {
    let left = col, result = null;
    (function walk(n) {
      for (const k of n.childNodes) {
        if (result) return;
        if (k.nodeType === 3) {
          if (left <= k.nodeValue.length) { result = [k, left]; return; }
          left -= k.nodeValue.length;
        } else if (isAtom(k)) {
          if (left === 0) { result = [k.parentNode, indexIn(k)]; return; }
          const l = +k.getAttribute('data-len');
          if (left <= l) { result = [k.parentNode, indexIn(k) + 1]; return; }
          left -= l;
        } else if (k.nodeType === 1) {
          walk(k);
        }
      }
    })(line);
    return result || [line, line.childNodes.length];
  }

  // Tabs: each tab (an atom, span.bv-tab) is made as wide as the paragraph's stops say
  // (data-tabs: twips from the text's left edge, kind l c r d, leader . - _); beyond them a tab
  // goes to the next half inch. Text at a centred stop is centred on it, at a right stop it
  // ends there, at a decimal stop its first "." stands there.
  const kDefaultTabPx = 48;
  const kLeaders = { '.': 'dots', '-': 'hyphens', '_': 'line' };
  function stopsOf(par) {
    const text = par.getAttribute('data-tabs') || '';
    const stops = [];
    for (const part of text.split(',')) {
      const m = /^(\d+)([lcrd]?)([.\-_]?)$/.exec(part);
      if (m) stops.push({ x: +m[1] / 15, kind: m[2] || 'l', leader: m[3] });
    }
    return stops;
  }
  // The text behind a tab up to the next one (or the paragraph's end), as a range; with
  // `dot`, only up to its first ".".
  function pieceAfter(tab, next, dot) {
    const r = document.createRange();
    r.setStartAfter(tab);
    const par = tab.closest('p,li');
    if (next) r.setEndBefore(next); else r.setEnd(par, par.childNodes.length);
    if (!dot) return r;
    const walk = document.createTreeWalker(r.commonAncestorContainer, NodeFilter.SHOW_TEXT);
    for (let n = walk.nextNode(); n; n = walk.nextNode()) {
      if (!r.intersectsNode(n)) continue;
      const at = n.nodeValue.indexOf('.');
      if (at >= 0) { r.setEnd(n, at); return r; }
    }
    return r;
  }
  // The page's measures (getBoundingClientRect, computed styles) are in its own unzoomed
  // pixels, as are the widths set here.
  function layoutTabs(root) {
    const pars = new Set();
    for (const t of root.querySelectorAll('.bv-tab')) { const par = t.closest('p,li'); if (par) pars.add(par); }
    if (root.matches && root.matches('p,li') && root.querySelector('.bv-tab')) pars.add(root);
    for (const par of pars) {
      const tabs = Array.from(par.querySelectorAll('.bv-tab'));
      const stops = stopsOf(par);
      const last = stops.length ? stops[stops.length - 1].x : 0;
      for (const t of tabs) t.style.width = '0px';
      const origin = par.getBoundingClientRect().left - (parseFloat(getComputedStyle(par).marginLeft) || 0);
      tabs.forEach((t, i) => {
        const x = t.getBoundingClientRect().left - origin;
        let stop = stops.find(s => s.x > x + 0.5);
        if (!stop) stop = { x: (Math.floor(Math.max(x, last) / kDefaultTabPx) + 1) * kDefaultTabPx, kind: 'l', leader: '' };
        let width = stop.x - x;
        if (stop.kind !== 'l') {
          const w = pieceAfter(t, tabs[i + 1], stop.kind === 'd').getBoundingClientRect().width;
          width -= stop.kind === 'c' ? w / 2 : w;
        }
        t.style.width = Math.max(0, width) + 'px';
        if (stop.leader) t.dataset.leader = kLeaders[stop.leader]; else delete t.dataset.leader;
      });
    }
  }

  class BvRichtext extends Base {
    static get progId() { return 'Richtext.Surface'; }

    connectedCallback() { this.build(); super.connectedCallback(); }

    build() {
      if (this.area) return;
      this.classList.add('bv-richtext');
      this.toolbar = document.createElement('div');
      this.toolbar.className = 'bv-rt-toolbar';
      for (const b of kButtons) {
        if (!b) { const s = document.createElement('span'); s.className = 'bv-rt-sep'; this.toolbar.appendChild(s); continue; }
        const btn = document.createElement('button');
        btn.type = 'button';
        btn.textContent = b[0];
        btn.title = b[2];
        btn.dataset.command = String(kCommands[b[1]]);
        btn.addEventListener('mousedown', e => e.preventDefault());
        btn.addEventListener('click', () => this.edit('command', kCommands[b[1]]));
        this.toolbar.appendChild(btn);
      }
      this.zoomBox = document.createElement('select');
      this.zoomBox.title = 'Zoom';
      for (const z of [50, 75, 100, 125, 150, 200]) {
        const o = document.createElement('option');
        o.value = String(z);
        o.textContent = z + '%';
        this.zoomBox.appendChild(o);
      }
      this.zoomBox.addEventListener('change', () => { if (this.control) this.control.Zoom = +this.zoomBox.value; });
      this.toolbar.appendChild(this.zoomBox);
      this.noticeBox = document.createElement('span');
      this.noticeBox.className = 'bv-rt-notice';
      this.noticeBox.setAttribute('role', 'status');
      this.toolbar.appendChild(this.noticeBox);
      this.tabKind = 0;
      this.ruler = document.createElement('div');
      this.ruler.className = 'bv-rt-ruler';
      this.scroller = document.createElement('div');
      this.scroller.className = 'bv-rt-scroller';
      this.page = document.createElement('div');
      this.page.className = 'bv-rt-page';
      this.area = document.createElement('div');
      this.area.className = 'bv-rt-area';
      this.area.contentEditable = 'true';
      this.area.spellcheck = false;
      this.page.appendChild(this.area);
      this.scroller.appendChild(this.page);
      this.append(this.toolbar, this.ruler, this.scroller);
      this.listen();
    }

    // The selection as [anchorLine, anchorColumn, line, column]; the caret where it was when
    // the selection is outside the document.
    selection() {
      const s = window.getSelection();
      const last = this.caret || [0, 0, 0, 0];
      if (this.caretPending || !s || s.rangeCount === 0) return last;
      const point = (node, offset) => {
        const line = lineElement(node);
        if (line && this.area.contains(line)) return [+line.dataset.line, columnOf(line, node, offset)];
        if (!this.area.contains(node)) return null;
        const near = nearestLine(this.area, node, offset);
        return near && [+near[0].dataset.line, near[1]];
      };
      const a = point(s.anchorNode, s.anchorOffset), f = point(s.focusNode, s.focusOffset);
      if (!a || !f) return last;
      return [a[0], a[1], f[0], f[1]];
    }

    edit(op, data) {
      if (!this.control) return false;
      const s = this.selection();
      return this.control.Edit(op, data === undefined ? '' : data, s[0], s[1], s[2], s[3]);
    }

    listen() {
      const area = this.area;
      area.addEventListener('beforeinput', e => {
        e.preventDefault();
        const t = e.inputType || '';
        const dt = e.dataTransfer;
        if (t === 'insertText' || t === 'insertReplacementText' || t === 'insertCompositionText') {
          this.edit('text', e.data || (dt ? dt.getData('text/plain') : ''));
        } else if (t === 'insertParagraph' || t === 'insertLineBreak') {
          this.edit('enter');
        } else if (t.indexOf('delete') === 0 && t.indexOf('Backward') > 0) {
          this.edit('backspace');
        } else if (t.indexOf('delete') === 0 && t.indexOf('Forward') > 0) {
          this.edit('delete');
        } else if (t === 'historyUndo') {
          this.edit('undo');
        } else if (t === 'historyRedo') {
          this.edit('redo');
        } else if (t === 'insertFromPaste' || t === 'insertFromDrop') {
          const html = dt ? dt.getData('text/html') : '';
          if (html) this.edit('html', html);
          else this.edit('paste', dt ? dt.getData('text/plain') : '');
        } else if (t === 'deleteByCut') {
          this.edit('cut');
        } else if (t === 'formatBold' || t === 'formatItalic' || t === 'formatUnderline') {
          this.edit('command', kCommands[t.substring(6).toLowerCase()]);
        }
      });
      const copy = (e, cut) => {
        if (!this.control) return;
        this.edit('caret');
        e.preventDefault();
        if (e.clipboardData) {
          e.clipboardData.setData('text/plain', this.control.SelectedText());
          e.clipboardData.setData('text/html', this.control.SelectedHtml());
        }
        this.edit('command', cut ? kCommands.cut : kCommands.copy);
      };
      area.addEventListener('copy', e => copy(e, false));
      area.addEventListener('cut', e => copy(e, true));
      area.addEventListener('paste', e => {
        e.preventDefault();
        const dt = e.clipboardData;
        const html = dt ? dt.getData('text/html') : '';
        if (html) this.edit('html', html);
        else this.edit('paste', dt ? dt.getData('text/plain') : '');
      });
      area.addEventListener('mousedown', e => {
        // While a header or footer is edited, a press in the letter's text goes back to it.
        this.pressTaken = false;
        if (this.storyMode && e.button === 0 && e.target.closest && e.target.closest('.bv-rt-body')) {
          e.preventDefault();
          this.pressTaken = true;
          this.wantFocus = true;
          this.control.Edit('body', '', 0, 0, 0, 0);
          return;
        }
        const field = e.target.closest ? e.target.closest('.bv-field') : null;
        if (!field || e.button !== 0) return;
        e.preventDefault();
        this.pressTaken = true;
        this.wantFocus = true;
        const line = lineElement(field);
        const col = columnOf(line, field.parentNode, indexIn(field));
        this.control.Edit('field', '', +line.dataset.line, col, +line.dataset.line, col);
      });
      // The browser's own history is empty (it never edits), so its keys are ours.
      area.addEventListener('keydown', e => {
        if (e.key === 'Tab' && !e.ctrlKey && !e.altKey && !e.metaKey && !e.shiftKey) {
          e.preventDefault();
          this.edit('text', '\t');
          return;
        }
        if (e.key === 'Escape' && this.storyMode) {
          e.preventDefault();
          this.wantFocus = true;
          this.control.Edit('body', '', 0, 0, 0, 0);
          return;
        }
        if (!(e.ctrlKey || e.metaKey) || e.altKey) return;
        const k = e.key.toLowerCase();
        const op = k === 'z' && !e.shiftKey ? 'undo' : (k === 'y' || (k === 'z' && e.shiftKey)) ? 'redo' : null;
        const cmd = k === 'b' ? kCommands.bold : k === 'i' ? kCommands.italic : k === 'u' ? kCommands.underline : 0;
        if (!op && !cmd) return;
        e.preventDefault();
        if (op) this.edit(op);
        else this.edit('command', cmd);
      });
      // A click moves the caret: the program follows it, and the ruler shows the paragraph's
      // indents and stops.
      area.addEventListener('mouseup', e => {
        if (e.button === 0 && !this.pressTaken) this.edit('caret');
        this.pressTaken = false;
      });
      area.addEventListener('keyup', e => {
        // Every key that only moves the caret: the program follows it.
        if (e.key && (e.key.indexOf('Arrow') === 0 || ['Home', 'End', 'PageUp', 'PageDown'].includes(e.key))) this.edit('caret');
      });
      // A double click on a header or footer edits it in place.
      area.addEventListener('dblclick', e => {
        const story = e.target.closest ? e.target.closest('.bv-rt-story') : null;
        if (!story || !this.control || story.classList.contains('bv-rt-editing')) return;
        e.preventDefault();
        this.wantFocus = true;
        this.control.Edit('story', story.dataset.section + ' ' + story.dataset.story, 0, 0, 0, 0);
      });
      area.addEventListener('contextmenu', e => {
        e.preventDefault();
        if (!this.control) return;
        this.edit('caret');
        this.control.ContextMenu(e.screenX, e.screenY);
      });
    }

    // The selection is placed after the control's call has returned: moving it (and the focus)
    // is settled with the program, which must not be waiting on the page then.
    setCaret(anchor, caret) {
      this.caret = [anchor[0], anchor[1], caret[0], caret[1]];
      this.caretPending = true;
      if (this.caretTimer) return;
      this.caretTimer = setTimeout(() => {
        this.caretTimer = 0;
        this.caretPending = false;
        const k = this.caret;
        const a = this.area.querySelector('[data-line="' + k[0] + '"]');
        const c = this.area.querySelector('[data-line="' + k[2] + '"]');
        if (!a || !c) return;
        const pa = pointOf(a, k[1]), pc = pointOf(c, k[3]);
        if (document.activeElement !== this.area && this.wantFocus) this.area.focus();
        this.wantFocus = false;
        const s = window.getSelection();
        if (s && document.activeElement === this.area) s.setBaseAndExtent(pa[0], pa[1], pc[0], pc[1]);
      }, 0);
    }

    // The page's dialog for a command's values: the control's fields (a text box, a list, or
    // several lines), OK and Cancel. OK sends the values; the control answers with the
    // dialog closed, or with a message and the dialog kept.
    showDialog(d) {
      if (this.dialog) {
        this.dialog.remove();
        this.dialog = null;
        // Back to the letter, the caret where it was (a patch that follows may move it).
        setTimeout(() => {
          if (this.dialog) return;
          this.area.focus({ preventScroll: true });
          if (this.caret) this.setCaret([this.caret[0], this.caret[1]], [this.caret[2], this.caret[3]]);
        }, 0);
      }
      if (!d) return;
      const cover = document.createElement('div');
      cover.className = 'bv-rt-dialog';
      const form = document.createElement('form');
      form.className = 'bv-rt-dialog-box';
      const title = document.createElement('div');
      title.className = 'bv-rt-dialog-title';
      title.textContent = d.title;
      form.appendChild(title);
      const inputs = [];
      d.fields.forEach((f, i) => {
        const label = document.createElement('label');
        label.textContent = f.label;
        let input;
        if (f.options && f.options.length) {
          input = document.createElement('select');
          for (const o of f.options) {
            const opt = document.createElement('option');
            opt.value = opt.textContent = o;
            input.appendChild(opt);
          }
        } else if (f.multiline) {
          input = document.createElement('textarea');
          input.rows = 3;
        } else {
          input = document.createElement('input');
          input.type = 'text';
        }
        input.value = f.value;
        input.name = 'f' + i;
        label.appendChild(input);
        form.appendChild(label);
        inputs.push(input);
      });
      const error = document.createElement('div');
      error.className = 'bv-rt-dialog-error';
      error.setAttribute('role', 'alert');
      form.appendChild(error);
      const buttons = document.createElement('div');
      buttons.className = 'bv-rt-dialog-buttons';
      const ok = document.createElement('button');
      ok.type = 'submit';
      ok.textContent = 'OK';
      const cancel = document.createElement('button');
      cancel.type = 'button';
      cancel.textContent = 'Cancel';
      buttons.append(ok, cancel);
      form.appendChild(buttons);
      const answer = values => {
        if (!this.control) return;
        this.control.Edit('dialog', [String(d.id)].concat(values).join('\x1f'), 0, 0, 0, 0);
      };
      form.addEventListener('submit', e => {
        e.preventDefault();
        answer(inputs.map(x => x.value.replace(/\x1f/g, '')));
      });
      cancel.addEventListener('click', () => { answer([]); this.showDialog(null); });
      // Escape cancels; Ctrl+Enter is OK from anywhere (Enter makes a new line in a text of
      // several lines).
      form.addEventListener('keydown', e => {
        if (e.key === 'Escape') { e.preventDefault(); answer([]); this.showDialog(null); }
        else if (e.key === 'Enter' && e.ctrlKey) { e.preventDefault(); form.requestSubmit(); }
      });
      cover.appendChild(form);
      this.appendChild(cover);
      this.dialog = cover;
      this.dialogError = error;
      this.dialogFirst = inputs[0];
      // Focus once the control's call has returned.
      setTimeout(() => { if (this.dialogFirst) { this.dialogFirst.focus(); if (this.dialogFirst.select) this.dialogFirst.select(); } }, 0);
    }

    // The ruler's handles: the first line's indent above, the other lines' and the right
    // indent below. Dragging one sets the selected paragraphs' indents (a sixteenth of an
    // inch at a time); moving the left one keeps the first line where it starts.
    placeHandles() {
      if (!this.handles || !this.indents) return;
      const z = (this.zoom || 100) / 100, px = tw => tw / 15 * z;
      const [left, first, right] = this.indents;
      const start = this.marginLeft, end = this.pageWidth - this.marginRight;
      this.handles.first.style.left = px(start + left + first) + 'px';
      this.handles.left.style.left = px(start + left) + 'px';
      this.handles.right.style.left = px(end - right) + 'px';
    }

    dragHandle(kind, e) {
      e.preventDefault();
      if (!this.indents) return;
      const z = (this.zoom || 100) / 100, x0 = e.clientX, from = this.indents.slice();
      const snap = tw => Math.round(tw / 90) * 90;
      let now = from;
      const move = ev => {
        const d = snap((ev.clientX - x0) / z * 15);
        let [left, first, right] = from;
        if (kind === 'first') first = Math.max(-left, first + d);
        else if (kind === 'left') { left = Math.max(0, left + d); first = from[0] + from[1] - left; }
        else right = Math.max(0, right - d);
        now = [left, first, right];
        this.indents = now;
        this.placeHandles();
      };
      const up = () => {
        document.removeEventListener('mousemove', move);
        document.removeEventListener('mouseup', up);
        if (now !== from) this.edit('indent', now.join(','));
      };
      document.addEventListener('mousemove', move);
      document.addEventListener('mouseup', up);
    }

    // The ruler's tab stops: the caret's paragraph's, each drawn by its kind. A press on the
    // ruler sets a stop of the kind chosen at its left end; a stop dragged along moves, dragged
    // off the ruler goes. Each is one edit of the selected paragraphs' stops.
    placeTabs() {
      if (!this.tabLayer) return;
      const z = (this.zoom || 100) / 100;
      this.tabLayer.textContent = '';
      for (const [pos, kind, leader] of this.tabs || []) {
        const m = document.createElement('div');
        m.className = 'bv-rt-tab bv-rt-tab-' + 'lcrd'[kind];
        m.textContent = kTabGlyphs[kind];
        m.title = kTabNames[kind];
        m.style.left = (this.marginLeft + pos) / 15 * z + 'px';
        m.addEventListener('mousedown', e => this.dragTab(pos, e));
        this.tabLayer.appendChild(m);
        void leader;
      }
    }

    sendTabs(list) {
      this.edit('tabs', list.map(t => t.join(':')).join(';'));
    }

    dragTab(pos, e) {
      e.preventDefault();
      e.stopPropagation();
      const z = (this.zoom || 100) / 100, x0 = e.clientX, marker = e.currentTarget;
      const box = this.ruler.getBoundingClientRect();
      let to = pos, off = false;
      const move = ev => {
        to = Math.max(90, Math.round((pos + (ev.clientX - x0) / z * 15) / 90) * 90);
        off = ev.clientY < box.top - 12 || ev.clientY > box.bottom + 12;
        marker.style.left = (this.marginLeft + to) / 15 * z + 'px';
        marker.style.opacity = off ? '0.3' : '';
      };
      const up = () => {
        document.removeEventListener('mousemove', move);
        document.removeEventListener('mouseup', up);
        const others = (this.tabs || []).filter(t => t[0] !== pos);
        if (off) this.sendTabs(others);
        else if (to !== pos && !others.some(t => t[0] === to)) {
          const moved = (this.tabs || []).find(t => t[0] === pos);
          this.sendTabs(others.concat([[to, moved[1], moved[2]]]));
        } else this.placeTabs();
      };
      document.addEventListener('mousemove', move);
      document.addEventListener('mouseup', up);
    }

    addTab(e) {
      if (e.button !== 0 || e.target !== this.scale && !e.target.classList.contains('bv-rt-tick')) return;
      e.preventDefault();
      const z = (this.zoom || 100) / 100;
      const left = this.scale.getBoundingClientRect().left;
      const pos = Math.round(((e.clientX - left) / z * 15 - this.marginLeft) / 90) * 90;
      if (pos <= 0 || pos >= this.pageWidth - this.marginLeft - this.marginRight) return;
      const list = this.tabs || [];
      if (list.some(t => t[0] === pos)) return;
      this.sendTabs(list.concat([[pos, this.tabKind, 0]]));
    }

    drawRuler() {
      const z = this.zoom / 100;
      const width = this.pageWidth / 15 * z, left = this.marginLeft / 15 * z, right = this.marginRight / 15 * z;
      let marks = '';
      for (let inch = 0; inch * 96 * z <= width; inch += 0.5) {
        const x = Math.round(inch * 96 * z);
        marks += '<span class="bv-rt-tick' + (inch % 1 ? '' : ' bv-rt-inch') + '" style="left:' + x + 'px">' +
                 (inch % 1 || inch === 0 ? '' : String(inch)) + '</span>';
      }
      this.ruler.innerHTML = '<div class="bv-rt-scale" style="width:' + width + 'px">' +
          '<div class="bv-rt-margin" style="left:0;width:' + left + 'px"></div>' +
          '<div class="bv-rt-margin" style="right:0;width:' + right + 'px"></div>' + marks + '</div>';
      const scale = this.ruler.firstChild;
      this.scale = scale;
      scale.addEventListener('mousedown', e => this.addTab(e));
      this.tabLayer = document.createElement('div');
      this.tabLayer.className = 'bv-rt-tabs';
      scale.appendChild(this.tabLayer);
      const kind = document.createElement('button');
      kind.type = 'button';
      kind.className = 'bv-rt-tabkind';
      const showKind = () => { kind.textContent = kTabGlyphs[this.tabKind]; kind.title = kTabNames[this.tabKind] + ' (a press on the ruler sets one)'; };
      showKind();
      kind.addEventListener('mousedown', e => e.preventDefault());
      kind.addEventListener('click', () => { this.tabKind = (this.tabKind + 1) % 4; showKind(); });
      this.ruler.insertBefore(kind, scale);
      this.placeTabs();
      this.handles = {};
      for (const [kind, title] of [['first', 'First Line Indent'], ['left', 'Left Indent'], ['right', 'Right Indent']]) {
        const h = document.createElement('div');
        h.className = 'bv-rt-handle bv-rt-handle-' + kind;
        h.title = title;
        h.addEventListener('mousedown', e => this.dragHandle(kind, e));
        scale.appendChild(h);
        this.handles[kind] = h;
      }
      this.placeHandles();
    }

    applyPatch(p) {
      this.build();
      if (typeof p.html === 'string') this.area.innerHTML = p.html;
      if (p.lines) {
        for (const k of Object.keys(p.lines)) {
          let old = this.area.querySelector('[data-line="' + k + '"]');
          if (!old) continue;
          if (old.tagName === 'LI') old = old.parentNode;
          const t = document.createElement('template');
          t.innerHTML = p.lines[k];
          old.replaceWith(t.content);
        }
      }
      if (typeof p.toolbar === 'boolean') this.toolbar.style.display = p.toolbar ? '' : 'none';
      if (typeof p.ruler === 'boolean') this.ruler.style.display = p.ruler ? '' : 'none';
      if (typeof p.pageWidth === 'number') {
        this.pageWidth = p.pageWidth;
        this.marginLeft = p.marginLeft;
        this.marginRight = p.marginRight;
      }
      if (typeof p.zoom === 'number') {
        this.zoom = p.zoom;
        this.zoomBox.value = String(p.zoom);
        if (![50, 75, 100, 125, 150, 200].includes(p.zoom)) this.zoomBox.selectedIndex = -1;
      }
      if (this.pageWidth && (typeof p.zoom === 'number' || typeof p.pageWidth === 'number')) {
        const z = (this.zoom || 100) / 100;
        this.page.style.width = (this.pageWidth - this.marginLeft - this.marginRight) / 15 + 'px';
        this.page.style.padding = '24px ' + this.marginRight / 15 + 'px 24px ' + this.marginLeft / 15 + 'px';
        this.page.style.zoom = String(z);
        this.drawRuler();
      }
      if (typeof p.grid === 'boolean') this.area.classList.toggle('bv-rt-grid', p.grid);
      if (Array.isArray(p.indents)) {
        this.indents = p.indents;
        this.placeHandles();
      }
      if (Array.isArray(p.tabs)) {
        this.tabs = p.tabs;
        this.placeTabs();
      }
      if (typeof p.story === 'boolean') {
        this.storyMode = p.story;
        this.area.classList.toggle('bv-rt-story-mode', p.story);
      }
      if (typeof p.notice === 'string') {
        this.noticeBox.textContent = p.notice;
        clearTimeout(this.noticeTimer);
        this.noticeTimer = setTimeout(() => { this.noticeBox.textContent = ''; }, 5000);
      }
      if (typeof p.html === 'string') layoutTabs(this.area);
      else if (p.lines) for (const k of Object.keys(p.lines)) {
        const line = this.area.querySelector('[data-line="' + k + '"]');
        if (line) layoutTabs(line);
      }
      if (p.dialog !== undefined) this.showDialog(p.dialog);
      if (typeof p.dialogError === 'string' && this.dialogError) {
        this.dialogError.textContent = p.dialogError;
        setTimeout(() => { if (this.dialogFirst) this.dialogFirst.focus(); }, 0);
      }
      if (p.caret && p.anchor) this.setCaret(p.anchor, p.caret);
      for (const b of this.toolbar.querySelectorAll('button')) {
        if (b.dataset.command === '1' && typeof p.undo === 'boolean') b.disabled = !p.undo;
        if (b.dataset.command === '2' && typeof p.redo === 'boolean') b.disabled = !p.redo;
        // A button whose command does nothing where the caret is (a page break in a header).
        if (p.available && typeof p.available[b.dataset.command] === 'boolean') b.disabled = !p.available[b.dataset.command];
        // Bold, italic and underline as typing at the caret would give them.
        if (p.pressed && typeof p.pressed[b.dataset.command] === 'boolean') {
          b.classList.toggle('bv-rt-pressed', p.pressed[b.dataset.command]);
          b.setAttribute('aria-pressed', String(p.pressed[b.dataset.command]));
        }
      }
      this.dispatchEvent(new CustomEvent('bvpatch', { detail: p }));
    }
  }

  customElements.define('bv-richtext', BvRichtext);
  window.BvRichtextColumns = { columnOf, pointOf, layoutTabs };
})();
