// The class registry: ProgIDs and CLSIDs mapped to factories, and CreateObject over it.
//
// A module library registers its classes through one exported entry, defined with
// BV_EXPORT_CLASSES(fn); the host calls LoadLibraries on its install folder at start, which
// loads every `*.so` there and calls the entry. Tests link a module statically and call its
// registration function themselves, or register factories directly:
//
//   void RegisterDonorClasses(com::ClassRegistry& r) {
//     r.RegisterClass<DonorManage>("Benivo.DonorManage.1", kClsidDonorManage);
//   }
//   BV_EXPORT_CLASSES(RegisterDonorClasses)
//
// ProgIDs are compared without regard to case. Registering a versioned ProgID
// ("Vendor.Class.1", "Vendor.Class.4.0") also registers the version-independent one
// ("Vendor.Class"), which follows the highest version registered unless it was itself
// registered explicitly. Registering a ProgID or CLSID again
// replaces the earlier factory. All members are safe to call from any thread.
#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "com/guid.h"
#include "com/object.h"
#include "com/strings.h"

namespace com {

// Makes a new instance; may throw ComError (CreateInstance answers its HRESULT and leaves
// its text as the thread's error information). Called without any registry lock held, so a
// factory may create other objects.
using ClassFactory = std::function<ComPtr<IUnknown>()>;

// What LoadLibraries did with each file.
struct LoadReport {
  std::vector<std::filesystem::path> loaded;   // entry found and called
  std::vector<std::filesystem::path> skipped;  // no bv_register_classes entry
  std::vector<std::string> errors;             // "<file>: <dlerror text>"
};

class ClassRegistry {
 public:
  // The process's registry. Never destroyed: factories may live in loaded libraries.
  static ClassRegistry& Instance();

  ClassRegistry() = default;
  ClassRegistry(const ClassRegistry&) = delete;
  ClassRegistry& operator=(const ClassRegistry&) = delete;

  // `progId` may be empty for a class created by CLSID only.
  void Register(std::string_view progId, const CLSID& clsid, ClassFactory factory);
  template <class T>
  void RegisterClass(std::string_view progId, const CLSID& clsid) {
    // Through IDispatch: a class may derive from further IUnknown-based interfaces.
    Register(progId, clsid, [] { return ComPtr<IUnknown>(static_cast<IDispatch*>(MakeObject<T>().get())); });
  }

  // COM's answers: S_OK, or CO_E_CLASSSTRING for an unknown ProgID or malformed CLSID text.
  HRESULT CLSIDFromProgID(std::string_view progId, CLSID& out) const;
  // "{XXXXXXXX-…}" (the braces form), or else a ProgID.
  HRESULT CLSIDFromString(std::string_view text, CLSID& out) const;
  // The ProgID the class was registered with (the versioned one), or nullopt.
  std::optional<std::string> ProgIDFromCLSID(const CLSID& clsid) const;
  bool IsRegistered(std::string_view progIdOrClsid) const;

  // A new instance by ProgID or "{CLSID}". S_OK; REGDB_E_CLASSNOTREG when not registered;
  // CO_E_CLASSSTRING for malformed CLSID text; E_FAIL when the factory gave nothing; a
  // factory's own failure as its HRESULT, with its text as the thread's error information.
  HRESULT CreateInstance(std::string_view progIdOrClsid, ComPtr<IUnknown>& out);
  // The same, for late binding: raises ActiveX component can't create object (429) when the
  // class is not registered or has no IDispatch, and a factory's failure as it is.
  ComPtr<IDispatch> CreateObject(std::string_view progIdOrClsid);

  // Loads every `*.so` in `folder` (in name order) and calls its bv_register_classes entry.
  // Libraries stay loaded for the life of the process; a library loaded before is not
  // registered twice. Answers S_OK when every file registered; S_FALSE when some were
  // skipped for having no entry; otherwise the first failure (E_FAIL for a library that did
  // not load, with "<file>: <dlerror>" as the thread's error information; the path's error
  // when the folder cannot be read). The other files are still loaded after a failure.
  // `afterEach`, when given, runs after each file, whatever became of it (a caller on the UI
  // thread lets its event loop turn there, so what waits on that loop is not held meanwhile).
  HRESULT LoadLibraries(const std::filesystem::path& folder, LoadReport* report = nullptr,
                        const std::function<void()>& afterEach = {});
  // Loads one library by its path and calls its entry, with LoadLibraries' rules and answers:
  // S_OK (also for a library loaded before), S_FALSE without an entry, E_FAIL with the reason
  // as the thread's error information.
  HRESULT LoadLibrary(const std::filesystem::path& file, LoadReport* report = nullptr);

 private:
  struct ClassEntry {
    std::string progId;
    ClassFactory factory;
  };
  struct ProgIdEntry {
    CLSID clsid;
    bool explicitlyRegistered = false;  // false: a version-independent alias
    std::vector<long> version;          // of the ProgID it was registered under
  };

  // The factory for a ProgID or "{CLSID}" text, or the HRESULT of why there is none.
  HRESULT FindFactory(std::string_view progIdOrClsid, ClassFactory& out) const;

  // ProgIDs hashed a word at a time (NoCaseWordHash): every creation by ProgID hashes its text.
  struct ProgIdHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view progId) const noexcept { return NoCaseWordHash(progId); }
  };

  mutable std::mutex mutex_;
  std::unordered_map<CLSID, ClassEntry, GuidHash> byClsid_;
  std::unordered_map<std::string, ProgIdEntry, ProgIdHash, NoCaseEqual> byProgId_;  // never walked

  std::mutex loadMutex_;  // held while loading; entries call Register, which takes mutex_
  std::unordered_set<void*> loadedHandles_;
};

// Shorthand for ClassRegistry::Instance().CreateObject.
inline ComPtr<IDispatch> CreateObject(std::string_view progIdOrClsid) {
  return ClassRegistry::Instance().CreateObject(progIdOrClsid);
}

}  // namespace com

// Defines the module's exported registration entry, calling `fn(com::ClassRegistry&)`.
// The entry is weak so that several modules linked statically into one test do not clash;
// such a test calls each module's registration function itself.
#define BV_EXPORT_CLASSES(fn)                                                                \
  extern "C" __attribute__((visibility("default"), weak)) void bv_register_classes(         \
      ::com::ClassRegistry& registry) {                                                      \
    fn(registry);                                                                            \
  }
