// The stand-in document and host the module pages run against headless (the page tests and
// the start page's benchmark).
#pragma once

namespace qvbase_test {

// Elements by id (made on first use, or when an element with an id is appended), children,
// innerHTML = "" empties; timers are kept and run by the test; load handlers too.
inline const char* kDom = R"JS(
var window = this, __els = {}, __loads = [], __intervals = [], __timeouts = [];
function El(tag) { this.tagName = tag; this.children = []; this.style = {}; this.textContent = ''; this.className = '';
  this.disabled = false; this.value = ''; this.colSpan = 1; this.clientWidth = 0; }
El.prototype.appendChild = function (c) { this.children.push(c); if (c.id) __els[c.id] = c; return c; };
Object.defineProperty(El.prototype, 'innerHTML', { set: function (v) { this.children = []; }, get: function () { return ''; } });
var document = { getElementById: function (id) { if (!__els[id]) { __els[id] = new El('?'); __els[id].id = id; } return __els[id]; },
  createElement: function (tag) { return new El(tag); } };
window.addEventListener = function (name, f) { if (name === 'load') __loads.push(f); };
function setTimeout(f) { __timeouts.push(f); return __timeouts.length; }
function setInterval(f) { __intervals.push(f); return __intervals.length; }
function clearInterval(id) { __intervals[id - 1] = null; }
function __run() { while (__timeouts.length) __timeouts.shift()(); }
function __load() { __loads.forEach(function (f) { f(); }); __run(); }
function __count(el, cls) { var n = el.className === cls ? 1 : 0;
  el.children.forEach(function (c) { n += __count(c, cls); }); return n; }
)JS";

// The host: notifications (Title, DateTime, Id, Reference), their dismissals, the commands
// run, the messages shown, the windows closed, the status text and the widgets.
inline const char* kHost = R"JS(
var __notes = [], __executed = [], __messages = [], __closed = [], __status = [], __online = true, __widgets = [],
    __home = 0, __panelTitle = '', __menu = [];
function Note(id, title, minutesFromNow) { return { Id: id, Title: title, Reference: 'quorvane://donors/' + id,
  DateTime: new Date(Date.now() + minutesFromNow * 60000) }; }
window.external = {
  get Online() { return __online; },
  AppDir: '/opt/benivo',
  Execute: function (url) { __executed.push(url); },
  Notifications: {
    get Count() { return __notes.length; },
    Item: function (key) {
      for (var i = 0; i < __notes.length; i++) if (__notes[i].Id === key) return __notes[i];
      if (typeof key === 'number' && __notes[key - 1]) return __notes[key - 1];
      throw new Error('The notification is not in the list.');
    },
    Dismiss: function (id) { __notes = __notes.filter(function (n) { return n.Id !== id; }); },
    DismissAll: function () { __notes = []; }
  },
  Windows: { Item: function (id) { return { Close: function () { __closed.push(id); } }; } },
  Modules: { StartPage: { Title: "Ann's Start Page", Message: 'Welcome, Ann.' } },
  Shell: {
    MsgBox: function (m) { __messages.push(m); },
    SetStatusText: function (t) { __status.push(t); },
    History: { GoHome: function () { __home++; } },
    Panel: { set Title(v) { __panelTitle = v; } },
    Taskmenu: { Menu: { BEGIN_TASKMENU: function (n) { __menu.push('begin ' + n); },
                        TASKMENU_TEXT: function (t) { __menu.push(t); }, END_TASKMENU: function () { __menu.push('end'); } } },
    StartPage: { Widgets: { get Count() { return __widgets.length; }, Item: function (i) { return __widgets[i - 1]; } } }
  }
};
)JS";

}  // namespace qvbase_test
