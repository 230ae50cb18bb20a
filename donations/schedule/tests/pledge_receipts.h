// A payment received on a pledge waits for its receipt as the pledge says ("Receipt each
// payment" and its receipt group, on the pledge row), whichever way the money is entered:
// applied to a chosen expected payment, spread by the gift wizard over the next payments,
// added to the schedule already received, or an expected payment edited into a received one.
// Each is checked with the receipt mailing's own conditions, written out here: receipt set, no
// receipt number, no receipt date, received, gift not deleted. The same cases run on a Jet
// file (pledge_receipt_test.cpp) and on the server (schedule_pg_test.cpp).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ado/row_reader.h"
#include "com/convert.h"
#include "schedule/PledgeSchedule.h"
#include "schedule_fixture.h"

namespace donations::testing {

template <class Base>
class PledgeReceipts : public Base {
 protected:
  // A stored pledge whose row says whether its payments are receipted (group 2 when they are):
  // expected payments of 200 on 3/1/2024 and 4/1/2024 and 100 on 5/1/2024, the first the next.
  com::ComPtr<Payments> StoredPledge(bool receiptPayments) {
    com::ComPtr<Payments> list =
        this->Schedule({200, 200, 100}, {this->Day(2024, 3, 1), this->Day(2024, 4, 1), this->Day(2024, 5, 1)});
    list->SetIsNew(false);
    list->Save(com::Variant::Missing());
    SetPledgeReceipts(list->GiftId(), receiptPayments);
    return list;
  }
  // What the pledge row holds, as the pledge wizard stores it or a batch update changes it.
  void SetPledgeReceipts(std::int32_t pledge, bool receiptPayments) {
    this->Sql("UPDATE donor_gifts SET receiptPayments = " + Lit(com::Variant(receiptPayments), benivo::icBOOLEAN) +
              ", FKdefaultReceiptGroup = " + (receiptPayments ? "2" : "1") + " WHERE Id = " + std::to_string(pledge));
  }
  void Receive(Payment& p, double amount, double day) {
    p.Set(Payment::kActualAmount, com::Variant(this->Cy(amount)));
    p.Set(Payment::kReceiptedAmount, com::Variant(this->Cy(amount)));
    p.SetActualDate(com::Variant(com::Date{day}));
  }
  // The pledge's payments that the next receipt mailing lists, as "amount on m/d" in order.
  std::vector<std::string> Due(std::int32_t pledge) {
    ado::RowReader rows(host::Query(
        "SELECT donor_gifts_payments.actualAmount, donor_gifts_payments.expectedDate FROM donor_gifts_payments INNER JOIN "
        "donor_gifts ON donor_gifts_payments.giftId = donor_gifts.id WHERE donor_gifts_payments.receipt <> 0 AND "
        "donor_gifts_payments.receiptnumber = 0 AND donor_gifts_payments.receiptdate IS NULL AND "
        "donor_gifts_payments.actualDate IS NOT NULL AND donor_gifts.deleted = 0 AND donor_gifts.id = " +
        std::to_string(pledge) + " ORDER BY donor_gifts_payments.expectedDate"));
    std::vector<std::string> out;
    for (; !rows.AtEnd(); rows.MoveNext()) {
      const com::DateParts d = com::PartsFromDate(rows.Value(1).ToDate().days);
      out.push_back(this->Money(rows.Value(0)) + " on " + std::to_string(d.month) + "/" + std::to_string(d.day));
    }
    return out;
  }
  // "receipt/group" of every payment of the pledge, received or not, in schedule order.
  std::vector<std::string> Settings(std::int32_t pledge) {
    ado::RowReader rows(host::Query("SELECT receipt, FKreceiptGroup FROM donor_gifts_payments WHERE giftId = " +
                                    std::to_string(pledge) + " ORDER BY expectedDate"));
    std::vector<std::string> out;
    for (; !rows.AtEnd(); rows.MoveNext())
      out.push_back(std::string(rows.Value(0).ToBool() ? "yes" : "no") + "/" + std::to_string(rows.Value(1).ToInt32()));
    return out;
  }

  struct EntryPoint {
    const char* name;
    std::function<void(Payments&)> receive;  // money comes in on the stored pledge
    std::vector<std::string> received;       // the payments then received
    std::vector<std::string> settings;       // and every payment's receipt settings, when receipted
  };
  std::vector<EntryPoint> EntryPoints() {
    auto save = [this](const char* adjust) {
      this->Put("adjust", com::Variant(adjust));
      this->Put("adjustmore", com::Variant(""));
      this->Put("sFund", com::Variant("1"));
      schedule::SavePledgePayment(this->clipboard);
    };
    return {
        // The pledge page's "Apply a payment…" on the first expected payment, stored at the
        // wizard's Finish.
        {"apply a chosen payment",
         [this, save](Payments& list) {
           this->Put("submittype", com::Variant("applypayment"));
           Receive(this->At(list, 1), 200, this->Day(2024, 3, 1));
           save("");
         },
         {"200 on 3/1"},
         {"yes/2", "no/1", "no/1"}},
        // The gift wizard's payment on the donor's open pledge: 400 received, spread over the
        // next two expected payments.
        {"the gift wizard's pledge payment",
         [this, save](Payments& list) {
           Receive(this->At(list, 1), 400, this->Day(2024, 3, 1));
           this->Working(list, {200, 200, 0});
           save("more2");
         },
         {"200 on 3/1", "200 on 4/1"},
         {"yes/2", "yes/2", "no/1"}},
        // A payment added to the stored schedule with its money already in.
        {"add a payment",
         [this](Payments& list) {
           auto loaded = com::MakeObject<Payments>();
           loaded->OnInitialize();
           loaded->Load(list.GiftId(), com::Variant(false));
           loaded->SetIsNew(false);
           com::ComPtr<Payment> added = loaded->AddPayment(com::Variant::Missing());
           added->SetExpectedDate(com::Variant(com::Date{this->Day(2024, 2, 15)}));
           added->Set(Payment::kExpectedAmount, com::Variant(this->Cy(50)));
           added->Set(Payment::kFKFund, com::Variant(std::int32_t{1}));
           Receive(*added, 50, this->Day(2024, 2, 15));
           loaded->Save(com::Variant::Missing());
         },
         {"50 on 2/15"},
         {"yes/2", "no/1", "no/1", "no/1"}},
        // The second expected payment, read on its own as its edit page reads it, given the
        // day its money came in.
        {"edit a payment",
         [this](Payments& list) {
           auto one = com::MakeObject<Payments>();
           one->OnInitialize();
           one->Load(this->At(list, 2).id(), com::Variant(true));
           Receive(this->At(*one, 1), 200, this->Day(2024, 4, 2));
           one->Save(com::Variant::Missing());
         },
         {"200 on 4/1"},
         {"no/1", "yes/2", "no/1"}},
    };
  }

  // Receipted, each received payment is due in the pledge's group; not receipted, none is. The
  // expected payments keep theirs either way.
  void EveryEntryPointReceiptsAsThePledgeSays() {
    for (const bool receipted : {true, false}) {
      for (const EntryPoint& e : EntryPoints()) {
        SCOPED_TRACE(std::string(e.name) + (receipted ? ", receipted" : ", not receipted"));
        this->app->shell->dialog->clipboard.clear();
        com::ComPtr<Payments> list = StoredPledge(receipted);
        e.receive(*list);
        EXPECT_EQ(Due(list->GiftId()), receipted ? e.received : std::vector<std::string>{});
        std::vector<std::string> settings = e.settings;
        if (!receipted) settings.assign(settings.size(), "no/1");
        EXPECT_EQ(Settings(list->GiftId()), settings);
      }
    }
  }

  // A batch update that turns "Receipt each payment" off stops the next payment received from
  // waiting for a receipt; the one received before it still waits.
  void TurnedOffTheNextPaymentIsNotDue() {
    com::ComPtr<Payments> list = StoredPledge(true);
    Receive(this->At(*list, 1), 200, this->Day(2024, 3, 1));
    list->Save(com::Variant::Missing());
    SetPledgeReceipts(list->GiftId(), false);
    Receive(this->At(*list, 2), 200, this->Day(2024, 4, 1));
    list->Save(com::Variant::Missing());
    EXPECT_EQ(Due(list->GiftId()), std::vector<std::string>{"200 on 3/1"});
    EXPECT_EQ(Settings(list->GiftId()), (std::vector<std::string>{"yes/2", "no/1", "no/1"}));
  }
};

}  // namespace donations::testing
