// One statement of outside text through a translator (the dialect and target are set per
// program by the build): a syntax error is the translator's ComError; anything else that
// escapes, and any memory or undefined-behaviour fault, is a finding.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "com/error.h"
#include "sql/translator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    (void)sql::TranslateStepsUncached(text, sql::Dialect::BV_FUZZ_DIALECT, sql::Target::BV_FUZZ_TARGET);
  } catch (const com::ComError&) {
  }
  return 0;
}
