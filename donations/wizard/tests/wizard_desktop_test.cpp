// The wizard's pledge schedule page for real, on the desktop back end in this process under a
// private Xvfb display: the page opens in the program's modal dialog with the wizard as the
// dialog's handler, its own script spreads a pledge of 100.00 over three monthly payments from
// 31 January 2024 into the caller's schedule, and its Next button hands the dialog to the
// wizard, which moves on to the pledge options; Cancel there ends the run and empties the
// clipboard. The screen with the schedule on it is kept as artefacts/wizard-pledge-schedule.png.
// The acknowledgement page without the mailing lists' manager: no thank-you list offered
// (artefacts/wizard-acknowledgement-no-thank-you-list.png); a date in "On" that is no date, or
// one without "Acknowledged" ticked, refused (artefacts/wizard-acknowledgement-date-refused.png).
#include <gdk/gdk.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "Dialog.h"
#include "DialogWindow.h"
#include "DesktopTestSupport.h"
#include "HostStartup.h"
#include "HostTestSupport.h"
#include "ModuleContext.h"
#include "ShellObject.h"
#include "ShellRun.h"
#include "WindowParts.h"
#include "testing/module_dialog_desktop.h"
#include "com/late.h"
#include "gtk/desktop_backend.h"
#include "gtk/loop.h"
#include "procedures/accessors.h"
#include "win/window.h"
#include "wizard/DonationWizard.h"
#include "wizard_fakes.h"

namespace donations::testing {
namespace {

using com::Variant;
using namespace quorvane;
using namespace quorvane::testing;
using namespace quorvane::testing::desktop;

class WizardDesktopTest : public testing_support::ModuleDialogDesktopTest {
 protected:
  WizardDesktopTest()
      : ModuleDialogDesktopTest({"donation", {WIZARD_PAGES, LEDGER_PAGES},
                                 {{PROVIDER_PAGES "/provider.js", "provider/provider.js"},
                                  {PROVIDER_PAGES "/provider.css", "provider/provider.css"}}}) {}
  void AcknowledgementOffersNoThankYouListWithoutTheMailingLists();
  void AcknowledgementRefusesADateThatIsNoneOrNotTicked();
  // A run of the wizard of `type` (titled `title`) begun on the host dialog's clipboard, with a
  // new wizard as the dialog's handler; the wizard is the caller's to keep while it runs.
  com::ComPtr<DonationWizard> BeginRun(const char* title, const char* type) {
    Variant dialog = com::Get(Variant(com::ComPtr<com::IDispatch>(TheShell())), "Dialog");
    Variant clip = com::Get(dialog, "ClipBoard");
    auto wizard = com::MakeObject<DonationWizard>();
    com::Put(clip, "Value", std::string("title"), Variant(title));
    com::Put(clip, "Value", std::string("wizard-type"), Variant(type));
    com::PutRef(dialog, "Handler", Variant(static_cast<com::IDispatch*>(wizard.get())));
    com::Put(dialog, "WaitForClose", true);
    return wizard;
  }
  // Whether the dialog's page has drawn its Next button.
  bool NextDrawn() {
    Variant script = com::Get(HostDialog(), "Script");
    if (!com::HasMember(script, "byId")) return false;
    Variant next = com::Call(script, "byId", "next");
    return next.IsObject() && !next.IsNothing();
  }
};

// Without the donors module's mailing lists' manager (none in this host) the acknowledgement
// page offers no thank-you list: its box is unticked, cannot be ticked and says why, and the
// page's answer is "not on the list" even when an earlier page had asked for it. (The host is
// made once per process, so this runs as the second part of the test below.)
void WizardDesktopTest::AcknowledgementOffersNoThankYouListWithoutTheMailingLists() {
  Variant dialog = com::Get(Variant(com::ComPtr<com::IDispatch>(TheShell())), "Dialog");
  Variant clip = com::Get(dialog, "ClipBoard");
  auto wizard = BeginRun("Add a Gift", "gift");
  com::Put(clip, "Value", std::string("chkThankyou"), Variant(true));

  bool disabled = false, checked = true, reasonShown = false, onScreen = false;
  Variant answer;
  OnPage([&](Variant script) {
    Variant box = com::Call(script, "byId", "thankyou");
    disabled = com::Get(box, "disabled").ToBool();
    checked = com::Get(box, "checked").ToBool();
    reasonShown = com::Get(com::Get(com::Call(script, "byId", "nothankyou"), "style"), "display").ToString() != "none";
    WaitFor([] { return false; }, 800);
    onScreen = SaveScreenShowing(WIZARD_ARTEFACTS, "wizard-acknowledgement-no-thank-you-list.png", 0x1f7a4d);
    // What Next stores, then Cancel ends the run.
    com::Call(script, "store");
    answer = com::Get(clip, "Value", std::string("chkThankyou"));
    com::Call(com::Call(script, "byId", "cancel"), "click");
  }, [this] { return NextDrawn(); });
  com::Call(Variant(com::ComPtr<com::IDispatch>(context_.get())), "LoadDialog", std::int32_t{1},
            std::string("dialog-donation-acknowledgement.htm"), std::string("Add a Gift"), std::int32_t{550},
            std::int32_t{468});

  EXPECT_TRUE(onScreen);
  EXPECT_TRUE(disabled) << "the thank-you box can be ticked without the mailing lists";
  EXPECT_FALSE(checked);
  EXPECT_TRUE(reasonShown);
  EXPECT_TRUE(answer.IsBool()) << answer.ToString();
  EXPECT_FALSE(answer.ToBool()) << "the page asks for the thank-you list";
  EXPECT_FALSE(com::Get(dialog, "IsOpen").ToBool());
}

// The pledge's acknowledgement step: a date in "On" that is no date is refused naming the field,
// ticked or not; a good date without "Acknowledged" ticked is refused rather than dropped; each
// refusal keeps the page open and stores nothing on the clipboard. Ticked, the date is stored.
void WizardDesktopTest::AcknowledgementRefusesADateThatIsNoneOrNotTicked() {
  Variant dialog = com::Get(Variant(com::ComPtr<com::IDispatch>(TheShell())), "Dialog");
  Variant clip = com::Get(dialog, "ClipBoard");
  auto wizard = BeginRun("Add Pledge", "pledge");

  const struct {
    const char* typed;
    bool ticked;
    const char* message;  // the start of what the page says
  } cases[] = {
      {"13/45/2027", false, "\"13/45/2027\" in \"On\" is not a date: type the date of the acknowledgement as m/d/yyyy."},
      {"13/45/2027", true, "\"13/45/2027\" in \"On\" is not a date: type the date of the acknowledgement as m/d/yyyy."},
      {"soon", true, "\"soon\" in \"On\" is not a date"},
      {"2027-01-15", false, "A date is typed in \"On\", but \"Acknowledged\" is not ticked: tick it, or clear the date."},
  };
  std::vector<std::string> said, stored;
  bool stillOpen = true, onScreen = false;
  Variant storedDate, storedOption;
  OnPage([&](Variant script) {
    for (const auto& c : cases) {
      com::Put(com::Call(script, "byId", "date"), "value", std::string(c.typed));
      com::Put(com::Call(script, "byId", "acknowledged"), "checked", c.ticked);
      // Pressed from the page's own loop, as a user's click is: the refusal selects the
      // field's text, which waits on the display while a call from here is still running.
      com::Call(script, "setTimeout", "byId('next').click()", 0);
      WaitFor([] { return false; }, 500);
      said.push_back(com::Get(com::Call(script, "byId", "message"), "textContent").ToString());
      stored.push_back(com::Get(clip, "Value", std::string("donation-acknowledgeddate")).ToString());
      stillOpen = stillOpen && com::Get(dialog, "IsOpen").ToBool();
    }
    onScreen = SaveScreenShowing(WIZARD_ARTEFACTS, "wizard-acknowledgement-date-refused.png", 0x1f7a4d);
    // Ticked, the date is the acknowledgement's (what Next stores; Cancel ends the run).
    com::Put(com::Call(script, "byId", "acknowledged"), "checked", true);
    com::Call(script, "store");
    storedDate = com::Get(clip, "Value", std::string("donation-acknowledgeddate"));
    storedOption = com::Get(clip, "Value", std::string("ackOption"));
    com::Call(com::Call(script, "byId", "cancel"), "click");
  }, [this] { return NextDrawn(); });
  com::Call(Variant(com::ComPtr<com::IDispatch>(context_.get())), "LoadDialog", std::int32_t{1},
            std::string("dialog-donation-acknowledgement.htm"), std::string("Add Pledge"), std::int32_t{550},
            std::int32_t{468});

  EXPECT_TRUE(onScreen);
  ASSERT_EQ(said.size(), std::size(cases));
  for (std::size_t i = 0; i < said.size(); ++i) {
    EXPECT_EQ(said[i].rfind(cases[i].message, 0), 0u) << cases[i].typed << ": " << said[i];
    EXPECT_EQ(stored[i], "") << cases[i].typed << ": stored although refused";
  }
  EXPECT_TRUE(stillOpen) << "a refusal closed the page";
  EXPECT_EQ(storedDate.ToString(), "2027-01-15");
  EXPECT_EQ(storedOption.ToString(), "1");
  EXPECT_FALSE(com::Get(dialog, "IsOpen").ToBool());
}

TEST_F(WizardDesktopTest, ThePledgeSchedulePageSpreadsThePledgeIntoTheScheduleAndTheWizardMovesOn) {
  Variant dialog = com::Get(Variant(com::ComPtr<com::IDispatch>(TheShell())), "Dialog");
  Variant clip = com::Get(dialog, "ClipBoard");
  Dialog& d = *Parts().dialog;
  auto schedule = com::MakeObject<wizard_test::Payments>();
  auto wizard = com::MakeObject<DonationWizard>();
  com::Put(clip, "Value", std::string("title"), Variant("Add Pledge"));
  com::Put(clip, "Value", std::string("wizard-type"), Variant("pledge"));
  com::Put(clip, "Value", std::string("pledge-amount"), Variant("100.00"));
  com::Put(clip, "Value", std::string("pledge-date"), Variant("2024-01-31"));
  com::Put(clip, "Value", std::string("fund"), Variant(1));
  com::PutRef(clip, "Value", std::string("allPayments"), Variant(static_cast<com::IDispatch*>(schedule.get())));
  com::PutRef(dialog, "Handler", Variant(static_cast<com::IDispatch*>(wizard.get())));
  com::Put(dialog, "WaitForClose", true);

  bool onScreen = false;
  std::string optionsPage, previewed;
  OnPage([&](Variant script) {
    com::Put(com::Call(script, "byId", "count"), "value", "3");
    com::Call(script, "preview");
    previewed = com::Get(com::Call(script, "byId", "schedule"), "textContent").ToString();
    WaitFor([] { return false; }, 800);  // the page paints the schedule
    onScreen = SaveScreenShowing(WIZARD_ARTEFACTS, "wizard-pledge-schedule.png", 0x1f7a4d);
    com::Call(com::Call(script, "byId", "next"), "click");
    ASSERT_TRUE(WaitFor([&] { return !d.Loading() && com::Get(dialog, "Page").ToString() == "dialog-pledge-options.htm"; },
                        20000))
        << "the wizard did not move on from " << com::Get(dialog, "Page").ToString();
    optionsPage = com::Get(dialog, "Page").ToString();
    // The options page's script, once its buttons are drawn.
    Variant options;
    ASSERT_TRUE(WaitFor([&] {
      options = com::Get(dialog, "Script");
      if (!com::HasMember(options, "byId")) return false;
      Variant cancel = com::Call(options, "byId", "cancel");
      return cancel.IsObject() && !cancel.IsNothing();
    }, 20000)) << "the options page has no buttons";
    com::Call(com::Call(options, "byId", "cancel"), "click");
  });
  com::Call(Variant(com::ComPtr<com::IDispatch>(context_.get())), "LoadDialog", std::int32_t{1},
            std::string("dialog-add-pledge2.htm"), std::string("Add Pledge"), std::int32_t{550}, std::int32_t{468});

  EXPECT_TRUE(onScreen) << "the schedule on screen";
  // The clipboard's year-month-day shown in the user's short-date form: a month on from
  // 31 January is the last day of February.
  EXPECT_NE(previewed.find("2/29/2024"), std::string::npos) << previewed;
  EXPECT_EQ(optionsPage, "dialog-pledge-options.htm");
  ASSERT_EQ(schedule->list->Count(), 3u);
  const double expected[] = {33.33, 33.33, 33.34};
  for (std::size_t i = 0; i < 3; ++i) {
    auto* p = dynamic_cast<wizard_test::Payment*>(schedule->list->Item(i + 1).RawDispatch());
    EXPECT_EQ(p->expected, Variant(expected[i]).ToCurrency()) << i;
  }
  EXPECT_FALSE(com::Get(dialog, "IsOpen").ToBool());
  EXPECT_TRUE(com::Get(clip, "Value", std::string("pledge-amount")).IsEmpty()) << "the cancel emptied the clipboard";

  AcknowledgementOffersNoThankYouListWithoutTheMailingLists();
  AcknowledgementRefusesADateThatIsNoneOrNotTicked();
}

}  // namespace
}  // namespace donations::testing
