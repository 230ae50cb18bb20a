// The sound-alike key of a name (a Soundex variant): the first letter, then digits for the
// consonant sounds, padded with zeros. Three modes: extended (English spelling rules first,
// H and W separate like vowels; length 4 to 10), census (no rules, H and W skipped; length 4)
// and simple (no rules; length 4). A new object serves each call; it keeps no state.
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"

namespace benivo {

class SoundEx : public com::Object {
 public:
  // Not computed: shows "NOT IMPLEMENTED - Use Soundex2" and answers Empty.
  com::Variant Soundex(const com::Variant& s);
  std::string SoundEx2(const std::string& WordString, const com::Variant& LengthOption,
                       const com::Variant& CensusOption);
  // The key itself, for C++ callers.
  static std::string Key(const std::string& word, std::int32_t length = 4, std::int32_t census = 0);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Benivo.Soundex"; }
};

}  // namespace benivo
