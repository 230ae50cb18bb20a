// Runs one of the core's pages on the script engine, without a browser: the page's own scripts
// (its included files and inline blocks, in order) over a small stand-in for its elements,
// read from the page's markup, and a scripted stand-in for `window.external` that records what
// the page asks of the program. A test sets the program's answers, runs the page's onload and
// a gesture, then reads the record and the elements back.
#pragma once

#include <string>

#include "com/object.h"
#include "script/ScriptControl.h"

namespace benivo::testcore {

class PageRun {
 public:
  // `setup` runs after the stand-ins are made and before the page's scripts.
  PageRun(const std::string& page, const std::string& setup);
  // The text of a JavaScript expression's value ("" for undefined or null).
  std::string Text(const std::string& expression);
  void Run(const std::string& statements);
  // What the page asked of the program, one line a call, in order, joined by "\n".
  std::string Log() { return Text("log.join('\\n')"); }

 private:
  com::ComPtr<script::ScriptControl> engine_;
};

}  // namespace benivo::testcore
