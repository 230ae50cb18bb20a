// WinINet proxy lists: entries split by spaces or ";", each "scheme=proxy" or a bare proxy
// for every scheme; bypass entries split the same way (and by ",").
#include "net/proxy.h"

#include <cctype>
#include <vector>

#include "text.h"
#include "net/url.h"

namespace net {
namespace {

// Chooses the proxy for a URL from the lists in the options. ProxyFor cracks the URL, lets
// Bypassed rule the proxy out by host, then walks the proxy list for the entry that fits the
// scheme; an empty result means no proxy was chosen. SplitList returns views into the list it is
// given, so that text must outlive them.
std::vector<std::string_view> SplitList(std::string_view list, std::string_view separators) {
  std::vector<std::string_view> out;
  std::size_t pos = 0;
  while (pos < list.size()) {
    std::size_t end = list.find_first_of(separators, pos);
    if (end == std::string_view::npos) end = list.size();
    if (end > pos) out.push_back(list.substr(pos, end - pos));
    pos = end + 1;
  }
  return out;
}

// Glob match with "*" only, without regard to case.
bool WildcardMatch(std::string_view pattern, std::string_view text) {
  std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  auto same = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  };
  // On a mismatch after a star, the star takes one more character and matching resumes just behind
  // it. "*.org" against "a.b.org" first matches the dot at index 1, fails on "b", and goes on
  // until the dot at index 3.
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (p < pattern.size() && same(pattern[p], text[t])) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

bool Bypassed(std::string_view host, std::string_view bypassList) {
  for (std::string_view entry : SplitList(bypassList, " \t;,")) {
    if (detail::AsciiEqualsNoCase(entry, "<local>")) {
      if (host.find('.') == std::string_view::npos) return true;
    } else if (WildcardMatch(entry, host)) {
      return true;
    }
  }
  return false;
}

std::string ProxyFor(std::string_view url, const TransferOptions& options) {
  if (options.access != AccessType::Proxy) return {};
  auto parts = CrackUrl(url);
  if (!parts) return {};
  if (Bypassed(parts->host, options.bypass)) return {};
  std::string_view general;
  for (std::string_view entry : SplitList(options.proxy, " \t;")) {
    std::size_t eq = entry.find('=');
    if (eq == std::string_view::npos) {
      // Only the first bare entry counts, and it is held back because a later entry for the scheme
      // still wins.
      if (general.empty()) general = entry;
    } else if (detail::AsciiEqualsNoCase(entry.substr(0, eq), parts->scheme)) {
      return std::string(entry.substr(eq + 1));
    }
  }
  return std::string(general);
}

}  // namespace net
