// The SDK's late-bound calls into the host.
#include "host.h"

#include "procedures/accessors.h"

namespace bvsdk::host {

com::ComPtr<com::IDispatch> App() { return benivo::RequireApplication(); }

void ReportUnexpected(const std::string& message, std::int32_t code) {
  const com::Variant shell = com::Get(App(), "Shell");
  if (code == -1) com::Call(shell, "ErrorUnexpected", message);
  else com::Call(shell, "ErrorUnexpected", message, code);
}

namespace {
com::Variant Loader() { return com::Get(com::Get(App(), "Modules"), "Loader"); }
}  // namespace

void FireEvent(const std::string& key) { com::Call(Loader(), "FireEvent", key); }

std::string CurrentEventKey() { return com::Get(com::Get(Loader(), "CurrentEvent"), "Key").ToString(); }

com::Variant NewXmlDocument() {
  com::Variant document = com::Get(com::Get(App(), "Utils"), "NewXmlDocument");
  com::Call(document, "setProperty", "SelectionLanguage", "XPath");
  com::Put(document, "async", false);
  return document;
}

void LoadParsed(const com::Variant& document, const std::string& path) {
  com::Call(document, "load", path);
  const com::Variant error = com::Get(document, "parseError");
  if (com::Get(error, "errorCode").ToInt32() != 0)
    com::Raise(1717, "bvsdk", path + ": " + com::Get(error, "reason").ToString());
}

com::Variant LoadXmlDocument(const std::string& path) {
  com::Variant document = NewXmlDocument();
  LoadParsed(document, path);
  return document;
}

std::vector<com::Variant> ListOf(const com::Variant& nodes) {
  std::vector<com::Variant> out;
  const std::int32_t length = com::Get(nodes, "length").ToInt32();
  out.reserve(static_cast<std::size_t>(length));
  for (std::int32_t i = 0; i < length; ++i) out.push_back(com::Call(nodes, "item", i));
  return out;
}

std::vector<com::Variant> Select(const com::Variant& node, const std::string& xpath) {
  return ListOf(com::Call(node, "selectNodes", xpath));
}

void RemoveEach(const com::Variant& collection) {
  const std::int32_t count = com::Get(collection, "Count").ToInt32();
  for (std::int32_t i = 0; i < count; ++i) com::Call(collection, "Remove", 1);
}

}  // namespace bvsdk::host
