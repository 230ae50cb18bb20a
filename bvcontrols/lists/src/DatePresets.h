// The fifty date presets of the criterion editor (DatePresets.cpp).
#pragma once

#include <array>
#include <cstddef>

namespace bvcontrols {

struct DatePreset {
  const char* caption;
  const char* jet;     // item data on a Jet database
  const char* server;  // item data on SQL Server
};

inline constexpr std::size_t kDatePresetCount = 50;
const std::array<DatePreset, kDatePresetCount>& DatePresets();

}  // namespace bvcontrols
