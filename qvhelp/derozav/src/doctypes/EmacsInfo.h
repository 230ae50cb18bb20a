// Hypertext manual files: a node begins at each "File:" header (its items "File:", "Node:" ...
// separated by commas). Each node is a record with the fields "file" and "node"; its brief
// record is its first line.
#pragma once

#include "idb/DocType.h"

class EMACSINFO : public DOCTYPE {
 public:
  explicit EMACSINFO(IDBOBJ* db) : DOCTYPE(db) {}
  void ParseRecords(const RECORD& fileRecord) override;
  void ParseFields(RECORD* record) override;
  using DOCTYPE::Present;
  void Present(const RESULT& result, const STRING& elementSet, STRING* out) override;
};
