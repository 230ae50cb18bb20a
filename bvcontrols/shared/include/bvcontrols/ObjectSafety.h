// The scripting-safety answer every page control of the library gives: safe for untrusted
// callers on its automation interface and safe for untrusted data on its three persistence
// interfaces, one fixed policy with no state of its own. A host (or the page library) asks
// through IObjectSafety before it lets a script call a control or a page's parameters
// initialise it.
#pragma once

#include <cstdint>

#include "com/object.h"
#include "quorvane/interfaces.h"

namespace bvcontrols {

constexpr std::uint32_t INTERFACESAFE_FOR_UNTRUSTED_CALLER = 1;
constexpr std::uint32_t INTERFACESAFE_FOR_UNTRUSTED_DATA = 2;

constexpr com::IID IID_IObjectSafety = com::MakeGuid("CB5BDC81-93C1-11CF-8F20-00805F2CD064");
constexpr com::IID IID_IPersistStorage = com::MakeGuid("0000010A-0000-0000-C000-000000000046");
constexpr com::IID IID_IPersistStream = com::MakeGuid("00000109-0000-0000-C000-000000000046");
constexpr com::IID IID_IPersistPropertyBag = com::MakeGuid("37D84F60-42CB-11CE-8135-00AA004BB851");

class IObjectSafety : public com::IUnknown {
 public:
  static constexpr const com::IID& iid = IID_IObjectSafety;
  // `riid` may be null. `supported` is always written; `enabled` only for a known interface.
  virtual com::HRESULT GetInterfaceSafetyOptions(const com::IID* riid, std::uint32_t* supported,
                                                 std::uint32_t* enabled) = 0;
  virtual com::HRESULT SetInterfaceSafetyOptions(const com::IID* riid, std::uint32_t optionMask,
                                                 std::uint32_t enabledOptions) = 0;

 protected:
  ~IObjectSafety() = default;
};

// The two forms of the policy: strict for the controls; the list loader also accepts
// interfaces it does not know (the query succeeds without an answer, the set does nothing).
enum class SafetyPolicy { Strict, AcceptUnknown };

com::HRESULT GetSafetyOptions(SafetyPolicy policy, const com::IID* riid, std::uint32_t* supported,
                              std::uint32_t* enabled);
com::HRESULT SetSafetyOptions(SafetyPolicy policy, const com::IID* riid, std::uint32_t optionMask,
                              std::uint32_t enabledOptions);

// Gives a control (a com::Object) the interface: derive from both, and answer it from
// QueryExtra with BVCONTROLS_ANSWER_SAFETY.
template <SafetyPolicy P = SafetyPolicy::Strict>
class ScriptSafe : public IObjectSafety {
 public:
  com::HRESULT GetInterfaceSafetyOptions(const com::IID* riid, std::uint32_t* supported,
                                         std::uint32_t* enabled) override {
    return GetSafetyOptions(P, riid, supported, enabled);
  }
  com::HRESULT SetInterfaceSafetyOptions(const com::IID* riid, std::uint32_t optionMask,
                                         std::uint32_t enabledOptions) override {
    return SetSafetyOptions(P, riid, optionMask, enabledOptions);
  }

 protected:
  ~ScriptSafe() = default;
};

}  // namespace bvcontrols

// Inside a class deriving from com::Object and ScriptSafe: the IUnknown members of the second
// base go to the first, and QueryExtra answers IObjectSafety.
#define BVCONTROLS_SAFE_UNKNOWN                                                              \
  QUORVANE_UNKNOWN_FROM_OBJECT                                                               \
  com::HRESULT QueryExtra(const com::IID& iid, void** out) override {                        \
    QUORVANE_ANSWER_INTERFACE(bvcontrols::IObjectSafety, iid, out)                           \
    return com::E_NOINTERFACE;                                                               \
  }
