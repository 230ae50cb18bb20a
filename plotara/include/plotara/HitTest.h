// Hit objects: what lies where on a drawn page, so that a position on the chart maps back to
// the chart object or data point under it. Each object has a region; the rectangle and point
// regions allow a tolerance of 141 drawing units (1.41 mm).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plotara {

constexpr std::int32_t kHitTolerance = 141;

class THitRegion {
 public:
  virtual ~THitRegion() = default;
  virtual bool Contains(std::int32_t px, std::int32_t py) const = 0;
};

class TRectHitRegion : public THitRegion {
 public:
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool Contains(std::int32_t px, std::int32_t py) const override;
};

class TObjectRectHitRegion : public TRectHitRegion {
 public:
  std::int32_t objectNumber = 0;
};

class TDataRectHitRegion : public TRectHitRegion {};

class TPointHitRegion : public THitRegion {
 public:
  std::int32_t x = 0, y = 0;
  bool Contains(std::int32_t px, std::int32_t py) const override;
};

class TWedgeHitRegion : public THitRegion {
 public:
  std::int32_t centreX = 0, centreY = 0, radius = 0;
  double startAngle = 0, endAngle = 0;  // degrees
  bool Contains(std::int32_t px, std::int32_t py) const override;
};

struct THitTestItem {
  std::string name;
  std::int32_t key1 = 0, key2 = 0;
};

// The kind chooses the region: 0, 2 and 3 a chart object's rectangle, 1 a data rectangle,
// 4 a point, 5 a wedge.
struct THitTestObject : THitTestItem {
  explicit THitTestObject(std::uint8_t kind);
  std::string description;
  std::unique_ptr<THitRegion> region;
  std::uint8_t kind = 0;
  std::string tip, hint;
};

using THitTestList = std::vector<std::unique_ptr<THitTestObject>>;

}  // namespace plotara
