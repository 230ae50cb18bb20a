// CIP catalogue records: collection descriptions (CIPC) and product descriptions (CIPP).
#pragma once

#include "doctypes/MetaDoc.h"

// The presentation both share: a title, an HTML paragraph, summary lines or the whole file.
class CIPDOC : public METADOC {
 public:
  using METADOC::METADOC;
  // Box text is turned into coordinates by the shared BoxPolygon helper, here with the CIP box
  // description kCipBox, so both record kinds read polygons alike.
  int ParsePolygon(const char* text, double* coordinates) override { return BoxPolygon(text, kCipBox, coordinates); }
  using METADOC::Present;
  // Declaring this overload would hide the inherited ones, which is why the using line above
  // brings them back.
  void Present(const RESULT& result, const STRING& elementSet, const STRING& recordSyntax, STRING* out) override;

 protected:
  // The field names in which the two record kinds differ. One Present can serve both because it
  // can ask Names() for them.
  struct Fields {
    const char* Title;
    const char* TitleLabel;  // the "C" paragraph's label
    const char* West;
    const char* East;
    const char* North;
    const char* South;
    const char* Start;
    const char* End;
  };
  // Returns a reference, so an implementation must hand out an object that outlives the call, such
  // as a static one.
  virtual const Fields& Names() const = 0;
};

class CIPC : public CIPDOC {
 public:
  explicit CIPC(IDBOBJ* db);
  void ParseDate(const char* text, double* start, double* end) override;
  // The STRING forms only forward, so a change to the text form reaches both.
  void ParseDate(const STRING& text, double* start, double* end) override { ParseDate(text.GetBuffer(), start, end); }
  void ParseDateRange(const char* text, double* start, double* end) override;
  void ParseDateRange(const STRING& text, double* start, double* end) override {
    ParseDateRange(text.GetBuffer(), start, end);
  }

 protected:
  const Fields& Names() const override;
};

class CIPP : public CIPDOC {
 public:
  explicit CIPP(IDBOBJ* db);
  void ParseDate(const char* text, double* start, double* end) override;
  void ParseDate(const STRING& text, double* start, double* end) override { ParseDate(text.GetBuffer(), start, end); }
  void ParseDateRange(const char* text, double* start, double* end) override;
  void ParseDateRange(const STRING& text, double* start, double* end) override {
    ParseDateRange(text.GetBuffer(), start, end);
  }

 protected:
  const Fields& Names() const override;
};
