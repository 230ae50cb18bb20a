// The one scripting-safety answer every control of the library gives: safe for untrusted
// callers (1) on IDispatch and safe for untrusted data (2) on the three persistence
// interfaces, compared by the upper-case text of the interface id. Pages here reach controls
// only through the program's own bridge; the answer stays for callers that still ask.
#pragma once

#include <cstdint>
#include <string_view>

#include "com/hresult.h"

namespace bvcontrols {

// Supported options 3 and the enabled options of `iid`; E_NOINTERFACE for another interface.
com::HRESULT GetInterfaceSafetyOptions(std::string_view iid, std::uint32_t& supported, std::uint32_t& enabled);
// S_OK when mask AND options is exactly the enabled option of `iid`; E_FAIL otherwise;
// E_NOINTERFACE for another interface.
com::HRESULT SetInterfaceSafetyOptions(std::string_view iid, std::uint32_t mask, std::uint32_t options);

}  // namespace bvcontrols
