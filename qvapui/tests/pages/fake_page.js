// A page without a browser for the page scripts' tests: a small document (elements with tab
// indexes, sizes, attributes and listeners), window = the global object, and a host double
// behind window.external (`host`) that records every call it gets in `calls`.
var window = globalThis;
var calls = [];
function rec(name, answer) {
  return function () {
    calls.push(name + "(" + Array.prototype.slice.call(arguments).map(function (a) {
      return typeof a === "object" && a !== null ? "[object]" : String(a);
    }).join("|") + ")");
    return typeof answer === "function" ? answer.apply(this, arguments) : answer;
  };
}
function called(prefix) { return calls.filter(function (c) { return c.indexOf(prefix) === 0; }); }

function El(tag, props) {
  var el = { nodeName: tag.toUpperCase(), id: "", tabIndex: -1, offsetHeight: 10, offsetWidth: 10, disabled: false,
             children: [], attrs: {}, listeners: {}, style: {}, offsetTop: 0, offsetLeft: 0, offsetParent: null,
             clientHeight: 10, clientWidth: 10 };
  el.getAttribute = function (n) { return n in this.attrs ? this.attrs[n] : null; };
  el.setAttribute = function (n, v) { this.attrs[n] = String(v); };
  el.addEventListener = function (n, f) { (this.listeners[n] = this.listeners[n] || []).push(f); };
  el.appendChild = function (c) { this.children.push(c); return c; };
  el.focus = function () {
    if (this.failFocus) throw new Error("cannot focus");
    document.focused = this;
    (this.listeners.focus || []).forEach(function (f) { f.call(el, { currentTarget: el }); });
  };
  for (var k in props) el[k] = props[k];
  return el;
}

var elements = [];
var document = { URL: "res://qvapui.dll/page1", readyState: "complete", head: El("head"), body: El("body"),
                 focused: null };
document.createElement = function (tag) { return El(tag); };
document.getElementsByTagName = function (t) { return t === "*" ? elements : []; };
document.getElementById = function (id) { return elements.filter(function (e) { return e.id === id; })[0] || null; };
window.addEventListener = function () { };
window.parent = window;

function Controls() {
  return { list: [], get Count() { return this.list.length; }, Add: function (e) { this.list.push(e); },
           Item: function (i) { return this.list[i - 1]; },
           Sort: function () { this.list.sort(function (a, b) { return a.tabIndex - b.tabIndex; }); } };
}

var queued = [];
var lastError = { Reported: false, Type: 2, Message: "boom", Url: "res://qvapui.dll/page1?name=Ada", Line: 3, Hash: "h1" };
var host = {
  CacheDir: "/app/Cache", Flags: "", Version: "1.12",
  Shell: {
    Theme: "default", Caption: "Donors", Trace: rec("Trace"), MsgBox: rec("MsgBox"), LastError: lastError,
    Dialog: { IsOpen: false, Controls: Controls(), Print: rec("Dialog.Print") },
    Page: { Document: { URL: "res://qvapui.dll/page1" }, Controls: Controls(), SubPages: { Count: 0 },
            Print: rec("Page.Print") },
    TaskMenu: { Menu: { name: "taskmenu" } }, Toolbar: { Focus: rec("Toolbar.Focus") },
    Taskmenu: { Focus: rec("Taskmenu.Focus") },
    History: { CurrentTask: { Url: "quorvane://donors/list" },
               Tasks: { Count: 2, Item: function (i) { return { Url: "quorvane://task/" + i }; } } },
    ErrorUnexpected: rec("ErrorUnexpected"), DoEvents: rec("DoEvents")
  },
  UIHandler: { RecordError: rec("RecordError"), SignalProviderWithError: rec("SignalProviderWithError"),
               AddSubPage: rec("AddSubPage", function () { if (!host.Shell.Dialog.IsOpen) host.Shell.Page.SubPages.Count++; }) },
  Messages: { SendConsent: true, NewMessage: function () { return {}; },
              OutBound: { Add: function (m) { queued.push(m); } } },
  Utils: { ComputerInfo: { GetWMIClass: function () { return { Name: "Linux", Version: "6.1" }; } } },
  CreateObject: function (progId) { calls.push("CreateObject(" + progId + ")"); return Controls(); },
  Windows: { Item: function (id) { if (id !== 7) throw new Error("no window"); return { id: 7 }; } }
};
window.external = host;
