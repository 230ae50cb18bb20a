// The smart entry control's page element <bv-smartentry>: draws the control's grid as a table
// (a batch of gifts is a few hundred rows at most, so every row is drawn), asks the control for
// the rows and their cells' texts, styles and locks, and opens an editor over the cell the user
// clicks or reaches from the keyboard: a text box, a drop-down list of the column's items, or an
// editable drop-down. Tab and Shift+Tab commit the cell and open the next or previous cell that
// takes typing (the control says which); Enter commits and stays; typing on the grid itself
// opens the current cell over what it held. A cell with a find button reports the press.
// Committed values, moves of the current cell, keys and heading clicks go to the control,
// which decides everything.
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
      // Never under an open editor: what the user is typing would go with the old table.
      // Closing the editor draws again.
      if (this.editor) return;
      if (!this.hasAttribute('tabindex')) this.tabIndex = 0;
      if (!this.keyed) {
        this.keyed = true;
        this.addEventListener('keydown', ev => { if (ev.target === this) this.gridKey(ev); });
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
    offset() { return this.model && this.model.heading ? 1 : 0; }
    // The current cell's position (counting the heading row) and column; before the user has
    // been in a cell, the first cell of the current row that takes typing (`fresh`). Null when
    // the grid has no such cell.
    current() {
      if (this.currentPos !== undefined && this.currentCol !== undefined) return { pos: this.currentPos, col: this.currentCol };
      const n = this.model && this.model.current >= 0 ? this.control.NextEntryCell(this.model.current + this.offset(), -1, 1) : '';
      return n ? Object.assign(JSON.parse(n), { fresh: true }) : null;
    }
    // A key on the grid itself (no editor open): Tab and Shift+Tab open the next or previous
    // cell, Enter and F2 open the current one, a typed character opens it and goes into it.
    gridKey(ev) {
      this.control.GridNotify('keydown', ev.keyCode, this.shift(ev));
      const at = this.current();
      if (!at) return;
      if (ev.keyCode === 9) {
        if (at.fresh ? this.open(at.pos, at.col, true) : this.step(at.pos, at.col, ev.shiftKey)) ev.preventDefault();
      } else if (ev.keyCode === 13 || ev.keyCode === 113) {
        ev.preventDefault();
        this.open(at.pos, at.col, false);
      } else if (ev.key && ev.key.length === 1 && !ev.ctrlKey && !ev.altKey && !ev.metaKey) {
        // The editor takes focus now, so the character's own input lands in it, over the text.
        this.open(at.pos, at.col, true);
      }
    }
    // The cell `pos`, `ci` made current (the control told when it moved) and its editor opened
    // when it takes typing; `overwrite` selects its text. False when the table has no such cell.
    open(pos, ci, overwrite) {
      this.makeCurrent(pos, ci);
      return this.editAt(pos, ci, overwrite);
    }
    editAt(pos, ci, overwrite) {
      const row = this.rowsShown && this.rowsShown[pos - this.offset()], cell = row && row.c[ci];
      const td = this.querySelector('td[data-pos="' + pos + '"][data-col="' + ci + '"]');
      if (!td || !cell) return false;
      if (!cell.r) this.edit(td, cell, this.cols[ci], pos, ci, overwrite);
      return true;
    }
    makeCurrent(pos, ci) {
      // The model's current row counts data rows from 0; positions count the heading row.
      const moved = this.currentCol !== ci || !this.model || this.model.current + this.offset() !== pos;
      this.currentPos = pos;
      this.currentCol = ci;
      if (moved) this.notify('cell', pos, ci);
    }
    // Tab (or Shift+Tab, `back`) from the cell `pos`, `ci`: the table drawn afresh (the cell left
    // shows what it took) and the next cell opened. False at the grid's end.
    step(pos, ci, back) {
      const next = this.control.NextEntryCell(pos, ci, back ? -1 : 1);
      if (!next) return false;
      const to = JSON.parse(next);
      this.makeCurrent(to.pos, to.col);
      this.draw();
      return this.editAt(to.pos, to.col, true);
    }
    press(ev, td, row, cell, col, pos, ci) {
      const rect = this.getBoundingClientRect();
      const button = ev.button === 2 ? 2 : ev.button === 1 ? 4 : 1;
      this.control.GridNotify('mousedown', button, this.shift(ev), Math.round(ev.clientX - rect.left),
                              Math.round(ev.clientY - rect.top), 3, pos, col.key);
      this.makeCurrent(pos, ci);
      if (!cell.r && button === 1) { ev.preventDefault(); this.edit(td, cell, col, pos, ci, false); }
    }
    edit(td, cell, col, pos, ci, overwrite) {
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
      let done = false, picked = false;
      const commit = () => {
        if (done) return;
        done = true;
        if (this.editor === ed) this.editor = null;
        // A list with nothing chosen (typed letters that begin none of its items) keeps the value.
        const value = ed.tagName === 'SELECT' && ed.selectedIndex < 0 ? cell.v : ed.value;
        if (String(value) !== String(cell.v)) this.notify('commit', pos, ci, value);
        else this.draw();
      };
      ed.addEventListener('keydown', ev => {
        ev.stopPropagation();
        this.notify('keydownedit', ev.keyCode, this.shift(ev));
        if (ev.keyCode === 9) {
          // At the grid's end the key goes on to the page's next control, and the editor
          // commits as it loses the focus.
          if (!this.control.NextEntryCell(pos, ci, ev.shiftKey ? -1 : 1)) return;
          ev.preventDefault();
          commit();
          this.step(pos, ci, ev.shiftKey);
        } else if (ev.keyCode === 13) {
          ev.preventDefault();
          commit();
          this.focus();
        } else if (ev.keyCode === 27) {
          done = true;
          this.editor = null;
          this.draw();
          this.focus();
        }
      });
      ed.addEventListener('keypress', ev => { ev.stopPropagation(); this.notify('keypressedit', ev.charCode || ev.keyCode); });
      // A list takes a pick of the mouse at once; one chosen with the keys waits for Tab or Enter.
      ed.addEventListener('mousedown', ev => { ev.stopPropagation(); picked = true; });
      ed.addEventListener('change', () => { if (ed.tagName === 'SELECT' && picked) commit(); });
      ed.addEventListener('blur', commit);
      td.appendChild(ed);
      ed.focus();
      if (overwrite && ed.select) ed.select();
    }
  }

  customElements.define('bv-smartentry', BvSmartEntry);
})();
