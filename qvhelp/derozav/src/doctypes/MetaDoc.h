// The geospatial metadata records (CIP collections and products, FGDC, ANZLIC and ANZMETA): nested
// elements indexed under their own names and under their path names (the enclosing elements'
// names and their own joined by "_"), typed by a field-type file, with the content of <custom>
// left out and an EXTENT field beside each BOUNDING element. The types differ in their name
// lists, dates, bounding-box tags and presentations.
#pragma once

#include <initializer_list>
#include <vector>

#include "doctypes/SgmlNorm.h"

class METADOC : public SGMLNORM {
 public:
  // names: the element names indexed (an element is when its name contains one); extent: whether
  // BOUNDING elements add EXTENT.
  METADOC(IDBOBJ* db, std::initializer_list<const char*> names, bool extent)
      : SGMLNORM(db), Names(names), WithExtent(extent) {}
  void LoadFieldTypes() override;
  void ParseFields(RECORD* record) override;
  // 1 when the upper-cased name contains one of the type's indexed element names, else 0.
  int IsIndexedField(const STRING& name);
  // The engine's field-acceptance slot answers as IsIndexedField does.
  int IsFieldAccepted(const STRING& name) override { return IsIndexedField(name); }

  // The engine's typed-field hooks for "gpoly" and "computed" fields reach the box operations below.
  int ParseGPoly(const char* text, double* points) override { return ParsePolygon(text, points); }
  double ParseComputed(const STRING& fieldName, const char* text) override {
    return ComputeFieldValue(fieldName, text);
  }
  // A bounding box as coordinate pairs; the base has none (0 pairs).
  virtual int ParsePolygon(const char* text, double* coordinates) { return 0; }
  // A computed field's value; the base answers 0.0 for every field.
  virtual double ComputeFieldValue(const STRING& fieldName, const char* text) { return 0.0; }

  // Bounding-box tags, opening and closing, west, north, east and south in that order.
  struct BoxTags {
    const char* Tags[4][2];
  };
  static const BoxTags kCipBox;
  static const BoxTags kBcBox;
  // The coordinate between the tags (case aside), or 0.0 when missing, "UNKNOWN" or no number.
  static double Coordinate(const char* text, const char* open, const char* close);
  // West, north, east, south: two pairs.
  static int BoxPolygon(const char* text, const BoxTags& tags, double* points);
  // The box's area in square degrees; a box across the 180th meridian has east + 360.
  static double BoxExtent(const STRING& fieldName, const char* text);

 protected:
  // Summary lines "label" + value + "\n" for each field present, in order.
  void Summary(const RESULT& result, std::initializer_list<std::pair<const char*, const char*>> rows, STRING* out);

 private:
  std::vector<const char*> Names;
  bool WithExtent;
};
