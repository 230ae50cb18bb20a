/*
 * Makes the two server classes creatable, both inside the process through a ClassRegistry and for
 * the system through keys under the classes root. One table of classes drives both writing and
 * removing those keys, so the two stay in step. The file also holds the single live-object count,
 * which each LiveObject member raises and lowers and which the unload test reads.
 */
#include "server/ServerClasses.h"

#include <atomic>

#include "win/registry.h"
#include "win/ui.h"

#include "server/engine.h"
#include "server/winapi.h"

namespace plotara::server {

namespace {

struct ClassKeys {
  com::CLSID clsid;
  const char* progId;
  const char* help;
};
const ClassKeys kClasses[] = {
    {CLSID_engine, kEngineProgId, "engine Object"},
    {CLSID_WinAPI, kWinApiProgId, "WinAPI Object"},
};

// An empty name sets the key's default value. An existing key is opened and its value overwritten,
// so registering again is harmless.
long SetKey(const std::string& key, const std::string& name, const std::string& value) {
  win::ScopedKey k;
  long rc = win::RegCreateKeyEx(win::HKEY_CLASSES_ROOT, key, win::KEY_WRITE, k.Out());
  if (rc != win::ERROR_SUCCESS) return rc;
  return win::RegSetString(k.Get(), name, value);
}

// Packs a Win32 error into an HRESULT: 5 (access denied) becomes 0x80070005.
com::HRESULT FromRegistry(long rc) {
  return rc == win::ERROR_SUCCESS ? com::S_OK : com::MakeHResult(0x80070000u | static_cast<std::uint32_t>(rc & 0xFFFF));
}

}  // namespace

// Makes up to 17 writes, one for the type library and eight for each class. The first failure ends
// both loops and is returned; keys already written stay.
com::HRESULT RegisterServer(const std::string& libraryPath) {
  const std::string libid = com::FormatGuid(LIBID_plotara);
  long rc = SetKey("TypeLib\\" + libid + "\\1.0", "", "plotara Library");
  for (const ClassKeys& c : kClasses) {
    if (rc != win::ERROR_SUCCESS) break;
    const std::string clsid = com::FormatGuid(c.clsid);
    const std::string key = "CLSID\\" + clsid;
    for (const auto& [sub, name, value] : std::initializer_list<std::tuple<std::string, std::string, std::string>>{
             {key, "", c.help},
             {key + "\\InprocServer32", "", libraryPath},
             {key + "\\InprocServer32", "ThreadingModel", "Neutral"},
             {key + "\\ProgID", "", c.progId},
             {key + "\\TypeLib", "", libid},
             {key + "\\Version", "", "1.0"},
             {c.progId, "", c.help},
             {std::string(c.progId) + "\\Clsid", "", clsid}}) {
      rc = SetKey(sub, name, value);
      if (rc != win::ERROR_SUCCESS) break;
    }
  }
  return FromRegistry(rc);
}

// Deleting a tree takes its subkeys along, so the top keys suffice. Results are not looked at: an
// absent key still gives S_OK.
com::HRESULT UnregisterServer() {
  for (const ClassKeys& c : kClasses) {
    win::RegDeleteTree(win::HKEY_CLASSES_ROOT, "CLSID\\" + com::FormatGuid(c.clsid));
    win::RegDeleteTree(win::HKEY_CLASSES_ROOT, c.progId);
  }
  win::RegDeleteTree(win::HKEY_CLASSES_ROOT, "TypeLib\\" + com::FormatGuid(LIBID_plotara));
  return com::S_OK;
}

// The local static is built on first use, so the count is ready whichever object asks first.
std::atomic<int>& LiveObjectCount() {
  static std::atomic<int> count{0};
  return count;
}

bool CanUnloadNow() { return LiveObjectCount().load() == 0; }

// "Load failed" gains a full stop; "Load failed!" does not, as "!" sorts below ".". The unsigned
// cast makes bytes from 128 up count as above it.
std::string CreationFailureText(const std::string& message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
  return message;
}

void RegisterChartServerClasses(com::ClassRegistry& registry) {
  registry.Register(kEngineProgId, CLSID_engine, []() -> com::ComPtr<com::IUnknown> {
    com::ComPtr<Tengine> chart = com::MakeObject<Tengine>();
    try {
      chart->Initialize();
    } catch (const std::exception& e) {
      const auto* com = dynamic_cast<const com::ComError*>(&e);
      const std::string text = CreationFailureText(com ? com->description() : e.what());
      win::MessageBox(win::NullWindow, text, "ZUD Error", win::MB_OK | win::MB_ICONHAND | win::MB_SETFOREGROUND);
      throw com::ComError(com::E_UNEXPECTED, kEngineProgId, text);
    }
    // Tengine has several interfaces derived from IUnknown, so the cast names the one to convert
    // through.
    return com::ComPtr<com::IUnknown>(static_cast<com::IDispatch*>(chart.get()));
  });
  registry.RegisterClass<TWinAPI>(kWinApiProgId, CLSID_WinAPI);
}

}  // namespace plotara::server
