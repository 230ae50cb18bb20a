// The processors' class table and the library's registration entry.
#include "qbxmlrp/classes.h"

#include "com/registry.h"
#include "qbxmlrp/RequestProcessor.h"

namespace qbxmlrp {
namespace {

constexpr com::CLSID kProcessor1 = com::MakeGuid("45F5708E-3B43-4FA8-BE7E-A5F1849214CB");
constexpr com::CLSID kProcessor2 = com::MakeGuid("62447F81-C195-446F-8201-94F0614E49D5");
constexpr com::CLSID kAlternative = com::MakeGuid("0B1E5A1C-5F0D-4C57-9E9A-6A3B4E2C7D11");

com::ClassFactory Factory(RequestProcessor::Kind kind) {
  return [kind] { return com::ComPtr<com::IUnknown>(static_cast<com::IDispatch*>(com::MakeObject<RequestProcessor>(kind).get())); };
}

}  // namespace

void RegisterQbxmlrpClasses(com::ClassRegistry& r) {
  r.Register("QBXMLRP.RequestProcessor", kProcessor1, Factory(RequestProcessor::Kind::First));
  r.Register("QBXMLRP2.RequestProcessor", kProcessor2, Factory(RequestProcessor::Kind::Second));
  r.Register("tandrelRqP.RequestProcessor", kAlternative, Factory(RequestProcessor::Kind::Alternative));
}

}  // namespace qbxmlrp

BV_EXPORT_CLASSES(qbxmlrp::RegisterQbxmlrpClasses)
