// InfoRows: the Info values of many list items kept together, one row per item, and turned into
// text only when one is asked for. A mailing's start gives each of its recipients some sixty
// values: a map of its own per item cost more than reading the rows (ListItem::ShareInfo).
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace benivo {

class InfoRows {
 public:
  virtual ~InfoRows() = default;
  // The text row `row` holds under `key` (keys without regard to case), or nothing when the row
  // holds no value under it.
  virtual std::optional<std::string> Find(std::size_t row, std::string_view key) const = 0;
  // Each key row `row` holds a value under, once, with the text Find gives for it.
  virtual void ForEach(std::size_t row, const std::function<void(std::string_view key, std::string text)>& each) const = 0;
};

}  // namespace benivo
