// Files of MARC records in the ISO 2709 exchange format laid end to end, cut at the lengths in
// their leaders. Every field is a field named by its tag, and a table of naming rules gives chosen
// fields and subfields further names ("title", "author", "isbn" ...). Only field data is
// searched: words never start in the leader, the directory or the indicators. Records are
// presented raw ("USMARC") or through the display formats.
#pragma once

#include <string>
#include <vector>

#include "idb/DocType.h"

class USMARC : public DOCTYPE {
 public:
  explicit USMARC(IDBOBJ* db) : DOCTYPE(db) {}
  void ParseRecords(const RECORD& fileRecord) override;
  // The index's word hook; the words are found by FindWords.
  int ParseWords(char* buffer, int length, int offset, int* gpList, int gpLength) override {
    return FindWords(buffer, length, offset, gpList, gpLength);
  }
  // Word starts inside field data only, from the record ParseFields loaded; 0 when nothing is loaded.
  int FindWords(char* buffer, int length, int bufferOffset, int* positions, int maxPositions);
  void ParseFields(RECORD* record) override;
  void Present(const RESULT& result, const STRING& elementSet, const STRING& recordSyntax, STRING* out) override;
  void Present(const RESULT& result, const STRING& elementSet, STRING* out) override;
  using DOCTYPE::Present;

  struct Entry {
    std::string tag, indicators;
    int32_t length, start;
  };
  // The directory of a record's bytes; false when a field lies outside them.
  static bool ReadDirectory(const std::vector<char>& bytes, int32_t* base, std::vector<Entry>* entries);
  // "*" matches any one character; an empty value matches only a pattern of "*".
  static bool PatternMatches(const char* pattern, const std::string& value);

 private:
  // The record being indexed, from its ParseFields to its FindWords: its raw bytes and directory.
  std::vector<char> Loaded;
  std::vector<Entry> Directory;
  int32_t Base = 0;
};
