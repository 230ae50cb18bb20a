// The class registry: creation by ProgID, version-independent ProgID and "{CLSID}", the
// failures COM gives, objects freed on their last release, and module libraries loaded at
// run time through their exported entry.
#include "com/registry.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "com/late.h"
#include "testing/temp_dir.h"

namespace com {
namespace {

// Checks how a class registry leads from a name to an object: a ProgID or braced CLSID selects a
// factory, and the factory makes the object. Nearly all classes here are Widgets that report the
// version given to their factory, which shows which registration answered. Each test builds its
// own ClassRegistry, so registrations do not carry over between tests. The library tests register
// through files loaded at run time and check the return code, the load report and the error
// information together.
constexpr CLSID kWidgetV1 = MakeGuid("8E0A7C52-1B3D-4F6E-A0C9-5D2E7F8B1A01");
constexpr CLSID kWidgetV2 = MakeGuid("8E0A7C52-1B3D-4F6E-A0C9-5D2E7F8B1A02");

// Reports the version it was made with and, when given a counter, adds one to it on destruction.
// The counter is borrowed and must outlive the widget.
class Widget final : public Object {
 public:
  Widget(int version, int* destroyed) : version_(version), destroyed_(destroyed) {}
  ~Widget() override {
    if (destroyed_) ++*destroyed_;
  }
  std::int32_t Version() const { return version_; }
  const DispatchTable& Table() const override {
    static const auto table = DispatchTable::Build<Widget>("BvTest.Widget").Get("Version", &Widget::Version).Done();
    return table;
  }

 private:
  int version_;
  int* destroyed_;
};

// Captures by copy, so the factory stays usable after this call returns; only the counter behind
// the pointer has to be kept alive by the test. Each call makes a new widget.
ClassFactory WidgetFactory(int version, int* destroyed = nullptr) {
  return [=] { return ComPtr<IUnknown>(MakeObject<Widget>(version, destroyed)); };
}

TEST(RegistryTest, CreatesByProgIdVersionIndependentProgIdAndClsid) {
  ClassRegistry r;
  r.Register("BvTest.Widget.1", kWidgetV1, WidgetFactory(1));
  // The same class by its full name, in another case, without the version, and by CLSID with
  // upper-case and lower-case digits.
  const char* names[] = {"BvTest.Widget.1", "bvtest.WIDGET.1", "BvTest.Widget",
                         "{8E0A7C52-1B3D-4F6E-A0C9-5D2E7F8B1A01}", "{8e0a7c52-1b3d-4f6e-a0c9-5d2e7f8b1a01}"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    ComPtr<IDispatch> obj = r.CreateObject(name);
    ASSERT_TRUE(obj);
    EXPECT_EQ(Get(obj, "Version").ToInt32(), 1);
  }
  CLSID clsid;
  ASSERT_EQ(r.CLSIDFromProgID("bvtest.widget", clsid), S_OK);
  EXPECT_EQ(clsid, kWidgetV1);
  ASSERT_EQ(r.CLSIDFromString("{8E0A7C52-1B3D-4F6E-A0C9-5D2E7F8B1A01}", clsid), S_OK);
  EXPECT_EQ(clsid, kWidgetV1);
  EXPECT_EQ(r.ProgIDFromCLSID(kWidgetV1).value(), "BvTest.Widget.1");
}

TEST(RegistryTest, ProgIdsAreFoundInAnyCaseAcrossWordsAndLetters) {
  ClassRegistry r;
  // Folding case must not loosen the match: a name one character longer or shorter is not found,
  // and \xC3\x84 matches \xC3\xA4 but not a plain A.
  const struct {
    const char* registered;
    const char* asked;
    bool found;
  } cases[] = {
      {"A.B", "a.b", true},
      {"BvTest.SeveralWordsLong.Widget.1", "bvtest.SEVERALWORDSLONG.widget.1", true},
      {"BvTest.SeveralWordsLong.Widget.1", "BVTEST.severalwordslong.WIDGET", true},
      {"BvTest.\xC3\x84rzte.Liste.1", "bvtest.\xC3\xA4RZTE.liste.1", true},  // Ä and ä
      {"BvTest.\xC3\x84rzte.Liste.1", "BVTEST.\xC3\x84RZTE.LISTE", true},
      {"BvTest.SeveralWordsLong.Widget.1", "BvTest.SeveralWordsLong.Widget.11", false},
      {"BvTest.SeveralWordsLong.Widget.1", "BvTest.SeveralWordsLong.Widge", false},
      {"BvTest.\xC3\x84rzte.Liste.1", "BvTest.Arzte.Liste.1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    // The registry lives through all the rows, so names are registered again with the same CLSID,
    // and names from earlier rows are still present when a row expects no match.
    r.Register(c.registered, kWidgetV1, WidgetFactory(1));
    EXPECT_EQ(r.IsRegistered(c.asked), c.found);
    CLSID clsid{};
    EXPECT_EQ(r.CLSIDFromProgID(c.asked, clsid), c.found ? S_OK : CO_E_CLASSSTRING);
  }
}

TEST(RegistryTest, VersionIndependentProgIdFollowsTheHighestVersion) {
  ClassRegistry r;
  // The higher version goes in first, so a registry that simply kept the latest registration would
  // answer 1 and fail.
  r.Register("BvTest.Widget.2", kWidgetV2, WidgetFactory(2));
  r.Register("BvTest.Widget.1", kWidgetV1, WidgetFactory(1));
  EXPECT_EQ(Get(r.CreateObject("BvTest.Widget"), "Version").ToInt32(), 2);

  // Dotted versions compare number by number: 4.10 is above 4.9.
  r.Register("BvTest.Doc.4.9", MakeGuid("8E0A7C52-1B3D-4F6E-A0C9-5D2E7F8B1A49"), WidgetFactory(49));
  // Compared as text, 4.10 would sort below 4.9 and the answer would be 49.
  r.Register("BvTest.Doc.4.10", MakeGuid("8E0A7C52-1B3D-4F6E-A0C9-5D2E7F8B1A4A"), WidgetFactory(410));
  EXPECT_EQ(Get(r.CreateObject("BvTest.Doc"), "Version").ToInt32(), 410);

  // An explicit registration of the version-independent name is kept.
  r.Register("BvTest.Widget", kWidgetV1, WidgetFactory(1));
  // Version 3 is the highest so far, yet the plain name must still give 1, the class it was
  // explicitly bound to.
  r.Register("BvTest.Widget.3", MakeGuid("8E0A7C52-1B3D-4F6E-A0C9-5D2E7F8B1A03"), WidgetFactory(3));
  EXPECT_EQ(Get(r.CreateObject("BvTest.Widget"), "Version").ToInt32(), 1);
}

TEST(RegistryTest, UnknownAndMalformedNamesFail) {
  ClassRegistry r;
  r.Register("BvTest.Widget.1", kWidgetV1, WidgetFactory(1));
  struct Case {
    const char* name;
    HRESULT hr;
  };
  // The opening brace decides how a name is read: after it, text that is not a full GUID is
  // malformed, while a well-formed but unknown GUID is merely not registered.
  const Case cases[] = {
      {"BvTest.Nothing", REGDB_E_CLASSNOTREG},
      {"", REGDB_E_CLASSNOTREG},
      {"{8E0A7C52-1B3D-4F6E-A0C9-5D2E7F8B1AFF}", REGDB_E_CLASSNOTREG},
      {"{8E0A7C52-1B3D-4F6E}", CO_E_CLASSSTRING},
      {"{not a class id}", CO_E_CLASSSTRING},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    ComPtr<IUnknown> out;
    EXPECT_EQ(r.CreateInstance(tc.name, out), tc.hr);
    EXPECT_FALSE(out);
    // CreateObject throws where CreateInstance returns a code, and it gives the same error 429 for
    // unregistered and malformed names alike.
    try {
      r.CreateObject(tc.name);
      ADD_FAILURE() << "created";
    } catch (const ComError& e) {
      EXPECT_EQ(e.number(), 429);
      EXPECT_EQ(e.description(), "ActiveX component can't create object");
    }
  }
  CLSID clsid;
  // The lookup alone answers CO_E_CLASSSTRING for an unknown ProgID, unlike CreateInstance above,
  // which answers REGDB_E_CLASSNOTREG for the same name.
  EXPECT_EQ(r.CLSIDFromProgID("BvTest.Nothing", clsid), CO_E_CLASSSTRING);
}

TEST(RegistryTest, FactoryFailureReachesTheCaller) {
  ClassRegistry r;
  // The return type is written out because the body only raises; without a return statement it
  // would be deduced as void.
  r.Register("BvTest.Broken", kWidgetV1, []() -> ComPtr<IUnknown> {
    Raise(1001, "BvTest.Broken", "No licence for this component");
  });
  ComPtr<IUnknown> out;
  // CreateInstance turns the factory's exception into an HRESULT, whereas CreateObject below
  // throws it with its own number and text, not the general 429.
  EXPECT_EQ(r.CreateInstance("BvTest.Broken", out), HResultFromErrorNumber(1001));
  ClearErrorInfo();
  try {
    r.CreateObject("BvTest.Broken");
    ADD_FAILURE() << "created";
  } catch (const ComError& e) {
    EXPECT_EQ(e.number(), 1001);
    EXPECT_EQ(e.description(), "No licence for this component");
  }
}

TEST(RegistryTest, ObjectsAreFreedOnTheirLastRelease) {
  ClassRegistry r;
  int destroyed = 0;
  r.Register("BvTest.Widget.1", kWidgetV1, WidgetFactory(1, &destroyed));
  {
    ComPtr<IDispatch> a = r.CreateObject("BvTest.Widget");
    ComPtr<IDispatch> b = a;
    Variant held(a);
    // One reference each for a, b and the Variant. The cast down to Object is valid because the
    // factory made a Widget, which derives from it.
    EXPECT_EQ(static_cast<Object*>(a.get())->RefCount(), 3u);
    a.reset();
    b.reset();
    // The Variant still holds the widget after both pointers have let go.
    EXPECT_EQ(destroyed, 0);
    ComPtr<IDispatch> other = r.CreateObject("BvTest.Widget");
  }
  // Leaving the block released the first widget through the Variant and the second through its
  // only pointer.
  EXPECT_EQ(destroyed, 2);
}

TEST(RegistryTest, ConcurrentRegistrationAndCreation) {
  ClassRegistry r;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop goes on changing it while the thread runs.
    threads.emplace_back([&r, t] {
      for (int i = 0; i < 50; ++i) {
        GUID g = NewGuid();
        std::string progId = "BvTest.T" + std::to_string(t) + "C" + std::to_string(i) + ".1";
        r.Register(progId, g, WidgetFactory(i));
        ComPtr<IUnknown> out;
        EXPECT_EQ(r.CreateInstance(FormatGuid(g), out), S_OK);
        // Cuts off the two characters of ".1", so BvTest.T0C5.1 is looked up as BvTest.T0C5.
        EXPECT_TRUE(r.IsRegistered(progId.substr(0, progId.size() - 2)));
      }
    });
  }
  for (auto& th : threads) th.join();
}

#ifdef BV_COM_TEST_MODULE_DIR

TEST(RegistryTest, LoadsModuleLibrariesAndSkipsThoseWithoutTheEntry) {
  ClassRegistry r;
  LoadReport report;
  // S_FALSE means that nothing failed but a library without the entry was skipped.
  EXPECT_EQ(r.LoadLibraries(BV_COM_TEST_MODULE_DIR, &report), S_FALSE);
  ASSERT_EQ(report.loaded.size(), 1u);
  EXPECT_EQ(report.loaded[0].filename(), "test_module.so");
  ASSERT_EQ(report.skipped.size(), 1u);
  EXPECT_EQ(report.skipped[0].filename(), "plain_module.so");
  EXPECT_TRUE(report.errors.empty());

  ComPtr<IDispatch> greeter = r.CreateObject("BvTest.Greeter");
  EXPECT_EQ(Call(greeter, "Greet", "Ada").ToString(), "Hello, Ada");
  EXPECT_TRUE(r.IsRegistered("{3F1C2B7A-5D64-4E0B-9A2F-7C81D3E4B501}"));
}

// One library by its path: the same answers as for a folder, and a second load registers
// nothing twice.
TEST(RegistryTest, LoadsOneLibraryByItsPath) {
  const std::filesystem::path folder = BV_COM_TEST_MODULE_DIR;
  // The first file appears twice on purpose: the second load must succeed and count as loaded
  // again.
  struct Case {
    const char* file;
    HRESULT expected;
    std::size_t loaded, skipped, errors;
  } cases[] = {
      {"test_module.so", S_OK, 1, 0, 0},
      {"test_module.so", S_OK, 1, 0, 0},
      {"plain_module.so", S_FALSE, 0, 1, 0},
      {"missing.so", E_FAIL, 0, 0, 1},
  };
  ClassRegistry r;
  EXPECT_FALSE(r.IsRegistered("BvTest.Greeter"));
  for (const auto& c : cases) {
    LoadReport report;
    // Clears earlier error information, so what is taken below can only come from this load.
    ClearErrorInfo();
    EXPECT_EQ(r.LoadLibrary(folder / c.file, &report), c.expected) << c.file;
    EXPECT_EQ(report.loaded.size(), c.loaded) << c.file;
    EXPECT_EQ(report.skipped.size(), c.skipped) << c.file;
    ASSERT_EQ(report.errors.size(), c.errors) << c.file;
    auto info = TakeErrorInfo();
    ASSERT_EQ(info.has_value(), Failed(c.expected)) << c.file;
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // description begins with the path and a colon.
    if (info) EXPECT_EQ(info->description.rfind((folder / c.file).string() + ": ", 0), 0u) << info->description;
    EXPECT_TRUE(r.IsRegistered("BvTest.Greeter")) << c.file;
  }
}

// The caller's step runs after each file, once the file's outcome is in the report, whether it
// registered, was skipped or failed to load.
TEST(RegistryTest, TheStepAfterEachFileRunsOnceTheFileIsDone) {
  testing_support::TempDir dir;
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // folder is loaded.
  std::ofstream(dir / "broken.so") << "not a shared object";
  for (const char* file : {"plain_module.so", "test_module.so"})
    std::filesystem::copy_file(std::filesystem::path(BV_COM_TEST_MODULE_DIR) / file, dir / file);
  ClassRegistry r;
  LoadReport report;
  std::vector<std::size_t> doneAtEachStep;  // files the report had accounted for at each step
  EXPECT_EQ(r.LoadLibraries(dir.path(), &report, [&] {
    doneAtEachStep.push_back(report.loaded.size() + report.skipped.size() + report.errors.size());
  }), E_FAIL);
  // Each step finds one more file accounted for, in whatever order the folder is read. The broken
  // file makes the result E_FAIL but does not stop the others.
  EXPECT_EQ(doneAtEachStep, (std::vector<std::size_t>{1, 2, 3}));
  EXPECT_TRUE(r.IsRegistered("BvTest.Greeter"));
}

#endif

// Needs no prebuilt module, so it also runs where the module folder is not defined.
TEST(RegistryTest, LibraryThatDoesNotLoadIsNamedWithTheReason) {
  testing_support::TempDir dir;
  std::ofstream(dir / "broken.so") << "not a shared object";
  ClassRegistry r;
  LoadReport report;
  ClearErrorInfo();
  EXPECT_EQ(r.LoadLibraries(dir.path(), &report), E_FAIL);
  ASSERT_EQ(report.errors.size(), 1u);
  EXPECT_NE(report.errors[0].find((dir / "broken.so").string()), std::string::npos);
  auto info = TakeErrorInfo();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->description, report.errors[0]);
  // The 2 covers the colon and space after the path; anything longer means that a reason follows.
  EXPECT_GT(info->description.size(), (dir / "broken.so").string().size() + 2);  // dlerror's text follows

  EXPECT_EQ(r.LoadLibraries(dir / "missing"), MakeHResult(0x80070003));  // path not found
}

}  // namespace
}  // namespace com
