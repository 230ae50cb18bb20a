// The safety policy (see ObjectSafety.h).
#include "bvcontrols/ObjectSafety.h"

namespace bvcontrols {

namespace {

constexpr std::uint32_t kSupported = INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;

// The option an interface is tied to, 0 for one the policy does not know.
std::uint32_t OptionOf(const com::IID& iid) {
  if (iid == com::IID_IDispatch) return INTERFACESAFE_FOR_UNTRUSTED_CALLER;
  if (iid == IID_IPersistStorage || iid == IID_IPersistStream || iid == IID_IPersistPropertyBag)
    return INTERFACESAFE_FOR_UNTRUSTED_DATA;
  return 0;
}

}  // namespace

com::HRESULT GetSafetyOptions(SafetyPolicy policy, const com::IID* riid, std::uint32_t* supported,
                              std::uint32_t* enabled) {
  if (supported) *supported = kSupported;
  if (!riid) return com::S_OK;
  const std::uint32_t option = OptionOf(*riid);
  if (option == 0) return policy == SafetyPolicy::AcceptUnknown ? com::S_OK : com::E_NOINTERFACE;
  if (enabled) *enabled = option;
  return com::S_OK;
}

com::HRESULT SetSafetyOptions(SafetyPolicy policy, const com::IID* riid, std::uint32_t optionMask,
                              std::uint32_t enabledOptions) {
  if (!riid) return com::S_OK;
  const std::uint32_t option = OptionOf(*riid);
  if (option == 0) return policy == SafetyPolicy::AcceptUnknown ? com::S_OK : com::E_NOINTERFACE;
  // Exactly the tied bit: asking for both, or asking to clear it, is refused.
  return (optionMask & enabledOptions) == option ? com::S_OK : com::E_FAIL;
}

}  // namespace bvcontrols
