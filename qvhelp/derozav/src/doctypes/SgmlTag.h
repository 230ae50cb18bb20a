// Tagged SGML: an element whose start tag is closed by an end tag repeating the same text becomes
// a field named by that whole text. The tag parser and end-tag search are virtual so derived types
// can change them.
#pragma once

#include <vector>

#include "idb/DocType.h"

class SGMLTAG : public DOCTYPE {
 public:
  explicit SGMLTAG(IDBOBJ* db) : DOCTYPE(db) {}
  void ParseFields(RECORD* record) override;
  ~SGMLTAG() override = default;
  // The entry closing the element of entry: an end tag whose text equals tagText, case aside.
  virtual char** FindEndTag(char** entry, const char* tagText);
  // The tags closed by ">" in the first length bytes (each ">" overwritten by NUL), null-terminated;
  // wantedCount gets the number of entries IsFieldAccepted holds for. The caller deletes it (delete[]).
  virtual char** sgml_parse_tags(char* buffer, int length, int* wantedCount);

 protected:
  // The record's bytes and a NUL; false (the reason written) when they cannot be read.
  static bool ReadRecord(const RECORD& record, std::vector<char>* buffer);
  // The record's tag list, or null (the reason written).
  char** ReadTags(const RECORD& record, std::vector<char>* buffer, int* wantedCount);
};
