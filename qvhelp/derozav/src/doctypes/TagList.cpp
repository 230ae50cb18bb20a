#include "doctypes/TagList.h"

#include <algorithm>
#include <cstring>

#include "doctypes/Common.h"
#include "idb/Messages.h"

int TAGLIST::IsFieldAccepted(const STRING& tagText) {
  STRING upper(tagText);
  upper.UpperCase();
  for (const char* word : {"TITLE", "H1", "H2", "H3", "H4"})
    if (upper.Search(word)) return 1;
  return 0;
}

void TAGLIST::FindRegions(char** tags, const char* start, FIELDTABLE* table) {
  Regions.clear();
  for (char** e = tags; *e; ++e) {
    char** end = FindEndTag(e, *e);
    if (!end || !IsFieldAccepted(STRING(*e))) continue;
    const auto from = static_cast<int32_t>(*e + std::strlen(*e) + 1 - start);
    const auto to = static_cast<int32_t>(*end - 2 - start);
    Regions.emplace_back(from, to - from + 1);
    if (table) doctypes::AddField(Db, table, *e, "TEXT", from, to);
  }
}

void TAGLIST::ParseFields(RECORD* record) {
  if (!record) return;
  std::vector<char> buffer;
  int wanted = 0;
  char** tags = ReadTags(*record, &buffer, &wanted);
  if (!tags) return;
  FIELDTABLE table;
  FindRegions(tags, buffer.data(), &table);
  record->SetFieldTable(table);
  delete[] tags;
}

void TAGLIST::NormalizeBuffer(char* buffer, unsigned length) {
  int wanted = 0;
  if (char** tags = sgml_parse_tags(buffer, static_cast<int>(length), &wanted)) {
    // The regions of this record are taken here, from the bytes its words are found in; its
    // fields, parsed from the file, give the same regions.
    FindRegions(tags, buffer, nullptr);
    // Unwanted tags vanish from the indexed text; wanted ones keep their words.
    for (char** e = tags; *e; ++e) {
      const size_t n = std::strlen(*e);
      if (IsFieldAccepted(STRING(*e)))
        (*e)[n] = ' ';
      else
        std::memset(*e, ' ', n + 1);
    }
    delete[] tags;
  } else {
    Regions.clear();
  }
  DOCTYPE::NormalizeBuffer(buffer, length);
}

int TAGLIST::ParseWords(char* buffer, int length, int offset, int* gpList, int gpLength) {
  int stored = 0;
  for (const auto& [regionStart, regionLength] : Regions) {
    int k = regionStart;
    const int n = std::min(regionStart + regionLength, length);
    while (k < n) {
      while (k < n && !IsTermChar(static_cast<unsigned char>(buffer[k]))) ++k;
      if (k < n && !Db->IsStopWord(buffer + k, n - k)) {
        if (stored >= gpLength) {
          derozav::Message(stdout, "GpListSize >= GpLength\n");
          return -1;  // the engine carries the record over to a new batch
        }
        gpList[stored++] = offset + k;
      }
      while (k < n && IsTermChar(static_cast<unsigned char>(buffer[k]))) ++k;
    }
  }
  return stored;
}
