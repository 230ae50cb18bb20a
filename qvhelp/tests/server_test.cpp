// The library's server: class objects, the lock count, aggregation, ProgIDs, late-bound calls
// and the HTTP filter's trace lines.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "HttpFilter.h"
#include "com/error.h"
#include "com/late.h"
#include "helpfixture.h"
#include "idb/Messages.h"
#include "win/registry.h"

namespace {

using namespace qvhelp;

// Asks the server for a class object and adopts the reference that comes with the out pointer, so
// the returned pointer releases it once.
com::ComPtr<ClassObject> ClassObjectOf(const CLSID& clsid) {
  void* out = nullptr;
  EXPECT_EQ(DllGetClassObject(clsid, IID_IClassFactory, &out), S_OK);
  return com::ComPtr<ClassObject>::Adopt(static_cast<ClassObject*>(static_cast<IUnknown*>(out)));
}

TEST(HelpServerTest, UnloadableOnlyWithoutObjectsOrLocks) {
  // The count covers the whole process, so this holds when earlier tests have released their
  // objects and locks.
  ASSERT_EQ(DllCanUnloadNow(), S_OK);
  auto factory = ClassObjectOf(kClsidSearch);
  void* object = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, com::IID_IDispatch, &object), S_OK);
  EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
  // The instance came back as a raw pointer with one reference; releasing it destroys the object
  // and brings the count down.
  static_cast<IDispatch*>(object)->Release();
  // The factory is still held here, so a class object does not by itself keep the library loaded.
  EXPECT_EQ(DllCanUnloadNow(), S_OK);
  // A lock keeps the library loaded without any object, and each lock needs its matching unlock.
  factory->LockServer(true);
  EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
  factory->LockServer(false);
  EXPECT_EQ(DllCanUnloadNow(), S_OK);
  // One class object per class, kept.
  EXPECT_EQ(ClassObjectOf(kClsidSearch).get(), factory.get());
}

TEST(HelpServerTest, ClassObjectsAndTheirRefusals) {
  // Starts as a non-null value, so the null check below shows that the refusing call cleared it.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(DllGetClassObject(com::MakeGuid("00000000-1111-2222-3333-444444444444"), IID_IClassFactory, &out),
            CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(out, nullptr);

  auto filters = ClassObjectOf(kClsidHttpFilter);
  auto outer = com::MakeObject<CSearch>();
  // An aggregated object must be asked for as IUnknown, so the request is valid in that respect
  // and the refusal is about aggregation itself.
  EXPECT_EQ(filters->CreateInstance(static_cast<IDispatch*>(outer.get()), com::IID_IUnknown, &out), CLASS_E_NOAGGREGATION);
  // The filter has no IDispatch, so it cannot be called late bound as the other two classes can.
  EXPECT_EQ(filters->CreateInstance(nullptr, com::IID_IDispatch, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  ASSERT_EQ(filters->CreateInstance(nullptr, IID_IInternetProtocol, &out), S_OK);
  static_cast<IUnknown*>(out)->Release();

  // Both working classes answer ISupportErrorInfo, each for its own dual interface only.
  const struct { CLSID clsid; IID own, other; } classes[] = {{kClsidSearch, IID_DErozav, IID_ZOrire},
                                                             {kClsidIndex, IID_ZOrire, IID_DErozav}};
  for (const auto& c : classes) {
    void* made = nullptr;
    // Each class is asked for ISupportErrorInfo directly at creation, so the pointer that comes
    // back can be cast to that interface.
    ASSERT_EQ(ClassObjectOf(c.clsid)->CreateInstance(nullptr, com::IID_ISupportErrorInfo, &made), S_OK);
    auto* support = static_cast<com::ISupportErrorInfo*>(made);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(c.own), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(c.other), S_FALSE);
    // IDispatch is refused too, although both classes offer it: the answer covers the class's own
    // dual interface and not its bases.
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(com::IID_IDispatch), S_FALSE);
    support->Release();
  }
  auto search = com::MakeObject<CSearch>();
  ASSERT_EQ(search->QueryInterface(IID_DErozav, &out), S_OK);
  // A successful QueryInterface adds a reference, which is given back here; the smart pointer
  // still holds its own.
  static_cast<IUnknown*>(out)->Release();
}

TEST(HelpServerTest, ProgIdsReachTheClassesLateBound) {
  // A local registry, filled here, so the lookups do not depend on what other tests registered.
  com::ClassRegistry registry;
  RegisterHelpClasses(registry);
  for (const auto& [progId, clsid] : {std::pair{"QVHELP.Search", kClsidSearch}, std::pair{"QVHELP.Index", kClsidIndex},
                                      std::pair{"QVHELP.HttpFilter", kClsidHttpFilter}}) {
    CLSID a{}, b{};
    EXPECT_EQ(registry.CLSIDFromProgID(progId, a), S_OK) << progId;
    // The name with ".1" and the name without a version must lead to the same class.
    EXPECT_EQ(registry.CLSIDFromProgID(std::string(progId) + ".1", b), S_OK) << progId;
    EXPECT_EQ(a, clsid) << progId;
    EXPECT_EQ(b, clsid) << progId;
  }
  TempDir dir;
  dir.Write("a.qvc", HelpPage("m", "k", "XXX5XXX", "Five", "text"));
  com::ComPtr<IDispatch> index = registry.CreateObject("QVHELP.Index");
  // The method is found by its name through IDispatch, the way a script would call it.
  com::Call(index, "Execute", dir.File("qvp"), dir.File("*.qvc"));
  com::ComPtr<IDispatch> search = registry.CreateObject("QVHELP.Search");
  const std::string answer = com::Call(search, "Execute", dir.File("qvp"), std::string("task/XXX5XXX:3")).ToString();
  EXPECT_EQ(Titles(Hits(answer)), std::vector<std::string>{"Five"});
  // A late-bound call turns a failing result into a ComError that carries the same HRESULT a
  // direct call returns. ADD_FAILURE records a failure if no exception comes.
  try {
    com::Call(search, "Execute", dir.File("qvp"), std::string("a AND"));
    ADD_FAILURE() << "a query that does not parse";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.hr(), E_UNEXPECTED);
  }
  try {
    com::Call(index, "Execute", std::string(), dir.File("*.qvc"));
    ADD_FAILURE() << "an empty database name";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.hr(), E_UNEXPECTED);
  }
}

// A value under HKEY_CLASSES_ROOT, "<none>" when the key or value is missing.
std::string ClassesValue(const std::string& key, const std::string& name = "") {
  win::ScopedKey k;
  if (win::RegOpenKeyEx(win::HKEY_CLASSES_ROOT, key, 0, win::KEY_READ, k.Out()) != win::ERROR_SUCCESS) return "<none>";
  return win::RegGetString(k.Get(), name).value_or("<none>");
}

// Any failure to open counts as a missing key.
bool ClassesKeyExists(const std::string& key) {
  win::ScopedKey k;
  return win::RegOpenKeyEx(win::HKEY_CLASSES_ROOT, key, 0, win::KEY_READ, k.Out()) == win::ERROR_SUCCESS;
}

TEST(HelpServerTest, RegistrationWritesEachClassKeysAndUnregistrationRemovesThem) {
  TempDir store;
  const win::RegistryLocations previous = win::GetRegistryLocations();
  // Sends the user and machine stores to files in the temporary folder, so registration does not
  // touch the real ones. The setting is global and is put back at the end.
  win::SetRegistryLocations({store.File("user"), store.File("machine")});
  const std::string search = "CLSID\\{FC931EB7-70C3-4712-8B4E-A0D11143B52B}";
  const std::string filter = "CLSID\\{69F0C333-7121-4245-A9EC-2F2E17B88F3B}";
  // A key left inside a class key from before goes: the class key is replaced whole.
  {
    win::ScopedKey stale;
    // The enclosing block closes this handle before registration replaces the class key.
    ASSERT_EQ(win::RegCreateKeyEx(win::HKEY_CLASSES_ROOT, search + "\\Stale", win::KEY_WRITE, stale.Out()),
              win::ERROR_SUCCESS);
  }
  // The path is stored as text under InprocServer32, and the values below expect it back
  // unchanged.
  ASSERT_EQ(RegisterServer("/opt/benivo/libqvhelp.so"), S_OK);
  // An empty name stands for the key's default value.
  struct Value {
    std::string key, name, value;
  };
  const std::vector<Value> values = {
      {"QVHELP.Search.1", "", "Search Class"},
      {"QVHELP.Search.1\\CLSID", "", "{FC931EB7-70C3-4712-8B4E-A0D11143B52B}"},
      {"QVHELP.Search", "", "Search Class"},
      {"QVHELP.Search\\CLSID", "", "{FC931EB7-70C3-4712-8B4E-A0D11143B52B}"},
      {"QVHELP.Search\\CurVer", "", "QVHELP.Search.1"},
      {search, "", "Search Class"},
      {search + "\\ProgID", "", "QVHELP.Search.1"},
      {search + "\\VersionIndependentProgID", "", "QVHELP.Search"},
      {search + "\\InprocServer32", "", "/opt/benivo/libqvhelp.so"},
      {search + "\\InprocServer32", "ThreadingModel", "Apartment"},
      {search, "TypeLib", "{60D530FA-3203-446A-8D33-C5D8620A6F11}"},
      {"QVHELP.Index\\CurVer", "", "QVHELP.Index.1"},
      {"CLSID\\{CAFCF352-E8C1-448F-9F02-21DA2CA71B0E}", "TypeLib", "{60D530FA-3203-446A-8D33-C5D8620A6F11}"},
      {"QVHELP.HttpFilter.1\\CLSID", "", "{69F0C333-7121-4245-A9EC-2F2E17B88F3B}"},
      {filter, "", "HttpFilter Class"},
      {filter + "\\InprocServer32", "ThreadingModel", "Apartment"},
      {filter, "TypeLib", "<none>"},  // the filter is no class of the type library
      {"TypeLib\\{60D530FA-3203-446A-8D33-C5D8620A6F11}\\1.0", "", "qvhelp 1.0 Type Library"},
  };
  for (const Value& v : values) EXPECT_EQ(ClassesValue(v.key, v.name), v.value) << v.key << " " << v.name;
  EXPECT_TRUE(ClassesKeyExists(search + "\\Programmable"));
  // Like the type library entry, "Programmable" is written for the search class and not for the
  // filter.
  EXPECT_FALSE(ClassesKeyExists(filter + "\\Programmable"));
  EXPECT_FALSE(ClassesKeyExists(search + "\\Stale"));

  ASSERT_EQ(UnregisterServer(), S_OK);
  const std::vector<std::string> gone = {"QVHELP.Search", "QVHELP.Search.1", "QVHELP.Index", "QVHELP.HttpFilter.1",
                                         search, filter, "TypeLib\\{60D530FA-3203-446A-8D33-C5D8620A6F11}"};
  for (const std::string& key : gone)
    EXPECT_FALSE(ClassesKeyExists(key)) << key;
  // The class keys are gone, but the CLSID key that all classes share must stay.
  EXPECT_TRUE(ClassesKeyExists("CLSID"));
  EXPECT_EQ(UnregisterServer(), S_OK);  // what is already gone is no failure
  win::SetRegistryLocations(previous);
}

TEST(HelpServerTest, ARegistrationStepThatFailsAnswersItsResult) {
  TempDir store;
  const win::RegistryLocations previous = win::GetRegistryLocations();
  win::SetRegistryLocations({store.File("user"), store.File("machine")});
  // Registers while the store can still be written, so there are keys that a failed removal could
  // lose.
  ASSERT_EQ(RegisterServer("/opt/benivo/libqvhelp.so"), S_OK);
  // The classes' store can no longer be written.
  ASSERT_EQ(chmod(store.File("machine").c_str(), 0444), 0);
  // The HRESULT form of Win32 error 5, access denied: the upper half 0x8007 marks a Win32 code and
  // the lower half holds the code itself.
  const HRESULT denied = com::MakeHResult(0x80070005);
  // Missing keys are no failure for unregistration, but a store that refuses the write is, and its
  // error must reach the caller.
  EXPECT_EQ(UnregisterServer(), denied);
  EXPECT_EQ(RegisterServer("/opt/benivo/libqvhelp.so"), denied);
  EXPECT_EQ(ClassesValue("QVHELP.Search\\CurVer"), "QVHELP.Search.1");  // nothing was taken away
  chmod(store.File("machine").c_str(), 0644);
  win::SetRegistryLocations(previous);
}

TEST(HelpServerTest, TheModuleLibraryExportsTheServerEntryPoints) {
  // RTLD_NOW resolves the symbols at once, so an undefined one fails here and not at a later call.
  // RTLD_LOCAL keeps the library's names apart from the server functions this test program calls
  // directly.
  void* library = dlopen(QVHELP_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  for (const char* name : {"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer", "DllUnregisterServer"})
    EXPECT_NE(dlsym(library, name), nullptr) << name;
  using GetClassObject = HRESULT (*)(const CLSID*, const IID*, void**);
  // The exported function takes pointers to the ids, so the ids are passed by address here and by
  // reference in the direct calls above.
  const auto get = reinterpret_cast<GetClassObject>(dlsym(library, "DllGetClassObject"));
  ASSERT_NE(get, nullptr);
  void* out = nullptr;
  ASSERT_EQ(get(&kClsidSearch, &IID_IClassFactory, &out), S_OK);
  ASSERT_NE(out, nullptr);
  // Must come before dlclose, because the code that Release runs lies in the library.
  static_cast<IUnknown*>(out)->Release();
  const CLSID unknown = com::MakeGuid("00000000-1111-2222-3333-444444444444");
  EXPECT_EQ(get(&unknown, &IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
  dlclose(library);
}

TEST(HelpServerTest, TheHttpFilterOnlyTraces) {
  std::vector<std::string> traced;
  // The sink writes into the local vector by reference, so the previous sink has to be back in
  // place before the test ends.
  const auto previous = derozav::SetTraceSink([&](const std::string&, const std::string& l) { traced.push_back(l); });
  auto filter = com::MakeObject<CHttpFilter>();
  EXPECT_EQ(filter->Start(), S_OK);
  EXPECT_EQ(filter->Continue(), S_OK);
  EXPECT_EQ(filter->Abort(), S_OK);
  EXPECT_EQ(filter->Terminate(), S_OK);
  // Suspend and Resume answer E_NOTIMPL and leave no line in the trace list below.
  EXPECT_EQ(filter->Suspend(), E_NOTIMPL);
  EXPECT_EQ(filter->Resume(), E_NOTIMPL);
  // The text fills the small buffer without a terminator, so the strings below are built from the
  // count that Read reports.
  char small[5], large[32] = {};
  std::uint32_t read = 0;
  EXPECT_EQ(filter->Read(small, sizeof small, &read), S_OK);
  EXPECT_EQ(std::string(small, read), "qvhel");
  EXPECT_EQ(filter->Read(large, sizeof large, &read), S_OK);
  // The text is 11 characters long. The first read got 5 of them, and this one starts again from
  // the beginning instead of going on at "p test".
  EXPECT_EQ(std::string(large, read), "qvhelp test");
  EXPECT_EQ(filter->Seek(), S_OK);
  EXPECT_EQ(filter->LockRequest(), S_OK);
  EXPECT_EQ(filter->UnlockRequest(), S_OK);
  derozav::SetTraceSink(previous);
  // Lines are compared in call order, with one for each of the two reads.
  EXPECT_EQ(traced, (std::vector<std::string>{"CHttpFilter::Start ()", "CHttpFilter::Continue ()", "CHttpFilter::Abort ()",
                                              "CHttpFilter::Terminate ()", "CHttpFilter::Read()", "CHttpFilter::Read()",
                                              "CHttpFilter::Seek()", "CHttpFilter::LockRequest()",
                                              "CHttpFilter::UnlockRequest()"}));
}

}  // namespace
