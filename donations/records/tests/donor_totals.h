// The donor's stored giving figures (the columns of donor_ext_aggregates that the smart lists'
// "total given", "number of gifts" and "last gift" criteria read) after each change to a gift:
// a save, an edit of its amount, a second gift with a soft credit, a delete, a restore and a
// permanent delete and the gift given to the other donor, each checked against the figures of
// both donors. The donors module's
// double rewrites the figures with that module's own statements (storeTotals), so what is
// tested is that every gift change asks for them, in its own transaction.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "com/registry.h"
#include "fixture.h"

namespace donations::testing {

template <class Base>
class DonorTotalsFixture : public Base {
 protected:
  struct Figures {
    std::int64_t total = 0;  // ten-thousandths
    std::int32_t count = 0;
    double lastDate = 0;  // 0: none
    std::int64_t lastAmount = 0;
    bool operator==(const Figures&) const = default;
    friend void PrintTo(const Figures& f, std::ostream* os) {
      *os << "{total " << f.total << ", count " << f.count << ", last " << f.lastDate << " of " << f.lastAmount << "}";
    }
  };
  // Read as a smart list reads them: the donor left-joined to its row, none counting as zero.
  Figures Of(std::int32_t donorId) {
    com::Variant rs(this->doc->Execute(
        "SELECT a.TotalDonations, a.NumberDonations, a.LastDonationDate, a.LastDonationAmount FROM donor_donors d LEFT "
        "OUTER JOIN donor_ext_aggregates a ON d.id = a.FKDonorId WHERE d.id = " + std::to_string(donorId)));
    auto* r = dynamic_cast<ado::Recordset*>(rs.RawDispatch());
    Figures f;
    if (!r->EOF_()) {
      auto has = [&](int i) { return !r->Value(i).IsNull() && !r->Value(i).IsEmpty(); };
      if (has(0)) f.total = r->Value(0).ToCurrency().scaled;
      if (has(1)) f.count = r->Value(1).ToInt32();
      if (has(2)) f.lastDate = r->Value(2).ToDate().days;
      if (has(3)) f.lastAmount = r->Value(3).ToCurrency().scaled;
    }
    r->Close();
    return f;
  }

  // `donorsWrite`: the donors module's double writes the figures it is asked for; without it
  // the database alone keeps them. `afterEach` runs after each step's own checks.
  void FiguresFollowEveryGiftChange(bool donorsWrite = true,
                                    const std::function<void(const std::string&)>& afterEach = {}) {
    this->app->donor->donors->storeTotals = donorsWrite;
    auto& m = *this->manage;
    std::int32_t first = 0, second = 0;
    struct Step {
      const char* name;
      std::function<bool()> action;
      Figures donor, other;
    };
    const std::vector<Step> steps = {
        {"a new gift of 100 in two splits",
         [&] {
           auto g = this->NewGift({{7, 60}, {9, 40}});
           const bool ok = this->Save(*g);
           first = g->Long("GiftId");
           return ok;
         },
         {1000000, 1, 44986, 1000000},
         {}},
        {"its amount edited to 150",
         [&] {
           auto g = this->Load(first);
           g->UpdateFund(com::Variant(7), com::Variant(110));
           return this->Save(*g);
         },
         {1500000, 1, 44986, 1500000},
         {}},
        {"a later gift of 40, soft credited to the other donor",
         [&] {
           auto g = this->NewGift({{9, 40}});
           g->SetByName("DonationDate", com::Variant(com::Date{44990}));
           auto credit = m.GetNewPaymentCredit(com::Variant(0));
           com::Put(credit, "CreditDonorId", this->other);
           com::Put(credit, "CreditAmount", 40);
           com::Call(g->PaymentCredits(), "Add", credit, com::Missing());
           const bool ok = this->Save(*g);
           second = g->Long("GiftId");
           return ok;
         },
         {1900000, 2, 44990, 400000},
         {}},  // a soft credit is not the credited donor's own gift
        {"the later gift deleted", [&] { return m.DeleteGift(second, false, false, true, true); },
         {1500000, 1, 44986, 1500000},
         {}},
        {"the later gift restored", [&] { return m.Restore(com::Variant(second), com::Variant(false)); },
         {1900000, 2, 44990, 400000},
         {}},
        {"the first gift deleted for good",
         [&] { return m.DeleteDonation(com::Variant(static_cast<com::IDispatch*>(this->Load(first).get())),
                                       com::Variant(1), com::Variant(false)); },
         {400000, 1, 44990, 400000},
         {}},
        {"the gift left given to the other donor",
         [&] {
           auto g = this->Load(second);
           g->SetByName("DonorId", com::Variant(this->other));
           return this->Save(*g);
         },
         {},
         {400000, 1, 44990, 400000}},  // its soft credit to that donor goes: it is that donor's own gift now
    };
    for (const auto& s : steps) {
      SCOPED_TRACE(s.name);
      ASSERT_TRUE(s.action()) << this->LastError();
      EXPECT_EQ(Of(this->donor), s.donor);
      EXPECT_EQ(Of(this->other), s.other);
      if (afterEach) afterEach(s.name);
    }
  }
  // The credited donor's soft-credit figures as stored, and as a query over the credits of gifts
  // not deleted gives them: total, number, largest.
  std::vector<std::string> SoftCreditFigures(std::int32_t donorId, bool stored) {
    const std::string id = std::to_string(donorId);
    const std::string sql =
        stored ? "SELECT TotalSoftCredits, NumberSoftCredits, LargestSoftCredit FROM donor_ext_aggregates WHERE FKDonorId = " + id
               : "SELECT SUM(c.CreditAmount), COUNT(c.Id), MAX(c.CreditAmount) FROM (donor_gifts_payments_credits c INNER JOIN "
                 "donor_gifts_payments p ON c.FKPayment = p.id) INNER JOIN donor_gifts g ON p.giftId = g.Id "
                 "WHERE g.deleted = 0 AND c.CreditDonorId = " + id;
    com::Variant rs(this->doc->Execute(sql));
    auto* r = dynamic_cast<ado::Recordset*>(rs.RawDispatch());
    std::vector<std::string> out;
    if (!r->EOF_())
      for (int i = 0; i < 3; ++i) {
        const com::Variant v = r->Value(i);
        out.push_back(v.IsNull() || v.IsEmpty() ? "0" : std::to_string(i == 1 ? v.ToInt32() : v.ToCurrency().scaled));
      }
    r->Close();
    return out;
  }

  // What a gift's edit page does on Save: in one document transaction the new gift is stored,
  // its new credits take its new payment and are stored; a second gift credits the same donor.
  // The credited donor's stored soft-credit figures then match the credits themselves.
  void CreditsSavedWithAGiftGiveTheCreditedDonorsFigures() {
    auto& m = *this->manage;
    for (const auto& [amount, credited] : std::vector<std::pair<double, double>>{{100, 40}, {60, 25}}) {
      ASSERT_NE(this->doc->BeginTrans().ToInt32(), 0);
      auto g = this->NewGift({{7, amount}});
      com::Variant credits(com::CreateObject(kPaymentCreditsProgId));
      auto credit = m.GetNewPaymentCredit(com::Variant(0));
      com::Put(credit, "CreditDonorId", this->other);
      com::Put(credit, "CreditAmount", credited);
      com::Call(credits, "Add", credit, std::int32_t{0});
      ASSERT_TRUE(this->Save(*g)) << this->LastError();
      com::Put(credit, "PaymentId", g->Field(FieldId("PaymentId")));
      m.UpdatePaymentCredits(credits);
      ASSERT_EQ(this->LastError(), "");
      this->doc->CommitTrans();
    }
    EXPECT_EQ(SoftCreditFigures(this->other, false), (std::vector<std::string>{"650000", "2", "400000"}));
    EXPECT_EQ(SoftCreditFigures(this->other, true), SoftCreditFigures(this->other, false));
  }
};

}  // namespace donations::testing
