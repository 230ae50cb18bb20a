/*
 * Makes the library's three classes reachable, both to callers asking for class objects and
 * through registry entries. DllGetClassObject finds a class in a fixed table and hands out its
 * ClassObject, whose CreateInstance runs the maker stored there. Instances and LockServer calls
 * share one counter, which DllCanUnloadNow reads. RegisterServer and UnregisterServer walk the
 * same two key tables, so what one writes the other can remove.
 */
#include "Server.h"

#include <algorithm>
#include <initializer_list>
#include <mutex>
#include <tuple>
#include <utility>

#include "HttpFilter.h"
#include "Index.h"
#include "Search.h"
#include "win/registry.h"

namespace qvhelp {

// The counter is a local static, so it is ready even for a lock taken while other static objects
// are still being set up.
std::atomic<long>& LockCount() {
  static std::atomic<long> count{0};
  return count;
}

namespace {
template <class T>
com::ComPtr<IUnknown> MakeInstance() {
  // The temporary from MakeObject lives to the end of the statement, so the object is still held
  // while the returned pointer is made.
  return com::ComPtr<IUnknown>(static_cast<IDispatch*>(com::MakeObject<T>().get()));
}

struct TableEntry {
  CLSID Clsid;
  ClassObject::Maker Make;
  bool Aggregatable;
  // Filled under Guard on the first request and then kept. ClassObject has no ServerLock member,
  // so a cached one does not stop DllCanUnloadNow from answering S_OK.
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
  // The object model here has no outer-unknown delegation, so no class can be aggregated;
  // the table's flag records which classes the registration calls aggregatable.
  if (outer) return CLASS_E_NOAGGREGATION;
  // This pointer holds the maker's reference and drops it on return. After a successful
  // QueryInterface the caller's reference is the one left.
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
  // Calls must come in pairs. With one live object, an extra LockServer(false) would bring the
  // count to 0 and DllCanUnloadNow would answer S_OK too early.
  if (lock) ++LockCount();
  else --LockCount();
  return S_OK;
}

HRESULT DllCanUnloadNow() { return LockCount().load() == 0 ? S_OK : S_FALSE; }

HRESULT DllGetClassObject(const CLSID& clsid, const IID& wanted, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  TableEntry* table = ObjectTable();
  // The bound must equal the number of rows in ObjectTable, because the returned pointer does not
  // carry the array's size.
  for (int i = 0; i < 3; ++i) {
    TableEntry& e = table[i];
    if (e.Clsid != clsid) continue;
    com::ComPtr<ClassObject> object;
    {
      // Test and fill happen under one lock, so two threads asking for the first time share one
      // class object. The local copy lets QueryInterface run after the lock is released.
      std::lock_guard<std::mutex> lock(Guard());
      if (!e.Cached) e.Cached = com::MakeObject<ClassObject>(e.Clsid, e.Make, e.Aggregatable);
      object = e.Cached;
    }
    return object->QueryInterface(wanted, out);
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

// Uses the same makers as ObjectTable. A new class needs a row there, a line here and a row in
// kClassKeys, and a higher bound in DllGetClassObject.
void RegisterHelpClasses(com::ClassRegistry& registry) {
  registry.Register("QVHELP.Search.1", kClsidSearch, &MakeInstance<CSearch>);
  registry.Register("QVHELP.Index.1", kClsidIndex, &MakeInstance<CIndex>);
  registry.Register("QVHELP.HttpFilter.1", kClsidHttpFilter, &MakeInstance<CHttpFilter>);
}

namespace {
struct ClassKeys {
  const CLSID* Clsid;
  const char* Name;
  const char* Text;
  bool Programmable;  // Search and Index: automation classes of the type library
};
// In the object table's order.
const ClassKeys kClassKeys[] = {
    {&kClsidSearch, "Search", "Search Class", true},
    {&kClsidIndex, "Index", "Index Class", true},
    {&kClsidHttpFilter, "HttpFilter", "HttpFilter Class", false},
};
struct InterfaceKeys {
  const IID* Iid;
  const char* Name;
};
// Read by both RegisterTypeLibrary and UnregisterServer, so an interface added here is written and
// removed alike.
const InterfaceKeys kInterfaces[] = {{&IID_DErozav, "DErozav"}, {&IID_ZOrire, "ZOrire"}};

// One value of a key under HKEY_CLASSES_ROOT, the key made when missing.
long SetValue(const std::string& key, const std::string& name, const std::string& value) {
  win::ScopedKey k;
  long rc = win::RegCreateKeyEx(win::HKEY_CLASSES_ROOT, key, win::KEY_WRITE, k.Out());
  if (rc != win::ERROR_SUCCESS) return rc;
  return win::RegSetString(k.Get(), name, value);
}

// For a key whose presence alone carries the meaning, such as Programmable; no value is written.
long MakeKey(const std::string& key) {
  win::ScopedKey k;
  return win::RegCreateKeyEx(win::HKEY_CLASSES_ROOT, key, win::KEY_WRITE, k.Out());
}

HRESULT FromRegistry(long rc) {
  // The low 16 bits of the registry code go under 0x80070000, the usual form of a Win32 error:
  // code 5 becomes 0x80070005.
  return rc == win::ERROR_SUCCESS ? S_OK : com::MakeHResult(0x80070000u | static_cast<std::uint32_t>(rc & 0xFFFF));
}

std::string ProgId(const ClassKeys& c) { return std::string("QVHELP.") + c.Name; }

long RegisterClassKeys(const ClassKeys& c, const std::string& libraryPath) {
  const std::string clsid = com::FormatGuid(*c.Clsid), progId = ProgId(c), versioned = progId + ".1";
  // The deletion must come before the writes below, which put their values under this key. Its
  // result is not looked at, so a first registration, with no key to delete, goes on.
  const std::string key = "CLSID\\" + clsid;
  // The class key is replaced whole.
  win::RegDeleteTree(win::HKEY_CLASSES_ROOT, key);
  // An empty value name means the key's default value. For Search, "QVHELP.Search.1" and
  // "QVHELP.Search" both lead to the class id, and CurVer under the second names the first.
  for (const auto& [sub, name, value] : std::initializer_list<std::tuple<std::string, const char*, std::string>>{
           {versioned, "", c.Text},
           {versioned + "\\CLSID", "", clsid},
           {progId, "", c.Text},
           {progId + "\\CLSID", "", clsid},
           {progId + "\\CurVer", "", versioned},
           {key, "", c.Text},
           {key + "\\ProgID", "", versioned},
           {key + "\\VersionIndependentProgID", "", progId}}) {
    if (long rc = SetValue(sub, name, value); rc != win::ERROR_SUCCESS) return rc;
  }
  if (c.Programmable)
    if (long rc = MakeKey(key + "\\Programmable"); rc != win::ERROR_SUCCESS) return rc;
  // COM loads the library from this key's default value. ThreadingModel is a named value of the
  // same key, so the next call adds to it.
  if (long rc = SetValue(key + "\\InprocServer32", "", libraryPath); rc != win::ERROR_SUCCESS) return rc;
  if (long rc = SetValue(key + "\\InprocServer32", "ThreadingModel", "Apartment"); rc != win::ERROR_SUCCESS) return rc;
  // Ties the class to the library entries that RegisterTypeLibrary writes under the same id.
  if (c.Programmable) return SetValue(key, "TypeLib", com::FormatGuid(kLibId));
  return win::ERROR_SUCCESS;
}

// The type library's own keys, as registering it writes them: its version with its help text and
// file, and its two dual interfaces.
long RegisterTypeLibrary(const std::string& libraryPath) {
  // The "0" level under the version is the neutral language, and win32 below it holds the file's
  // path.
  const std::string libid = com::FormatGuid(kLibId), version = "TypeLib\\" + libid + "\\1.0";
  for (const auto& [sub, value] : std::initializer_list<std::pair<std::string, std::string>>{
           {version, "qvhelp 1.0 Type Library"}, {version + "\\0\\win32", libraryPath}, {version + "\\FLAGS", "0"}}) {
    if (long rc = SetValue(sub, "", value); rc != win::ERROR_SUCCESS) return rc;
  }
  for (const InterfaceKeys& i : kInterfaces) {
    const std::string key = "Interface\\" + com::FormatGuid(*i.Iid);
    if (long rc = SetValue(key, "", i.Name); rc != win::ERROR_SUCCESS) return rc;
    if (long rc = SetValue(key + "\\TypeLib", "", libid); rc != win::ERROR_SUCCESS) return rc;
    // This must stay the same as the version in the library's key above, since the two together
    // lead from an interface to its type library.
    if (long rc = SetValue(key + "\\TypeLib", "Version", "1.0"); rc != win::ERROR_SUCCESS) return rc;
  }
  return win::ERROR_SUCCESS;
}
}  // namespace

HRESULT RegisterServer(const std::string& libraryPath) {
  // The first failure ends the loop, and the keys written up to then stay.
  for (const ClassKeys& c : kClassKeys)
    if (long rc = RegisterClassKeys(c, libraryPath); rc != win::ERROR_SUCCESS) return FromRegistry(rc);
  return FromRegistry(RegisterTypeLibrary(libraryPath));
}

namespace {
// Removes one key with everything under it; a key that is not there is nothing to remove.
long RemoveKey(const std::string& key) {
  const long rc = win::RegDeleteTree(win::HKEY_CLASSES_ROOT, key);
  // Counting a missing key as success lets UnregisterServer run twice, or after a registration
  // that stopped halfway.
  return rc == win::ERROR_FILE_NOT_FOUND ? win::ERROR_SUCCESS : rc;
}
}  // namespace

HRESULT UnregisterServer() {
  for (const ClassKeys& c : kClassKeys) {
    // Deleting the class key takes InprocServer32, ProgID and the other keys below it along, so
    // they need no removal of their own.
    for (const std::string& key : {ProgId(c) + ".1", ProgId(c), "CLSID\\" + com::FormatGuid(*c.Clsid)})
      if (long rc = RemoveKey(key); rc != win::ERROR_SUCCESS) return FromRegistry(rc);
  }
  for (const InterfaceKeys& i : kInterfaces)
    if (long rc = RemoveKey("Interface\\" + com::FormatGuid(*i.Iid)); rc != win::ERROR_SUCCESS) return FromRegistry(rc);
  return FromRegistry(RemoveKey("TypeLib\\" + com::FormatGuid(kLibId)));
}

std::string EnginePath(std::string text) {
  // Works on its own copy. CSearch and CIndex call it before they split a path into folder and
  // name.
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

}  // namespace qvhelp
