// The name parser as the donor-information and field handlers use it: one parser object per
// handler, created on the first name, with the reference and gender files of the library's
// folder, and a one-entry cache so that the parts of one name asked by several fields of a
// record cost one parse. A style without a pattern gives blank parts; a parse whose files did
// not load raises "Name parser failed: " + the code, so the field fails rather than getting the
// parts of the name parsed before.
#pragma once

#include <string>

#include "com/collection.h"
#include "com/object.h"
#include "com/variant.h"
#include "importhandlers/ImportHandler.h"

namespace bvhandler {

class NameParser {
 public:
  // The parse of `name` (the cached one when the last parse was of the same name in any letter
  // case, whatever the style).
  const cParseName& Parse(const std::string& name, const std::string& style);
  // A part of the parse: prefix, first, middle, last (trimmed), suffix, company, the "2" parts
  // of a second person, gender and gender2 as "Male", "Female", "Unknown"; any other word "".
  std::string Part(const std::string& name, const std::string& style, const std::string& partWord);

  // "Male", "Female" or "Unknown" for the parser's codes M, F and U; "" for any other.
  static std::string GenderWord(const std::string& code);

 private:
  com::Variant parser_;
  com::ComPtr<com::Collection> cache_ = com::MakeObject<com::Collection>();
};

}  // namespace bvhandler
