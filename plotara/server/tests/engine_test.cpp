// The chart object's life, the workspace calls' failures and the two value rules.
#include "server/ArgumentShapes.h"
#include "server_fixture.h"
#include "win/desktop.h"
#include "win/inprocess.h"

namespace plotara::server::test {
namespace {

// Creation makes three calls in a fixed order: clear the workspace, load the file, run Init. The
// scripted engine only records them, so the file's content does not matter here.
TEST_F(ServerTest, CreationLoadsTheWorkspaceFromTheServersFolder) {
  testing_support::TempDir other;
  std::ofstream(other / "plotara.w3") << "workspace\n";
  SetServerFolderForTesting(other.path().string() + "/");
  com::ComPtr<com::IUnknown> made;
  ASSERT_EQ(com::ClassRegistry::Instance().CreateInstance(kEngineProgId, made), com::S_OK);
  ASSERT_EQ(engine->calls.size(), 3u);
  EXPECT_EQ(engine->calls[0].kind + " " + engine->calls[0].name, "SysCommand clear 8M");
  // The path is the folder, given with its closing slash, and the file's name without the
  // extension.
  EXPECT_EQ(engine->calls[1].kind + " " + engine->calls[1].name, "SysCommand load " + other.path().string() + "/plotara");
  EXPECT_EQ(engine->calls[2].kind + " " + engine->calls[2].name, "Exec Init");
  // Each creation is a new object.
  com::ComPtr<com::IUnknown> second;
  ASSERT_EQ(com::ClassRegistry::Instance().CreateInstance(kEngineProgId, second), com::S_OK);
  EXPECT_NE(made.get(), second.get());
}

// Each row stops creation at a different point: the file is absent, the first command fails, or
// the last step fails. All must end alike, with one message box, the same text in the error
// information, and no object.
TEST_F(ServerTest, AFailedCreationAnswersEUnexpectedWithTheMessageAndStartsNothing) {
  struct Case {
    bool workspaceFile;
    const char* failing;  // the initial step that fails, or none
    std::string message;
  };
  testing_support::TempDir empty;
  const std::string path = empty.path().string() + "/plotara";
  // The order of the rows matters. The folder starts empty for the first one; the second writes
  // the file, and it is still there for the third.
  const Case cases[] = {
      {false, nullptr, "Error opening " + path + ".W3."},
      {true, "clear 8M", "WS FULL."},
      {true, "Init", "VALUE ERROR: Init."},
  };
  for (const Case& c : cases) {
    // A failure scripted for the row before would otherwise strike again: "clear 8M" would fail
    // before Init was reached.
    engine->failures.clear();
    engine->Forget();
    if (c.workspaceFile) std::ofstream(empty / "plotara.w3") << "w\n";
    // The engine's text is given without its full stop, so the expected message shows that the
    // server adds one: "WS FULL" becomes "WS FULL.".
    if (c.failing) engine->Fail(c.failing, com::E_FAIL, c.message.substr(0, c.message.size() - 1));
    SetServerFolderForTesting(empty.path().string() + "/");
    // Drops any error information left on this thread, so that what is taken below comes from this
    // creation.
    com::ClearErrorInfo();
    // A new desktop for each row, so that the count of boxes starts from none.
    win::Desktop desktop;
    com::ComPtr<com::IUnknown> made;
    EXPECT_EQ(com::ClassRegistry::Instance().CreateInstance(kEngineProgId, made), com::E_UNEXPECTED);
    EXPECT_FALSE(made);
    // The failure is shown in a stop box before the creator hears of it.
    const auto& boxes = desktop.InProcess()->messageBoxes;
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.message);
    EXPECT_EQ(boxes[0].caption, "ZUD Error");
    EXPECT_EQ(boxes[0].type, win::MB_OK | win::MB_ICONHAND | win::MB_SETFOREGROUND);
    auto info = com::TakeErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->description, c.message);
    // The missing file is found before the engine is asked for anything, so not even the clear is
    // recorded.
    if (!c.workspaceFile) {
      EXPECT_TRUE(engine->calls.empty());
    }
  }
}

// An engine that answers for its dispatch interface once only, so that it cannot be
// registered in the interface table after the connection has taken it.
class EngineRefusingTheTable : public FakeWorkspaceEngine {
 public:
  com::HRESULT QueryInterface(const com::IID& iid, void** out) override {
    // Only requests for IDispatch are counted. The first passes on to the base class; from the
    // second on the answer is E_NOINTERFACE with the out pointer cleared, as COM asks of a failed
    // query.
    if (iid == com::IID_IDispatch && ++dispatchQueries > 1) {
      *out = nullptr;
      return com::E_NOINTERFACE;
    }
    return FakeWorkspaceEngine::QueryInterface(iid, out);
  }
  int dispatchQueries = 0;
};

TEST_F(ServerTest, AFailedRegistrationInTheInterfaceTableFailsTheCreationAtOnce) {
  published.reset();  // the scripted engine steps aside for the refusing one
  auto refusing = com::MakeObject<EngineRefusingTheTable>();
  {
    // The cast reaches the dispatch interface without QueryInterface, so it does not use up the
    // one answer the engine gives. The publication ends with this block.
    FakeWorkspaceEngine::Publication mine(static_cast<com::IDispatch*>(refusing.get()));
    // The table is shared by the whole process, so the test compares its size before and after and
    // does not expect it to be empty.
    const std::size_t before = com::GlobalInterfaceTable::Instance().size();
    com::ComPtr<com::IUnknown> made;
    EXPECT_EQ(com::ClassRegistry::Instance().CreateInstance(kEngineProgId, made), com::E_UNEXPECTED);
    EXPECT_FALSE(made);
    EXPECT_TRUE(refusing->calls.empty());  // no workspace was loaded through it
    EXPECT_EQ(com::GlobalInterfaceTable::Instance().size(), before);
  }
}

// The two calls are made ten times as a pool would make them; the object offers itself for reuse
// the first nine times and refuses on the tenth.
TEST_F(ServerTest, PoolingServesNineActivationsAndResetsTheWorkspaceBetween) {
  IObjectControl* control = nullptr;
  ASSERT_EQ(chart->QueryInterface(IObjectControl::iid, reinterpret_cast<void**>(&control)), com::S_OK);
  // QueryInterface has already counted this reference. Adopt takes it over without adding another,
  // so the raw pointer stays valid to the end of the test and is released once.
  auto release = com::ComPtr<IObjectControl>::Adopt(control);
  std::vector<bool> answers;
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(control->Activate(), com::S_OK);
    answers.push_back(control->CanBePooled());
  }
  EXPECT_EQ(answers, std::vector<bool>({true, true, true, true, true, true, true, true, true, false}));
  EXPECT_TRUE(engine->calls.empty());  // Activate does nothing

  engine->Fail("Reset", com::E_FAIL, "reset failed");  // a failing step stops none of the rest
  control->Deactivate();
  // All three steps are recorded although the first one failed, so a failed Reset still leaves
  // chInit and Init to run.
  ASSERT_EQ(engine->calls.size(), 3u);
  EXPECT_EQ(engine->calls[0].kind + " " + engine->calls[0].name, "SysCommand Reset");
  EXPECT_EQ(engine->calls[1].kind + " " + engine->calls[1].name, "Call0 chInit");
  EXPECT_EQ(engine->calls[2].kind + " " + engine->calls[2].name, "Call0 Init");
}

// Full stops and white space are trimmed from the end together, however they are mixed: "bad
// value. . \t" becomes "bad value". When the engine gives no text, the description is the system's
// wording for the code, or "OLE error" with the code in hex where there is none.
TEST_F(ServerTest, EngineFailuresKeepTheirHresultWithTheDescriptionTrimmed) {
  struct Case {
    com::HRESULT hr;
    std::string engineText;
    std::string expected;
  };
  const Case cases[] = {
      {com::MakeHResult(0x80040201), "DOMAIN ERROR.\r\n", "DOMAIN ERROR"},
      {com::MakeHResult(0x80040202), "bad value. . \t", "bad value"},
      {com::E_OUTOFMEMORY, "", "Out of memory"},
      {com::MakeHResult(0x80040123), "", "OLE error 80040123"},
  };
  for (const Case& c : cases) {
    engine->Fail("chBar", c.hr, c.engineText);
    std::string description;
    EXPECT_EQ(FailureOf([&] { com::Call(chart, "Barchart", 1); }, &description), c.hr);
    EXPECT_EQ(description, c.expected);
    auto info = com::TakeErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->source, "plotara.engine");
  }
  // A failure of the server's own (an array that cannot be built) is E_UNEXPECTED.
  EXPECT_EQ(FailureOf([&] { com::Put(chart, "ArrowStyle", Vec({Variant("x")})); }), com::E_UNEXPECTED);
}

// What a failing member leaves where its result goes, a text or a VARIANT one: nothing,
// whatever the caller's variable held.
TEST_F(ServerTest, AFailingMemberLeavesNoResult) {
  struct Case {
    const char* member;
    const char* function;
  };
  // Version stands for the members that return a text and GetValue for those that return a
  // VARIANT.
  for (const Case& c : {Case{"Version", "chVersion"}, Case{"GetValue", "chGetValue"}}) {
    engine->Fail(c.function, com::E_FAIL, "DOMAIN ERROR");
    com::DISPID id = 0;
    ASSERT_EQ(chart->GetIDsOfNames(c.member, id), com::S_OK);
    std::vector<Variant> args;
    // GetValue takes a key and Version takes nothing; the right number of arguments lets the call
    // get as far as the scripted failure.
    if (std::string(c.member) == "GetValue") args.emplace_back(std::string("k"));
    // The result starts out filled, so a member that merely left it alone would fail the check.
    // Invoke is called directly to let the test own this variable.
    Variant result(std::string("held before"));
    com::ExcepInfo excep;
    EXPECT_TRUE(com::Failed(chart->Invoke(id, com::DISPATCH_METHOD, args, &result, &excep))) << c.member;
    EXPECT_TRUE(result.IsEmpty()) << c.member;
  }
}

TEST_F(ServerTest, TheObjectSaysItLeavesErrorInformation) {
  auto support = com::ComPtr<com::IDispatch>(chart).As<com::ISupportErrorInfo>();
  ASSERT_TRUE(support);
  // S_OK is due for the object's own two interfaces and S_FALSE for one it does not report errors
  // on.
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_Iengine), com::S_OK);
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IObjectControl::iid), com::S_OK);
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(com::IID_IEnumVARIANT), com::S_FALSE);
}

// The order of the table and the dispatch numbers are separate rules: ArrowStyle stands first, yet
// number 1 belongs to MarginLeft. Clients may hold either, so a new member must disturb neither.
TEST_F(ServerTest, TheMembersStandInTheInterfacesOrderWithTheirDispatchNumbers) {
  const auto& members = Chart().Table().members();
  ASSERT_FALSE(members.empty());
  EXPECT_EQ(members.front().name, "ArrowStyle");
  EXPECT_EQ(members.back().name, "HeadingNudge");
  // A slot is one callable entry: a property that can be read and written counts twice, a method
  // once.
  std::size_t slots = 0;
  for (const auto& m : members)
    slots += (m.method.thunk ? 1 : 0) + (m.get.thunk ? 1 : 0) + (m.put.thunk ? 1 : 0);
  EXPECT_EQ(slots, 359u);
  struct Case {
    const char* name;
    com::DISPID id;
  };
  for (const Case& c : {Case{"MarginLeft", 1}, Case{"Bitmap", 12}, Case{"LastError", 60}, Case{"RenderPNG", 91},
                        Case{"Barchart", 126}, Case{"Radii", 189}, Case{"Version", 212}, Case{"HeadingNudge", 214}})
    EXPECT_EQ(com::DispIdOf(chart.get(), c.name), c.id) << c.name;
}

TEST_F(ServerTest, TwoThreadsReachTheEngineEachThroughAReferenceOfItsOwn) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) com::Call(chart, "Barchart", i);
    });
  for (auto& t : threads) t.join();
  // Two threads of 200 calls make 400, so a lost or doubled call shows. The count is read after
  // both joins, when no call is still on its way.
  EXPECT_EQ(engine->CallCount(), 400u);
}

// A one by one by n array, the smallest with three dimensions; the items need no reordering, since
// only the last index varies. The size is read before the items are moved.
Variant Array3(std::vector<Variant> items) {
  com::SafeArray a(com::VT_VARIANT, {{0, 1}, {0, 1}, {0, static_cast<std::uint32_t>(items.size())}});
  a.items() = std::move(items);
  return Variant(std::move(a));
}

// Numbers, texts and booleans pass; objects, empty values and unsigned 16-bit integers become
// Null. Arrays are cleaned element by element, nested ones too. Three dimensions are still
// accepted, while an array of four becomes Null as a whole.
TEST(ArgumentShapesTest, CleaningKeepsTheWorkspacesKindsAndNullsTheRest) {
  Variant target(7.5);
  // Keeps the object alive while the table holds an interface pointer to it.
  com::ComPtr<FakeWorkspaceEngine> object = com::MakeObject<FakeWorkspaceEngine>();
  struct Case {
    Variant in;
    std::string out;
  };
  const Case cases[] = {
      {Vec({Variant(static_cast<com::IDispatch*>(object.get())), Variant(), Variant(2.0)}), "V[0..2](Null,Null,5:2)"},
      {Variant(std::uint16_t{3}), "Null"},
      {Variant(), "Null"},
      {Variant("text"), "8:text"},
      {Variant(true), "11:True"},
      {Variant::ByRef(target), "5:7.5"},
      {Vec({Vec({Variant(), Variant(std::int32_t{1})})}), "V[0..0](V[0..1](Null,3:1))"},
      {Array3({Variant(), Variant(1.0)}), "V[3 dims]"},
      {Variant(com::SafeArray(com::VT_VARIANT, {{0, 1}, {0, 1}, {0, 1}, {0, 1}})), "Null"},
  };
  for (const Case& c : cases) EXPECT_EQ(Shape(CleanArgument(c.in)), c.out) << c.out;
  // The three-dimensional array's elements are cleaned too.
  const Variant cleaned = CleanArgument(Array3({Variant(), Variant(1.0)}));
  // Shape prints only the number of dimensions for such an array, so the element is looked at
  // directly.
  EXPECT_TRUE(cleaned.RawArray()->items()[0].IsNull());
  // An element that refers to a number goes as a copy of the number, not as the reference.
  const Variant copied = CleanArgument(Vec({Variant::ByRef(target), Variant(std::int32_t{2})}));
  EXPECT_EQ(Shape(copied), "V[0..1](5:7.5,3:2)");
  EXPECT_FALSE(copied.RawArray()->items()[0].IsByRef());
  // The type must be exactly VT_R8, without the by-reference flag, so the array no longer depends
  // on the caller's variable.
  EXPECT_EQ(copied.RawArray()->items()[0].vt(), com::VT_R8);
}

// A single value becomes an array of one with bounds 0..0, while an array keeps its lower bound,
// so 1..3 stays 1..3 and an empty one reads 1..0. Text that is no number and an array of two
// dimensions both throw.
TEST(ArgumentShapesTest, TheArrayCoercionKeepsTheFirstDimensionsBounds) {
  struct Case {
    Variant in;
    com::VARTYPE type;
    std::string out;  // empty: fails
  };
  com::SafeArray twoDims(com::VT_VARIANT, {{0, 2}, {0, 2}});
  const Case cases[] = {
      {Variant(std::int32_t{3}), com::VT_R8, "R8[0..0](3)"},
      {Vec({Variant(1), Variant(2), Variant(3)}, 1), com::VT_R8, "R8[1..3](1,2,3)"},
      {Vec({Variant(1), Variant(2.5)}), com::VT_BSTR, "S[0..1](1,2.5)"},
      {Vec({Variant(1), Variant("x")}), com::VT_VARIANT, "V[0..1](3:1,8:x)"},
      {Vec({}, 1), com::VT_R8, "R8[1..0]()"},
      {Vec({Variant("x")}), com::VT_R8, ""},
      {Variant(std::move(twoDims)), com::VT_R8, ""},
  };
  for (const Case& c : cases) {
    if (c.out.empty()) EXPECT_THROW(CoerceArray(c.in, c.type), com::ComError);
    else EXPECT_EQ(Shape(CoerceArray(c.in, c.type)), c.out);
  }
}

}  // namespace
}  // namespace plotara::server::test
