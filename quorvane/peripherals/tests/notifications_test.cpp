// Notifications shown in the pop-up, kept when missed, counted and blinked in the tray icon,
// dismissed, and stored across restarts; the tray icon's menus and record.
#include <gtest/gtest.h>

#include "startup/Application.h"
#include "PeripheralsTestSupport.h"
#include "win/queue.h"
#include "win/window.h"

namespace quorvane::testing {
namespace {

// The pop-up component: records what it was asked to show and answers a scripted click.
struct PopupLog {
  std::vector<std::pair<std::string, bool>> shown;
  // click is what Show answers. fail makes it throw before anything is recorded.
  bool click = false, fail = false;
};
// The class registry creates the pop-up, so a test has no pointer to it; this one shared log links
// the two. It outlives a single test, which is why SetUp clears it.
PopupLog& Popups() {
  static PopupLog log;
  return log;
}

class PopupDouble : public com::Object {
 public:
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<PopupDouble>("PopupDouble").Method("Show", &PopupDouble::Show).Done();
    return table;
  }
  bool Show(const std::string& message, bool titled) {
    // Thrown ahead of the recording, so a pop-up that failed never appears in shown.
    if (Popups().fail) throw com::ComError(com::E_FAIL, "QUORVANE.Notification", "The pop-up could not be shown.");
    Popups().shown.emplace_back(message, titled);
    return Popups().click;
  }
};

class NotificationsTest : public PeripheralsFixture {
 protected:
  // The double must be registered before a notification is added, as Add creates the pop-up by
  // this name. Registering it anew for each test also replaces whatever class an earlier test left
  // under the name. Notifications are off after a start, so they are switched on last.
  void SetUp() override {
    PeripheralsFixture::SetUp();
    Popups() = PopupLog{};
    com::ClassRegistry::Instance().RegisterClass<PopupDouble>("QUORVANE.Notification.2",
                                                              com::MakeGuid("7B1D2E30-4C5F-4A6B-8D9E-0F1A2B3C4D01"));
    ASSERT_EQ(TheNotifications().SetEnabled(com::Variant(true)).hr, com::S_OK);
  }
  // Builds a notification, sets its three texts and returns Add's own code, so that callers can
  // also expect a failure. The setters are checked with EXPECT because ASSERT can only be used in
  // a function that returns void.
  com::HRESULT AddNew(const std::string& message, const std::string& title = "", const std::string& reference = "") {
    auto n = TheNotifications().NewNotification();
    EXPECT_EQ(n->SetMessage(com::Variant(message)).hr, com::S_OK);
    EXPECT_EQ(n->SetTitle(com::Variant(title)).hr, com::S_OK);
    EXPECT_EQ(n->SetReference(com::Variant(reference)).hr, com::S_OK);
    return TheNotifications().Add(com::Variant(com::ComPtr<com::IDispatch>(n))).hr;
  }
  // The taskbar's icon of the tray's hidden window, if shown.
  const win::NOTIFYICONDATA* Icon() const {
    // Icons are keyed by window and icon number, here 0. The pointer leads into the desktop's
    // table and goes stale once the icon is removed, so call this again after each change instead
    // of keeping it.
    auto it = Ui().trayIcons.find({Tray().Window(), 0});
    return it == Ui().trayIcons.end() ? nullptr : &it->second;
  }
};

TEST_F(NotificationsTest, MissedOnesAreKeptCountedInTheTipAndBlinked) {
  for (const char* m : {"one", "two", "three"}) ASSERT_EQ(AddNew(m, "Title"), com::S_OK);
  ASSERT_EQ(Popups().shown.size(), 3u);
  EXPECT_EQ(Popups().shown[0], (std::pair<std::string, bool>{"one", true}));
  EXPECT_EQ(TheNotifications().Count(), 3);
  ASSERT_NE(Icon(), nullptr);
  EXPECT_EQ(Icon()->szTip, "Benivo - 3 notification(s)");
  EXPECT_TRUE(Tray().Blinking());
  // Each tick shows the next picture: three of the first, one of the second.
  std::vector<int> pictures;
  for (int tick = 0; tick < 8; ++tick) {
    // The timer message is sent by hand, so the test waits for no real time. SendMessage returns
    // after the window has handled it, and the new picture can be read at once.
    win::SendMessage(Tray().Window(), win::WM_TIMER, NotifyIconWindow::kAnimationTimer, 0);
    pictures.push_back(Icon()->hIcon.id);
  }
  EXPECT_EQ(pictures, (std::vector<int>{206, 206, 206, 207, 206, 206, 206, 207}));
  // Stopping keeps the picture reached.
  ASSERT_EQ(Tray().Animate(false, 0).hr, com::S_OK);
  // A tick shows the picture of the current step and then moves on. Eight ticks are two full
  // rounds, so the animation stopped at step 0, whose picture is 206, although the last one shown
  // was 207. Ticks after the stop show that step again without moving.
  win::SendMessage(Tray().Window(), win::WM_TIMER, NotifyIconWindow::kAnimationTimer, 0);
  win::SendMessage(Tray().Window(), win::WM_TIMER, NotifyIconWindow::kAnimationTimer, 0);
  EXPECT_EQ(Icon()->hIcon.id, 206);
  EXPECT_FALSE(Tray().Animating());
}

TEST_F(NotificationsTest, DismissedOnesGoAndTheTrayHidesWhenNoneAreLeft) {
  ASSERT_EQ(AddNew("one"), com::S_OK);
  ASSERT_EQ(AddNew("two"), com::S_OK);
  std::string id = TheNotifications().Item(com::Variant(1)).value->Id();
  // The cast to unsigned char is needed because tolower is undefined for negative values. The
  // lowered identifier must still find the notification, in Item and in Dismiss.
  for (char& c : id) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(TheNotifications().Item(com::Variant(id)).value->Message(), "one");
  // Item takes a position counted from 1 or an identifier, so 0 is refused.
  EXPECT_EQ(TheNotifications().Item(com::Variant(0)).hr, com::E_INVALIDARG);
  EXPECT_EQ(TheNotifications().Dismiss(id).hr, com::S_OK);
  // The identifier is gone after the first call; dismissing it again is an error and not a silent
  // success.
  EXPECT_EQ(TheNotifications().Dismiss(id).hr, com::E_INVALIDARG);
  EXPECT_EQ(Icon()->szTip, "Benivo - 1 notification(s)");
  // Switching off hides the icon; on again shows the same list (it is not read in twice).
  ASSERT_EQ(TheNotifications().SetEnabled(com::Variant(false)).hr, com::S_OK);
  EXPECT_EQ(Icon(), nullptr);
  ASSERT_EQ(TheNotifications().SetEnabled(com::Variant(true)).hr, com::S_OK);
  EXPECT_EQ(TheNotifications().Count(), 1);
  ASSERT_NE(Icon(), nullptr);
  EXPECT_EQ(TheNotifications().DismissAll().hr, com::S_OK);
  EXPECT_EQ(Icon(), nullptr);
  EXPECT_FALSE(Tray().IsVisible());
}

// A script switches notifications on only with the automation True (-1), whatever type carries
// it; 1, "True" or a number that rounds to -1 leave them off and refuse nothing.
TEST_F(NotificationsTest, OnlyTheAutomationTrueSwitchesThemOn) {
  // Goes through IDispatch so that each value arrives as the variant a script would pass.
  const com::ComPtr<com::IDispatch> notifications(&TheNotifications());
  struct Case {
    const char* what;
    com::Variant value;
    bool on;
  } cases[] = {{"True", com::Variant(true), true},          {"a short -1", com::Variant(std::int16_t{-1}), true},
               {"-1.0", com::Variant(-1.0), true},          {"1", com::Variant(std::int32_t{1}), false},
               {"-0.6", com::Variant(-0.6), false},         {"the text True", com::Variant("True"), false},
               {"Empty", com::Variant(), false}};
  for (const Case& c : cases) {
    // Switched off before each value. Otherwise a value that is ignored would leave the state of
    // the previous case and could pass as True.
    com::Put(notifications, "Enabled", false);
    com::Put(notifications, "Enabled", c.value);
    EXPECT_EQ(com::Get(notifications, "Enabled").ToBool(), c.on) << c.what;
    // The log keeps growing over the cases, so each one is judged by the increase. Add answers
    // S_OK even when notifications are off and nothing is shown.
    const std::size_t shown = Popups().shown.size();
    EXPECT_EQ(AddNew(c.what), com::S_OK);
    EXPECT_EQ(Popups().shown.size(), shown + (c.on ? 1 : 0)) << c.what;
  }
}

TEST_F(NotificationsTest, StoredOnesComeBackInOrderAfterARestart) {
  ASSERT_EQ(AddNew("first", "T1", "quorvane://donors/view?id=1"), com::S_OK);
  ASSERT_EQ(AddNew("second"), com::S_OK);
  // Copied as text before the restart, to compare with the object read back from the store.
  const std::string id = TheNotifications().Item(com::Variant(1)).value->Id();
  Restart();
  // The stored ones are already there although notifications are still off, so reading them does
  // not wait for Enabled.
  ASSERT_EQ(TheNotifications().Count(), 2);
  auto first = TheNotifications().Item(com::Variant(1)).value;
  EXPECT_EQ(first->Id(), id);
  EXPECT_EQ(first->Title(), "T1");
  EXPECT_EQ(first->Reference(), "quorvane://donors/view?id=1");
  EXPECT_EQ(TheNotifications().Item(com::Variant(2)).value->Message(), "second");
  // Not enabled after a start: nothing shows and nothing is kept.
  EXPECT_FALSE(TheNotifications().Enabled());
  const std::size_t shown = Popups().shown.size();
  EXPECT_EQ(AddNew("dropped"), com::S_OK);
  EXPECT_EQ(TheNotifications().Count(), 2);
  EXPECT_EQ(Popups().shown.size(), shown);
}

TEST_F(NotificationsTest, AClickedOneIsNotKeptAndAFailingPopupStoresNothing) {
  Popups().click = true;
  EXPECT_EQ(AddNew("clicked"), com::E_UNEXPECTED);  // a click needs the application object
  Host().application = com::ComPtr<com::IDispatch>(com::MakeObject<Application>());
  ASSERT_EQ(AddNew("clicked"), com::S_OK);  // empty reference: nothing executed
  // Zero covers both attempts: the one that failed for want of an application object left nothing
  // behind either.
  EXPECT_EQ(TheNotifications().Count(), 0);
  Popups() = PopupLog{};
  Popups().fail = true;
  // The pop-up threw E_FAIL, but Add passes on the code of the dispatch call, which reports a
  // thrown error as DISP_E_EXCEPTION.
  EXPECT_EQ(AddNew("no pop-up"), com::DISP_E_EXCEPTION);  // the call's own answer
  EXPECT_EQ(TheNotifications().Count(), 0);
}

// A pop-up component without a Show method.
class PopupWithoutShow : public com::Object {
 public:
  const com::DispatchTable& Table() const override {
    // The table is empty, so looking up Show fails before any call is made.
    static const auto table = com::DispatchTable::Build<PopupWithoutShow>("PopupWithoutShow").Done();
    return table;
  }
};

TEST_F(NotificationsTest, APopupThatCannotBeMadeOrAskedEndsAddWithItsCodeAndKeepsNothing) {
  const com::CLSID clsid = com::MakeGuid("7B1D2E30-4C5F-4A6B-8D9E-0F1A2B3C4D02");
  struct Case {
    const char* what;
    com::ClassFactory factory;
    com::HRESULT expected;
  } cases[] = {
      {"no Show method", [] { return com::ComPtr<com::IUnknown>(static_cast<com::IDispatch*>(com::MakeObject<PopupWithoutShow>().get())); },
       com::DISP_E_UNKNOWNNAME},
      {"creation fails", []() -> com::ComPtr<com::IUnknown> { throw com::ComError(com::E_ACCESSDENIED, "Popup", "refused"); },
       com::E_ACCESSDENIED},
  };
  for (const Case& c : cases) {
    // Takes over the pop-up's name for this case. SetUp registers the working double again for the
    // next test.
    com::ClassRegistry::Instance().Register("QUORVANE.Notification.2", clsid, c.factory);
    // A failed creation comes back with its own code, E_ACCESSDENIED, and a missing method with
    // the code of the name lookup.
    EXPECT_EQ(AddNew("missed"), c.expected) << c.what;
    EXPECT_EQ(TheNotifications().Count(), 0) << c.what;
  }
  // A count of zero in memory would not show what was written; after the restart it shows that the
  // store is empty too.
  Restart();
  EXPECT_EQ(TheNotifications().Count(), 0);
}

TEST_F(NotificationsTest, TextLimitsAndTheRecordIsNotReachableFromScripts) {
  auto n = TheNotifications().NewNotification();
  // A new one: empty texts, a braced GUID for its Id, and no time until the caller gives one.
  EXPECT_EQ(n->Title() + n->Reference() + n->Message() + n->Context(), "");
  // 38 characters are 32 hexadecimal digits, four hyphens and two braces.
  EXPECT_EQ(n->Id().size(), 38u);
  EXPECT_EQ(n->DateTime().days, 0.0);
  EXPECT_NE(TheNotifications().NewNotification()->Id(), n->Id());
  // 255 characters is the longest title taken. One more is refused outright and not cut, unlike
  // the tray icon's tip.
  EXPECT_EQ(n->SetTitle(com::Variant(std::string(255, 'x'))).hr, com::S_OK);
  std::string description;
  // Set through IDispatch, as a script does it, so the refusal arrives as an exception carrying
  // the description and not as a plain code.
  EXPECT_EQ(Outcome([&] { com::Put(com::ComPtr<com::IDispatch>(n), "Title", std::string(256, 'x')); }, &description),
            com::DISP_E_EXCEPTION);
  EXPECT_EQ(description, "Title length is too long.");
  EXPECT_EQ(n->SetMessage(com::Variant::Null()).hr, com::E_INVALIDARG);
  for (const char* member : {"Read", "Write"}) EXPECT_FALSE(com::HasMember(n.get(), member)) << member;
  // The record keeps Id and DateTime.
  n->SetDateTime(com::Date{45000.5});
  // The copy starts with an identifier of its own, so finding the first one's Id in it afterwards
  // proves that the record carried it. The date 45000.5 has an exact binary form and can be
  // compared for equality.
  auto copy = TheNotifications().NewNotification();
  copy->ReadRecord(n->WriteRecord());
  EXPECT_EQ(copy->Id(), n->Id());
  EXPECT_EQ(copy->DateTime().days, 45000.5);
  EXPECT_EQ(n->WriteRecord().size(), Notification::kRecordBytes);
}

class TrayIconTest : public PeripheralsFixture {};

TEST_F(TrayIconTest, ShownOnceWithATipOfAtMost63Characters) {
  ASSERT_EQ(Tray().SetTextMember(com::Variant(std::string(100, 't'))).hr, com::S_OK);
  ASSERT_EQ(Tray().VisibleMember(true).hr, com::S_OK);
  ASSERT_EQ(Tray().VisibleMember(true).hr, com::S_OK);
  // Showing an icon that is already visible must not add it again, so the second call may send
  // other messages but no further NIM_ADD.
  int adds = 0;
  for (const auto& [message, data] : Ui().trayCalls) adds += message == win::NIM_ADD;
  EXPECT_EQ(adds, 1);
  auto it = Ui().trayIcons.find({Tray().Window(), 0});
  ASSERT_NE(it, Ui().trayIcons.end());
  // The tip of 100 characters was accepted and then cut to 63 for the taskbar.
  EXPECT_EQ(it->second.szTip, std::string(63, 't'));
  // The taskbar reports mouse events on the icon with this message, and the menu test sends the
  // same one.
  EXPECT_EQ(it->second.uCallbackMessage, win::WM_USER);
  EXPECT_EQ(win::GetWindowText(Tray().Window()), "ShellIconHiddenWindow");
  ASSERT_EQ(HideTrayIcon(), com::S_OK);
  EXPECT_TRUE(Ui().trayIcons.empty());
}

TEST_F(TrayIconTest, BlinksThroughFourStepsAndStopsOnThePictureReached) {
  // Started while the icon is still hidden; the blinking has to survive being made visible.
  ASSERT_EQ(Tray().Animate(true, 700).hr, com::S_OK);
  ASSERT_EQ(Tray().VisibleMember(true).hr, com::S_OK);
  ASSERT_TRUE(Tray().IsVisible());
  ASSERT_TRUE(Tray().Animating());
  auto shown = [&] {
    // Sends one tick and reads the picture it left. The lookup throws if the icon is not shown.
    win::SendMessage(Tray().Window(), win::WM_TIMER, TrayIcon::kAnimationTimer, 0);
    return Ui().trayIcons.at({Tray().Window(), 0}).hIcon.id;
  };
  std::vector<int> pictures;
  for (int i = 0; i < 5; ++i) pictures.push_back(shown());
  EXPECT_EQ(pictures, (std::vector<int>{206, 206, 206, 207, 206}));
  shown();
  shown();  // three steps into the next round: the second picture is next
  ASSERT_EQ(Tray().Animate(false, 0).hr, com::S_OK);
  EXPECT_FALSE(Tray().Animating());
  // Seven ticks have passed, five in the loop and two after it, so the step is 7 mod 4 = 3, the
  // one with picture 207. Stopped there, further ticks repeat it and Frame stays at 3.
  EXPECT_EQ(shown(), 207);
  EXPECT_EQ(shown(), 207);
  EXPECT_EQ(Tray().Frame(), 3);
}

// A script's flags arrive as whatever it holds: each counts as automation converts it to a
// Boolean, and one that does not convert is refused with the conversion's error.
TEST_F(TrayIconTest, AScriptsFlagsCountAsAutomationConvertsThem) {
  const com::ComPtr<com::IDispatch> tray(&Tray());
  // The rule here is wider than the one for Enabled on the notifications: the number 1, the text
  // "True" and 2.5 all count as true.
  struct Case {
    com::Variant flag;
    bool on;
  } cases[] = {{com::Variant(std::int32_t{1}), true},  {com::Variant(std::int16_t{-1}), true},
               {com::Variant(true), true},             {com::Variant(std::string("True")), true},
               {com::Variant(2.5), true},              {com::Variant(std::int32_t{0}), false},
               {com::Variant(std::string("False")), false}, {com::Variant(false), false}};
  for (const Case& c : cases) {
    com::Call(tray, "Visible", c.flag);
    EXPECT_EQ(Tray().IsVisible(), c.on) << c.flag.ToString();
    com::Call(tray, "Animate", c.flag, 700);
    EXPECT_EQ(Tray().Blinking(), c.on) << c.flag.ToString();
    EXPECT_EQ(Tray().Animating(), c.on) << c.flag.ToString();
  }
  // Made visible first, so that a refused flag wrongly taken as false would show up in the last
  // check.
  com::Call(tray, "Visible", true);
  for (const char* member : {"Visible", "Animate"}) {
    try {
      if (std::string_view(member) == "Visible") com::Call(tray, member, std::string("often"));
      else com::Call(tray, member, std::string("often"), 700);
      // Reached only if the call did not throw, which would mean that the text had been accepted.
      ADD_FAILURE() << member << " took a text that is no Boolean";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.hr(), com::DISP_E_TYPEMISMATCH) << member;
    }
  }
  EXPECT_TRUE(Tray().IsVisible()) << "a refused flag changes nothing";
}

TEST_F(TrayIconTest, RightClickShowsTheMenuForTheState) {
  struct Case {
    bool blinking;
    std::vector<std::string> items;
  } cases[] = {{false, {"Run Benivo", "", "Create Sample Notification", "", "About...", "Exit"}},
               {true, {"View Notifications", "Dismiss All"}}};
  ASSERT_EQ(Tray().VisibleMember(true).hr, com::S_OK);
  for (const Case& c : cases) {
    ASSERT_EQ(Tray().Animate(c.blinking, 700).hr, com::S_OK);
    // Cleared on each turn so that menus[0] is the menu of this click.
    Ui().menus.clear();
    // Plays the taskbar's part: the icon's callback message, with the mouse event in its last
    // argument.
    win::SendMessage(Tray().Window(), win::WM_USER, 0, win::WM_RBUTTONUP);
    ASSERT_EQ(Ui().menus.size(), 1u);
    std::vector<std::string> texts;
    for (const auto& item : Ui().menus[0].items) texts.push_back(item.text);
    EXPECT_EQ(texts, c.items);
  }
  // "Dismiss All" empties the notifications.
  ASSERT_EQ(TheNotifications().SetEnabled(com::Variant(true)).hr, com::S_OK);
  // Stands in for the user's choice by answering the menu with the command's number, so no real
  // menu has to be clicked.
  Ui().menuAnswer = [](const win::MenuTrackRequest&) { return win::UINT{TrayIcon::kDismissAll}; };
  win::SendMessage(Tray().Window(), win::WM_USER, 0, win::WM_RBUTTONUP);
  EXPECT_EQ(TheNotifications().Count(), 0);
}

}  // namespace
}  // namespace quorvane::testing
