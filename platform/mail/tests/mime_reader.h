// A small MIME reader for the tests: headers (names in lower case, unfolded),
// multipart bodies split at their boundary, base64 and 7-bit content decoded.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "crypto/base64.h"

namespace mailtest {

struct Part {
  std::map<std::string, std::string> headers;
  std::string body;         // decoded content of a leaf part
  std::vector<Part> parts;  // of a multipart
  std::string Header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
  }
  // A parameter of a header ("boundary", "filename"), without its quotes.
  std::string Param(const std::string& header, const std::string& name) const {
    const std::string value = Header(header);
    const std::size_t at = value.find(name + "=");
    if (at == std::string::npos) return {};
    std::string v = value.substr(at + name.size() + 1);
    if (!v.empty() && v.front() == '"') {
      std::string out;
      for (std::size_t i = 1; i < v.size() && v[i] != '"'; ++i) {
        if (v[i] == '\\') ++i;
        out += v[i];
      }
      return out;
    }
    return v.substr(0, v.find(';'));
  }
};

inline std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return s;
}

// `whole`: a whole message, whose last line end closes the message rather than the content.
inline Part ReadMime(std::string_view text, bool whole = true) {
  Part p;
  const std::size_t split = text.find("\r\n\r\n");
  const std::string_view head = text.substr(0, split);
  std::string_view content = split == std::string_view::npos ? std::string_view() : text.substr(split + 4);
  if (whole && content.ends_with("\r\n")) content.remove_suffix(2);
  std::string current;
  auto flush = [&] {
    if (current.empty()) return;
    const std::size_t colon = current.find(':');
    std::string value = current.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    p.headers[Lower(current.substr(0, colon))] = value;
    current.clear();
  };
  std::size_t at = 0;
  while (at <= head.size()) {
    std::size_t eol = head.find("\r\n", at);
    if (eol == std::string_view::npos) eol = head.size();
    const std::string_view line = head.substr(at, eol - at);
    if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) current += line;  // unfolded: the line end goes, the space stays
    else {
      flush();
      current = line;
    }
    at = eol + 2;
  }
  flush();
  const std::string type = Lower(p.Header("content-type"));
  if (type.starts_with("multipart/")) {
    const std::string delimiter = "--" + p.Param("content-type", "boundary");
    std::size_t from = content.starts_with(delimiter) ? 0 : content.find("\r\n" + delimiter);
    from = content.find("\r\n", from + 2) + 2;  // past the first delimiter's line
    for (;;) {
      const std::size_t next = content.find("\r\n" + delimiter, from);
      if (next == std::string_view::npos) break;
      p.parts.push_back(ReadMime(content.substr(from, next - from), false));
      const std::size_t after = next + 2 + delimiter.size();
      if (content.substr(after, 2) == "--") break;
      from = content.find("\r\n", after) + 2;
    }
  } else if (Lower(p.Header("content-transfer-encoding")) == "base64") {
    std::string clean;
    for (char c : content)
      if (c != '\r' && c != '\n') clean += c;
    if (auto bytes = crypto::FromBase64(clean)) p.body.assign(bytes->begin(), bytes->end());
  } else {
    p.body = content;
  }
  return p;
}

}  // namespace mailtest
