// Text dumps of MARC records: one field a line ("245 10 $a Title"), each record from its "001"
// line. Every line is a field named by its tag, common tags get a descriptive name too ("Title",
// "Author", "Subject" ...). The brief record is the title; the full one in HTML a page listing
// the fields under their names, every value escaped and web addresses as links.
#pragma once

#include "idb/DocType.h"

class MARCDUMP : public DOCTYPE {
 public:
  explicit MARCDUMP(IDBOBJ* db) : DOCTYPE(db) {}
  void ParseRecords(const RECORD& fileRecord) override;
  void ParseFields(RECORD* record) override;
  void Present(const RESULT& result, const STRING& elementSet, const STRING& recordSyntax, STRING* out) override;
  void Present(const RESULT& result, const STRING& elementSet, STRING* out) override;
  using DOCTYPE::Present;

  // The descriptive name of a tag number, or null.
  static const char* DescriptiveName(int tag);

 private:
  STRING TitleText(const RESULT& result);
};
