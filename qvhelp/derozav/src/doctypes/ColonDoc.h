// Text whose lines begin with a tag and a colon. COLONDOC makes a field of every tagged line's
// value (lines without a tag continue the value above); IAFADOC is COLONDOC for archive
// templates with a brief record built from their title, name, author or description; MEMODOC
// reads header lines up to a separator line and makes the rest the field "Memo-Body".
#pragma once

#include "doctypes/Tagged.h"
#include "idb/DocType.h"

class COLONDOC : public DOCTYPE {
 public:
  explicit COLONDOC(IDBOBJ* db) : DOCTYPE(db) {}
  void ParseFields(RECORD* record) override;
  // The field name for a tag, or null to drop it.
  virtual const char* UnifiedName(const char* tag) { return tag; }

  // The tag finder: the first non-blank text of a line up to a colon, holding no blank or tab.
  static bool parse_tags(char* text, int length, doctypes::TagList* tags);
};

class IAFADOC : public COLONDOC {
 public:
  explicit IAFADOC(IDBOBJ* db) : COLONDOC(db) {}
  using DOCTYPE::Present;
  void Present(const RESULT& result, const STRING& elementSet, STRING* out) override;
};

class MEMODOC : public DOCTYPE {
 public:
  explicit MEMODOC(IDBOBJ* db) : DOCTYPE(db) {}
  void ParseFields(RECORD* record) override;

  // Header tags, then an empty tag where a separator line of "_", "-", "+" or "=" begins.
  static bool parse_tags(char* text, int length, doctypes::TagList* tags);
};
