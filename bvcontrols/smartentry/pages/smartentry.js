// The smart entry control's page element <bv-smartentry>: draws the control's grid as a table
// (a batch of gifts is a few hundred rows at most, so every row is drawn), asks the control for
// the rows and their cells' texts, styles and locks, and opens an editor over the cell the user
// clicks: a text box, a drop-down list of the column's items, or an editable drop-down. A cell
// with a find button reports the press. Committed values, moves of the current cell, keys and
// heading clicks go to the control, which decides everything.
(function () {
  'use strict';
  const Base = window.BvPageControl;
  if (!Base || customElements.get('bv-smartentry')) return;

  class BvSmartEntry extends Base {
    static get progId() { return 'BVCONTROLS.SmartEntry'; }
    notify(name, a, b, c) { if (this.control) return this.control.EntryNotify(name, a, b, c); }
    applyPatch(p) {
      if (p.entry) this.entry = p.entry;
      if (p.model) this.model = p.model;
      if (!this.queued) {
        this.queued = true;
        requestAnimationFrame(() => { this.queued = false; this.draw(); });
      }
    }
    look(style, part) {
      const styles = (this.model && this.model.styles) || {};
      return styles['style.' + String(style || 'normal').toLowerCase() + '.' + part];
    }
    draw() {
      const m = this.model, e = this.entry;
      if (!m || !this.control) return;
      if (this.editor && document.activeElement === this.editor) return;  // not while the user types
      if (!this.hasAttribute('tabindex')) this.tabIndex = 0;
      if (!this.keyed) {
        this.keyed = true;
        this.addEventListener('keydown', ev => { if (ev.target === this) this.control.GridNotify('keydown', ev.keyCode, this.shift(ev)); });
      }
      const cols = m.columns.map((c, i) => Object.assign({ index: i }, c, e && e.columns[i] ? e.columns[i] : {}));
      let rows = [];
      for (let first = 0; first < m.rows; first += 1000) {  // the control answers at most 1000 at a time
        rows = rows.concat(JSON.parse(this.control.GetEntryRows(first, Math.min(1000, m.rows - first))).rows);
      }
      this.rowsShown = rows;
      this.cols = cols;
      const table = document.createElement('table');
      table.className = 'bv-se-table';
      const headingBack = this.look('heading', 'back');
      if (headingBack) this.style.setProperty('--bv-se-heading-back', headingBack);
      if (m.heading) {
        const tr = document.createElement('tr');
        for (const c of cols) {
          if (c.hidden) continue;
          const th = document.createElement('th');
          th.style.width = th.style.maxWidth = c.width + 'px';
          th.textContent = c.caption;
          if (c.sort) th.classList.add(c.sort === 2 ? 'bv-desc' : 'bv-asc');
          th.addEventListener('click', () => this.notify('sort', c.index));
          th.addEventListener('contextmenu', ev => { ev.preventDefault(); this.notify('hide', c.index); });
          tr.appendChild(th);
        }
        table.appendChild(tr);
      }
      const offset = m.heading ? 1 : 0;
      rows.forEach((r, vi) => {
        const tr = document.createElement('tr');
        tr.style.height = m.rowHeight + 'px';
        r.c.forEach((cell, ci) => {
          const c = cols[ci];
          if (!cell || c.hidden) return;
          const td = document.createElement('td');
          td.style.width = td.style.maxWidth = c.width + 'px';
          td.dataset.pos = vi + offset;
          td.dataset.col = ci;
          const back = this.look(cell.s, 'back'), fore = this.look(cell.s, 'fore');
          if (back) td.style.background = back;
          if (fore) td.style.color = fore;
          if (cell.r) td.classList.add('bv-se-readonly');
          if (cell.tip) td.title = cell.tip;
          if (vi === m.current && ci === this.currentCol) td.classList.add('bv-se-current');
          if (c.button === 2) {
            const b = document.createElement('span');
            b.className = 'bv-se-button';
            b.textContent = '\u2026';
            b.addEventListener('mousedown', ev => { ev.stopPropagation(); ev.preventDefault(); this.notify('button', vi + offset, ci); });
            td.appendChild(b);
          }
          td.appendChild(document.createTextNode(cell.t));
          td.addEventListener('mousedown', ev => this.press(ev, td, r, cell, c, vi + offset, ci));
          tr.appendChild(td);
        });
        table.appendChild(tr);
      });
      this.textContent = '';
      this.appendChild(table);
    }
    shift(ev) { return (ev.shiftKey ? 1 : 0) | (ev.ctrlKey ? 2 : 0) | (ev.altKey ? 4 : 0); }
    press(ev, td, row, cell, col, pos, ci) {
      const rect = this.getBoundingClientRect();
      const button = ev.button === 2 ? 2 : ev.button === 1 ? 4 : 1;
      this.control.GridNotify('mousedown', button, this.shift(ev), Math.round(ev.clientX - rect.left),
                              Math.round(ev.clientY - rect.top), 3, pos, col.key);
      // The model's current row counts data rows from 0; positions count the heading row.
      if (this.currentCol !== ci || !this.model || this.model.current + (this.model.heading ? 1 : 0) !== pos) {
        this.currentCol = ci;
        this.notify('cell', pos, ci);
      }
      if (!cell.r && button === 1) { ev.preventDefault(); this.edit(td, cell, col, pos, ci); }
    }
    edit(td, cell, col, pos, ci) {
      let ed;
      if (col.editor === 4 && col.items.length) {
        ed = document.createElement('select');
        for (const [v, t] of col.items) { const o = document.createElement('option'); o.value = v; o.textContent = t; ed.appendChild(o); }
        ed.value = cell.v;
        ed.size = Math.min(col.items.length, 7);
      } else {
        ed = document.createElement('input');
        ed.value = cell.v;
        if (col.maxLength > 0) ed.maxLength = col.maxLength;
        if (col.editor === 3 && col.items.length) {
          const list = document.createElement('datalist');
          list.id = this.id + '_list' + ci;
          for (const [v] of col.items) { const o = document.createElement('option'); o.value = v; list.appendChild(o); }
          td.appendChild(list);
          ed.setAttribute('list', list.id);
        }
      }
      ed.className = 'bv-se-editor';
      this.editor = ed;
      this.notify('editstart');
      let done = false;
      const commit = () => {
        if (done) return;
        done = true;
        this.editor = null;
        if (String(ed.value) !== String(cell.v)) this.notify('commit', pos, ci, ed.value);
        else this.draw();
      };
      ed.addEventListener('keydown', ev => {
        ev.stopPropagation();
        this.notify('keydownedit', ev.keyCode, this.shift(ev));
        if (ev.keyCode === 13 || ev.keyCode === 9) { ev.preventDefault(); commit(); this.focus(); }
        if (ev.keyCode === 27) { done = true; this.editor = null; this.draw(); this.focus(); }
      });
      ed.addEventListener('keypress', ev => { ev.stopPropagation(); this.notify('keypressedit', ev.charCode || ev.keyCode); });
      ed.addEventListener('change', () => { if (ed.tagName === 'SELECT') commit(); });
      ed.addEventListener('blur', commit);
      td.appendChild(ed);
      setTimeout(() => ed.focus(), 0);
    }
  }

  customElements.define('bv-smartentry', BvSmartEntry);
})();
