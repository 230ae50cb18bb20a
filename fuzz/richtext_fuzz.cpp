// Outside text read as the editors read letters: as RTF and as pasted HTML, each model written
// back out. An RtfError (text beyond the reader's bounds) is an answer; faults are findings.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "richtext/html.h"
#include "richtext/rtf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const richtext::Document doc = richtext::ReadRtf(text);
    (void)richtext::WriteRtf(doc);
    (void)richtext::WriteHtml(doc);
  } catch (const richtext::RtfError&) {
  }
  (void)richtext::WriteRtf(richtext::ReadHtml(text));
  return 0;
}
