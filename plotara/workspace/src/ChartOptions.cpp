/*
 * Keeps the chart options by code, each with a kind, a default and a current value. Load reads
 * them from a tab-separated table, Fix changes a value after converting it to the option's kind,
 * and Reset puts the defaults back. Query and Fix throw on an unknown code, while Text, Real,
 * Texts and Reals answer with an empty result or the fallback, so the layout can ask for any
 * option without checking first.
 */
#include "workspace/ChartOptions.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "com/safearray.h"

namespace plotara::workspace {
namespace {

OptionKind KindOf(const std::string& word, int line) {
  if (word == "text") return OptionKind::Text;
  if (word == "real") return OptionKind::Real;
  if (word == "whole") return OptionKind::Whole;
  if (word == "variant") return OptionKind::Variant;
  throw std::runtime_error("plotara.w3 line " + std::to_string(line) + ": unknown kind " + word);
}

// A dash or an empty field means no value, quotes mean text, one number a plain value, and several
// numbers parted by blanks an array.
com::Variant DefaultOf(const std::string& text, int line) {
  if (text == "-" || text.empty()) return {};
  if (text.front() == '"') {
    if (text.size() < 2 || text.back() != '"')
      throw std::runtime_error("plotara.w3 line " + std::to_string(line) + ": unclosed text");
    return com::Variant(text.substr(1, text.size() - 2));
  }
  std::istringstream in(text);
  std::vector<com::Variant> numbers;
  double d;
  while (in >> d) numbers.emplace_back(d);
  // Reading has to stop at the end of the field. For "12x" it stops at the x, before the end, and
  // the field is refused.
  if (!in.eof() || numbers.empty())
    throw std::runtime_error("plotara.w3 line " + std::to_string(line) + ": not a number: " + text);
  if (numbers.size() == 1) return numbers[0];
  return com::Variant(com::SafeArray::FromVector(std::move(numbers)));
}

[[noreturn]] void UnknownOption(const std::string& code) {
  throw std::runtime_error("Unknown option code " + code);
}

}  // namespace

void ChartOptions::Load(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("Error opening " + path);
  std::string text;
  int line = 0;
  while (std::getline(in, text)) {
    // Blank and comment lines are counted too, so the number in an error message matches the file.
    ++line;
    if (text.empty() || text[0] == '#') continue;
    std::vector<std::string> f;
    std::istringstream fields(text);
    for (std::string part; std::getline(fields, part, '\t');) f.push_back(part);
    // getline yields no empty part after a final tab, so a line whose fourth field is empty counts
    // three fields and is refused. Further fields are ignored.
    if (f.size() < 4) throw std::runtime_error("plotara.w3 line " + std::to_string(line) + ": four fields expected");
    OptionEntry e{f[0], f[3], KindOf(f[1], line), DefaultOf(f[2], line), {}};
    e.value = e.defaultValue;
    // A later line with the same code replaces the earlier entry, current value included.
    entries_[e.code] = std::move(e);
  }
}

void ChartOptions::Reset() {
  for (auto& [code, e] : entries_) e.value = e.defaultValue;
}

const com::Variant& ChartOptions::Query(const std::string& code) const {
  auto it = entries_.find(code);
  if (it == entries_.end()) UnknownOption(code);
  return it->second.value;
}

void ChartOptions::Fix(const std::string& code, const com::Variant& value) {
  auto it = entries_.find(code);
  if (it == entries_.end()) UnknownOption(code);
  OptionEntry& e = it->second;
  switch (e.kind) {
    case OptionKind::Text: e.value = com::Variant(value.ToDisplayString()); break;
    case OptionKind::Real: e.value = com::Variant(value.ToDouble()); break;
    case OptionKind::Whole: e.value = com::Variant(value.ToInt32()); break;
    case OptionKind::Variant: e.value = value.Deref(); break;
  }
}

std::string ChartOptions::Text(const std::string& code) const {
  auto it = entries_.find(code);
  return it == entries_.end() ? std::string() : it->second.value.ToDisplayString();
}

// The fallback also covers an option that has no value or holds an array.
double ChartOptions::Real(const std::string& code, double fallback) const {
  auto it = entries_.find(code);
  if (it == entries_.end() || it->second.value.IsEmpty() || it->second.value.IsArray()) return fallback;
  return it->second.value.ToDouble();
}

// An array gives one text per item. In a plain text, "a||b" gives three entries with an empty one
// in the middle, but a separator at the very end adds none.
std::vector<std::string> ChartOptions::Texts(const std::string& code) const {
  std::vector<std::string> out;
  auto it = entries_.find(code);
  if (it == entries_.end()) return out;
  const com::Variant& v = it->second.value.Deref();
  if (v.IsArray()) {
    for (const com::Variant& item : v.RawArray()->items()) out.push_back(item.ToDisplayString());
  } else if (!v.IsEmpty()) {
    // A text with the separator "|" between entries.
    std::istringstream in(v.ToDisplayString());
    for (std::string part; std::getline(in, part, '|');) out.push_back(part);
  }
  return out;
}

std::vector<double> ChartOptions::Reals(const std::string& code) const {
  std::vector<double> out;
  auto it = entries_.find(code);
  if (it == entries_.end()) return out;
  const com::Variant& v = it->second.value.Deref();
  if (v.IsArray()) {
    for (const com::Variant& item : v.RawArray()->items()) out.push_back(item.ToDouble());
  } else if (!v.IsEmpty()) {
    out.push_back(v.ToDouble());
  }
  return out;
}

}  // namespace plotara::workspace
