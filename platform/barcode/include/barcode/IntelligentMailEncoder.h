// The Intelligent Mail encoder as an automation class, created by its CLSID (it has no ProgID)
// for the mailing code, which makes a new one for each barcode and reaches it through the
// early-bound interface below, or by member name.
//
// The interface's members after the dispatch base, in this order:
//   1 GetBarString     the 65 letters of the last encoding (empty when it was refused)
//   2 GetTrackingCode  the tracking code of the last encoding that succeeded, else empty
//   3 GetErrorText     why the last encoding was refused; empty after a success
//   4 GetRoutingCode   the routing code of the last encoding that succeeded, else empty
//   5 Encode           encodes a tracking code and a routing code
// The same five by name: BarString, TrackingCode, ErrorText, RoutingCode (read-only) and
// Encode(Tracking, Routing), which answers True when there are bars. Nothing raises for a
// refused code: the error text says why.
#pragma once

#include <string>
#include <string_view>

#include "com/dispatch.h"
#include "com/guid.h"
#include "com/object.h"

namespace com {
class ClassRegistry;
}

namespace barcode {

using com::HRESULT;

constexpr com::CLSID CLSID_IntelligentMailEncoder = com::MakeGuid("5FF50C48-151F-4913-A052-EEF44DCF4D53");
constexpr com::IID IID_IIntelligentMailEncoder = com::MakeGuid("BA62B47A-FD4D-4831-B738-8663346552FD");

class IIntelligentMailEncoder : public com::IDispatch {
 public:
  static constexpr const com::IID& iid = IID_IIntelligentMailEncoder;
  virtual HRESULT GetBarString(std::string& bars) = 0;
  virtual HRESULT GetTrackingCode(std::string& tracking) = 0;
  virtual HRESULT GetErrorText(std::string& error) = 0;
  virtual HRESULT GetRoutingCode(std::string& routing) = 0;
  virtual HRESULT Encode(const std::string& tracking, const std::string& routing) = 0;

 protected:
  ~IIntelligentMailEncoder() = default;
};

class IntelligentMailEncoder final : public com::Object, public IIntelligentMailEncoder {
 public:
  // The object has one IUnknown and one IDispatch, the Object base's; the interface's
  // dispatch base answers through them.
  HRESULT QueryInterface(const com::IID& iid, void** out) override { return Object::QueryInterface(iid, out); }
  std::uint32_t AddRef() override { return Object::AddRef(); }
  std::uint32_t Release() override { return Object::Release(); }
  HRESULT GetIDsOfNames(std::string_view name, com::DISPID& id) override { return Object::GetIDsOfNames(name, id); }
  HRESULT Invoke(com::DISPID id, com::WORD flags, std::span<com::Variant> args, com::Variant* result,
                 com::ExcepInfo* excep) override {
    return Object::Invoke(id, flags, args, result, excep);
  }

  HRESULT GetBarString(std::string& bars) override;
  HRESULT GetTrackingCode(std::string& tracking) override;
  HRESULT GetErrorText(std::string& error) override;
  HRESULT GetRoutingCode(std::string& routing) override;
  HRESULT Encode(const std::string& tracking, const std::string& routing) override;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "IntelligentMailEncoder"; }

  // The members by name.
  std::string BarString() const { return bars_; }
  std::string TrackingCode() const { return tracking_; }
  std::string ErrorText() const { return error_; }
  std::string RoutingCode() const { return routing_; }
  bool EncodeCodes(const std::string& tracking, const std::string& routing);

 protected:
  HRESULT QueryExtra(const com::IID& iid, void** out) override;

 private:
  std::string bars_, tracking_, error_, routing_;
};

// Registers the encoder under its CLSID.
void RegisterBarcodeClasses(com::ClassRegistry& registry);

}  // namespace barcode
