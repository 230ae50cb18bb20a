// The Intelligent Mail encoder's automation class over the typed encoder.
#include "barcode/IntelligentMailEncoder.h"

#include "com/registry.h"

#include "barcode/intelligent_mail.h"

namespace barcode {

// The typed encoder's outcome is kept in four strings that both faces of the class share. A call
// by name arrives through this table at EncodeCodes, and an early-bound call arrives there through
// Encode. The getters of either face then copy out what the last encoding left, so an object that
// has encoded nothing answers empty strings.
const com::DispatchTable& IntelligentMailEncoder::Table() const {
  // Declared in the interface's order, so the DISPIDs 1 to 5 are its slots.
  static const auto table = com::DispatchTable::Build<IntelligentMailEncoder>("IntelligentMailEncoder")
      .Get("BarString", &IntelligentMailEncoder::BarString)
      .Get("TrackingCode", &IntelligentMailEncoder::TrackingCode)
      .Get("ErrorText", &IntelligentMailEncoder::ErrorText)
      .Get("RoutingCode", &IntelligentMailEncoder::RoutingCode)
      .Method("Encode", &IntelligentMailEncoder::EncodeCodes)
      .Done();
  return table;
}

bool IntelligentMailEncoder::EncodeCodes(const std::string& tracking, const std::string& routing) {
  IntelligentMailBars result = EncodeIntelligentMail(tracking, routing);
  // Read before the moves below, because the result's truth is whether its error text is empty.
  const bool ok = static_cast<bool>(result);
  bars_ = std::move(result.bars);
  error_ = std::move(result.error);
  tracking_ = ok ? tracking : std::string();
  routing_ = ok ? routing : std::string();
  return ok;
}

HRESULT IntelligentMailEncoder::GetBarString(std::string& bars) {
  bars = bars_;
  return com::S_OK;
}

HRESULT IntelligentMailEncoder::GetTrackingCode(std::string& tracking) {
  tracking = tracking_;
  return com::S_OK;
}

HRESULT IntelligentMailEncoder::GetErrorText(std::string& error) {
  error = error_;
  return com::S_OK;
}

HRESULT IntelligentMailEncoder::GetRoutingCode(std::string& routing) {
  routing = routing_;
  return com::S_OK;
}

// A refused pair still answers S_OK, since the Boolean is dropped here; the caller learns of it
// from GetErrorText or from empty bars.
HRESULT IntelligentMailEncoder::Encode(const std::string& tracking, const std::string& routing) {
  try {
    EncodeCodes(tracking, routing);
    return com::S_OK;
  } catch (const std::bad_alloc&) {
    return com::E_OUTOFMEMORY;
  }
}

HRESULT IntelligentMailEncoder::QueryExtra(const com::IID& iid, void** out) {
  if (iid == IID_IIntelligentMailEncoder) {
    *out = static_cast<IIntelligentMailEncoder*>(this);
    // The pointer handed out carries its own reference, which the caller releases.
    AddRef();
    return com::S_OK;
  }
  return Object::QueryExtra(iid, out);
}

void RegisterBarcodeClasses(com::ClassRegistry& registry) {
  // A new encoder for every creation; no ProgID, as its callers create it by CLSID.
  registry.Register("", CLSID_IntelligentMailEncoder, [] {
    com::ComPtr<IntelligentMailEncoder> encoder = com::MakeObject<IntelligentMailEncoder>();
    // IDispatch is a base of both Object and the interface, so a direct cast would be ambiguous;
    // going through Object picks the one that holds the identity.
    return com::ComPtr<com::IUnknown>(static_cast<com::IDispatch*>(static_cast<com::Object*>(encoder.get())));
  });
}

}  // namespace barcode

BV_EXPORT_CLASSES(barcode::RegisterBarcodeClasses)
