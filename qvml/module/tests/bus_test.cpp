// The event bus: delivery in load order, cancelling, one named module, payloads, lower-cased
// keys, nesting with the previous current event restored, refusal of re-entrant same-key
// firing, trace lines; and the loader's mapping of host broadcasts to bus events.
#include <gtest/gtest.h>

#include "TestEnv.h"
#include "com/late.h"
#include "qvml/Loader.h"
#include "testing/slot_order.h"

namespace qvmltest {
namespace {

// Runs the bus against fake listener modules and checks which were reached, in what order and with
// which event. Listen adds a module to the host, and Fire passes key, data and module name to the
// bus. A module that is reached gets "/qvml-event", looks up the bus's current event and appends
// "name:key" to `seen`. Side effects are read back from the fake shell: traces, reports and the
// switching of screen updates. Listeners have to be added before the firing they are meant to see.
// The later tests enter through the loader, whose Execute turns host broadcasts into firings.
class BusTest : public LoaderTest {
 protected:
  // A module `name` whose Execute runs `f` for "/qvml-event" and records that it saw the key.
  com::ComPtr<fake::Listener> Listen(const std::string& name, std::function<void(qvml::Event&)> f = {}) {
    auto l = com::MakeObject<fake::Listener>();
    // `name` and `f` are captured by value because the callback outlives this call. It also holds
    // `this`, so it must not run once the fixture is gone.
    l->onExecute = [this, name, f](const std::string& path) {
      if (path != "/qvml-event") return;
      // The path check above limits this lookup to bus deliveries, where an event is current; the
      // pointer is used without a test.
      qvml::Event* e = Bus().Current();
      seen.push_back(name + ":" + e->key);
      // Runs after the recording, so a listener that cancels or raises still appears in `seen`.
      if (f) f(*e);
    };
    app->modules->Add(name, com::ComPtr<com::IUnknown>(static_cast<com::Object*>(l.get())));
    return l;
  }
  // Left-out arguments reach the bus as Missing, not as empty text; a missing module means every
  // module and is traced as "Module=*".
  bool Fire(const com::Variant& key, const com::Variant& data = com::Variant::Missing(),
            const com::Variant& module = com::Variant::Missing()) {
    return Bus().FireEvent(key, data, module);
  }

  // Grows over all firings of a test; clear it between firings that are compared separately.
  std::vector<std::string> seen;
};

TEST_F(BusTest, DeliversInLoadOrderWithALowerCaseKeyAndTracesTheKeyAsWritten) {
  Listen("a");
  Listen("b");
  EXPECT_TRUE(Fire("Widgets-Load"));
  EXPECT_EQ(seen, (std::vector<std::string>{"a:widgets-load", "b:widgets-load"}));
  EXPECT_EQ(app->shell->TraceLines("LOADER"), (std::vector<std::string>{"Event Fired: Key=Widgets-Load, Module=*"}));
  // Two listeners but one false/true pair: updates are switched once per firing, not per listener.
  EXPECT_EQ(app->shell->allowUpdates, (std::vector<bool>{false, true}));
  EXPECT_TRUE(Bus().CurrentEvent().IsNothing());
}

TEST_F(BusTest, ACancellingListenerStopsTheDeliveryAndTheResultIsFalse) {
  Listen("a");
  Listen("b", [](qvml::Event& e) { e.cancel = true; });
  Listen("c");
  EXPECT_FALSE(Fire("donor-save"));
  // "b" is listed because it recorded itself before cancelling; "c" was never run.
  EXPECT_EQ(seen, (std::vector<std::string>{"a:donor-save", "b:donor-save"}));
}

TEST_F(BusTest, ANamedModuleAloneReceivesTheEvent) {
  Listen("a");
  Listen("b");
  EXPECT_TRUE(Fire("reports-load", com::Variant::Missing(), "b"));
  EXPECT_EQ(seen, (std::vector<std::string>{"b:reports-load"}));
  // The host is given the full address with the module's name in it, while the listener's callback
  // sees only "/qvml-event".
  EXPECT_EQ(app->executed.back(), "quorvane://b/qvml-event");
  EXPECT_EQ(app->shell->TraceLines("LOADER").back(), "Event Fired: Key=reports-load, Module=b");
  // True means that nobody cancelled, not that somebody received the event.
  EXPECT_TRUE(Fire("reports-load", com::Variant::Missing(), "nobody"));  // an unknown module gets nothing
}

TEST_F(BusTest, PayloadsArriveAsObjectsOrAsValueWrappers) {
  com::Variant data;
  // `data` is overwritten by each firing, so the checks below each look at the latest payload.
  Listen("a", [&](qvml::Event& e) { data = e.Data(); });
  Fire("k1");
  // Without data the listener gets an object reference that is Nothing, not a Missing value.
  EXPECT_TRUE(data.IsNothing());
  Fire("k2", "some text");
  EXPECT_EQ(com::Get(data, "Value").ToString(), "some text");
  auto payload = com::MakeObject<qvml::Value>();
  Fire("k3", com::Variant(payload));
  // Compares object identity: a payload that is already an object is handed on itself and not
  // wrapped a second time.
  EXPECT_EQ(com::DispatchOf(data), static_cast<com::IDispatch*>(payload.get()));
}

TEST_F(BusTest, PayloadObjectsAnswerLateBoundCallers) {
  auto event = com::MakeObject<qvml::Event>();
  auto value = com::MakeObject<qvml::Value>();
  const com::Variant e(event), v(value);
  com::PutRef(e, "Data", v);
  com::Put(e, "Cancel", true);
  com::Put(v, "Value", "text");
  EXPECT_EQ(com::DispatchOf(com::Get(e, "Data")), com::DispatchOf(v));
  // Written by name through late binding and read from the C++ field, which shows that both reach
  // the same storage.
  EXPECT_TRUE(event->cancel);
  EXPECT_EQ(com::Get(com::Get(e, "Data"), "Value").ToString(), "text");
  auto data = com::MakeObject<qvml::ExecuteData>();
  com::Put(com::Variant(data), "Url", "pageload");
  EXPECT_EQ(data->url, "pageload");
  EXPECT_TRUE(com::Get(com::Variant(data), "QueryString").IsNothing());
  // Each payload object has exactly its members, in slot order.
  testing_support::ExpectOnlyMembers(event->Table(), "Key Data Cancel");
  testing_support::ExpectOnlyMembers(value->Table(), "Value");
  testing_support::ExpectOnlyMembers(data->Table(), "Url QueryString");
}

TEST_F(BusTest, NestedEventsRestoreTheOuterEventAndTheSameKeyIsRefused) {
  std::vector<std::string> during;
  // Starts as true so that the check below passes only if the inner firing ran and returned false.
  bool nestedSame = true;
  Listen("a", [&](qvml::Event& e) {
    // "second-key" is delivered to this listener too. Without the return it would fire again from
    // there, adding refusals to `reports` and an entry to `during`.
    if (e.key != "reports-categories") return;
    nestedSame = Fire("REPORTS-CATEGORIES");
    Fire("second-key");
    during.push_back(Bus().Current()->key);
  });
  Listen("b", [&](qvml::Event& e) { during.push_back(e.key); });
  EXPECT_TRUE(Fire("reports-categories"));
  EXPECT_FALSE(nestedSame);
  ASSERT_EQ(app->shell->reports.size(), 1u);
  // The key is compared without regard to case, but the message quotes it as the refused caller
  // wrote it.
  EXPECT_EQ(app->shell->reports[0].message,
            "The event 'REPORTS-CATEGORIES' is currently being fired. This event cannot be fired.");
  EXPECT_EQ(app->shell->reports[0].code, 1717);
  // "b" sees second-key first, nested inside "a"; then "a" finds the outer event current again;
  // last "b" receives the outer event itself.
  EXPECT_EQ(during, (std::vector<std::string>{"second-key", "reports-categories", "reports-categories"}));
  EXPECT_TRUE(Bus().CurrentEvent().IsNothing());
}

TEST_F(BusTest, ARefusalThatTheShellTurnsIntoAnErrorReachesTheCaller) {
  app->shell->reportsFail = true;
  std::string failure;
  // The error is caught inside the listener, at the inner Fire, so it does not end the outer
  // delivery.
  Listen("a", [&](qvml::Event&) {
    try {
      Fire("same");
    } catch (const com::ComError& e) {
      failure = e.description();
    }
  });
  Fire("same");
  EXPECT_EQ(failure, "The event 'same' is currently being fired. This event cannot be fired.");
  EXPECT_EQ(app->shell->allowUpdates.back(), true);
}

TEST_F(BusTest, AFailingListenerEndsTheDeliveryButNotTheCaller) {
  Listen("a", [](qvml::Event&) { com::Raise(5, "a", "listener failed"); });
  Listen("b");
  // A failure is not a cancel, so the result stays true although "b" was never reached.
  EXPECT_TRUE(Fire("donor-load"));
  EXPECT_TRUE(seen == std::vector<std::string>{"a:donor-load"});
  EXPECT_TRUE(Bus().CurrentEvent().IsNothing());
  // The failure is not traced: the fired line is the delivery's only trace.
  EXPECT_EQ(app->shell->TraceLines("LOADER"), (std::vector<std::string>{"Event Fired: Key=donor-load, Module=*"}));
  EXPECT_EQ(app->shell->allowUpdates.back(), true);
}

TEST_F(BusTest, ExecuteEventsLeaveNoTraceAndTaskMenuItemsTraceTheirItem) {
  Fire("application-execute");
  Fire("application-taskmenu-item", "Add donor");
  // The whole list is compared: the first firing added nothing, and the second carries its payload
  // text after "item=".
  EXPECT_EQ(app->shell->TraceLines("LOADER"),
            (std::vector<std::string>{"Event Fired: Key=application-taskmenu-item, Module=*, item=Add donor"}));
}

TEST_F(BusTest, TheLoaderTurnsHostBroadcastsIntoApplicationEvents) {
  Listen("a");
  struct Case {
    const char* broadcast;
    bool signedIn;
    const char* expected;  // "" when nothing is fired
  } cases[] = {
      {"pageload", false, ""},
      {"pageload", true, "a:application-pageload"},
      {"PageInit", true, "a:application-pageinit"},
      {"pageupdate", true, "a:application-pageupdate"},
      {"modules-initialized", false, "a:application-modules-initialized"},
      {"contexthelp", false, "a:application-contexthelp"},
      {"toolbar", false, "a:application-toolbar"},
      {"taskmenu", false, "a:application-taskmenu"},
      {"timer", true, ""},
      {"/qvml-event", true, ""},
  };
  // A signed-out "pageload" fires nothing, while "toolbar" or "taskmenu" fire without a sign-in.
  // "PageInit" shows that the broadcast's case is dropped, and "/qvml-event" that the bus's own
  // path is not turned into another event.
  for (const Case& c : cases) {
    seen.clear();
    app->security->signedIn = c.signedIn;
    // The loader answers S_OK even for a broadcast that fires nothing.
    EXPECT_EQ(loader->Execute(c.broadcast, nullptr), com::S_OK);
    // An empty expectation has to become an empty list, not a list holding one empty text.
    EXPECT_EQ(seen, c.expected[0] ? std::vector<std::string>{c.expected} : std::vector<std::string>{}) << c.broadcast;
  }
}

TEST_F(BusTest, ATaskMenuItemWithoutIdFiresItsTitle) {
  com::Variant payload;
  Listen("a", [&](qvml::Event& e) { payload = com::Get(e.Data(), "Value"); });
  (*app->shell->currentItem)["Id"] = "";
  (*app->shell->currentItem)["Title"] = "Add a donor";
  loader->Execute("taskmenu-item", nullptr);
  EXPECT_EQ(payload.ToString(), "Add a donor");
}

TEST_F(BusTest, TheLoaderRegistersTheAddinsRightWhenTheZonesLoad) {
  auto zone = com::MakeObject<fake::Recorder>();
  auto operations = com::MakeObject<fake::Recorder>();
  // The fakes form the chain the loader walks: Zones.Add returns the zone, its Operations returns
  // the recorder, and that one's Add is checked last.
  zone->answer["Operations"] = [&](std::span<com::Variant>) { return com::Variant(operations); };
  app->security->zones->answer["Add"] = [&](std::span<com::Variant>) { return com::Variant(zone); };
  Fire("security-zones-load");
  EXPECT_EQ(app->security->zones->calls, (std::vector<std::string>{"Add(System, system, 90)"}));
  ASSERT_EQ(operations->calls.size(), 1u);
  EXPECT_EQ(operations->calls[0], "Add(Install and manage add-ins, addins, 4, True)");
}

TEST_F(BusTest, ZonesThatCannotTakeTheRightDoNotStopTheEvent) {
  app->security->zones->answer["Add"] = [](std::span<com::Variant>) -> com::Variant {
    // Raised from inside the loader's own handling of the event; the loader turns the text into a
    // trace line and the delivery goes on to "after".
    com::Raise(438, "Zones", "Object doesn't support this property or method");
  };
  Listen("after");
  EXPECT_TRUE(Fire("security-zones-load"));
  EXPECT_EQ(seen, std::vector<std::string>{"after:security-zones-load"});
  EXPECT_EQ(app->shell->TraceLines("LOADER").back(),
            "The add-ins operation could not be registered: Object doesn't support this property or method");
}

TEST_F(BusTest, LoaderContractMembers) {
  std::string name;
  EXPECT_EQ(loader->Load(name), com::S_OK);
  EXPECT_EQ(name, "loader");
  // Starts as true, so the check below shows that Navigate itself writes the flag.
  bool save = true;
  loader->Navigate("/anything", save);
  EXPECT_FALSE(save);
  com::ComPtr<com::IDispatch> s1, s2;
  loader->Services(s1);
  loader->Services(s2);
  // Both calls must hand out the same object, not a new one each time.
  EXPECT_EQ(s1.get(), s2.get());
}

}  // namespace
}  // namespace qvmltest
