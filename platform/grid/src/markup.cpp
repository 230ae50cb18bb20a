// Escaping and sanitising cell markup (markup.h).
#include "grid/markup.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "com/strings.h"

namespace grid {
namespace {

bool IsColour(std::string_view c) {
  if (c.size() == 7 && c[0] == '#')
    return std::all_of(c.begin() + 1, c.end(), [](unsigned char ch) { return std::isxdigit(ch) != 0; });
  return !c.empty() && c.size() <= 20 &&
         std::all_of(c.begin(), c.end(), [](unsigned char ch) { return std::isalpha(ch) != 0; });
}

constexpr std::array<std::string_view, 15> kKept = {"b", "i", "u", "s", "em", "strong", "small", "big",
                                                   "sub", "sup", "br", "p", "div", "span", "nobr"};
// Elements whose whole content goes with them.
constexpr std::array<std::string_view, 9> kDropped = {"script", "style", "iframe", "object", "embed",
                                                     "template", "noscript", "svg", "math"};

bool In(std::string_view name, auto const& set) {
  return std::find(set.begin(), set.end(), name) != set.end();
}

// A character reference at `s` ("&amp;", "&#39;", "&#x27;"), answering its length or 0.
std::size_t EntityLength(std::string_view s) {
  if (s.size() < 3 || s[0] != '&') return 0;
  std::size_t i = 1;
  if (s[i] == '#') {
    ++i;
    const bool hex = i < s.size() && (s[i] == 'x' || s[i] == 'X');
    if (hex) ++i;
    const std::size_t start = i;
    while (i < s.size() && i - start < 8 && (hex ? std::isxdigit(static_cast<unsigned char>(s[i])) : std::isdigit(static_cast<unsigned char>(s[i])))) ++i;
    if (i == start) return 0;
  } else {
    const std::size_t start = i;
    while (i < s.size() && i - start < 10 && std::isalnum(static_cast<unsigned char>(s[i]))) ++i;
    if (i == start) return 0;
  }
  return i < s.size() && s[i] == ';' ? i + 1 : 0;
}

// The value of attribute `name` in a tag's attribute text, or empty.
std::string Attribute(std::string_view attrs, std::string_view name) {
  std::size_t i = 0;
  while (i < attrs.size()) {
    while (i < attrs.size() && (std::isspace(static_cast<unsigned char>(attrs[i])) || attrs[i] == '/')) ++i;
    const std::size_t ns = i;
    while (i < attrs.size() && !std::isspace(static_cast<unsigned char>(attrs[i])) && attrs[i] != '=') ++i;
    const std::string n = com::ToLower(attrs.substr(ns, i - ns));
    while (i < attrs.size() && std::isspace(static_cast<unsigned char>(attrs[i]))) ++i;
    std::string value;
    if (i < attrs.size() && attrs[i] == '=') {
      ++i;
      while (i < attrs.size() && std::isspace(static_cast<unsigned char>(attrs[i]))) ++i;
      if (i < attrs.size() && (attrs[i] == '"' || attrs[i] == '\'')) {
        const char q = attrs[i++];
        const std::size_t vs = i;
        while (i < attrs.size() && attrs[i] != q) ++i;
        value = std::string(attrs.substr(vs, i - vs));
        if (i < attrs.size()) ++i;
      } else {
        const std::size_t vs = i;
        while (i < attrs.size() && !std::isspace(static_cast<unsigned char>(attrs[i]))) ++i;
        value = std::string(attrs.substr(vs, i - vs));
      }
    }
    if (n == name) return value;
    if (n.empty() && i == ns) ++i;
  }
  return {};
}

}  // namespace

std::string EscapeHtml(std::string_view text) { return com::EscapeMarkup(text); }

std::string SanitizeHtml(std::string_view html) {
  std::string out;
  out.reserve(html.size());
  std::size_t i = 0;
  while (i < html.size()) {
    const char c = html[i];
    if (c == '&') {
      const std::size_t n = EntityLength(html.substr(i));
      if (n) {
        out.append(html.substr(i, n));
        i += n;
      } else {
        out += "&amp;";
        ++i;
      }
      continue;
    }
    if (c != '<') {
      if (c == '>') out += "&gt;";
      else if (c == '"') out += "&quot;";
      else if (c == '\'') out += "&#39;";
      else out += c;
      ++i;
      continue;
    }
    // A tag, a comment or a stray "<".
    if (html.substr(i, 4) == "<!--") {
      const std::size_t end = html.find("-->", i + 4);
      i = end == std::string_view::npos ? html.size() : end + 3;
      continue;
    }
    std::size_t j = i + 1;
    const bool closing = j < html.size() && html[j] == '/';
    if (closing) ++j;
    const std::size_t ns = j;
    while (j < html.size() && std::isalnum(static_cast<unsigned char>(html[j]))) ++j;
    if (j == ns) {
      out += "&lt;";
      ++i;
      continue;
    }
    const std::string name = com::ToLower(html.substr(ns, j - ns));
    // The end of the tag, past quoted attribute values.
    std::size_t k = j;
    char quote = 0;
    while (k < html.size() && (quote || html[k] != '>')) {
      if (quote) {
        if (html[k] == quote) quote = 0;
      } else if (html[k] == '"' || html[k] == '\'') {
        quote = html[k];
      }
      ++k;
    }
    const std::string_view attrs = html.substr(j, k - j);
    const std::size_t after = k < html.size() ? k + 1 : html.size();
    if (!closing && In(name, kDropped)) {
      const std::string close = "</" + name;
      std::size_t e = after;
      for (;;) {
        e = html.find('<', e);
        if (e == std::string_view::npos) break;
        if (com::EqualsNoCase(html.substr(e, close.size()), close)) break;
        ++e;
      }
      if (e == std::string_view::npos) {
        i = html.size();
      } else {
        const std::size_t gt = html.find('>', e);
        i = gt == std::string_view::npos ? html.size() : gt + 1;
      }
      continue;
    }
    if (name == "font") {
      if (closing) {
        out += "</font>";
      } else {
        out += "<font";
        const std::string colour = Attribute(attrs, "color");
        if (IsColour(colour)) out += " color='" + colour + "'";
        const std::string size = Attribute(attrs, "size");
        if (size.size() == 1 && std::isdigit(static_cast<unsigned char>(size[0]))) out += " size='" + size + "'";
        out += ">";
      }
    } else if (In(name, kKept)) {
      out += closing ? "</" + name + ">" : "<" + name + ">";
    }
    i = after;
  }
  return out;
}

std::string LinkMarkup(std::string_view colour, std::string_view text) {
  const std::string c = IsColour(colour) ? std::string(colour) : std::string("#0000FF");
  return "<font color='" + c + "'><u>" + EscapeHtml(text) + "</u></font>";
}

}  // namespace grid
