#include "Server.h"

#include <algorithm>
#include <mutex>

#include "HttpFilter.h"
#include "Index.h"
#include "Search.h"

namespace qvhelp {

std::atomic<long>& LockCount() {
  static std::atomic<long> count{0};
  return count;
}

namespace {
template <class T>
com::ComPtr<IUnknown> MakeInstance() {
  return com::ComPtr<IUnknown>(static_cast<IDispatch*>(com::MakeObject<T>().get()));
}

struct TableEntry {
  CLSID Clsid;
  ClassObject::Maker Make;
  bool Aggregatable;
  com::ComPtr<ClassObject> Cached;
};

// In the order Search, Index, HttpFilter; class objects are made on first request and kept.
std::mutex& Guard() {
  static std::mutex guard;
  return guard;
}
TableEntry* ObjectTable() {
  static TableEntry table[] = {
      {kClsidSearch, &MakeInstance<CSearch>, true, {}},
      {kClsidIndex, &MakeInstance<CIndex>, true, {}},
      {kClsidHttpFilter, &MakeInstance<CHttpFilter>, false, {}},
  };
  return table;
}
}  // namespace

HRESULT ClassObject::QueryExtra(const IID& wanted, void** out) {
  if (wanted == IID_IClassFactory) {
    AddRef();
    *out = static_cast<IUnknown*>(this);
    return S_OK;
  }
  return com::Object::QueryExtra(wanted, out);
}

HRESULT ClassObject::CreateInstance(IUnknown* outer, const IID& wanted, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  com::ComPtr<IUnknown> object;
  try {
    object = Make();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  if (!object) return E_OUTOFMEMORY;
  // The new object goes with the last reference when it does not answer the wanted interface.
  return object->QueryInterface(wanted, out);
}

HRESULT ClassObject::LockServer(bool lock) {
  if (lock) ++LockCount();
  else --LockCount();
  return S_OK;
}

HRESULT DllCanUnloadNow() { return LockCount().load() == 0 ? S_OK : S_FALSE; }

HRESULT DllGetClassObject(const CLSID& clsid, const IID& wanted, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  TableEntry* table = ObjectTable();
  for (int i = 0; i < 3; ++i) {
    TableEntry& e = table[i];
    if (e.Clsid != clsid) continue;
    com::ComPtr<ClassObject> object;
    {
      std::lock_guard<std::mutex> lock(Guard());
      if (!e.Cached) e.Cached = com::MakeObject<ClassObject>(e.Clsid, e.Make, e.Aggregatable);
      object = e.Cached;
    }
    return object->QueryInterface(wanted, out);
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

void RegisterHelpClasses(com::ClassRegistry& registry) {
  registry.Register("QVHELP.Search.1", kClsidSearch, &MakeInstance<CSearch>);
  registry.Register("QVHELP.Index.1", kClsidIndex, &MakeInstance<CIndex>);
  registry.Register("QVHELP.HttpFilter.1", kClsidHttpFilter, &MakeInstance<CHttpFilter>);
}

std::string EnginePath(std::string text) {
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

}  // namespace qvhelp
