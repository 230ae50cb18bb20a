// The class table of the XML layer, and the library's registration entry. The CLSIDs are
// those the original components are known by, so that creation by "{CLSID}" finds them.
#include "xml/classes.h"

#include "com/registry.h"
#include "xml/document.h"
#include "xml/xml_http.h"

namespace xml {
namespace {

constexpr com::CLSID kDomDocument40 = com::MakeGuid("88D969C0-F192-11D4-A65F-0040963251E5");
constexpr com::CLSID kDomDocument30 = com::MakeGuid("F5078F32-C551-11D3-89B9-0000F81FE221");
constexpr com::CLSID kXmlHttp40 = com::MakeGuid("88D969C5-F192-11D4-A65F-0040963251E5");
constexpr com::CLSID kXmlHttp30 = com::MakeGuid("F5078F35-C551-11D3-89B9-0000F81FE221");
constexpr com::CLSID kServerXmlHttp40 = com::MakeGuid("88D969C6-F192-11D4-A65F-0040963251E5");
constexpr com::CLSID kServerXmlHttp30 = com::MakeGuid("AFB40FFD-B609-40A3-9828-F88BBE11E4E3");

template <class T, class... A>
com::ClassFactory Factory(A... args) {
  return [=] { return com::ComPtr<com::IUnknown>(com::MakeObject<T>(args...)); };
}

}  // namespace

void RegisterXmlClasses(com::ClassRegistry& r) {
  // The 3.0 names first, so that the version-independent names follow 4.0.
  r.Register("MSXML2.DOMDocument.3.0", kDomDocument30, Factory<Document>(3));
  r.Register("MSXML2.DOMDocument.4.0", kDomDocument40, Factory<Document>(4));
  r.Register("MSXML2.XMLHTTP.3.0", kXmlHttp30, Factory<XmlHttp>(false));
  r.Register("MSXML2.XMLHTTP.4.0", kXmlHttp40, Factory<XmlHttp>(false));
  r.Register("MSXML2.ServerXMLHTTP.3.0", kServerXmlHttp30, Factory<XmlHttp>(true));
  r.Register("MSXML2.ServerXMLHTTP.4.0", kServerXmlHttp40, Factory<XmlHttp>(true));
}

}  // namespace xml

BV_EXPORT_CLASSES(xml::RegisterXmlClasses)
