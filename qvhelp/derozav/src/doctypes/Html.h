// The help pages' document type: the elements html, module, keywords, filename, task, title and
// content become fields; a record's brief presentation is its title.
#pragma once

#include "doctypes/SgmlNorm.h"

class HTML : public SGMLNORM {
 public:
  explicit HTML(IDBOBJ* db) : SGMLNORM(db) {}
  void ParseRecords(const RECORD& fileRecord) override { DOCTYPE::ParseRecords(fileRecord); }
  void ParseFields(RECORD* record) override;
  using SGMLNORM::Present;
  void Present(const RESULT& result, const STRING& elementSet, STRING* out) override;
  ~HTML() override = default;
  // The length of the field tag name the tag text starts with, or 0.
  static int IsFieldTag(const char* tagText);
};
