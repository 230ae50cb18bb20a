// The help library's server: its three classes (Search, Index, HttpFilter) with their class
// identifiers, the lock count that says whether the library may be unloaded, and the class
// objects that create instances. The host reaches the classes through the class registry.
#pragma once

#include <atomic>
#include <string>

#include "com/guid.h"
#include "com/hresult.h"
#include "com/object.h"
#include "com/registry.h"

namespace qvhelp {

using com::CLASS_E_CLASSNOTAVAILABLE;
using com::CLASS_E_NOAGGREGATION;
using com::CLSID;
using com::E_NOINTERFACE;
using com::E_NOTIMPL;
using com::E_OUTOFMEMORY;
using com::E_POINTER;
using com::E_UNEXPECTED;
using com::HRESULT;
using com::IDispatch;
using com::IID;
using com::IUnknown;
using com::S_FALSE;
using com::S_OK;

constexpr CLSID kClsidSearch = com::MakeGuid("FC931EB7-70C3-4712-8B4E-A0D11143B52B");
constexpr CLSID kClsidIndex = com::MakeGuid("CAFCF352-E8C1-448F-9F02-21DA2CA71B0E");
constexpr CLSID kClsidHttpFilter = com::MakeGuid("69F0C333-7121-4245-A9EC-2F2E17B88F3B");
constexpr IID kLibId = com::MakeGuid("60D530FA-3203-446A-8D33-C5D8620A6F11");
constexpr IID IID_DErozav = com::MakeGuid("39EC9E7E-8888-4955-9125-1C6E957B5D04");
constexpr IID IID_ZOrire = com::MakeGuid("50D54C60-7BD9-4C69-98AF-413FD89FBD28");
constexpr IID IID_IClassFactory = com::MakeGuid("00000001-0000-0000-C000-000000000046");

// Live objects plus outstanding LockServer(true) calls.
std::atomic<long>& LockCount();

// Every object of the library holds one lock while it lives.
class ServerLock {
 public:
  ServerLock() { ++LockCount(); }
  ServerLock(const ServerLock&) : ServerLock() {}
  ServerLock& operator=(const ServerLock&) = default;
  ~ServerLock() { --LockCount(); }
};

// The class object of one class (IClassFactory's two members).
class ClassObject : public com::Object {
 public:
  using Maker = com::ComPtr<IUnknown> (*)();
  ClassObject(const CLSID& clsid, Maker make, bool aggregatable)
      : Clsid(clsid), Make(make), Aggregatable(aggregatable) {}
  // A new instance answering the wanted interface. An outer unknown is refused: the runtime's objects cannot
  // delegate their identity to one.
  HRESULT CreateInstance(IUnknown* outer, const IID& wanted, void** out);
  HRESULT LockServer(bool lock);
  const CLSID& GetClsid() const { return Clsid; }
  bool IsAggregatable() const { return Aggregatable; }

 protected:
  HRESULT QueryExtra(const IID& wanted, void** out) override;

 private:
  CLSID Clsid;
  Maker Make;
  bool Aggregatable;
};

// S_OK when no object is alive and no lock is held, else S_FALSE.
HRESULT DllCanUnloadNow();
// The class object for clsid (made once), answering the wanted interface; CLASS_E_CLASSNOTAVAILABLE for a class
// the library does not have.
HRESULT DllGetClassObject(const CLSID& clsid, const IID& wanted, void** out);
// Registers QVHELP.Search.1, QVHELP.Index.1 and QVHELP.HttpFilter.1 (and their version-independent
// ProgIDs) with the class registry.
void RegisterHelpClasses(com::ClassRegistry& registry);

// The registry entries of the three classes under HKEY_CLASSES_ROOT (each class key replaced
// whole, the library at libraryPath, the apartment model) and of the type library; a step that
// fails ends it with that step's HRESULT.
HRESULT RegisterServer(const std::string& libraryPath);
// Removes what RegisterServer wrote: the ProgID keys and the class keys (the CLSID key itself
// stays), then the type library's keys; a removal that fails ends it with that step's HRESULT
// (a key already gone is no failure).
HRESULT UnregisterServer();

// BSTR arguments as the engine's texts: "/" is the one separator.
std::string EnginePath(std::string text);

}  // namespace qvhelp
