// Small documents for the tests: each string is a paragraph, "{Name=data}" a merge field.
#pragma once

#include <string>
#include <vector>

#include "com/strings.h"
#include "richtext/document.h"

namespace richtext {

inline Paragraph Para(const std::string& text) {
  Paragraph p;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t open = text.find('{', i);
    const std::size_t close = open == std::string::npos ? std::string::npos : text.find('}', open);
    if (open == std::string::npos || close == std::string::npos) {
      p.items.push_back(TextRun{com::Utf8ToUtf16(text.substr(i)), {}});
      break;
    }
    if (open > i) p.items.push_back(TextRun{com::Utf8ToUtf16(text.substr(i, open - i)), {}});
    const std::string inner = text.substr(open + 1, close - open - 1);
    const std::size_t eq = inner.find('=');
    Field f;
    f.name = inner.substr(0, eq);
    f.data = eq == std::string::npos ? u"" : com::Utf8ToUtf16(inner.substr(eq + 1));
    p.items.push_back(f);
    i = close + 1;
  }
  return p;
}

inline Document Letter(const std::vector<std::string>& paragraphs) {
  Document d;
  d.Sections()[0].blocks.clear();
  for (const auto& t : paragraphs) d.Sections()[0].blocks.push_back(Para(t));
  d.Changed();
  return d;
}

// Each line's text, as UTF-8.
inline std::vector<std::string> Texts(const Document& d) {
  std::vector<std::string> out;
  for (int i = 0; i < d.LineCount(); ++i) out.push_back(com::Utf16ToUtf8(d.LineText(i)));
  return out;
}

// A4 turned on its side, with margins and header and footer distances of its own.
inline PageSetup A4Landscape() {
  PageSetup a4;
  a4.paperSize = 9;
  a4.widthTw = 16838;
  a4.heightTw = 11906;
  a4.landscape = true;
  a4.marginLeftTw = 1000;
  a4.marginTopTw = 800;
  a4.headerTw = 500;
  a4.footerTw = 400;
  return a4;
}

}  // namespace richtext
