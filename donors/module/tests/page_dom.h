// A stand-in for a page's document, for running a page's scripts headless on the script host:
// elements made on first use by id, created elements with their children and attributes, radio
// groups by name, a list's value from its options, and the load handlers the page registers. The
// host the page talks to is the test's (`window` is the test's to define, then
// `__hookLoad(window)`). Header-only.
#pragma once

#include <filesystem>
#include <regex>
#include <string>

#include "script/ScriptControl.h"
#include "testing/page_scripts.h"

namespace donors::module::testing {

inline const char* kPageDom = R"JS(
var __els = {}, __named = {};
function El(id, tag) { this.id = id; this.tag = tag; this.value = ''; this.textContent = ''; this.innerHTML = '';
  this.checked = false; this.disabled = false; this.style = {}; this.children = []; this.attributes = {}; }
El.prototype.appendChild = function (c) { this.children.push(c); if (c.name) (__named[c.name] = __named[c.name] || []).push(c);
  // A list's value is its selected option's, else its first's.
  if (c.tag === 'option' && (c.selected || this.children.length === 1)) this.value = c.value;
  return c; };
El.prototype.setAttribute = function (n, v) { this.attributes[n] = String(v); };
El.prototype.insertBefore = function (c) { this.children.unshift(c); return c; };
El.prototype.querySelectorAll = function () { return []; };
El.prototype.querySelector = function () { return new El(''); };
El.prototype.focus = function () {};
Object.defineProperty(El.prototype, 'innerHTML', { get: function () { return ''; }, set: function () { this.children = []; } });
Object.defineProperty(El.prototype, 'firstChild', { get: function () { return this.children[0] || null; } });
var document = { getElementById: function (id) { return __els[id] || (__els[id] = new El(id)); },
  createElement: function (t) { return new El('', t); },
  createTextNode: function (t) { var n = new El(''); n.textContent = t; return n; },
  getElementsByName: function (n) { return __named[n] || []; } };
function DOMParser() {}
var __load = [];
function __hookLoad(w) {
  w.addEventListener = document.addEventListener = function (type, f) { if (type === 'load' || type === 'DOMContentLoaded') __load.push(f); };
}
)JS";

// The page's load handler, run as the browser runs it.
inline void RunOnload(script::ScriptControl& page, const std::filesystem::path& file) {
  const std::string html = testing_support::ReadText(file);
  std::smatch m;
  if (std::regex_search(html, m, std::regex("<body onload=\"([^\"]*)\""))) page.ExecuteStatement(m[1].str());
  page.ExecuteStatement("__load.forEach(function (f) { f(); });");
}

}  // namespace donors::module::testing
