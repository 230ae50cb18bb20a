// The entry queries against the private responder: chosen fields of every customer and item
// as a table of texts, the iterator, the refusals, and the deleted records with their times.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "com/dispatch.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "com/safearray.h"
#include "tandrel/Company.h"
#include "tandrel/DeletedItems.h"
#include "tandrel/EntryQueries.h"
#include "tandrel/LibraryState.h"
#include "tandrel/QBConnection.h"
#include "tandrel/banking/JournalEntries.h"
#include "tandrel/items/Items.h"
#include "tandrel/names/Customers.h"
#include "package_fixture.h"
#include "test_list.h"

namespace tandrel {
namespace {

class EntriesAgainstThePackage : public AgainstThePackage<> {
 protected:
  void SetUp() override {
    AgainstThePackage::SetUp();
    auto* customers = dynamic_cast<Customers*>(company->Collection("Customers").get());
    auto smith = customers->Add("Smith & Sons");
    smith->SetText(Customer::kPhone, "555-0101");
    smith->BillTo()->SetLine1("1 Main St");
    customers->Add("Bo Jones")->BillTo()->SetLine1("5 Oak & Elm");
    ASSERT_EQ(customers->Commit(), 0);
    auto* items = dynamic_cast<Items*>(company->Collection("Items").get());
    items->AddServiceWithSalesOrPurchase("Labor", "", "Staff time", 45, "Program Expenses");
    ASSERT_EQ(items->Commit(), 0);
  }
};

TEST_F(EntriesAgainstThePackage, TheChosenFieldsOfEveryRecordAsATable) {
  struct Case {
    std::int32_t listType;
    std::vector<std::int32_t> fields;
    std::vector<std::vector<std::string>> rows;
  };
  const Case cases[] = {
      {5, {qoFldFullName}, {{"Bo Jones"}, {"Smith & Sons"}}},
      {5, {qoFldFullName, 105}, {{"Bo Jones", ""}, {"Smith & Sons", "555-0101"}}},
      // The address as its markup; one that holds a reference as its text.
      {5,
       {qoFldFullName, 120},
       {{"Bo Jones", "5 Oak & Elm"},
        {"Smith & Sons", "<Addr1>1 Main St</Addr1><Addr2/><Addr3/><Addr4/><Addr5/><City/><State/><PostalCode/><Country/>"}}},
      {4, {qoFldFullName, qoFldItemType, qoFldItemSalesDesc, qoFldItemPrice}, {{"Labor", "Service", "Staff time", "45.00"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listType);
    auto entries = com::MakeObject<ListEntries>();
    entries->SetListType(c.listType);
    entries->SetFields(c.fields);
    ASSERT_EQ(entries->GetByActiveStatus(1), 0);
    ASSERT_EQ(entries->Count(), static_cast<std::int32_t>(c.rows.size()));
    for (std::size_t r = 0; r < c.rows.size(); ++r)
      for (std::size_t f = 0; f < c.fields.size(); ++f)
        EXPECT_EQ(entries->Cell(static_cast<std::int32_t>(f + 1), static_cast<std::int32_t>(r + 1)), c.rows[r][f]);
  }
}

// Only the query that names its fields asks for the custom fields of a custom-field column, and
// the flag stays set for the next query.
TEST_F(EntriesAgainstThePackage, ACustomFieldColumnAsksForCustomFieldsWhereFieldsAreSent) {
  auto entries = com::MakeObject<ListEntries>();
  entries->SetListType(5);
  entries->SetFields({qoFldFullName, qoFldCustom1});
  const auto version = State().session.versionNumber;
  State().session.versionNumber = 30000;
  ASSERT_EQ(entries->GetByActiveStatus(1), 0);
  State().session.versionNumber = version;
  EXPECT_EQ(entries->Count(), 2);
  EXPECT_FALSE(entries->IncludeCustomFields());
  ASSERT_EQ(entries->GetByActiveStatus(1), 0);
  EXPECT_TRUE(entries->IncludeCustomFields());
  entries->SetFields({qoFldFullName});
  ASSERT_EQ(entries->GetByActiveStatus(1), 0);
  EXPECT_TRUE(entries->IncludeCustomFields());
}

TEST_F(EntriesAgainstThePackage, TheIteratorReadsEachRecordAsACustomer) {
  auto entries = com::MakeObject<ListEntries>();
  entries->SetListType(5);
  auto first = entries->GetFirst();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->Name(), "Bo Jones");
  ASSERT_TRUE(entries->GetNext());
  EXPECT_FALSE(entries->GetNext());

  // The iterator stops at Count: a table query in between that finds fewer records ends it.
  ASSERT_TRUE(entries->GetFirst());
  entries->SetListType(4);  // one item
  ASSERT_EQ(entries->GetByActiveStatus(1), 0);
  EXPECT_EQ(entries->Count(), 1);
  EXPECT_FALSE(entries->GetNext());
}

// The columns go in and the cells come out as arrays from 1; the iterator's query counts its
// records and leaves the table as it was.
TEST_F(EntriesAgainstThePackage, FieldsAndCellsAsArraysAndTheIteratorCountsItsRecords) {
  auto entries = com::MakeObject<ListEntries>();
  entries->SetListType(5);
  EXPECT_TRUE(entries->FieldValueStrings().IsEmpty());
  entries->SetFieldsMember(com::Variant(com::SafeArray::FromVector({com::Variant(qoFldFullName), com::Variant(105)}, 1)));
  EXPECT_EQ(entries->Fields(), (std::vector<std::int32_t>{qoFldFullName, 105}));
  const com::Variant codes = entries->FieldsMember();
  ASSERT_TRUE(codes.IsArray());
  EXPECT_EQ(codes.RawArray()->LBound(), 1);
  EXPECT_EQ(codes.RawArray()->Get({2}).ToInt32(), 105);

  ASSERT_EQ(entries->GetByActiveStatus(1), 0);
  const com::Variant cells = entries->FieldValueStrings();
  ASSERT_TRUE(cells.IsArray());
  const com::SafeArray& table = *cells.RawArray();
  ASSERT_EQ(table.dims(), 2u);
  EXPECT_EQ(table.LBound(1), 1);
  EXPECT_EQ(table.UBound(1), 2);
  EXPECT_EQ(table.LBound(2), 1);
  EXPECT_EQ(table.UBound(2), 2);
  EXPECT_EQ(table.Get({1, 2}).ToString(), "Smith & Sons");
  EXPECT_EQ(table.Get({2, 2}).ToString(), "555-0101");
  EXPECT_EQ(table.Get({2, 1}).ToString(), "");

  entries->SetListType(4);  // one item
  ASSERT_TRUE(entries->GetFirst());
  EXPECT_EQ(entries->Count(), 1);
  EXPECT_EQ(entries->FieldValueStrings().RawArray()->UBound(2), 2);
  EXPECT_FALSE(entries->GetNext());

  // A reply without records: no record row, Count 0.
  auto bills = com::MakeObject<TxnEntries>();
  bills->SetTxnType(2);
  ASSERT_EQ(bills->GetAll(), 0);
  EXPECT_EQ(bills->Count(), 0);
  const com::Variant none = bills->FieldValueStrings();
  ASSERT_TRUE(none.IsArray());
  EXPECT_EQ(none.RawArray()->UBound(1), 1);
  EXPECT_EQ(none.RawArray()->UBound(2), 0);
}

TEST_F(EntriesAgainstThePackage, TypesNotSetOrNotSupportedAreRefused) {
  auto lists = com::MakeObject<ListEntries>();
  auto txns = com::MakeObject<TxnEntries>();
  struct Case {
    std::function<void()> call;
    std::int32_t number;
  };
  for (const Case& c : {Case{[&] { lists->GetByActiveStatus(1); }, kErrListTypeNotSet},
                        Case{[&] { txns->GetAll(); }, kErrTxnTypeNotSet},
                        Case{[&] { txns->SetTxnType(22); }, kErrNotSupported}}) {
    try {
      c.call();
      ADD_FAILURE() << "no error";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), c.number);
    }
  }
  EXPECT_EQ(txns->TxnType(), 0);
}

// A deleted list record and a deleted transaction read back with when each was made and
// when it was deleted.
TEST_F(EntriesAgainstThePackage, DeletedItemsCarryWhenEachRecordWasMadeAndWhenItWasDeleted) {
  peer->Control({"clock", "1767052800"});  // 2025-12-30 00:00, day 46021
  auto* customers = dynamic_cast<Customers*>(company->Collection("Customers").get());
  auto cy = customers->Add("Cy Young");
  ASSERT_EQ(customers->Commit(), 0);
  auto* entries = dynamic_cast<JournalEntries*>(company->Collection("JournalEntries").get());
  auto entry = entries->Add();
  entry->SetTxnDate(com::Date{46021});
  for (bool debit : {true, false}) {
    auto line = entry->Lines()->Add();
    line->SetAccount(debit ? "Checking" : "Contributions");
    line->SetAmount(com::Currency{50000});
    line->SetIsDebit(debit);
  }
  ASSERT_EQ(entries->Commit(), 0);
  peer->Control({"clock", "1767139200"});  // a day later
  ASSERT_EQ(customers->Delete(cy->ListID()), 0);
  ASSERT_EQ(entries->Delete(entry->TxnId()), 0);

  auto deleted = com::MakeObject<DeletedItems>();
  ASSERT_EQ(deleted->GetAll(), 2);
  for (std::int32_t i = 1; i <= 2; ++i) {
    auto item = deleted->Item(com::Variant(i));
    SCOPED_TRACE(item->ListOrTxnId());
    EXPECT_EQ(item->TimeCreated().days, 46021.0);
    EXPECT_EQ(item->TimeDeleted().days, 46022.0);
  }
  EXPECT_EQ(deleted->Item(com::Variant(std::int32_t{1}))->ListOrTxnId(), cy->ListID());
  EXPECT_EQ(deleted->Item(com::Variant(std::int32_t{2}))->ListOrTxnId(), entry->TxnId());
  // Without keys a text finds nothing; a position outside the items is out of range.
  EXPECT_FALSE(deleted->ItemExists(com::Variant("1")));
  EXPECT_FALSE(deleted->ItemExists(com::Variant(std::int32_t{3})));
  EXPECT_EQ(testing::RaisedNumber([&] { deleted->Item(com::Variant("Cy Young")); }), 5u);
  EXPECT_EQ(testing::RaisedNumber([&] { deleted->Item(com::Variant(std::int32_t{3})); }), 9u);

  // By member name: Item is the default member, and a For Each walks the items in order.
  com::ComPtr<com::IDispatch> late(deleted.get());
  EXPECT_EQ(com::Get(com::CallId(late, com::DISPID_VALUE, com::Variant(2)), "ListOrTxnId").ToString(), entry->TxnId());
  std::vector<std::string> walked;
  com::ForEach(late, [&](const com::Variant& d) { walked.push_back(com::Get(d, "ListOrTxnId").ToString()); });
  EXPECT_EQ(walked, (std::vector<std::string>{cy->ListID(), entry->TxnId()}));
}

}  // namespace
}  // namespace tandrel
