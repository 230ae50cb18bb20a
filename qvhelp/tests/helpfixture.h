// Help pages and builds for the server's tests.
#pragma once

#include <string>
#include <vector>

#include "Index.h"
#include "Search.h"
#include "fixture.h"

// A help page as the program's help files hold them.
inline std::string HelpPage(const std::string& module, const std::string& keywords, const std::string& task,
                            const std::string& title, const std::string& content) {
  return "<html><module>" + module + "</module><keywords>" + keywords + "</keywords><task>" + task +
         "</task><title>" + title + "</title><content>" + content + "</content></html>\n";
}

// Builds <dir>/qvp from <dir>/*.qvc.
inline com::HRESULT BuildHelp(const TempDir& dir, const std::string& name = "qvp") {
  return com::MakeObject<qvhelp::CIndex>()->Execute(dir.File(name), dir.File("*.qvc")).hr;
}

struct Hit {
  std::string key, title;
  bool operator==(const Hit&) const = default;
};

// The lines of an Execute answer.
inline std::vector<Hit> Hits(const std::string& answer) {
  std::vector<Hit> hits;
  size_t from = 0;
  for (size_t end; (end = answer.find("\r\n", from)) != std::string::npos; from = end + 2) {
    const std::string line = answer.substr(from, end - from);
    const size_t bar = line.find(" | ");
    hits.push_back({line.substr(0, bar), bar == std::string::npos ? "" : line.substr(bar + 3)});
  }
  return hits;
}

inline std::vector<std::string> Titles(const std::vector<Hit>& hits) {
  std::vector<std::string> titles;
  for (const Hit& h : hits) titles.push_back(h.title);
  return titles;
}
