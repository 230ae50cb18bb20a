// The UI library's page elements: each stands for a control of the library (see
// BvPageControl in pagecontrol.js) and renders the model patches its control sends.
(function () {
  'use strict';
  const Base = window.BvPageControl;
  if (!Base || customElements.get('bv-flatmenu')) return;

  // The flat menu pops up natively; its element takes no room.
  class BvFlatmenu extends Base {
    static get progId() { return 'QUORVANE.Flatmenu.1'; }
    connectedCallback() { this.style.display = 'none'; super.connectedCallback(); }
  }

  class BvListview extends Base {
    static get progId() { return 'QUORVANE.Listview.1'; }
    applyPatch(p) {
      if (!this.list) {
        this.list = document.createElement('ul');
        this.list.className = 'bv-listview';
        this.appendChild(this.list);
      }
      if (Array.isArray(p.items)) {
        this.list.textContent = '';
        for (const t of p.items) this.list.appendChild(this.item(t));
      } else if (typeof p.insert === 'number') {
        this.list.insertBefore(this.item(p.text), this.list.children[p.insert] || null);
      }
    }
    item(text) { const li = document.createElement('li'); li.textContent = text; return li; }
  }

  class BvReportview extends Base {
    static get progId() { return 'Qvapui.Reportview.1'; }
    applyPatch(p) {
      this.classList.add('bv-reportview');
      if (typeof p.placeholder === 'string') this.textContent = p.placeholder;
    }
  }

  class BvWidgetPanel extends Base {
    static get progId() { return 'QUORVANE.WidgetPanel.1'; }
    applyPatch(p) { if (p.inset) this.classList.add('bv-widgetpanel'); }
  }

  customElements.define('bv-flatmenu', BvFlatmenu);
  customElements.define('bv-listview', BvListview);
  customElements.define('bv-reportview', BvReportview);
  customElements.define('bv-widgetpanel', BvWidgetPanel);
})();
