// The page library's base element for page-hosted controls (page_control.h). A control's
// element is a subclass that names its ProgID and renders the model patches it is sent:
//
//   class BvFlatmenu extends BvPageControl { static get progId() { return 'QUORVANE.Flatmenu.1'; } }
//   customElements.define('bv-flatmenu', BvFlatmenu);
//
// When the element connects it creates the control through window.external, binds it with
// a site object (patch, fire, rect in the page's coordinates, pointer on the screen) and its attributes as parameters, and becomes
// reachable as the page's global of its id. Events reach a DOM CustomEvent of the event's
// name (detail: the arguments) and then the page's function `<id>_<Event>(args…)`; Ref
// boxes in the arguments are written back to the control. A disconnected element and a
// page that goes away detach their controls.
#include "web/page_control.h"

namespace web {

std::string_view PageControlScript() {
  static constexpr std::string_view kScript = R"JS((function () {
  'use strict';
  if (window.BvPageControl) return;
  let pointer = [0, 0];
  document.addEventListener('pointermove', e => { pointer = [e.screenX, e.screenY]; }, true);
  document.addEventListener('pointerdown', e => { pointer = [e.screenX, e.screenY]; }, true);
  const bound = new Set();

  class BvPageControl extends HTMLElement {
    static get progId() { return ''; }
    connectedCallback() {
      if (this.control || !window.external || !this.constructor.progId) return;
      const el = this;
      const params = [];
      for (const a of this.attributes) params.push(a.name, a.value);
      const site = {
        patch(json) { el.applyPatch(JSON.parse(json)); },
        fire(name, ...args) {
          const ev = new CustomEvent(name, { detail: args, cancelable: true });
          const listened = !el.dispatchEvent(ev);
          const fn = el.id ? window[el.id + '_' + name] : undefined;
          if (typeof fn === 'function') { fn.apply(el, args); return true; }
          return listened;
        },
        // In the page's coordinates: the program knows where the page's window is (asking the
        // browser for window.screenX while the program waits on the page could never be answered).
        rect() {
          const r = el.getBoundingClientRect();
          return [Math.round(r.left), Math.round(r.top), Math.round(r.right), Math.round(r.bottom)];
        },
        pointer() { return pointer; },
      };
      this.control = window.external.CreateObject(this.constructor.progId);
      this.control.AttachPageElement(site, this.id || '', params);
      bound.add(this);
      if (this.id) window[this.id] = this.control;
    }
    disconnectedCallback() { this.detach(); }
    detach() {
      const c = this.control;
      if (!c) return;
      this.control = null;
      bound.delete(this);
      try { c.DetachPageElement(); } catch (e) { /* the program has gone */ }
    }
    // Default rendering: a model { text } or { html }; controls override.
    applyPatch(p) {
      if (p && typeof p.text === 'string') this.textContent = p.text;
      this.dispatchEvent(new CustomEvent('bvpatch', { detail: p }));
    }
  }
  window.addEventListener('pagehide', () => { for (const el of [...bound]) el.detach(); });
  window.BvPageControl = BvPageControl;
})();
)JS";
  return kScript;
}

}  // namespace web
