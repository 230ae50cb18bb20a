// The controls' safety answer and their empty container of connection points (ControlInterfaces.h).
#include "ControlInterfaces.h"

namespace qvapui {
namespace {

bool Offers(com::IUnknown& owner, const com::IID& riid) {
  void* asked = nullptr;
  if (com::Failed(owner.QueryInterface(riid, &asked)) || !asked) return false;
  static_cast<com::IUnknown*>(asked)->Release();
  return true;
}

class EmptyConnectionPoints final : public com::Implements<IEnumConnectionPoints> {
 public:
  com::HRESULT Next(std::uint32_t count, IConnectionPoint** points, std::uint32_t* fetched) override {
    if (count && !points) return com::E_POINTER;
    if (fetched) *fetched = 0;
    return count == 0 ? com::S_OK : com::S_FALSE;
  }
  com::HRESULT Skip(std::uint32_t count) override { return count == 0 ? com::S_OK : com::S_FALSE; }
  com::HRESULT Reset() override { return com::S_OK; }
  com::HRESULT Clone(IEnumConnectionPoints** copy) override { return NoConnectionPoints(copy); }
};

}  // namespace

com::HRESULT UntrustedCallerSafety::Get(com::IUnknown& owner, const com::IID& riid, std::uint32_t* supported,
                                        std::uint32_t* enabled) const {
  if (!supported || !enabled) return com::E_POINTER;
  if (!Offers(owner, riid)) {
    *supported = *enabled = 0;
    return com::E_NOINTERFACE;
  }
  *supported = INTERFACESAFE_FOR_UNTRUSTED_CALLER;
  *enabled = current_;
  return com::S_OK;
}

com::HRESULT UntrustedCallerSafety::Set(com::IUnknown& owner, const com::IID& riid, std::uint32_t mask,
                                        std::uint32_t enabled) {
  if (mask & ~INTERFACESAFE_FOR_UNTRUSTED_CALLER) return com::E_FAIL;
  if (!Offers(owner, riid)) return com::E_NOINTERFACE;
  current_ = (current_ & ~mask) | (enabled & mask);
  return com::S_OK;
}

com::HRESULT NoConnectionPoints(IEnumConnectionPoints** points) {
  if (!points) return com::E_POINTER;
  auto empty = com::MakeObject<EmptyConnectionPoints>();
  *points = empty.get();
  (*points)->AddRef();
  return com::S_OK;
}

}  // namespace qvapui
