// The payment type handler: mapped names in any case and with blanks, an unmapped or missing
// name chosen from the record's payment details, the choice remembered, and the passes that
// answer nothing.
#include <gtest/gtest.h>

#include <map>

#include "ado/connection.h"
#include "ado/recordset.h"
#include "com/collection.h"
#include "fixture.h"
#include "host/Application.h"
#include "importhandlers/PaymentTypeHandler.h"
#include "procedures/accessors.h"
#include "tarvex/ImportContext.h"
#include "tarvex/MapObjects.h"
#include "tarvex/xField.h"
#include "testing/temp_dir.h"

namespace bvhandler {
namespace {

using com::Variant;

class PaymentTypeItem : public com::Object {
 public:
  std::int32_t id = 0;
  std::int32_t Id() const { return id; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<PaymentTypeItem>("PaymentType").Get("id", &PaymentTypeItem::Id).Done();
    return t;
  }
};

// The donations module's services as far as the handler uses them: the payment types in their
// order, each with its list of field types.
class DonationServices : public com::Object {
 public:
  std::vector<std::pair<std::int32_t, std::string>> types{{2, "5"}, {3, "3;9"}, {4, "1"}, {5, "5"}, {6, "7"}};
  int reads = 0;

  Variant Self() { return Variant(static_cast<com::IDispatch*>(this)); }
  Variant GetPaymentTypes(bool) {
    ++reads;
    auto list = com::MakeObject<com::Collection>();
    for (const auto& [id, fields] : types) {
      auto type = com::MakeObject<PaymentTypeItem>();
      type->id = id;
      list->Add(Variant(static_cast<com::IDispatch*>(type.get())));
    }
    return Variant(static_cast<com::IDispatch*>(list.get()));
  }
  std::string GetTypeFields(std::int32_t id) {
    for (const auto& [typeId, fields] : types)
      if (typeId == id) return fields;
    return {};
  }
  bool AreFieldsInFieldString(const std::string& fields, std::int32_t type) {
    return (";" + fields + ";").find(";" + std::to_string(type) + ";") != std::string::npos;
  }
  const com::DispatchTable& Table() const override {
    using C = DonationServices;
    static const auto t = com::DispatchTable::Build<C>("DonationServices")
                              .Get("AttributeManage", &C::Self)
                              .Get("Donations", &C::Self)
                              .Get("Payments", &C::Self)
                              .Method("GetPaymentTypes", &C::GetPaymentTypes)
                              .Method("GetTypeFields", &C::GetTypeFields)
                              .Method("AreFieldsInFieldString", &C::AreFieldsInFieldString)
                              .Done();
    return t;
  }
};

class PaymentTypeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app->modules->Register("Donation", services);
    benivo::modQuorvane::SetApplication(com::ComPtr<com::IDispatch>(app.get()));
    handler->Reset();
    handler->Add(9, "Visa", "visa card");
    handler->Add(0, "None", "unknown");
    Variant node;
    handler->Init(node, 3);
  }
  void TearDown() override { benivo::modQuorvane::SetApplication({}); }

  // A source whose payment table holds these details and whose current row's PayType is `name`.
  // A field named in `omit` is not in the table.
  Variant Source(const Variant& name, const std::map<std::string, Variant>& details, const std::string& omit = {}) {
    source = com::MakeObject<tarvex::xSource>();
    auto table = com::MakeObject<tarvex::xTable>();
    for (const char* f : {"checkNumber", "checkDate", "creditAccountNumber", "transactionId", "securityCompany",
                          "securityShares"}) {
      if (f == omit) continue;
      auto field = com::MakeObject<tarvex::xField>();
      field->Name = f;
      auto at = details.find(f);
      field->Value = at != details.end() ? at->second : Variant(std::string());
      table->cFields.Add(field, f);
    }
    source->DestTables.Add(table, "pay");
    return Variant(static_cast<com::IDispatch*>(source.get()));
  }
  std::int32_t Type(const Variant& src, const std::string& p3) {
    return handler->GetValue(Variant(static_cast<com::IDispatch*>(context.get())), src, "custom::p::GIFTS::" + p3 + "::pay", 6, 0, "p", "GIFTS", p3, 0, Variant())
        .ToInt32();
  }

  com::ComPtr<hostdouble::Application> app = com::MakeObject<hostdouble::Application>();
  com::ComPtr<DonationServices> services = com::MakeObject<DonationServices>();
  com::ComPtr<cPaymentTypeHandler> handler = com::MakeObject<cPaymentTypeHandler>();
  com::ComPtr<tarvex::xSource> source;
  com::ComPtr<tarvex::ImportContext> context = com::MakeObject<tarvex::ImportContext>();
};

TEST_F(PaymentTypeTest, MappedNamesWinAndTheRestAreChosenFromTheDetails) {
  struct Case {
    const char* p3;
    std::map<std::string, Variant> details;
    std::int32_t expected;
  } cases[] = {
      {"|STATIC| VISA CARD", {}, 9},                                                     // mapped, other case
      {"|STATIC|UNKNOWN", {{"checkNumber", Variant("101")}}, 2},                         // id 0 is not mapped
      {"?IGNORE?", {{"checkDate", Variant("1/2/2024")}}, 2},                             // the first type with check fields
      {"?IGNORE?", {{"transactionId", Variant("T1")}, {"creditAccountNumber", Variant("4111")}}, 4},
      {"?IGNORE?", {{"creditAccountNumber", Variant("4111")}}, 3},
      {"?IGNORE?", {{"securityShares", Variant("0")}}, 1},                               // no security sought
      {"?IGNORE?", {}, 6},                                                               // both empty: sought
      {"?IGNORE?", {{"checkDate", Variant::Null()}, {"securityShares", Variant("0")}}, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(Type(Source(Variant(), c.details), c.p3), c.expected) << c.p3;
  EXPECT_EQ(services->reads, 1);  // the list is read once, each choice remembered
  EXPECT_TRUE(handler->PaymentTypesLoaded());
  // Another object of the class sees the mappings; Item answers Nothing for a stranger.
  auto other = com::MakeObject<cPaymentTypeHandler>();
  EXPECT_EQ(other->Count(), 2);
  EXPECT_TRUE(other->Item(Variant("cash")).IsNothing());
}

// The name read from the source's own row: trimmed and found in any case; a Null name or a name
// that is not mapped falls back to the details; a column the row does not have fails.
TEST_F(PaymentTypeTest, ANameFromTheSourceRow) {
  testing_support::TempDir dir;
  const std::string in = tarvex_test::NewJetFile(dir, "in.bds");
  auto cn = com::MakeObject<ado::Connection>();
  cn->Open(in, std::string(), std::string(), std::int32_t{-1});
  Variant affected;
  cn->Execute("CREATE TABLE Src (ID INTEGER, PayType TEXT(50))", affected, Variant(std::int32_t{-1}));
  cn->Execute("INSERT INTO Src (ID, PayType) VALUES (1, '  Visa Card ')", affected, Variant(std::int32_t{-1}));
  cn->Execute("INSERT INTO Src (ID, PayType) VALUES (2, NULL)", affected, Variant(std::int32_t{-1}));
  cn->Execute("INSERT INTO Src (ID, PayType) VALUES (3, 'Wire')", affected, Variant(std::int32_t{-1}));
  struct Case {
    int row;
    std::int32_t expected;
  } cases[] = {{1, 9}, {2, 2}, {3, 2}};
  for (const auto& c : cases) {
    const Variant src = Source(Variant(), {{"checkNumber", Variant("101")}});
    source->RS = cn->Execute("SELECT * FROM Src WHERE ID = " + std::to_string(c.row), affected, Variant(std::int32_t{-1}));
    EXPECT_EQ(Type(src, "PAYTYPE"), c.expected) << c.row;
  }
  const Variant src = Source(Variant(), {});
  source->RS = cn->Execute("SELECT * FROM Src WHERE ID = 1", affected, Variant(std::int32_t{-1}));
  EXPECT_THROW(Type(src, "NOSUCHCOLUMN"), com::ComError);
  source->RS = nullptr;
  cn->Close();
}

// Reset empties the map and reads the list again at the next search; the types already chosen
// stay remembered.
TEST_F(PaymentTypeTest, ResetReadsTheListAgain) {
  EXPECT_EQ(Type(Source(Variant(), {{"checkNumber", Variant("101")}}), "?IGNORE?"), 2);
  handler->Reset();
  EXPECT_EQ(handler->Count(), 0);
  EXPECT_FALSE(handler->PaymentTypesLoaded());
  EXPECT_EQ(Type(Source(Variant(), {{"checkNumber", Variant("101")}}), "?IGNORE?"), 2);
  EXPECT_EQ(services->reads, 1);  // remembered: no search
  EXPECT_EQ(Type(Source(Variant(), {{"creditAccountNumber", Variant("4111")}}), "?IGNORE?"), 3);
  EXPECT_EQ(services->reads, 2);
  EXPECT_TRUE(handler->PaymentTypesLoaded());
}

TEST_F(PaymentTypeTest, OtherPassesAnswerNothingAndAMissingTableFails) {
  Variant node;
  handler->Init(node, 2);
  EXPECT_TRUE(handler->GetValue(Variant(), Source(Variant(), {}), "custom::p::GIFTS::?IGNORE?::pay", 6, 0, "p", "GIFTS",
                                "?IGNORE?", 0, Variant())
                  .IsEmpty());
  handler->Init(node, 3);
  EXPECT_THROW(handler->GetValue(Variant(), Source(Variant(), {}), "custom::p::GIFTS::?IGNORE?", 6, 0, "p", "GIFTS",
                                 "?IGNORE?", 0, Variant()),
               com::ComError);
  EXPECT_THROW(Type(Source(Variant(), {{"checkNumber", Variant::Null()}}), "?IGNORE?"), com::ComError);
  // The check number is read before the check date: its Null is what fails, not the missing date.
  try {
    Type(Source(Variant(), {{"checkNumber", Variant::Null()}}, "checkDate"), "?IGNORE?");
    ADD_FAILURE() << "a Null check number fails the choice";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 94);
  }
}

}  // namespace
}  // namespace bvhandler
