// A document of outside text loaded as pages and modules load XML, then read back as text
// and as markup. A document that does not load is the parser's error; faults are findings.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "com/error.h"
#include "xml/document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto doc = com::MakeObject<xml::Document>();
  try {
    if (doc->LoadXml(std::string_view(reinterpret_cast<const char*>(data), size))) {
      (void)doc->text();
      (void)doc->xml();
    }
  } catch (const com::ComError&) {
  }
  return 0;
}
