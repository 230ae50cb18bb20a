// The page elements of the shared controls: each binds its control (BvPageControl), renders
// the face model the control sends, and hands the control the gestures it decides on; the
// summary list and the report grid render their grid model with the grid renderer.
(function () {
  'use strict';
  const Base = window.BvPageControl;
  if (!Base || customElements.get('bv-buttondropdown')) return;

  function part(cls, parent) {
    const el = document.createElement('span');
    el.className = cls;
    parent.appendChild(el);
    return el;
  }

  // A flat button: caption, optional divider, arrow part 19 pixels wide.
  class BvButtonDropdown extends Base {
    static get progId() { return 'BVCONTROLS.ButtonDropdown'; }
    connectedCallback() {
      if (!this.face) {
        this.style.display = 'inline-flex';
        this.style.font = '8.25pt Tahoma, sans-serif';
        this.style.cursor = 'default';
        this.style.userSelect = 'none';
        this.face = part('bv-dd-face', this);
        this.face.style.cssText = 'display:flex;width:100%;height:100%;align-items:stretch';
        this.cap = part('bv-dd-caption', this.face);
        this.cap.style.cssText = 'flex:1;padding:4px;white-space:nowrap;overflow:hidden';
        this.divider = part('bv-dd-divider', this.face);
        this.divider.style.cssText = 'width:1px;margin:2px 0 4px 0;background:ButtonShadow';
        this.drop = part('bv-dd-arrow', this.face);
        this.drop.style.cssText = 'width:19px;display:flex;align-items:flex-start;justify-content:center;padding-top:8px';
        this.arrow = part('bv-dd-triangle', this.drop);
        this.arrow.style.cssText = 'width:0;height:0;border-left:4px solid transparent;border-right:4px solid transparent';
        const x = (e) => Math.round(e.clientX - this.getBoundingClientRect().left);
        const y = (e) => Math.round(e.clientY - this.getBoundingClientRect().top);
        this.addEventListener('mousedown', (e) => { if (this.control) this.control.FaceMouseDown(x(e), this.clientWidth, y(e)); });
        this.addEventListener('mousemove', (e) => { if (this.control) this.control.FaceMouseMove(x(e), this.clientWidth, y(e)); });
      }
      super.connectedCallback();
    }
    applyPatch(p) {
      if (!this.face) return;
      this.style.background = p.back;
      this.cap.textContent = p.caption;
      this.cap.style.color = p.fore;
      this.cap.style.background = p.buttonBack;
      // Without a default item the caption part spans the whole face, the arrow part included.
      this.drop.style.background = p.split ? p.dropBack : p.buttonBack;
      this.divider.style.display = p.split ? '' : 'none';
      this.arrow.style.borderTop = '4px solid ' + p.arrow;
      this.setAttribute('aria-disabled', p.enabled ? 'false' : 'true');
    }
  }

  // A menu title: arrow, bold caption in upper case when script set it, focus box.
  class BvMenuDropdown extends Base {
    static get progId() { return 'BVCONTROLS.MenuDropdown'; }
    connectedCallback() {
      if (!this.cap) {
        this.tabIndex = 0;
        this.style.display = 'inline-flex';
        this.style.alignItems = 'center';
        this.style.font = 'bold 8.25pt Tahoma, sans-serif';
        this.style.cursor = 'default';
        this.style.userSelect = 'none';
        this.box = part('bv-md-focus', this);
        this.box.style.cssText = 'display:inline-flex;align-items:center;padding:2px 3px;border:1px solid transparent';
        this.arrow = part('bv-md-arrow', this.box);
        this.arrow.style.cssText = 'width:0;height:0;border-left:4px solid transparent;border-right:4px solid transparent;' +
                                   'border-top:4px solid rgb(24,24,24);margin-right:6px';
        this.cap = part('bv-md-caption', this);
        this.cap.style.cssText = 'padding-left:4px;white-space:nowrap';
        this.addEventListener('mouseup', () => { if (this.control) this.control.MouseUp(); });
        this.addEventListener('mousemove', () => { if (this.control) this.control.MouseMove(); });
        this.addEventListener('keydown', (e) => { if (this.control) this.control.KeyDown(e.keyCode); });
        this.addEventListener('focus', () => { if (this.control) this.control.FocusChange(true); });
        this.addEventListener('blur', () => { if (this.control) this.control.FocusChange(false); });
      }
      super.connectedCallback();
    }
    applyPatch(p) {
      if (!this.cap) return;
      this.style.background = p.back;
      this.cap.textContent = p.caption;
      this.cap.style.color = p.fore;
      this.box.style.background = p.focus ? 'rgb(224,224,224)' : 'transparent';
      this.box.style.borderColor = p.focus ? 'GrayText' : 'transparent';
    }
  }

  // One picture over the whole face: fitted and centred, or at its zoom.
  const kAlign = ['left top', 'center top', 'right top', 'left center', 'center center', 'right center',
                  'left bottom', 'center bottom', 'right bottom'];
  class BvPictureViewer extends Base {
    static get progId() { return 'BVCONTROLS.PictureViewer'; }
    connectedCallback() {
      if (!this.img) {
        this.style.display = 'block';
        this.style.overflow = 'hidden';
        this.img = document.createElement('img');
        this.img.alt = '';
        this.img.style.cssText = 'width:100%;height:100%;box-sizing:border-box;display:block';
        this.appendChild(this.img);
      }
      super.connectedCallback();
    }
    applyPatch(p) {
      if (!this.img) return;
      this.style.background = p.back;
      this.img.style.visibility = p.picture ? 'visible' : 'hidden';
      if (p.picture) this.img.src = p.picture;
      this.img.style.objectFit = p.fit ? 'contain' : 'none';
      this.img.style.objectPosition = kAlign[p.align] || 'center center';
      this.img.style.transform = p.fit ? '' : 'scale(' + p.zoom + ')';
      this.img.style.border = p.border ? p.border + 'px solid ' + p.borderColor : 'none';
    }
  }

  // The summary list and the report grid draw their grid with BvGridView; their element base
  // comes with grid.js (loaded before this script on the pages that place them).
  if (window.BvGridElement) {
    class BvSummaryList extends window.BvGridElement { static get progId() { return 'BVCONTROLS.SummaryList'; } }
    class BvReportGrid extends window.BvGridElement { static get progId() { return 'BVCONTROLS.KXReportGrid'; } }
    customElements.define('bv-summarylist', BvSummaryList);
    customElements.define('bv-kxreportgrid', BvReportGrid);
  }

  customElements.define('bv-buttondropdown', BvButtonDropdown);
  customElements.define('bv-pictureviewer', BvPictureViewer);
  customElements.define('bv-menudropdown', BvMenuDropdown);
})();
