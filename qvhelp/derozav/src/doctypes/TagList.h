// Tagged SGML in which only the words inside title and heading elements (TITLE, H1 to H4, more
// exactly tags whose text contains one of them) are indexed. The regions of the record parsed last
// are kept for the word scan of that record.
#pragma once

#include <utility>
#include <vector>

#include "doctypes/SgmlTag.h"

class TAGLIST : public SGMLTAG {
 public:
  explicit TAGLIST(IDBOBJ* db) : SGMLTAG(db) {}
  int ParseWords(char* buffer, int length, int offset, int* gpList, int gpLength) override;
  void NormalizeBuffer(char* buffer, unsigned length) override;
  void ParseFields(RECORD* record) override;
  int IsFieldAccepted(const STRING& tagText) override;
  ~TAGLIST() override = default;

 private:
  // The content of each wanted element with an end tag; with a table, also its fields.
  void FindRegions(char** tags, const char* start, FIELDTABLE* table);
  // Start (relative to the record) and length of each wanted element's content.
  std::vector<std::pair<int32_t, int32_t>> Regions;
};
