// The profile functions over an INI file read whole on every call (the files are small and
// other processes write them) and rewritten whole on every change.
#include "win/profile.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "com/strings.h"
#include "win/path.h"

namespace win {
namespace {

// Reads parse the file's lines afresh, find the section and then the key without regard to case,
// and cut the result to the caller's buffer size. Writes take the folder lock, load, edit the list
// of lines and save it by replacing the file; the lock comes before the load, or another writer's
// change made in between would be lost. Lines are kept as text and parsed on demand, so comments
// and unrelated entries pass through an edit unchanged.
struct Line {
  std::string text;  // as in the file, without the line break
};

// What Save needs to write the file back in its own style. The defaults describe a file that could
// not be opened: no lines, and CRLF breaks if it is then created.
struct IniFile {
  bool exists = false;
  bool cp1252 = false;
  bool crlf = true;
  std::vector<Line> lines;
};

std::string Trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return std::string(s.substr(b, e - b));
}

// Checks the form of lead and continuation bytes, which is enough to tell UTF-8 from single-byte
// text. Empty and pure ASCII input pass.
bool ValidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte's top bits give the number of continuation bytes: 0xC3 >> 5 is 6, so one
    // follows; a stray continuation byte such as 0x80 matches no case and yields -1.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // Rejects a sequence cut off by the end: a two-byte lead at index 4 of 5 bytes gives 5 >= 5.
    // The extra 1 lets a plain ASCII byte in last place pass.
    if (extra < 0 || i + std::size_t(extra) >= s.size() + (extra == 0 ? 1 : 0)) return false;
    for (int k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(s[i + std::size_t(k)]) >> 6) != 2) return false;
    i += std::size_t(extra) + 1;
  }
  return true;
}

IniFile Load(std::string_view fileName) {
  IniFile ini;
  std::ifstream in(NativePath(fileName), std::ios::binary);
  if (!in) return ini;
  ini.exists = true;
  std::stringstream ss;
  ss << in.rdbuf();
  std::string bytes = ss.str();
  // The byte order marks are tested before the UTF-8 check, since FF FE is not valid UTF-8 and
  // would otherwise be taken for code page 1252.
  if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
    bytes = com::Utf16LeBytesToUtf8(std::string_view(bytes).substr(2));
  } else if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) {
    bytes.erase(0, 3);
  } else if (!ValidUtf8(bytes)) {
    // Remembered so that Save converts back to the same code page.
    ini.cp1252 = true;
    bytes = com::Cp1252ToUtf8(bytes);
  }
  // One CRLF anywhere makes the whole file CRLF when saved, and so does having no line break at
  // all.
  ini.crlf = bytes.find("\r\n") != std::string::npos || bytes.find('\n') == std::string::npos;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    // The last line may lack its break; "a\nb" and "a\nb\n" both load as two lines.
    if (end == std::string::npos) end = bytes.size();
    std::string text = bytes.substr(start, end - start);
    if (!text.empty() && text.back() == '\r') text.pop_back();
    ini.lines.push_back(Line{std::move(text)});
    start = end + 1;
  }
  return ini;
}

// Puts a break after each line, the last included, whatever the file ended with.
bool Save(const IniFile& ini, std::string_view fileName) {
  std::string out;
  const char* eol = ini.crlf ? "\r\n" : "\n";
  for (const auto& l : ini.lines) {
    out += l.text;
    out += eol;
  }
  if (ini.cp1252) out = com::Utf8ToCp1252(out);
  return ReplaceFileContents(NativePath(fileName), out);
}

// The section name of a header line, or nullopt.
std::optional<std::string> SectionName(const std::string& text) {
  std::string t = Trim(text);
  if (t.size() < 2 || t.front() != '[') return std::nullopt;
  std::size_t close = t.rfind(']');
  if (close == std::string::npos || close == 0) return std::nullopt;
  return Trim(std::string_view(t).substr(1, close - 1));
}

struct Entry {
  std::string key;
  std::optional<std::string> value;  // none for a line without "="
};

// Blank lines, ";" comments and headers give nullopt. The split is at the first "=", so "a=b=c"
// has the key "a" and the value "b=c".
std::optional<Entry> ParseEntry(const std::string& text) {
  std::string t = Trim(text);
  if (t.empty() || t.front() == ';' || SectionName(t)) return std::nullopt;
  std::size_t eq = t.find('=');
  if (eq == std::string::npos) return Entry{t, std::nullopt};
  return Entry{Trim(std::string_view(t).substr(0, eq)), Trim(std::string_view(t).substr(eq + 1))};
}

// Line range [begin, end) of the first section named `name`; begin is the header line.
bool FindSection(const IniFile& ini, std::string_view name, std::size_t& begin, std::size_t& end) {
  for (std::size_t i = 0; i < ini.lines.size(); ++i) {
    auto s = SectionName(ini.lines[i].text);
    if (!s || !com::EqualsNoCase(*s, name)) continue;
    begin = i;
    // The section runs to the next header or the end of the file, blank and comment lines
    // included: for "[a]", "x=1", "[b]" the range of "a" is 0 to 2.
    end = i + 1;
    while (end < ini.lines.size() && !SectionName(ini.lines[end].text)) ++end;
    return true;
  }
  return false;
}

// Starts after the header line. With duplicate keys the first one counts, for reads, changes and
// deletions alike.
std::size_t FindKey(const IniFile& ini, std::size_t begin, std::size_t end, std::string_view key) {
  for (std::size_t i = begin + 1; i < end; ++i) {
    auto e = ParseEntry(ini.lines[i].text);
    if (e && com::EqualsNoCase(e->key, key)) return i;
  }
  return std::string::npos;
}

// A value cut to a buffer of `size` characters.
std::string FitValue(std::string_view value, DWORD size) {
  // The size includes the terminating NUL, so "hello" in a buffer of 4 becomes "hel". Zero is
  // handled first because size - 1 is unsigned and would wrap.
  if (size == 0) return {};
  return com::Utf16Left(value, size - 1);
}

// A NUL-separated list cut to a buffer: whole when it fits with its final terminator, else
// the first size - 2 characters.
std::string FitList(const std::string& list, DWORD size) {
  // Each entry already ends in its own NUL, and the 1 added is the list's final one: "a" and "b"
  // take 4 characters and need a size of 5. With a size of 4 the first 2 remain.
  if (com::Utf16Length(list) + 1 <= size) return list;
  if (size < 2) return {};
  return com::Utf16Left(list, size - 2);
}

// Removes one matching pair only; a lone quote or two different ones stay.
std::string Unquote(std::string v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

std::string SectionNames(const IniFile& ini) {
  std::string list;
  for (const auto& l : ini.lines)
    if (auto s = SectionName(l.text)) {
      list += *s;
      list += '\0';
    }
  return list;
}

}  // namespace

std::string GetPrivateProfileString(std::optional<std::string_view> section,
                                    std::optional<std::string_view> key,
                                    std::string_view defaultValue, DWORD size,
                                    std::string_view fileName) {
  IniFile ini = Load(fileName);
  // A missing file only sets the last error. The empty IniFile then leads to an empty list or the
  // default value.
  if (!ini.exists) SetLastError(ERROR_FILE_NOT_FOUND);
  // A missing section asks for the section names, even if a key is given; a missing key asks for
  // the section's keys.
  if (!section) return FitList(SectionNames(ini), size);
  std::size_t begin = 0, end = 0;
  bool found = FindSection(ini, *section, begin, end);
  if (!key) {
    std::string list;
    if (found)
      for (std::size_t i = begin + 1; i < end; ++i)
        if (auto e = ParseEntry(ini.lines[i].text)) {
          list += e->key;
          list += '\0';
        }
    return FitList(list, size);
  }
  if (found) {
    std::size_t at = FindKey(ini, begin, end, *key);
    if (at != std::string::npos)
      return FitValue(Unquote(ParseEntry(ini.lines[at].text)->value.value_or("")), size);
  }
  std::string def(defaultValue);
  // Drops the default's trailing blanks. If it is all blanks, npos + 1 wraps to 0 and the whole
  // string is erased.
  def.erase(def.find_last_not_of(' ') + 1);
  return FitValue(def, size);
}

UINT GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue,
                          std::string_view fileName) {
  std::string text = GetPrivateProfileString(section, key, "", 1024, fileName);
  // A missing key and an empty value both give the default, while text that does not start with a
  // number, such as "abc", gives 0.
  if (text.empty()) return UINT(defaultValue);
  std::size_t i = 0;
  bool negative = false;
  if (text[i] == '-' || text[i] == '+') negative = text[i++] == '-';
  std::int64_t v = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    v = v * 10 + (text[i] - '0');
    // Capped after each digit, so the next multiplication by 10 stays far inside 64 bits however
    // long the number is.
    if (v > 0xFFFFFFFFll) v = 0xFFFFFFFFll;
  }
  // Negative numbers wrap into the unsigned result: "-1" returns 4294967295, which a caller can
  // cast back to int.
  return UINT(negative ? -v : v);
}

std::string GetPrivateProfileSectionNames(DWORD size, std::string_view fileName) {
  return GetPrivateProfileString(std::nullopt, std::nullopt, "", size, fileName);
}

std::string GetPrivateProfileSection(std::string_view section, DWORD size,
                                     std::string_view fileName) {
  IniFile ini = Load(fileName);
  std::size_t begin = 0, end = 0;
  std::string list;
  if (FindSection(ini, section, begin, end)) {
    for (std::size_t i = begin + 1; i < end; ++i) {
      // Values are returned as written, quotes included, unlike in GetPrivateProfileString. A key
      // without "=" is listed bare.
      auto e = ParseEntry(ini.lines[i].text);
      if (!e) continue;
      list += e->key;
      if (e->value) list += "=" + *e->value;
      list += '\0';
    }
  }
  return FitList(list, size);
}

bool WritePrivateProfileString(std::optional<std::string_view> section,
                               std::optional<std::string_view> key,
                               std::optional<std::string_view> value, std::string_view fileName) {
  if (!section) return true;  // the platform's "flush the cache": nothing is cached here
  std::string path = NativePath(fileName);
  // Lives until the function returns, so the Save in each return expression still runs under the
  // lock.
  FolderLock lock(path);
  IniFile ini = Load(fileName);
  std::size_t begin = 0, end = 0;
  bool found = FindSection(ini, *section, begin, end);
  // No key means delete the whole section, and no value means delete the key. If there is nothing
  // to delete, the call succeeds without rewriting the file.
  if (!key) {
    if (!found) return true;
    ini.lines.erase(ini.lines.begin() + std::ptrdiff_t(begin), ini.lines.begin() + std::ptrdiff_t(end));
    return Save(ini, fileName);
  }
  if (!value) {
    if (!found) return true;
    std::size_t at = FindKey(ini, begin, end, *key);
    if (at == std::string::npos) return true;
    ini.lines.erase(ini.lines.begin() + std::ptrdiff_t(at));
    return Save(ini, fileName);
  }
  if (!found) {
    // Sets a new section off with one blank line, unless the file is empty or already ends with
    // one.
    if (!ini.lines.empty() && !Trim(ini.lines.back().text).empty()) ini.lines.push_back(Line{});
    ini.lines.push_back(Line{"[" + std::string(*section) + "]"});
    ini.lines.push_back(Line{std::string(*key) + "=" + std::string(*value)});
    return Save(ini, fileName);
  }
  std::size_t at = FindKey(ini, begin, end, *key);
  if (at != std::string::npos) {
    // Keeps the key's spelling from the file, though the caller's may differ in case; spaces
    // around the key and "=" are dropped.
    ini.lines[at].text = ParseEntry(ini.lines[at].text)->key + "=" + std::string(*value);
  } else {
    // Steps back over the blank lines at the section's end, so the new entry joins the others and
    // the gap before the next header stays.
    std::size_t insert = end;
    while (insert > begin + 1 && Trim(ini.lines[insert - 1].text).empty()) --insert;
    ini.lines.insert(ini.lines.begin() + std::ptrdiff_t(insert),
                     Line{std::string(*key) + "=" + std::string(*value)});
  }
  return Save(ini, fileName);
}

bool WritePrivateProfileSection(std::string_view section, std::optional<std::string_view> lines,
                                std::string_view fileName) {
  std::string path = NativePath(fileName);
  FolderLock lock(path);
  IniFile ini = Load(fileName);
  std::size_t begin = 0, end = 0;
  bool found = FindSection(ini, section, begin, end);
  std::vector<Line> entries;
  if (lines) {
    std::string_view rest = *lines;
    while (!rest.empty()) {
      std::size_t nul = rest.find('\0');
      std::string_view one = rest.substr(0, nul);
      // An empty string ends the list: "a=1\0b=2\0\0" gives two entries. A list that ends without
      // the second NUL is accepted too.
      if (one.empty()) break;
      entries.push_back(Line{std::string(one)});
      rest = nul == std::string_view::npos ? std::string_view{} : rest.substr(nul + 1);
    }
  }
  if (found) {
    // After the erase, begin is the place where the section stood, so the new lines go back in at
    // the same position.
    ini.lines.erase(ini.lines.begin() + std::ptrdiff_t(begin), ini.lines.begin() + std::ptrdiff_t(end));
  } else {
    // An unknown section is added at the end of the file.
    begin = ini.lines.size();
  }
  if (lines) {
    // The header is written anew in the caller's spelling, ahead of its entries.
    entries.insert(entries.begin(), Line{"[" + std::string(section) + "]"});
    ini.lines.insert(ini.lines.begin() + std::ptrdiff_t(begin), entries.begin(), entries.end());
  }
  return Save(ini, fileName);
}

std::string ProfileFileName() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  // An empty XDG_CONFIG_HOME counts as unset. With HOME=/home/u the folder is then
  // /home/u/.config.
  const std::string config = (xdg && *xdg) ? xdg : std::string(home ? home : "/tmp") + "/.config";
  return config + "/benivo/win.ini";
}

std::string GetProfileString(std::optional<std::string_view> section,
                             std::optional<std::string_view> key, std::string_view defaultValue,
                             DWORD size) {
  return GetPrivateProfileString(section, key, defaultValue, size, ProfileFileName());
}

}  // namespace win
