// VBScript.RegExp and its results: Pattern, IgnoreCase, Global, Multiline, Test, Execute
// (a Matches collection of Match objects, each with its SubMatches) and Replace ($1, $&, …).
//
// Patterns are ECMAScript regular expressions run by JavaScriptCore's own RegExp engine, the
// dialect VBScript's object was modelled on: positions and lengths count UTF-16 code units,
// as the original's did, and case-insensitive matching covers all of Unicode. An invalid
// pattern fails when it is used, with 5017 "Syntax error in regular expression".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"

namespace script {

class SubMatches : public com::Object {
 public:
  explicit SubMatches(std::vector<com::Variant> items) : items_(std::move(items)) {}
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "SubMatches"; }

  std::int32_t Count() const { return static_cast<std::int32_t>(items_.size()); }
  // The text of group `index` (from 0), or Empty when the group took no part in the match.
  com::Variant Item(std::int32_t index) const;
  com::ComPtr<com::IEnumVARIANT> NewEnum() const;

 private:
  std::vector<com::Variant> items_;
};

class Match : public com::Object {
 public:
  Match(std::string value, std::int32_t firstIndex, std::int32_t length, std::vector<com::Variant> groups);
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Match"; }

  std::string Value() const { return value_; }
  // From 0, in UTF-16 code units.
  std::int32_t FirstIndex() const { return firstIndex_; }
  std::int32_t Length() const { return length_; }
  com::ComPtr<SubMatches> GetSubMatches() const { return subMatches_; }

 private:
  std::string value_;
  std::int32_t firstIndex_, length_;
  com::ComPtr<SubMatches> subMatches_;
};

class MatchCollection : public com::Object {
 public:
  explicit MatchCollection(std::vector<com::ComPtr<Match>> items) : items_(std::move(items)) {}
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Matches"; }

  std::int32_t Count() const { return static_cast<std::int32_t>(items_.size()); }
  com::ComPtr<Match> Item(std::int32_t index) const;
  com::ComPtr<com::IEnumVARIANT> NewEnum() const;

 private:
  std::vector<com::ComPtr<Match>> items_;
};

class RegExp : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "VBScript.RegExp"; }

  std::string Pattern() const { return pattern_; }
  void SetPattern(const std::string& pattern) { pattern_ = pattern; }
  bool IgnoreCase() const { return ignoreCase_; }
  void SetIgnoreCase(bool on) { ignoreCase_ = on; }
  // Execute and Replace find every match, not only the first.
  bool Global() const { return global_; }
  void SetGlobal(bool on) { global_ = on; }
  // ^ and $ also match at line breaks.
  bool Multiline() const { return multiline_; }
  void SetMultiline(bool on) { multiline_ = on; }

  bool Test(const std::string& text) const;
  com::ComPtr<MatchCollection> Execute(const std::string& text) const;
  // `replacement` may name groups: $1…$99, $& (the match), $` and $' (text before and
  // after), $$ (a dollar sign).
  std::string Replace(const std::string& text, const com::Variant& replacement) const;

 private:
  std::string Flags(bool forceGlobal) const;

  std::string pattern_;
  bool ignoreCase_ = false, global_ = false, multiline_ = false;
};

}  // namespace script
