// The grid renderer: draws a grid model in an element with virtual scrolling. It keeps only
// the rows in view (and a margin), asks the control for them through fetch(first, count),
// and reports gestures with the grid area, the position and the column key under them.
(function () {
  'use strict';
  if (window.BvGridView) return;
  const MARGIN = 8;
  const MOST = 400;  // rows drawn at once, whatever the element's height says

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
      this.spacer.style.height = (m.rows * m.rowHeight) + 'px';
      const wantTop = m.top * m.rowHeight;
      if (Math.abs(this.body.scrollTop - wantTop) >= m.rowHeight) this.body.scrollTop = wantTop;
      this.draw();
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
      const top = Math.floor(this.body.scrollTop / rh);
      const visible = Math.min(MOST, Math.max(1, Math.ceil(height / rh)));
      const first = Math.max(0, top - MARGIN);
      const count = visible + 2 * MARGIN;
      this.rows(first, count);
      const sel = new Set(m.selected);
      const frag = document.createDocumentFragment();
      const last = Math.min(m.rows, first + count);
      for (let i = first; i < last; i++) {
        const r = this.cache.get(i);
        const row = document.createElement('div');
        row.dataset.pos = i;
        row.style.top = ((i - first) * rh) + 'px';
        row.style.height = rh + 'px';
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
          m.columns.forEach((c, ci) => {
            if (c.hidden) return;
            const cell = document.createElement('div');
            cell.className = 'bv-grid-cell' + (c.align === 3 ? ' bv-right' : '') + (c.hand ? ' bv-hand' : '');
            cell.style.width = c.width + 'px';
            cell.dataset.key = c.key;
            const v = r.c[ci];
            if (v && typeof v === 'object') { cell.innerHTML = v.h; cell.classList.add('bv-markup'); }
            else cell.textContent = v == null ? '' : v;
            row.appendChild(cell);
          });
        }
        frag.appendChild(row);
      }
      this.layer.style.transform = 'translateY(' + (first * rh) + 'px)';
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
        this.notify('colwidth', col.key, Math.round(Math.max(8, width + ev.clientX - start) * 15));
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
