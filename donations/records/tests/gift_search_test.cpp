// Finding gifts and starting new ones on a Jet file: the search statement in both dialects,
// what the search finds (asking no right), the item lists' settings, the credits' filters, the
// defaults of a new gift and the default gift row; and card numbers kept out of messages and
// history.
#include <functional>
#include <map>
#include <set>

#include "com/enum.h"
#include "com/error.h"
#include "com/registry.h"
#include "com/safearray.h"
#include "fixture.h"
#include "testing/fake.h"

namespace donations::testing {
namespace {

class GiftSearchTest : public GiftFixture {
 protected:
  void SetUp() override {
    GiftFixture::SetUp();
    OpenJet();
  }
  com::ComPtr<DonationCriteria> Criteria() { return com::MakeObject<DonationCriteria>(); }
  std::vector<std::int32_t> Found(DonationCriteria& c, bool fill = true) {
    com::Variant list = manage->GetDonationsBySearch(com::Variant(static_cast<com::IDispatch*>(&c)), com::Variant(fill));
    std::vector<std::int32_t> ids;
    if (list.IsObject()) com::ForEach(list, [&](const com::Variant& d) { ids.push_back(com::Get(d, "GiftId").ToInt32()); });
    return ids;
  }
  std::int32_t Stored(std::int32_t fund, double amount, double date) {
    auto g = NewGift({{fund, amount}});
    g->SetByName("DonationDate", com::Variant(com::Date{date}));
    EXPECT_TRUE(Save(*g)) << LastError();
    return g->Long("GiftId");
  }
};

TEST_F(GiftSearchTest, StatementInBothDialects) {
  struct Case {
    std::function<void(DonationCriteria&)> set;
    bool server;
    const char* tail;  // the statement after the fixed select list
  };
  const Case cases[] = {
      {[](DonationCriteria&) {}, false, ") WHERE pledge = 0 AND deleted = 0"},
      {[](DonationCriteria& c) { c.MaxRows = com::Variant(25); c.DonorId = com::Variant(3); }, false,
       ") WHERE pledge = 0 AND deleted = 0 AND DonorId = 3"},
      {[](DonationCriteria& c) { c.GiftId = com::Variant(0); c.IncludeDeleted = com::Variant(true); }, false,
       ") WHERE pledge = 0 AND donor_gifts.id = NULL"},
      {[](DonationCriteria& c) { c.DonationDate = com::Variant(com::Date{44986}); }, false,
       ") WHERE pledge = 0 AND deleted = 0 AND IIf(ActualDate Is Null,Null,DateValue(ActualDate)) = #3/1/2023 0:0:0#"},
      {[](DonationCriteria& c) { c.DonationDate = com::Variant(com::Date{44986}); }, true,
       ") WHERE pledge = 0 AND deleted = 0 AND CASE WHEN ActualDate Is Null THEN Null ELSE "
       "CONVERT(DATETIME,CONVERT(INT,CONVERT(FLOAT,CONVERT(DATETIME,ActualDate)))) END = '3/1/2023 0:0:0'"},
      {[](DonationCriteria& c) { c.IncludesFund = com::Variant(7); c.CustomOrderBy = com::Variant("ActualDate DESC"); }, false,
       "INNER JOIN (SELECT FKPayment FROM donor_gifts_payments_transactions WHERE (NOT active = 0) AND FKFund = 7 GROUP BY "
       "FKPayment) F1 ON donor_gifts_payments.Id = F1.FKPayment) WHERE pledge = 0 AND deleted = 0 ORDER BY ActualDate DESC"},
      // The caller's own condition comes after the standard ones, unchanged.
      {[](DonationCriteria& c) {
         c.DonorId = com::Variant(3);
         c.CustomWhere = com::Variant("FKReservationId = 4");
         c.CustomOrderBy = com::Variant("ActualDate DESC");
       },
       false, ") WHERE pledge = 0 AND deleted = 0 AND DonorId = 3 AND FKReservationId = 4 ORDER BY ActualDate DESC"},
  };
  const std::string head =
      " donor_gifts.Id AS GiftId, donor_gifts_payments.Id AS PaymentId FROM ((donor_gifts INNER JOIN donor_gifts_payments ON "
      "donor_gifts.Id = donor_gifts_payments.GiftId) ";
  for (const auto& c : cases) {
    app->handler->documentType = c.server ? 1 : 0;
    auto criteria = Criteria();
    c.set(*criteria);
    const std::string top = criteria->MaxRows.IsEmpty() ? "" : "TOP " + criteria->MaxRows.ToString();
    EXPECT_EQ(DonationManage::SearchStatement(*criteria, c.server), "SELECT " + top + head + c.tail);
  }
}

// Only a limit above 0, taken as a whole number, puts TOP into the statement.
TEST_F(GiftSearchTest, OnlyAPositiveLimitAddsTop) {
  struct Case {
    com::Variant maxRows;
    const char* start;
  };
  const Case cases[] = {
      {com::Variant(25), "SELECT TOP 25 donor_gifts.Id"}, {com::Variant(3.5), "SELECT TOP 4 donor_gifts.Id"},
      {com::Variant("12"), "SELECT TOP 12 donor_gifts.Id"}, {com::Variant(0), "SELECT  donor_gifts.Id"},
      {com::Variant(-3), "SELECT  donor_gifts.Id"},      {com::Variant(), "SELECT  donor_gifts.Id"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    auto criteria = Criteria();
    criteria->MaxRows = c.maxRows;
    EXPECT_EQ(DonationManage::SearchStatement(*criteria, false).rfind(c.start, 0), 0u);
  }
}

TEST_F(GiftSearchTest, FindsByDonorDateFundAndLimit) {
  const std::int32_t a = Stored(7, 10, 44986.75), b = Stored(9, 20, 44987), c = Stored(7, 30, 44988);
  auto mixed = NewGift({{7, 5}, {9, 5}});
  ASSERT_TRUE(Save(*mixed));
  auto theirs = NewGift({{7, 1}});
  theirs->SetByName("DonorId", com::Variant(other));
  ASSERT_TRUE(Save(*theirs));
  auto byDonor = Criteria();
  byDonor->DonorId = com::Variant(donor);
  EXPECT_EQ(Found(*byDonor), (std::vector<std::int32_t>{a, b, c, mixed->Long("GiftId")}));
  byDonor->MaxRows = com::Variant(2);
  EXPECT_EQ(Found(*byDonor).size(), 2u);
  auto onDay = Criteria();
  onDay->DonationDate = com::Variant(com::Date{44986});  // a payment at 6 p.m. that day counts
  EXPECT_EQ(Found(*onDay), (std::vector<std::int32_t>{a, mixed->Long("GiftId"), theirs->Long("GiftId")}));
  onDay->DonationDate = com::Variant(com::Date{44986.75});  // a criterion with a time finds nothing
  EXPECT_TRUE(Found(*onDay).empty());
  auto withFund = Criteria();
  withFund->IncludesFund = com::Variant(9);
  EXPECT_EQ(Found(*withFund), (std::vector<std::int32_t>{b, mixed->Long("GiftId")}));
  ASSERT_TRUE(manage->DeleteGift(b, false, false, true, true));
  EXPECT_EQ(Found(*withFund), (std::vector<std::int32_t>{mixed->Long("GiftId")}));
  // The gifts of one reservation, latest payment first.
  Sql("UPDATE donor_gifts SET FKReservationId = 4 WHERE Id IN (" + std::to_string(a) + ", " + std::to_string(c) + ")");
  auto byReservation = Criteria();
  byReservation->CustomWhere = com::Variant("FKReservationId = 4");
  byReservation->CustomOrderBy = com::Variant("ActualDate DESC");
  EXPECT_EQ(Found(*byReservation), (std::vector<std::int32_t>{c, a}));
  auto all = Criteria();
  all->IncludeDeleted = com::Variant(true);
  all->DonorId = com::Variant(donor);
  EXPECT_EQ(Found(*all, false).size(), 4u);
  // Bare keys only when not filled; filled records carry their splits.
  com::Variant bare = manage->GetDonationsBySearch(com::Variant(static_cast<com::IDispatch*>(all.get())), com::Variant(false));
  auto* first = dynamic_cast<Donation*>(com::Call(bare, "Item", 1).RawDispatch());
  EXPECT_EQ(first->Long("DonorId"), 0);
  EXPECT_GT(first->Long("PaymentId"), 0);
  com::Variant full = manage->GetDonationsBySearch(com::Variant(static_cast<com::IDispatch*>(all.get())), com::Missing());
  EXPECT_EQ(com::Get(com::Get(com::Call(full, "Item", 1), "DonationFunds"), "Count").ToInt32(), 1);
  EXPECT_TRUE(manage->GetDonationsBySearch(com::Variant::Nothing(), com::Missing()).IsEmpty());
  EXPECT_EQ(LastError(), "The GetDonationsBySearch method requires a valid search class");
}

// Only a search object that is Nothing has its own message; a value that is no object, or an
// object of another class, is a failure of the search reported under its member with 1717.
TEST_F(GiftSearchTest, ASearchObjectThatIsNotOneIsReported) {
  struct Case {
    const char* name;
    com::Variant search;
    std::string message;
    std::int32_t code;
  };
  const Case cases[] = {
      {"nothing", com::Variant::Nothing(), "The GetDonationsBySearch method requires a valid search class", 0},
      {"no object", com::Variant(), "DonationManage:GetDonationsBySearch:Object required", 1717},
      {"a number", com::Variant(5), "DonationManage:GetDonationsBySearch:Object required", 1717},
      {"a gift record", com::Variant(static_cast<com::IDispatch*>(com::MakeObject<Donation>().get())),
       "DonationManage:GetDonationsBySearch:Type mismatch", 1717},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app->shell->errors.clear();
    EXPECT_TRUE(manage->GetDonationsBySearch(c.search, com::Missing()).IsEmpty());
    ASSERT_EQ(app->shell->errors.size(), 1u);
    EXPECT_EQ(app->shell->errors[0].message, c.message);
    EXPECT_EQ(app->shell->errors[0].code, c.code);
  }
}

// A found gift that fails to load (a second active ledger row of its fund) is reported as
// GetDonation reports it, then the search fails in its turn and hands back nothing; the bare
// keys of the same search load nothing and report nothing.
TEST_F(GiftSearchTest, AGiftThatFailsToLoadIsReportedByTheLoadThenByTheSearch) {
  const std::int32_t good = Stored(7, 10, 44986), bad = Stored(7, 20, 44987);
  Sql("INSERT INTO donor_gifts_payments_transactions (FKPayment, FKFund, Amount, [Action], [Active]) SELECT Id, 7, 5, "
      "'Gift', -1 FROM donor_gifts_payments WHERE GiftId = " + std::to_string(bad));
  auto c = Criteria();
  app->shell->errors.clear();
  EXPECT_TRUE(manage->GetDonationsBySearch(com::Variant(static_cast<com::IDispatch*>(c.get())), com::Missing()).IsEmpty());
  ASSERT_EQ(app->shell->errors.size(), 2u);
  EXPECT_EQ(app->shell->errors[0].message.rfind("DonationManage:GetDonation:", 0), 0u) << app->shell->errors[0].message;
  EXPECT_EQ(app->shell->errors[1].message,
            "DonationManage:GetDonationsBySearch:Object variable or With block variable not set");
  for (const auto& error : app->shell->errors) EXPECT_EQ(error.code, 1717);
  app->shell->errors.clear();
  EXPECT_EQ(Found(*c, false), (std::vector<std::int32_t>{good, bad}));
  EXPECT_TRUE(app->shell->errors.empty()) << LastError();
}

// Finding gifts asks for no right: the search, the item lists and the credits answer a user
// without any right as they answer every other user, as loading one gift does.
TEST_F(GiftSearchTest, ReadsAskNoRight) {
  const std::int32_t id = Stored(7, 10, 44986);
  app->security->allowAll = false;
  app->security->allowed.clear();
  app->security->asked.clear();
  app->shell->errors.clear();
  com::Variant loaded = manage->GetDonation(com::Variant(id));
  ASSERT_TRUE(loaded.IsObject());
  EXPECT_EQ(com::Get(loaded, "GiftId").ToInt32(), id);
  auto c = Criteria();
  EXPECT_EQ(Found(*c), std::vector<std::int32_t>{id});
  com::Variant credits = manage->GetPaymentCredits(com::Missing(), com::Missing(), com::Missing());
  EXPECT_TRUE(credits.IsObject() && !credits.IsNothing());
  com::Variant includeDeleted = com::Missing();
  EXPECT_TRUE(manage->ItemList(com::Variant(id), com::Missing(), com::Missing(), includeDeleted).IsObject());
  EXPECT_TRUE(manage->UpdateableItemList(com::Variant(id), com::Missing(), com::Missing()).IsObject());
  EXPECT_TRUE(app->shell->errors.empty()) << LastError();
  EXPECT_EQ(app->security->asked.count("donations/view"), 0u);
}

// A gift record reads its payment's credits on first use; when the load fails (here: its query
// fails) the manager reports it, the reader gets nothing and the record holds no collection, so a
// later read loads it. Code that goes on to use the credits meets the object-not-set error.
TEST_F(GiftSearchTest, ACreditLoadThatFailsGivesNothingAndIsAskedAgain) {
  const std::int32_t id = Stored(7, 10, 44986);
  auto gift = Load(id);
  faulty->intercept = [](const std::string& member, com::Variant&) {
    if (com::EqualsNoCase(member, "GetDataSet")) com::Raise(1717, "FaultyDocument", "Injected failure of the query.");
    return false;
  };
  EXPECT_TRUE(gift->PaymentCredits().IsNothing());
  EXPECT_NE(LastError().find("DonationManage:GetPaymentCredits:"), std::string::npos) << LastError();
  EXPECT_TRUE(gift->HeldPaymentCredits().IsEmpty());
  try {
    gift->RequirePaymentCredits();
    ADD_FAILURE() << "no error reached the user of the credits";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 91);
  }
  faulty->intercept = nullptr;
  com::Variant credits = gift->PaymentCredits();
  ASSERT_TRUE(credits.IsObject() && !credits.IsNothing());
  EXPECT_EQ(com::Get(com::Get(credits, "Items"), "Count").ToInt32(), 0);
}

// A new search class each time: no donor condition and no row limit, the other fields Empty.
TEST_F(GiftSearchTest, ANewSearchClassHasNoDonorAndNoRowLimit) {
  com::Variant first = com::Call(manage, "GetNewDonationCriteria"), second = com::Call(manage, "GetNewDonationCriteria");
  ASSERT_TRUE(first.IsObject() && !first.IsNothing());
  EXPECT_NE(first.RawDispatch(), second.RawDispatch());
  EXPECT_TRUE(com::Get(first, "DonorId").IsEmpty());
  EXPECT_EQ(com::Get(first, "MaxRows").ToInt32(), 0);
  for (const char* field : {"GiftId", "PaymentId", "FKFund", "IncludeDeleted", "CustomWhere"})
    EXPECT_TRUE(com::Get(first, field).IsEmpty()) << field;
}

TEST_F(GiftSearchTest, ItemListsCarryTheirQueriesAndFilters) {
  com::Variant includeDeleted = com::Missing();
  manage->ItemList(com::Variant(12), com::Missing(), com::Missing(), includeDeleted);
  auto list = app->utils->last;
  EXPECT_EQ(list->baseQuery, "SELECT * FROM vw_donor_gift_list_query");
  EXPECT_EQ(list->appended, (std::vector<std::string>{"giftId = 12", "deleted = 0"}));
  includeDeleted = com::Variant(true);
  manage->ItemList(com::Missing(), com::Variant("DonorId = 3"), com::Variant("donationDate"), includeDeleted);
  list = app->utils->last;
  EXPECT_EQ(list->baseFilter, "(DonorId = 3)");
  EXPECT_EQ(list->baseSort, "donationDate");
  EXPECT_TRUE(list->appended.empty());
  manage->UpdateableItemList(com::Variant(4), com::Missing(), com::Missing());
  list = app->utils->last;
  EXPECT_EQ(list->baseQuery, "SELECT * FROM donor_gift_list_updateable_query");
  EXPECT_EQ(list->cursorType, 1);
  EXPECT_EQ(list->lockType, 3);
  EXPECT_EQ(list->appended, (std::vector<std::string>{"giftId = 4"}));
  // An empty id is an id handed in: it filters to gift 0, which lists nothing.
  includeDeleted = com::Missing();
  manage->ItemList(com::Variant(), com::Missing(), com::Missing(), includeDeleted);
  EXPECT_EQ(app->utils->last->appended, (std::vector<std::string>{"giftId = 0", "deleted = 0"}));
  manage->UpdateableItemList(com::Variant(), com::Missing(), com::Missing());
  EXPECT_EQ(app->utils->last->appended, (std::vector<std::string>{"giftId = 0"}));
  // The views exist and name the columns the filters use.
  Stored(7, 10, 44986);
  EXPECT_EQ(Count("vw_donor_gift_list_query", "deleted = 0 AND giftId > 0"), 1);
  EXPECT_EQ(Count("donor_gift_list_updateable_query", "deleted = 0 AND giftId > 0"), 1);
}

// Stand-ins for the module objects the manager hands out; each counts its OnInitialize calls.
// Stands in for the kept objects and for a payments list: loaded by payment id 12 (a whole
// number), the list holds that payment and then its gift's other one.
class Handed : public com::Object {
 public:
  std::int32_t initialised = 0;
  com::ComPtr<com::Collection> list = com::MakeObject<com::Collection>();
  void OnInitialize() { ++initialised; }
  std::int32_t Initialised() const { return initialised; }
  void Load(const com::Variant& id, const com::Variant& byPayment) {
    if (!byPayment.ToBool() || id.Deref().vt() != com::VT_I4 || id.ToInt32() != 12) return;
    list->Add(com::Variant("payment 12"));
    list->Add(com::Variant("payment 13"));
  }
  com::ComPtr<com::Collection> List() const { return list; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<Handed>("Handed")
                              .Method("OnInitialize", &Handed::OnInitialize)
                              .Get("Initialised", &Handed::Initialised)
                              .Method("Load", &Handed::Load)
                              .Get("List", &Handed::List)
                              .Done();
    return t;
  }
};

void RegisterHanded() {
  static const bool registered = [] {
    auto& r = com::ClassRegistry::Instance();
    r.RegisterClass<Handed>(kPaymentsProgId, com::MakeGuid("6E21A4C0-3D5B-4E7A-8F10-2C9B5DFF0101"));
    r.RegisterClass<Handed>(kDonationListsProgId, com::MakeGuid("6E21A4C0-3D5B-4E7A-8F10-2C9B5DFF0102"));
    r.RegisterClass<Handed>(kDonationListCacheProgId, com::MakeGuid("6E21A4C0-3D5B-4E7A-8F10-2C9B5DFF0103"));
    r.RegisterClass<Handed>(kDonationWizardProgId, com::MakeGuid("6E21A4C0-3D5B-4E7A-8F10-2C9B5DFF0104"));
    return true;
  }();
  (void)registered;
}

TEST_F(GiftSearchTest, APaymentIsTheFirstOfTheListLoadedByItsIdAndAMissingOneIsReported) {
  RegisterHanded();
  EXPECT_EQ(manage->GetPayment(12).ToString(), "payment 12");
  EXPECT_EQ(LastError(), "");
  // The id is a Long whatever the late-bound caller passes.
  EXPECT_EQ(com::Call(manage, "GetPayment", "12").ToString(), "payment 12");
  EXPECT_EQ(com::Call(manage, "GetPayment", 12.0).ToString(), "payment 12");
  EXPECT_EQ(LastError(), "");
  EXPECT_TRUE(manage->GetPayment(99).IsNothing());
  EXPECT_EQ(LastError().rfind("DonationManage:GetPayment:", 0), 0u) << LastError();
  // An id that is no number fails the call before the member runs: the caller gets the
  // conversion error, and nothing is reported.
  const std::size_t reported = app->shell->errors.size();
  EXPECT_THROW(com::Call(manage, "GetPayment", "twelve"), com::ComError);
  EXPECT_EQ(app->shell->errors.size(), reported);
}

TEST_F(GiftSearchTest, ListsCacheAndWizardAreKeptWhilePaymentsAreNewOnEveryRead) {
  RegisterHanded();
  for (auto read : {&DonationManage::Lists, &DonationManage::CachedList, &DonationManage::Wizards}) {
    const com::Variant first = (manage.get()->*read)();
    ASSERT_TRUE(first.IsObject());
    EXPECT_EQ(first.RawDispatch(), (manage.get()->*read)().RawDispatch());
    EXPECT_EQ(com::Get(first, "Initialised").ToInt32(), 0);  // created without further calls
  }
  const com::Variant one = manage->Payments(), two = manage->Payments();
  EXPECT_NE(one.RawDispatch(), two.RawDispatch());
  EXPECT_EQ(com::Get(one, "Initialised").ToInt32(), 1);
  EXPECT_EQ(com::Get(two, "Initialised").ToInt32(), 1);
}

TEST_F(GiftSearchTest, CreditFilters) {
  const std::int32_t live = Stored(7, 10, 44986), gone = Stored(7, 10, 44986);
  auto add = [&](std::int32_t gift, bool acknowledged, bool mailing) {
    Sql("INSERT INTO donor_gifts_payments_credits (FKPayment, CreditDonorId, CreditAmount, Acknowledged, AcknowledgedMailingList) "
        "SELECT Id, " + std::to_string(other) + ", 5, " + (acknowledged ? "-1" : "0") + ", " + (mailing ? "-1" : "0") +
        " FROM donor_gifts_payments WHERE GiftId = " + std::to_string(gift));
  };
  add(live, false, true);
  add(live, true, true);
  add(live, false, false);
  add(gone, false, true);
  Sql("UPDATE donor_gifts SET deleted = -1 WHERE Id = " + std::to_string(gone));
  auto count = [&](const com::Variant& payment, const com::Variant& onlyAck, const com::Variant& gift) {
    return com::Get(manage->GetPaymentCredits(payment, onlyAck, gift), "Count").ToInt32();
  };
  EXPECT_EQ(count(com::Missing(), com::Missing(), com::Missing()), 3);
  EXPECT_EQ(count(com::Missing(), com::Variant(true), com::Missing()), 1);
  EXPECT_EQ(count(com::Missing(), com::Missing(), com::Variant(live)), 3);
  EXPECT_EQ(count(com::Variant(999), com::Missing(), com::Variant(live)), 0);
  com::Variant credit = manage->GetPaymentCredit(1);
  EXPECT_EQ(com::Get(credit, "CreditDonorName").ToString(), "Ode, Bo");
  EXPECT_FALSE(com::Get(credit, "IsDirty").ToBool());
  EXPECT_TRUE(manage->GetPaymentCredit(999).IsNothing());
  // A credit whose donor row is gone is not found; a NULL column leaves its member as a new
  // credit has it.
  Sql("INSERT INTO donor_gifts_payments_credits (FKPayment, CreditDonorId, CreditAmount) SELECT Id, 99999, 5 FROM "
      "donor_gifts_payments WHERE GiftId = " + std::to_string(live));
  EXPECT_TRUE(manage->GetPaymentCredit(Scalar("SELECT MAX(Id) FROM donor_gifts_payments_credits").ToInt32()).IsNothing());
  Sql("INSERT INTO donor_gifts_payments_credits (FKPayment, CreditDonorId, CreditAmount, HowAcknowledged) SELECT Id, " +
      std::to_string(other) + ", 5, NULL FROM donor_gifts_payments WHERE GiftId = " + std::to_string(live));
  com::Variant nullFields = manage->GetPaymentCredit(Scalar("SELECT MAX(Id) FROM donor_gifts_payments_credits").ToInt32());
  ASSERT_FALSE(nullFields.IsNothing());
  com::Variant fresh = manage->GetNewPaymentCredit(com::Variant(0));
  EXPECT_FALSE(com::Get(nullFields, "HowAcknowledged").IsNull());
  EXPECT_EQ(com::Get(nullFields, "HowAcknowledged").ToString(), com::Get(fresh, "HowAcknowledged").ToString());
  EXPECT_EQ(com::Get(nullFields, "CreditAmount").ToInt32(), 5);
}

TEST_F(GiftSearchTest, NewGiftTakesTheDefaultChain) {
  auto& defaults = *app->provider->defaults;
  struct Case {
    std::map<std::string, std::string> configured;
    std::set<std::string> inactive;
    std::int32_t fund, campaign, source, paymentType;
    bool acknowledged;
  };
  const Case cases[] = {
      {{}, {}, 1, 1, 1, 1, false},
      {{{"2:fund", "9"}, {"2:campaign", "4"}, {"2:gift-source", "5"}, {"2:payment-type", "2"}, {"2:acknowledgment", "1"}},
       {}, 9, 4, 5, 2, true},
      {{{"2:fund", "9"}, {"2:payment-type", "2"}, {"2:acknowledgment", "0"}},
       {"donor_funds:9", "donor_list_gifts_payment_subtype:2"}, 1, 1, 1, 1, false},
  };
  for (const auto& c : cases) {
    defaults.values = c.configured;
    defaults.inactive = c.inactive;
    com::Variant v = manage->GetNewDonation(com::Missing(), com::Missing(), com::Missing(), com::Missing(), com::Missing(),
                                            com::Missing());
    auto* gift = dynamic_cast<Donation*>(v.RawDispatch());
    ASSERT_NE(gift, nullptr);
    EXPECT_EQ(gift->Long("FKFund"), c.fund);
    EXPECT_EQ(gift->Long("FKCampaign"), c.campaign);
    EXPECT_EQ(gift->Long("FKAppeal"), c.source);
    EXPECT_EQ(gift->Long("PaymentType"), c.paymentType);
    EXPECT_EQ(gift->Flag("AcknowledgedMailingList"), c.acknowledged);
    EXPECT_EQ(gift->Long("FKHonorarium"), 0);
    EXPECT_TRUE(gift->Flag("receipt"));
    EXPECT_EQ(gift->Long("FKreceiptGroup"), 1);
    EXPECT_TRUE(gift->IsNew());
    EXPECT_FALSE(gift->IsDirty());
    EXPECT_EQ(gift->GetByName("LastAction").ToString(), "Created");
    EXPECT_EQ(gift->Field(FieldId("DonationDate")).RawDate().days, 45000);
  }
  // A new gift for a donor takes the donor's receipt settings and saves as it comes.
  defaults.values.clear();
  defaults.inactive.clear();
  com::Variant v = manage->GetNewDonation(com::Variant(donor), com::Variant(3), com::Missing(), com::Missing(), com::Missing(),
                                          com::Missing());
  auto* gift = dynamic_cast<Donation*>(v.RawDispatch());
  EXPECT_FALSE(gift->Flag("receipt"));
  EXPECT_EQ(gift->Long("FKGrantId"), 3);
  gift->SetByName("DonationAmount", com::Variant(15));
  app->donation->accounting->fundClass[1] = 10;
  app->donation->accounting->pairs[{1, 1}] = {1, 2};
  ASSERT_TRUE(Save(*gift)) << LastError();
  EXPECT_EQ(Active(gift->Long("GiftId"), 1), 150000);
}

// The records a new gift is linked to decide its defaults before the configured ones: the grant,
// the membership's program, the reservation's activities (the first active one winning) and
// then its event, the recurring profile. A value that is not active, a fund of 0, a campaign
// or source of 1 leave the choice to the next source; a module that is not loaded gives none,
// though its key is still stored.
TEST_F(GiftSearchTest, LinkedRecordsDecideTheDefaultsInTheirOrder) {
  using testing_support::Fake;
  auto record = [](std::map<std::string, com::Variant> members) {
    auto r = com::MakeObject<Fake>("record", nullptr, false);
    for (auto& [name, value] : members) r->Set(name, value);
    return com::Variant(static_cast<com::IDispatch*>(r.get()));
  };
  auto& defaults = *app->provider->defaults;
  defaults.inactive = {"donor_funds:20"};
  std::vector<std::string> eventsAsked;

  auto grants = com::MakeObject<Fake>("grants");
  grants->Child("GrantsManage")->On("GetGrant", [&](std::span<com::Variant>) {
    return record({{"FKFund", com::Variant(20)}, {"FKCampaign", com::Variant(1)}, {"FKAppeal", com::Variant(31)}});
  });
  auto memberships = com::MakeObject<Fake>("memberships");
  memberships->Child("MembershipsManage")->On("GetMembership", [&](std::span<com::Variant>) {
    return record({{"FKMembershipProgram", com::Variant(5)}});
  });
  memberships->Child("ProgramManage")->On("GetMembershipProgram", [&](std::span<com::Variant> a) {
    EXPECT_EQ(a[0].Deref().ToInt32(), 5);
    return record({{"FKFund", com::Variant(21)}, {"FKCampaign", com::Variant(41)}, {"FKAppeal", com::Variant(32)}});
  });
  auto eventsManage = com::MakeObject<Fake>("eventsmanage");
  eventsManage->On("GetEventReservation", [&](std::span<com::Variant>) {
    std::vector<com::Variant> activities = {record({{"FKActivityId", com::Variant(1)}}),
                                            record({{"FKActivityId", com::Variant(2)}})};
    return record({{"FKEventId", com::Variant(60)},
                   {"Activities", com::Variant(com::SafeArray::FromVector(std::move(activities)))}});
  });
  eventsManage->On("GetEventActivity", [&](std::span<com::Variant> a) {
    const bool first = a[0].Deref().ToInt32() == 1;
    return record({{"FKFundId", com::Variant(first ? 20 : 22)}, {"FKCampaignId", com::Variant(1)},
                   {"FKAppealId", com::Variant(1)}});
  });
  eventsManage->On("GetEvent", [&](std::span<com::Variant> a) {
    eventsAsked.push_back(a[0].Deref().ToString());
    return record({{"FKFundId", com::Variant(23)}, {"FKCampaignId", com::Variant(43)}, {"FKAppealId", com::Variant(33)}});
  });
  auto events = com::MakeObject<Fake>("events");
  events->On("Objects", [&](std::span<com::Variant>) {
    return record({{"EventsManage", com::Variant(static_cast<com::IDispatch*>(eventsManage.get()))}});
  });

  com::Variant profile = manage->GetNewRecurringProfile(com::Variant(donor));
  com::Put(profile, "Name", std::string("Monthly gift"));
  com::Put(profile, "Frequency", 3);
  com::Put(profile, "StartDate", com::Date{44927});
  com::Put(profile, "Amount", 25);
  for (auto [member, value] : {std::pair{"FKFund", 24}, {"FKCampaign", 44}, {"FKAppeal", 34}, {"FKHonorarium", 2},
                               {"FKPaymentType", 2}})
    com::Put(profile, member, value);
  com::Put(profile, "DirectedPurpose", std::string("  Roof repairs  "));
  ASSERT_TRUE(manage->UpdateRecurringProfile(profile, com::Variant(false))) << LastError();
  const std::int32_t profileId = com::Get(profile, "id").ToInt32();

  struct Case {
    const char* name;
    std::vector<std::pair<const char*, com::ComPtr<Fake>>> loaded;
    std::int32_t grant, membership, event, reservation, recurring;
    std::int32_t fund, campaign, source, honorarium, paymentType;
    const char* purpose;
  };
  const Case cases[] = {
      {"grants not loaded", {}, 3, 0, 0, 0, 0, 1, 1, 1, 0, 1, ""},
      // The grant's fund is not active and its campaign is none: the program decides them.
      {"grant then program", {{"Grants", grants}, {"Memberships", memberships}}, 3, 4, 0, 0, 0, 21, 41, 31, 0, 1, ""},
      // The first activity's fund is not active, the second's is; campaign and source of the
      // activities are none, so the reservation's event (60, not the given 50) decides them.
      {"reservation and its event", {{"Events", events}}, 0, 0, 50, 8, 0, 22, 43, 33, 0, 1, ""},
      {"recurring profile", {}, 0, 0, 0, 0, profileId, 24, 44, 34, 2, 2, "Roof repairs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app->modules = com::MakeObject<hostdouble::Modules>();
    app->modules->Register("Provider", app->provider);
    app->modules->Register("Donor", app->donor);
    app->modules->Register("Donation", app->donation);
    for (auto& [name, module] : c.loaded) app->modules->Register(name, module);
    eventsAsked.clear();
    com::Variant v = manage->GetNewDonation(com::Variant(donor), com::Variant(c.grant), com::Variant(c.event),
                                            com::Variant(c.reservation), com::Variant(c.membership),
                                            com::Variant(c.recurring));
    auto* gift = dynamic_cast<Donation*>(v.RawDispatch());
    ASSERT_NE(gift, nullptr) << LastError();
    EXPECT_EQ(gift->Long("FKFund"), c.fund);
    EXPECT_EQ(gift->Long("FKCampaign"), c.campaign);
    EXPECT_EQ(gift->Long("FKAppeal"), c.source);
    EXPECT_EQ(gift->Long("FKHonorarium"), c.honorarium);
    EXPECT_EQ(gift->Long("PaymentType"), c.paymentType);
    EXPECT_EQ(gift->GetByName("DirectedPurpose").ToString(), c.purpose);
    EXPECT_EQ(gift->Flag("Directed"), std::string(c.purpose) != "");
    EXPECT_EQ(gift->Long("FKGrantId"), c.grant);
    EXPECT_EQ(gift->Long("FKEventId"), c.event);
    EXPECT_EQ(gift->Long("FKReservationId"), c.reservation);
    if (c.reservation) EXPECT_EQ(eventsAsked, (std::vector<std::string>{"60"}));
  }
}

TEST_F(GiftSearchTest, DefaultGiftRowAndItsPaymentsGoTogether) {
  class Payments : public com::Object {
   public:
    std::int32_t savedUnder = 0;
    bool fail = false;
    void Save(std::int32_t id) {
      if (fail) com::Raise(1717, "Payments.Save", "The payments could not be saved.");
      savedUnder = id;
    }
    const com::DispatchTable& Table() const override {
      static const auto t = com::DispatchTable::Build<Payments>("Payments").Method("Save", &Payments::Save).Done();
      return t;
    }
  };
  auto payments = com::MakeObject<Payments>();
  com::Variant list(static_cast<com::IDispatch*>(payments.get())), pledge(true);
  const std::int32_t id = manage->InsertDefaultDonation(com::Variant(donor), com::Variant(com::Date{44986}), com::Variant(0),
                                                        list, pledge, com::Missing(), com::Missing(), com::Missing(),
                                                        com::Missing(), com::Missing(), com::Missing());
  EXPECT_GT(id, 0);
  EXPECT_EQ(payments->savedUnder, id);
  EXPECT_EQ(Scalar("SELECT FKcreditId FROM donor_gifts").ToInt32(), donor);
  EXPECT_TRUE(Scalar("SELECT pledge FROM donor_gifts").ToBool());
  EXPECT_EQ(Count("history"), 0);  // the caller records the addition, if it wants to
  payments->fail = true;
  EXPECT_THROW(manage->InsertDefaultDonation(com::Variant(donor), com::Variant(com::Date{44986}), com::Variant(0), list, pledge,
                                             com::Missing(), com::Missing(), com::Missing(), com::Missing(), com::Missing(),
                                             com::Missing()),
               com::ComError);
  EXPECT_EQ(Count("donor_gifts"), 1);  // the row went with its payments
}

// A default pledge takes the receipt settings of its donor, a default gift none of them (and
// does not look the donor up, so an unknown donor is no error); the credited donor is the one
// given. Without the edit right nothing is written and the answer is 0.
TEST_F(GiftSearchTest, ADefaultRowTakesItsReceiptSettingsAndNeedsTheEditRight) {
  Sql("UPDATE donor_donors SET receiptgifts = -1, FKdefaultReceiptGroup = 4 WHERE id = " + std::to_string(donor));
  class Payments : public com::Object {
   public:
    int saves = 0;
    void Save(std::int32_t) { ++saves; }
    const com::DispatchTable& Table() const override {
      static const auto t = com::DispatchTable::Build<Payments>("Payments").Method("Save", &Payments::Save).Done();
      return t;
    }
  };
  auto payments = com::MakeObject<Payments>();
  com::Variant list(static_cast<com::IDispatch*>(payments.get()));
  auto insert = [&](std::int32_t donorId, bool isPledge, const com::Variant& soft) {
    com::Variant pledge(isPledge);
    return manage->InsertDefaultDonation(com::Variant(donorId), com::Variant(com::Date{44986}), com::Variant(1), list, pledge,
                                         soft, com::Missing(), com::Missing(), com::Missing(), com::Missing(),
                                         com::Missing());
  };
  struct Case {
    const char* name;
    std::int32_t donorId;
    bool pledge;
    com::Variant soft;
    bool receipt;
    std::int32_t group, credited;
  };
  const Case cases[] = {
      {"a pledge", donor, true, com::Missing(), true, 4, donor},
      {"a gift", donor, false, com::Variant(other), false, 1, other},
      {"a gift of a donor not on file", 999, false, com::Missing(), false, 1, 999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::int32_t id = insert(c.donorId, c.pledge, c.soft);
    ASSERT_GT(id, 0) << LastError();
    const std::string row = "Id = " + std::to_string(id);
    EXPECT_EQ(Count("donor_gifts", row + " AND receiptPayments = " + (c.receipt ? "-1" : "0")), 1);
    EXPECT_EQ(Count("donor_gifts", row + " AND FKdefaultReceiptGroup = " + std::to_string(c.group)), 1);
    EXPECT_EQ(Count("donor_gifts", row + " AND FKcreditId = " + std::to_string(c.credited)), 1);
  }
  EXPECT_THROW(insert(999, true, com::Missing()), com::ComError);  // a pledge needs its donor
  EXPECT_EQ(Count("donor_gifts"), 3);

  app->security->allowAll = false;
  app->shell->messageBoxes.clear();
  payments->saves = 0;
  EXPECT_EQ(insert(donor, true, com::Missing()), 0);
  ASSERT_EQ(app->shell->messageBoxes.size(), 1u);
  EXPECT_EQ(app->shell->messageBoxes[0].message,
            "Based on your current security settings, you are not authorized to add a donation/pledge.  Contact your "
            "database administrator");
  EXPECT_EQ(app->shell->messageBoxes[0].title, "Not Authorized To Add Donation/Pledge");
  EXPECT_EQ(Count("donor_gifts"), 3);
  EXPECT_EQ(payments->saves, 0);
}

TEST_F(GiftSearchTest, CardNumbersStayOutOfMessagesHistoryAndTraces) {
  auto gift = NewGift({{7, 10}});
  gift->SetByName("CreditAccountNumber", com::Variant("4111111111111111"));
  ASSERT_TRUE(Save(*gift));
  auto failing = NewGift({{12, 10}});  // fund 12 has no accounts: the save fails and is reported
  failing->SetByName("CreditAccountNumber", com::Variant("4111111111111111"));
  EXPECT_FALSE(Save(*failing));
  ASSERT_FALSE(app->shell->errors.empty());
  for (const auto& e : app->shell->errors) EXPECT_EQ(e.message.find("4111"), std::string::npos) << e.message;
  for (const auto& t : app->shell->traces) EXPECT_EQ(t.message.find("4111"), std::string::npos) << t.message;
  EXPECT_EQ(Count("history", "Description LIKE '%4111%'"), 0);
  EXPECT_EQ(Count("donor_gifts_payments", "creditAccountNumber LIKE '%4111%'"), 0);
  // Without card protection a number is never written in clear.
  SetCardProtection(nullptr);
  auto unprotected = NewGift({{7, 10}});
  unprotected->SetByName("CreditAccountNumber", com::Variant("4111111111111111"));
  EXPECT_FALSE(Save(*unprotected));
  EXPECT_NE(LastError().find("card-data protection is not available"), std::string::npos);
  EXPECT_EQ(Count("donor_gifts"), 1);
}

}  // namespace
}  // namespace donations::testing
