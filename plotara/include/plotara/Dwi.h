// Building drawing-instruction lists: rows of (opcode, attributes, data) gathered in order and
// handed out as the two-dimensional array the interpreter reads.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "com/variant.h"

namespace plotara {

// A one-dimensional vector (lower bound 0) of the values given.
com::Variant Vector(std::vector<com::Variant> items);
com::Variant Numbers(std::span<const double> values);
inline com::Variant Numbers(std::initializer_list<double> values) {
  return Numbers(std::span<const double>(values.begin(), values.size()));
}
// A colour operand [red, green, blue].
com::Variant Rgb(int r, int g, int b);

class Dwi {
 public:
  Dwi& Row(std::string opcode, com::Variant attributes = {}, com::Variant data = {});
  std::size_t size() const { return rows_.size(); }
  // The list as rows x 3 with lower bounds 0; from a temporary the rows are moved, not copied.
  com::Variant ToVariant() const&;
  com::Variant ToVariant() &&;

 private:
  struct Entry {
    std::string opcode;
    com::Variant attributes, data;
  };
  std::vector<Entry> rows_;
};

}  // namespace plotara
