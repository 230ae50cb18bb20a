// Payment types, honorariums with their notify lists, and soft credits: the rows a new
// database starts with, refusals with their messages, saves in one transaction that may run
// twice and go on past a refused record, and the records' change tracking.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string_view>
#include <vector>

#include "ado/row_reader.h"
#include "com/enum.h"
#include "com/late.h"
#include "ledger/Host.h"
#include "payments/Attributes.h"
#include "payments/Payment.h"
#include "payments_fixture.h"

namespace donations {
namespace {

using testing::PaymentsFixture;

class AttributesTest : public PaymentsFixture {
 protected:
  com::ComPtr<AttributeManage> manage = com::MakeObject<AttributeManage>();
  std::vector<std::string> boxes;
  void SetUp() override {
    PaymentsFixture::SetUp();
  }
  com::ComPtr<PaymentType> Type(std::int32_t id) { return manage->LoadPaymentType(id); }
  std::int32_t PaymentOfType(std::int32_t type) {
    const std::int32_t gift = NewGift();
    Sql("INSERT INTO donor_gifts_payments (giftId, paymentType, checkNumber, transactionId, [description]) VALUES (" +
        std::to_string(gift) + ", " + std::to_string(type) + ", '101', 'T-9', 'old')");
    return Scalar("SELECT MAX(Id) FROM donor_gifts_payments").ToInt32();
  }
};

TEST_F(AttributesTest, TheNinePaymentTypesOfANewDatabase) {
  com::Variant visible = manage->GetPaymentTypes(com::Missing());
  ASSERT_EQ(com::Get(visible, "Count").ToInt32(), 9);
  const char* fields[] = {"", "3;4;", "5", "2;6", "2", "2", "2;7", "2", "1;3;4"};
  for (int i = 1; i <= 9; ++i) {
    auto* t = dynamic_cast<PaymentType*>(com::Get(visible, "ItemByKey", i).RawDispatch());
    ASSERT_TRUE(t) << i;
    EXPECT_EQ(t->FieldsString(), fields[i - 1]);
    EXPECT_EQ(t->Default(), i == 1);
    EXPECT_FALSE(t->IsDirty());
  }
  Sql("UPDATE donor_list_gifts_payment_subtype SET visible = 0 WHERE id = 8");
  EXPECT_EQ(com::Get(manage->GetPaymentTypes(com::Missing()), "Count").ToInt32(), 8);
  EXPECT_EQ(com::Get(manage->GetPaymentTypes(com::Variant(true)), "Count").ToInt32(), 9);
}

TEST_F(AttributesTest, TheFieldsOfAPaymentType) {
  com::Variant fresh = manage->GetNewAttribute(com::Variant("PaymentType"));
  auto* t = dynamic_cast<PaymentType*>(fresh.RawDispatch());
  ASSERT_TRUE(t);
  EXPECT_EQ(t->FieldsString(), "2");
  EXPECT_TRUE(t->Visible() && t->IsNew() && t->IsDirty());
  EXPECT_TRUE(manage->GetNewAttribute(com::Variant("other")).IsNothing());
  t->SetFieldsString("3;4;");
  EXPECT_TRUE(t->ContainsField(3));
  EXPECT_EQ(t->Fields()->Count(), 2u);
  t->SetFieldsString("13;4");
  EXPECT_FALSE(t->ContainsField(3));
  t->SetFieldsString("3;x");
  EXPECT_THROW(t->Fields(), com::ComError);
  // Each id is keyed by its element as written: "3" and " 3" are two elements of id 3.
  t->SetFieldsString("3; 3;4");
  auto fields = t->Fields();
  EXPECT_EQ(fields->Count(), 3u);
  EXPECT_EQ(fields->Item(std::string_view(" 3")).ToInt32(), 3);
  t->SetFieldsString("3;3");
  EXPECT_THROW(t->Fields(), com::ComError);
}

// The two collections name their enumeration NewEnum and have no default member.
TEST_F(AttributesTest, TheCollectionsMembers) {
  com::Variant types = manage->GetPaymentTypes(com::Variant(true));
  auto* list = dynamic_cast<PaymentTypes*>(types.RawDispatch());
  ASSERT_TRUE(list);
  auto honors = com::MakeObject<Honorariums>();
  for (com::IDispatch* c : {static_cast<com::IDispatch*>(list), static_cast<com::IDispatch*>(honors.get())}) {
    EXPECT_EQ(com::DispIdOf(c, "NewEnum"), com::DISPID_NEWENUM);
    com::Variant got;
    EXPECT_EQ(c->Invoke(com::DISPID_VALUE, com::DISPATCH_PROPERTYGET, {}, &got, nullptr), com::DISP_E_MEMBERNOTFOUND);
  }
  std::int32_t walked = 0;
  com::ForEach(types, [&](const com::Variant&) { ++walked; });
  EXPECT_EQ(walked, 9);
}

TEST_F(AttributesTest, ACategoryChangeOfATypeInUseIsRefused) {
  struct Case {
    std::int32_t type, uses;
    const char* counted;
  } cases[] = {{4, 1, "There is 1 existing donation using '"}, {5, 2, "There are 2 existing donations using '"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uses);
    for (int i = 0; i < c.uses; ++i) PaymentOfType(c.type);
    com::ComPtr<PaymentType> t = Type(c.type);
    t->SetTypeId(1);
    app->shell->boxes.clear();
    EXPECT_FALSE(manage->UpdatePaymentType(com::Variant(t)));
    EXPECT_EQ(app->shell->boxes, std::vector<std::string>{": Payment type '" + t->DisplayName() +
                                                          "' is in use and cannot be updated since the payment "
                                                          "category was changed.\r\n" + c.counted + t->DisplayName() +
                                                          "' as a payment type."});
    EXPECT_EQ(Scalar("SELECT [type] FROM donor_list_gifts_payment_subtype WHERE id = " + std::to_string(t->id())).ToInt32(), 2);
  }
  com::ComPtr<PaymentType> renamed = Type(4);
  renamed->SetDisplayName("  Equipment given  ");
  EXPECT_TRUE(manage->UpdatePaymentType(com::Variant(renamed)));
  EXPECT_EQ(Scalar("SELECT [value] FROM donor_list_gifts_payment_subtype WHERE id = 4").ToString(), "Equipment given");
  EXPECT_TRUE(renamed->IsDirty());  // a written record keeps its dirty flag
  auto added = manage->GetNewAttribute(com::Variant("paymenttype"));
  EXPECT_TRUE(manage->InsertPaymentType(added));
  EXPECT_TRUE(com::Get(added, "IsDirty").ToBool());
}

// Every update clears, on every payment of the type, the columns of each field group its new
// list lacks, whether or not the list changed; the groups it carries keep their values.
TEST_F(AttributesTest, AnUpdateClearsTheFieldGroupsTheTypeDoesNotCarry) {
  // Columns of each group and the value a filled payment holds ("" once cleared; the card type 1).
  const std::vector<std::pair<const char*, const char*>> filled = {
      {"transactionId", "T-9"},   {"creditCardType", "3"},     {"creditAccountNumber", "acct"},
      {"[description]", "old"},   {"creditNameOnCard", "Ann"}, {"creditBillingCity", "Oslo"},
      {"checkNumber", "101"},     {"equipmentModel", "X1"},    {"securityCompany", "Acme"},
      {"appraiserName", "Bo"}};
  struct Case {
    const char* fields;
    std::vector<const char*> kept;  // the columns that keep their values
  } cases[] = {
      {"5", {"checkNumber"}},  // the fields as stored: only the instructions change
      {"1;2;3;4;5;6;7;8;9", {"transactionId", "creditCardType", "creditAccountNumber", "[description]",
                             "creditNameOnCard", "creditBillingCity", "checkNumber", "equipmentModel",
                             "securityCompany", "appraiserName"}},
      {"9", {"transactionId", "creditCardType", "creditAccountNumber"}},
      {"1", {"transactionId"}},
      {"3;4;", {"creditCardType", "creditAccountNumber", "creditNameOnCard", "creditBillingCity"}},
  };
  std::string columns, values;
  for (const auto& [column, value] : filled) {
    columns += std::string(", ") + column;
    values += std::string(", '") + value + "'";
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    std::int32_t payments[2];
    for (std::int32_t& payment : payments) {  // one of the type, one of another type
      Sql("INSERT INTO donor_gifts_payments (giftId, paymentType" + columns + ") VALUES (" + std::to_string(NewGift()) +
          ", " + (&payment == payments ? "3" : "4") + values + ")");
      payment = Scalar("SELECT MAX(Id) FROM donor_gifts_payments").ToInt32();
    }
    com::ComPtr<PaymentType> t = Type(3);
    t->SetInstructions("Enter the check.");
    t->SetFieldsString(c.fields);
    ASSERT_TRUE(manage->UpdatePaymentType(com::Variant(t)));
    for (const auto& [column, value] : filled) {
      SCOPED_TRACE(column);
      const bool kept = std::find_if(c.kept.begin(), c.kept.end(), [&](const char* k) {
                          return std::string_view(k) == column;
                        }) != c.kept.end();
      const std::string cleared = std::string_view(column) == "creditCardType" ? "1" : "";
      EXPECT_EQ(Column(payments[0], column).ToString(), kept ? value : cleared);
      EXPECT_EQ(Column(payments[1], column).ToString(), value);  // another type's payment
    }
  }
}

// A delete is refused while payments or recurring profiles use the type: a profile hands its
// type to the payments it schedules. The box counts each kind that uses it.
TEST_F(AttributesTest, ADeleteIsRefusedWhilePaymentsOrRecurringProfilesUseTheType) {
  Sql("INSERT INTO donor_recurring_donation_profiles (FKPaymentType) VALUES (6)");
  PaymentOfType(8);
  PaymentOfType(7);
  Sql("INSERT INTO donor_recurring_donation_profiles (FKPaymentType) VALUES (7)");
  Sql("INSERT INTO donor_recurring_donation_profiles (FKPaymentType) VALUES (7)");
  struct Case {
    std::int32_t type;
    const char* counted;  // the lines after the first, each with a name to put in
  } cases[] = {{6, "\r\nThere is 1 recurring profile using '%'"},
               {8, "\r\nThere is 1 existing donation using '%'"},
               {7, "\r\nThere is 1 existing donation using '%' as a payment type.\r\nThere are 2 recurring profiles using '%'"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    com::ComPtr<PaymentType> used = Type(c.type);
    std::string lines = c.counted;
    for (std::size_t at; (at = lines.find('%')) != std::string::npos;) lines.replace(at, 1, used->DisplayName());
    app->shell->boxes.clear();
    EXPECT_FALSE(manage->DeletePaymentType(com::Variant(used)));
    EXPECT_EQ(app->shell->boxes, std::vector<std::string>{": Payment type '" + used->DisplayName() +
                                                          "' is in use and cannot be deleted." + lines +
                                                          " as a payment type."});
  }
  EXPECT_EQ(Count("donor_list_gifts_payment_subtype"), 9);
  EXPECT_TRUE(manage->DeletePaymentType(com::Variant(Type(5))));
  EXPECT_EQ(Count("donor_list_gifts_payment_subtype"), 8);
}

// A collection save deletes, inserts and updates in one call; a refused record shows its box
// and the others are saved. The save may run twice on the same records.
TEST_F(AttributesTest, ACollectionSaveGoesOnPastARefusedRecord) {
  PaymentOfType(2);
  PaymentOfType(2);
  PaymentOfType(3);
  com::Variant types = manage->GetPaymentTypes(com::Variant(true));
  auto* list = dynamic_cast<PaymentTypes*>(types.RawDispatch());
  const std::string card = Type(2)->DisplayName(), check = Type(3)->DisplayName();
  list->RemoveAll();
  EXPECT_EQ(list->DeletedItems()->Count(), 9u);
  com::Variant added[2], keys[2] = {com::Variant(0), com::Variant(0)};
  for (int i = 0; i < 2; ++i) {
    added[i] = manage->GetNewAttribute(com::Variant("paymenttype"));
    com::Put(added[i], "DisplayName", i == 0 ? "Wire" : "Pledge card");
    list->Add(added[i], keys[i]);
  }
  EXPECT_EQ(keys[0].ToInt32(), -1);
  EXPECT_EQ(keys[1].ToInt32(), -2);
  EXPECT_EQ(com::Get(list->ItemByKey(com::Variant(-2)), "DisplayName").ToString(), "Pledge card");

  EXPECT_TRUE(manage->UpdatePaymentTypes(types));
  EXPECT_EQ(app->shell->boxes,
            (std::vector<std::string>{
                ": Payment type '" + card + "' is in use and cannot be deleted.\r\nThere are 2 existing donations using '" +
                    card + "' as a payment type.",
                ": Payment type '" + check + "' is in use and cannot be deleted.\r\nThere is 1 existing donation using '" +
                    check + "' as a payment type."}));
  EXPECT_EQ(Count("donor_list_gifts_payment_subtype"), 4);
  EXPECT_FALSE(com::Get(added[0], "IsNew").ToBool());
  // Again: the new records are not inserted twice; the refused deletes are refused again.
  EXPECT_TRUE(manage->UpdatePaymentTypes(types));
  EXPECT_EQ(Count("donor_list_gifts_payment_subtype"), 4);
  EXPECT_EQ(app->shell->boxes.size(), 4u);
}

// A failing record (here one whose stored row has gone) undoes the whole save: the answer is
// False, nothing is written and the records keep their flags, to be saved again.
TEST_F(AttributesTest, AFailingRecordUndoesTheWholeCollectionSave) {
  com::Variant types = manage->GetPaymentTypes(com::Variant(true));
  auto* list = dynamic_cast<PaymentTypes*>(types.RawDispatch());
  com::Variant added = manage->GetNewAttribute(com::Variant("paymenttype")), key(0);
  list->Add(added, key);
  list->RemoveByKey(com::Variant(8), com::Missing());
  com::Put(list->ItemByKey(com::Variant(9)), "DisplayName", "Online");
  Sql("DELETE FROM donor_list_gifts_payment_subtype WHERE id = 9");
  EXPECT_FALSE(manage->UpdatePaymentTypes(types));
  ASSERT_FALSE(app->shell->errors.empty());
  EXPECT_EQ(app->shell->errors.back().message.rfind("Error Source::UpdatePaymentTypes::", 0), 0u);
  EXPECT_EQ(Count("donor_list_gifts_payment_subtype"), 8);
  EXPECT_EQ(Count("donor_list_gifts_payment_subtype WHERE id = 8"), 1);
  EXPECT_TRUE(com::Get(added, "IsNew").ToBool());
  EXPECT_EQ(com::Get(added, "id").ToInt32(), 0);
}

// A record removed before it was ever stored (id 0) reaches the delete like any other: payments
// without a type make it "in use"; otherwise the delete removes no row.
TEST_F(AttributesTest, ATypeRemovedBeforeItWasEverStoredReachesTheDelete) {
  for (bool typeless : {false, true}) {
    SCOPED_TRACE(typeless);
    if (typeless) PaymentOfType(0);
    app->shell->boxes.clear();
    com::Variant types = manage->GetPaymentTypes(com::Variant(true));
    auto* list = dynamic_cast<PaymentTypes*>(types.RawDispatch());
    com::Variant key(0);
    list->Add(manage->GetNewAttribute(com::Variant("paymenttype")), key);
    list->RemoveByKey(key, com::Missing());
    EXPECT_TRUE(manage->UpdatePaymentTypes(types));
    EXPECT_EQ(Count("donor_list_gifts_payment_subtype"), 9);
    EXPECT_EQ(app->shell->boxes.size(), typeless ? 1u : 0u);
    if (typeless) {
      EXPECT_EQ(app->shell->boxes[0], ": Payment type '' is in use and cannot be deleted.\r\nThere is 1 existing "
                                      "donation using '' as a payment type.");
    }
  }
}

TEST_F(AttributesTest, HonorariumsAndTheirNotifyLists) {
  Sql("INSERT INTO donor_donors (display) VALUES ('Ann Lee')");
  Sql("INSERT INTO donor_donors (display) VALUES ('Bo Chan')");
  const std::int32_t ann = Scalar("SELECT MIN(id) FROM donor_donors").ToInt32(), bo = ann + 1;
  com::Variant held = manage->GetNewAttribute(com::Variant("Honorarium"));
  auto h = dynamic_cast<Honorarium*>(held.RawDispatch());
  ASSERT_TRUE(h);
  EXPECT_EQ(h->ContentType(), 0);
  h->SetDisplayName("In memory of Sam");
  auto notify = h->NotifyList();
  auto entry = [&](std::int32_t donor) {
    auto item = com::MakeObject<benivo::ListItem>();
    item->SetFKEntityId(donor);
    item->SetIsNew(true);
    com::Variant k(donor), sort(true);
    notify->Add(com::Variant(item), k, sort);
  };
  entry(ann);
  entry(bo);
  // Bo taken out and put back in the same edit stays on the list.
  notify->RemoveByKey(com::Variant(bo), com::Variant(true));
  entry(bo);
  ASSERT_TRUE(manage->InsertHonorarium(com::Variant(h)));
  EXPECT_EQ(Count("donor_list_honorariums_notify WHERE FKListId = " + std::to_string(h->id())), 2);
  // A donor already on the list is not stored twice: the answer is empty, with no report.
  const std::size_t reports = app->shell->errors.size();
  EXPECT_TRUE(manage->AddToNotifyList(com::Variant(ann), com::Variant(h->id())).IsEmpty());
  EXPECT_EQ(app->shell->errors.size(), reports);
  EXPECT_EQ(Count("donor_list_honorariums_notify"), 2);
  com::ComPtr<Honorarium> read = manage->LoadHonorarium(h->id());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->ContentType(), -1);
  EXPECT_FALSE(read->NotifyListLoaded());
  EXPECT_EQ(read->NotifyList()->Count(), 2);
  EXPECT_TRUE(read->NotifyListLoaded());
  EXPECT_EQ(com::Get(manage->GetHonorariumNotifications(com::Variant(ann)), "Count").ToInt32(), 1);
  EXPECT_EQ(read->LastDonation().days, 0);
  EXPECT_EQ(com::Get(manage->GetHonorariums(com::Missing(), com::Variant(true), com::Missing()), "Count").ToInt32(), 1);
  EXPECT_EQ(com::Get(manage->GetHonorariums(com::Missing(), com::Missing(), com::Variant(true)), "Count").ToInt32(), 0);
  // A new honorarium whose list was never read holds its (empty) list once it is saved.
  com::Variant plainHeld = manage->GetNewAttribute(com::Variant("honorarium"));
  auto plain = dynamic_cast<Honorarium*>(plainHeld.RawDispatch());
  plain->SetDisplayName("In honour of Lee");
  ASSERT_TRUE(manage->InsertHonorarium(plainHeld));
  EXPECT_TRUE(plain->NotifyListLoaded());
  EXPECT_EQ(plain->NotifyList()->Count(), 0);
  // A name that is taken is refused by the database and reported; nothing of it is written.
  com::Variant twinHeld = manage->GetNewAttribute(com::Variant("honorarium"));
  auto twin = dynamic_cast<Honorarium*>(twinHeld.RawDispatch());
  twin->SetDisplayName("In memory of Sam");
  EXPECT_FALSE(manage->InsertHonorarium(com::Variant(twin)));
  EXPECT_EQ(Count("donor_list_honorariums"), 2);
  ASSERT_FALSE(app->shell->errors.empty());
  EXPECT_EQ(app->shell->errors.back().message.rfind("Error Source::InsertHonorarium::", 0), 0u);
}

// A collection save that fails is rolled back whole and leaves the notify-list edits as they
// were, to be saved again; a save changes no entry's flag, and saving again stores nothing twice.
TEST_F(AttributesTest, ARolledBackSaveLeavesTheNotifyListEditToBeSavedAgain) {
  Sql("INSERT INTO donor_donors (display) VALUES ('Ann Lee')");
  const std::int32_t ann = Scalar("SELECT MAX(id) FROM donor_donors").ToInt32();
  Sql("INSERT INTO donor_list_honorariums ([value], [order], visible) VALUES ('Rose', 1, -1)");
  Sql("INSERT INTO donor_list_honorariums ([value], [order], visible) VALUES ('Ivy', 2, -1)");
  const std::int32_t rose = Scalar("SELECT id FROM donor_list_honorariums WHERE [value] = 'Rose'").ToInt32();
  const std::int32_t ivy = Scalar("SELECT id FROM donor_list_honorariums WHERE [value] = 'Ivy'").ToInt32();
  com::Variant list = manage->GetHonorariums(com::Missing(), com::Missing(), com::Missing());
  auto* roseHeld = dynamic_cast<Honorarium*>(com::Get(list, "ItemByKey", rose).RawDispatch());
  auto* ivyHeld = dynamic_cast<Honorarium*>(com::Get(list, "ItemByKey", ivy).RawDispatch());
  ASSERT_TRUE(roseHeld && ivyHeld);
  auto entry = com::MakeObject<benivo::ListItem>();
  entry->SetFKEntityId(ann);
  entry->SetIsNew(true);
  com::Variant key(ann), sort(true);
  roseHeld->NotifyList()->Add(com::Variant(entry), key, sort);
  const std::string roseRows = "donor_list_honorariums_notify WHERE FKListId = " + std::to_string(rose);

  ivyHeld->SetDisplayName("Rose");  // the name is taken: the save fails after Rose's list was written
  EXPECT_FALSE(manage->UpdateHonorariums(list));
  EXPECT_EQ(Count(roseRows), 0);
  EXPECT_TRUE(entry->IsNew());
  ivyHeld->SetDisplayName("Ivy");
  EXPECT_TRUE(manage->UpdateHonorariums(list));
  EXPECT_EQ(Count(roseRows), 1);
  EXPECT_TRUE(entry->IsNew());
  EXPECT_TRUE(ivyHeld->IsDirty());
  EXPECT_TRUE(manage->UpdateHonorariums(list));
  EXPECT_EQ(Count(roseRows), 1);
  // Taken out again, the stored donor leaves the list though the entry still says new.
  roseHeld->NotifyList()->RemoveByKey(com::Variant(ann), com::Variant(true));
  EXPECT_TRUE(manage->UpdateHonorariums(list));
  EXPECT_EQ(Count(roseRows), 0);
  EXPECT_EQ(roseHeld->NotifyList()->DeletedItems()->Count(), 1u);
}

// The database's own key refusing a notify row as a duplicate is passed over: an empty answer
// and no report. Any other failure is reported.
TEST_F(AttributesTest, ANotifyRowTheDatabaseRefusesAsADuplicateIsPassedOverSilently) {
  Sql("INSERT INTO donor_list_honorariums ([value], visible) VALUES ('Tribute', -1)");
  const std::string id = Scalar("SELECT MAX(id) FROM donor_list_honorariums").ToDisplayString();
  Sql("INSERT INTO donor_list_honorariums_notify (FKListId, FKContentId) VALUES (" + id + ", 1)");
  // A key over the list alone refuses donor 2's row, though donor 2 is not on the list.
  Sql("CREATE UNIQUE INDEX idx_one_per_list ON donor_list_honorariums_notify (FKListId)");
  const std::size_t reports = app->shell->errors.size();
  EXPECT_TRUE(manage->AddToNotifyList(com::Variant(2), com::Variant(std::stoi(id))).IsEmpty());
  EXPECT_EQ(app->shell->errors.size(), reports) << app->shell->errors.back().message;
  EXPECT_EQ(Count("donor_list_honorariums_notify"), 1);
  Sql("DROP TABLE donor_list_honorariums_notify");
  EXPECT_TRUE(manage->AddToNotifyList(com::Variant(2), com::Variant(std::stoi(id))).IsEmpty());
  ASSERT_GT(app->shell->errors.size(), reports);
  EXPECT_EQ(app->shell->errors.back().message.rfind("Error Source::AddToNotifyList::", 0), 0u);
}

// The honorarium's and the donor's ids are 32-bit numbers: a fractional one names the record it
// rounds to, and a text that is no number is reported.
TEST_F(AttributesTest, NotifyListIdsAreWholeNumbers) {
  Sql("INSERT INTO donor_donors (display) VALUES ('Ann Lee')");
  const std::int32_t ann = Scalar("SELECT MAX(id) FROM donor_donors").ToInt32();
  Sql("INSERT INTO donor_list_honorariums ([value], [order], visible) VALUES ('Rose', 1, 0)");
  const std::int32_t rose = Scalar("SELECT MAX(id) FROM donor_list_honorariums").ToInt32();
  const com::Variant added = manage->AddToNotifyList(com::Variant(ann), com::Variant(rose - 0.4));
  ASSERT_FALSE(added.IsEmpty());
  EXPECT_EQ(Count("donor_list_honorariums_notify WHERE FKListId = " + std::to_string(rose)), 1);
  EXPECT_EQ(manage->LoadNotifyList(rose)->Count(), 1);
  // Hidden honorariums are among the donor's notifications too.
  com::Variant notifications = manage->GetHonorariumNotifications(com::Variant(ann + 0.3));
  ASSERT_TRUE(notifications.IsObject());
  EXPECT_EQ(com::Get(notifications, "Count").ToInt32(), 1);
  const std::size_t reports = app->shell->errors.size();
  EXPECT_TRUE(manage->GetHonorariumNotifications(com::Variant("Ann")).IsEmpty());
  ASSERT_GT(app->shell->errors.size(), reports);
  EXPECT_EQ(app->shell->errors.back().message.rfind("Error Source::GetHonorariumNotifications::", 0), 0u);
}

// The lists' filters: hidden ones only when asked, those with people to notify, and those
// with a dated payment of a gift that is not deleted, each with its latest such date.
TEST_F(AttributesTest, HonorariumListsFilterByVisibilityNotifyListAndGiftDate) {
  auto add = [&](const char* name, int order, bool visible) {
    Sql(std::string("INSERT INTO donor_list_honorariums ([value], [order], visible) VALUES ('") + name + "', " +
        std::to_string(order) + ", " + (visible ? "-1" : "0") + ")");
    return Scalar("SELECT MAX(id) FROM donor_list_honorariums").ToInt32();
  };
  auto pay = [&](std::int32_t honorarium, const char* date, bool deleted) {
    const std::int32_t gift = NewGift();
    Sql("UPDATE donor_gifts SET FKHonorarium = " + std::to_string(honorarium) + ", deleted = " +
        (deleted ? "-1" : "0") + " WHERE Id = " + std::to_string(gift));
    Sql("INSERT INTO donor_gifts_payments (giftId, actualDate) VALUES (" + std::to_string(gift) + ", " + date + ")");
  };
  const std::int32_t rose = add("Rose", 2, true), ivy = add("Ivy", 1, false), fern = add("Fern", 1, true);
  Sql("INSERT INTO donor_list_honorariums_notify (FKListId, FKContentId) VALUES (" + std::to_string(rose) + ", 1)");
  Sql("INSERT INTO donor_list_honorariums_notify (FKListId, FKContentId) VALUES (" + std::to_string(ivy) + ", 1)");
  pay(rose, "#3/4/2021#", false);
  pay(rose, "#5/6/2021#", false);
  pay(rose, "#7/8/2022#", true);   // a deleted gift does not count
  pay(fern, "NULL", false);        // nor a payment without a date
  pay(ivy, "#1/1/2020#", false);
  struct Case {
    com::Variant includeHidden, withNotify, withDate;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {com::Missing(), com::Missing(), com::Missing(), {"Fern", "Rose"}},
      {com::Variant(true), com::Missing(), com::Missing(), {"Ivy", "Fern", "Rose"}},
      {com::Variant(false), com::Variant(true), com::Missing(), {"Rose"}},
      {com::Variant(false), com::Variant(false), com::Variant(true), {"Rose"}},
      {com::Variant(true), com::Variant(true), com::Variant(true), {"Ivy", "Rose"}},
  };
  for (const Case& c : cases) {
    com::Variant list = manage->GetHonorariums(c.includeHidden, c.withNotify, c.withDate);
    std::vector<std::string> names;
    for (const com::Variant& item : dynamic_cast<Honorariums*>(list.RawDispatch())->items())
      names.push_back(dynamic_cast<Honorarium*>(item.RawDispatch())->DisplayName());
    EXPECT_EQ(names, c.names) << c.includeHidden.ToString() << c.withNotify.ToString() << c.withDate.ToString();
  }
  com::Variant dated = manage->GetHonorariums(com::Missing(), com::Missing(), com::Variant(true));
  auto* h = dynamic_cast<Honorarium*>(com::Get(dated, "ItemByKey", rose).RawDispatch());
  ASSERT_TRUE(h);
  EXPECT_EQ(h->LastDonation().days, com::Variant("5/6/2021").ToDate().days);
  EXPECT_EQ(manage->LoadHonorarium(rose)->LastDonation().days, com::Variant("5/6/2021").ToDate().days);
  EXPECT_EQ(manage->LoadHonorarium(fern)->LastDonation().days, 0);
}

// Gifts and pledges saved through the payments list, with a leap day and payments still
// expected: each honorarium's latest date, as the lists and the record give it, is the one worked
// out here from the plain rows (received payments of gifts that are not deleted).
TEST_F(AttributesTest, TheLatestGiftDateMatchesThePaymentsAsSaved) {
  auto add = [&](const char* name, bool visible) {
    Sql(std::string("INSERT INTO donor_list_honorariums ([value], [order], visible) VALUES ('") + name + "', 1, " +
        (visible ? "-1" : "0") + ")");
    return Scalar("SELECT MAX(id) FROM donor_list_honorariums").ToInt32();
  };
  const std::int32_t rose = add("Rose", true), ivy = add("Ivy", false);
  const std::int32_t fern = add("Fern", true), moss = add("Moss", true);
  struct Gift {
    std::int32_t honorarium;
    bool pledge, deleted;
    std::vector<std::pair<const char*, const char*>> payments;  // expected day, received day ("" for none)
  } gifts[] = {
      {rose, false, false, {{"2/29/2024", "2/29/2024"}}},
      {rose, true, false, {{"1/31/2024", "1/31/2024"}, {"3/31/2024", ""}, {"12/31/2024", ""}}},
      {rose, false, true, {{"6/1/2024", "6/1/2024"}}},
      {ivy, true, false, {{"2/28/2023", "3/1/2023"}, {"2/29/2024", "2/29/2024"}}},
      {fern, true, false, {{"5/5/2025", ""}}},
      {moss, false, true, {{"7/7/2022", "7/7/2022"}}},
  };
  for (const Gift& g : gifts) {
    const std::int32_t gift = NewGift(g.pledge);
    auto list = NewList();
    for (const auto& [expected, received] : g.payments) {
      auto p = list->AddPayment(com::Missing());
      p->Set(Payment::kExpectedAmount, com::Variant(10));
      p->SetExpectedDate(com::Variant(expected).ToDate());
      if (*received) {
        p->Set(Payment::kActualAmount, com::Variant(10));
        p->SetActualDate(com::Variant(received).ToDate());
      }
    }
    list->Save(com::Variant(gift));
    Sql("UPDATE donor_gifts SET FKHonorarium = " + std::to_string(g.honorarium) + ", deleted = " +
        (g.deleted ? "-1" : "0") + " WHERE Id = " + std::to_string(gift));
  }
  // The oracle: every payment row and every gift row, read plainly and put together here.
  std::map<std::int32_t, std::pair<std::int32_t, bool>> giftOf;  // gift → honorarium, deleted
  for (ado::RowReader rows(host::Query("SELECT Id, FKHonorarium, deleted FROM donor_gifts")); !rows.AtEnd();
       rows.MoveNext())
    giftOf[rows.Value("Id").ToInt32()] = {rows.Value("FKHonorarium").ToInt32(), rows.Value("deleted").ToBool()};
  std::map<std::int32_t, double> latest;
  for (ado::RowReader rows(host::Query("SELECT giftId, actualDate FROM donor_gifts_payments")); !rows.AtEnd();
       rows.MoveNext()) {
    const com::Variant day = rows.Value("actualDate");
    const auto [honorarium, deleted] = giftOf[rows.Value("giftId").ToInt32()];
    if (day.IsNull() || deleted || honorarium == 0) continue;
    latest[honorarium] = std::max(latest[honorarium], day.ToDate().days);
  }
  EXPECT_EQ(latest, (std::map<std::int32_t, double>{{rose, com::Variant("2/29/2024").ToDate().days},
                                                   {ivy, com::Variant("2/29/2024").ToDate().days}}));
  com::Variant dated = manage->GetHonorariums(com::Variant(true), com::Missing(), com::Variant(true));
  std::map<std::int32_t, double> listed;
  for (const com::Variant& item : dynamic_cast<Honorariums*>(dated.RawDispatch())->items()) {
    auto* h = dynamic_cast<Honorarium*>(item.RawDispatch());
    listed[h->id()] = h->LastDonation().days;
  }
  EXPECT_EQ(listed, latest);
  for (std::int32_t id : {rose, ivy, fern, moss})
    EXPECT_EQ(manage->LoadHonorarium(id)->LastDonation().days, latest.count(id) ? latest[id] : 0) << id;
}

// A notify list that cannot be read is reported by GetNotifyList and leaves the record without
// a list; a save of that record is refused and writes nothing.
TEST_F(AttributesTest, ANotifyListThatCannotBeReadIsReportedAndBlocksTheSave) {
  Sql("INSERT INTO donor_list_honorariums ([value], visible) VALUES ('Tribute', -1)");
  com::ComPtr<Honorarium> h = manage->LoadHonorarium(Scalar("SELECT MAX(id) FROM donor_list_honorariums").ToInt32());
  Sql("DROP TABLE donor_list_honorariums_notify");
  EXPECT_TRUE(com::Get(com::Variant(h), "NotifyList").IsNothing());
  EXPECT_FALSE(h->NotifyListLoaded());
  ASSERT_FALSE(app->shell->errors.empty());
  EXPECT_EQ(app->shell->errors.back().message.rfind("Error Source::GetNotifyList::", 0), 0u);
  h->SetDisplayName("Renamed");
  EXPECT_FALSE(manage->UpdateHonorarium(com::Variant(h)));
  EXPECT_EQ(app->shell->errors.back().message.rfind("Error Source::UpdateHonorarium::", 0), 0u);
  EXPECT_EQ(Count("donor_list_honorariums WHERE [value] = 'Tribute'"), 1);
}

TEST_F(AttributesTest, DeletingAnHonorariumIsOneStep) {
  Sql("INSERT INTO donor_list_honorariums ([value], visible) VALUES ('Tribute', -1)");
  const std::int32_t id = Scalar("SELECT MAX(id) FROM donor_list_honorariums").ToInt32();
  const std::int32_t gift = NewGift();
  Sql("UPDATE donor_gifts SET FKHonorarium = " + std::to_string(id) + " WHERE Id = " + std::to_string(gift));
  Sql("INSERT INTO donor_list_honorariums_notify (FKListId, FKContentId) VALUES (" + std::to_string(id) + ", 1)");
  // Without the profiles' table the second statement fails: the first is undone with it.
  Sql("DROP TABLE donor_recurring_donation_profiles");
  EXPECT_FALSE(manage->DeleteHonorarium(manage->GetHonorarium(com::Variant(id))));
  EXPECT_EQ(Scalar("SELECT FKHonorarium FROM donor_gifts WHERE Id = " + std::to_string(gift)).ToInt32(), id);
  Sql("CREATE TABLE donor_recurring_donation_profiles (Id COUNTER PRIMARY KEY, FKPaymentType LONG, FKHonorarium LONG)");
  // Like the payment types', the honorariums' members check no right of their own.
  Rights({});
  com::ComPtr<Honorarium> renamed = manage->LoadHonorarium(id);
  renamed->SetDisplayName("Tribute to Sam");
  EXPECT_TRUE(manage->UpdateHonorarium(com::Variant(renamed)));
  EXPECT_EQ(Count("donor_list_honorariums WHERE [value] = 'Tribute to Sam'"), 1);
  EXPECT_TRUE(manage->UpdateHonorariums(manage->GetHonorariums(com::Variant(true), com::Missing(), com::Missing())));
  EXPECT_TRUE(manage->DeleteHonorarium(manage->GetHonorarium(com::Variant(id))));
  EXPECT_EQ(Scalar("SELECT FKHonorarium FROM donor_gifts WHERE Id = " + std::to_string(gift)).ToInt32(), 0);
  EXPECT_EQ(Count("donor_list_honorariums_notify"), 0);
  EXPECT_EQ(Count("donor_list_honorariums"), 0);
}

TEST_F(AttributesTest, SoftCreditsTrackTheirChanges) {
  auto credit = com::MakeObject<PaymentCredit>();
  EXPECT_FALSE(credit->IsNew());
  EXPECT_FALSE(credit->IsDirty());
  com::Put(com::Variant(credit), "CreditDonorName", "Ann");
  EXPECT_FALSE(credit->IsDirty());
  com::Put(com::Variant(credit), "CreditAmount", 0);
  EXPECT_TRUE(credit->IsDirty());
  // A value that does not convert fails and leaves the amount and the flag; IsNew is read-only.
  credit->SetIsDirty(false);
  EXPECT_THROW(com::Put(com::Variant(credit), "CreditAmount", "lots"), com::ComError);
  EXPECT_EQ(credit->CreditAmount().scaled, 0);
  EXPECT_FALSE(credit->IsDirty());
  EXPECT_THROW(com::Put(com::Variant(credit), "IsNew", true), com::ComError);
  EXPECT_FALSE(credit->IsNew());
  // IsNew is set only by the module's own code, through the internal setter: not by name.
  auto fresh = com::MakeObject<PaymentCredit>();
  EXPECT_FALSE(com::HasMember(com::Variant(fresh), "SetIsNew"));
  SetRecordIsNew(com::Variant(fresh), com::Variant(-1));  // converted to Boolean
  EXPECT_TRUE(fresh->IsNew());
  EXPECT_TRUE(fresh->IsDirty());
  EXPECT_THROW(SetRecordIsNew(com::Variant(com::MakeObject<PaymentType>()), com::Variant(true)), com::ComError);
  fresh->SetIsDirty(false);
  fresh->SetOriginalCreditDonorId(9);
  fresh->CopyFrom(com::Variant(credit));
  EXPECT_TRUE(fresh->IsNew());
  EXPECT_TRUE(fresh->IsDirty());
  EXPECT_EQ(fresh->OriginalCreditDonorId(), 9);
  EXPECT_EQ(fresh->CreditDonorName(), "Ann");
  EXPECT_THROW(fresh->CopyFrom(com::Variant(com::MakeObject<PaymentType>())), com::ComError);
  auto credits = com::MakeObject<PaymentCredits>();
  com::Variant k1(0), k2(0);
  credits->Add(com::Variant(credit), k1);
  credits->Add(com::Variant(fresh), k2);
  EXPECT_EQ(k1.ToInt32(), -1);
  EXPECT_EQ(k2.ToInt32(), -2);
  credits->RemoveByKey(com::Variant(-1), com::Missing());
  credits->RemoveByKey(com::Variant(-2), com::Variant(false));
  ASSERT_EQ(credits->DeletedItems()->Count(), 1u);
  EXPECT_EQ(credits->DeletedItems()->Item(1).RawDispatch(), static_cast<com::IDispatch*>(credit.get()));
  EXPECT_TRUE(credits->ItemByKey(com::Variant(-1)).IsEmpty());  // an unknown key answers empty
  // The enumeration is the member NewEnum; Item is called by name, as there is no default member.
  EXPECT_EQ(com::DispIdOf(credits.get(), "NewEnum"), com::DISPID_NEWENUM);
  com::Variant got;
  EXPECT_EQ(credits->Invoke(com::DISPID_VALUE, com::DISPATCH_PROPERTYGET, {}, &got, nullptr), com::DISP_E_MEMBERNOTFOUND);
  std::int32_t walked = 0;
  com::ForEach(com::Variant(credits), [&](const com::Variant&) { ++walked; });
  EXPECT_EQ(walked, 0);
  credits->Add(com::Variant(credit), k1);
  com::ForEach(com::Variant(credits), [&](const com::Variant&) { ++walked; });
  EXPECT_EQ(walked, 1);
}

}  // namespace
}  // namespace donations
