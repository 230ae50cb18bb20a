// The class extender: extensions by ProgID or CLSID, reached as members of their keys, told
// of their parent through a wrapper, given events; and what happens when the parent goes.
#include <gtest/gtest.h>

#include "ClassExtender.h"
#include "com/error.h"
#include "com/late.h"
#include "fixture.h"

namespace qvapui::test {
namespace {

using com::Variant;

// The parent: a business object with a member the extensions call through the wrapper.
class Donor final : public com::Object {
 public:
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<Donor>("Donor").Get("Name", &Donor::Name).Done();
    return table;
  }
  std::string Name() { return "Ada"; }
};

// An extension with every hook; counts what reached it.
class FullExtension final : public com::Object {
 public:
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<FullExtension>("FullExtension")
        .Method("OnNew", &FullExtension::OnNew)
        .Method("OnInvoke", &FullExtension::OnInvoke)
        .Method("OnChange", &FullExtension::OnChange)
        .Method("ParentName", &FullExtension::ParentName)
        .Done();
    return table;
  }
  void OnNew(const Variant& parent) { parent_ = parent; }
  void OnInvoke() { ++invokes; }
  void OnChange(const Variant& data) {
    ++changes;
    // With data: by reference, so the caller sees what the extension leaves.
    if (!data.IsMissing()) const_cast<Variant&>(data).Deref() = data.ToInt32() + 1;
  }
  Variant ParentName() { return com::Get(parent_, "Name"); }
  Variant parent_;
  int invokes = 0, changes = 0;
};

// No hooks at all.
class PlainExtension final : public com::Object {
 public:
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<PlainExtension>("PlainExtension")
        .Get("Kind", &PlainExtension::Kind).Done();
    return table;
  }
  std::string Kind() { return "plain"; }
};

class FailingExtension final : public com::Object {
 public:
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<FailingExtension>("FailingExtension")
        .Method("OnNew", &FailingExtension::OnNew).Done();
    return table;
  }
  std::string_view ErrorSource() const override { return "Test.Failing"; }
  void OnNew(const Variant&) { throw com::ComError::FromNumber(1000, "Test.Failing", "not today"); }
};

// An event member whose name is long: "On" and 1021 characters, then one more.
const std::string kLongEvent = std::string(1021, 'e');

// Counts the events that reach it; its OnChange fails when told to.
class EventExtension final : public com::Object {
 public:
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<EventExtension>("EventExtension")
        .Method("OnChange", &EventExtension::OnChange)
        .Method("On" + kLongEvent, &EventExtension::OnLong)
        .Done();
    return table;
  }
  std::string_view ErrorSource() const override { return "Test.Events"; }
  void OnChange() {
    ++changes;
    if (fail) throw com::ComError::FromNumber(1001, "Test.Events", "no change");
  }
  void OnLong() { ++longs; }
  bool fail = false;
  int changes = 0, longs = 0;
};

// Its OnInvoke fails.
class InvokeFailingExtension final : public com::Object {
 public:
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<InvokeFailingExtension>("InvokeFailingExtension")
        .Method("OnInvoke", &InvokeFailingExtension::OnInvoke).Done();
    return table;
  }
  std::string_view ErrorSource() const override { return "Test.Invoke"; }
  void OnInvoke() {
    ++invokes;
    throw com::ComError::FromNumber(1002, "Test.Invoke", "not yet");
  }
  int invokes = 0;
};

class ClassExtenderTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    auto& r = com::ClassRegistry::Instance();
    r.RegisterClass<FullExtension>("Test.FullExtension.1", com::MakeGuid("1D2E3F40-0000-4000-8000-000000000001"));
    r.RegisterClass<PlainExtension>("Test.PlainExtension.1", com::MakeGuid("1D2E3F40-0000-4000-8000-000000000002"));
    r.RegisterClass<FailingExtension>("Test.FailingExtension.1", com::MakeGuid("1D2E3F40-0000-4000-8000-000000000003"));
    r.RegisterClass<InvokeFailingExtension>("Test.InvokeFailingExtension.1",
                                            com::MakeGuid("1D2E3F40-0000-4000-8000-000000000005"));
    r.RegisterClass<EventExtension>("Test.EventExtension.1", com::MakeGuid("1D2E3F40-0000-4000-8000-000000000004"));
    extender = com::ClassRegistry::Instance().CreateObject("Quorvane.ClassExtender.1");
    com::PutRef(extender, "Parent", donor);
  }
  com::ComPtr<Donor> donor = com::MakeObject<Donor>();
  com::ComPtr<com::IDispatch> extender;
};

TEST_F(ClassExtenderTest, ExtensionsAreMembersOfTheirKeys) {
  com::Call(extender, "AddExtension", "Gifts", "test.fullextension.1");
  com::Call(extender, "AddExtension", "Plain", "{1D2E3F40-0000-4000-8000-000000000002}");  // by CLSID
  com::Call(extender, "AddExtension", "Gifts", "Test.PlainExtension.1");  // the first stays

  com::DISPID gifts = 0, again = 0, plain = 0, parent = 0;
  ASSERT_EQ(extender->GetIDsOfNames("Gifts", gifts), com::S_OK);
  ASSERT_EQ(extender->GetIDsOfNames("Gifts", again), com::S_OK);
  ASSERT_EQ(extender->GetIDsOfNames("Plain", plain), com::S_OK);
  // Ids come from a table, one per key.
  EXPECT_EQ(gifts, again);
  EXPECT_GE(gifts, ClassExtender::kFirstExtensionId);
  EXPECT_NE(gifts, plain);
  // A key that is also a member name gives the member.
  com::Call(extender, "AddExtension", "Parent", "Test.PlainExtension.1");
  ASSERT_EQ(extender->GetIDsOfNames("Parent", parent), com::S_OK);
  EXPECT_EQ(parent, 2);
  // Keys compare with case.
  com::DISPID none = 7;
  EXPECT_EQ(extender->GetIDsOfNames("gifts", none), com::DISP_E_UNKNOWNNAME);
  EXPECT_EQ(none, 0);

  Variant ext = com::Get(extender, "Gifts");
  auto* full = static_cast<FullExtension*>(ext.RawDispatch());
  EXPECT_EQ(full->invokes, 1);  // once, however often the key is resolved
  EXPECT_EQ(com::Call(ext, "ParentName").ToString(), "Ada");  // through the wrapper
  EXPECT_EQ(com::Get(com::Get(extender, "Plain"), "Kind").ToString(), "plain");

  // Events: without data no argument; with data by reference; extensions without it skipped.
  com::Call(extender, "FireEvent", "Change");
  EXPECT_EQ(full->changes, 1);
  Variant data = 41;
  com::Call(extender, "FireEvent", "Change", com::Ref(data));
  EXPECT_EQ(full->changes, 2);
  EXPECT_EQ(data.ToInt32(), 42);
  com::Call(extender, "FireEvent", "Nothing");
}

TEST_F(ClassExtenderTest, FailuresAreReportedAndAddNothing) {
  struct Case {
    const char* progId;
    const char* description;
  };
  const Case cases[] = {
      {"Test.NoSuchClass", "Could not create extension class 'Test.NoSuchClass'. Extension will be ignored."},
      {"Test.FailingExtension.1",
       "Failed calling 'OnNew(Parent)' event in extension class 'Test.FailingExtension.1'. Error=not today, "
       "Source=Test.Failing, Code=0x3e8. Extension class will be ignored."},
  };
  for (const Case& c : cases) {
    try {
      com::Call(extender, "AddExtension", "K", c.progId);
      ADD_FAILURE() << c.progId;
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.description(), c.description);
      EXPECT_EQ(e.source(), "QUORVANE.ClassExtender.1");
    }
  }
  EXPECT_EQ(static_cast<ClassExtender*>(extender.get())->ExtensionCount(), 0u);
  EXPECT_THROW(com::Call(extender, "AddExtension", Variant::Missing(), "x"), com::ComError);
}

TEST_F(ClassExtenderTest, AFailingEventStopsTheWalkInKeyOrder) {
  for (const char* key : {"C", "A", "B"}) com::Call(extender, "AddExtension", key, "Test.EventExtension.1");
  auto event = [&](const char* key) {
    return static_cast<EventExtension*>(com::Get(extender, key).RawDispatch());
  };
  event("B")->fail = true;
  try {
    com::Call(extender, "FireEvent", "Change");
    ADD_FAILURE() << "the failing event went unreported";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.hr(), com::DISP_E_EXCEPTION);
    EXPECT_EQ(e.description(),
              "Failed calling 'OnChange()' event in extension class 'B'. Error=no change, Source=Test.Events, "
              "Code=0x3e9.");
    EXPECT_EQ(e.source(), "QUORVANE.ClassExtender.1");
  }
  // A before B was called; C, after the failing one, was not.
  EXPECT_EQ(event("A")->changes, 1);
  EXPECT_EQ(event("B")->changes, 1);
  EXPECT_EQ(event("C")->changes, 0);
}

TEST_F(ClassExtenderTest, AFailingOnInvokeIsReportedOnceAndNeverTriedAgain) {
  com::Call(extender, "AddExtension", "Late", "Test.InvokeFailingExtension.1");
  com::ClearErrorInfo();
  com::DISPID id = 7;
  EXPECT_EQ(extender->GetIDsOfNames("Late", id), com::DISP_E_EXCEPTION);
  EXPECT_EQ(id, 7);  // left as it was
  auto info = com::TakeErrorInfo();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->description,
            "Failed calling 'OnInvoke' event in extension class 'Late'. Error=not yet, Source=Test.Invoke, "
            "Code=0x3ea.");
  EXPECT_EQ(info->source, "QUORVANE.ClassExtender.1");
  // The second time the key resolves to the extension, OnInvoke not called again.
  Variant ext = com::Get(extender, "Late");
  EXPECT_EQ(static_cast<InvokeFailingExtension*>(ext.RawDispatch())->invokes, 1);
}

TEST_F(ClassExtenderTest, KeysGoInTheOrderOfTheirUtf16CodeUnits) {
  // U+FF01 has the lower UTF-8 bytes, U+1F600 (a surrogate pair) the lower UTF-16 units.
  const char* wide = "\uFF01";
  const char* pair = "\U0001F600";
  for (const char* key : {wide, pair}) com::Call(extender, "AddExtension", key, "Test.EventExtension.1");
  auto event = [&](const char* key) {
    return static_cast<EventExtension*>(com::Get(extender, key).RawDispatch());
  };
  event(pair)->fail = true;
  EXPECT_THROW(com::Call(extender, "FireEvent", "Change"), com::ComError);
  EXPECT_EQ(event(pair)->changes, 1);
  EXPECT_EQ(event(wide)->changes, 0);  // after the failing one
}

TEST_F(ClassExtenderTest, AnEventMemberNameIsCutTo1023Utf16Units) {
  com::Call(extender, "AddExtension", "E", "Test.EventExtension.1");
  auto* ext = static_cast<EventExtension*>(com::Get(extender, "E").RawDispatch());
  com::Call(extender, "FireEvent", kLongEvent);
  com::Call(extender, "FireEvent", kLongEvent + "tail");  // reaches the same member
  EXPECT_EQ(ext->longs, 2);
  com::Call(extender, "FireEvent", kLongEvent.substr(1));  // one short: another name
  EXPECT_EQ(ext->longs, 2);
  // A character beyond U+FFFF counts two units: the last one that does not fit goes whole.
  com::Call(extender, "FireEvent", kLongEvent + "\U0001F600");
  EXPECT_EQ(ext->longs, 3);
  com::Call(extender, "FireEvent", kLongEvent.substr(1) + "\U0001F600");
  EXPECT_EQ(ext->longs, 3);  // 1022 units and the pair: cut before the pair, a name no member has
}

// Each class answers its dual interface, and leaves error information for that one only.
TEST_F(ClassExtenderTest, EachClassLeavesErrorInformationForItsOwnInterface) {
  com::ComPtr<com::IDispatch> wrapper = com::ClassRegistry::Instance().CreateObject("Qvapui.Wrapper.1");
  struct Case {
    com::IDispatch* object;
    const com::IID& own;
    const com::IID& other;
  } cases[] = {{extender.get(), IID_IClassExtender, IID_IWrapper}, {wrapper.get(), IID_IWrapper, IID_IClassExtender}};
  for (const Case& c : cases) {
    void* p = nullptr;
    ASSERT_EQ(c.object->QueryInterface(c.own, &p), com::S_OK);
    auto dual = com::ComPtr<com::IDispatch>::Adopt(static_cast<com::IDispatch*>(p));
    EXPECT_EQ(dual.get(), c.object);
    EXPECT_EQ(c.object->QueryInterface(c.other, &p), com::E_NOINTERFACE);
    ASSERT_EQ(c.object->QueryInterface(com::IID_ISupportErrorInfo, &p), com::S_OK);
    auto* support = static_cast<com::ISupportErrorInfo*>(p);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(c.own), com::S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(c.other), com::S_FALSE);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(com::IID_IDispatch), com::S_FALSE);
    support->Release();
  }
}

TEST_F(ClassExtenderTest, ThePointersToTheParentFailCleanlyOnceItHasGone) {
  com::Call(extender, "AddExtension", "Gifts", "Test.FullExtension.1");
  Variant ext = com::Get(extender, "Gifts");
  auto* full = static_cast<FullExtension*>(ext.RawDispatch());
  auto* wrapper = static_cast<Wrapper*>(full->parent_.RawDispatch());
  ASSERT_NE(wrapper, nullptr);
  com::ComPtr<com::IDispatch> item;
  EXPECT_EQ(wrapper->GetItem(item), com::S_OK);
  EXPECT_EQ(wrapper->PutItem(donor.get()), com::E_UNEXPECTED);  // set once
  item = nullptr;

  // A new wrapper's item: the count the item has (the test's only), none of it the wrapper's.
  std::vector<std::string> lines;
  Wrapper::SetDebugSink([&](std::string_view line) { lines.emplace_back(line); });
  com::ComPtr<Wrapper> fresh = com::MakeObject<Wrapper>();
  EXPECT_EQ(fresh->PutItem(donor.get()), com::S_OK);
  EXPECT_EQ(fresh->PutItem(donor.get()), com::E_UNEXPECTED);
  Wrapper::SetDebugSink({});
  EXPECT_EQ(lines, std::vector<std::string>{"OBJECT RELEASED: 1"});

  // The parent goes (the wrapper and the extender never kept it).
  EXPECT_EQ(donor->RefCount(), 1u);
  donor = nullptr;
  EXPECT_EQ(wrapper->GetItem(item), com::E_UNEXPECTED);
  com::DISPID id = 0;
  EXPECT_EQ(wrapper->GetIDsOfNames("Name", id), com::E_UNEXPECTED);
  EXPECT_THROW(com::Call(ext, "ParentName"), com::ComError);
  EXPECT_TRUE(com::Get(extender, "Parent").IsNothing());
}

}  // namespace
}  // namespace qvapui::test
