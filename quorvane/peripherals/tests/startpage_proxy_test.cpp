// The start page's widgets as a table of member settings and outcomes, the widget
// collection's lookups, and the proxy settings' round trip through the registry.
#include <gtest/gtest.h>

#include "SettingsTestSupport.h"
#include "startup/GlobalObjects.h"
#include "peripherals/Peripherals.h"
#include "peripherals/Proxy.h"
#include "peripherals/StartPage.h"
#include "com/late.h"

namespace quorvane::testing {
namespace {

// The tests drive a widget through late-bound gets and puts by member name, as a script would, and
// call the page and the collection directly to read their result codes.
class StartPageWidgetTest : public SettingsFixture {};

TEST_F(StartPageWidgetTest, NewWidgetDefaults) {
  StartPage page;
  auto widget = page.NewWidget(com::Variant("donors.summary")).value;
  // The variant holds the widget as a plain IDispatch, so each read below goes through the
  // dispatch table and not through the C++ accessors.
  com::Variant w{com::ComPtr<com::IDispatch>(widget)};
  EXPECT_EQ(com::Get(w, "Id").ToString(), "donors.summary");
  EXPECT_EQ(com::Get(w, "ColumnSpan").ToInt32(), 1);
  EXPECT_EQ(com::Get(w, "Height").ToInt32(), 0);
  EXPECT_EQ(com::Get(w, "Style").ToInt32(), styleTitle | styleAutoHeight | styleBorder);
  // A variant Boolean holds true as -1, so reading Visible as a number gives -1 and not 1.
  EXPECT_EQ(com::Get(w, "Visible").ToInt32(), -1);
  EXPECT_EQ(com::Get(w, "DeferredContent").ToInt32(), 0);
  EXPECT_EQ(com::Get(w, "Title").ToString(), "");
  // A Null id is refused with a result code; no exception is thrown on this direct call.
  EXPECT_EQ(page.NewWidget(com::Variant::Null()).hr, com::E_POINTER);
  EXPECT_EQ(page.Widgets().value->Count(), 0);  // not added by itself
  EXPECT_EQ(page.Update().hr, com::S_OK);
}

TEST_F(StartPageWidgetTest, LayoutMembersAsATable) {
  // The error text is empty for accepted rows, so one comparison of the description covers both
  // outcomes.
  struct Case {
    const char* member;
    com::Variant value;
    bool accepted;
    const char* error;
  };
  // The refused values sit just outside the allowed ones: 0 and 5 around the span range 1 to 4,
  // and -2 next to the special value -1. Height refuses 0 although a new widget reports 0, so a
  // put cannot bring that default back.
  const Case cases[] = {
      {"ColumnSpan", com::Variant(0), false, "ColumnSpan must be between 1 and 4, or -1 for full span."},
      {"ColumnSpan", com::Variant(5), false, "ColumnSpan must be between 1 and 4, or -1 for full span."},
      {"ColumnSpan", com::Variant(-2), false, "ColumnSpan must be between 1 and 4, or -1 for full span."},
      {"ColumnSpan", com::Variant(-1), true, ""},
      {"ColumnSpan", com::Variant(4), true, ""},
      {"Height", com::Variant(0), false, "Height must be greater than 0"},
      {"Height", com::Variant(-5), false, "Height must be greater than 0"},
      {"Height", com::Variant(1), true, ""},
      {"Style", com::Variant(styleBorder), true, ""},
      {"Visible", com::Variant(std::int16_t{0}), true, ""},
      {"DeferredContent", com::Variant(std::int16_t{-1}), true, ""},
      {"Content", com::Variant("<b>Gifts</b>"), true, ""},
  };
  for (const Case& c : cases) {
    // A new page and widget for each row keep a value accepted in one row from becoming the
    // starting value of the next.
    StartPage page;
    com::Variant w{com::ComPtr<com::IDispatch>(page.NewWidget(com::Variant("w")).value)};
    const com::Variant before = com::Get(w, c.member);
    std::string description;
    // Outcome turns the error thrown by the put into a result code and a description, so a refused
    // row does not end the loop.
    const com::HRESULT hr = Outcome([&] { com::Put(w, c.member, c.value); }, &description);
    EXPECT_EQ(hr == com::S_OK, c.accepted) << c.member;
    EXPECT_EQ(description, c.error) << c.member;
    const com::Variant after = com::Get(w, c.member);
    // A refused put must leave the old value: ColumnSpan 0 fails and the member still reads 1. The
    // comparison is on text, so the variant types need not match.
    EXPECT_EQ(after.ToString(), (c.accepted ? c.value : before).ToString()) << c.member;
  }
}

TEST_F(StartPageWidgetTest, CollectionLookups) {
  StartPage page;
  auto& widgets = *page.Widgets().value;
  // A lookup in an empty collection is an error, not an empty result.
  EXPECT_EQ(widgets.Item(com::Variant("any")).hr, com::E_INVALIDARG);
  for (const char* id : {"Donors.Summary", "Gifts.Recent"})
    ASSERT_EQ(widgets.Add(com::Variant(com::ComPtr<com::IDispatch>(page.NewWidget(com::Variant(id)).value))).hr, com::S_OK);
  // Ids match without regard to case, and the widget keeps the spelling it was made with.
  EXPECT_EQ(widgets.Item(com::Variant("gifts.recent")).value->Id(), "Gifts.Recent");
  EXPECT_EQ(widgets.Item(com::Variant(1)).value->Id(), "Donors.Summary");
  // Numeric indexes start at 1, so with two widgets 3 is the first index past the end.
  EXPECT_EQ(widgets.Item(com::Variant(3)).hr, com::E_INVALIDARG);
  EXPECT_EQ(widgets.Item(com::Variant("none")).hr, com::E_INVALIDARG);
  // Remove counts from 1 as well, so 0 is out of range and removes nothing.
  EXPECT_EQ(widgets.Remove(0).hr, com::E_INVALIDARG);
  // A variant that holds no object gets a different code from a failed lookup.
  EXPECT_EQ(widgets.Add(com::Variant(7)).hr, com::E_UNEXPECTED);
  ASSERT_EQ(widgets.Remove(1).hr, com::S_OK);
  // Removing the first widget closes the gap: Gifts.Recent moves from index 2 to index 1.
  EXPECT_EQ(widgets.Item(com::Variant(1)).value->Id(), "Gifts.Recent");
  std::string order;
  for (const auto& m : widgets.Table().members()) order += std::string(m.name) + " ";
  EXPECT_EQ(order, "Count Add Remove Item _NewEnum ");  // the interface's slot order
}

class GlobalPeripheralsTest : public HostFixture {};

TEST_F(GlobalPeripheralsTest, TheApplicationAndTheShellHandThemOut) {
  // The globals must exist before Host().application is read; without them the late-bound gets
  // below have no object to work on.
  ASSERT_EQ(CreateGlobalObjects(), com::S_OK);
  com::Variant app(Host().application);
  for (const char* member : {"Notifications", "Messages", "Updates", "Proxy"})
    EXPECT_TRUE(com::Get(app, member).ToDispatch()) << member;
  EXPECT_FALSE(com::Get(app, "Online").ToBool());
  // The start page and its widgets are the process-wide ones.
  com::Variant widgets = com::Get(com::Get(com::Get(app, "Shell"), "StartPage"), "Widgets");
  // Comparing raw pointers proves it is the same object, not another collection that is also
  // empty.
  EXPECT_EQ(widgets.RawDispatch(), Host().startPageWidgets.get());
  EXPECT_EQ(com::Get(widgets, "Count").ToInt32(), 0);
  EXPECT_TRUE(com::Get(com::Get(app, "Messages"), "InBound").ToDispatch());
}

TEST_F(GlobalPeripheralsTest, FurtherInstancesComeFromTheClassRegistry) {
  // The classes have to be registered first, since CreateObject finds them by their registered
  // name.
  RegisterPeripheralClasses(com::ClassRegistry::Instance());
  auto widget = com::ClassRegistry::Instance().CreateObject("Quorvane.StartPageWidget.1");
  EXPECT_EQ(com::Get(widget, "ColumnSpan").ToInt32(), 1);
  // A messages object made this way has no queues until the host initialises it.
  auto messages = com::ClassRegistry::Instance().CreateObject("Quorvane.Messages.1");
  // A late-bound get reports failure by throwing ComError, while the direct calls in the other
  // tests return it in hr.
  EXPECT_THROW(com::Get(messages, "InBound"), com::ComError);
  EXPECT_TRUE(com::Call(messages, "NewMessage").ToDispatch());
}

class ProxyTest : public HostFixture {};

TEST_F(ProxyTest, SettingsRoundTripThroughTheRegistry) {
  auto proxy = com::MakeObject<Proxy>();
  // Settings that were never written read as empty text and false.
  EXPECT_EQ(proxy->Server().value, "");
  EXPECT_EQ(proxy->Port().value, "");
  EXPECT_EQ(proxy->Bypass().value, "");
  EXPECT_FALSE(proxy->UseProxySettings().value);
  ASSERT_EQ(proxy->SetServer("proxy.example.org").hr, com::S_OK);
  ASSERT_EQ(proxy->SetPort("80a").hr, com::S_OK);  // kept as text, not checked
  ASSERT_EQ(proxy->SetBypass("<local>;*.example.org").hr, com::S_OK);
  ASSERT_EQ(proxy->SetUseProxySettings(true).hr, com::S_OK);
  auto again = com::MakeObject<Proxy>();  // no state: a new object reads the same
  EXPECT_EQ(again->Server().value, "proxy.example.org");
  EXPECT_EQ(again->Port().value, "80a");
  EXPECT_EQ(again->Bypass().value, "<local>;*.example.org");
  EXPECT_TRUE(again->UseProxySettings().value);
  win::ScopedKey key;
  // Write access is needed because the loop below changes the stored flag behind the object's
  // back.
  ASSERT_EQ(win::RegOpenKeyEx(win::HKEY_CURRENT_USER, Proxy::kKey, 0, win::KEY_READ | win::KEY_WRITE, key.Out()),
            win::ERROR_SUCCESS);
  EXPECT_EQ(win::RegGetString(key.Get(), "QuorvaneUseProxy").value_or(""), "True");
  struct Case {
    const char* stored;
    bool use;
  } cases[] = {{"TRUE", true}, {"true", true}, {"1", false}, {"yes", false}, {"False", false}};
  // The same object answers differently after each registry write, so the flag is read again on
  // every call. Only the word true counts, in any case; "1" and "yes" mean off.
  for (const Case& c : cases) {
    win::RegSetString(key.Get(), "QuorvaneUseProxy", c.stored);
    EXPECT_EQ(again->UseProxySettings().value, c.use) << c.stored;
  }
  // The 4,096-byte limit counts code-page bytes and the terminator, not UTF-8 bytes.
  struct Length {
    std::string stored;
    bool kept;
  } lengths[] = {{std::string(4095, 'a'), true},
                 {std::string(4096, 'a'), false},
                 {[] { std::string s; for (int i = 0; i < 2100; ++i) s += "\u00e9"; return s; }(), true},
                 {"proxy-\u0142\u00f3d\u017a.example.org", true}};
  // With the terminator, 4,095 letters take exactly 4,096 bytes and fit, while 4,096 letters take
  // 4,097 and do not. The 2,100 accented letters are 4,200 bytes in UTF-8 but are kept, because
  // the code page needs one byte for each.
  for (const Length& l : lengths) {
    ASSERT_EQ(again->SetServer(l.stored).hr, com::S_OK);
    // Storing an over-long value still succeeds; the loss shows only on reading, which gives empty
    // text and not a shortened name.
    EXPECT_EQ(again->Server().value, l.kept ? l.stored : "") << l.stored.size() << " bytes";
  }
  // A key that went away makes every member fail.
  key.Reset();
  ASSERT_EQ(win::RegDeleteTree(win::HKEY_CURRENT_USER, Proxy::kKey), win::ERROR_SUCCESS);
  // A missing value reads as empty, but a missing key is a failure, and the setter below does not
  // create the key again.
  EXPECT_EQ(again->Server().hr, com::E_FAIL);
  EXPECT_EQ(again->SetPort("1").hr, com::E_FAIL);
  EXPECT_EQ(again->UseProxySettings().hr, com::E_FAIL);
}

}  // namespace
}  // namespace quorvane::testing
