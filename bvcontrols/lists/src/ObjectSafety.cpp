// The library's scripting-safety answer (ObjectSafety.h).
#include "bvcontrols/ObjectSafety.h"

#include "com/strings.h"

namespace bvcontrols {
namespace {

// The enabled option of an interface, or 0 for one the controls do not answer for.
std::uint32_t EnabledFor(std::string_view iid) {
  std::string id = com::ToUpper(iid);
  if (id == "{00020400-0000-0000-C000-000000000046}") return 1;  // IDispatch
  if (id == "{0000010A-0000-0000-C000-000000000046}" ||            // IPersistStorage
      id == "{00000109-0000-0000-C000-000000000046}" ||            // IPersistStream
      id == "{37D84F60-42CB-11CE-8135-00AA004BB851}")              // IPersistPropertyBag
    return 2;
  return 0;
}

}  // namespace

com::HRESULT GetInterfaceSafetyOptions(std::string_view iid, std::uint32_t& supported, std::uint32_t& enabled) {
  supported = 3;
  const std::uint32_t e = EnabledFor(iid);
  if (!e) return com::E_NOINTERFACE;
  enabled = e;
  return com::S_OK;
}

com::HRESULT SetInterfaceSafetyOptions(std::string_view iid, std::uint32_t mask, std::uint32_t options) {
  const std::uint32_t e = EnabledFor(iid);
  if (!e) return com::E_NOINTERFACE;
  return (mask & options) == e ? com::S_OK : com::E_FAIL;
}

}  // namespace bvcontrols
