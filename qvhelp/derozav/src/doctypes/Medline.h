// Records in the tagged-line layout: a tag of two to four letters or digits padded to four
// columns, a hyphen or blank, the value; continuation lines begin with blanks; records are
// separated by a short line (a blank line or a record number) before a tag line. MEDLINE makes a
// field of every tag; FILMLINE only of the tags of its film table, under descriptive names.
#pragma once

#include "doctypes/Tagged.h"
#include "idb/DocType.h"

class MEDLINE : public DOCTYPE {
 public:
  explicit MEDLINE(IDBOBJ* db) : DOCTYPE(db) {}
  void ParseRecords(const RECORD& fileRecord) override;
  void ParseFields(RECORD* record) override;
  using DOCTYPE::Present;
  void Present(const RESULT& result, const STRING& elementSet, STRING* out) override;
  virtual const char* UnifiedName(const char* tag);

  // Five bytes that begin a tag line.
  static bool IsTagStart(const char* c);
  static bool parse_tags(char* text, int length, doctypes::TagList* tags);

 protected:
  // The base presentation of the field UnifiedName(tag).
  STRING Value(const RESULT& result, const char* tag);
};

class FILMLINE : public MEDLINE {
 public:
  explicit FILMLINE(IDBOBJ* db) : MEDLINE(db) {}
  using MEDLINE::Present;
  void Present(const RESULT& result, const STRING& elementSet, STRING* out) override;
  const char* UnifiedName(const char* tag) override;
};
