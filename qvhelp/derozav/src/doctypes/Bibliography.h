// Bibliography files. REFERBIB: refer references separated by blank lines, fields by "%" and a
// capital letter (%A author, %T title ...), shown briefly as "title, author". BIBTEX: every "}"
// ends an entry; its one field is the first quoted value after the word title.
#pragma once

#include "doctypes/Tagged.h"
#include "idb/DocType.h"

class REFERBIB : public DOCTYPE {
 public:
  explicit REFERBIB(IDBOBJ* db) : DOCTYPE(db) {}
  void ParseRecords(const RECORD& fileRecord) override;
  void ParseFields(RECORD* record) override;
  using DOCTYPE::Present;
  void Present(const RESULT& result, const STRING& elementSet, STRING* out) override;
  virtual const char* UnifiedName(const char* tag);

  static bool parse_tags(char* text, int length, doctypes::TagList* tags);
};

class BIBTEX : public DOCTYPE {
 public:
  explicit BIBTEX(IDBOBJ* db) : DOCTYPE(db) {}
  void ParseRecords(const RECORD& fileRecord) override;
  void ParseFields(RECORD* record) override;
  using DOCTYPE::Present;
  void Present(const RESULT& result, const STRING& elementSet, STRING* out) override;
};
