// The donation and pledge rows of smart lists on a Jet file: the menu by rights and list type
// as a table, the default action, the navigations of each action, the delete prompts with
// their receipt notes and what each answer deletes, and the preview tab.
#include <gtest/gtest.h>

#include "lists/SmartListView.h"
#include "lists_fixture.h"

namespace donations::testing {
namespace {

// The flat menu of the event: the entries appended, as "flags|text|id".
class Menu : public com::Object {
 public:
  std::vector<std::string> items;
  void AppendItem(std::int32_t flags, const std::string& text, std::int32_t id) {
    // Text is joined as it comes, so an entry with empty text keeps both bars: flags 2048, no text
    // and id 0 give "2048||0".
    items.push_back(std::to_string(flags) + "|" + text + "|" + std::to_string(id));
  }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<Menu>("Flatmenu").Method("AppendItem", &Menu::AppendItem).Done();
    return t;
  }
};

// A preview pane's page: the ids its Init was called with.
class PreviewPage : public com::Object {
 public:
  std::vector<std::int32_t> inits;
  void Init(std::int32_t id) { inits.push_back(id); }
  // Each step of the walk from the page to its preview tab answers this same object, so whichever
  // path the view takes, the Init calls gather in one `inits`.
  com::ComPtr<PreviewPage> Self() { return com::ComPtr<PreviewPage>(this); }
  com::ComPtr<PreviewPage> GetElementById(const std::string& id) {
    // EXPECT_EQ does not stop the call: a wrong id fails the test, yet the page is still handed
    // back and the walk goes on to Init.
    EXPECT_EQ(id, "ListPreview");
    return Self();
  }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<PreviewPage>("Page")
                              .Method("Init", &PreviewPage::Init)
                              .Get("Document", &PreviewPage::Self)
                              .Method("getElementById", &PreviewPage::GetElementById)
                              .Get("PreviewPaneTab", &PreviewPage::Self)
                              .Get("firstChild", &PreviewPage::Self)
                              .Done();
    return t;
  }
};

// The list's preview tab: its key.
class PreviewTab : public com::Object {
 public:
  std::string key;
  std::string Key() const { return key; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<PreviewTab>("PreviewTab").Get("Key", &PreviewTab::Key).Done();
    return t;
  }
};

// Each test describes the current event with Event, calls a handler of `view`, then reads what the
// doubles recorded. GoogleTest builds a new fixture object per test, so the records start empty;
// within one test they pile up unless cleared, which is why later checks index prompts[1] or clear
// the navigations first.
class ActionMenu : public ListsFixture {
 protected:
  // The current event: a row of `type` with the entity id and the row's fields.
  com::ComPtr<bvsdk::SmartListViewEventData> Event(const std::string& type, std::int32_t actionId = 0,
                                                   std::int32_t entityId = 0, bool pledge = false,
                                                   std::int32_t giftId = 0) {
    auto data = com::MakeObject<bvsdk::SmartListViewEventData>();
    com::Put(data, "ListContentType", type);
    // The same menu object goes into each event of a test, so entries from an earlier event are
    // still in it unless the test clears them.
    com::PutRef(data, "ActionMenu", com::Variant(com::ComPtr<com::IDispatch>(menu)));
    com::Put(data, "ActionId", actionId);
    com::Put(data, "Position", std::int32_t{1});
    com::Put(data, "EntityId", entityId);
    auto row = com::MakeObject<com::Collection>();
    // Add takes the value first and the key second; the keys are the column names under which the
    // handlers find the row's fields.
    row->Add(com::Variant(pledge), "donation_pledge");
    row->Add(com::Variant(giftId), "donation_id");
    row->Add(com::Variant(donor), "donor_donorid");
    com::PutRef(data, "EntityData", com::Variant(com::ComPtr<com::IDispatch>(row)));
    // The handlers get no event as an argument; they find it through the loader's
    // CurrentEvent.Data, so this must be set before a handler is called. It replaces the event set
    // before.
    loader->data = com::Variant(com::ComPtr<com::IDispatch>(data));
    return data;
  }
  void Choose(const std::string& type, std::int32_t actionId, std::int32_t entityId, bool pledge = false,
              std::int32_t giftId = 0) {
    Event(type, actionId, entityId, pledge, giftId);
    // The argument stays "donations" for pledge and donor rows too; what tells the rows apart is
    // the event's ListContentType.
    view->HandleActionMenu(com::Variant("donations"));
  }
  // Reads the flag in the stored row, so it shows what a delete wrote to the database and not the
  // state of an object in memory.
  bool Deleted(std::int32_t gift) {
    return Scalar("SELECT deleted FROM donor_gifts WHERE Id = " + std::to_string(gift)).ToBool();
  }
  com::ComPtr<Menu> menu = com::MakeObject<Menu>();
  com::ComPtr<SmartListView> view = com::MakeObject<SmartListView>();
};

// Pages and add-ins reach the row menu by name; the actions and the preview tab are the module's.
TEST_F(ActionMenu, OnlyTheMenuIsReachedByName) {
  const com::ComPtr<com::IDispatch> asDispatch(view.get());
  const com::Variant byName(asDispatch);
  EXPECT_TRUE(com::HasMember(byName, "ShowActionMenu"));
  // The lookup goes through IDispatch, the way late-bound callers find members, so a handler added
  // to the view's dispatch table by mistake would fail here.
  for (const char* member : {"HandleActionMenu", "HandleDefaultAction", "ShowPreviewTab", "RunAction"})
    EXPECT_FALSE(com::HasMember(byName, member)) << member;
  EXPECT_TRUE(asDispatch.As<ISmartListViewEvents>());
}

TEST_F(ActionMenu, EntriesByRightsAndListType) {
  struct Case {
    const char* type;
    std::vector<std::string> rights;
    std::vector<std::string> items;
  };
  // An empty rights list grants everything, so the case with no rights needs a key that matches
  // nothing, "none". Pledge rows obey the same "donations/..." keys as donation rows, and their
  // ids lie 200 higher (211 and 411 for edit). The separator and "View donor" depend on no right
  // here. The type is matched with its case: "Donations" gets no entries at all.
  const Case cases[] = {
      {"donations", {}, {"8192|Show details|210", "0|Edit Donation|211", "0|Delete Donation|215", "2048||0", "0|View donor|213"}},
      {"pledges", {}, {"8192|Show details|410", "0|Edit Pledge|411", "0|Delete Pledge|415", "2048||0", "0|View donor|413"}},
      {"donations", {"donations/view"}, {"8192|Show details|210", "2048||0", "0|View donor|213"}},
      {"pledges", {"donations/edit", "donations/delete"}, {"0|Edit Pledge|411", "0|Delete Pledge|415", "2048||0", "0|View donor|413"}},
      {"donations", {"none"}, {"2048||0", "0|View donor|213"}},
      {"Donations", {}, {}},
      {"donors", {}, {}},
      {"", {}, {}},
  };
  for (const Case& c : cases) {
    Rights(c.rights);
    // Without this, a case would be compared with its own entries preceded by those of the cases
    // before it.
    menu->items.clear();
    Event(c.type);
    view->ShowActionMenu(com::Variant("donations"));
    EXPECT_EQ(menu->items, c.items) << c.type << " with " << c.rights.size() << " rights";
  }
}

TEST_F(ActionMenu, DefaultActionShowsDetailsWhenViewIsAllowed) {
  // Makes the payment's id differ from its gift's, so that a page opened with the payment's id
  // could not pass for the right one.
  NumberPaymentsAhead(3);
  const auto [gift, payment] = Gift(20);
  struct Case {
    const char* type;
    std::int32_t entity;
    std::vector<std::string> rights;
    std::vector<std::string> navigations;
  };
  // A donations row carries a payment's id and must open that payment's gift; a pledges row
  // carries the pledge's own id, so 41 goes into the address as it is, with no such pledge stored
  // by this test. The edit right alone opens nothing: there is no falling back to the edit page.
  const Case cases[] = {
      {"donations", payment, {}, {"quorvane://donation/details-donation?id=" + std::to_string(gift)}},
      {"donations", payment, {"donations/edit"}, {}},
      {"pledges", 41, {}, {"quorvane://donation/details-pledge?id=41"}},
      {"pledges", 41, {"donations/edit"}, {}},
      {"donors", payment, {}, {}},
  };
  for (const Case& c : cases) {
    Rights(c.rights);
    shell->navigations.clear();
    // The row's donation_id is left at 0, so the gift's id expected above has to come from the
    // stored payment.
    Event(c.type, 0, c.entity);
    view->HandleDefaultAction(com::Variant("donations"));
    EXPECT_EQ(shell->navigations, c.navigations) << c.type;
  }
}

TEST_F(ActionMenu, ActionsOpenTheirPages) {
  const auto [gift, payment] = Gift(20);
  const auto [pledge, received] = Gift(30, true);
  const auto [pledge2, scheduled] = Gift(40, true, true);
  struct Case {
    const char* type;
    std::int32_t action, entity;
    bool pledge;
    std::int32_t gift;
    std::string url;  // "" for none
  };
  const std::string d = std::to_string(donor);
  // Action 211 has three outcomes on a donations row: a plain gift opens by the gift's id, a
  // received pledge payment opens by the payment's own id, and a payment still expected opens its
  // pledge by the pledge's id. Action 212 is in neither menu and opens nothing.
  const Case cases[] = {
      {"donations", 211, payment, false, gift, "quorvane://donation/fulledit-donation?id=" + std::to_string(gift)},
      {"donations", 211, received, true, pledge, "quorvane://donation/fulledit-payment?id=" + std::to_string(received)},
      {"donations", 211, scheduled, true, pledge2, "quorvane://donation/fulledit-pledge?id=" + std::to_string(pledge2)},
      {"donations", 213, payment, false, gift, "quorvane://donor/details-donor?id=" + d},
      {"pledges", 413, pledge, true, pledge, "quorvane://donor/details-donor?id=" + d},
      {"pledges", 410, pledge, true, pledge, "quorvane://donation/details-pledge?id=" + std::to_string(pledge)},
      {"pledges", 411, pledge, true, pledge, "quorvane://donation/fulledit-pledge?id=" + std::to_string(pledge)},
      {"donations", 212, payment, false, gift, ""},
      {"donations", 410, payment, false, gift, ""},  // a pledge action on a donation row
      {"pledges", 211, pledge, true, pledge, ""},    // and the reverse
      {"donors", 210, payment, false, gift, ""},
  };
  for (const Case& c : cases) {
    shell->navigations.clear();
    Choose(c.type, c.action, c.entity, c.pledge, c.gift);
    EXPECT_EQ(shell->navigations, c.url.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.url})
        << c.type << " " << c.action;
  }
  // Without the edit right the edit action does nothing.
  Rights({"donations/view"});
  shell->navigations.clear();
  // The same call as the table's first case, which opened the edit page; just the rights differ.
  Choose("donations", 211, payment, false, gift);
  EXPECT_TRUE(shell->navigations.empty());
}

// The checks sit in ListsFixture and run on the database that Open() provides, which is the Jet
// file here because this class does not override it.
TEST_F(ActionMenu, ShowDetailsOpensThePaymentsGiftOrPledge) { ExpectShowDetailsOpensThePaymentsGift(); }

TEST_F(ActionMenu, DeletingADonationAsksAndDeletesOnYes) {
  const auto [gift, payment] = Gift(20);
  const std::string warning =
      "Deleting this donation will void all transactions associated with it.\r\n\r\nAre you sure you want to delete this "
      "donation?";
  // Answer 7 must leave the gift alone and answer 6, given below, must delete it; they are the No
  // and Yes results of a Windows message box.
  shell->promptAnswers = {7};
  Choose("donations", 215, payment, false, gift);
  // ASSERT and not EXPECT, since prompts[0] is read next and would be out of range if nothing had
  // been asked.
  ASSERT_EQ(shell->prompts.size(), 1u);
  EXPECT_EQ(shell->prompts[0].message, warning);
  // 36 is 32 + 4: in Windows message box flags, a question mark with Yes and No buttons.
  EXPECT_EQ(shell->prompts[0].flags, 36);
  EXPECT_EQ(shell->prompts[0].title, "Delete this Donation");
  EXPECT_FALSE(Deleted(gift));
  // The receipt number goes into the stored payment only; the event's row has no such field, so
  // the note in the next prompt must come from reading the database.
  Sql("UPDATE donor_gifts_payments SET receiptNumber = 12 WHERE Id = " + std::to_string(payment));
  shell->promptAnswers = {6};
  Choose("donations", 215, payment, false, gift);
  EXPECT_EQ(shell->prompts[1].message,
            "Deleting this donation will void all transactions associated with it.\r\n\r\nNote:  This donation already has "
            "a receipt number or date. \r\nYou may be voiding a previously issued receipt by deleting this donation.\r\n\r\n"
            "Are you sure you want to delete this donation?");
  EXPECT_TRUE(Deleted(gift));
  // Without the delete right nothing is asked.
  Rights({"donations/view", "donations/edit"});
  Choose("donations", 215, payment, false, gift);
  // Still the two prompts from before: the count would be three if the refused delete had asked.
  EXPECT_EQ(shell->prompts.size(), 2u);
}

TEST_F(ActionMenu, DeletingAPledgePaymentNeedsAReceivedPayment) {
  // The third argument clears the payment's actualDate, and that is what makes it a payment not
  // yet received.
  const auto [pledge, scheduled] = Gift(40, true, true);
  Choose("donations", 215, scheduled, true, pledge);
  EXPECT_TRUE(shell->prompts.empty());
  ASSERT_EQ(shell->messageBoxes.size(), 1u);
  EXPECT_EQ(shell->messageBoxes[0].message,
            "To remove a pledge payment that has not been received, please edit \r\nthe pledge and remove the scheduled "
            "payment.");
  EXPECT_EQ(shell->messageBoxes[0].title, "");
  EXPECT_TRUE(services->accounting->removed.empty());

  const auto [pledge2, received] = Gift(30, true);
  // One answer for each of the two calls below, in order: the first is refused and removes
  // nothing, the second goes through.
  shell->promptAnswers = {7, 6};
  Choose("donations", 215, received, true, pledge2);
  EXPECT_TRUE(services->accounting->removed.empty());
  Choose("donations", 215, received, true, pledge2);
  ASSERT_EQ(shell->prompts.size(), 2u);
  EXPECT_EQ(shell->prompts[1].message,
            "Deleting this pledge payment will void all transactions associated \r\nwith it and set the received amount to "
            "$0.00.\r\n\r\nAre you sure you want to delete this pledge payment?");
  EXPECT_EQ(shell->prompts[1].title, "Delete this Pledge Payment");
  // The accounting double records the pair as (gift, payment) and leaves the stored payment as it
  // was. The pledge itself must stay undeleted, as the next check shows.
  EXPECT_EQ(services->accounting->removed, (std::vector<std::pair<std::int32_t, std::int32_t>>{{pledge2, received}}));
  EXPECT_FALSE(Deleted(pledge2));
}

TEST_F(ActionMenu, DeletingAPledgeNotesAReceiptOfAnyReceivedPayment) {
  const auto [pledge, received] = Gift(30, true);
  // A receipt date without a number is enough for the note. The #...# literal is Jet's, read month
  // first: 1 February 2023.
  Sql("UPDATE donor_gifts_payments SET receiptDate = #2/1/2023# WHERE Id = " + std::to_string(received));
  shell->promptAnswers = {6};
  // The row names the pledge and not a payment, so the receipt has to be looked for among the
  // pledge's payments.
  Choose("pledges", 415, pledge, true, pledge);
  ASSERT_EQ(shell->prompts.size(), 1u);
  EXPECT_EQ(shell->prompts[0].message,
            "Deleting this pledge will void all transactions associated with each of \r\nits payments.\r\n\r\nNote:  This "
            "pledge already has at least one payment with a receipt number or date. \r\nYou may be voiding a previously "
            "issued receipt by deleting this pledge.\r\n\r\nAre you sure you want to delete this pledge?");
  EXPECT_EQ(shell->prompts[0].title, "Delete this Pledge");
  EXPECT_TRUE(Deleted(pledge));
}

TEST_F(ActionMenu, PreviewTabInitialisesTheSummaryPage) {
  auto page = com::MakeObject<PreviewPage>();
  // The view reaches the preview pane through App.Shell.Page, which answers this object; it is
  // shared by the three tabs below.
  shell->page = com::Variant(com::ComPtr<com::IDispatch>(page));
  for (const char* key : {"donation-summary", "pledge-summary", "donor-summary"}) {
    auto tab = com::MakeObject<bvsdk::SmartListTabEventData>();
    com::Put(tab, "EntityId", std::int32_t{55});
    auto previewTab = com::MakeObject<PreviewTab>();
    previewTab->key = key;
    com::PutRef(tab, "PreviewTab", com::Variant(com::ComPtr<com::IDispatch>(previewTab)));
    loader->data = com::Variant(com::ComPtr<com::IDispatch>(tab));
    view->ShowPreviewTab(com::Variant("donations"));
  }
  // Three tabs are shown but two Init calls are expected, each with the event's EntityId, 55: a
  // key that is not one of the module's summaries must leave the page alone.
  EXPECT_EQ(page->inits, (std::vector<std::int32_t>{55, 55}));
}

}  // namespace
}  // namespace donations::testing
