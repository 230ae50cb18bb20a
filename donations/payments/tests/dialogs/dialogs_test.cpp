// The donations dialog controllers against the module kit's fake host dialog: the page and
// window each opens, the inputs it hands (required ones reported by name), the outputs it
// reads back only on OK, and what a completed child step does.
#include <gtest/gtest.h>

#include "com/late.h"
#include "fake_dialog.h"
#include "host/Application.h"
#include "com/registry.h"
#include "ledger/DialogController.h"
#include "ledger/Register.h"
#include "payments/Register.h"
#include "payments/Attributes.h"
#include "payments/PaymentCredit.h"
#include "payments/PaymentDialogs.h"
#include "procedures/ListItems.h"
#include "procedures/accessors.h"

namespace donations {
namespace {

using modkit_test::FakeContext;
using modkit_test::FakeDialog;

// Every test shares this rig: one fake dialog with one clipboard, where a controller puts its
// inputs, a page leaves its results, and the controller collects them. gtest builds a fresh
// fixture per test, so clipboard entries and reports never leak between tests, but they do pile up
// between the cases looped over inside one test, and those loops clear them by hand.
class DialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app = com::MakeObject<hostdouble::Application>();
    // The shell and the module context must be given the same dialog object. With two, a page
    // would write its answer and clipboard values where the controller under test does not look.
    app->shell->dialog = dialog;
    app->shell->pageHandlesStop = true;  // a report lets the controller go on, as a page does
    context->dialog = dialog;
    benivo::modQuorvane::SetApplication(app);
    benivo::modQuorvane::SetModuleContext(context);
  }
  void TearDown() override {
    // The application and context are installed through free functions and so would outlive the
    // fixture. Clearing them, and dropping the handler the dialog still holds, keeps a later test
    // from reaching this one's objects.
    dialog->handler.reset();
    benivo::modQuorvane::SetApplication(nullptr);
    benivo::modQuorvane::SetModuleContext(nullptr);
  }
  // Looks a key up without regard to case, and gives an Empty value for one that was not stored.
  // Several checks rely on that to show that nothing was handed over.
  com::Variant Clip(const std::string& key) { return dialog->clipboard->Value(key); }
  // The page sets these clipboard values and closes with `answer`.
  void Page(std::map<std::string, com::Variant> values, com::Variant answer) {
    // The page runs later, inside Create, when the parameters of Page are long gone, so the lambda
    // holds its own copies of them. It stays installed until replaced, so each further Create
    // replays the same values and answer.
    context->page = [this, values, answer] {
      for (const auto& [k, v] : values) dialog->clipboard->values[k] = v;
      dialog->returnValue = answer;
    };
  }
  // Gives the messages in the order they were raised, so comparing the result with a list checks
  // the wording, the order and that nothing else was reported.
  std::vector<std::string> Reports() {
    std::vector<std::string> out;
    for (const auto& e : app->shell->errors) out.push_back(e.message);
    return out;
  }
  template <class D>
  com::ComPtr<D> Make() { return com::MakeObject<D>(); }

  com::ComPtr<hostdouble::Application> app;
  com::ComPtr<FakeDialog> dialog = com::MakeObject<FakeDialog>();
  com::ComPtr<FakeContext> context = com::MakeObject<FakeContext>();
};

TEST_F(DialogsTest, EachControllerOpensItsPageAtItsSize) {
  struct Case {
    com::ComPtr<DialogController> controller;
    const char* page;
    std::int32_t width, height;
  };
  // One empty list serves every case that needs an object. It has to be there because a
  // by-reference input without an object makes Create throw before any page is loaded.
  auto list = com::Variant(com::MakeObject<benivo::ListItems>());
  const Case cases[] = {
      {com::MakeObject<DialogAddAccount>(), "dialog-edit-account.htm", 550, 468},
      {com::MakeObject<DialogEditFund>(), "dialog-edit-fund.htm", 550, 468},
      {com::MakeObject<DialogEditHonorarium>(), "dialog-edit-honorarium.htm", 490, 400},
      {com::MakeObject<DialogEditPaymentType>(), "dialog-edit-paymenttype.htm", 550, 468},
      {com::MakeObject<DialogSelectHonorList>(), "dialog-select-honorarium-list.htm", 540, 550},
      {com::MakeObject<DialogEditCampaign>(), "dialog-edit-campaign.htm", 600, 300},
      {com::MakeObject<DialogDeleteMatch>(), "dialog-delete-match.htm", 550, 468},
      {com::MakeObject<DialogConfirmPayCredit>(), "dialog-confirm-paymentcredit-amount.htm", 550, 468},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    // Not every controller has these two members, so each is looked up by name first and assigned
    // only where it exists.
    for (const char* name : {"FundAccts", "List"})
      if (com::HasMember(com::Variant(c.controller), name)) com::PutRef(com::Variant(c.controller), name, list);
    // The context is shared by the cases, so earlier loads are dropped to make entry 0 the load of
    // this controller.
    context->loads.clear();
    c.controller->Create();
    // This has to be an ASSERT: the lines below index entry 0, which does not exist when Create
    // loaded nothing.
    ASSERT_EQ(context->loads.size(), 1u);
    EXPECT_EQ(context->loads[0].file, c.page);
    EXPECT_EQ(context->loads[0].width, c.width);
    EXPECT_EQ(context->loads[0].height, c.height);
  }
}

// Each controller's members are numbered in its interface's order, Create and Load among its
// properties where that order puts them.
TEST_F(DialogsTest, MembersAreNumberedInTheInterfaceOrder) {
  struct Case {
    com::ComPtr<DialogController> controller;
    // Names in the order their ids must rise. A controller may have further members between them,
    // since only the order is checked and not the exact numbers.
    std::vector<const char*> order;
  };
  const Case cases[] = {
      {com::MakeObject<DialogEditPaymentCredit>(),
       {"Title", "Heading", "Action", "Create", "Load", "IsPledgePayment", "PaymentDonorId", "PaymentAmount",
        "PaymentCredit", "PaymentCredits"}},
      {com::MakeObject<DialogConfirmPayCredit>(),
       {"Title", "Heading", "ConfirmationMessage", "Create", "Load", "IsFromPaymentSave", "IsPledgePayment"}},
      {com::MakeObject<DialogEditPaymentFunds>(), {"Title", "Heading", "Pledge", "Payment", "Create", "Load"}},
      {com::MakeObject<DialogDeleteMatch>(),
       {"Title", "Heading", "Action", "Create", "Load", "DeleteAction", "GiftId", "PaymentId"}},
      {com::MakeObject<DialogEditMatch>(),
       {"Title", "Heading", "Action", "Create", "Load", "DonorName", "DonorId", "Amount"}},
      {com::MakeObject<DialogEditPaymentType>(),
       {"Title", "Heading", "Action", "List", "Position", "Index", "Create", "Load", "PaymentType"}},
      {com::MakeObject<DialogSelectHonorList>(),
       {"Title", "Heading", "Create", "Load", "ListId", "ListName", "FromDate", "ToDate"}},
      {com::MakeObject<DialogEditCampaign>(), {"Title", "Action", "Campaign_EndDate", "Index", "Create", "Load"}},
      {com::MakeObject<DialogEditFund>(), {"Title", "ListId", "FundAccts", "Index", "Create", "Load"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order.front());
    // Starting at -1 lets the first member have id 0 while a negative id fails. From there each id
    // must be strictly greater: 0, 1, 5 would pass, and 0, 2, 2 would fail on the third name.
    com::DISPID last = -1;
    for (const char* name : c.order) {
      const com::DISPID id = com::DispIdOf(c.controller.get(), name);
      EXPECT_GT(id, last) << name;
      last = id;
    }
  }
  // Each id still reaches its own property.
  auto credit = com::MakeObject<DialogEditPaymentCredit>();
  const com::Variant v(static_cast<com::IDispatch*>(credit.get()));
  // A text and a number are written through members that lie apart in the table and then read
  // back. If an id led to a neighbouring property, one of the two values would come back wrong.
  com::Put(v, "Heading", std::string("Credit"));
  com::Put(v, "PaymentDonorId", 12);
  EXPECT_EQ(com::Get(v, "Heading").ToString(), "Credit");
  EXPECT_EQ(com::Get(v, "PaymentDonorId").ToInt32(), 12);
}

TEST_F(DialogsTest, RequiredInputsAreReportedByName) {
  struct Case {
    com::ComPtr<DialogController> controller;
    // Inputs given before Create. Whatever is left out is either optional or must turn up in the
    // reported list: the account edit case leaves out both ListId and Visible, yet only ListId is
    // expected, while the fund edit page does insist on Visible.
    std::vector<std::pair<const char*, com::Variant>> assigned;
    std::vector<std::string> reported;
  };
  auto list = com::Variant(com::MakeObject<benivo::ListItems>());
  const std::string tail = " parameter must be specified before creating the dialog";
  const Case cases[] = {
      {com::MakeObject<DialogAddAccount>(), {}, {}},
      {com::MakeObject<DialogEditAccount>(),
       {{"AccountId", com::Variant(3)}, {"AccountName", com::Variant("Bank")}, {"AccountType", com::Variant("Asset")}},
       {"The ListId" + tail}},
      {com::MakeObject<DialogEditFund>(),
       {{"FundAccts", list}, {"List", list}, {"FundName", com::Variant("Gen")}, {"Class", com::Variant(0)},
        {"Position", com::Variant(1)}, {"Index", com::Variant(1)}},
       {"The Visible" + tail}},
      {com::MakeObject<DialogEditCampaign>(),
       {{"Action", com::Variant("add")}, {"List", list}, {"Position", com::Variant(1)}, {"Index", com::Variant(1)}},
       {}},
  };
  for (const Case& c : cases) {
    // The shell collects reports across cases, so without this the second case would also be
    // compared against messages of the first.
    app->shell->errors.clear();
    for (const auto& [name, value] : c.assigned) {
      // Objects have to go in by reference and plain values by value, so the kind of the value
      // decides which call is used.
      if (value.IsObject()) com::PutRef(com::Variant(c.controller), name, value);
      else com::Put(com::Variant(c.controller), name, value);
    }
    c.controller->Create();
    EXPECT_EQ(Reports(), c.reported) << c.controller->plan().className;
  }
  // The fixed action of the add page; a by-reference input that holds no object stops the dialog.
  auto add = Make<DialogAddAccount>();
  // The expectations sit inside the page because that is the moment the inputs are on the
  // clipboard and the user would see them. Action was never assigned here, so "add" must come from
  // the controller itself.
  context->page = [this] { EXPECT_EQ(Clip("action").ToString(), "add"); EXPECT_TRUE(Clip("title").IsEmpty()); };
  add->Create();
  context->page = nullptr;
  // Emptying the loads first gives the last check its meaning: the add fund dialog throws before
  // it has opened a page, not after.
  context->loads.clear();
  EXPECT_THROW(Make<DialogAddFund>()->Create(), com::ComError);
  EXPECT_TRUE(context->loads.empty());
}

TEST_F(DialogsTest, OutputsAreReadOnlyOnOk) {
  auto edit = Make<DialogEditAccount>();
  com::Variant e(edit);
  com::Put(e, "ListId", 1);
  com::Put(e, "AccountId", 3);
  com::Put(e, "AccountName", "Bank");
  com::Put(e, "AccountType", "Asset");
  com::Put(e, "Visible", true);
  // First round: the page changes both values but answers False, so neither may reach the
  // controller. The same page answering True follows, and the difference between the rounds is
  // then down to the answer alone.
  Page({{"accountname", com::Variant("Savings")}, {"Visible", com::Variant(false)}}, com::Variant(false));
  EXPECT_FALSE(edit->Create().ToBool());
  EXPECT_EQ(com::Get(e, "AccountName").ToString(), "Bank");  // cancelled: as assigned
  Page({{"accountname", com::Variant("Savings")}, {"Visible", com::Variant(false)}}, com::Variant(true));
  EXPECT_TRUE(edit->Create().ToBool());
  EXPECT_EQ(com::Get(e, "AccountName").ToString(), "Savings");  // keys are case-blind
  EXPECT_TRUE(com::Get(e, "Visible").ToBool());                 // the edit page does not hand it back

  auto fund = Make<DialogAddFund>();
  com::Variant f(fund);
  // The add and edit fund dialogs differ in their starting Index: the add one begins at -1, the
  // edit one at Empty until the caller assigns it.
  EXPECT_EQ(com::Get(f, "Index").ToInt32(), -1);
  EXPECT_TRUE(com::Get(com::Variant(Make<DialogEditFund>()), "Index").IsEmpty());
  // The page below sets only FundName, so this value shows that a confirmed close does not blank
  // an output the page left alone.
  com::Put(f, "FundDesc", "kept");
  auto accts = com::Variant(com::MakeObject<benivo::ListItems>());
  com::PutRef(f, "FundAccts", accts);
  com::PutRef(f, "List", accts);
  com::Put(f, "Position", 1);
  Page({{"FundName", com::Variant("Building")}}, com::Variant(true));
  fund->Create();
  EXPECT_EQ(com::Get(f, "FundName").ToString(), "Building");
  EXPECT_EQ(com::Get(f, "FundDesc").ToString(), "kept");

  auto match = Make<DialogEditMatch>();
  com::Variant m(match);
  com::Put(m, "DonorName", "Acme");
  // An answer of 2 is not zero, yet DonorName must stay "Acme". Outputs are therefore read on a
  // real True only, and a looser test for non-zero would break this.
  Page({{"donorname", com::Variant("Other")}, {"donorid", com::Variant(9)}, {"amount", com::Variant("12.5")}}, com::Variant(2));
  match->Create();
  EXPECT_EQ(com::Get(m, "DonorName").ToString(), "Acme");
  Page({{"donorname", com::Variant("Other")}, {"donorid", com::Variant(9)}, {"amount", com::Variant("12.5")}}, com::Variant(true));
  match->Create();
  EXPECT_EQ(com::Get(m, "DonorId").ToInt32(), 9);
  // Currency is a fixed-point number with four decimal places, held as an integer: the page's text
  // "12.5" becomes 12.5 x 10000 = 125000.
  EXPECT_EQ(com::Get(m, "Amount").ToCurrency().scaled, 125000);

  auto choose = Make<DialogSelectHonorList>();
  com::Variant s(choose);
  com::Put(s, "ListName", "Tributes");
  // The chosen list and range come only from the page.
  for (const char* result : {"ListId", "FromDate", "ToDate"}) EXPECT_THROW(com::Put(s, result, 3), com::ComError) << result;
  // Cancelling before anything was chosen leaves the results at their typed starting values, 0 for
  // the list and day 0 for the date, rather than Empty. The assigned name is untouched.
  Page({}, com::Variant(false));
  choose->Create();
  EXPECT_EQ(com::Get(s, "ListId").ToInt32(), 0);
  EXPECT_EQ(com::Get(s, "ListName").ToString(), "Tributes");
  EXPECT_EQ(com::Get(s, "FromDate").ToDate().days, 0);
  // Results are stored one by one as they convert, with no rolling back. Here 4 is stored, then
  // "x" cannot become a date and Create throws, so a caller that catches the error finds the new
  // ListId beside an unfinished range.
  Page({{"listid", com::Variant(4)}, {"fromdate", com::Variant("1/1/2021")}, {"todate", com::Variant("x")}}, com::Variant(true));
  EXPECT_THROW(choose->Create(), com::ComError);
  EXPECT_EQ(com::Get(s, "ListId").ToInt32(), 4);  // read before the failing one
}

// The edit pages hand the caller's object in under the lower-case key and read the same entry
// back under the capitalised one: a page that leaves it alone, or is cancelled, leaves the
// caller's object; one that puts another there on OK hands that one back.
TEST_F(DialogsTest, TheEditPagesHandTheirObjectBackThroughOneEntry) {
  struct Case {
    com::ComPtr<DialogController> controller;
    // Capitalised name of the object, used both as the controller's property and as the clipboard
    // key the page writes to.
    const char* held;
    com::Variant mine, other;
  };
  const Case cases[] = {
      {Make<DialogEditHonorarium>(), "Honorarium", com::Variant(com::MakeObject<Honorarium>()),
       com::Variant(com::MakeObject<Honorarium>())},
      {Make<DialogEditPaymentType>(), "PaymentType", com::Variant(com::MakeObject<PaymentType>()),
       com::Variant(com::MakeObject<PaymentType>())},
  };
  const auto list = com::Variant(com::MakeObject<benivo::ListItems>());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.held);
    const com::Variant v(c.controller);
    com::Put(v, "Action", "edit");
    com::Put(v, "Position", 1);
    com::Put(v, "Index", 1);
    com::PutRef(v, "List", list);
    com::PutRef(v, c.held, c.mine);
    struct Close {
      std::map<std::string, com::Variant> page;
      bool ok;
      // Points at whichever of the case's two objects the property must hold once the dialog has
      // closed.
      const com::Variant* expected;
    };
    // In turn: the page leaves the entry alone and confirms, puts another object there and
    // cancels, then puts it there and confirms. The confirming swap must come last, since after it
    // the property holds the other object and no longer the caller's.
    const Close closes[] = {{{}, true, &c.mine}, {{{c.held, c.other}}, false, &c.mine}, {{{c.held, c.other}}, true, &c.other}};
    for (const Close& close : closes) {
      context->page = [&] {
        // Seven entries are expected with the object stored once. Were the two spellings of its
        // key kept apart, the object would take two entries and the count would be eight.
        EXPECT_EQ(dialog->clipboard->values.size(), 7u) << "one entry for the object, whichever case names it";
        for (const auto& [k, value] : close.page) dialog->clipboard->values[k] = value;
        dialog->returnValue = com::Variant(close.ok);
      };
      c.controller->Create();
      // Compares the interface pointers, so an equal copy of the object would fail. The caller has
      // to get back the very same instance.
      EXPECT_EQ(com::Get(v, c.held).RawDispatch(), close.expected->RawDispatch()) << close.ok;
    }
    // An entry the page emptied holds no object of that class: the close fails and the
    // reference stays as it was.
    com::PutRef(v, c.held, c.mine);
    context->page = [&] {
      dialog->clipboard->values[c.held] = com::Variant();
      dialog->returnValue = com::Variant(true);
    };
    EXPECT_THROW(c.controller->Create(), com::ComError);
    EXPECT_EQ(com::Get(v, c.held).RawDispatch(), c.mine.RawDispatch());
    // The two cases use different keys for their object. An Honorarium entry left behind would
    // raise the count in the PaymentType case from seven to eight.
    dialog->clipboard->values.clear();
  }
}

TEST_F(DialogsTest, TheHonorListChoiceConvertsWhatThePageReturns) {
  auto choose = Make<DialogSelectHonorList>();
  const com::Variant s(choose);
  Page({{"listid", com::Variant(4.6)}, {"fromdate", com::Variant("1/2/2021")}, {"todate", com::Variant("3/4/2021")}},
       com::Variant(true));
  com::Put(s, "ListName", "Tributes");
  choose->Create();
  EXPECT_EQ(com::Get(s, "ListId").ToInt32(), 5) << "rounded";
  EXPECT_EQ(com::Get(s, "ListName").ToString(), "Tributes") << "handed in as listname and left by the page";
  // The expected day is made by the same text conversion, so the check holds whichever way the
  // date is read: January 2 before March 4, or February 1 before April 3. The next line needs only
  // that order.
  EXPECT_EQ(com::Get(s, "FromDate").ToDate().days, com::Variant("1/2/2021").ToDate().days);
  EXPECT_GT(com::Get(s, "ToDate").ToDate().days, com::Get(s, "FromDate").ToDate().days);
}

TEST_F(DialogsTest, DeleteMatchHandsAnEmptyActionAndReadsTheChoice) {
  auto del = Make<DialogDeleteMatch>();
  com::Variant d(del);
  com::Put(d, "GiftId", 12);
  context->page = [this] {
    // Action was never assigned, yet the page must receive it as a string and not as an Empty
    // value.
    EXPECT_TRUE(Clip("action").IsString());
    EXPECT_EQ(Clip("giftid").ToInt32(), 12);
    dialog->clipboard->values["deleteaction"] = com::Variant(2);
    dialog->returnValue = com::Variant(true);
  };
  EXPECT_TRUE(del->Create().ToBool());
  EXPECT_EQ(com::Get(d, "DeleteAction").ToInt32(), 2);
  EXPECT_THROW(com::Get(d, "GiftId"), com::ComError);  // write-only
}

// The credit dialogs hand their values in their order, the credit and its list by reference so
// that the page edits the caller's objects, read nothing back, and answer the page's return
// value as it came.
TEST_F(DialogsTest, TheCreditDialogsHandTheirValuesAndAnswerWithThePagesReturnValue) {
  auto credit = com::MakeObject<PaymentCredit>();
  auto credits = com::MakeObject<PaymentCredits>();
  auto edit = Make<DialogEditPaymentCredit>();
  com::Variant e(edit);
  com::Put(e, "Title", "Soft Credit");
  com::Put(e, "Heading", "Credit a donor");
  com::Put(e, "Action", "add");
  com::Put(e, "IsPledgePayment", true);
  com::Put(e, "PaymentDonorId", 12);
  com::Put(e, "PaymentAmount", 25);
  com::PutRef(e, "PaymentCredit", com::Variant(credit));
  com::PutRef(e, "PaymentCredits", com::Variant(credits));
  // The property checks the class of what it is given: the list of credits is refused where a
  // single credit belongs. The credit assigned earlier stays in place, as the page's edit of it
  // further down shows.
  EXPECT_THROW(com::PutRef(e, "PaymentCredit", com::Variant(credits)), com::ComError);
  // From here on the clipboard logs each store in order. In the log text "=" marks a value and "&"
  // an object stored by reference, so a change from one to the other fails even if the page would
  // still work.
  dialog->clipboard->logStores = true;
  context->page = [this] {
    // Nothing is read back after this dialog closes, so the edit can reach the caller only because
    // both hold the same credit. The amount of 10 shows up below as 10 x 10000 = 100000.
    com::Put(Clip("paymentcredit"), "CreditAmount", 10);  // the page edits the credit in place
    dialog->returnValue = com::Variant(true);
  };
  EXPECT_TRUE(edit->Create().ToBool());
  EXPECT_EQ(dialog->clipboard->LogText(),
            (std::vector<std::string>{"title=Soft Credit", "heading=Credit a donor", "action=add", "ispledgepayment=True",
                                      "paymentdonorid=12", "paymentamount=25", "paymentcredit&object",
                                      "paymentcredits&object"}));
  EXPECT_EQ(credit->CreditAmount().scaled, 100000);
  EXPECT_EQ(com::Get(e, "PaymentAmount").ToCurrency().scaled, 250000);

  auto confirm = Make<DialogConfirmPayCredit>();
  com::Variant c(confirm);
  com::Put(c, "ConfirmationMessage", "Credit the whole payment?");
  com::Put(c, "IsFromPaymentSave", true);
  // Three answers, one of them neither True nor False. Both the variant type and the text are
  // compared, so turning the 2 into a Boolean on the way out would be caught.
  for (const com::Variant& answer : {com::Variant(true), com::Variant(false), com::Variant(2)}) {
    SCOPED_TRACE(answer.ToDisplayString());
    // Logging is still on, so the log is emptied to leave just the five stores of this round.
    dialog->clipboard->log.clear();
    Page({}, answer);
    const com::Variant got = confirm->Create();
    EXPECT_EQ(got.vt(), answer.vt());
    EXPECT_EQ(got.ToDisplayString(), answer.ToDisplayString());
    // Inputs that were not assigned are still handed over, each in its own way: Title and Heading
    // as Empty, but IsPledgePayment as False because it is a typed flag.
    EXPECT_EQ(dialog->clipboard->LogText(),
              (std::vector<std::string>{"title=Empty", "heading=Empty", "confirmationmessage=Credit the whole payment?",
                                        "isfrompaymentsave=True", "ispledgepayment=False"}));
  }
}

TEST_F(DialogsTest, ChildStepsBringTheirPageBack) {
  struct Case {
    com::ComPtr<DialogController> controller;
    const char* cookie;
    bool staysOpen;
    const char* page;
  };
  // The cookie names the step that finished. One a controller does not know lets the dialog close,
  // while a known one holds it open and returns to its page. The delete match dialog is the
  // exception: it stays open for any cookie tried here and goes to no page.
  const Case cases[] = {
      {com::MakeObject<DialogEditPaymentCredit>(), "", false, ""},
      {com::MakeObject<DialogEditPaymentCredit>(), "credit", true, "dialog-edit-paymentcredit.htm"},
      {com::MakeObject<DialogEditMatch>(), "other", false, ""},
      {com::MakeObject<DialogEditCampaign>(), "attachdonor", true, "dialog-edit-campaign.htm"},
      {com::MakeObject<DialogEditPaymentType>(), "attachdonor", true, "dialog-edit-paymenttype.htm"},
      {com::MakeObject<DialogEditHonorarium>(), "other", false, ""},
      {com::MakeObject<DialogDeleteMatch>(), "any", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.controller->plan().className) + " " + c.cookie);
    dialog->wentTo.clear();
    com::Variant child(com::MakeObject<DialogAddAccount>()), allow(true);
    // The last argument works both ways. It goes in as True, meaning the dialog may close, and the
    // controller sets it to False to keep the dialog open.
    c.controller->Template().DialogChildComplete(child, com::Variant(c.cookie), allow);
    EXPECT_EQ(!allow.ToBool(), c.staysOpen);
    EXPECT_EQ(dialog->wentTo.empty() ? std::string() : dialog->wentTo.back(), c.page);
  }
}

// The donor picker of the honorarium page exposes DonorId and DonorName.
class Picker : public com::Object {
 public:
  std::int32_t id = 5;
  std::int32_t DonorId() const { return id; }
  std::string DonorName() const { return "Ann Lee"; }
  // The controllers find the donor through these names at run time, so the strings matter and not
  // the C++ method names. The table is static and built on first use, then shared by all pickers.
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<Picker>("Picker")
                              .Get("DonorId", &Picker::DonorId)
                              .Get("DonorName", &Picker::DonorName)
                              .Done();
    return t;
  }
};

TEST_F(DialogsTest, APickedDonorJoinsThePendingNotifyListOnce) {
  auto honorarium = com::MakeObject<Honorarium>();
  // The two holders get different ids, 3 and 8, so the list id on the added item shows which
  // object it was taken from.
  honorarium->SetId(3);
  auto paymentType = com::MakeObject<PaymentType>();
  paymentType->SetId(8);
  struct Case {
    com::ComPtr<DialogController> controller;
    const char* held;
    com::Variant object;
    std::int32_t listId;
    com::Variant wrongObject;
  };
  const Case cases[] = {
      {Make<DialogEditHonorarium>(), "Honorarium", com::Variant(honorarium), 3,
       com::Variant(com::MakeObject<PaymentType>())},
      {Make<DialogEditPaymentType>(), "PaymentType", com::Variant(paymentType), 8,
       com::Variant(com::MakeObject<Honorarium>())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.held);
    com::PutRef(com::Variant(c.controller), c.held, c.object);
    com::Put(com::Variant(c.controller), "Title", "Tribute");
    auto pending = com::MakeObject<benivo::ListItems>();
    // The pending list is not a property of the controller. The step finds it on the clipboard
    // under this key, so it must be there before the step runs.
    dialog->clipboard->values["tempNotifyList"] = com::Variant(pending);
    com::Variant child(com::MakeObject<Picker>());
    // The same donor is confirmed twice and then a pick is cancelled. The first adds an item, the
    // second must not add a duplicate, the third adds nothing, so the count ends at 1, and all
    // three keep the dialog open.
    for (bool picked : {true, true, false}) {
      dialog->returnValue = com::Variant(picked);
      com::Variant allow(true);
      c.controller->Template().DialogChildComplete(child, com::Variant("attachdonor"), allow);
      EXPECT_FALSE(allow.ToBool());
    }
    // Item counts from 1, and the lines below read item 1, so the test stops here if the list is
    // empty.
    ASSERT_EQ(pending->Count(), 1);
    com::Variant item = com::Get(com::Variant(pending), "Item", 1);
    EXPECT_EQ(com::Get(item, "Display").ToString(), "Ann Lee");
    EXPECT_EQ(com::Get(item, "FKEntityId").ToInt32(), 5);
    EXPECT_EQ(com::Get(item, "FKListId").ToInt32(), c.listId);
    // The step also puts the controller's own inputs back on the clipboard, because the edit page
    // is about to load again and reads them from there.
    EXPECT_EQ(Clip("title").ToString(), "Tribute");
    EXPECT_EQ(Clip(c.held).RawDispatch(), c.object.RawDispatch());
    EXPECT_TRUE(app->shell->errors.empty());
    EXPECT_THROW(com::PutRef(com::Variant(c.controller), c.held, c.wrongObject), com::ComError);
  }
}

// Only the addition to the pending list fails quietly: a confirmed picker without a donor fails
// the step and leaves the dialog free to close; a cancelled one is not read, and the edit page
// comes back with its inputs.
TEST_F(DialogsTest, OnlyTheNotifyListAdditionFailsQuietly) {
  auto honorarium = com::MakeObject<Honorarium>();
  honorarium->SetId(3);
  auto edit = Make<DialogEditHonorarium>();
  com::PutRef(com::Variant(edit), "Honorarium", com::Variant(honorarium));
  com::Put(com::Variant(edit), "Action", "edit");
  com::Variant noDonor(com::MakeObject<DialogAddAccount>());
  struct Case {
    bool picked;
    bool fails;
  };
  for (const Case c : {Case{true, true}, Case{false, false}}) {
    SCOPED_TRACE(c.picked);
    dialog->clipboard->values.clear();
    dialog->wentTo.clear();
    dialog->returnValue = com::Variant(c.picked);
    com::Variant allow(true);
    if (c.fails) {
      EXPECT_THROW(edit->Template().DialogChildComplete(noDonor, com::Variant("attachdonor"), allow), com::ComError);
    } else {
      edit->Template().DialogChildComplete(noDonor, com::Variant("attachdonor"), allow);
    }
    // In the failing case the flag keeps the True it went in with, since the error came before the
    // controller touched it. For the same reason no page was opened and the clipboard is still
    // empty below.
    EXPECT_EQ(allow.ToBool(), c.fails);
    EXPECT_EQ(dialog->wentTo.size(), c.fails ? 0u : 1u);
    EXPECT_EQ(Clip("action").ToString(), c.fails ? "" : "edit");
    EXPECT_EQ(Clip("Honorarium").RawDispatch(), c.fails ? nullptr : static_cast<com::IDispatch*>(honorarium.get()));
  }
}

// The match page's donor step: a confirmed pick takes the child's donor, a cancelled one keeps
// the previous; either way the match page comes back with its values on the clipboard.
TEST_F(DialogsTest, TheMatchPagesDonorStepBringsTheMatchPageBack) {
  auto match = Make<DialogEditMatch>();
  com::Variant m(match);
  com::Put(m, "Title", "Match");
  com::Put(m, "Heading", "Matching gift");
  com::Put(m, "Action", "add");
  com::Put(m, "DonorName", "Acme");
  com::Put(m, "DonorId", 4);
  com::Variant child(com::MakeObject<Picker>());
  struct Case {
    bool picked;
    const char* name;
    std::int32_t id;
  } cases[] = {{false, "Acme", 4}, {true, "Ann Lee", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picked);
    dialog->wentTo.clear();
    dialog->returnValue = com::Variant(c.picked);
    com::Variant allow(true);
    match->Template().DialogChildComplete(child, com::Variant("matchedorg"), allow);
    EXPECT_FALSE(allow.ToBool());
    EXPECT_EQ(dialog->wentTo, std::vector<std::string>{"dialog-edit-match.htm"});
    EXPECT_EQ(com::Get(m, "DonorName").ToString(), c.name);
    EXPECT_EQ(com::Get(m, "DonorId").ToInt32(), c.id);
    // The clipboard must hold the donor as it is after the pick. Handing the values over before
    // reading the child would bring the page back with Acme although Ann Lee was chosen.
    EXPECT_EQ(dialog->clipboard->values["DonorName"].ToString(), c.name);
    EXPECT_EQ(dialog->clipboard->values["DonorId"].ToInt32(), c.id);
    for (const auto& [key, want] : {std::pair{"title", "Match"}, {"heading", "Matching gift"}, {"action", "add"}})
      EXPECT_EQ(Clip(key).ToString(), want) << key;
  }
}

// The funds page works on the payment itself and hands back the one it leaves on confirmation.
TEST_F(DialogsTest, TheFundsPageGetsThePaymentAndHandsBackItsOwnOnOk) {
  auto funds = Make<DialogEditPaymentFunds>();
  com::Variant f(funds);
  // Payment accepts these list objects, unlike the Honorarium and PaymentType properties, which
  // refuse an object of another class. Only identity matters below: which of the two the property
  // points at.
  com::Variant payment(com::MakeObject<benivo::ListItems>()), replaced(com::MakeObject<benivo::ListItems>());
  com::PutRef(f, "Payment", payment);
  com::Put(f, "Pledge", true);
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    context->page = [&, ok] {
      EXPECT_EQ(Clip("Payment").RawDispatch(), payment.RawDispatch());
      EXPECT_TRUE(Clip("pledge").ToBool());
      // The page swaps the object in both rounds, but the property follows the swap only when the
      // page answers True. When it is cancelled the caller's payment stays.
      dialog->clipboard->values["Payment"] = replaced;
      dialog->returnValue = com::Variant(ok);
    };
    funds->Create();
    EXPECT_EQ(com::Get(f, "Payment").RawDispatch(), (ok ? replaced : payment).RawDispatch());
    com::PutRef(f, "Payment", payment);
  }
}

// The campaign page gets only its seven inputs; nothing comes back from it, and a donor-picking
// step brings the page back with its title, heading and action, whatever the step returned.
TEST_F(DialogsTest, TheCampaignPageGetsItsInputsAndHandsNothingBack) {
  auto campaign = Make<DialogEditCampaign>();
  com::Variant c(campaign), list(com::MakeObject<benivo::ListItems>());
  const std::pair<const char*, com::Variant> assigned[] = {
      {"Action", com::Variant("edit")},           {"Campaign_Name", com::Variant("Spring")},
      {"Campaign_Goal", com::Variant(1000)},      {"Campaign_TotalExpenses", com::Variant(25)},
      {"Campaign_StartDate", com::Variant("1/1/2027")}, {"Campaign_EndDate", com::Variant("6/30/2027")},
      {"Position", com::Variant(2)},              {"Index", com::Variant(4)}};
  for (const auto& [name, value] : assigned) com::Put(c, name, value);
  com::PutRef(c, "List", list);
  std::vector<std::string> keys;
  context->page = [this, &keys] {
    // The keys are gathered before the page writes anything, so they are exactly what the
    // controller handed over. Goal, expenses and both dates were assigned and must be missing from
    // them.
    for (const auto& [k, v] : dialog->clipboard->values) keys.push_back(k);
    EXPECT_EQ(Clip("campaign_name").ToString(), "Spring");
    EXPECT_TRUE(Clip("title").IsEmpty());
    // The page alters one value it was given and one it was not, then confirms. The loop after
    // Create expects all the assigned values unchanged, so neither change may come back.
    dialog->clipboard->values["campaign_name"] = com::Variant("Autumn");
    dialog->clipboard->values["Campaign_Goal"] = com::Variant(5);
    dialog->returnValue = com::Variant(true);
  };
  EXPECT_TRUE(campaign->Create().ToBool());
  EXPECT_EQ(keys, (std::vector<std::string>{"action", "campaign_name", "heading", "Index", "list", "position", "title"}));
  for (const auto& [name, value] : assigned)
    EXPECT_EQ(com::Get(c, name).ToDisplayString(), value.ToDisplayString()) << name;
  EXPECT_TRUE(app->shell->errors.empty());

  // Set only now, because the page above had to find an Empty title.
  com::Put(c, "Title", "Campaign");
  com::Put(c, "Heading", "Edit the campaign");
  for (bool picked : {true, false}) {
    dialog->clipboard->values.clear();
    dialog->wentTo.clear();
    dialog->returnValue = com::Variant(picked);
    // The child does offer a donor, so the count of three entries below shows that the step
    // ignored it, even when it was confirmed.
    com::Variant child(com::MakeObject<Picker>()), allow(true);
    campaign->Template().DialogChildComplete(child, com::Variant("attachdonor"), allow);
    EXPECT_FALSE(allow.ToBool());
    EXPECT_EQ(Clip("title").ToString(), "Campaign");
    EXPECT_EQ(Clip("heading").ToString(), "Edit the campaign");
    EXPECT_EQ(Clip("action").ToString(), "edit");
    EXPECT_EQ(dialog->clipboard->values.size(), 3u);  // nothing taken from the step
    EXPECT_EQ(dialog->wentTo, std::vector<std::string>{"dialog-edit-campaign.htm"});
  }
}

// The add page hands back what the user chose for the account, its visibility included.
TEST_F(DialogsTest, TheAddAccountPageHandsBackItsVisibility) {
  auto add = Make<DialogAddAccount>();
  com::Variant a(add);
  // Starts as True so that the False coming from the page is a visible change. The edit account
  // dialog behaves differently and keeps its own value.
  com::Put(a, "Visible", true);
  Page({{"accountname", com::Variant("Bank")}, {"visible", com::Variant(false)}}, com::Variant(true));
  EXPECT_TRUE(add->Create().ToBool());
  EXPECT_EQ(com::Get(a, "AccountName").ToString(), "Bank");
  EXPECT_FALSE(com::Get(a, "Visible").ToBool());
  EXPECT_TRUE(com::Get(a, "AccountId").IsEmpty());  // a key the page did not set reads Empty
}

TEST_F(DialogsTest, TheModuleRegistersItsClassesByProgId) {
  // Registration has to come first, since the objects below are created by looking up their names
  // in this shared registry.
  RegisterLedgerClasses(com::ClassRegistry::Instance());
  RegisterPaymentClasses(com::ClassRegistry::Instance());
  for (const char* progId : {"Donations.AccountingManage", "Donations.AttributeManage", "Donations.Payments",
                             "Donations.Transactions", "Donations.DialogEditFund", "Donations.DialogDeleteMatch"})
    EXPECT_TRUE(com::CreateObject(progId)) << progId;
  EXPECT_THROW(com::CreateObject("Donations.DialogSelectHonorList"), com::ComError);  // only through the factory
}

}  // namespace
}  // namespace donations
