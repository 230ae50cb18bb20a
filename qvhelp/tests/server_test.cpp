// The library's server: class objects, the lock count, aggregation, ProgIDs, late-bound calls
// and the HTTP filter's trace lines.
#include <gtest/gtest.h>

#include "HttpFilter.h"
#include "com/error.h"
#include "com/late.h"
#include "helpfixture.h"
#include "idb/Messages.h"

namespace {

using namespace qvhelp;

com::ComPtr<ClassObject> ClassObjectOf(const CLSID& clsid) {
  void* out = nullptr;
  EXPECT_EQ(DllGetClassObject(clsid, IID_IClassFactory, &out), S_OK);
  return com::ComPtr<ClassObject>::Adopt(static_cast<ClassObject*>(static_cast<IUnknown*>(out)));
}

TEST(HelpServerTest, UnloadableOnlyWithoutObjectsOrLocks) {
  ASSERT_EQ(DllCanUnloadNow(), S_OK);
  auto factory = ClassObjectOf(kClsidSearch);
  void* object = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, com::IID_IDispatch, &object), S_OK);
  EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
  static_cast<IDispatch*>(object)->Release();
  EXPECT_EQ(DllCanUnloadNow(), S_OK);
  factory->LockServer(true);
  EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
  factory->LockServer(false);
  EXPECT_EQ(DllCanUnloadNow(), S_OK);
  // One class object per class, kept.
  EXPECT_EQ(ClassObjectOf(kClsidSearch).get(), factory.get());
}

TEST(HelpServerTest, ClassObjectsAndTheirRefusals) {
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(DllGetClassObject(com::MakeGuid("00000000-1111-2222-3333-444444444444"), IID_IClassFactory, &out),
            CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(out, nullptr);

  auto filters = ClassObjectOf(kClsidHttpFilter);
  auto outer = com::MakeObject<CSearch>();
  EXPECT_EQ(filters->CreateInstance(outer.get(), com::IID_IUnknown, &out), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(filters->CreateInstance(nullptr, com::IID_IDispatch, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  ASSERT_EQ(filters->CreateInstance(nullptr, IID_IInternetProtocol, &out), S_OK);
  static_cast<IUnknown*>(out)->Release();

  auto search = com::MakeObject<CSearch>();
  auto index = com::MakeObject<CIndex>();
  EXPECT_EQ(search->InterfaceSupportsErrorInfo(IID_DErozav), S_OK);
  EXPECT_EQ(search->InterfaceSupportsErrorInfo(IID_ZOrire), S_FALSE);
  EXPECT_EQ(index->InterfaceSupportsErrorInfo(IID_ZOrire), S_OK);
  ASSERT_EQ(search->QueryInterface(IID_DErozav, &out), S_OK);
  static_cast<IUnknown*>(out)->Release();
}

TEST(HelpServerTest, ProgIdsReachTheClassesLateBound) {
  com::ClassRegistry registry;
  RegisterHelpClasses(registry);
  for (const auto& [progId, clsid] : {std::pair{"QVHELP.Search", kClsidSearch}, std::pair{"QVHELP.Index", kClsidIndex},
                                      std::pair{"QVHELP.HttpFilter", kClsidHttpFilter}}) {
    CLSID a{}, b{};
    EXPECT_EQ(registry.CLSIDFromProgID(progId, a), S_OK) << progId;
    EXPECT_EQ(registry.CLSIDFromProgID(std::string(progId) + ".1", b), S_OK) << progId;
    EXPECT_EQ(a, clsid) << progId;
    EXPECT_EQ(b, clsid) << progId;
  }
  TempDir dir;
  dir.Write("a.qvc", HelpPage("m", "k", "XXX5XXX", "Five", "text"));
  com::ComPtr<IDispatch> index = registry.CreateObject("QVHELP.Index");
  com::Call(index, "Execute", dir.File("qvp"), dir.File("*.qvc"));
  com::ComPtr<IDispatch> search = registry.CreateObject("QVHELP.Search");
  const std::string answer = com::Call(search, "Execute", dir.File("qvp"), std::string("task/XXX5XXX:3")).ToString();
  EXPECT_EQ(Titles(Hits(answer)), std::vector<std::string>{"Five"});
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

TEST(HelpServerTest, TheHttpFilterOnlyTraces) {
  std::vector<std::string> traced;
  const auto previous = derozav::SetTraceSink([&](const std::string&, const std::string& l) { traced.push_back(l); });
  auto filter = com::MakeObject<CHttpFilter>();
  EXPECT_EQ(filter->Start(), S_OK);
  EXPECT_EQ(filter->Continue(), S_OK);
  EXPECT_EQ(filter->Abort(), S_OK);
  EXPECT_EQ(filter->Terminate(), S_OK);
  EXPECT_EQ(filter->Suspend(), E_NOTIMPL);
  EXPECT_EQ(filter->Resume(), E_NOTIMPL);
  char small[5], large[32] = {};
  std::uint32_t read = 0;
  EXPECT_EQ(filter->Read(small, sizeof small, &read), S_OK);
  EXPECT_EQ(std::string(small, read), "qvhel");
  EXPECT_EQ(filter->Read(large, sizeof large, &read), S_OK);
  EXPECT_EQ(std::string(large, read), "qvhelp test");
  EXPECT_EQ(filter->Seek(), S_OK);
  EXPECT_EQ(filter->LockRequest(), S_OK);
  EXPECT_EQ(filter->UnlockRequest(), S_OK);
  derozav::SetTraceSink(previous);
  EXPECT_EQ(traced, (std::vector<std::string>{"CHttpFilter::Start ()", "CHttpFilter::Continue ()", "CHttpFilter::Abort ()",
                                              "CHttpFilter::Terminate ()", "CHttpFilter::Read()", "CHttpFilter::Read()",
                                              "CHttpFilter::Seek()", "CHttpFilter::LockRequest()",
                                              "CHttpFilter::UnlockRequest()"}));
}

}  // namespace
