// ANZLIC metadata records: ANZMETA (dates as keywords or ISO 8601 dates, bounding boxes, the
// filter program) and ANZLIC (a shorter element list, no dates, no extent, a quiet field-type load).
#pragma once

#include "doctypes/MetaDoc.h"

class ANZDOC : public METADOC {
 public:
  using METADOC::METADOC;
  using METADOC::Present;
  void Present(const RESULT& result, const STRING& elementSet, const STRING& recordSyntax, STRING* out) override;

 protected:
  virtual bool IsAnzMeta() const = 0;

 private:
  void PresentationFile(const RESULT& result, const STRING& recordSyntax, STRING* out);
};

class ANZMETA : public ANZDOC {
 public:
  explicit ANZMETA(IDBOBJ* db);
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

 protected:
  bool IsAnzMeta() const override { return true; }
};

class ANZLIC : public ANZDOC {
 public:
  explicit ANZLIC(IDBOBJ* db);
  void LoadFieldTypes() override;

 protected:
  bool IsAnzMeta() const override { return false; }
};
