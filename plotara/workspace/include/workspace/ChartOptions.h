// The chart options: two-letter codes with a kind and a value, their defaults read from the
// workspace file (plotara.w3). Reading an unknown code, or writing one, fails with the
// workspace's message.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "com/variant.h"

namespace plotara::workspace {

enum class OptionKind { Text, Real, Whole, Variant };

struct OptionEntry {
  std::string code, property;
  OptionKind kind = OptionKind::Text;
  com::Variant defaultValue, value;
};

class ChartOptions {
 public:
  // Lines "CODE<tab>kind<tab>default<tab>Property"; '#' starts a comment line. A default is
  // a quoted text, a number, numbers separated by blanks (a vector), or "-" for none.
  // Throws std::runtime_error naming the line that does not read.
  void Load(const std::string& path);
  void Clear() { entries_.clear(); }
  // Every option back to its default.
  void Reset();

  bool Has(const std::string& code) const { return entries_.count(code) != 0; }
  const com::Variant& Query(const std::string& code) const;
  // Whole numbers arrive as decimal text and are kept as numbers.
  void Fix(const std::string& code, const com::Variant& value);
  std::size_t size() const { return entries_.size(); }

  // Typed reads for the layout; an empty value gives the fallback.
  std::string Text(const std::string& code) const;
  double Real(const std::string& code, double fallback) const;
  std::vector<std::string> Texts(const std::string& code) const;
  std::vector<double> Reals(const std::string& code) const;

 private:
  std::map<std::string, OptionEntry> entries_;
};

}  // namespace plotara::workspace
