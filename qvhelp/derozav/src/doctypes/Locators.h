// Locator records: GILS (indexed as normalised SGML, presented by companion files), GILSXML
// (tagged SGML, presented as locator summaries or the record file) and FGDCSITE (tagged SGML with
// a field-type file, presented by companion files).
#pragma once

#include "doctypes/SgmlNorm.h"
#include "doctypes/SgmlTag.h"

class GILS : public SGMLNORM {
 public:
  explicit GILS(IDBOBJ* db) : SGMLNORM(db) {}
  using SGMLNORM::Present;
  void Present(const RESULT& result, const STRING& elementSet, const STRING& recordSyntax, STRING* out) override;
};

class GILSXML : public SGMLTAG {
 public:
  explicit GILSXML(IDBOBJ* db) : SGMLTAG(db) {}
  void Present(const RESULT& result, const STRING& elementSet, const STRING& recordSyntax, STRING* out) override;
  void Present(const RESULT& result, const STRING& elementSet, STRING* out) override;
  using SGMLTAG::Present;
};

class FGDCSITE : public SGMLTAG {
 public:
  explicit FGDCSITE(IDBOBJ* db) : SGMLTAG(db) {}
  void LoadFieldTypes() override;
  using SGMLTAG::Present;
  void Present(const RESULT& result, const STRING& elementSet, const STRING& recordSyntax, STRING* out) override;
};
