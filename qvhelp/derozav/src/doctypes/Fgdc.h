// FGDC geospatial metadata records, presented in six element sets as XML, HTML or text.
#pragma once

#include "doctypes/MetaDoc.h"

class FGDC : public METADOC {
 public:
  explicit FGDC(IDBOBJ* db);
  void ParseDate(const char* text, double* start, double* end) override;
  void ParseDate(const STRING& text, double* start, double* end) override { ParseDate(text.GetBuffer(), start, end); }
  void ParseDateRange(const char* text, double* start, double* end) override;
  void ParseDateRange(const STRING& text, double* start, double* end) override {
    ParseDateRange(text.GetBuffer(), start, end);
  }
  int ParsePolygon(const char* text, double* coordinates) override { return BoxPolygon(text, kBcBox, coordinates); }
  double ComputeFieldValue(const STRING& fieldName, const char* text) override {
    return BoxExtent(fieldName, text);
  }
  using METADOC::Present;
  void Present(const RESULT& result, const STRING& elementSet, const STRING& recordSyntax, STRING* out) override;

 private:
  void FullRecord(const RESULT& result, const STRING& recordSyntax, STRING* out);
};
