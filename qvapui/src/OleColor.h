// OLE colours as the controls store them: 0x00BBGGRR, or 0x800000nn for system colour nn.
#pragma once

#include <cstdint>

#include "win/desktop.h"

namespace qvapui {

inline std::uint32_t ColorRefOf(std::uint32_t oleColor) {
  if ((oleColor & 0xFF000000u) == 0x80000000u) return win::GetSysColor(static_cast<int>(oleColor & 0xFF));
  return oleColor & 0x00FFFFFFu;
}

constexpr std::uint32_t SystemColor(int index) { return 0x80000000u | static_cast<std::uint32_t>(index); }

}  // namespace qvapui
