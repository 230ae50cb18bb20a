// Builds ISO 2709 records for tests: a leader, a directory and the fields, each field's data
// given without its terminator ("\x1f" begins a subfield).
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

inline std::string MarcRecord(const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string directory, data;
  for (const auto& [tag, text] : fields) {
    char entry[13];
    std::snprintf(entry, sizeof entry, "%.3s%04zu%05zu", tag.c_str(), text.size() + 1, data.size());
    directory += entry;
    data += text + '\x1e';
  }
  directory += '\x1e';
  const size_t base = 24 + directory.size();
  const size_t length = base + data.size() + 1;
  char leader[25];
  std::snprintf(leader, sizeof leader, "%05zunam a22%05zu   4500", length, base);
  return std::string(leader) + directory + data + '\x1d';
}
