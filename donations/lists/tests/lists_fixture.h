// The donation lists' tests: the gift records' fixture (the application doubles, a signed-in
// user with every right, a Jet file made from the schema; PostgreSQL in lists_pg_test.cpp)
// with what the lists reach besides: a shell that records navigations and shows a page, the
// parameter list, the current host event, the smart list module's catalogue (lists a test
// describes), the donor manager's households, and the donations services with the real gift
// manager and an accounting double that records pledge-payment removals.
#pragma once

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "bvsdk/EventData.h"
#include "com/collection.h"
#include "com/safearray.h"
#include "com/late.h"
#include "com/registry.h"
#include "fixture.h"
#include "helpers/helpers.h"
#include "lists/Register.h"
#include "lists/SmartListView.h"
#include "procedures/common.h"
#include "xml/classes.h"

namespace donations::testing {

class ListShell : public hostdouble::Shell {
 public:
  std::vector<std::string> navigations;
  com::Variant page;  // App.Shell.Page
  void Navigate(const std::string& url, const com::Variant&) { navigations.push_back(url); }
  com::Variant Page() const { return page; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<ListShell>("QuorvaneShell")
                              .Inherit(hostdouble::Shell::Table())
                              .Method("Navigate", &ListShell::Navigate)
                              .Get("Page", &ListShell::Page)
                              .Done();
    return t;
  }
};

// App.Utils.NewParamList: name=value pairs joined by "&" as its default member.
class ParamList : public com::Object {
 public:
  std::string text;
  void Add(const std::string& name, const com::Variant& value) {
    text += (text.empty() ? "" : "&") + name + "=" + (value.Deref().IsEmpty() ? "" : value.Deref().ToDisplayString());
  }
  std::string Text() const { return text; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<ParamList>("ParamList")
                              .Method("Add", &ParamList::Add)
                              .Get("Text", &ParamList::Text, com::DISPID_VALUE)
                              .Done();
    return t;
  }
};

class ListUtils : public giftdoubles::Utils {
 public:
  com::ComPtr<ParamList> NewParamList() { return com::MakeObject<ParamList>(); }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<ListUtils>("Utils")
                              .Inherit(giftdoubles::Utils::Table())
                              .Get("NewParamList", &ListUtils::NewParamList)
                              .Done();
    return t;
  }
};

// App.Modules.Loader: CurrentEvent.Data is the event data a test sets.
class Loader : public com::Object {
 public:
  com::Variant data;
  com::ComPtr<Loader> CurrentEvent() { return com::ComPtr<Loader>(this); }
  com::Variant Data() const { return data; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<Loader>("Loader")
                              .Get("CurrentEvent", &Loader::CurrentEvent)
                              .Get("Data", &Loader::Data)
                              .Done();
    return t;
  }
};

// One criteria set of a list: the criteria added, as "key:data".
class FilterSet : public com::Object {
 public:
  bool includes = false;
  std::vector<std::string> criteria;
  com::ComPtr<FilterSet> Filters() { return com::ComPtr<FilterSet>(this); }
  void Add(const std::string& key, const std::string& data) { criteria.push_back(key + ":" + data); }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<FilterSet>("ListFilterSet")
                              .Get("Filters", &FilterSet::Filters)
                              .Method("Add", &FilterSet::Add)
                              .Done();
    return t;
  }
};

// A smart list as the catalogue hands it out: its item list runs `sql` on the document (none
// when `sql` is empty).
class SmartList : public com::Object {
 public:
  std::int32_t id = 0;
  std::string name, contentType, selectXml, sql;
  com::Variant params;  // the parameter document
  std::vector<com::ComPtr<FilterSet>> sets;
  int itemLists = 0;

  SmartList() {
    params = com::CreateObject("MSXML2.DOMDocument");
    com::Call(params, "loadXML", std::string("<params><rows/></params>"));
  }
  std::int32_t Id() const { return id; }
  std::string Name() const { return name; }
  void SetName(const std::string& v) { name = v; }
  void SetContentType(const std::string& v) { contentType = v; }
  void SetSelectXml(const std::string& v) { selectXml = v; }
  com::ComPtr<SmartList> Params() { return com::ComPtr<SmartList>(this); }
  com::Variant Root() const { return params; }
  com::ComPtr<SmartList> FilterSets() { return com::ComPtr<SmartList>(this); }
  com::ComPtr<FilterSet> AddSet(bool includes) {
    sets.push_back(com::MakeObject<FilterSet>());
    sets.back()->includes = includes;
    return sets.back();
  }
  com::Variant ItemList();
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<SmartList>("SmartList")
                              .Get("id", &SmartList::Id)
                              .Property("Name", &SmartList::Name, &SmartList::SetName)
                              .Put("ContentType", &SmartList::SetContentType)
                              .Put("SelectXML", &SmartList::SetSelectXml)
                              .Get("Params", &SmartList::Params)
                              .Get("Root", &SmartList::Root)
                              .Get("FilterSets", &SmartList::FilterSets)
                              .Method("Add", &SmartList::AddSet)
                              .Get("ItemList", &SmartList::ItemList)
                              .Done();
    return t;
  }
};

// The item list of a described list: the statement's record set, with the cursor and lock the
// cache asks for recorded.
class ListItems : public com::Object {
 public:
  com::Variant recordset;
  std::int32_t cursorType = 0, lockType = 0;
  com::Variant Recordset() const { return recordset; }
  void SetCursorType(std::int32_t v) { cursorType = v; }
  void SetLockType(std::int32_t v) { lockType = v; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<ListItems>("ItemList")
                              .Get("Recordset", &ListItems::Recordset)
                              .Put("CursorType", &ListItems::SetCursorType)
                              .Put("LockType", &ListItems::SetLockType)
                              .Done();
    return t;
  }
};

// App.Modules.Sievra with its ListManager: GetList(id) answers a list of the statement
// described for that id; CreateList a new list whose statement is `donorSql`.
class Sievra : public com::Object {
 public:
  std::map<std::int32_t, std::string> statements;  // list id → statement ("" : no item list)
  std::string donorSql;
  std::vector<com::ComPtr<SmartList>> made;
  int gets = 0;

  com::ComPtr<Sievra> ListManager() { return com::ComPtr<Sievra>(this); }
  com::ComPtr<SmartList> GetList(std::int32_t listId) {
    ++gets;
    auto list = com::MakeObject<SmartList>();
    list->id = listId;
    list->name = "List " + std::to_string(listId);
    list->sql = statements.count(listId) ? statements[listId] : std::string();
    made.push_back(list);
    return list;
  }
  com::ComPtr<SmartList> CreateList() {
    auto list = com::MakeObject<SmartList>();
    list->name = "Untitled";
    list->sql = donorSql;
    made.push_back(list);
    return list;
  }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<Sievra>("SievraServices")
                              .Get("ListManager", &Sievra::ListManager)
                              .Method("GetList", &Sievra::GetList)
                              .Method("CreateList", &Sievra::CreateList)
                              .Done();
    return t;
  }
};

// The records' donor manager with the households' members the donors module answers.
class HouseholdDonorManage : public giftdoubles::DonorManage {
 public:
  std::map<std::int32_t, std::vector<std::int32_t>> households;  // household → members, as answered
  com::ComPtr<com::Collection> GetSmallHouseholdMembers(std::int32_t id) {
    auto list = com::MakeObject<com::Collection>();
    for (std::int32_t member : households[id]) list->Add(com::Variant(member));
    return list;
  }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<HouseholdDonorManage>("DonorManage")
                              .Inherit(giftdoubles::DonorManage::Table())
                              .Method("GetSmallHouseholdMembers", &HouseholdDonorManage::GetSmallHouseholdMembers)
                              .Done();
    return t;
  }
};

// App.Modules.Donor with DonorManage (the records' double with the households).
class DonorModule : public com::Object {
 public:
  com::Variant donorManage;
  com::Variant DonorManage() const { return donorManage; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<DonorModule>("DonorServices")
                              .Get("DonorManage", &DonorModule::DonorManage)
                              .Done();
    return t;
  }
};

// The ledger double of the records with the removal of a received pledge payment recorded.
class ListAccounting : public giftdoubles::Accounting {
 public:
  std::vector<std::pair<std::int32_t, std::int32_t>> removed;  // (gift, payment)
  void RemovePledgePayment(std::int32_t gift, std::int32_t payment) { removed.emplace_back(gift, payment); }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<ListAccounting>("AccountingManage")
                              .Inherit(giftdoubles::Accounting::Table())
                              .Method("RemovePledgePayment", &ListAccounting::RemovePledgePayment)
                              .Done();
    return t;
  }
};

class ListServices : public com::Object {
 public:
  com::ComPtr<DonationManage> manage;
  com::ComPtr<ListAccounting> accounting = com::MakeObject<ListAccounting>();
  com::ComPtr<DonationManage> Donations() const { return manage; }
  com::ComPtr<ListAccounting> Accounting() const { return accounting; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<ListServices>("DonationServices")
                              .Get("Donations", &ListServices::Donations)
                              .Get("Accounting", &ListServices::Accounting)
                              .Done();
    return t;
  }
};

class ListsFixture : public GiftFixture {
 protected:
  void SetUp() override {
    static const bool registered = [] {
      RegisterListClasses(com::ClassRegistry::Instance());
      xml::RegisterXmlClasses(com::ClassRegistry::Instance());
      return true;
    }();
    (void)registered;
    GiftFixture::SetUp();
    shell->pageHandlesStop = true;
    app->shell = shell;
    app->utils = com::MakeObject<ListUtils>();
    services->manage = manage;
    services->accounting->subTypeType = app->donation->accounting->subTypeType;
    services->accounting->fundClass = app->donation->accounting->fundClass;
    services->accounting->pairs = app->donation->accounting->pairs;
    app->donor->donors = households;
    donors->donorManage = com::Variant(com::ComPtr<com::IDispatch>(app->donor->donors));
    app->modules->Register("Donation", services);
    app->modules->Register("Donor", donors);
    app->modules->Register("Loader", loader);
    app->modules->Register("Sievra", sievra);
    Open();
  }
  virtual void Open() { OpenJet(); }

  // The rights the signed-in user holds (every right when the list is empty).
  void Rights(const std::vector<std::string>& keys) {
    app->security->allowAll = keys.empty();
    app->security->allowed.clear();
    for (const auto& k : keys) app->security->allowed.insert(k);
  }
  // A stored gift of `donor` with one payment of `amount`, received unless `scheduled`, as a
  // pledge when `pledge`; answers (gift, payment).
  std::pair<std::int32_t, std::int32_t> Gift(double amount, bool pledge = false, bool scheduled = false) {
    auto g = NewGift({{7, amount}});
    g->SetIsDirty(true);
    EXPECT_TRUE(Save(*g)) << LastError();
    const std::int32_t gift = g->Long("GiftId");
    if (pledge)
      Sql("UPDATE donor_gifts SET pledge = " + benivo::modCommon::VToSQL(com::Variant(true), benivo::icBOOLEAN) +
          " WHERE Id = " + std::to_string(gift));
    const std::int32_t payment = Scalar("SELECT Id FROM donor_gifts_payments WHERE GiftId = " + std::to_string(gift)).ToInt32();
    if (scheduled) Sql("UPDATE donor_gifts_payments SET actualDate = NULL WHERE Id = " + std::to_string(payment));
    return {gift, payment};
  }

  // The gifts' ids of a statement, in its order.
  std::vector<std::int32_t> GiftIds(const std::string& sql) { return GiftIdsOf(com::Variant(doc->Execute(sql))); }
  // The gifts' ids of a record set, in its order; the record set closed.
  static std::vector<std::int32_t> GiftIdsOf(com::Variant rs) {
    std::vector<std::int32_t> ids;
    for (; !com::Get(rs, "EOF").ToBool(); com::Call(rs, "MoveNext"))
      ids.push_back(com::Get(com::Get(com::Get(rs, "Fields"), "Item", std::string("giftId")), "Value").ToInt32());
    com::Call(rs, "Close");
    return ids;
  }
  // The donation list by day's page statement as the item list writes it, its candidates read on
  // the document; empty where the plain statement serves.
  std::string DayPage(bool server, std::int64_t offset, std::int64_t size) {
    return helpers::BoundedPageSql("SELECT * FROM vw_donor_gift_list_query", {"deleted = 0"},
                                   "startDate DESC, nextPaymentDue DESC, giftId DESC", server, offset, size,
                                   [&](const std::string& sql) { return com::Variant(doc->Execute(sql)); });
  }
  // Payments numbered ahead of the gifts: rows of no gift, so that the next payment's id is
  // `ahead` more than the next gift's and a page that took one for the other would show another.
  void NumberPaymentsAhead(int ahead) {
    for (int i = 0; i < ahead; ++i) Sql("INSERT INTO donor_gifts_payments (giftid, expectedAmount) VALUES (0, 0)");
  }
  // "Show details" of a donations row (the menu's and the default action, a row handed over or,
  // as a double click on a list hands it, none): a gift's payment opens the gift, a pledge's
  // payment received or still expected opens the pledge, each by the gift's id; a payment that
  // is gone opens nothing and says so.
  void ExpectShowDetailsOpensThePaymentsGift() {
    NumberPaymentsAhead(5);
    const auto [gift, payment] = Gift(20);
    const auto [pledge, received] = Gift(30, true);
    const auto [pledge2, scheduled] = Gift(40, true, true);
    ASSERT_NE(gift, payment);
    ASSERT_NE(pledge, received);
    struct Case {
      std::int32_t payment;
      std::string opened;  // "" for none
    };
    const Case cases[] = {
        {payment, "quorvane://donation/details-donation?id=" + std::to_string(gift)},
        {received, "quorvane://donation/details-pledge?id=" + std::to_string(pledge)},
        {scheduled, "quorvane://donation/details-pledge?id=" + std::to_string(pledge2)},
        {scheduled + 100, ""},
    };
    const auto view = com::MakeObject<SmartListView>();
    for (const Case& c : cases)
      for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE("payment " + std::to_string(c.payment) + (way == 0 ? " by the menu" : way == 1 ? " by default" : " with no row"));
        auto data = com::MakeObject<bvsdk::SmartListViewEventData>();
        com::Put(data, "ListContentType", std::string("donations"));
        com::Put(data, "ActionId", std::int32_t{210});
        com::Put(data, "EntityId", c.payment);
        if (way < 2) {
          // The row's own fields, which the page opened must not follow where they are stale.
          auto row = com::MakeObject<com::Collection>();
          row->Add(com::Variant(false), "donation_pledge");
          row->Add(com::Variant(c.payment), "donation_id");
          com::PutRef(data, "EntityData", com::Variant(com::ComPtr<com::IDispatch>(row)));
        }
        loader->data = com::Variant(com::ComPtr<com::IDispatch>(data));
        shell->navigations.clear();
        shell->messageBoxes.clear();
        if (way == 0) view->HandleActionMenu(com::Variant("donations"));
        else view->HandleDefaultAction(com::Variant("donations"));
        EXPECT_EQ(shell->navigations, c.opened.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.opened});
        ASSERT_EQ(shell->messageBoxes.size(), c.opened.empty() ? 1u : 0u);
        if (c.opened.empty())
          EXPECT_EQ(shell->messageBoxes[0].message, "This donation could not be found. It may have been deleted.");
      }
  }
  // Every page of the donation list by day, found among the candidates, against the same page
  // of the whole list sorted: gifts received on the same day, a pledge whose latest payment is
  // the newest but whose first is the oldest, a pledge with nothing received yet, a deleted
  // gift, a payment of no type received before a gift's first, that pledge's later instalments
  // after every first payment, more of them than the candidates may be, and a gift with more
  // payments on the last day than the candidates may be (the whole list sorted then). The eight
  // gifts with a payment received are found among the candidates on every page that ends
  // among them; a page past them has no bound, and the plain statement reads it.
  void ExpectDayPagesAsTheWholeListSorted(bool server) {
    const auto day = [](int d) { return benivo::modCommon::VToSQL(com::Variant(com::Date{45000.0 + d}), benivo::icDATE); };
    std::vector<std::pair<std::int32_t, std::int32_t>> gifts;
    for (int d : {5, 3, 5, 8, 1, 8, 5}) {
      gifts.push_back(Gift(10 + d));
      Sql("UPDATE donor_gifts_payments SET actualDate = " + day(d) + " WHERE Id = " + std::to_string(gifts.back().second));
    }
    const auto [pledge, first] = Gift(100, true);
    Sql("UPDATE donor_gifts_payments SET actualDate = " + day(0) + " WHERE Id = " + std::to_string(first));
    // Another payment of the same gift received on day `d` (of the payment's type, or of `type`).
    const auto copy = [&](std::int32_t payment, int d, const std::string& type = "paymentType") {
      Sql("INSERT INTO donor_gifts_payments (giftId, expectedAmount, actualAmount, expectedDate, actualDate, paymentType) "
          "SELECT giftId, 50, 50, " + day(d) + ", " + day(d) + ", " + type + " FROM donor_gifts_payments WHERE Id = " +
          std::to_string(payment));
    };
    copy(first, 9);
    Gift(40, true, true);
    const auto deleted = Gift(70);
    Sql("UPDATE donor_gifts SET deleted = " + benivo::modCommon::VToSQL(com::Variant(true), benivo::icBOOLEAN) + " WHERE Id = " +
        std::to_string(deleted.first));
    const std::string base = "SELECT * FROM vw_donor_gift_list_query";
    const std::string order = "startDate DESC, nextPaymentDue DESC, giftId DESC";
    // `fast`: whether a page ending among the received gifts is found among the candidates.
    const auto pages = [&](const char* what, bool fast) {
      for (std::int64_t size : {1, 2, 3, 20})
        for (std::int64_t offset = 0; offset < 12; offset += size) {
          const std::string n = std::to_string(size), k = std::to_string(offset);
          const std::string plain = base + " WHERE (deleted = 0) ORDER BY " + order +
                                    (server ? " OFFSET " + k + " ROWS FETCH NEXT " + n + " ROWS ONLY" : " LIMIT " + n + " OFFSET " + k);
          const std::string bounded = DayPage(server, offset, size);
          if (fast) {
            EXPECT_EQ(bounded.empty(), offset + size > 8) << what << ": " << size << " rows from " << offset;
          }
          if (!bounded.empty()) {
            EXPECT_EQ(GiftIds(bounded), GiftIds(plain)) << what << ": " << size << " rows from " << offset;
          }
        }
    };
    pages("few payments a day", true);
    // The item list itself, created as a page creates it, reads its pages by the same statement.
    helpers::RegisterHelperClasses(com::ClassRegistry::Instance());
    com::Variant list = com::CreateObject("QUORVANE_1_12.ItemList");
    com::Call(list, "OnInitialize", com::Variant(benivo::RequireApplication()));
    com::Put(list, "BaseQuery", base);
    com::Put(list, "baseFilter", std::string("deleted = 0"));
    com::Put(list, "BaseSort", order);
    com::Put(list, "BasePerPage", std::int32_t{3});
    for (std::int32_t number : {1, 2, 3}) {
      com::Put(list, "BasePageNumber", number);
      const std::string k = std::to_string(3 * (number - 1));
      const std::string plain = base + " WHERE (deleted = 0) ORDER BY " + order +
                                (server ? " OFFSET " + k + " ROWS FETCH NEXT 3 ROWS ONLY" : " LIMIT 3 OFFSET " + k);
      // The third page ends past the received gifts: the plain statement.
      const std::string bounded = DayPage(server, 3 * (number - 1), 3);
      EXPECT_EQ(bounded.empty(), number == 3);
      EXPECT_EQ(com::Get(list, "PageSql").ToString(), bounded.empty() ? plain : bounded) << "the item list's page " << number;
      EXPECT_EQ(GiftIdsOf(com::Get(list, "Recordset")), GiftIds(plain)) << "the item list's page " << number;
    }
    // A payment of no type received before a gift's first: the gift's day is still its first
    // payment of a type.
    copy(gifts[0].second, -3, "999");
    pages("a payment of no type received first", true);
    // The latest payments all later instalments of a gift received first long ago, more of them
    // than the candidates may be: the page is still found among the gifts of the latest first
    // payments (TheDonationListByDayFindsItsPageAmongTheLatestFirstPayments on the server).
    for (int i = 0; i < 45; ++i) copy(first, 12);
    pages("later instalments after every first payment", true);
    // 46 first payments of one gift on the first page's day, more than the first page's
    // candidates may be (40): that page is the plain statement's.
    for (int i = 0; i < 45; ++i) copy(gifts[3].second, 8);
    pages("many payments on the last day", false);
    EXPECT_TRUE(DayPage(server, 0, 1).empty());
  }

  // The widgets' figures for gifts of this layout: 20 and 30 in 2023 in campaign 4 ("Spring
  // Appeal"), 60 in 2021 in no campaign by the other donor, and a deleted gift of 70; as the
  // flat rows they answer.
  void FigureGifts() {
    const auto b = Gift(20), c = Gift(30), d = Gift(60), e = Gift(70);
    const std::string day2021 = benivo::modCommon::VToSQL(com::Variant(com::Date{44200}), benivo::icDATE);  // 1/3/2021
    Sql("INSERT INTO donor_campaigns (id, [value], [order], visible) VALUES (4, 'Spring Appeal', 1, " +
        benivo::modCommon::VToSQL(com::Variant(true), benivo::icBOOLEAN) + ")");
    Sql("UPDATE donor_gifts SET FKcampaign = 4 WHERE Id IN (" + std::to_string(b.first) + ", " + std::to_string(c.first) + ")");
    Sql("UPDATE donor_gifts SET DonorId = " + std::to_string(other) + " WHERE Id = " + std::to_string(d.first));
    Sql("UPDATE donor_gifts_payments SET actualDate = " + day2021 + " WHERE Id = " + std::to_string(d.second));
    Sql("UPDATE donor_gifts SET deleted = " + benivo::modCommon::VToSQL(com::Variant(true), benivo::icBOOLEAN) +
        " WHERE Id = " + std::to_string(e.first));
  }
  // The start page's gifts as the pages store them, none under a campaign: of the first donor
  // ("Lee, Ann") a one-time gift of 20 on 1 March 2023, a wizard gift of 35 on 10 February 2023
  // (the "(none)" campaign its defaults give) and a gift of 25 of a recurring profile on 1
  // December 2022; of the other ("Ode, Bo") a one-time gift of 60 on 5 January 2023 and a pledge
  // of 300 in three payments of 100, the first received on 1 March 2023, the others expected;
  // and a deleted gift of 70. "Today" is in March 2023.
  void StartPageGifts() {
    auto dated = [&](std::int32_t who, double amount, double day) {
      auto g = NewGift({{7, amount}});
      g->SetByName("DonorId", com::Variant(who));
      g->SetByName("DonationDate", com::Variant(com::Date{day}));
      return g;
    };
    auto one = dated(donor, 20, 44986);
    EXPECT_TRUE(Save(*one)) << LastError();
    auto wizard = dated(donor, 35, 44967);
    wizard->SetByName("FKCampaign", com::Variant(1));
    EXPECT_TRUE(Save(*wizard)) << LastError();
    Sql("INSERT INTO donor_recurring_donation_profiles (FKDonorId, [name], amount) VALUES (" + std::to_string(donor) +
        ", 'Monthly', 25)");
    auto recurring = dated(donor, 25, 44896);
    recurring->SetByName("FKRecurringProfileId", Scalar("SELECT MAX(Id) FROM donor_recurring_donation_profiles"));
    EXPECT_TRUE(Save(*recurring)) << LastError();
    auto sixty = dated(other, 60, 44931);
    EXPECT_TRUE(Save(*sixty)) << LastError();
    auto pledge = dated(other, 100, 44986);
    EXPECT_TRUE(Save(*pledge)) << LastError();
    const std::string id = std::to_string(pledge->Long("GiftId"));
    Sql("UPDATE donor_gifts SET pledge = " + benivo::modCommon::VToSQL(com::Variant(true), benivo::icBOOLEAN) +
        " WHERE Id = " + id);
    Sql("UPDATE donor_gifts_payments SET expectedAmount = 100, expectedDate = actualDate WHERE giftId = " + id);
    for (double due : {45017.0, 45047.0})  // 1 April and 1 May 2023
      Sql("INSERT INTO donor_gifts_payments (giftId, expectedAmount, actualAmount, expectedDate) VALUES (" + id +
          ", 100, 0, " + benivo::modCommon::VToSQL(com::Variant(com::Date{due}), benivo::icDATE) + ")");
    auto gone = dated(donor, 70, 44986);
    EXPECT_TRUE(Save(*gone)) << LastError();
    Sql("UPDATE donor_gifts SET deleted = " + benivo::modCommon::VToSQL(com::Variant(true), benivo::icBOOLEAN) +
        " WHERE Id = " + std::to_string(gone->Long("GiftId")));
    // The donors' figures once every change is in (the pledge and the delete were written here).
    for (std::int32_t who : {donor, other}) app->donor->donors->UpdateDonorAggregates(who, com::Missing());
  }
  // The rows an item list of the gift manager gives, as its page reads them: `columns` of each
  // row joined by blanks.
  std::vector<std::string> ListRows(const com::Variant& items, const std::vector<std::string>& columns) {
    auto* list = dynamic_cast<giftdoubles::ItemList*>(items.RawDispatch());
    // The program's item lists sort by column names only, each ascending or descending.
    static const std::regex kSort(R"(^(\w+( (ASC|DESC))?(, \w+( (ASC|DESC))?)*)?$)", std::regex::icase);
    EXPECT_TRUE(std::regex_match(list->baseSort, kSort)) << list->baseSort;
    std::string where = list->baseFilter;
    for (const auto& f : list->appended) where += (where.empty() ? "" : " AND ") + f;
    com::Variant rs(doc->Execute(list->baseQuery + (where.empty() ? "" : " WHERE " + where) +
                                 (list->baseSort.empty() ? "" : " ORDER BY " + list->baseSort)));
    std::vector<std::string> out;
    while (!com::Get(rs, "EOF").ToBool()) {
      std::string row;
      for (const auto& c : columns)
        row += (row.empty() ? "" : " ") + com::Get(com::Get(com::Get(rs, "Fields"), "Item", c), "Value").ToDisplayString();
      out.push_back(row);
      com::Call(rs, "MoveNext");
    }
    com::Call(rs, "Close");
    return out;
  }
  static std::vector<std::string> Flat(const com::Variant& rows) {
    std::vector<std::string> out;
    for (const com::Variant& v : rows.RawArray()->items()) out.push_back(v.ToDisplayString());
    return out;
  }

  com::Variant Session(const char* key) { return app->session->GetValue(key, com::Missing()); }

  com::ComPtr<ListShell> shell = com::MakeObject<ListShell>();
  com::ComPtr<ListServices> services = com::MakeObject<ListServices>();
  com::ComPtr<DonorModule> donors = com::MakeObject<DonorModule>();
  com::ComPtr<HouseholdDonorManage> households = com::MakeObject<HouseholdDonorManage>();
  com::ComPtr<Loader> loader = com::MakeObject<Loader>();
  com::ComPtr<Sievra> sievra = com::MakeObject<Sievra>();
};

// The item list of a described list: the statement run on the document.
inline com::Variant SmartList::ItemList() {
  ++itemLists;
  if (sql.empty()) return com::Variant(com::ComPtr<com::IDispatch>());
  auto items = com::MakeObject<ListItems>();
  items->recordset = com::Call(com::Get(com::Variant(benivo::RequireApplication()), "Document"), "GetDataSet", sql);
  return com::Variant(com::ComPtr<com::IDispatch>(items));
}

}  // namespace donations::testing
