// The document object over the process-wide document provider.
#include "model/Document.h"

#include "state/HostState.h"

namespace quorvane {

const com::DispatchTable& Document::Table() const {
  static const auto table = com::DispatchTable::Build<Document>("QuorvaneDocument")
      .Method("ForceUpdate", &Document::ForceUpdate, 1)
      .Get("Name", &Document::Name, 2)
      .Get("Path", &Document::Path, 3)
      .Done();
  return table;
}

com::IDispatch* Document::Target() const { return Host().documentDispatch.get(); }

com::Status Document::ForceUpdate() {
  auto& provider = Host().documentProvider;
  if (!provider) return com::E_UNEXPECTED;
  com::HRESULT hr = Pass(provider->Update());
  if (com::Failed(hr)) return hr;
  // Only exactly S_OK asks for a page update; several calls before the next tick make one.
  if (hr == com::S_OK) Host().documentUpdated = true;
  return com::S_OK;
}

com::WithStatus<std::string> Document::Name() const {
  auto& provider = Host().documentProvider;
  if (!provider) return {com::E_UNEXPECTED, {}};
  std::string name;
  com::HRESULT hr = Pass(provider->GetName(name));
  return {hr, name};
}

com::WithStatus<std::string> Document::Path() const {
  auto& provider = Host().documentProvider;
  if (!provider) return {com::E_UNEXPECTED, {}};
  std::string path;
  com::HRESULT hr = Pass(provider->GetPath(path));
  return {hr, path};
}

}  // namespace quorvane
