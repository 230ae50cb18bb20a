/*
 * Builds a drawing list as a two-dimensional variant array: rows are gathered one at a time, then
 * moved into a table of opcode, attributes and data.
 */
#include "plotara/Dwi.h"

#include "com/safearray.h"

namespace plotara {

com::Variant Vector(std::vector<com::Variant> items) {
  return com::Variant(com::SafeArray::FromVector(std::move(items)));
}

com::Variant Numbers(std::span<const double> values) {
  std::vector<com::Variant> items(values.begin(), values.end());
  return Vector(std::move(items));
}

com::Variant Rgb(int r, int g, int b) {
  return Vector({com::Variant(std::int32_t{r}), com::Variant(std::int32_t{g}), com::Variant(std::int32_t{b})});
}

Dwi& Dwi::Row(std::string opcode, com::Variant attributes, com::Variant data) {
  rows_.push_back({std::move(opcode), std::move(attributes), std::move(data)});
  return *this;
}

com::Variant Dwi::ToVariant() const& {
  // Converting a copy leaves this object's own rows in place for further use.
  Dwi copy = *this;
  return std::move(copy).ToVariant();
}

com::Variant Dwi::ToVariant() && {
  com::SafeArray a(com::VT_VARIANT, {{0, static_cast<std::uint32_t>(rows_.size())}, {0, 3}});
  auto& items = a.items();
  const std::size_t n = rows_.size();
  for (std::size_t r = 0; r < n; ++r) {
    // Elements lie column by column, so with three rows the data of row 1 goes to index 1 + 2 * 3
    // = 7.
    items[r] = com::Variant(std::move(rows_[r].opcode));
    items[r + n] = std::move(rows_[r].attributes);
    items[r + 2 * n] = std::move(rows_[r].data);
  }
  rows_.clear();
  return com::Variant(std::move(a));
}

}  // namespace plotara
