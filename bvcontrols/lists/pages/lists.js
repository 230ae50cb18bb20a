// The control library's page elements for lists: the smart list view and the list grid draw
// their grid with BvGridView (grid.js) and ask their control for the rows they show; the
// criterion editor draws its panel from the control's model and reports each input.
(function () {
  'use strict';
  const Base = window.BvPageControl;
  if (!Base || customElements.get('bv-smartlistview')) return;

  // The grid element base comes with grid.js (loaded before this script).
  const BvGridElement = window.BvGridElement || Base;

  class BvSmartListView extends BvGridElement { static get progId() { return 'BVControls.SmartListView'; } }
  class BvListControl extends BvGridElement { static get progId() { return 'BVControls.ListControl'; } }

  // What a number entry keeps of a text: the digits before the first point (nine at most) and,
  // with `decimals` above 0, the point and that many digits after it.
  function bvNumberMasked(text, decimals) {
    let whole = '', fraction = '', point = false;
    for (const ch of String(text)) {
      if (ch === '.' && decimals > 0 && !point) point = true;
      else if (ch < '0' || ch > '9') continue;
      else if (!point) { if (whole.length < 9) whole += ch; }
      else if (fraction.length < decimals) fraction += ch;
    }
    return point ? whole + '.' + fraction : whole;
  }

  // The criterion editor: one panel of inputs for the category's value type.
  class BvQueryBuilderDetails extends Base {
    static get progId() { return 'BVControls.QueryBuilderDetails'; }
    input(name, index, value) { if (this.control) this.control.UserInput(name, index, value); }
    // An input being left tells the control; `ev` is its blur, whose related target takes the
    // focus (an input of the panel, or one of it that a redraw just now replaced).
    left(name, ev) {
      const to = ev.relatedTarget;
      this.leavingTo_ = to && to.dataset && to.dataset.key && (this.contains(to) || !to.isConnected) ? to.dataset.key : null;
      try { this.input(name, 0, 0); } finally { this.leavingTo_ = undefined; }
    }
    applyPatch(p) {
      this.model = p;
      this.classList.add('bv-qbd');
      this.style.backgroundColor = p.back;
      // The panel is drawn anew on every change: the input that had the focus keeps it, so the
      // keyboard goes on from where it was (the arrows through a group of options, Tab onwards).
      // A press on one input while another is being left redraws the panel before the pressed
      // one takes the focus (the left one reports its change first): the pressed one, drawn
      // anew, gets it, so a click from one date straight into the next is not lost.
      if (!this.pressWatch_) {
        this.pressWatch_ = true;
        this.addEventListener('mousedown', ev => {
          const t = ev.target.closest ? ev.target.closest('[data-key]') : null;
          this.pressed_ = t ? { key: t.dataset.key, at: Date.now() } : null;
        }, true);
      }
      // A redraw told while an input is being left (its blur) sends the focus where it was going:
      // the input of the panel that takes it, drawn anew (the Tab or the click would land on
      // one that is gone), and nowhere in the panel when it goes outside.
      const pressed = this.pressed_ && Date.now() - this.pressed_.at < 1000 ? this.pressed_.key : null;
      this.pressed_ = null;
      const active = document.activeElement;
      const focused = p.focus || (this.leavingTo_ !== undefined ? this.leavingTo_ :
        pressed || (active && this.contains(active) ? active.dataset.key : null));
      this.textContent = '';
      const panel = document.createElement('div');
      panel.className = 'bv-qbd-panel bv-qbd-panel-' + (p.panel || 'none');
      this.appendChild(panel);
      const el = (tag, cls, text) => { const e = document.createElement(tag); if (cls) e.className = cls; if (text !== undefined) e.textContent = text; panel.appendChild(e); return e; };
      const entry = (name) => {
        const m = p.entries[name];
        const e = el('input', 'bv-qbd-entry');
        e.name = name; e.dataset.key = name; e.value = m.text; e.disabled = !m.enabled; e.style.background = m.back;
        if (!m.visible) e.style.display = 'none';
        let sent = false;
        // A number entry's mask: nine digit places, and with decimals a point and that many more.
        // A key or a paste that would not fit is refused; anything else that leaves a text the
        // mask does not take (a deletion) is cut to what it takes, and reported when the entry
        // is left, since a text the page sets raises no change.
        if (name === 'NumberEdit1' || name === 'NumberEdit2') {
          e.addEventListener('beforeinput', ev => {
            if (!ev.inputType || ev.inputType.indexOf('insert') !== 0) return;
            const next = e.value.slice(0, e.selectionStart) + (ev.data || '') + e.value.slice(e.selectionEnd);
            if (bvNumberMasked(next, p.decimals) !== next) ev.preventDefault();
          });
          e.addEventListener('input', () => {
            const kept = bvNumberMasked(e.value, p.decimals);
            if (kept !== e.value) e.value = kept;
          });
          e.addEventListener('blur', () => { if (!sent && e.value !== m.text) { sent = true; this.input(name, 0, e.value); } });
        }
        e.addEventListener('change', () => { sent = true; this.input(name, 0, e.value); });
        // A date box being left is told too, whether or not its text changed.
        if (name === 'DateEdit1' || name === 'DateEdit2') e.addEventListener('blur', ev => this.left(name + 'Blur', ev));
        return e;
      };
      const label = (name) => { const m = p.labels[name]; const l = el('span', 'bv-qbd-label', m.caption); if (!m.enabled) l.classList.add('bv-disabled'); return l; };
      const options = (group) => {
        for (const o of p.options[group]) {
          const l = el('label', 'bv-qbd-option');
          if (!o.enabled) l.classList.add('bv-disabled');
          const r = document.createElement('input');
          r.type = 'radio'; r.name = this.id + '_' + group; r.checked = o.selected; r.disabled = !o.enabled;
          r.dataset.key = group + o.index;
          r.addEventListener('click', () => this.input(group, o.index, true));
          l.appendChild(r); l.appendChild(document.createTextNode(' ' + o.caption));
        }
      };
      const link = (name) => {
        const m = p.labels[name];
        const a = el('a', 'bv-qbd-link', m.caption); a.href = '#'; a.dataset.key = name;
        if (!m.enabled) a.classList.add('bv-disabled');
        a.addEventListener('click', ev => { ev.preventDefault(); if (m.enabled) this.input(name, 0, ''); });
      };
      if (p.panel === 'list') {
        const list = el('div', 'bv-qbd-list');
        p.list.forEach((it, i) => {
          const row = document.createElement('div');
          row.className = 'bv-qbd-item' + (it.locked ? ' bv-locked' : '') + (i === p.listSelected ? ' bv-selected' : '');
          const box = document.createElement('input');
          box.type = 'checkbox'; box.checked = it.checked; box.tabIndex = -1;
          // The box's own press must not reach the row: selecting the row draws the panel anew,
          // and the click would then end on a box that is no longer there.
          box.addEventListener('mousedown', ev => ev.stopPropagation());
          box.addEventListener('click', ev => { ev.preventDefault(); this.input('ListList', i, 0); });
          row.appendChild(box); row.appendChild(document.createTextNode(' ' + it.text));
          // Selecting draws the list anew, so the press's own focus change would land on a row
          // that is gone: the press keeps the keyboard in the list instead.
          row.addEventListener('mousedown', ev => {
            ev.preventDefault();
            this.input('ListListSelect', i, 0);
            const again = this.querySelector('[data-key="ListList"]');
            if (again) again.focus();
          });
          list.appendChild(row);
        });
        // The keyboard works the list as a list view: the arrows move the selected item (the
        // first one once the list has the focus), the space bar checks or clears it.
        list.tabIndex = 0; list.dataset.key = 'ListList';
        list.addEventListener('focus', () => { if (p.listSelected < 0 && p.list.length) this.input('ListListSelect', 0, 0); });
        list.addEventListener('keydown', ev => {
          const step = ev.key === 'ArrowDown' ? 1 : ev.key === 'ArrowUp' ? -1 : 0;
          if (step) { ev.preventDefault(); this.input('ListListSelect', Math.max(0, p.listSelected + step), 0); }
        });
        // Every character key goes to the control: at the limit each one is answered with the
        // limit message, and the space bar checks or clears the selected item.
        list.addEventListener('keypress', ev => {
          const code = ev.charCode || ev.keyCode;
          if (code === 32) ev.preventDefault();
          if (code) this.input('key', code, 0);
        });
        // "Check All" and "Uncheck All" stand beside the list, one above the other.
        const buttons = el('div', 'bv-qbd-buttons');
        for (const b of ['ListAll', 'ListNone']) {
          const m = p.labels[b];
          const button = el('button', 'bv-qbd-button', m.caption); button.disabled = !m.enabled; button.dataset.key = b;
          button.addEventListener('click', () => this.input(b, 0, 0));
          buttons.appendChild(button);
        }
      } else if (p.panel === 'currency' || p.panel === 'number') {
        const c = p.panel === 'currency' ? 'Currency' : 'Number';
        options(c + 'Radio');
        entry(c + 'Edit1'); label(c + 'Label'); entry(c + 'Edit2');
        el('span', 'bv-qbd-or', 'or'); link('lbl' + c + 'FieldCompareLink');
      } else if (p.panel === 'date') {
        const combo = el('select', 'bv-qbd-presets');
        p.presets.forEach((caption, i) => { const o = document.createElement('option'); o.value = i; o.textContent = caption; combo.appendChild(o); });
        combo.selectedIndex = p.curSel; combo.dataset.key = 'Combobox1';
        combo.addEventListener('change', () => this.input('Combobox1', combo.selectedIndex, ''));
        label('UnitNumberLabel');
        const count = entry('UnitNumber');
        const go = p.labels.GoButton;
        const goButton = el('button', 'bv-qbd-button', go.caption); goButton.disabled = !go.enabled; goButton.dataset.key = 'GoButton';
        if (!go.shown) goButton.style.display = 'none';
        // The count reaches the control when it is left; Go is there to be clicked straight after
        // typing it. So a typed count offers Go at once, and a press on Go keeps the keyboard in
        // the count (leaving it would draw the panel anew under the click): the click takes the
        // count with it.
        if (go.shown) count.addEventListener('input', () => { goButton.disabled = count.value.trim() === ''; });
        goButton.addEventListener('mousedown', ev => ev.preventDefault());
        goButton.addEventListener('click', () => {
          if (count.isConnected && count.value !== p.entries.UnitNumber.text) this.input('UnitNumber', 0, count.value);
          this.input('GoButton', 0, 0);
        });
        options('DateRadio');
        entry('DateEdit1'); label('DateLabel'); entry('DateEdit2');
        const l = el('label', 'bv-qbd-option');
        if (!p.ignoreYear.enabled) l.classList.add('bv-disabled');
        const box = document.createElement('input');
        box.type = 'checkbox'; box.checked = p.ignoreYear.checked; box.disabled = !p.ignoreYear.enabled; box.dataset.key = 'CheckIgnoreYear';
        box.addEventListener('click', () => this.input('CheckIgnoreYear', 0, box.checked));
        box.addEventListener('blur', ev => this.left('CheckIgnoreYearBlur', ev));
        l.appendChild(box); l.appendChild(document.createTextNode(' Do not include year in the date comparison'));
      } else if (p.panel === 'match') {
        el('div', 'bv-qbd-text', 'Enter your search text in the box below. You can generalize your search using the asterisk * as shown in the examples below.');
        const e = entry('MatchEdit'); e.maxLength = 50;
        e.addEventListener('keypress', ev => { if ('%:"'.includes(ev.key)) ev.preventDefault(); });
        el('div', 'bv-qbd-text', 'EXAMPLES:');
        el('pre', 'bv-qbd-text', 'Rich* would find Richie and Richard.\n*ch    would find Rich and Birch.\n*ch*  would find Richard, Rich, and Charles.');
      } else if (p.panel === 'bool') {
        options('YesNoRadio1');
      }
      if (focused) {
        const again = this.querySelector('[data-key="' + focused + '"]');
        if (again && !again.disabled) again.focus();
      }
    }
  }

  // The print-and-mail upload: the donor lists with a check box each, the status line and the
  // two buttons (their ids from the element's upload-button and reset-button attributes).
  class BvSmartListLoader extends Base {
    static get progId() { return 'BVControls.SmartListLoader'; }
    applyPatch(p) {
      if (!p.upload) return;
      const u = p.upload;
      this.textContent = '';
      // Signed out the list is hidden; the notice stands in its place.
      const notice = document.createElement('fieldset');
      notice.className = 'bv-pmu-notice';
      notice.style.display = u.signedIn ? 'none' : 'block';
      const caption = document.createElement('legend');
      caption.textContent = 'NOTICE';
      notice.appendChild(caption);
      for (const text of ['You may not upload donors from Benivo unless you have Benivo running and you are signed-in to a database.',
                          'Please start Benivo and sign-in to your database. Then refresh this page using the Refresh button in your web browser']) {
        const line = document.createElement('p');
        line.textContent = text;
        notice.appendChild(line);
      }
      this.appendChild(notice);
      const list = document.createElement('div');
      list.className = 'bv-qbd-list';
      list.style.display = u.signedIn ? '' : 'none';
      u.rows.forEach((r, i) => {
        const row = document.createElement('label');
        row.className = 'bv-qbd-item';
        row.style.display = 'block';
        const box = document.createElement('input');
        box.type = 'checkbox'; box.checked = r.checked; box.disabled = !u.enabled;
        box.addEventListener('click', ev => { ev.preventDefault(); this.control.ToggleRow(i); });
        row.appendChild(box); row.appendChild(document.createTextNode(' ' + r.name));
        list.appendChild(row);
      });
      this.appendChild(list);
      const status = document.createElement('div');
      status.className = 'bv-qbd-text';
      status.textContent = u.status;
      this.appendChild(status);
      // The progress bar shows with the status line.
      const frame = document.createElement('div');
      frame.className = 'bv-pmu-progress';
      frame.style.display = u.status ? 'block' : 'none';
      const bar = document.createElement('div');
      bar.style.width = (u.progress || 0) + '%';
      frame.appendChild(bar);
      this.appendChild(frame);
      const upload = document.getElementById(this.getAttribute('uploadbutton') || 'uploadButton');
      const reset = document.getElementById(this.getAttribute('resetbutton') || 'resetButton');
      // Signed out the control keeps no state, and the page's buttons are left as they are.
      if (u.signedIn && upload) upload.disabled = !u.canUpload;
      if (u.signedIn && reset) reset.disabled = !u.canReset;
    }
  }

  customElements.define('bv-smartlistloader', BvSmartListLoader);
  customElements.define('bv-smartlistview', BvSmartListView);
  customElements.define('bv-listcontrol', BvListControl);
  customElements.define('bv-querybuilderdetails', BvQueryBuilderDetails);
})();
