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

  // A flat button: caption, optional divider, arrow area 19 pixels wide. With a default item the
  // face is split: the caption area ends under the divider and the face's rightmost column
  // shows the control's own background. The arrow is four rows 7, 5, 3 and 1 pixels wide,
  // 14 pixels from the right edge and 8 from the top.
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
        this.divider.style.cssText = 'width:1px';
        this.drop = part('bv-dd-arrow', this.face);
        this.drop.style.cssText = 'width:19px;position:relative';
        this.arrowLines = [7, 5, 3, 1].map((width, row) => {
          const line = part('bv-dd-line', this.drop);
          line.style.cssText = 'position:absolute;height:1px;width:' + width + 'px;left:' + (5 + row) + 'px;top:' + (8 + row) + 'px';
          return line;
        });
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
      this.drop.style.width = p.split ? '18px' : '19px';
      this.drop.style.marginRight = p.split ? '1px' : '0';
      // The divider runs from 2 pixels below the top to 4 above the bottom, over the caption area.
      this.divider.style.display = p.split ? '' : 'none';
      this.divider.style.background =
          'linear-gradient(ButtonShadow, ButtonShadow) 0 2px / 1px calc(100% - 6px) no-repeat, ' + p.buttonBack;
      for (const line of this.arrowLines) line.style.background = p.arrow;
      this.setAttribute('aria-disabled', p.enabled ? 'false' : 'true');
    }
  }

  // A menu title: the arrow picture, the bold caption (upper case when script set it) and the
  // focus box behind the arrow. Pixels, 15 twips each: the picture at -1,0 (23 x 12), the focus
  // box at 1,0 (15 x 12), the caption from 24 on, as high as the control; the caption is as wide
  // as 1.25 times its text in the control's own (not bold) font, set when script writes the
  // caption and on every resize of a control wider than the picture.
  const kMenuFont = '8.25pt Tahoma, sans-serif';
  function menuArrow() {
    const c = document.createElement('canvas');
    c.className = 'bv-md-arrow';
    c.width = 23;
    c.height = 12;
    c.style.cssText = 'position:absolute;left:-1px;top:0;width:23px;height:12px;z-index:1';
    const g = c.getContext('2d');
    g.fillStyle = 'rgb(24,24,24)';
    // A downward triangle of rows 7, 5, 3 and 1 pixels under one another, and the separator.
    for (let row = 0; row < 4; row++) g.fillRect(6 + row, 4 + row, 7 - 2 * row, 1);
    g.fillRect(19, 0, 1, 12);
    return c;
  }
  class BvMenuDropdown extends Base {
    static get progId() { return 'BVCONTROLS.MenuDropdown'; }
    connectedCallback() {
      if (!this.cap) {
        this.tabIndex = 0;
        this.style.position = 'relative';
        this.style.display = 'inline-block';
        this.style.minHeight = '12px';
        this.style.verticalAlign = 'middle';
        this.style.font = kMenuFont;
        this.style.cursor = 'default';
        this.style.userSelect = 'none';
        this.style.outline = 'none';
        this.box = part('bv-md-focus', this);
        this.box.style.cssText = 'position:absolute;left:1px;top:0;width:15px;height:12px;box-sizing:border-box;' +
                                 'background:rgb(224,224,224);border:1px solid GrayText;display:none;z-index:0';
        this.arrow = menuArrow();
        this.appendChild(this.arrow);
        this.cap = part('bv-md-caption', this);
        this.cap.style.cssText = 'position:absolute;left:24px;top:0;height:100%;white-space:nowrap;overflow:hidden;' +
                                 'font:bold ' + kMenuFont + ';z-index:2';
        this.writes = -1;
        this.autoWidth = !this.style.width;  // without a width of its own the control fits its face
        const onFace = (e) => e.target === this.cap || e.target === this.arrow;
        this.addEventListener('mousedown', (e) => { this.pressed = onFace(e); });
        this.addEventListener('mouseup', () => {
          // The release counts wherever it is, as long as the press was on the caption or arrow.
          const wasPressed = this.pressed;
          this.pressed = false;
          if (wasPressed && this.control) this.control.MouseUp();
        });
        this.addEventListener('mousemove', (e) => { if (onFace(e) && this.control) this.control.MouseMove(); });
        this.addEventListener('keydown', (e) => { if (this.control) this.control.KeyDown(e.keyCode); });
        this.addEventListener('focus', () => { if (this.control) this.control.FocusChange(true); });
        this.addEventListener('blur', () => { if (this.control) this.control.FocusChange(false); });
        if (window.ResizeObserver) new ResizeObserver(() => this.layout()).observe(this);
      }
      super.connectedCallback();
    }
    // The caption's width: 1.25 times its text measured in the control's own font.
    fitCaption() {
      const g = (BvMenuDropdown.measure = BvMenuDropdown.measure || document.createElement('canvas').getContext('2d'));
      g.font = kMenuFont;
      this.cap.style.width = 1.25 * g.measureText(this.cap.textContent).width + 'px';
    }
    layout() {
      if (!this.cap) return;
      if (this.autoWidth || this.clientWidth > 23) this.fitCaption();
      this.cap.style.height = this.clientHeight + 'px';
      if (this.autoWidth) this.style.width = 24 + parseFloat(this.cap.style.width) + 'px';
    }
    applyPatch(p) {
      if (!this.cap) return;
      this.style.background = p.back;
      this.cap.textContent = p.caption;
      this.cap.style.color = p.fore;
      this.box.style.display = p.focus ? 'block' : 'none';
      // A caption that script wrote takes its width at once, whatever the control's width.
      if (p.writes > 0 && p.writes !== this.writes) this.fitCaption();
      this.writes = p.writes;
      this.layout();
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
