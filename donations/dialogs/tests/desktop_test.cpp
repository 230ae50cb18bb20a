// The donations dialogs for real, on the desktop back end in this process under a private Xvfb
// display: the donor gifts mailing page refuses a backwards range, then its own script hands
// the chosen range back to the controller; the recurring profile details customisation changes
// the caller's own settings in place; the facade's save-changes prompt answers through its page;
// the soft credit page edits the caller's credit in place within the payment. The screens with
// the dialogs on them are saved as artefacts/donation-gifts-mailing-dialog.png,
// artefacts/donation-customize-dialog.png and artefacts/donation-credit-dialog.png.
#include <gdk/gdk.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "Dialog.h"
#include "DialogWindow.h"
#include "HostStartup.h"
#include "DesktopTestSupport.h"
#include "HostTestSupport.h"
#include "ModuleContext.h"
#include "ShellObject.h"
#include "ShellRun.h"
#include "WindowParts.h"
#include "testing/module_dialog_desktop.h"
#include "com/late.h"
#include "com/strings.h"
#include "dialogs/Dialogs.h"
#include "dialogs/DonationDialogs.h"
#include "gtk/desktop_backend.h"
#include "gtk/loop.h"
#include "payments/PaymentCredit.h"
#include "payments/PaymentDialogs.h"
#include "procedures/accessors.h"
#include "recurring/RecurringDialogs.h"
#include "win/queue.h"
#include "win/window.h"

namespace donations::testing {
namespace {

using com::Variant;
using namespace quorvane;
using namespace quorvane::testing;
using namespace quorvane::testing::desktop;

// The page background of the program's page style, on screen once a page shows with it.
constexpr std::uint32_t kPageBackground = 0xf4f7fb;

double Day(int y, unsigned m, unsigned d) {
  using namespace std::chrono;
  return static_cast<double>(sys_days{year{y} / month{m} / day{d}}.time_since_epoch().count() + 25569);
}

// A details page's settings: a named-value store the page edits in place.
class Settings : public com::Object {
 public:
  std::map<std::string, Variant, com::NoCaseLess> values;
  Variant Value(const std::string& name) const {
    auto it = values.find(name);
    return it == values.end() ? Variant() : it->second;
  }
  void SetValue(const std::string& name, const Variant& value) { values[name] = value.Deref(); }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<Settings>("Settings")
                              .Get("Value", &Settings::Value)
                              .Put("Value", &Settings::SetValue)
                              .Done();
    return t;
  }
};

class DonationDialogDesktopTest : public testing_support::ModuleDialogDesktopTest {
 protected:
  DonationDialogDesktopTest()
      : ModuleDialogDesktopTest({"donation", {DONATION_RECURRING_PAGES, DONATION_DIALOG_PAGES, DONATION_PAYMENT_PAGES},
                                 {{DONATION_PAGES_JS, "donation/donation.js"},
                                  {DONATION_PROVIDER_PAGES "/provider.js", "provider/provider.js"},
                                  {DONATION_PROVIDER_PAGES "/provider.css", "provider/provider.css"}}}) {}
  static Variant Element(const Variant& script, const char* id) { return com::Call(script, "byId", std::string(id)); }

};

TEST_F(DonationDialogDesktopTest, TheGiftsMailingRangeTheDetailsCustomisationAndThePromptRunOnTheirPages) {
  auto mailing = com::MakeObject<DialogDonorGiftsMailing>();
  Variant m(mailing);
  com::Put(m, "Title", "Donor Gifts Mailing");
  com::Put(m, "Heading", "Which gifts go in the mailing?");
  com::Put(m, "DonorId", 12);
  bool onScreen = false;
  std::string refused;
  OnPage([&](Variant script) {
    com::Put(Element(script, "from"), "value", "2024-03-31");
    com::Put(Element(script, "to"), "value", "2024-03-01");
    com::Call(script, "ok");  // backwards: refused on the page, which stays open
    refused = com::Get(Element(script, "message"), "textContent").ToString();
    com::Put(Element(script, "from"), "value", "2024-01-01");
    com::Put(Element(script, "to"), "value", "2024-02-29");
    WaitFor([] { return false; }, 1000);
    onScreen = SaveScreenShowing(DONATION_DIALOG_ARTEFACTS, "donation-gifts-mailing-dialog.png", kPageBackground);
    com::Call(script, "ok");
  });
  EXPECT_TRUE(mailing->Create().ToBool());
  EXPECT_TRUE(onScreen);
  EXPECT_EQ(refused, "Please choose a date range.");
  EXPECT_EQ(com::Get(m, "FromDate").ToDate().days, Day(2024, 1, 1));
  EXPECT_EQ(com::Get(m, "ToDate").ToDate().days, Day(2024, 2, 29));

  auto settings = com::MakeObject<Settings>();
  settings->values["show-payment"] = Variant(false);
  auto cust = com::MakeObject<DialogCustRecurringDtl>();
  Variant c(cust);
  com::Put(c, "Title", "Customize Recurring Profile Details");
  com::PutRef(c, "Settings", Variant(settings));
  bool paymentShownChecked = true;
  onScreen = false;
  OnPage([&](Variant script) {
    paymentShownChecked = com::Get(Element(script, "show-payment"), "checked").ToBool();
    com::Put(Element(script, "show-history"), "checked", false);
    WaitFor([] { return false; }, 1000);
    onScreen = SaveScreenShowing(DONATION_DIALOG_ARTEFACTS, "donation-customize-dialog.png", kPageBackground);
    com::Call(script, "ok");
  });
  EXPECT_TRUE(cust->Create().ToBool());
  EXPECT_TRUE(onScreen);
  EXPECT_FALSE(paymentShownChecked);
  EXPECT_FALSE(settings->Value("show-history").ToBool()) << "the page changed the caller's own settings";
  EXPECT_TRUE(settings->Value("show-summary").ToBool());
  EXPECT_FALSE(settings->Value("show-payment").ToBool());

  OnPage([&](Variant script) { com::Call(script, "closeDialog", 7); });
  auto facade = com::MakeObject<Dialogs>();
  EXPECT_EQ(facade->PromptForChanges(Variant("Save the recurring profile?"), Variant("Recurring Profile"), Variant::Missing())
                .ToInt32(),
            7);
  EXPECT_FALSE(com::Get(HostDialog(), "IsOpen").ToBool());
}

// The soft credit page over the caller's own credit and the payment's credits, through the real
// bridge, which hands the page a new proxy at every read of an object: the credit being edited
// counts once against the payment and stays one item of the list; a new one is refused while it
// would take the credits above the payment, then joins the list.
TEST_F(DonationDialogDesktopTest, TheCreditPageKeepsTheCreditsWithinThePaymentAndAddsOnlyANewOne) {
  auto credits = com::MakeObject<PaymentCredits>();
  auto credit = [&](const char* name, std::int64_t amount, bool listed) {
    auto c = com::MakeObject<PaymentCredit>();
    com::Put(Variant(c), "CreditDonorName", std::string(name));
    com::Put(Variant(c), "CreditAmount", com::Currency{amount * 10000});
    Variant key(0);
    if (listed) credits->Add(Variant(c), key);
    return c;
  };
  auto ann = credit("Lee, Ann", 10, true);
  credit("Cole, Bo", 5, true);
  auto open = [&](const com::ComPtr<PaymentCredit>& c, const char* action, std::function<void(Variant)> play) {
    auto dialog = com::MakeObject<DialogEditPaymentCredit>();
    Variant d(dialog);
    com::Put(d, "Title", "Soft Credit");
    com::Put(d, "Heading", "Credit a donor");
    com::Put(d, "Action", std::string(action));
    com::Put(d, "PaymentAmount", com::Currency{25 * 10000});
    com::PutRef(d, "PaymentCredit", Variant(c));
    com::PutRef(d, "PaymentCredits", Variant(credits));
    OnPage(std::move(play));
    return dialog->Create();
  };
  // The amount typed and OK pressed; the page's refusal, if any (`last`: a refused OK then
  // cancels, so the dialog closes either way).
  auto type = [](const Variant& script, const char* amount, bool last) {
    com::Put(Element(script, "message"), "textContent", std::string());
    com::Put(Element(script, "amount"), "value", std::string(amount));
    com::Call(script, "ok");
    const std::string refusal = com::Get(Element(script, "message"), "textContent").ToString();
    if (last && !refusal.empty()) com::Call(script, "closeDialog", false);
    return refusal;
  };

  std::string said = "not asked";
  EXPECT_TRUE(open(ann, "edit", [&](Variant script) { said = type(script, "15.00", true); }).ToBool());
  EXPECT_EQ(said, "");
  EXPECT_EQ(ann->CreditAmount().scaled, 15 * 10000);
  EXPECT_EQ(credits->Count(), 2);

  auto dee = credit("Hall, Dee", 0, false);
  bool onScreen = false;
  EXPECT_TRUE(open(dee, "add", [&](Variant script) {
                said = type(script, "6", false);
                WaitFor([] { return false; }, 1000);
                onScreen = SaveScreenShowing(DONATION_DIALOG_ARTEFACTS, "donation-credit-dialog.png", kPageBackground);
                type(script, "5", true);
              }).ToBool());
  EXPECT_TRUE(onScreen);
  EXPECT_EQ(said, "The credits may not add up to more than the payment (25.00).");
  EXPECT_EQ(credits->Count(), 3);
  EXPECT_EQ(dee->CreditAmount().scaled, 5 * 10000);
}

}  // namespace
}  // namespace donations::testing
