// The embedding interfaces a control answers to besides its automation members, as far as a
// caller on this desktop can use them: the scripting-safety question, the container of
// connection points and the error-information answer. The controls that have them say so in
// their QueryExtra.
#pragma once

#include <cstdint>

#include "com/implements.h"

namespace qvapui {

// The safety options a control can be asked for.
constexpr std::uint32_t INTERFACESAFE_FOR_UNTRUSTED_CALLER = 0x1, INTERFACESAFE_FOR_UNTRUSTED_DATA = 0x2;

class IObjectSafety : public com::IUnknown {
 public:
  static constexpr com::IID iid = com::MakeGuid("CB5BDC81-93C1-11CF-8F20-00805F2CD064");
  virtual com::HRESULT GetInterfaceSafetyOptions(const com::IID& riid, std::uint32_t* supported,
                                                 std::uint32_t* enabled) = 0;
  virtual com::HRESULT SetInterfaceSafetyOptions(const com::IID& riid, std::uint32_t mask, std::uint32_t enabled) = 0;

 protected:
  ~IObjectSafety() = default;
};

// No control here hands one out; the type is only named by the container's members.
class IConnectionPoint;

class IEnumConnectionPoints : public com::IUnknown {
 public:
  static constexpr com::IID iid = com::MakeGuid("B196B285-BAB4-101A-B69C-00AA00341D07");
  virtual com::HRESULT Next(std::uint32_t count, IConnectionPoint** points, std::uint32_t* fetched) = 0;
  virtual com::HRESULT Skip(std::uint32_t count) = 0;
  virtual com::HRESULT Reset() = 0;
  virtual com::HRESULT Clone(IEnumConnectionPoints** copy) = 0;

 protected:
  ~IEnumConnectionPoints() = default;
};

class IConnectionPointContainer : public com::IUnknown {
 public:
  static constexpr com::IID iid = com::MakeGuid("B196B284-BAB4-101A-B69C-00AA00341D07");
  virtual com::HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) = 0;
  virtual com::HRESULT FindConnectionPoint(const com::IID& riid, IConnectionPoint** point) = 0;

 protected:
  ~IConnectionPointContainer() = default;
};

// The safety answer of a control safe for untrusted callers and nothing else: that option is
// the only one supported, and a request to set any other fails with E_FAIL. `owner` answers
// whether the control has the interface asked about.
class UntrustedCallerSafety {
 public:
  com::HRESULT Get(com::IUnknown& owner, const com::IID& riid, std::uint32_t* supported, std::uint32_t* enabled) const;
  com::HRESULT Set(com::IUnknown& owner, const com::IID& riid, std::uint32_t mask, std::uint32_t enabled);

 private:
  std::uint32_t current_ = 0;
};

// A container without connection points: no source interface is found, and the enumeration
// of its points is empty.
com::HRESULT NoConnectionPoints(IEnumConnectionPoints** points);
inline com::HRESULT NoConnectionPoint(IConnectionPoint** point) {
  if (!point) return com::E_POINTER;
  *point = nullptr;
  return com::CONNECT_E_NOCONNECTION;
}

// The error-information answer of a control whose errors describe its own interface alone.
inline com::HRESULT OwnErrorInfo(const com::IID& asked, const com::IID& own) {
  return asked == own ? com::S_OK : com::S_FALSE;
}

// The answers the library's controls share, as bases of a control; the control gives them its
// IUnknown (QueryInterface, AddRef, Release) and hands them out in its QueryExtra.
//
// No connection points: the control fires no events.
class NoConnectionPointsContainer : public IConnectionPointContainer {
 public:
  com::HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override { return NoConnectionPoints(points); }
  com::HRESULT FindConnectionPoint(const com::IID&, IConnectionPoint** point) override {
    return NoConnectionPoint(point);
  }

 protected:
  ~NoConnectionPointsContainer() = default;
};

// Error information for the control's own interface alone.
class OwnInterfaceErrorInfo : public com::ISupportErrorInfo {
 public:
  explicit OwnInterfaceErrorInfo(const com::IID& own) : own_(own) {}
  com::HRESULT InterfaceSupportsErrorInfo(const com::IID& riid) override { return OwnErrorInfo(riid, own_); }

 protected:
  ~OwnInterfaceErrorInfo() = default;

 private:
  com::IID own_;
};

// Safe for untrusted callers and for nothing else.
class UntrustedCallerSafe : public IObjectSafety {
 public:
  com::HRESULT GetInterfaceSafetyOptions(const com::IID& riid, std::uint32_t* supported,
                                         std::uint32_t* enabled) override {
    return safety_.Get(*this, riid, supported, enabled);
  }
  com::HRESULT SetInterfaceSafetyOptions(const com::IID& riid, std::uint32_t mask, std::uint32_t enabled) override {
    return safety_.Set(*this, riid, mask, enabled);
  }

 protected:
  ~UntrustedCallerSafe() = default;

 private:
  UntrustedCallerSafety safety_;
};

}  // namespace qvapui
