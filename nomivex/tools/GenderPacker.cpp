#include "GenderPacker.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "com/strings.h"

namespace nomivex::tools {
namespace {

constexpr std::size_t kBlock = 32760;
constexpr std::size_t kUsed = 29;  // positions 1..29 carry the fields

unsigned char UpperByte(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 'a' + 'A');
  if (c >= 0xE0 && c <= 0xFE) return static_cast<unsigned char>(c - 0x20);
  return c;
}

std::string Trim(std::string_view s) {
  std::size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string_view::npos) return {};
  std::size_t b = s.find_last_not_of(" \t\r");
  return std::string(s.substr(a, b - a + 1));
}

bool IsFirstName(char code) { return code == 'M' || code == 'F'; }

}  // namespace

std::vector<GenderRow> ParseGenderSource(std::string_view text, std::string_view origin) {
  std::vector<GenderRow> rows;
  std::size_t lineNo = 0;
  for (std::size_t at = 0; at <= text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string line = Trim(text.substr(at, end - at));
    at = end + 1;
    ++lineNo;
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> parts;
    for (std::size_t p = 0;;) {
      std::size_t q = line.find(';', p);
      parts.push_back(Trim(std::string_view(line).substr(p, q == std::string::npos ? std::string::npos : q - p)));
      if (q == std::string::npos) break;
      p = q + 1;
    }
    auto bad = [&](const std::string& why) {
      return std::runtime_error(std::string(origin) + ":" + std::to_string(lineNo) + ": " + why);
    };
    if (parts.size() < 2 || parts.size() > 4) throw bad("expected NAME;CODE;CONFIDENCE;GROUP");
    GenderRow row;
    row.name = com::Utf8ToCp1252(parts[0]);
    if (parts[1].size() != 1) throw bad("the code is one letter");
    row.code = static_cast<char>(UpperByte(static_cast<unsigned char>(parts[1][0])));
    if (parts.size() > 2) row.confidence = parts[2];
    if (parts.size() > 3) row.group = parts[3];
    try {
      GenderLine(row);
    } catch (const std::runtime_error& e) {
      throw bad(e.what());
    }
    rows.push_back(std::move(row));
    if (end == text.size()) break;
  }
  return rows;
}

std::string GenderLine(const GenderRow& row) {
  if (row.name.empty() || row.name.size() > 20) throw std::runtime_error("a name has 1 to 20 characters: " + row.name);
  for (unsigned char c : row.name)
    if (c < 0x20) throw std::runtime_error("a name holds no control characters: " + row.name);
  if (row.code == '\0' || static_cast<unsigned char>(row.code) < 0x21)
    throw std::runtime_error("a row needs a code: " + row.name);
  std::string line(128, ' ');
  for (std::size_t i = 0; i < row.name.size(); ++i)
    line[i] = static_cast<char>(UpperByte(static_cast<unsigned char>(row.name[i])));
  if (IsFirstName(row.code)) {
    if (row.confidence.size() != 3 || !std::all_of(row.confidence.begin(), row.confidence.end(), ::isdigit) ||
        row.confidence > "100")
      throw std::runtime_error("a first name's confidence is three digits from 000 to 100: " + row.name);
    line.replace(25, 3, row.confidence);
    if (!row.group.empty()) {
      if (row.group.size() != 4) throw std::runtime_error("a nickname group has four characters: " + row.name);
      line.replace(21, 4, row.group);
    }
  } else if (!row.confidence.empty() || !row.group.empty()) {
    throw std::runtime_error("a company word has no confidence or group: " + row.name);
  }
  line[28] = row.code;
  return line;
}

std::string PackLine(const std::string& line, const std::string& previous) {
  std::string out;
  std::size_t last = kUsed;
  // Positions from the last one that differs on keep what the line before holds.
  while (last > 0 && line[last - 1] == previous[last - 1]) --last;
  for (std::size_t j = 0; j < last;) {
    unsigned char c = static_cast<unsigned char>(line[j]);
    std::size_t n = 0;
    if (c == static_cast<unsigned char>(previous[j])) {
      while (j + n < last && n < 31 && line[j + n] == previous[j + n]) ++n;
      out += static_cast<char>(0xE0 + n);
    } else if (c == ' ') {
      while (j + n < last && n < 32 && line[j + n] == ' ') ++n;
      out += static_cast<char>(0xC0 + n);
    } else if (c == '0') {
      while (j + n < last && n < 32 && line[j + n] == '0') ++n;
      out += static_cast<char>(0xA0 + n);
    } else if (c < 0x80) {
      out += static_cast<char>(c);
      n = 1;
    } else {
      while (j + n < last && n < 32 && static_cast<unsigned char>(line[j + n]) >= 0x80 &&
             line[j + n] != previous[j + n])
        ++n;
      out += static_cast<char>(0x80 + n);
      out.append(line, j, n);
    }
    j += n;
  }
  // A line equal to the one before (never written: names are unique) would be empty.
  if (out.empty()) out += static_cast<char>(0xE1);
  return out;
}

std::string PackGenderFile(std::vector<GenderRow> rows) {
  std::vector<std::string> lines;
  lines.reserve(rows.size());
  for (const GenderRow& row : rows) lines.push_back(GenderLine(row));
  std::sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.begin() + kUsed, b.begin(), b.begin() + kUsed,
                                        [](char x, char y) {
                                          return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
                                        });
  });
  // A first name is looked up by its first 15 characters, a company word by its 20; the two
  // kinds go to different tables, so a word may be both.
  std::set<std::string> firstNames, companyWords;
  for (const std::string& line : lines) {
    bool first = IsFirstName(line[28]);
    if (!(first ? firstNames : companyWords).insert(line.substr(0, first ? 15 : 20)).second)
      throw std::runtime_error("two rows share the name " + line.substr(0, first ? 15 : 20));
  }

  std::string file;
  std::size_t blockStart = 0;
  auto put = [&](const std::string& chunk) {
    // A record and the zero byte behind it stay inside one block (the block's last record
    // may end on its last byte).
    std::size_t used = file.size() - blockStart;
    if (used + chunk.size() > kBlock) {
      file.append(kBlock - used, '\0');
      blockStart = file.size();
      used = 0;
    }
    file += chunk;
    if (used + chunk.size() < kBlock) file += '\0';
    if (file.size() - blockStart >= kBlock) blockStart = file.size();
  };
  put("***VERSION 3.0***");
  std::string previous(128, '\0');
  for (const std::string& line : lines) {
    put(PackLine(line, previous));
    previous = line;
  }
  return file;
}

}  // namespace nomivex::tools
