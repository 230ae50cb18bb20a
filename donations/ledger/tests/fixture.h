// The ledger tests' fixture: the application double installed as the host (a signed-in user
// with every right unless a test narrows them), and a new Jet database made from the data
// store's schema description, open as the document.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "ado/row_reader.h"
#include "com/late.h"
#include "datastore/DocumentProvider.h"
#include "datastore/JetTemplate.h"
#include "donormodules/DonorHost.h"
#include "donormodules/TestHost.h"
#include "ledger/AccountingManage.h"
#include "procedures/accessors.h"

namespace donations::testing {

// App.Document as the host shows it: ForceUpdate of its own (counted), every other member
// passed to the data store's document provider.
class HostDocument : public com::Object {
 public:
  // The wrapper shares ownership of the provider, so the provider lives at least as long as any
  // reference to this object.
  explicit HostDocument(com::ComPtr<com::IDispatch> provider) : provider_(std::move(provider)) {}
  int updates = 0;
  void ForceUpdate() { ++updates; }
  const com::DispatchTable& Table() const override {
    static const auto t =
        com::DispatchTable::Build<HostDocument>("HostDocument").Method("ForceUpdate", &HostDocument::ForceUpdate).Done();
    return t;
  }

 protected:
  // A name found in the provider comes back with its id raised by kOffset, which InvokeDynamic
  // takes off again before passing the call on. A provider id of 5 is handed out as 100005. Any
  // lookup result other than S_OK is reported as an unknown name.
  com::HRESULT ResolveName(std::string_view name, com::DISPID& id) override {
    return provider_->GetIDsOfNames(name, id) == com::S_OK ? (id += kOffset, com::S_OK) : com::DISP_E_UNKNOWNNAME;
  }
  com::HRESULT InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args, com::Variant* result,
                             com::ExcepInfo* excep) override {
    return provider_->Invoke(id - kOffset, flags, args, result, excep);
  }

 private:
  // Must stay above the ids the dispatch table gives this class's own methods, or a provider
  // member and ForceUpdate could share an id.
  static constexpr com::DISPID kOffset = 100000;
  com::ComPtr<com::IDispatch> provider_;
};

class LedgerFixture : public ::testing::Test {
 protected:
  // The host must exist before the document can be hung on it. Type 0 makes the helpers below
  // write Jet literals; they switch to server ones when documentType is 1.
  void SetUp() override {
    app = donormodules::StartTestHost();
    dir = donormodules::NewTestFolder("bv-donations");
    doc = donormodules::OpenJetDocument((dir / "donations.bds").string());
    hostDocument = com::MakeObject<HostDocument>(doc);
    app->document = hostDocument;
    app->handler->documentType = 0;
  }
  // The fixture lets go of its document references before EndTestHost is given the folder that
  // holds the database.
  void TearDown() override {
    hostDocument = nullptr;
    doc = nullptr;
    donormodules::EndTestHost(dir);
  }

  void Sql(const std::string& statement) { doc->Execute(statement); }
  com::Variant Scalar(const std::string& query) { return donormodules::Scalar(*doc, query); }
  std::int32_t Count(const std::string& from) { return Scalar("SELECT COUNT(*) FROM " + from).ToInt32(); }
  // Only these rights are held.
  void Rights(std::initializer_list<const char*> keys) {
    // The blanket right has to go off for the set to matter, and clearing first means a second
    // call replaces the earlier rights instead of adding to them.
    app->security->allowAll = false;
    app->security->allowed.clear();
    for (const char* k : keys) app->security->allowed.insert(k);
  }
  // The funds a payment's ledger rows name, against a query of our own: voided, inactive and
  // repeated rows take part, a fund that is gone drops out, and the list follows the funds' order.
  void CheckPaymentFundsAgainstAQuery(AccountingManage& manage) {
    // The second payment's ledger row names the Scholarship fund, which must not show up in the
    // first payment's list.
    const std::int32_t payment = GiftWithPayment(60), other = GiftWithPayment(5);
    std::vector<std::int32_t> funds;
    // Order values differ from insertion order, so a list sorted by id would fail. The doubled
    // quote is SQL escaping; the stored name has a single one.
    for (const auto& [name, order] : {std::pair{"Zoë''s Café Fund", 9}, {"Building", 3}, {"Scholarship", 5}, {"Gone", 1}}) {
      Sql(std::string("INSERT INTO donor_funds ([value], [order]) VALUES ('") + name + "', " + std::to_string(order) + ")");
      funds.push_back(Scalar("SELECT MAX(Id) FROM donor_funds").ToInt32());
    }
    // Payment's rows name four different funds: the café fund twice, Building once inactive and
    // once as a void, Gone, and fund 1.
    const struct {
      std::int32_t payment, fund;
      const char* action;
      int active;
    } rows[] = {{payment, funds[0], "Gift", -1},   {payment, funds[1], "Gift", 0},  {payment, funds[1], "Void", -1},
                {payment, funds[3], "Gift", -1},   {payment, funds[0], "Gift", -1}, {other, funds[2], "Gift", -1},
                {payment, 1, "Pledge Payment", -1}};
    // Active is written here as Jet's -1 for true; a server column takes 1, so the sign is flipped
    // below.
    const bool server = app->handler->documentType == 1;
    for (const auto& r : rows)
      Sql("INSERT INTO donor_gifts_payments_transactions (FKPayment, FKFund, [Action], [Active], Amount) VALUES (" +
          std::to_string(r.payment) + ", " + std::to_string(r.fund) + ", '" + r.action + "', " +
          std::to_string(server ? -r.active : r.active) + ", 10)");
    // Deleted only after its ledger row is in, which leaves that row naming a fund that no longer
    // exists.
    Sql("DELETE FROM donor_funds WHERE Id = " + std::to_string(funds[3]));

    std::vector<std::int32_t> expected;
    {
      // IN yields a fund once however many ledger rows name it, so no DISTINCT is needed. The
      // block ends the reader's life before the manager is asked.
      ado::RowReader oracle(doc->Execute("SELECT f.Id FROM donor_funds AS f WHERE f.Id IN (SELECT FKFund FROM "
                                  "donor_gifts_payments_transactions WHERE FKPayment = " + std::to_string(payment) +
                                  ") ORDER BY f.[Order]"));
      for (; !oracle.AtEnd(); oracle.MoveNext()) expected.push_back(oracle.Value(0).ToInt32());
    }
    // Four funds named less the deleted one. As an ASSERT it returns from this helper at once,
    // before the lookup of item 3 below.
    ASSERT_EQ(expected.size(), 3u) << "the general fund, the building fund and the café fund";
    com::Variant list = manage.GetPaymentFunds(payment);
    std::vector<std::int32_t> got;
    // The collection counts from 1, not 0.
    for (std::int32_t i = 1; i <= com::Get(list, "Count").ToInt32(); ++i)
      got.push_back(com::Get(com::Call(list, "Item", i), "id").ToInt32());
    EXPECT_EQ(got, expected);
    // The café fund has order 9, behind Building's 3, and is expected last; its accents and quote
    // must survive the round trip.
    EXPECT_EQ(com::Get(com::Call(list, "Item", 3), "Name").ToString(), "Zoë's Café Fund");
    EXPECT_EQ(com::Get(manage.GetPaymentFunds(GiftWithPayment(1)), "Count").ToInt32(), 0) << "no ledger rows";
  }
  // A gift with one payment of `amount` (received unless `scheduled`); answers the payment id.
  std::int32_t GiftWithPayment(double amount, bool pledge = false, std::int32_t fund = 1) {
    // Each call adds its own donor, gift and payment but no ledger row; a test books those itself.
    // The MAX(id) lookups rely on the row just inserted having the highest id.
    Sql("INSERT INTO donor_donors (display) VALUES ('Jane Doe')");
    const std::int32_t donor = Scalar("SELECT MAX(id) FROM donor_donors").ToInt32();
    const bool server = app->handler->documentType == 1;
    // Jet wants dates between # signs, the server a quoted string; the pledge flag below likewise
    // is -1 or 1.
    const std::string day = server ? "'1/2/2021'" : "#1/2/2021#";
    Sql("INSERT INTO donor_gifts (DonorId, pledge, FKFund, created) VALUES (" + std::to_string(donor) + ", " +
        (pledge ? (server ? "1" : "-1") : "0") + ", " + std::to_string(fund) + ", " + day + ")");
    const std::int32_t gift = Scalar("SELECT MAX(Id) FROM donor_gifts").ToInt32();
    // Expected and actual amount are the same, so the payment counts as paid in full.
    // std::to_string writes six decimals: 25.5 becomes 25.500000.
    Sql("INSERT INTO donor_gifts_payments (giftId, paymentType, expectedDate, actualDate, expectedAmount, actualAmount) "
        "VALUES (" + std::to_string(gift) + ", 3, " + day + ", " + day + ", " + std::to_string(amount) + ", " +
        std::to_string(amount) + ")");
    return Scalar("SELECT MAX(Id) FROM donor_gifts_payments").ToInt32();
  }
  std::int32_t GiftOf(std::int32_t payment) {
    return Scalar("SELECT giftId FROM donor_gifts_payments WHERE Id = " + std::to_string(payment)).ToInt32();
  }

  com::ComPtr<donormodules::App> app;
  com::ComPtr<benivo::DocumentProvider> doc;
  com::ComPtr<HostDocument> hostDocument;
  std::filesystem::path dir;
};

}  // namespace donations::testing
