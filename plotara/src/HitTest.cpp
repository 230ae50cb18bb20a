#include "plotara/HitTest.h"

#include <cmath>
#include <numbers>

namespace plotara {

THitTestObject::THitTestObject(std::uint8_t k) : kind(k) {
  switch (k) {
    case 1: region = std::make_unique<TDataRectHitRegion>(); break;
    case 4: region = std::make_unique<TPointHitRegion>(); break;
    case 5: region = std::make_unique<TWedgeHitRegion>(); break;
    default: region = std::make_unique<TObjectRectHitRegion>(); break;
  }
}

// The fields are compared as they are stored, in whichever frame the instruction left them.
bool TRectHitRegion::Contains(std::int32_t px, std::int32_t py) const {
  return left <= px && px <= right && bottom + kHitTolerance <= py && py <= top;
}

bool TPointHitRegion::Contains(std::int32_t px, std::int32_t py) const {
  return x - kHitTolerance <= px && px <= x + kHitTolerance && y - kHitTolerance <= py &&
         py <= y + kHitTolerance;
}

bool TWedgeHitRegion::Contains(std::int32_t px, std::int32_t py) const {
  // The squares are summed in 64 bits: in 32 the sum wraps for points about 46,341 units apart, and a
  // far point could then fall inside a small wedge.
  std::int64_t dx = std::abs(std::int64_t{px} - centreX), dy = std::abs(std::int64_t{py} - centreY);
  double d = std::sqrt(static_cast<double>(dx * dx + dy * dy));
  if (radius < d) return false;
  if (d == 0) return true;
  double g = std::asin(dy / d) * 180.0 / std::numbers::pi;
  if (py >= centreY && px < centreX) g = 180 - g;
  else if (py < centreY && px <= centreX) g = 180 + g;
  else if (py < centreY && px > centreX) g = 360 - g;
  if (startAngle > endAngle) return endAngle <= g && g <= startAngle;
  return g < startAngle || g > endAngle;
}

}  // namespace plotara
