// Summary Object Interchange Format: a template line "@FILE { url", attribute lines
// "name{size}:<TAB>value" whose value is exactly size bytes, and a closing "}". A file is one
// record; each attribute is a field of its name, the URL the field "url".
#pragma once

#include "idb/DocType.h"

class SOIF : public DOCTYPE {
 public:
  explicit SOIF(IDBOBJ* db) : DOCTYPE(db) {}
  void ParseRecords(const RECORD& fileRecord) override;
  void ParseFields(RECORD* record) override;
  using DOCTYPE::Present;
  void Present(const RESULT& result, const STRING& elementSet, STRING* out) override;
};
