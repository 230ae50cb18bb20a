// What the tag-per-line document types share: the record's bytes, the list of tags found in them
// (each ended in place by a NUL), the extent of a tag's value, and the messages for a record
// whose tags could not be listed or that has none.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "idb/IdbObj.h"
#include "idb/Record.h"
#include "doctypes/Common.h"

namespace doctypes {

// The record's bytes then a NUL (the whole file when its end is 0); false when the file cannot be
// opened. Nothing is written: these types leave such a record without fields silently.
bool ReadTaggedRecord(const RECORD& record, std::vector<char>* bytes);

// Tags in text order, as pointers into the record's bytes. A tag finder answers nullopt-like
// failure by returning false when the list cannot grow.
using TagList = std::vector<char*>;

// Appends a tag; false when memory runs out.
inline bool PushTag(TagList* tags, char* tag) {
  try {
    tags->push_back(tag);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// The states of the colon tag finders.
enum TagState { kLineStart, kInTag, kInValue };

// One byte of a colon tag finder inside a candidate tag: a blank or tab makes the line tag-free,
// a colon ends the tag (a NUL in its place) and lists it; lineEnds lets a line feed drop the
// candidate. False when the list cannot grow.
inline bool ColonTagByte(char* text, int i, char* candidate, bool lineEnds, TagList* tags, TagState* state) {
  const char c = text[i];
  if (c == ' ' || c == '\t') {
    *state = kInValue;
  } else if (c == ':') {
    text[i] = 0;
    *state = kInValue;
    return PushTag(tags, candidate);
  } else if (c == '\n' && lineEnds) {
    *state = kLineStart;
  }
  return true;
}

// The value after tag k: from skip bytes past the tag, blanks left out at both ends, up to the
// next tag (or length). False when only white space lies there; start then holds the first byte
// after the white space.
bool ValueExtent(const char* text, int length, const TagList& tags, size_t k, int skip, int32_t* start, int32_t* end);

// "Unable to parse `TYPE' record in "name"..." when the list failed, "Warning: No `TYPE'
// fields/tags in "name"..." when it is empty. The colon-tagged types end both with a line end;
// the others with ".\n" and " record.\n".
void ParseMessage(const RECORD& record, bool failed, bool colonEnding);

// One text field per tag whose name(tag) is not null, over its value extent. skip is the bytes
// from a tag to its value (0: the tag's length and its colon). minLength 0 keeps a value of only
// white space as the empty range s..s-1, 1 drops it, 2 drops one-byte values too.
template <typename Name>
void AddTagFields(IDBOBJ* db, const char* text, int length, const TagList& tags, int minLength, int skip, Name name,
                  FIELDTABLE* table) {
  for (size_t k = 0; k < tags.size(); ++k) {
    int32_t s, e;
    const int from = skip ? skip : static_cast<int>(std::strlen(tags[k])) + 1;
    if (!ValueExtent(text, length, tags, k, from, &s, &e)) {
      if (minLength > 0) continue;
      e = s - 1;
    }
    if (minLength > 1 && e <= s) continue;
    const char* n = name(tags[k]);
    if (n) AddField(db, table, n, "TEXT", s, e);
  }
}

// What ParseFields of a tag-per-line type does: the record's bytes, its tags by find(text,
// length, tags), then a field per tag (as AddTagFields) attached to the record, or the parse
// messages when there are no tags. A record whose file cannot be opened gets nothing.
template <typename Find, typename Name>
void ParseTaggedFields(IDBOBJ* db, RECORD* record, Find find, bool colonEnding, int minLength, int skip, Name name) {
  std::vector<char> bytes;
  if (!ReadTaggedRecord(*record, &bytes)) return;
  const int length = static_cast<int>(bytes.size()) - 1;
  TagList tags;
  const bool listed = find(bytes.data(), length, &tags);
  if (!listed || tags.empty()) {
    ParseMessage(*record, !listed, colonEnding);
    return;
  }
  FIELDTABLE table;
  AddTagFields(db, bytes.data(), length, tags, minLength, skip, name, &table);
  record->SetFieldTable(table);
}

}  // namespace doctypes
