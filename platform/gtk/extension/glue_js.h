// The script half of window.external, evaluated once in every frame of the program's own
// pages. It turns host handles into Proxy objects, encodes values as [tag, payload] pairs for
// the native half (extension.cpp) and runs the host's calls into page functions. The
// conventions it implements are written down in docs/javascript-bridge.md.
#pragma once

namespace gtk::ext {

// Evaluates to a function that takes `native`, installs `external`, `Ref` and the form guards on
// the page, and returns the dispatcher for the host's calls. Reading a member of `external` asks
// the host with DESCRIBE first: a callable comes back as a function cached per proxy, while a
// plain value is fetched again on each read. Page objects passed out are counted in `lend`, one
// count per passing under one id, so each needs its own 0x8000 call before `giveBack` lets the
// object go. Host handles run the other way, released when their proxy is collected, except 0, the
// external object itself.
inline constexpr const char kGlue[] = R"JS((function (native) {
  'use strict';
  const EMPTY = 0, NULL = 1, I4 = 3, R8 = 5, DATE = 7, BSTR = 8, OBJECT = 9, ERROR = 10,
        BOOL = 11, ARRAY = 0x2000, REF = 0x4000, PAGEOBJ = 0x1000;
  const METHOD = 1, GET = 2, PUT = 4, PUTREF = 8, DESCRIBE = 0x100;
  const OK = 0, CALLABLE = 1, MISSING = 2, FAILED = 3, CALLABLE_PROPERTY = 4;

  // Page objects the host holds, counted per reference it was given.
  const pageObjects = new Map(), pageCounts = new Map(), pageIds = new WeakMap();
  let nextPageId = 1;
  function lend(v) {
    let id = pageIds.get(v);
    if (id === undefined) { id = nextPageId++; pageIds.set(v, id); }
    pageObjects.set(id, v);
    pageCounts.set(id, (pageCounts.get(id) || 0) + 1);
    return [PAGEOBJ, id];
  }
  function giveBack(id) {
    const n = (pageCounts.get(id) || 1) - 1;
    if (n > 0) { pageCounts.set(id, n); return; }
    pageCounts.delete(id);
    pageObjects.delete(id);
  }

  class Ref { constructor(value) { this.value = value; } }
  const handles = new WeakMap();
  const dropped = new FinalizationRegistry(h => { try { native.release(h); } catch (e) {} });

  // OLE dates are wall-clock days from 1899-12-30; JavaScript dates are UTC milliseconds.
  function toDays(d) { return (d.getTime() - d.getTimezoneOffset() * 60000) / 864e5 + 25569; }
  function fromDays(days) {
    const wall = Math.round((days - 25569) * 864e5);
    return new Date(wall + new Date(wall).getTimezoneOffset() * 60000);
  }

  function encode(v) {
    if (v === undefined) return [EMPTY, 0];
    if (v === null) return [NULL, 0];
    switch (typeof v) {
      case 'boolean': return [BOOL, v];
      case 'number':
        return Number.isInteger(v) && v >= -2147483648 && v <= 2147483647 ? [I4, v] : [R8, v];
      case 'string': return [BSTR, v];
      case 'symbol': case 'bigint':
        throw new TypeError('Symbols and big integers cannot be passed to the host');
    }
    if (v instanceof Date) return [DATE, toDays(v)];
    if (Array.isArray(v)) return [ARRAY, v.map(encode)];
    if (v instanceof Ref) return [REF, encode(v.value)];
    const h = handles.get(v);
    if (h !== undefined) return [OBJECT, h];
    return lend(v);
  }

  function decode(p) {
    const t = p[0], x = p[1];
    switch (t) {
      case EMPTY: case ERROR: return undefined;
      case NULL: return null;
      case BOOL: return !!x;
      case DATE: return fromDays(x);
      case ARRAY: return x.map(decode);
      case OBJECT: return x === 0 ? null : wrap(x);
      case REF: return new Ref(decode(x));
      case PAGEOBJ: return pageObjects.get(x);
      default: return x;
    }
  }

  // An object is put by reference (the program keeps the object itself); any other value by value.
  function putFlags(v) {
    const object = v !== null && (typeof v === 'object' || typeof v === 'function') &&
                   !(v instanceof Date) && !Array.isArray(v) && !(v instanceof Ref);
    return object ? PUTREF : PUT;
  }

  function hostError(r) {
    const e = new Error(r[4]);
    e.number = r[3];
    if (r[5]) e.source = r[5];
    if (r[4] === '__quorvane_stop') e.name = 'QuorvaneStop';
    return e;
  }

  function invoke(h, name, flags, args) {
    const r = native.invoke(h, name, flags, args.map(encode));
    if (r[0] !== OK && r[0] !== CALLABLE && r[0] !== CALLABLE_PROPERTY) throw hostError(r);
    const back = r[2];
    for (let i = 0; i < args.length; i++)
      if (args[i] instanceof Ref && back[i]) args[i].value = decode(back[i]);
    return r;
  }

  function wrap(h) {
    const members = new Map();
    const member = (name, flags) => (...args) => decode(invoke(h, name, flags, args)[1]);
    // A property with arguments: `rs.Fields("x")` calls it, `rs.Fields.Count` reads a member of
    // its value without arguments (a function's own members, such as call and apply, stay).
    const propertyMember = name => {
      const call = member(name, METHOD | GET);
      const value = () => decode(invoke(h, name, GET, [])[1]);
      return new Proxy(call, {
        get(t, n) {
          if (typeof n === 'symbol' || n in Function.prototype) return Reflect.get(t, n);
          const v = value();
          return v === null || v === undefined ? undefined : v[n];
        },
        set(t, n, x) {
          if (typeof n === 'symbol') return false;
          value()[n] = x;
          return true;
        },
      });
    };
    const proxy = new Proxy(function () {}, {
      get(t, name) {
        if (typeof name === 'symbol' || name === 'then') return undefined;
        const m = /^(call|get|put):(.+)$/.exec(name);
        if (m) {
          if (m[1] !== 'put') return member(m[2], m[1] === 'call' ? METHOD : GET);
          return (...args) => decode(invoke(h, m[2], putFlags(args[args.length - 1]), args)[1]);
        }
        if (members.has(name)) return members.get(name);
        const r = invoke(h, name, GET | METHOD | DESCRIBE, []);
        if (r[0] === CALLABLE || r[0] === CALLABLE_PROPERTY) {
          const f = r[0] === CALLABLE ? member(name, METHOD | GET) : propertyMember(name);
          members.set(name, f);
          return f;
        }
        return decode(r[1]);
      },
      set(t, name, value) {
        if (typeof name === 'symbol') return false;
        invoke(h, name, putFlags(value), [value]);
        return true;
      },
      apply(t, self, args) { return decode(invoke(h, '', METHOD | GET, args)[1]); },
    });
    handles.set(proxy, h);
    if (h !== 0) dropped.register(proxy, h);
    return proxy;
  }

  const external = wrap(0);
  try {
    Object.defineProperty(globalThis, 'external',
                          { value: external, writable: false, configurable: true });
  } catch (e) {
    globalThis.external = external;
  }
  globalThis.Ref = Ref;

  // The program's navigation takes an address, never a body, so a form that would post to one
  // of its commands is stopped here with an error saying so; a form sent with GET reaches it
  // with its fields in the address.
  const COMMAND_POST = 'A form posts nothing to the program: send it with method "get"';
  function postsToProgram(form, submitter) {
    const method = (submitter && submitter.getAttribute('formmethod')) ||
                   form.getAttribute('method') || 'get';
    const action = (submitter && submitter.hasAttribute('formaction')) ? submitter.formAction
                                                                        : form.action;
    return method.toLowerCase() === 'post' && /^quorvane:/i.test(action);
  }
  document.addEventListener('submit', e => {
    if (!postsToProgram(e.target, e.submitter)) return;
    e.preventDefault();
    console.error(COMMAND_POST);
  }, true);
  const submitForm = HTMLFormElement.prototype.submit;
  HTMLFormElement.prototype.submit = function () {
    if (postsToProgram(this, null)) throw new Error(COMMAND_POST);
    return submitForm.call(this);
  };

  // The host calls page functions by name, and members of page objects it holds:
  // [status, value, by-reference results, error].
  const nothing = [EMPTY, 0];
  // What the host needs of every page: the element under the mouse for its context menus,
  // and the document's title, body, window and its elements by id.
  const builtIns = {
    __quorvane_elementAt: (x, y) => document.elementFromPoint(x, y),
    __quorvane_title: () => document.title,
    __quorvane_setTitle: t => { document.title = t; },
    __quorvane_body: () => document.body,
    __quorvane_window: () => window,
    __quorvane_elementById: id => document.getElementById(String(id)),
  };
  return function (name, args, handle, flags) {
    if (flags & 0x8000) { giveBack(handle); return [OK, nothing, [], '']; }
    let self = globalThis, fn;
    if (!handle) {
      fn = Object.prototype.hasOwnProperty.call(builtIns, name) ? builtIns[name]
                                                                : globalThis[name];
      if (typeof fn !== 'function') return [MISSING, nothing, [], 'no such function: ' + name];
    } else {
      self = pageObjects.get(handle);
      if (self === undefined) return [FAILED, nothing, [], 'The page object was released'];
      if (name === '') {
        fn = self;
      } else if (flags & (PUT | PUTREF)) {
        try { self[name] = decode(args[args.length - 1]); } catch (e) {
          return [FAILED, nothing, [], e instanceof Error ? e.message : String(e)];
        }
        return [OK, nothing, [], ''];
      } else {
        const member = self[name];
        if (member === undefined && !(name in self))
          return [MISSING, nothing, [], 'no such member: ' + name];
        if (typeof member !== 'function' || flags === GET) return [OK, encode(member), [], ''];
        fn = member;
      }
      if (typeof fn !== 'function') return [FAILED, nothing, [], 'The page object is not a function'];
    }
    const given = args.map(decode);
    try {
      const v = fn.apply(self, given);
      return [OK, encode(v), given.map(a => (a instanceof Ref ? encode(a.value) : null)), ''];
    } catch (e) {
      const text = e instanceof Error ? e.message : String(e);
      return [FAILED, nothing, [], text];
    }
  };
}))JS";

}  // namespace gtk::ext
