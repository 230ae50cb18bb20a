// The class registry: lookups by ProgID and CLSID, creation, and loading module libraries
// with dlopen. See registry.h for the contract.
#include "com/registry.h"

#include <dlfcn.h>

#include <algorithm>
#include <system_error>

namespace com {
namespace {

// Maps ProgIDs and CLSIDs to factories through two tables: a ProgID leads to a CLSID, and the
// CLSID leads to the factory. Creation goes from CreateObject through CreateInstance to
// FindFactory, which copies the factory out so that it runs with the tables unlocked.
// LoadLibraries lists a folder and hands each library to LoadLibrary, whose entry function fills
// the tables through Register. mutex_ guards the tables, while loadMutex_ keeps library loads one
// at a time and is taken before mutex_.
constexpr const char* kEntryName = "bv_register_classes";
using EntryFn = void (*)(ClassRegistry&);

// The version-independent form of a versioned ProgID and its version numbers:
// "A.B.4.0" → "A.B", {4, 0}. Nothing for a ProgID without trailing numbers.
bool SplitVersion(std::string_view progId, std::string_view& base, std::vector<long>& version) {
  std::vector<long> reversed;
  std::string_view rest = progId;
  for (;;) {
    std::size_t dot = rest.rfind('.');
    if (dot == std::string_view::npos) break;
    std::string_view last = rest.substr(dot + 1);
    std::string_view head = rest.substr(0, dot);
    // At most nine digits, so the value is at most 999999999 and std::stol cannot go out of range
    // even where long has 32 bits.
    bool digits = !last.empty() && last.size() < 10 &&
                  std::all_of(last.begin(), last.end(), [](char c) { return c >= '0' && c <= '9'; });
    // Keep at least two components: "Vendor.Class".
    if (!digits || head.find('.') == std::string_view::npos) break;
    reversed.push_back(std::stol(std::string(last)));
    rest = head;
  }
  // "A.4" ends here: its head "A" has no dot, so the 4 counts as the class name and not as a
  // version.
  if (reversed.empty()) return false;
  base = rest;
  // Components were collected from the right: "A.B.4.0" gave {0, 4}, turned round here to {4, 0}
  // so that the major number compares first.
  version.assign(reversed.rbegin(), reversed.rend());
  return true;
}

// A system error as an HRESULT (HRESULT_FROM_WIN32 shape for the common path errors).
HRESULT HResultFromErrc(const std::error_code& ec) {
  if (ec == std::errc::no_such_file_or_directory) return MakeHResult(0x80070003);  // path not found
  if (ec == std::errc::permission_denied) return E_ACCESSDENIED;
  return E_FAIL;
}

}  // namespace

ClassRegistry& ClassRegistry::Instance() {
  // Allocated once and never deleted, so the registry stays usable while other static objects are
  // being destroyed at exit.
  static ClassRegistry* instance = new ClassRegistry;
  return *instance;
}

void ClassRegistry::Register(std::string_view progId, const CLSID& clsid, ClassFactory factory) {
  std::lock_guard lock(mutex_);
  // A second registration of the same CLSID replaces the first. A class without a ProgID is still
  // entered here and can be created by CLSID.
  byClsid_[clsid] = ClassEntry{std::string(progId), std::move(factory)};
  if (progId.empty()) return;

  std::string_view base;
  std::vector<long> version;
  bool versioned = SplitVersion(progId, base, version);
  // The version is copied, not moved, because the comparison for the base name below still needs
  // it.
  byProgId_.insert_or_assign(std::string(progId), ProgIdEntry{clsid, true, version});
  if (!versioned) return;
  // The base name follows the highest version registered: after "A.B.4.0", "A.B.10.0" takes over
  // "A.B" since {4, 0} <= {10, 0}, while "A.B.3.0" leaves it alone. A base name registered in its
  // own right is never redirected.
  auto it = byProgId_.find(base);
  if (it == byProgId_.end()) {
    byProgId_.emplace(std::string(base), ProgIdEntry{clsid, false, std::move(version)});
  } else if (!it->second.explicitlyRegistered && it->second.version <= version) {
    it->second.clsid = clsid;
    it->second.version = std::move(version);
  }
}

HRESULT ClassRegistry::CLSIDFromProgID(std::string_view progId, CLSID& out) const {
  std::lock_guard lock(mutex_);
  auto it = byProgId_.find(progId);
  if (it == byProgId_.end()) return CO_E_CLASSSTRING;
  out = it->second.clsid;
  return S_OK;
}

HRESULT ClassRegistry::CLSIDFromString(std::string_view text, CLSID& out) const {
  // Text without an opening brace is taken as a ProgID. A well-formed GUID succeeds even when no
  // such class is registered.
  if (!text.starts_with('{')) return CLSIDFromProgID(text, out);
  std::optional<GUID> g = ParseGuid(text);
  if (!g) return CO_E_CLASSSTRING;
  out = *g;
  return S_OK;
}

std::optional<std::string> ClassRegistry::ProgIDFromCLSID(const CLSID& clsid) const {
  std::lock_guard lock(mutex_);
  auto it = byClsid_.find(clsid);
  if (it == byClsid_.end() || it->second.progId.empty()) return std::nullopt;
  // This is the name given at registration, such as "A.B.4.0", not the base name derived from it.
  return it->second.progId;
}

bool ClassRegistry::IsRegistered(std::string_view progIdOrClsid) const {
  ClassFactory unused;
  return Succeeded(FindFactory(progIdOrClsid, unused));
}

HRESULT ClassRegistry::FindFactory(std::string_view text, ClassFactory& out) const {
  CLSID clsid;
  if (text.starts_with('{')) {
    std::optional<GUID> g = ParseGuid(text);
    if (!g) return CO_E_CLASSSTRING;
    clsid = *g;
  }
  // The ProgID and the factory are looked up under one lock, so no registration can fall between
  // the two steps.
  std::lock_guard lock(mutex_);
  if (!text.starts_with('{')) {
    auto p = byProgId_.find(text);
    if (p == byProgId_.end()) return REGDB_E_CLASSNOTREG;
    clsid = p->second.clsid;
  }
  auto c = byClsid_.find(clsid);
  if (c == byClsid_.end() || !c->second.factory) return REGDB_E_CLASSNOTREG;
  out = c->second.factory;
  return S_OK;
}

HRESULT ClassRegistry::CreateInstance(std::string_view progIdOrClsid, ComPtr<IUnknown>& out) {
  out.reset();
  ClassFactory factory;
  // out was cleared first, so a failed call never leaves the caller with an earlier object.
  if (HRESULT hr = FindFactory(progIdOrClsid, factory); Failed(hr)) return hr;
  // Outside the lock: a factory may create further objects through the registry.
  try {
    out = factory();
  } catch (const ComError& e) {
    SetErrorInfo(ErrorInfo{e.hr(), e.source(), e.description()});
    return e.hr();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (const std::exception& e) {
    SetErrorInfo(ErrorInfo{E_FAIL, std::string(progIdOrClsid), e.what()});
    return E_FAIL;
  }
  // A factory that returns null without throwing counts as a failure.
  return out ? S_OK : E_FAIL;
}

ComPtr<IDispatch> ClassRegistry::CreateObject(std::string_view progIdOrClsid) {
  ComPtr<IUnknown> unk;
  HRESULT hr = CreateInstance(progIdOrClsid, unk);
  if (hr == REGDB_E_CLASSNOTREG || hr == CO_E_CLASSSTRING) Raise(429);
  Check(hr);
  ComPtr<IDispatch> disp = unk.As<IDispatch>();
  // The object was created but offers no IDispatch; the caller gets the same error as for an
  // unknown class.
  if (!disp) Raise(429);
  return disp;
}

HRESULT ClassRegistry::LoadLibraries(const std::filesystem::path& folder, LoadReport* report,
                                     const std::function<void()>& afterEach) {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    // A separate error code keeps a failed type query from ending the listing; such an entry
    // counts as no directory and is kept.
    std::error_code typeEc;
    if (p.extension() == ".so" && !it->is_directory(typeEc)) files.push_back(p);
  }
  // A listing that breaks off midway lands here too, so either the whole folder is considered or
  // nothing is loaded.
  if (ec) {
    HRESULT hr = HResultFromErrc(ec);
    std::string text = folder.string() + ": " + ec.message();
    SetErrorInfo(ErrorInfo{hr, "ClassRegistry", text});
    if (report) report->errors.push_back(std::move(text));
    return hr;
  }
  // Directory order is unspecified; sorting makes the load order repeatable, and with it which
  // library wins when two register the same class.
  std::sort(files.begin(), files.end());

  HRESULT result = S_OK;
  std::optional<ErrorInfo> firstError;
  for (const fs::path& file : files) {
    HRESULT hr = LoadLibrary(file, report);
    if (hr == S_FALSE && result == S_OK) result = S_FALSE;
    // Taken at once, before afterEach or the next library can replace it. The loop goes on, so one
    // bad library does not stop the others.
    if (Failed(hr) && !firstError) firstError = TakeErrorInfo();
    if (afterEach) afterEach();
  }
  if (firstError) {
    // Read before the move below empties firstError. A failure outranks the S_FALSE of a library
    // without an entry point.
    HRESULT hr = firstError->hr;
    SetErrorInfo(std::move(*firstError));
    return hr;
  }
  return result;
}

HRESULT ClassRegistry::LoadLibrary(const std::filesystem::path& file, LoadReport* report) {
  std::lock_guard lock(loadMutex_);
  auto fail = [&](std::string text) {
    // ErrorInfo gets a copy of the text, because the report takes the original by move.
    SetErrorInfo(ErrorInfo{E_FAIL, "ClassRegistry", text});
    if (report) report->errors.push_back(std::move(text));
    return E_FAIL;
  };
  // RTLD_NOW: a missing symbol shows here, naming the library, not at a later call.
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    return fail(file.string() + ": " + (why ? why : "cannot load library"));
  }
  // The handle is never closed: objects and factories of the library live on.
  if (!loadedHandles_.insert(handle).second) {
    // dlopen gives the same handle for a library that is already open, so a repeated load ends
    // here without running the entry function again.
    if (report) report->loaded.push_back(file);
    return S_OK;
  }
  dlerror();
  auto entry = reinterpret_cast<EntryFn>(dlsym(handle, kEntryName));
  if (!entry) {
    // A library without the entry point is no error: it is listed as skipped and no error
    // information is set.
    if (report) report->skipped.push_back(file);
    return S_FALSE;
  }
  try {
    // mutex_ is not held here, since the entry function calls back into Register, which locks it.
    entry(*this);
  } catch (const std::exception& e) {
    return fail(file.string() + ": registering classes failed: " + e.what());
  }
  if (report) report->loaded.push_back(file);
  return S_OK;
}

}  // namespace com
