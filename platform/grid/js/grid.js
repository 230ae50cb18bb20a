// The grid renderer: draws a grid model in an element with virtual scrolling. It keeps only
// the rows in view (and a margin), asks the control for them through fetch(first, count),
// and reports gestures with the grid area, the position and the column key under them.
(function () {
  'use strict';
  if (window.BvGridView) return;
  const MARGIN = 8;
  const MOST = 400;  // rows drawn at once, whatever the element's height says
  const ROOM = 5;    // pixels a grown row has beyond its tallest content
  const CHUNK = 200; // rows measured at a time out of view

  // The heights of rows that are not all one height, in pixels: a Fenwick tree, so the offset of
  // a row and the row at an offset take log n steps whatever the length of the list.
  class BvRowHeights {
    constructor(n, base) {
      this.n = n;
      this.h = new Float64Array(n).fill(base);
      this.t = new Float64Array(n + 1);
      this.total = n * base;
      for (let i = 1; i <= n; i++) {
        this.t[i] += base;
        const j = i + (i & -i);
        if (j <= n) this.t[j] += this.t[i];
      }
      this.step = 1;
      while (this.step * 2 <= n) this.step *= 2;
    }
    get(i) { return this.h[i]; }
    set(i, v) {
      const d = v - this.h[i];
      if (!d) return;
      this.h[i] = v;
      this.total += d;
      for (let k = i + 1; k <= this.n; k += k & -k) this.t[k] += d;
    }
    // The sum of the heights of rows 0 .. i - 1.
    offset(i) { let s = 0; for (let k = i; k > 0; k -= k & -k) s += this.t[k]; return s; }
    // The row that covers offset y (the last one past the end).
    at(y) {
      let pos = 0;
      for (let step = this.step; step; step >>= 1) {
        const next = pos + step;
        if (next <= this.n && this.t[next] <= y) { pos = next; y -= this.t[next]; }
      }
      return Math.max(0, Math.min(pos, this.n - 1));
    }
  }

  class BvGridView {
    constructor(host, fetch, notify) {
      this.host = host;
      this.fetch = fetch;
      this.notify = notify;
      this.model = null;
      this.cache = new Map();
      this.version = -1;
      this.lastView = '';
      host.classList.add('bv-grid');
      if (!host.hasAttribute('tabindex')) host.tabIndex = 0;
      this.groupBox = this.div('bv-grid-groupbox', host);
      // A heading dragged onto the group box asks the control to group by its column.
      this.groupBox.addEventListener('dragover', e => e.preventDefault());
      this.groupBox.addEventListener('drop', e => {
        e.preventDefault();
        const key = e.dataTransfer.getData('text/x-bv-column');
        if (key) this.notify('groupby', key);
      });
      this.head = this.div('bv-grid-head', host);
      this.body = this.div('bv-grid-body', host);
      this.spacer = this.div('bv-grid-spacer', this.body);
      this.layer = this.div('bv-grid-rows', this.spacer);
      this.body.addEventListener('scroll', () => this.schedule(true));
      this.head.addEventListener('click', e => this.headClick(e));
      this.head.addEventListener('mousedown', e => this.headPress(e));
      this.body.addEventListener('mousedown', e => this.press('mousedown', e));
      this.body.addEventListener('mouseup', e => this.press('mouseup', e));
      this.body.addEventListener('dblclick', e => { const h = this.hit(e); this.notify('dblclick', h.area, h.pos, h.key); });
      this.body.addEventListener('contextmenu', e => e.preventDefault());
      host.addEventListener('keydown', e => this.notify('keydown', e.keyCode, (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0)));
      if (window.ResizeObserver) new ResizeObserver(() => this.schedule(false)).observe(this.body);
    }
    div(cls, parent) { const d = document.createElement('div'); d.className = cls; parent.appendChild(d); return d; }
    apply(model) {
      const m = model;
      if (m.version !== this.version) { this.cache.clear(); this.version = m.version; }
      this.model = m;
      this.host.classList.toggle('bv-grid-disabled', !m.enabled);
      this.host.classList.toggle('bv-grid-wrap', !!m.wrap);
      this.host.classList.toggle('bv-grid-nested', m.levels > 1);
      this.groupBox.textContent = m.groupBox || '';
      this.groupBox.style.display = m.groupBox ? '' : 'none';
      for (const [k, v] of Object.entries(m.styles || {})) {
        if (/^style\.[a-z0-9]+\.[a-z-]+$/.test(k)) this.host.style.setProperty('--bv-' + k.slice(6).replace('.', '-'), v);
      }
      this.drawHead();
      this.layOutHeights();
      this.spacer.style.height = this.extent() + 'px';
      if (!this.hs) {
        const wantTop = m.top * m.rowHeight;
        if (Math.abs(this.body.scrollTop - wantTop) >= m.rowHeight) this.body.scrollTop = wantTop;
      } else if (m.rows > 0) {
        const top = Math.max(0, Math.min(m.top, m.rows - 1));
        if (this.hs.at(this.body.scrollTop) !== top) this.body.scrollTop = this.hs.offset(top);
      }
      this.draw();
    }
    // Rows of one height keep nothing. Otherwise every row's height is kept: those set by hand
    // as given, and rows that grow (their columns' `grow`) or are fitted (`fit`, every shown
    // cell) measured: the rows drawn at once, the others a chunk at a time in the background.
    // Anything a row's layout depends on measures them all anew.
    layOutHeights() {
      const m = this.model;
      const key = [m.version, m.rows, m.rowHeight, m.wrap, JSON.stringify(m.fit || null), JSON.stringify(m.heights || null),
        m.columns.map(c => (c.hidden ? '-' : c.width) + (c.grow ? 'g' : '')).join(' ')].join('|');
      if (key === this.heightsKey) return;
      this.heightsKey = key;
      this.growCols = [];
      this.shownCols = [];
      m.columns.forEach((c, i) => {
        if (c.hidden) return;
        this.shownCols.push(i);
        if (c.grow) this.growCols.push(i);
      });
      this.measuring = this.growCols.length > 0 || !!m.fit;
      if (!this.measuring && !(m.heights && m.heights.length)) { this.hs = null; return; }
      this.hs = new BvRowHeights(m.rows, m.rowHeight);
      this.measured = new Uint8Array(m.rows);
      for (const [i, h] of m.heights || []) if (i < m.rows) { this.hs.set(i, h); this.measured[i] = 1; }
      this.measureAt = 0;
      if (this.measuring) this.measureLater();
    }
    extent() { return this.hs ? this.hs.total : this.model.rows * this.model.rowHeight; }
    offsetOf(i) { return this.hs ? this.hs.offset(i) : i * this.model.rowHeight; }
    heightOf(i) { return this.hs ? this.hs.get(i) : this.model.rowHeight; }
    // Lays the counted cells of the rows ([view row, window row]) out in a hidden box at their
    // columns' widths, and gives each row the height its tallest content needs and some room.
    // A row that grows takes that height, lower than the default too; a row fitted to every
    // shown cell of plain columns is never lower than the default. A row with nothing to
    // measure (empty cells) and group rows keep the default.
    measureRows(list) {
      const m = this.model;
      if (!this.probe) this.probe = this.div('bv-grid-probe', this.body);
      const cells = [];
      const frag = document.createDocumentFragment();
      for (const [i, r] of list) {
        this.measured[i] = 1;
        if (!r || r.g !== undefined) continue;
        const fitted = m.fit && i >= m.fit[0] && i <= m.fit[1];
        for (const ci of fitted ? this.shownCols : this.growCols) {
          const cell = this.cell(m.columns[ci], r.c[ci]);
          if (!cell.firstChild) continue;  // empty: no line to give the row a height
          frag.appendChild(cell);
          cells.push([i, cell]);
        }
      }
      this.probe.replaceChildren(frag);
      const tall = new Map();
      if (cells.length) {
        const st = getComputedStyle(cells[0][1]);
        const pad = (parseFloat(st.paddingTop) || 0) + (parseFloat(st.paddingBottom) || 0);
        for (const [i, cell] of cells) {
          const need = Math.ceil(cell.getBoundingClientRect().height - pad) + ROOM;
          if (need > (tall.get(i) || 0)) tall.set(i, need);
        }
      }
      this.probe.replaceChildren();
      const least = this.growCols.length ? 0 : m.rowHeight;
      for (const [i] of list) this.hs.set(i, Math.max(least, tall.get(i) || 0) || m.rowHeight);
    }
    // The control keeps what the page measured (its rows' heights), for view rows a .. b - 1.
    report(a, b) {
      const hs = [];
      for (let i = a; i < b; i++) hs.push(this.hs.get(i));
      this.notify('heights', this.model.version, a, hs.join(','));
    }
    // After rows above it changed height, the row at the top stays where it was in view.
    keepTop(top, before) {
      this.spacer.style.height = this.hs.total + 'px';
      const after = this.hs.offset(top);
      if (after !== before) this.body.scrollTop += after - before;
    }
    measureLater() {
      if (this.measureQueued) return;
      this.measureQueued = true;
      setTimeout(() => { this.measureQueued = false; this.measureChunk(); }, 0);
    }
    // The next rows not yet measured (one window, not kept in the cache), then the next, until
    // every row is: the scroll bar then spans every row at its own height.
    measureChunk() {
      const m = this.model;
      if (!m || !this.measuring || !this.hs) return;
      const n = m.rows;
      let a = this.measureAt;
      while (a < n && this.measured[a]) a++;
      this.measureAt = a;
      if (a >= n) return;
      let b = a;
      while (b < n && b - a < CHUNK && !this.measured[b]) b++;
      const w = JSON.parse(this.fetch(a, b - a));
      if (w.version !== m.version) return;  // new rows are on their way; they are measured anew
      const list = [];
      for (let i = a; i < b; i++) list.push([i, w.rows[i - a]]);
      const top = this.hs.at(this.body.scrollTop), before = this.hs.offset(top);
      this.measureRows(list);
      this.report(a, b);
      this.keepTop(top, before);
      this.measureLater();
    }
    // Measures the rows about to be drawn (first .. first + count - 1) that are not yet, the
    // row at the top holding its place.
    measureDrawn(first, count, top) {
      if (!this.measuring) return;
      const list = [];
      for (let i = first; i < Math.min(this.model.rows, first + count); i++)
        if (!this.measured[i] && this.cache.has(i)) list.push([i, this.cache.get(i)]);
      if (!list.length) return;
      const before = this.hs.offset(top);
      this.measureRows(list);
      this.report(list[0][0], list[list.length - 1][0] + 1);
      this.keepTop(top, before);
    }
    cell(c, v) {
      const cell = document.createElement('div');
      cell.className = 'bv-grid-cell' + (c.align === 3 ? ' bv-right' : '') + (c.hand ? ' bv-hand' : '') + (c.grow ? ' bv-grow' : '');
      cell.style.width = c.width + 'px';
      cell.dataset.key = c.key;
      if (v && typeof v === 'object') { cell.innerHTML = v.h; cell.classList.add('bv-markup'); }
      else cell.textContent = v == null ? '' : v;
      return cell;
    }
    drawHead() {
      const m = this.model;
      this.head.style.display = m.heading ? '' : 'none';
      this.head.style.height = m.headingHeight + 'px';
      this.head.textContent = '';
      m.columns.forEach((c, i) => {
        if (c.hidden) return;
        const h = this.div('bv-grid-hcell', this.head);
        h.style.width = c.width + 'px';
        h.dataset.col = i;
        h.textContent = c.caption;
        h.draggable = true;
        h.addEventListener('dragstart', e => e.dataTransfer.setData('text/x-bv-column', c.key));
        if (c.align === 3) h.classList.add('bv-right');
        if (c.sort) h.classList.add(c.sort === 2 ? 'bv-desc' : 'bv-asc');
      });
    }
    schedule(scrolled) {
      if (this.pending) return;
      this.pending = true;
      requestAnimationFrame(() => { this.pending = false; this.draw(scrolled); });
    }
    rows(first, count) {
      const m = this.model;
      const last = Math.min(m.rows, first + count);
      let a = first;
      while (a < last && this.cache.has(a)) a++;
      let b = last;
      while (b > a && this.cache.has(b - 1)) b--;
      if (a < b) {
        const w = JSON.parse(this.fetch(a, b - a));
        if (w.version === m.version) w.rows.forEach((r, i) => this.cache.set(w.first + i, r));
      }
      if (this.cache.size > 4000) {
        for (const k of this.cache.keys()) if (k < first - 500 || k > last + 500) this.cache.delete(k);
      }
    }
    draw(scrolled) {
      const m = this.model;
      if (!m) return;
      const rh = m.rowHeight;
      const height = this.body.clientHeight || 300;
      // Rows of one height: as many as fit at that height cover the view.
      const most = Math.min(MOST, Math.max(1, Math.ceil(height / rh)));
      let top = this.hs ? this.hs.at(this.body.scrollTop) : Math.floor(this.body.scrollTop / rh);
      const first = Math.max(0, top - MARGIN);
      let count = most + 2 * MARGIN;
      this.rows(first, count);
      let visible = most;
      if (this.hs) {
        // Rows may be lower than the default: draw as many as it takes to fill the view at
        // their heights (measured as they come), and a margin below them.
        for (;;) {
          this.measureDrawn(first, count, top);
          const scrollTop = this.body.scrollTop;
          top = this.hs.at(scrollTop);
          let k = top;
          for (let y = this.hs.offset(top); k < m.rows && y < scrollTop + height && k - top < MOST; k++) y += this.hs.get(k);
          visible = Math.max(1, k - top);
          const need = Math.min(m.rows, k + MARGIN) - first;
          if (need <= count || first + count >= m.rows || count >= MOST + 2 * MARGIN) break;
          count = Math.min(MOST + 2 * MARGIN, need);
          this.rows(first, count);
        }
      }
      const sel = new Set(m.selected);
      const frag = document.createDocumentFragment();
      const last = Math.min(m.rows, first + count);
      const y0 = this.offsetOf(first);
      for (let i = first, y = 0; i < last; y += this.heightOf(i), i++) {
        const r = this.cache.get(i);
        const row = document.createElement('div');
        row.dataset.pos = i;
        row.style.top = y + 'px';
        row.style.height = this.heightOf(i) + 'px';
        if (!r) { row.className = 'bv-grid-row'; frag.appendChild(row); continue; }
        if (r.g !== undefined) {
          // A group heading (or footer, r.f): its caption indented by level, a toggle, and
          // the texts its owner shows under the columns (totals).
          row.className = 'bv-grid-grouprow bv-l' + r.l + (r.f ? ' bv-footer' : '');
          if (!r.f) {
            const cap = document.createElement('span');
            cap.className = 'bv-grid-groupcap';
            cap.style.paddingLeft = ((r.l - 1) * 14) + 'px';
            const t = document.createElement('span');
            t.className = 'bv-grid-toggle';
            t.textContent = r.x === 0 ? '\u25B8 ' : '\u25BE ';
            cap.appendChild(t);
            cap.appendChild(document.createTextNode(r.g));
            row.appendChild(cap);
          }
          if (r.c) {
            let left = 0;
            m.columns.forEach((c, ci) => {
              if (c.hidden) return;
              const v = r.c[ci];
              const text = v && typeof v === 'object' ? v.t : v;
              const align = v && typeof v === 'object' ? v.a : c.align;
              if (text) {
                const cell = document.createElement('div');
                cell.className = 'bv-grid-total' + (align === 3 ? ' bv-right' : align === 2 ? ' bv-center' : '');
                cell.style.left = left + 'px';
                cell.style.width = c.width + 'px';
                cell.dataset.key = c.key;
                cell.textContent = text;
                row.appendChild(cell);
              }
              left += c.width;
            });
          }
        } else {
          row.className = 'bv-grid-row' + (sel.has(i) ? ' bv-sel' : '') + (i === m.current ? ' bv-cur' : '');
          m.columns.forEach((c, ci) => { if (!c.hidden) row.appendChild(this.cell(c, r.c[ci])); });
        }
        frag.appendChild(row);
      }
      this.layer.style.transform = 'translateY(' + y0 + 'px)';
      this.layer.replaceChildren(frag);
      const view = (top + (m.heading ? 1 : 0)) + ':' + visible;
      if (view !== this.lastView) {
        this.lastView = view;
        this.notify(scrolled ? 'scroll' : 'view', top + (m.heading ? 1 : 0), visible);
      }
      if (m.rows > 0 && !this.host.dataset.painted) {
        this.host.dataset.painted = String(performance.now());
        this.host.dispatchEvent(new CustomEvent('bvgridpainted'));
      }
    }
    hit(e) {
      const m = this.model;
      const row = e.target.closest && e.target.closest('[data-pos]');
      const cell = e.target.closest && e.target.closest('.bv-grid-cell');
      const rect = this.body.getBoundingClientRect();
      const x = Math.round(e.clientX - rect.left), y = Math.round(e.clientY - rect.top);
      if (!m || !row) return { area: 6, pos: -1, key: '', x, y };
      const pos = Number(row.dataset.pos) + (m.heading ? 1 : 0);
      if (row.classList.contains('bv-grid-grouprow')) return { area: 2, pos, key: '', x, y };
      return { area: cell ? 3 : 6, pos, key: cell ? cell.dataset.key : '', x, y };
    }
    press(kind, e) {
      const h = this.hit(e);
      if (kind === 'mousedown' && h.area === 2 && e.button === 0 && e.target.classList.contains('bv-grid-toggle')) {
        this.notify('expand', h.pos);
        return;
      }
      const button = e.button === 2 ? 2 : e.button === 1 ? 4 : 1;
      const shift = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0);
      this.host.focus();
      this.notify(kind, button, shift, h.x, h.y, h.area, h.pos, h.key);
    }
    headPress(e) {
      const h = e.target.closest('.bv-grid-hcell');
      if (!h) return;
      const r = h.getBoundingClientRect();
      if (e.clientX < r.right - 5) return;
      e.preventDefault();
      const col = this.model.columns[Number(h.dataset.col)];
      const start = e.clientX, width = r.width;
      this.resizing = true;
      const move = ev => { h.style.width = Math.max(8, width + ev.clientX - start) + 'px'; };
      const up = ev => {
        document.removeEventListener('mousemove', move, true);
        document.removeEventListener('mouseup', up, true);
        setTimeout(() => { this.resizing = false; }, 0);
        // The rows take the new width at once (and rows that grow are measured again).
        col.width = Math.round(Math.max(8, width + ev.clientX - start));
        this.layOutHeights();
        this.spacer.style.height = this.extent() + 'px';
        this.draw();
        this.notify('colwidth', col.key, col.width * 15);
      };
      document.addEventListener('mousemove', move, true);
      document.addEventListener('mouseup', up, true);
    }
    headClick(e) {
      if (this.resizing) return;
      const h = e.target.closest('.bv-grid-hcell');
      if (h) this.notify('headclick', Number(h.dataset.col));
    }
  }
  window.BvGridView = BvGridView;

  // The page element of a control that shows a grid: draws the control's grid model with a
  // BvGridView and asks the control for the rows it shows (GetRows) and hands it the
  // gestures (GridNotify). Defined when the page-control script came first.
  if (window.BvPageControl && !window.BvGridElement) {
    class BvGridElement extends window.BvPageControl {
      ensureView() {
        if (this.view) return this.view;
        this.style.display = this.style.display || 'flex';
        const host = document.createElement('div');
        host.style.flex = '1';
        host.style.minHeight = '0';
        host.style.display = 'flex';
        this.style.flexDirection = 'column';
        this.appendChild(host);
        this.view = new BvGridView(host,
          (first, count) => this.control.GetRows(first, count),
          (name, ...args) => { if (this.control) this.control.GridNotify(name, ...args); });
        return this.view;
      }
      applyPatch(p) {
        if (p.border) {
          this.style.boxSizing = 'border-box';
          this.style.padding = p.border.size + 'px';
          this.style.background = p.border.color;
        }
        if (p.model) {
          const view = this.ensureView();
          // Drawn on the next frame: the renderer then asks for its rows outside this call.
          this.pendingModel = p.model;
          if (!this.modelQueued) {
            this.modelQueued = true;
            requestAnimationFrame(() => { this.modelQueued = false; view.apply(this.pendingModel); });
          }
        }
        this.dispatchEvent(new CustomEvent('bvpatch', { detail: p }));
      }
    }
    window.BvGridElement = BvGridElement;
  }
})();
