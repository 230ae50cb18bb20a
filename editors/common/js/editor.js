// The editors' page element: the rich-text surface's element bound to an editor's ProgID, with
// a picture button. The letter editor's element also reports key releases and clicks, and opens
// a link on Ctrl+click.
(function () {
  'use strict';
  const Surface = customElements.get('bv-richtext');
  const tag = '__TAG__', progId = '__PROGID__', mail = __MAIL__;
  if (!Surface || customElements.get(tag)) return;

  class BvEditor extends Surface {
    static get progId() { return progId; }

    build() {
      const first = !this.area;
      super.build();
      if (!first) return;
      const btn = document.createElement('button');
      btn.type = 'button';
      btn.textContent = 'Picture';
      btn.title = 'Insert Picture';
      btn.addEventListener('mousedown', e => e.preventDefault());
      btn.addEventListener('click', () => { if (this.control) this.control.PagePictureButton(); });
      this.toolbar.insertBefore(btn, this.zoomBox);
      // The items the page added, behind the own buttons, drawn again whenever they change.
      this.pageItems = document.createElement('span');
      this.pageItems.className = 'bv-rt-items';
      this.toolbar.insertBefore(this.pageItems, this.zoomBox);
      this.addEventListener('bvpatch', e => {
        if (Array.isArray(e.detail.items)) this.drawItems(e.detail.items);
        // The letter editor's ScrollBars: each bar shown or hidden.
        const bars = e.detail.scrollbars;
        if (bars) {
          this.scroller.style.overflowX = bars.horizontal ? 'auto' : 'hidden';
          this.scroller.style.overflowY = bars.vertical ? 'auto' : 'hidden';
        }
      });
      if (!mail) return;
      // After the surface's own key-up handling (an arrow key has sent the caret by then).
      this.area.addEventListener('keyup', e => {
        if (this.control) this.control.PageKeyUp(e.keyCode || 0, (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0));
      });
      this.area.addEventListener('click', e => {
        if (!this.control) return;
        const a = e.target.closest ? e.target.closest('a[href]') : null;
        if (a && (e.ctrlKey || e.metaKey)) { e.preventDefault(); this.control.OpenLink(a.getAttribute('href')); return; }
        if (a) e.preventDefault();
        this.edit('caret');
        this.control.PageClick();
      });
    }

    drawItems(items) {
      this.pageItems.textContent = '';
      items.forEach((it, index) => {
        if (it.kind !== 'button') {
          const s = document.createElement('span');
          s.className = it.kind === 'line' ? 'bv-rt-sep' : 'bv-rt-gap';
          this.pageItems.appendChild(s);
          return;
        }
        const b = document.createElement('button');
        b.type = 'button';
        b.title = it.tooltip;
        if (it.picture) {
          const img = document.createElement('img');
          img.src = it.picture;
          img.alt = it.tooltip;
          b.appendChild(img);
        } else {
          b.textContent = it.text;
        }
        b.dataset.item = String(index);
        b.addEventListener('mousedown', e => e.preventDefault());
        b.addEventListener('click', () => { if (this.control) this.control.PageToolbarItem(index); });
        this.pageItems.appendChild(b);
      });
    }
  }

  customElements.define(tag, BvEditor);
})();
