/*
 * Reads one record's bytes from disk, measures the value after a tag, and words the notice for a
 * record without usable tags. ParseTaggedFields runs these in turn: the bytes are read, a tag
 * finder fills a list of pointers into that buffer, and ValueExtent turns the pointers into
 * offsets within the record. The buffer must therefore stay alive and unmoved for as long as the
 * tag list is used.
 */
#include "doctypes/Tagged.h"

#include <cctype>
#include <cstdio>

#include "idb/Messages.h"

namespace doctypes {

bool ReadTaggedRecord(const RECORD& record, std::vector<char>* bytes) {
  bytes->clear();
  STRING name;
  record.GetFullFileName(&name);
  FILE* file = std::fopen(name.Str().c_str(), "rb");
  if (!file) return false;
  long start = record.GetRecordStart(), end = record.GetRecordEnd();
  if (end == 0) {
    std::fseek(file, 0, SEEK_END);
    start = 0;
    end = std::ftell(file) - 1;
  }
  // Both offsets are inclusive, so 10 to 14 is 5 bytes. An empty file gives end -1 and count 0,
  // which leaves just the NUL.
  const long count = end >= start ? end - start + 1 : 0;
  try {
    bytes->assign(static_cast<size_t>(count) + 1, 0);
  } catch (const std::bad_alloc&) {
    std::fclose(file);
    return false;
  }
  std::fseek(file, start, SEEK_SET);
  const size_t got = count > 0 ? std::fread(bytes->data(), 1, static_cast<size_t>(count), file) : 0;
  std::fclose(file);
  bytes->resize(got + 1);  // a short read keeps what was read
  return true;
}

bool ValueExtent(const char* text, int length, const TagList& tags, size_t k, int skip, int32_t* start, int32_t* end) {
  auto s = static_cast<int32_t>(tags[k] - text) + skip;
  while (s < length && std::isspace(static_cast<unsigned char>(text[s]))) ++s;
  // For "AB", a NUL, " x " and the next tag at 6, skip 3 gives s = 4, n = 6 and e = 4: the single
  // byte "x".
  const auto n = k + 1 < tags.size() ? static_cast<int32_t>(tags[k + 1] - text) : length;
  int32_t e = n - 1;
  while (e > s && std::isspace(static_cast<unsigned char>(text[e]))) --e;
  *start = s;
  *end = e;
  return s < n;
}

void ParseMessage(const RECORD& record, bool failed, bool colonEnding) {
  STRING type, name;
  record.GetDocumentType(&type);
  record.GetFullFileName(&name);
  if (failed)
    derozav::Message(stdout, "Unable to parse `" + type.Str() + "' record in \"" + name.Str() + "\"" +
                                 (colonEnding ? "\n" : ".\n"));
  else
    derozav::Message(stdout, "Warning: No `" + type.Str() + "' fields/tags in \"" + name.Str() + "\"" +
                                 (colonEnding ? "\n" : " record.\n"));
}

}  // namespace doctypes
