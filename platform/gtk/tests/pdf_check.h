// Whether a file the desktop tests printed is a PDF: its first bytes are the PDF header.
#pragma once

#include <fstream>
#include <string>

namespace gtk::testing {

inline bool IsPdf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string head(5, '\0');
  in.read(head.data(), 5);
  return in && head == "%PDF-";
}

}  // namespace gtk::testing
