// The merge-data preparation over one small fixture, built twice: over a Jet file from the schema
// description, and (BV_MERGE_PG) over a SQL Server database on the test run's PostgreSQL server.
// Both builds compare every prepared item key by key with the same expected files
// (tests/data/items-*.txt), so the two engines are compared with each other through them; the
// statement texts of each dialect are compared with their reviewed texts (tests/data/*.sql).
// BV_MERGE_REGENERATE=1 rewrites the files from the run (review the difference before committing).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#ifdef BV_MERGE_PG
#include "fixture_pg.h"
#endif

#include "doubles.h"
#include "com/convert.h"
#include "com/enum.h"
#include "com/late.h"
#include "fixture.h"
#include "mailing/MailingManage.h"
#include "mailing/MailingProcess.h"
#include "merge/MergeEngine.h"
#include "merge/MergeKeys.h"
#include "merge/Statements.h"
#include "Folds.h"
#include "procedures/ListItems.h"
#include "procedures/card_numbers.h"
#include "procedures/common.h"
#include "testing/fake.h"
#include "com/collection.h"

namespace donors::merge::testing {

using com::Variant;
using donors::contact::testing::ContactFixture;
using donors::merge::doubles::Loader;
using donors::merge::doubles::Sdk;

// App.Modules.Provider.CustomFields as far as the preparation reads it.
class FieldDefinition : public com::Object {
 public:
  std::int32_t id = 0, fieldType = 0;
  std::int32_t Id() const { return id; }
  std::int32_t FieldType() const { return fieldType; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<FieldDefinition>("FieldDefinition")
                              .Get("id", &FieldDefinition::Id)
                              .Get("FieldType", &FieldDefinition::FieldType)
                              .Done();
    return t;
  }
};
class Fields : public com::Object {
 public:
  com::ComPtr<com::Collection> donor = com::MakeObject<com::Collection>(), gift = com::MakeObject<com::Collection>();
  void Add(com::Collection& to, std::int32_t id, std::int32_t type) {
    auto d = com::MakeObject<FieldDefinition>();
    d->id = id, d->fieldType = type;
    to.Add(Variant(d));
  }
  com::ComPtr<com::Collection> Definitions() const { return donor; }
  com::ComPtr<com::Collection> Definitions2() const { return gift; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<Fields>("CustomFields")
                              .Method("Definitions", &Fields::Definitions)
                              .Method("Definitions2", &Fields::Definitions2)
                              .Done();
    return t;
  }
};

constexpr bool kServer =
#ifdef BV_MERGE_PG
    true;
#else
    false;
#endif

std::string DataFile(const std::string& name) { return std::string(BV_MERGE_DATA) + "/" + name; }
bool Regenerate() { return std::getenv("BV_MERGE_REGENERATE") != nullptr; }
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class MergeTest : public ContactFixture {
 protected:
  void SetUp() override {
    ContactFixture::SetUp();
    sdk->donors = app->sdk->Donors();
    app->modules->Register("Benivo", sdk);
    app->modules->Register("Loader", loader);
    // The check payment type shows its check and the free description.
    app->modules->Register("donation", donation);
    doubles::GivePaymentTypes(*donation);
    InstallMergePreparers();
#ifdef BV_MERGE_PG
    UseDocument(contact::testing::OpenServerDocument(*app, dir, "Merge"), 1);
#else
    OpenJet();
#endif
    Build();
  }

  static std::string Date(const char* iso) {
    if (kServer) return std::string("'") + iso + "'";
    const std::string s = iso;  // yyyy-mm-dd[ hh:nn:ss]
    return "#" + s.substr(5, 2) + "/" + s.substr(8, 2) + "/" + s.substr(0, 4) + (s.size() > 10 ? s.substr(10) : "") + "#";
  }
  static std::string True() { return kServer ? "1" : "-1"; }
  std::int32_t Insert(const std::string& table, const std::string& names, const std::string& values) {
    Sql("INSERT INTO " + table + " (" + names + ") VALUES (" + values + ")");
    return Scalar("SELECT MAX(Id) FROM " + table).ToInt32();
  }
  std::int32_t Gift(std::int32_t donor, bool isPledge, bool deleted, std::int32_t campaignId, const std::string& notes) {
    // Receipt group 1 on the gift and its payments, as the program's own writers name it.
    return Insert("donor_gifts",
                  "DonorId, pledge, deleted, FKfund, FKcampaign, FKsource, FKhonorarium, notes, solicitor, "
                  "FKdefaultReceiptGroup",
                  std::to_string(donor) + ", " + (isPledge ? True() : "0") + ", " + (deleted ? True() : "0") + ", " +
                      std::to_string(fund) + ", " + std::to_string(campaignId) + ", 0, 0, '" + notes + "', 'Sam', 1");
  }
  std::int32_t Payment(std::int32_t giftId, const std::string& expected, const std::string& expectedDate,
                       const std::string& actual, const std::string& actualDate, const std::string& receipted,
                       const std::string& extraNames = "", const std::string& extraValues = "") {
    return Insert("donor_gifts_payments",
                  "giftId, FKFund, paymentType, expectedAmount, expectedDate, actualAmount, actualDate, receiptedAmount, "
                  "receiptNumber, FKreceiptGroup" + extraNames,
                  std::to_string(giftId) + ", " + std::to_string(fund) + ", " + std::to_string(check) + ", " + expected + ", " +
                      expectedDate + ", " + actual + ", " + actualDate + ", " + receipted + ", 0, 1" + extraValues);
  }

  // Two donors; Ada's gift of one payment (two splits, a note holding "::", a card), her pledge of
  // three installments (the last unpaid, its amounts Null), Bob's payment without a campaign that
  // credits Ada, Ada's payment crediting Bob, and Bob's deleted gift.
  void Build() {
    fund = Insert("donor_funds", "[value], [description]", "'General', ''");
    otherFund = Insert("donor_funds", "[value], [description]", "'Building', ''");
    campaign = Insert("donor_campaigns", "[value], [description]", "'Spring', ''");
    check = Insert("donor_list_gifts_payment_subtype", "[value], [description]", "'Check', ''");
    ada = InsertDonor({{"display", "'Ada Lovelace'"}, {"fName", "'Ada'"}, {"lName", "'Lovelace'"}, {"address1", "'12 Lane'"},
                       {"city", "'Bath'"}, {"state", "'SO'"}, {"zip", "'12345'"}, {"profile", "0"}, {"entitytype", "0"},
                       {"doNotMail", "2"}, {"addresseeFormal", "'Ms. Lovelace'"}});
    bob = InsertDonor({{"display", "'Bob Stone'"}, {"fName", "'Bob'"}, {"profile", "1"}, {"entitytype", "1"}});
    gift = Gift(ada, false, false, campaign, "Thanks :: again");
    payment = Payment(gift, "100", Date("2024-03-05"), "100", Date("2024-03-05"), "75", ", checkNumber, creditAccountNumber, description",
                      ", '1234', '4111111111111111', 'Paid ## in full'");
    Insert("donor_gifts_payments_transactions", "FKPayment, FKFund, Active, Amount, transactionDate",
           std::to_string(payment) + ", " + std::to_string(fund) + ", " + True() + ", 60, " + Date("2024-03-06 10:11:12"));
    Insert("donor_gifts_payments_transactions", "FKPayment, FKFund, Active, Amount, transactionDate",
           std::to_string(payment) + ", " + std::to_string(otherFund) + ", " + True() + ", 40, " + Date("2024-03-05 09:00:00"));
    pledge = Gift(ada, true, false, campaign, "Pledge");
    installments[0] = Payment(pledge, "100", Date("2024-01-10"), "100", Date("2024-01-12"), "100");
    installments[1] = Payment(pledge, "100", Date("2024-02-10"), "100", Date("2024-02-11"), "100");
    installments[2] = Payment(pledge, "NULL", Date("2024-03-10"), "NULL", "NULL", "NULL");
    bobGift = Gift(bob, false, false, 0, "");
    bobPayment = Payment(bobGift, "50", Date("2024-04-01"), "50", Date("2024-04-01"), "50");
    creditToAda = Insert("donor_gifts_payments_credits", "FKPayment, CreditDonorId, CreditAmount",
                         std::to_string(bobPayment) + ", " + std::to_string(ada) + ", 20");
    creditToBob = Insert("donor_gifts_payments_credits", "FKPayment, CreditDonorId, CreditAmount",
                         std::to_string(payment) + ", " + std::to_string(bob) + ", 10");
    const std::int32_t deleted = Gift(bob, false, true, campaign, "");
    deletedPayment = Payment(deleted, "30", Date("2024-05-01"), "30", Date("2024-05-01"), "0");
  }

  com::ComPtr<mailing::MailingProcess> Job(std::int32_t contentType, std::int32_t consolidation,
                                           const std::vector<std::int32_t>& ids) {
    auto job = com::MakeObject<mailing::MailingProcess>();
    job->contentType = contentType, job->consolidation = consolidation, job->functionType = 2;
    auto items = com::MakeObject<benivo::ListItems>();
    for (std::int32_t id : ids) {
      auto item = com::MakeObject<benivo::ListItem>();
      item->SetFKEntityId(id);
      item->SetActive(true);
      item->SetInfo(Variant("DonationFund"), Variant("stale value"));
      Variant key(std::to_string(id)), sort(false);
      items->Add(Variant(item), key, sort);
    }
    job->SetItems(Variant(items));
    return job;
  }
  // A module's join that gives a payment one row per split, its amount as "ModuleSplit"; the
  // mailings' registry for more.
  Variant JoinSplits() {
    const Variant info = com::Get(Variant(sdk->mailings), "Info");
    com::Call(info, "AddQuery", std::string("splits"), std::string("tx.Amount AS SplitAmount"),
              std::string(" LEFT JOIN donor_gifts_payments_transactions tx ON tx.FKPayment = T1.PaymentId"),
              std::string("Splits"), std::string("2,4,5"));
    com::Call(info, "AddFieldMapping", std::string("ModuleSplit"), std::string("SplitAmount"), false, std::string("2"));
    return info;
  }
  // A module's join that names the other fund on every gift row, as "GiftFundName", mapped onto
  // the merge key `key`; the mailings' registry for more.
  Variant JoinOtherFund(const std::string& key) {
    const Variant info = com::Get(Variant(sdk->mailings), "Info");
    com::Call(info, "AddQuery", std::string("funds"), std::string("fx.[value] AS GiftFundName"),
              std::string(" LEFT JOIN donor_funds fx ON T1.PaymentId > 0 AND fx.Id = ") + std::to_string(otherFund),
              std::string("Funds"), std::string("2,4,5"));
    com::Call(info, "AddFieldMapping", key, std::string("GiftFundName"), false, std::string("2"));
    return info;
  }
  // The pieces of `text` between its separators (one piece when it has none).
  static std::vector<std::string> Split(const std::string& text, const std::string& separator) {
    std::vector<std::string> pieces;
    for (std::size_t a = 0;;) {
      const std::size_t b = text.find(separator, a);
      pieces.push_back(text.substr(a, b == std::string::npos ? std::string::npos : b - a));
      if (b == std::string::npos) return pieces;
      a = b + separator.size();
    }
  }
  // The first field of each row of a payment table: its payments' ids, in order.
  static std::vector<std::string> RowIds(const std::string& table) {
    std::vector<std::string> ids;
    for (std::size_t at = 0; at < table.size();) {
      ids.push_back(table.substr(at, table.find("::", at) - at));
      const std::size_t next = table.find("##", at);
      at = next == std::string::npos ? table.size() : next + 2;
    }
    return ids;
  }
  static benivo::ListItem& Item(mailing::MailingProcess& job, std::int32_t id) {
    return *dynamic_cast<benivo::ListItem*>(com::Call(job.Items(), "ItemByKey", id).RawDispatch());
  }
  // What one key of one item is to hold.
  struct ItemKey {
    std::int32_t item;
    const char* key;
    const char* value;
  };
  static void ExpectKeys(mailing::MailingProcess& job, std::initializer_list<ItemKey> cases) {
    for (const ItemKey& c : cases) EXPECT_EQ(Item(job, c.item).Info(Variant(c.key)), c.value) << c.item << " " << c.key;
  }
  // Every key of every visible item in its kind's order, each item named by its recipient.
  std::string Dump(mailing::MailingProcess& job, Kind kind) {
    std::vector<std::pair<std::string, std::string>> lines;
    com::ForEach(job.Items(), [&](const Variant& v) {
      auto* item = dynamic_cast<benivo::ListItem*>(v.RawDispatch());
      if (!item->Visible()) return;
      const std::string who = "#" + std::to_string(item->FKEntityId());
      for (const MergeKey* k : KeysOf(kind)) {
        std::string value = item->Info(Variant(std::string(k->key)));
        lines.emplace_back(who, std::string(k->key) + "=" + value);
      }
    });
    std::string text;
    for (const auto& [who, line] : lines) text += who + " " + line + "\n";
    return text;
  }
  // The files hold the embedded database's items. The server reads a giving figure the donor has
  // no row for as 0 where the embedded database merges it empty (a date is empty on both), and
  // writes a date's digits with a two-digit year; its split stamp is the first split's (the
  // fixture's payment's first split is the later one).
  static std::string OnThisEngine(const std::string& line, Kind kind) {
    const auto space = line.find(' '), eq = line.find('=');
    if (!kServer || space == std::string::npos || eq == std::string::npos) return line;
    const std::string value = line.substr(eq + 1);
    if (line.compare(space + 1, eq - space - 1, "actualDateCYMD") == 0 && value != "00000000")
      return line.substr(0, eq + 1) + value.substr(2);
    if (line.compare(space + 1, eq - space - 1, "activeTransactionCYMD") == 0 && value != "00000000000000")
      return line.substr(0, eq + 1) + (value == "20240305090000" ? "240306101112" : value.substr(2));
    if (!value.empty()) return line;
    auto lower = [](std::string text) {
      for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return text;
    };
    const std::string key = lower(line.substr(space + 1, eq - space - 1));
    for (const MergeKey* k : KeysOf(kind))
      if (k->block == Block::Aggregates && lower(std::string(k->key)) == key && !key.ends_with("dateall")) return line + "0";
    return line;
  }
  void ExpectItems(mailing::MailingProcess& job, Kind kind, const std::string& file) {
    const std::string text = Dump(job, kind);
    if (Regenerate() && !kServer) {
      std::ofstream(DataFile(file)) << text;
      return;
    }
    const std::string expected = ReadFile(DataFile(file));
    std::istringstream a(text), b(expected);
    std::string la, lb;
    int line = 0;
    while (true) {
      const bool ga = static_cast<bool>(std::getline(a, la)), gb = static_cast<bool>(std::getline(b, lb));
      ++line;
      if (!ga && !gb) break;
      EXPECT_EQ(la, OnThisEngine(lb, kind)) << file << " line " << line;
      if (!ga || !gb) break;
    }
  }

  com::ComPtr<Sdk> sdk = com::MakeObject<Sdk>();
  com::ComPtr<Loader> loader = com::MakeObject<Loader>();
  com::ComPtr<testing_support::Fake> donation = com::MakeObject<testing_support::Fake>("donation");
  std::int32_t fund = 0, otherFund = 0, campaign = 0, check = 0, ada = 0, bob = 0, gift = 0, payment = 0, pledge = 0,
               bobGift = 0, bobPayment = 0, creditToAda = 0, creditToBob = 0, deletedPayment = 0;
  std::int32_t installments[3] = {};
};

TEST_F(MergeTest, TheVocabularyIsListedForTheEditors) {
  const std::string keys = ReadFile(std::string(BV_MERGE_DOCS) + "/merge-keys.md");
  for (const MergeKey& k : MergeKeys())
    EXPECT_NE(keys.find("`" + std::string(k.key) + "`"), std::string::npos) << k.key;
  for (Kind kind : {Kind::Donors, Kind::Pledges, Kind::Donations, Kind::Consolidated}) {
    std::set<std::string> seen;
    for (const MergeKey* k : KeysOf(kind)) {
      if (k->block == Block::Pledge) continue;
      std::string lower(k->key);
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      EXPECT_TRUE(seen.insert(lower).second || lower == "maritalstatus") << KindName(kind) << " writes " << k->key << " twice";
    }
  }
}

TEST_F(MergeTest, StatementTextsAreTheReviewedOnes) {
  const Statements& s = kServer ? ServerStatements() : JetStatements();
  auto name = [&](const char* prefix) { return s.RunTableName(prefix, "7", "0123456789ABCDEF0123456789ABCDEF"); };
  RunTables t;
  t.recipients = name("tempDelete"), t.output = name("tempOutput"), t.joined = name("tempDonors"), t.rows = name("tempPrep");
  t.pledges = name("tempPledge"), t.folds = name("tempFolds"), t.schedules = name("tempSchedule");
  t.donorCustom = name("tempPrepCustom"), t.donorCustomA = name("tempPrepCustoma");
  t.giftCustom = name("tempPrepCustom2"), t.giftCustomA = name("tempPrepCustom2a");
  for (const std::string& table : {t.recipients, t.giftCustomA}) EXPECT_LE(table.size() + 12, 66u) << table;
  // A plain and a list field of donors, a list field of gifts.
  CustomFieldSet custom;
  custom.donor = {{3, false}, {101, true}};
  custom.gift = {{5, true}};
  const struct {
    Kind kind;
    std::int32_t contentType;
    const char* name;
  } cases[] = {{Kind::Donors, -1, "donors"},
               {Kind::Pledges, 4, "pledges"},
               {Kind::Donations, 2, "donations"},
               {Kind::Donations, 5, "softcredits"},
               {Kind::Consolidated, 2, "consolidated"}};
  for (const auto& c : cases) {
    t.donorInfo = name(c.kind == Kind::Donors ? "tempPrep" : "tempPrepTwo");
    t.donors = t.donorInfo, t.donorKey = c.kind == Kind::Donors ? "DonorId" : "DonorId2";
    const bool folded = c.kind == Kind::Pledges || c.kind == Kind::Consolidated;
    std::string text;
    std::vector<TableFill> fills;
    if (c.kind != Kind::Donors) fills.push_back(s.GiftRows(c.kind, c.contentType, t));
    fills.push_back(s.DonorInfo(c.kind, t));
    for (bool gifts : {true, false})
      for (const TableFill& f : s.CustomTables(c.kind, t, custom, gifts)) fills.push_back(f);
    if (c.kind == Kind::Donors) fills.push_back(s.DonorOutput(t, custom));
    if (folded) fills.push_back(s.JoinedRows(c.kind, t, custom));
    for (const TableFill& f : fills) {
      text += f.fill + "\n";
      for (const std::string& index : f.indexes) text += index + "\n";
    }
    if (c.kind == Kind::Donations) text += s.Rows(c.kind, c.contentType, t, custom) + "\n";
    text += s.Transactions(c.kind, c.contentType, t) + "\n";
    if (c.kind == Kind::Donations || c.kind == Kind::Consolidated) {
      const TableFill pledges = s.PledgeTable(c.kind, t);
      text += pledges.fill + "\n";
      for (const std::string& after : pledges.indexes) text += after + "\n";
      text += s.PledgeTransactions(t) + "\n" + s.PledgeInstallments(t) + "\n" +
              s.CreateTable(t.schedules, Statements::ScheduleColumns()) + "\n" + s.WriteSchedules(t) + "\n" +
              s.PledgeInformation(c.kind, t) + "\n";
    }
    text += s.DonorPayments(t) + "\n" + s.DonorCredits(t) + "\n";
    if (folded) {
      const TableFill output = s.OutputTable(c.kind, t, custom);
      text += s.CreateFoldTable(c.kind, t.folds) + "\n" + output.fill + "\n";
      for (const std::string& index : output.indexes) text += index + "\n";
      for (const std::string& statement : s.FillOutput(c.kind, t)) text += statement + "\n";
    }
    if (c.kind == Kind::Consolidated) text += s.WithGiftModules(t.joined, {true, true, true}) + "\n";
    const std::string file = std::string("statements-") + c.name + (kServer ? "-tsql.sql" : "-jet.sql");
    if (Regenerate()) {
      std::ofstream(DataFile(file)) << text;
      continue;
    }
    EXPECT_EQ(text, ReadFile(DataFile(file))) << file;
    // Every opening parenthesis is closed.
    EXPECT_EQ(std::count(text.begin(), text.end(), '('), std::count(text.begin(), text.end(), ')')) << file;
  }
}

TEST_F(MergeTest, EveryKindPreparesTheSameItemsOnBothEngines) {
  const struct {
    std::int32_t contentType, consolidation;
    Kind kind;
    std::vector<std::int32_t> ids;
    const char* file;
  } cases[] = {
      {-1, 0, Kind::Donors, {ada, bob}, "items-donors.txt"},
      {4, 0, Kind::Pledges, {pledge}, "items-pledges.txt"},
      {2, 0, Kind::Donations, {payment, installments[1], bobPayment}, "items-donations.txt"},
      {5, 0, Kind::Donations, {creditToAda, creditToBob}, "items-softcredits.txt"},
      {2, 2, Kind::Consolidated, {payment, installments[1], bobPayment}, "items-consolidated.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    auto job = Job(c.contentType, c.consolidation, c.ids);
    job->Prepare(Variant(false));
    ASSERT_TRUE(job->Prepared()) << (app->shell->errors.empty() ? "" : app->shell->lastErrorMessage);
    ExpectItems(*job, c.kind, c.file);
  }
  // The steps are traced as the trace readers know them, the consolidated pledge step's spelling
  // included.
  std::vector<std::string> lines;
  for (const auto& t : app->shell->traces) lines.push_back(t.message);
  for (const char* line : {"PrepareMailing()", "Prepare donors mailing - Insert recipients",
                           "Prepare pledges mailing - Build payment table", "Prepare donations mailing - Replace mailing fields",
                           "Prepare consoidated donations mailing - Update pledge information",
                           "Prepare consolidated donations mailing - End"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), kServer && std::string(line) == "PrepareMailing()" ? "PrepareMailingSQL()" : line),
              lines.end())
        << line;
  // Each merge row starts with its mailing fields, a donation's goes on with its transactions, and
  // each ends with the modules' fields.
  std::map<std::string, std::vector<std::string>> rowSteps;
  for (const std::string& line : lines)
    for (const char* step : {" mailing - Replace ", " mailing - Load transaction info"})
      if (const std::size_t at = line.find(step); at != std::string::npos)
        rowSteps[line.substr(0, at)].push_back(line.substr(at + 11));
  const std::map<std::string, std::size_t> rows = {{"Prepare donors", 2}, {"Prepare pledges", 1}, {"Prepare donations", 5},
                                                   {"Prepare consolidated donations", 2}};
  for (const auto& [kind, count] : rows) {
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < count; ++i) {
      expected.push_back("Replace mailing fields");
      if (kind == "Prepare donations") expected.push_back("Load transaction info");
      expected.push_back("Replace module fields");
    }
    EXPECT_EQ(rowSteps[kind], expected) << kind;
  }
  // The once-only steps of each kind, in their order, as each engine names them.
  const auto once = [&](const std::string& kind) {
    std::vector<std::string> steps;
    for (const std::string& line : lines)
      if (line.rfind(kind, 0) == 0 && line.find(" - Replace ") == std::string::npos &&
          line.find(" - Load transaction info") == std::string::npos)
        steps.push_back(line.substr(line.find(" - ") + 3));
    return steps;
  };
  using Steps = std::vector<std::string>;
  const Steps local = kServer ? Steps{} : Steps{"Load custom fields to collection", "Get donor first, last info"};
  auto join = [](Steps a, const Steps& b, const Steps& c) {
    a.insert(a.end(), b.begin(), b.end());
    a.insert(a.end(), c.begin(), c.end());
    return a;
  };
  const Steps pledgeSteps = {"Get pledge info", "Load pledge payment transaction info", "Load pledge payment table"};
  EXPECT_EQ(once("Prepare donors mailing"),
            join({"Insert recipients", "Get donor info 1", "Get custom fields"}, local,
                 {"Get donor info 2", "module queries", "End"}));
  EXPECT_EQ(once("Prepare pledges mailing"),
            join({"Insert recipients", "Get transaction info", "Get pledge info", "Get donor info 1",
                  "Get donation custom fields", "Get donor custom fields"},
                 local, {"Get donor info 2", "Build payment table", "module queries", "End"}));
  // Donations run twice: payments, then soft credits.
  const Steps donations = join(join({"Insert recipients", "Get transaction info", "Get gift/payment info", "Get donor info 1",
                                     "Get donation custom fields", "Get donor custom fields"},
                                    local, {"Get donor info 2", "module queries"}),
                               pledgeSteps, {"Update pledge information", "End"});
  EXPECT_EQ(once("Prepare donations mailing"), join(donations, donations, {}));
  Steps consolidated = join({"Insert recipients", "Get transaction info", "Get gift/payment info", "Get donor info 1",
                             "Get donation custom fields", "Get donor custom fields"},
                            local, {"Get donor info 2", "Build payment table", "module queries"});
  consolidated = join(consolidated, pledgeSteps, {"End"});
  EXPECT_EQ(once("Prepare consolidated donations mailing"), consolidated);
}

TEST_F(MergeTest, AmountsFundsAndDatesOfAGiftReachItsItem) {
  // A gift whose pledge flag is Null is a gift (the server's column takes no Null).
  if (!kServer) Sql("UPDATE donor_gifts SET pledge = NULL WHERE id = " + std::to_string(bobGift));
  auto job = Job(2, 0, {payment, installments[1], bobPayment, deletedPayment});
  job->Prepare(Variant(false));
  ASSERT_TRUE(job->Prepared());
  EXPECT_EQ(Item(*job, bobPayment).Info(Variant("gifttypedescription")), "Gift");
  EXPECT_EQ(Item(*job, installments[1]).Info(Variant("gifttypedescription")), "Pledge Payment");
  benivo::ListItem& p = Item(*job, payment);
  const struct {
    const char* key;
    const char* value;
  } expected[] = {{"actualAmount", "100"},
                  {"DonationFund", "General"},
                  {"DonationCampaign", "Spring"},
                  {"actualDateCYMD", kServer ? "240305" : "20240305"},
                  {"nonreceiptedAmount", "25"},
                  {"creditaccountnumber", "1111"},
                  // Two splits, the first read dated 3/6/2024 10:11:12, the second 3/5/2024 9:00:
                  // the embedded database stamps the earliest, the server the first, with a
                  // two-digit year.
                  {"activeTransactionCYMD", kServer ? "240306101112" : "20240305090000"},
                  {"DonationNote", "Thanks :: again"},
                  {"PledgeTotal", ""},
                  {"gifttypedescription", "Gift"}};
  for (const auto& e : expected) EXPECT_EQ(p.Info(Variant(e.key)), e.value) << e.key;
  // The payment row keeps 42 fields although the description holds "##".
  const std::string row = p.Info(Variant("PaymentTable"));
  std::size_t fields = 0;
  for (std::size_t at = 0; (at = row.find("::", at)) != std::string::npos; at += 2) ++fields;
  EXPECT_EQ(fields, 42u) << row;
  EXPECT_NE(row.find("Paid # # in full"), std::string::npos) << row;
  // Field 35 says how the payment was made, by the lines its payment type shows.
  std::vector<std::string> cells;
  for (std::size_t from = 0, at; (at = row.find("::", from)) != std::string::npos; from = at + 2)
    cells.push_back(row.substr(from, at - from));
  ASSERT_EQ(cells.size(), 42u);
  EXPECT_EQ(cells[34], "Check number 1234{linebreak}Paid # # in full");
  // A payment without a campaign still gets its letter; the pledge payment carries its pledge.
  EXPECT_TRUE(Item(*job, bobPayment).Visible());
  EXPECT_EQ(Item(*job, bobPayment).Info(Variant("DonationCampaign")), "");
  benivo::ListItem& i2 = Item(*job, installments[1]);
  EXPECT_EQ(i2.Info(Variant("PledgeTotal")), "200");
  EXPECT_EQ(i2.Info(Variant("PledgeBalance")), "0");
  EXPECT_EQ(i2.Info(Variant("expectedPayments")), "2");
  EXPECT_EQ(i2.Info(Variant("outstandingPayments")), "0");
  EXPECT_EQ(i2.Info(Variant("pledgetypedescription")), "Fulfilled Pledge");
  EXPECT_EQ(job->activeCount, 4);
  EXPECT_EQ(job->outputCount, 4);
}

TEST_F(MergeTest, APledgeWithAnUnpaidInstallmentStaysUnfulfilled) {
  Sql("UPDATE donor_gifts_payments SET expectedAmount = 100 WHERE Id = " + std::to_string(installments[2]));
  auto job = Job(4, 0, {pledge});
  job->Prepare(Variant(false));
  ASSERT_TRUE(job->Prepared());
  benivo::ListItem& p = Item(*job, pledge);
  EXPECT_EQ(p.Info(Variant("PledgeTotal")), "300");
  EXPECT_EQ(p.Info(Variant("PledgeActual")), "200");
  EXPECT_EQ(p.Info(Variant("PledgeBalance")), "100");
  EXPECT_EQ(p.Info(Variant("outstandingPayments")), "1");
  EXPECT_EQ(p.Info(Variant("pledgetypedescription")), "Unfulfilled Pledge");
  EXPECT_EQ(p.Info(Variant("actualDateCYMD")), kServer ? "240112" : "20240112");
  // Three installments joined by "##", the unpaid one without its payment type.
  const std::string table = p.Info(Variant("PledgePaymentTable"));
  EXPECT_EQ(std::count(table.begin(), table.end(), '#'), 4) << table;

  // Overpaid is no balance of 0 either.
  Sql("UPDATE donor_gifts_payments SET expectedAmount = NULL WHERE Id = " + std::to_string(installments[2]));
  Sql("UPDATE donor_gifts_payments SET actualAmount = 150 WHERE Id = " + std::to_string(installments[0]));
  auto overpaid = Job(4, 0, {pledge});
  overpaid->Prepare(Variant(false));
  ASSERT_TRUE(overpaid->Prepared());
  benivo::ListItem& o = Item(*overpaid, pledge);
  EXPECT_EQ(o.Info(Variant("PledgeBalance")), "-50");
  EXPECT_EQ(o.Info(Variant("pledgetypedescription")), "Unfulfilled Pledge");
}

// A pledge's letter: the schedule in expected-date order (a tie in payment id order), an unpaid
// installment without its payment type, the sums and counts of all its installments; a pledge of
// one installment is that installment's row and figures alone.
TEST_F(MergeTest, APledgesScheduleAndSumsComeFromItsInstallments) {
  const std::int32_t one = Gift(bob, true, false, campaign, "One");
  const std::int32_t only = Payment(one, "100", Date("2024-06-01"), "40", Date("2024-06-02"), "40");
  const std::int32_t many = Gift(bob, true, false, campaign, "Many");
  const std::int32_t tieFirst = Payment(many, "50", Date("2024-08-01"), "NULL", "NULL", "NULL");
  const std::int32_t tieSecond = Payment(many, "50", Date("2024-08-01"), "50", Date("2024-08-03"), "50");
  const std::int32_t earliest = Payment(many, "25", Date("2024-07-01"), "25", Date("2024-07-02"), "0");
  auto job = Job(4, 0, {one, many});
  job->Prepare(Variant(false));
  ASSERT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
  EXPECT_EQ(job->outputCount, 2);
  auto id = [](std::int32_t n) { return std::to_string(n); };
  struct Case {
    std::int32_t pledge;
    std::string table;
    std::map<std::string, std::string> keys;
  };
  const Case cases[] = {
      {one,
       id(only) + "::6/2/2024::40::General::Spring::Check::100::6/1/2024::40::",
       {{"PledgeTotal", "100"}, {"PledgeActual", "40"}, {"PledgeBalance", "60"}, {"expectedPayments", "1"},
        {"actualPayments", "1"}, {"outstandingPayments", "0"}, {"nextPaymentDue", ""}, {"ExpectedDate", "6/1/2024"},
        {"pledgetypedescription", "Unfulfilled Pledge"}}},
      {many,
       id(earliest) + "::7/2/2024::25::General::Spring::Check::25::7/1/2024::0::##" + id(tieFirst) +
           "::::::General::Spring::::50::8/1/2024::::##" + id(tieSecond) +
           "::8/3/2024::50::General::Spring::Check::50::8/1/2024::50::",
       {{"PledgeTotal", "125"}, {"PledgeActual", "75"}, {"PledgeBalance", "50"}, {"expectedPayments", "3"},
        {"actualPayments", "2"}, {"outstandingPayments", "1"}, {"nextPaymentDue", "8/1/2024"},
        {"nextPaymentAmount", "50"}, {"ExpectedDate", "7/1/2024"}, {"pledgetypedescription", "Unfulfilled Pledge"}}},
  };
  for (const Case& c : cases) {
    benivo::ListItem& item = Item(*job, c.pledge);
    EXPECT_TRUE(item.Visible()) << c.pledge;
    EXPECT_EQ(item.Info(Variant("PledgePaymentTable")), c.table) << c.pledge;
    for (const auto& [key, value] : c.keys) EXPECT_EQ(item.Info(Variant(key)), value) << c.pledge << " " << key;
  }
}

// A fund's or campaign's apostrophe reaches a pledge's schedule as stored: only the statements
// double it.
TEST_F(MergeTest, APledgesScheduleKeepsAnApostropheOfItsFund) {
  const std::int32_t quoted = Insert("donor_funds", "[value], [description]", "'O''Brien Fund', ''");
  const std::int32_t spring = Insert("donor_campaigns", "[value], [description]", "'Kids'' Spring', ''");
  const std::int32_t pledged = Gift(bob, true, false, spring, "Quoted");
  const std::int32_t first = Payment(pledged, "30", Date("2024-05-01"), "30", Date("2024-05-02"), "30");
  Sql("UPDATE donor_gifts_payments SET FKFund = " + std::to_string(quoted) + " WHERE Id = " + std::to_string(first));
  auto job = Job(4, 0, {pledged});
  job->Prepare(Variant(false));
  ASSERT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
  EXPECT_EQ(Item(*job, pledged).Info(Variant("PledgePaymentTable")),
            std::to_string(first) + "::5/2/2024::30::O'Brien Fund::Kids' Spring::Check::30::5/1/2024::30::");
}

// A pledge's letter takes its single values from the first installment by expected date: unpaid,
// it gives no date digits even when a later one is paid. A pledge's letter has no receipt status.
TEST_F(MergeTest, APledgesLetterTakesItsFirstInstallmentByExpectedDate) {
  const std::int32_t late = Gift(bob, true, false, campaign, "Late");
  Payment(late, "40", Date("2024-07-01"), "40", Date("2024-07-02"), "40");
  Payment(late, "60", Date("2024-06-01"), "NULL", "NULL", "NULL");
  auto job = Job(4, 0, {late});
  job->Prepare(Variant(false));
  ASSERT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
  benivo::ListItem& letter = Item(*job, late);
  const std::pair<const char*, const char*> cases[] = {
      {"actualDateCYMD", "00000000"}, {"ExpectedDate", "6/1/2024"}, {"expectedDate", "6/1/2024"},
      {"ExpectedAmount", "60"},       {"actualPayments", "1"},      {"nextPaymentDue", "6/1/2024"},
      {"receiptstatus", ""}};
  for (const auto& [key, value] : cases) EXPECT_EQ(letter.Info(Variant(key)), value) << key;
}

// A pledge payment's letter carries its whole pledge: an overpaid pledge stays unfulfilled with a
// negative balance, an installment expected at 0 but paid counts as paid only, and the next
// installment is the first unpaid one in schedule order, an undated one first (its keys then stay
// empty). A letter about a plain gift has every pledge key empty, whatever it held before; in a
// consolidated letter only the donor's first row brings pledge figures.
TEST_F(MergeTest, APledgePaymentsLetterCarriesItsPledgesFigures) {
  const std::int32_t over = Gift(bob, true, false, campaign, "Over");
  const std::int32_t overPaid = Payment(over, "100", Date("2024-06-01"), "150", Date("2024-06-02"), "150");
  const std::int32_t zero = Gift(bob, true, false, campaign, "Zero");
  const std::int32_t zeroPaid = Payment(zero, "0", Date("2024-06-01"), "20", Date("2024-06-02"), "20");
  const std::int32_t open = Gift(bob, true, false, campaign, "Open");
  const std::int32_t openPaid = Payment(open, "50", Date("2024-08-01"), "50", Date("2024-08-01"), "50");
  const std::int32_t openLater = Payment(open, "50", Date("2024-09-01"), "NULL", "NULL", "NULL");
  const std::int32_t openUndated = Payment(open, "NULL", "NULL", "NULL", "NULL", "NULL");
  auto job = Job(2, 0, {overPaid, zeroPaid, openPaid, bobPayment});
  // A value left by an earlier preparation, when Bob's gift was thought a pledge.
  for (const char* key : {"PledgeTotal", "PledgeBalance", "PledgeFund", "pledgetypedescription"})
    Item(*job, bobPayment).SetInfo(Variant(key), Variant("earlier"));
  job->Prepare(Variant(false));
  ASSERT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
  const struct {
    std::int32_t payment;
    std::map<std::string, std::string> keys;
  } cases[] = {
      {overPaid,
       {{"PledgeTotal", "100"}, {"PledgeActual", "150"}, {"PledgeBalance", "-50"}, {"expectedPayments", "1"},
        {"actualPayments", "1"}, {"outstandingPayments", "0"}, {"pledgetypedescription", "Unfulfilled Pledge"}}},
      {zeroPaid,
       {{"PledgeTotal", "0"}, {"PledgeActual", "20"}, {"PledgeBalance", "-20"}, {"expectedPayments", "0"},
        {"actualPayments", "1"}, {"outstandingPayments", "-1"}, {"pledgetypedescription", "Unfulfilled Pledge"}}},
      {openPaid,
       {{"PledgeTotal", "100"}, {"PledgeActual", "50"}, {"PledgeBalance", "50"}, {"expectedPayments", "2"},
        {"actualPayments", "1"}, {"outstandingPayments", "1"}, {"nextPaymentDue", ""}, {"nextPaymentAmount", ""},
        {"PledgeFund", "General"}, {"pledgetypedescription", "Unfulfilled Pledge"}}},
      {bobPayment, {{"PledgeTotal", ""}, {"PledgeBalance", ""}, {"PledgeFund", ""}, {"pledgetypedescription", ""}}},
  };
  for (const auto& c : cases)
    for (const auto& [key, value] : c.keys) EXPECT_EQ(Item(*job, c.payment).Info(Variant(key)), value) << c.payment << " " << key;
  EXPECT_EQ(job->outputCount, 4);
  // The schedule lists an installment without an expected date first, as the date order puts it.
  EXPECT_EQ(Item(*job, openPaid).Info(Variant("PledgePaymentTable")),
            std::to_string(openUndated) + "::::::General::Spring::::::::::##" + std::to_string(openPaid) +
                "::8/1/2024::50::General::Spring::Check::50::8/1/2024::50::##" + std::to_string(openLater) +
                "::::::General::Spring::::50::9/1/2024::::");

  // Bob's first gift is a plain one: his consolidated letter has no pledge figures.
  auto consolidated = Job(2, 2, {bobPayment, openPaid});
  Item(*consolidated, bobPayment).SetInfo(Variant("PledgePaymentTable"), Variant("earlier"));
  consolidated->Prepare(Variant(false));
  ASSERT_TRUE(consolidated->Prepared()) << app->shell->lastErrorMessage;
  benivo::ListItem& letter = Item(*consolidated, bobPayment);
  EXPECT_TRUE(letter.Visible());
  EXPECT_EQ(letter.Info(Variant("DonationTotal")), "100");
  for (const char* key : {"PledgeTotal", "PledgeActual", "PledgeBalance", "pledgetypedescription", "PledgePaymentTable"})
    EXPECT_EQ(letter.Info(Variant(key)), "") << key;
}

// Every payment and credit of one pledge in a donations mailing carries the figures of the whole
// pledge, as its installments give them by hand: a leap-day payment, an installment of nothing
// expected that was paid, and two open ones, the earlier of them next.
TEST_F(MergeTest, EveryPaymentAndCreditOfAPledgeCarriesTheWholePledgesFigures) {
  const std::int32_t zoe = InsertDonor({{"display", "'Zoë Ångström'"}, {"fName", "'Zoë'"}, {"profile", "0"}, {"entitytype", "0"}});
  const std::int32_t promised = Gift(zoe, true, false, campaign, "Promesse d''été");
  const std::int32_t leapDay = Payment(promised, "120", Date("2024-02-29"), "120", Date("2024-02-29"), "120");
  const std::int32_t unasked = Payment(promised, "0", Date("2024-03-29"), "15.5", Date("2024-03-30"), "15.5");
  Payment(promised, "40", Date("2025-03-31"), "NULL", "NULL", "NULL");
  Payment(promised, "80.25", Date("2025-02-28"), "NULL", "NULL", "NULL");
  const std::int32_t credit = Insert("donor_gifts_payments_credits", "FKPayment, CreditDonorId, CreditAmount",
                                     std::to_string(leapDay) + ", " + std::to_string(ada) + ", 30");
  // The oracle: the pledge's installments read directly.
  const std::string of = " FROM donor_gifts_payments WHERE giftId = " + std::to_string(promised);
  auto money = [&](const std::string& what) { return Variant(Scalar("SELECT " + what + of).ToCurrency()).ToDisplayString(); };
  auto count = [&](const std::string& where) { return Scalar("SELECT COUNT(*)" + of + " AND " + where).ToInt32(); };
  const std::int32_t expected = count("expectedAmount <> 0"), paid = count("actualDate IS NOT NULL");
  const std::map<std::string, std::string> figures = {
      {"PledgeTotal", money("SUM(expectedAmount)")},
      {"PledgeActual", money("SUM(actualAmount)")},
      {"PledgeBalance", money("SUM(expectedAmount) - SUM(actualAmount)")},
      {"expectedPayments", std::to_string(expected)},
      {"actualPayments", std::to_string(paid)},
      {"outstandingPayments", std::to_string(expected - paid)},
      {"nextPaymentDue", "2/28/2025"},
      {"nextPaymentAmount", "80.25"},
      {"PledgeFund", "General"},
      {"pledgetypedescription", "Unfulfilled Pledge"}};
  ASSERT_EQ(figures.at("PledgeBalance"), "104.75");
  ASSERT_EQ(figures.at("outstandingPayments"), "1");
  const struct {
    std::int32_t contentType;
    std::vector<std::int32_t> pledged, plain;
  } cases[] = {{2, {leapDay, unasked}, {payment}}, {5, {credit}, {creditToBob}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.contentType);
    std::vector<std::int32_t> ids = c.pledged;
    ids.insert(ids.end(), c.plain.begin(), c.plain.end());
    auto job = Job(c.contentType, 0, ids);
    job->Prepare(Variant(false));
    ASSERT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
    EXPECT_EQ(job->outputCount, static_cast<std::int32_t>(ids.size()));
    EXPECT_EQ(job->activeCount, job->outputCount);
    for (const std::int32_t id : c.pledged) {
      const benivo::ListItem& item = Item(*job, id);
      for (const auto& [key, value] : figures) EXPECT_EQ(item.Info(Variant(key)), value) << id << " " << key;
      // The schedule names all four installments.
      EXPECT_EQ(RowIds(item.Info(Variant("PledgePaymentTable"))).size(), 4u) << id;
    }
    for (const std::int32_t id : c.plain)
      for (const auto& [key, value] : figures) EXPECT_EQ(Item(*job, id).Info(Variant(key)), "") << id << " " << key;
  }
}

// A pledge payment whose merge item leaves the job while the pledge figures are written ends the
// run: the error is reported and the job stays unprepared.
TEST_F(MergeTest, APledgeRowWithoutItsMergeItemLeavesTheJobUnprepared) {
  const std::int32_t open = Gift(bob, true, false, campaign, "Open");
  const std::int32_t openPaid = Payment(open, "50", Date("2024-08-01"), "50", Date("2024-08-01"), "50");
  auto job = Job(2, 0, {openPaid, bobPayment});
  bool removed = false;
  app->shell->onDoEvents = [&] {
    if (removed || app->shell->traces.empty() ||
        app->shell->traces.back().message.find("Update pledge information") == std::string::npos)
      return;
    removed = true;
    com::Call(job->Items(), "RemoveByKey", openPaid, false);
  };
  job->Prepare(Variant(false));
  app->shell->onDoEvents = nullptr;
  ASSERT_TRUE(removed);
  EXPECT_FALSE(job->Prepared());
  EXPECT_NE(app->shell->lastErrorMessage.find("Error Source::PrepareMailing"), std::string::npos)
      << app->shell->lastErrorMessage;
  // The rows written before the failure keep their values.
  EXPECT_TRUE(Item(*job, bobPayment).Visible());
}

// A pledges mailing's own keys: the type follows the balance (an overpaid pledge is not
// fulfilled), the first payment's date gives its digits, and a pledge with nothing left unpaid
// has no next payment.
TEST_F(MergeTest, APledgesTypeFollowsItsBalance) {
  const struct {
    const char* expected;
    const char* paid;
    const char* balance;
    const char* type;
  } cases[] = {{"100", "100", "0", "Fulfilled Pledge"},
               {"100", "99.99", "0.01", "Unfulfilled Pledge"},
               {"100", "150", "-50", "Unfulfilled Pledge"}};
  std::vector<std::int32_t> pledges;
  for (const auto& c : cases) {
    pledges.push_back(Gift(bob, true, false, campaign, "Pledged"));
    Payment(pledges.back(), c.expected, Date("2008-03-05"), c.paid, Date("2008-03-05"), c.paid);
  }
  auto job = Job(4, 0, pledges);
  job->Prepare(Variant(false));
  ASSERT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
  for (std::size_t i = 0; i < pledges.size(); ++i) {
    const benivo::ListItem& item = Item(*job, pledges[i]);
    EXPECT_EQ(item.Info(Variant("PledgeBalance")), cases[i].balance) << i;
    EXPECT_EQ(item.Info(Variant("pledgetypedescription")), cases[i].type) << i;
    EXPECT_EQ(item.Info(Variant("actualDateCYMD")), kServer ? "080305" : "20080305") << i;
    EXPECT_FALSE(item.HasInfo("nextPaymentDue")) << i;
    EXPECT_FALSE(item.HasInfo("nextPaymentAmount")) << i;
  }
}

// The pledge information comes after the rows and their modules' fields: a module's field of a
// pledge key gives way to the pledge's figure on a pledge payment's letter and stays on a plain
// gift's.
TEST_F(MergeTest, APledgePaymentsPledgeKeysComeAfterTheModulesFields) {
  loader->onMailingData = [&] { JoinOtherFund("PledgeFund"); };
  for (const std::int32_t consolidation : {0, 2}) {
    SCOPED_TRACE(consolidation);
    auto job = Job(2, consolidation, {installments[0], bobPayment});
    job->isQuickMail = true;
    job->Prepare(Variant(false));
    ASSERT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
    ExpectKeys(*job, {{installments[0], "PledgeFund", "General"},
                      {installments[0], "PledgeTotal", "200"},
                      {bobPayment, "PledgeFund", "Building"},
                      {bobPayment, "PledgeTotal", ""}});
  }
}

// The pledge keys written after the rows store every value of the pledge but a Null: the pledge's
// empty text replaces a module's field of that key, its Null leaves the module's value.
TEST_F(MergeTest, APledgesEmptyTextReplacesAModulesFieldOfAPledgeKeyAndItsNullLeavesIt) {
  loader->onMailingData = [&] { JoinOtherFund("pledgehowAcknowledged"); };
  const struct {
    const char* stored;  // the pledge's howAcknowledged
    const char* merged;
  } cases[] = {{"'Phoned'", "Phoned"}, {"''", ""}, {"NULL", "Building"}};
  for (const auto& c : cases) {
    Sql(std::string("UPDATE donor_gifts SET howAcknowledged = ") + c.stored + " WHERE Id = " + std::to_string(pledge));
    for (const std::int32_t consolidation : {0, 2}) {
      SCOPED_TRACE(std::string(c.stored) + " consolidation " + std::to_string(consolidation));
      auto job = Job(2, consolidation, {installments[0], bobPayment});
      job->isQuickMail = true;
      job->Prepare(Variant(false));
      ASSERT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
      ExpectKeys(*job, {{installments[0], "pledgehowAcknowledged", c.merged},
                        {installments[0], "nextPaymentDue", "3/10/2024"},
                        {bobPayment, "pledgehowAcknowledged", "Building"}});
    }
  }
}

// A payment's splits in their order give its stamp: on the embedded database an undated split
// sets it back to zeros and a dated one replaces zeros or a later stamp; on the server the first
// split's alone counts. A split whose fund is gone is not among the payment's transactions.
TEST_F(MergeTest, ThePaymentsStampAndTransactionsFollowItsSplitsInOrder) {
  const std::string when1 = Date("2008-02-02 09:05:07"), when2 = Date("2008-02-01 17:00:00");
  struct Case {
    std::vector<std::pair<std::string, bool>> splits;  // date (or NULL), fund kept
    std::string jet, server;
    int transactions;
  };
  const Case cases[] = {
      {{{when1, true}, {when2, true}}, "20080201170000", "080202090507", 2},
      {{{when2, true}, {"NULL", true}}, "00000000000000", "080201170000", 2},
      {{{"NULL", true}, {when1, true}}, "20080202090507", "00000000000000", 2},
      {{{when1, true}, {when2, false}}, "20080202090507", "080202090507", 1},
  };
  std::vector<std::int32_t> payments;
  for (const Case& c : cases) {
    const std::int32_t p = Payment(bobGift, "10", Date("2024-06-01"), "10", Date("2024-06-01"), "10");
    for (const auto& [date, kept] : c.splits)
      Insert("donor_gifts_payments_transactions", "FKPayment, FKFund, Active, Amount, transactionDate",
             std::to_string(p) + ", " + (kept ? std::to_string(fund) : std::string("999")) + ", " + True() + ", 5, " + date);
    payments.push_back(p);
  }
  auto job = Job(2, 0, payments);
  job->Prepare(Variant(false));
  ASSERT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
  for (std::size_t i = 0; i < payments.size(); ++i) {
    benivo::ListItem& item = Item(*job, payments[i]);
    EXPECT_EQ(item.Info(Variant("activeTransactionCYMD")), kServer ? cases[i].server : cases[i].jet) << i;
    const std::string markup = item.Info(Variant("transactions"));
    std::size_t n = 0;
    for (std::size_t at = markup.find("<transaction "); at != std::string::npos; at = markup.find("<transaction ", at + 1)) ++n;
    EXPECT_EQ(n, static_cast<std::size_t>(cases[i].transactions)) << i << " " << markup;
  }
}

// A payment split over three funds, one split inactive and one a refund, lists its active
// splits in their order, each amount in the regional money form (a refund in its negative form);
// a letter per credit gives each of two credits of that payment the splits once each. The first
// split's date and time make the server's stamp (the embedded database's: the earliest).
TEST_F(MergeTest, APaymentsTransactionsAreItsActiveSplitsInTheirOrder) {
  const std::int32_t p = Payment(bobGift, "10", Date("2024-06-01"), "10", Date("2024-06-01"), "10");
  auto split = [&](std::int32_t toFund, bool active, const char* amount, const char* when) {
    return Insert("donor_gifts_payments_transactions", "FKPayment, FKFund, Active, Amount, transactionDate",
                  std::to_string(p) + ", " + std::to_string(toFund) + ", " + (active ? True() : "0") + ", " + amount +
                      ", " + Date(when));
  };
  const std::int32_t first = split(fund, true, "25", "2024-03-15 14:30:05");
  split(otherFund, false, "99", "2024-03-15 09:00:00");
  const std::int32_t refund = split(otherFund, true, "-5", "2024-03-16 08:00:00");
  const std::int32_t credits[] = {
      Insert("donor_gifts_payments_credits", "FKPayment, CreditDonorId, CreditAmount", std::to_string(p) + ", " + std::to_string(ada) + ", 3"),
      Insert("donor_gifts_payments_credits", "FKPayment, CreditDonorId, CreditAmount", std::to_string(p) + ", " + std::to_string(bob) + ", 2")};
  // The markup without its dates, which take the regional date and time form.
  auto undated = [](std::string markup) {
    for (std::size_t at; (at = markup.find(" transactiondate=\"")) != std::string::npos;)
      markup.erase(at, markup.find('"', at + 18) + 1 - at);
    return markup;
  };
  const std::string expected = "<payment id=\"" + std::to_string(p) + "\"><transaction id=\"" + std::to_string(first) +
                               "\" amount=\"$25.00\" fund=\"General\"/><transaction id=\"" + std::to_string(refund) +
                               "\" amount=\"($5.00)\" fund=\"Building\"/></payment>";
  auto job = Job(2, 0, {p});
  job->Prepare(Variant(false));
  ASSERT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
  const std::string markup = Item(*job, p).Info(Variant("transactions"));
  EXPECT_EQ(undated(markup), expected) << markup;
  EXPECT_NE(markup.find("<transaction id=\"" + std::to_string(first) + "\" transactiondate=\""), std::string::npos) << markup;
  EXPECT_EQ(Item(*job, p).Info(Variant("activeTransactionCYMD")), kServer ? "240315143005" : "20240315143005");
  auto byCredit = Job(5, 0, {credits[0], credits[1]});
  byCredit->Prepare(Variant(false));
  ASSERT_TRUE(byCredit->Prepared()) << app->shell->lastErrorMessage;
  for (std::int32_t credit : credits) EXPECT_EQ(undated(Item(*byCredit, credit).Info(Variant("transactions"))), expected) << credit;
}

// A pledge payment's own transactions carry each split's date; the pledge's schedule, in its
// letter of the same mailing, lists the splits without it.
TEST_F(MergeTest, APledgeScheduleListsItsSplitsWithoutTheirDates) {
  const std::int32_t split = Insert("donor_gifts_payments_transactions", "FKPayment, FKFund, Active, Amount, transactionDate",
                                    std::to_string(installments[0]) + ", " + std::to_string(fund) + ", " + True() + ", 100, " +
                                        Date("2024-01-12 08:30:00"));
  auto job = Job(2, 0, {installments[0]});
  job->Prepare(Variant(false));
  ASSERT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
  benivo::ListItem& item = Item(*job, installments[0]);
  const std::string own = item.Info(Variant("transactions"));
  EXPECT_EQ(own.rfind("<payment id=\"" + std::to_string(installments[0]) + "\"><transaction id=\"" + std::to_string(split) +
                          "\" transactiondate=\"",
                      0),
            0u)
      << own;
  const std::string table = item.Info(Variant("PledgePaymentTable"));
  const std::string plain = "<payment id=\"" + std::to_string(installments[0]) + "\"><transaction id=\"" +
                            std::to_string(split) + "\" amount=\"$100.00\" fund=\"General\"/></payment>::";
  EXPECT_EQ(table.substr(0, table.find("##")), std::to_string(installments[0]) +
                                                   "::1/12/2024::100::General::Spring::Check::100::1/10/2024::100::" + plain)
      << table;
}

// A schedule row's splits are its tenth field whatever their funds are named: "::" in a fund's
// name stands as ": :", as in the other fields, so the row keeps its ten fields.
TEST_F(MergeTest, APledgeSchedulesSplitsStayOneFieldWhateverTheirFundsName) {
  const std::int32_t odd = Insert("donor_funds", "[value], [description]", "'Arts::Music##Dance', ''");
  const std::int32_t split = Insert("donor_gifts_payments_transactions", "FKPayment, FKFund, Active, Amount",
                                    std::to_string(installments[1]) + ", " + std::to_string(odd) + ", " + True() + ", 100");
  auto job = Job(2, 0, {installments[0]});
  job->Prepare(Variant(false));
  ASSERT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
  const std::string table = Item(*job, installments[0]).Info(Variant("PledgePaymentTable"));
  const std::string second = table.substr(table.find("##") + 2, table.rfind("##") - table.find("##") - 2);
  EXPECT_EQ(second, std::to_string(installments[1]) + "::2/11/2024::100::General::Spring::Check::100::2/10/2024::100::<payment id=\"" +
                        std::to_string(installments[1]) + "\"><transaction id=\"" + std::to_string(split) +
                        "\" amount=\"$100.00\" fund=\"Arts: :Music# #Dance\"/></payment>::")
      << table;
}

// A pledge of four installments, two paid, one of them the mailing's: every installment in
// expected-date order, the unpaid ones without date paid and payment type; an installment's
// active splits are one payment element after its nine fields (amounts in the currency form),
// its inactive ones count for nothing, and an installment with only inactive splits keeps nine.
TEST_F(MergeTest, APledgesScheduleListsEveryInstallmentWithItsActiveSplits) {
  const std::int32_t schedule = Gift(bob, true, false, campaign, "Four");
  const std::int32_t paidFirst = Payment(schedule, "1500", Date("2024-09-01"), "1500", Date("2024-09-02"), "1500");
  const std::int32_t paidLater = Payment(schedule, "500", Date("2024-10-01"), "500", Date("2024-10-03"), "450");
  const std::int32_t dueLast = Payment(schedule, "500", Date("2024-11-01"), "NULL", "NULL", "NULL");
  const std::int32_t dueFirst = Payment(schedule, "250.5", Date("2024-08-01"), "NULL", "NULL", "NULL");
  auto split = [&](std::int32_t installment, std::int32_t splitFund, const char* active, const char* amount) {
    return Insert("donor_gifts_payments_transactions", "FKPayment, FKFund, Active, Amount",
                  std::to_string(installment) + ", " + std::to_string(splitFund) + ", " + active + ", " + amount);
  };
  const std::int32_t large = split(paidFirst, fund, True().c_str(), "1505");
  split(paidFirst, fund, "0", "7");
  const std::int32_t refund = split(paidFirst, otherFund, True().c_str(), "-5");
  split(paidLater, otherFund, "0", "500");
  auto job = Job(2, 0, {paidFirst});
  job->Prepare(Variant(false));
  ASSERT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
  const std::string table = Item(*job, paidFirst).Info(Variant("PledgePaymentTable"));
  const std::vector<std::string> rows = Split(table, "##");
  auto id = [](std::int32_t n) { return std::to_string(n); };
  const struct {
    std::string row;
    std::size_t fields;  // with the empty piece after the last "::"
  } expected[] = {
      {id(dueFirst) + "::::::General::Spring::::250.5::8/1/2024::::", 10},
      {id(paidFirst) + "::9/2/2024::1500::General::Spring::Check::1500::9/1/2024::1500::<payment id=\"" + id(paidFirst) +
           "\"><transaction id=\"" + id(large) + "\" amount=\"$1,505.00\" fund=\"General\"/><transaction id=\"" +
           id(refund) + "\" amount=\"($5.00)\" fund=\"Building\"/></payment>::",
       11},
      {id(paidLater) + "::10/3/2024::500::General::Spring::Check::500::10/1/2024::450::", 10},
      {id(dueLast) + "::::::General::Spring::::500::11/1/2024::::", 10},
  };
  ASSERT_EQ(rows.size(), std::size(expected)) << table;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i], expected[i].row) << i;
    EXPECT_EQ(Split(rows[i], "::").size(), expected[i].fields) << rows[i];
  }
}

// A pledge whose installments are gone by the time its schedule is read (another user deleted
// them after the pledge table was written) keeps the pledge table's blank: its letter shows no
// schedule rather than one left from an earlier preparation.
TEST_F(MergeTest, APledgeWithoutInstallmentsWhenItsScheduleIsReadKeepsTheBlank) {
  auto job = Job(2, 0, {installments[0]});
  Item(*job, installments[0]).SetInfo(Variant("PledgePaymentTable"), Variant("earlier"));
  bool deleted = false;
  app->shell->onDoEvents = [&] {
    if (deleted || app->shell->traces.empty() ||
        app->shell->traces.back().message != "Prepare donations mailing - Load pledge payment transaction info")
      return;
    deleted = true;
    Sql("DELETE FROM donor_gifts_payments WHERE giftId = " + std::to_string(pledge));
  };
  job->Prepare(Variant(false));
  app->shell->onDoEvents = nullptr;
  ASSERT_TRUE(deleted);
  ASSERT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
  EXPECT_EQ(Item(*job, installments[0]).Info(Variant("PledgePaymentTable")), " ");
}

// A donations mailing's pledge schedules are read after its merge rows, under their own steps:
// the splits of every installment without a turn of the message loop, then the installments, one
// turn each.
TEST_F(MergeTest, APledgesScheduleIsReadAfterTheRowsTurningTheLoopOncePerInstallment) {
  for (const std::int32_t consolidation : {0, 2}) {
    const std::string prefix = consolidation ? "Prepare consolidated donations mailing - " : "Prepare donations mailing - ";
    SCOPED_TRACE(prefix);
    app->shell->traces.clear();
    std::vector<std::string> tracedAt;  // the last trace line at each turn
    app->shell->onDoEvents = [&] { tracedAt.push_back(app->shell->traces.empty() ? "" : app->shell->traces.back().message); };
    auto job = Job(2, consolidation, {installments[0]});
    job->Prepare(Variant(false));
    app->shell->onDoEvents = nullptr;
    ASSERT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
    // Opening a read and running a statement may turn the loop themselves.
    std::ptrdiff_t opening = 0, executing = 0;
    app->shell->onDoEvents = [&] { ++opening; };
    com::Call(Variant(app->document.get()), "GetDataSet", std::string("SELECT Id FROM donor_gifts_payments"));
    app->shell->onDoEvents = [&] { ++executing; };
    com::Call(Variant(app->document.get()), "Execute", std::string("UPDATE donor_gifts SET notes = notes WHERE Id = 0"));
    app->shell->onDoEvents = nullptr;
    EXPECT_EQ(std::count(tracedAt.begin(), tracedAt.end(), prefix + "Load pledge payment transaction info"), opening);
    // The installments' read, one turn each, then the schedules' table made, filled, indexed and
    // written into the pledge table.
    EXPECT_EQ(std::count(tracedAt.begin(), tracedAt.end(), prefix + "Load pledge payment table"), opening + 3 + 4 * executing);
    const std::string table = Item(*job, installments[0]).Info(Variant("PledgePaymentTable"));
    EXPECT_EQ(std::count(table.begin(), table.end(), '#'), 4) << table;
  }
}

// Names with accents and apostrophes, a payment type's name and a recurring profile reach the
// keys and the payment row's fields as stored, in a letter per payment and in a donor's letter.
TEST_F(MergeTest, AccentsCodesAndARecurringProfileReachTheRowsAsStored) {
  const std::int32_t zoe = InsertDonor({{"display", "'Zoë Brontë'"}, {"fName", "'Zoë'"}});
  const std::int32_t summer = Insert("donor_funds", "[value], [description]", "'Fonds d''été', ''");
  const std::int32_t winter = Insert("donor_campaigns", "[value], [description]", "'Hiver – Noël', ''");
  const std::int32_t cheque = Insert("donor_list_gifts_payment_subtype", "[value], [description]", "'Chèque', ''");
  const std::int32_t monthly = Insert("donor_recurring_donation_profiles", "FKDonorId, name", std::to_string(zoe) + ", 'Mensuel été'");
  const std::int32_t gift = Gift(zoe, false, false, winter, "Merci d''avance");
  const std::int32_t paid = Insert("donor_gifts_payments",
                                   "giftId, FKFund, paymentType, expectedAmount, expectedDate, actualAmount, actualDate, "
                                   "receiptedAmount, receiptNumber, FKRecurringProfileId",
                                   std::to_string(gift) + ", " + std::to_string(summer) + ", " + std::to_string(cheque) +
                                       ", 20, " + Date("2024-07-01") + ", 20, " + Date("2024-07-01") + ", 20, 0, " +
                                       std::to_string(monthly));
  for (const std::int32_t consolidation : {0, 2}) {
    auto job = Job(2, consolidation, {paid});
    job->Prepare(Variant(false));
    ASSERT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
    benivo::ListItem& item = Item(*job, paid);
    const std::map<std::string, std::string> keys = {
        {"display", "Zoë Brontë"},       {"DonationFund", "Fonds d'été"},       {"DonationCampaign", "Hiver – Noël"},
        {"PaymentType", "Chèque"},       {"recurringprofilename", "Mensuel été"}, {"DonationNote", "Merci d'avance"},
        {"gifttypedescription", "Gift"}, {"DonationTotal", "20"}};
    for (const auto& [key, value] : keys) EXPECT_EQ(item.Info(Variant(key)), value) << consolidation << " " << key;
    std::vector<std::string> fields;
    const std::string row = item.Info(Variant("PaymentTable"));
    for (std::size_t a = 0, b; (b = row.find("::", a)) != std::string::npos; a = b + 2) fields.push_back(row.substr(a, b - a));
    ASSERT_EQ(fields.size(), 42u) << row;
    EXPECT_EQ(fields[3], "Fonds d'été");
    EXPECT_EQ(fields[4], "Hiver – Noël");
    EXPECT_EQ(fields[5], "Chèque");
    EXPECT_EQ(fields[38], "Mensuel été");
  }
}

// The fundraising service's event, team and fundraiser of a payment reach its letter under the
// generic keys, in the last three fields of its payment row and in the merge rows' columns that a
// module maps, in a letter per payment and in a donor's letter; a payment linked to none has the
// keys empty.
TEST_F(MergeTest, APaymentsFundraisingEventTeamAndFundraiserReachItsLetter) {
  const std::int32_t run = Insert("varedidadid_events", "[value], [description]", "'River Run', ''");
  const std::int32_t team = Insert("varedidadid_teams", "[value], [description]", "'Otters', ''");
  const std::int32_t raised = Payment(bobGift, "25", Date("2024-03-01"), "25", Date("2024-03-01"), "25",
                                      ", VaredIdadidEventId, VaredIdadidTeamId, FundraiserId",
                                      ", " + std::to_string(run) + ", " + std::to_string(team) + ", " + std::to_string(ada));
  const struct {
    std::int32_t consolidation, letter;
    std::vector<std::string> event, team, fundraiser;  // the keys, then fields 40 to 42 of each row
  } cases[] = {
      {0, raised, {"River Run"}, {"Otters"}, {"Ada Lovelace"}},
      {2, raised, {"River Run", "River Run", ""}, {"Otters", "Otters", ""}, {"Ada Lovelace", "Ada Lovelace", ""}},
  };
  // A module's mappings read the merge rows' columns by their names.
  const char* columns[] = {"frontstreameventname", "frontstreamteamname", "frontstreamfundraiser"};
  loader->onMailingData = [&] {
    for (const char* column : columns)
      com::Call(com::Get(Variant(sdk->mailings), "Info"), "AddFieldMapping", "module-" + std::string(column),
                std::string(column), false, std::string("2"));
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.consolidation);
    auto job = Job(2, c.consolidation, {bobPayment, raised});
    job->Prepare(Variant(false));
    ASSERT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
    benivo::ListItem& item = Item(*job, c.letter);
    EXPECT_EQ(item.Info(Variant("fundraisingeventname")), c.event[0]);
    EXPECT_EQ(item.Info(Variant("fundraisingteamname")), c.team[0]);
    EXPECT_EQ(item.Info(Variant("fundraisername")), c.fundraiser[0]);
    EXPECT_EQ(item.Info(Variant("module-frontstreameventname")), c.event[0]);
    EXPECT_EQ(item.Info(Variant("module-frontstreamteamname")), c.team[0]);
    EXPECT_EQ(item.Info(Variant("module-frontstreamfundraiser")), c.fundraiser[0]);
    if (c.consolidation == 0) {
      for (const char* key : {"fundraisingeventname", "fundraisingteamname", "fundraisername"})
        EXPECT_EQ(Item(*job, bobPayment).Info(Variant(key)), "") << key;
    }
    std::vector<std::string> rows = Split(item.Info(Variant("PaymentTable")), "##");
    ASSERT_EQ(rows.size() + (c.consolidation == 0 ? 0 : 1), c.event.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const std::vector<std::string> fields = Split(rows[i], "::");
      ASSERT_EQ(fields.size(), 43u) << rows[i];  // 42 fields, each followed by "::"
      const std::size_t at = c.consolidation == 0 ? 0 : i + 1;
      EXPECT_EQ(fields[39], c.event[at]) << i;
      EXPECT_EQ(fields[40], c.team[at]) << i;
      EXPECT_EQ(fields[41], c.fundraiser[at]) << i;
    }
  }
}

// A payment's letter keeps only the last four characters of the card number (a shorter one
// whole), in its key, its payment table's card field and its description, also of a number
// stored protected as the gift page stores it; a receipted amount that is Null gives no
// non-receipted amount, and a payment not yet made has its date digits as eight zeros and no
// date of its own.
TEST_F(MergeTest, AGiftsCardNumberReceiptAndDateKeysFollowTheirColumns) {
  // The card keys of this database are kept in the test's own folder; the card payment type
  // shows the card's ending.
  ::setenv("BENIVO_DATA_DIR", (dir / "data").c_str(), 1);
  donation->Child("AttributeManage")->On("GetPaymentType", [](std::span<Variant>) {
    auto fields = com::MakeObject<com::Collection>();
    fields->Add(Variant(std::int32_t{3}));
    auto type = com::MakeObject<testing_support::Fake>("type");
    type->Set("Fields", Variant(fields));
    return Variant(static_cast<com::IDispatch*>(type.get()));
  });
  const std::string stored = benivo::cards::Protect("5555555555554444", "test");
  ASSERT_TRUE(benivo::cards::IsProtected(stored));
  const struct {
    std::string card;
    const char* receipted;
    const char* actualDate;
    const char* cardKey;
    const char* nonreceipted;  // nullptr: not stored
    const char* digits;
    bool dated;
  } cases[] = {{"'4111111111111111'", "30", "2024-03-05", "1111", "10", kServer ? "240305" : "20240305", true},
               {"'4242'", "NULL", "2024-03-05", "4242", nullptr, kServer ? "240305" : "20240305", true},
               {"'42'", "40", nullptr, "42", nullptr, "00000000", false},
               // A leap day of a year ending in 00, more receipted than paid.
               {"'378282246310005'", "60", "2000-02-29", "0005", "-20", kServer ? "000229" : "20000229", true},
               {"'" + stored + "'", "40", "2024-02-29", "4444", "0", kServer ? "240229" : "20240229", true},
               {"'" + benivo::cards::Protect("4000056655665556", "test") + "'", "40", nullptr, "5556", nullptr,
                "00000000", false}};
  std::vector<std::int32_t> ids;
  for (const auto& c : cases)
    ids.push_back(Payment(bobGift, "40", Date("2024-03-01"), c.actualDate ? "40" : "NULL",
                          c.actualDate ? Date(c.actualDate) : "NULL", c.receipted, ", creditAccountNumber",
                          ", " + c.card));
  auto job = Job(2, 0, ids);
  const int identityReads = app->document->settingReads["db_guid"];
  job->Prepare(Variant(false));
  ASSERT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
  // The run finds the card key once for all of its protected numbers.
  EXPECT_EQ(app->document->settingReads["db_guid"] - identityReads, 1);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const auto& c = cases[i];
    const benivo::ListItem& item = Item(*job, ids[i]);
    EXPECT_EQ(item.Info(Variant("creditaccountnumber")), c.cardKey) << i;
    const std::vector<std::string> fields = Split(item.Info(Variant("PaymentTable")), "::");
    ASSERT_EQ(fields.size(), 43u) << i;
    EXPECT_EQ(fields[20], c.cardKey) << i;
    EXPECT_EQ(fields[34], std::string("Visa ending in ") + c.cardKey) << i;
    EXPECT_EQ(item.HasInfo("nonreceiptedAmount"), c.nonreceipted != nullptr) << i;
    if (c.nonreceipted) {
      EXPECT_EQ(item.Info(Variant("nonreceiptedAmount")), c.nonreceipted) << i;
    }
    EXPECT_EQ(item.Info(Variant("actualDateCYMD")), c.digits) << i;
    EXPECT_EQ(item.HasInfo("actualDate"), c.dated) << i;
  }
  // Without the database's card key (a copy of the file alone) the numbers cannot be read: the
  // mailing is not prepared and says why, rather than showing part of the cipher text.
  std::filesystem::remove(benivo::cards::KeyFile("test"));
  auto copy = Job(2, 0, ids);
  copy->Prepare(Variant(false));
  EXPECT_FALSE(copy->Prepared());
  EXPECT_NE(app->shell->lastErrorMessage.find("A stored card number cannot be read"), std::string::npos)
      << app->shell->lastErrorMessage;
  ::unsetenv("BENIVO_DATA_DIR");
}

// A donor's letter takes the first of the donor's rows by date paid, a row without one first
// and a tie in recipient order; its table lists the rows in that order.
TEST_F(MergeTest, ADonorsLetterIsItsFirstRowByDatePaidThenByRecipient) {
  const std::int32_t first = Payment(bobGift, "10", Date("2024-05-01"), "10", Date("2024-05-01"), "10");
  const std::int32_t second = Payment(bobGift, "20", Date("2024-05-01"), "20", Date("2024-05-01"), "20");
  const std::int32_t unpaid = Payment(bobGift, "30", Date("2024-04-01"), "NULL", "NULL", "NULL");
  auto job = Job(2, 2, {second, unpaid, first});
  job->Prepare(Variant(false));
  ASSERT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
  EXPECT_EQ(job->outputCount, 1);
  benivo::ListItem& letter = Item(*job, unpaid);
  EXPECT_TRUE(letter.Visible());
  EXPECT_FALSE(Item(*job, first).Visible());
  EXPECT_FALSE(Item(*job, second).Visible());
  EXPECT_EQ(letter.Info(Variant("paymentid")), std::to_string(unpaid));
  EXPECT_EQ(letter.Info(Variant("actualDateCYMD")), "00000000");
  EXPECT_EQ(letter.Info(Variant("DonationTotal")), "30");
  const std::string table = letter.Info(Variant("PaymentTable"));
  EXPECT_EQ(RowIds(table), (std::vector<std::string>{std::to_string(unpaid), std::to_string(first), std::to_string(second)}))
      << table;
}

TEST_F(MergeTest, AFailureMidRunLeavesNoRunTableAndTheJobUnprepared) {
  app->document->failOn = "donor_gifts_payments_transactions";
  auto job = Job(2, 0, {payment});
  const std::size_t reported = app->shell->errors.size();
  job->Prepare(Variant(false));
  EXPECT_FALSE(job->Prepared());
  // One unexpected-error message, never an error to the caller.
  ASSERT_EQ(app->shell->errors.size(), reported + 1);
  const auto& error = app->shell->errors.back();
  EXPECT_EQ(error.kind, hostdouble::Shell::ErrorKind::Unexpected);
  EXPECT_EQ(error.code, 1717);
  const std::string source = kServer ? "Error Source::PrepareMailingSQL::" : "Error Source::PrepareMailing::";
  EXPECT_EQ(error.message.rfind(source, 0), 0u) << error.message;
  app->document->failOn.clear();
  auto runTables = [&](std::size_t from) {
    std::vector<std::string> tables;
    for (std::size_t i = from; i < app->document->statements.size(); ++i) {
      const std::string& sql = app->document->statements[i];
      if (sql.rfind("CREATE ", 0) == 0 && sql.find(" TABLE ") != std::string::npos) {
        const std::size_t at = sql.find(" TABLE ") + 7;
        tables.push_back(sql.substr(at, sql.find(" (") - at));
      }
      // The tables a query writes (on the embedded database into its temporary schema).
      if (sql.rfind("SELECT ", 0) == 0 && sql.find(" INTO ") != std::string::npos) {
        std::size_t at = sql.find(" INTO ") + 6;
        if (sql.compare(at, 5, "temp.") == 0) at += 5;
        tables.push_back(sql.substr(at, sql.find(' ', at) - at));
      }
    }
    return tables;
  };
  // The split read fails right after the recipients' table is made.
  const std::vector<std::string> tables = runTables(0);
  ASSERT_EQ(tables.size(), 1u);
  for (const std::string& t : tables) EXPECT_THROW(Scalar("SELECT Count(*) FROM " + t), com::ComError) << t;
  // A second run of the same user succeeds with tables of other names.
  const std::size_t second = app->document->statements.size();
  job->Prepare(Variant(false));
  EXPECT_TRUE(job->Prepared());
  const std::vector<std::string> again = runTables(second);
  // The recipients, rows, donors, four custom-field, the pledge and the schedules' tables.
  ASSERT_EQ(again.size(), 9u);
  for (const std::string& t : again) EXPECT_EQ(std::count(tables.begin(), tables.end(), t), 0) << t;
}

// The run's tables are each written by their step and indexed on their key, hold the run's rows
// while the merge rows are walked, and are gone once the run ends, prepared or failed at a later
// step or at the writing of one of them.
TEST_F(MergeTest, TheRunTablesLiveFromTheirStepToTheRunsEnd) {
  struct Table {
    std::string prefix, key;
    std::int32_t rows = 1;  // while the merge rows are walked, or (`after`) while its step reads it
    bool after = false;     // made after the merge rows
  };
  using Tables = std::vector<Table>;
  // A donors mailing's output table has no index: the merge query reads it whole.
  const Tables donorTables = {{"tempDelete", "Id"},       {"tempPrep", "DonorId"}, {"tempPrepCustom", "id"},
                              {"tempPrepCustoma", "ida"}, {"tempOutput", ""}};
  // The row table holds a pledge's every installment.
  auto giftTables = [](const std::string& customKey, const std::string& giftKey, std::int32_t rows) {
    return Tables{{"tempDelete", "Id"},          {"tempPrep", "DonorId", rows}, {"tempPrepTwo", "DonorId2"},
                  {"tempPrepCustom2", giftKey},  {"tempPrepCustom2a", giftKey + "a"}, {"tempPrepCustom", customKey},
                  {"tempPrepCustoma", customKey + "a"}};
  };
  // A failing write stops at the table it writes.
  Tables donationTables = giftTables("id", "Id2", 1);
  donationTables.resize(5);
  // The pledge's rows with their donors' columns (its last index is on DonorId), its folded
  // values keyed by its first row, then its output row (indexed on GiftId, DonorId, PaymentId).
  Tables pledgeTables = giftTables("customfieldId", "customfield2Id", 3);
  pledgeTables.push_back({"tempDonors", "DonorId", 3});
  pledgeTables.push_back({"tempFolds", "PaymentId"});
  pledgeTables.push_back({"tempOutput", "PaymentId"});
  // A donations mailing's pledge table is written after the merge rows, from the row table: the
  // pledge a payment pays, none for a plain gift; then the pledges' schedules, which one UPDATE
  // writes into it.
  auto donationRunTables = [&](std::int32_t pledges, bool schedules = true) {
    Tables tables = giftTables("id", "Id2", 1);
    tables.push_back({"tempPledge", "GiftId", pledges, true});
    if (schedules) tables.push_back({"tempSchedule", "GiftId", pledges, true});
    return tables;
  };
  // The consolidated kind reads its row table whole (no index); its output row is indexed on
  // DonorId and GiftId, and the pledge its first row pays comes from it.
  Tables consolidatedTables = giftTables("customfieldId", "customfield2Id", 1);
  consolidatedTables[1].key = "";
  consolidatedTables.insert(consolidatedTables.end(), {{"tempDonors", "DonorId"},
                                                       {"tempFolds", "ListId"},
                                                       {"tempOutput", "GiftId"},
                                                       {"tempPledge", "GiftId", 1, true},
                                                       {"tempSchedule", "GiftId", 1, true}});
  const struct {
    const char* name;
    std::int32_t contentType;
    std::vector<std::int32_t> ids;
    const char* failOn;  // empty: the run is prepared
    Tables made;         // in the order they are made
    std::int32_t consolidation = 0;
  } cases[] = {
      {"donors", -1, {ada}, "", donorTables},
      {"donations", 2, {payment}, "", donationRunTables(0)},
      {"pledges", 4, {pledge}, "", pledgeTables},
      {"a read after the tables", 2, {payment}, "SELECT dg.DonorId, dgp.Id AS PaymentId", giftTables("id", "Id2", 1)},
      {"the writing of a table", 2, {payment}, "[tempPrepCustom2a", donationTables},
      {"a pledge payment", 2, {installments[0]}, "", donationRunTables(1)},
      {"consolidated", 2, {installments[0]}, "", consolidatedTables, 2},
      {"the writing of the pledge table", 2, {installments[0]}, "[tempPledge", donationRunTables(1, false)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = app->document->statements.size();
    // The tables the run has made so far, by name, with the key of their index.
    auto made = [&] {
      std::vector<std::pair<std::string, std::string>> tables;
      for (std::size_t i = before; i < app->document->statements.size(); ++i) {
        const std::string& sql = app->document->statements[i];
        std::size_t at = std::string::npos;
        if (sql.rfind("CREATE ", 0) == 0 && sql.find(" TABLE ") != std::string::npos) at = sql.find(" TABLE ") + 7;
        if (sql.rfind("SELECT ", 0) == 0 && sql.find(" INTO ") != std::string::npos) at = sql.find(" INTO ") + 6;
        if (at != std::string::npos) {
          std::string name = sql.substr(at, sql.find_first_of(" (", at) - at);
          if (name.rfind("temp.", 0) == 0) name = name.substr(5);  // the embedded database's temporary schema
          tables.push_back({name, ""});
        }
        if (sql.rfind("CREATE INDEX ", 0) == 0)
          for (auto& t : tables)
            if (sql.find(" ON " + t.first + " (") != std::string::npos)
              t.second = sql.substr(sql.rfind('(') + 1, sql.rfind(')') - sql.rfind('(') - 1);
      }
      return tables;
    };
    // While the merge rows are walked, every table is read through its key.
    std::vector<std::int32_t> rows;
    std::int32_t pledges = -1;  // the pledge table's rows while the pledges' installments are read
    bool read = false;
    app->shell->onDoEvents = [&] {
      if (pledges < 0 && !app->shell->traces.empty() &&
          app->shell->traces.back().message.find("Load pledge payment table") != std::string::npos) {
        const auto tables = made();
        pledges = 0;  // set first: the read turns the message loop too
        pledges = Scalar("SELECT COUNT(GiftId) FROM " + tables.back().first).ToInt32();
      }
      if (read || app->shell->traces.empty() || app->shell->traces.back().message.find("Replace mailing fields") == std::string::npos)
        return;
      read = true;  // the reads below turn the message loop themselves
      for (const auto& t : made())
        rows.push_back(Scalar("SELECT COUNT(" + (t.second.empty() ? "*" : t.second) + ") FROM " + t.first).ToInt32());
    };
    app->document->failOn = c.failOn, app->document->seen = 0;
    auto job = Job(c.contentType, c.consolidation, c.ids);
    job->Prepare(Variant(false));
    app->document->failOn.clear();
    app->shell->onDoEvents = nullptr;
    const bool prepares = *c.failOn == '\0';
    EXPECT_EQ(job->Prepared(), prepares) << app->shell->lastErrorMessage;
    const auto tables = made();
    ASSERT_EQ(tables.size(), c.made.size());
    for (std::size_t i = 0; i < tables.size(); ++i) {
      // The prefix, the user's id, then the GUID.
      const std::string named = "[" + c.made[i].prefix + std::to_string(app->security->currentUser->userId);
      EXPECT_EQ(tables[i].first.rfind(named, 0), 0u) << tables[i].first;
      EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(tables[i].first[named.size()]))) << tables[i].first;
      // A table whose writing failed has no index.
      if (prepares || c.failOn[0] != '[' || i + 1 < tables.size()) {
        EXPECT_EQ(tables[i].second, c.made[i].key) << tables[i].first;
      }
      EXPECT_THROW(Scalar("SELECT COUNT(*) FROM " + tables[i].first), com::ComError) << tables[i].first;
    }
    // Each table holds the one recipient's rows (its payment's or pledge's gift and donor).
    if (prepares) {
      std::vector<std::int32_t> expected;
      for (const Table& t : c.made)
        if (!t.after) expected.push_back(t.rows);
      EXPECT_EQ(rows, expected);
      const auto pledgeTable = std::find_if(c.made.begin(), c.made.end(), [](const Table& t) { return t.prefix == "tempPledge"; });
      EXPECT_EQ(pledges, pledgeTable != c.made.end() ? pledgeTable->rows : -1);
    }
  }
}

// The row table stands in its columns' order (a pledge's installment 33, a payment 75) and the
// output table follows it with the custom keys, the donor's columns and two texts of its own;
// each pledge's sums and counts over its installments (and a gift kind's pledge table's) are in
// the tables while the merge rows are read.
TEST_F(MergeTest, TheRowAndOutputTablesStandInTheirOrderWithTheirSums) {
  const std::vector<std::string> installment = {
      "donorId", "PaymentId", "GiftId", "DonationCreateDate", "actualDate", "actualAmount", "expectedDate", "PledgeTotal",
      "expectedAmount", "PledgeActual", "receiptedAmount", "DonationNote", "DonationFund", "PledgeFund", "DonationCampaign",
      "solicitor", "PaymentType", "Honorarium", "expectedPayments", "actualPayments", "outstandingPayments", "nextPaymentDue",
      "nextPaymentAmount", "sourcedescription", "directedYesNo", "directedPurpose", "donationanonymousYesNo",
      "pledgeacknowledgedYesNo", "pledgehowAcknowledged", "pledgeacknowledgeddate", "receiptpaymentsYesNo",
      "pledgereceiptgroupdescription", "closedYesNo"};
  // A payment's columns, by their places: the first, the recipient's three and the last.
  const std::vector<std::pair<std::size_t, std::string>> payment = {
      {0, "GiftId"}, {61, "ListId"}, {62, "PaymentId"}, {63, "donorId"}, {74, "frontstreamfundraiser"}};
  struct Read {
    std::vector<std::string> rows, output, pledges;  // column names
    std::vector<std::string> sums, pledgeSums;
  };
  auto Lower = [](std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  };
  auto names = [&](const std::string& table) {
    std::vector<std::string> out;
    Variant rs = doc->Execute("SELECT * FROM " + table);
    const Variant fields = com::Get(rs, "Fields");
    for (std::int32_t i = 0, n = com::Get(fields, "Count").ToInt32(); i < n; ++i)
      out.push_back(Lower(com::Get(com::Call(fields, "Item", i), "Name").ToString()));
    com::Call(rs, "Close");
    return out;
  };
  auto lower = [&](std::vector<std::string> v) {
    for (std::string& s : v) s = Lower(s);
    return v;
  };
  auto run = [&](std::int32_t contentType, std::int32_t consolidation, std::int32_t id) {
    Read read;
    std::string rows, output, pledges;
    const std::size_t before = app->document->statements.size();
    bool reading = false;
    app->shell->onDoEvents = [&] {
      const auto& statements = app->document->statements;
      for (std::size_t i = before; i < statements.size(); ++i)
        for (auto [prefix, name] : {std::pair{"[tempPrep", &rows}, {"[tempOutput", &output}, {"[tempPledge", &pledges}}) {
          // The prefix, then the user's id (not another table's longer prefix).
          const std::size_t at = statements[i].find(prefix), digit = at + std::string_view(prefix).size();
          if (name->empty() && at != std::string::npos && std::isdigit(static_cast<unsigned char>(statements[i][digit])))
            *name = statements[i].substr(at, statements[i].find(']', at) + 1 - at);
        }
      if (reading || app->shell->traces.empty()) return;
      const std::string& step = app->shell->traces.back().message;
      reading = true;  // the reads turn the message loop themselves
      if (read.rows.empty() && step.find("Replace mailing fields") != std::string::npos) {
        read.rows = names(rows);
        if (!output.empty()) {
          read.output = names(output);
          if (consolidation == 0)
            for (const char* c : {"PledgeTotal", "PledgeActual", "expectedPayments", "actualPayments", "outstandingPayments",
                                  "PledgeBalance"})
              for (const std::string& v : Column(std::string("SELECT ") + c + " FROM " + output)) read.sums.push_back(v);
        }
      }
      if (read.pledges.empty() && step.find("Update pledge information") != std::string::npos && !pledges.empty()) {
        read.pledges = names(pledges);
        for (const char* c : {"PledgeTotal", "PledgeActual", "PledgeExpectedPayments", "PledgeActualPayments", "nextPaymentAmount"})
          for (const std::string& v : Column(std::string("SELECT ") + c + " FROM " + pledges)) read.pledgeSums.push_back(v);
      }
      reading = false;
    };
    auto job = Job(contentType, consolidation, {id});
    job->Prepare(Variant(false));
    app->shell->onDoEvents = nullptr;
    EXPECT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
    return read;
  };
  // A pledge: two installments of 100 paid, a third of no amount open.
  const Read pledges = run(4, 0, pledge);
  EXPECT_EQ(pledges.rows, lower(installment));
  ASSERT_GE(pledges.output.size(), installment.size() + 2);
  EXPECT_EQ(std::vector<std::string>(pledges.output.begin(), pledges.output.begin() + 33), lower(installment));
  EXPECT_EQ(std::vector<std::string>(pledges.output.end() - 2, pledges.output.end()),
            (std::vector<std::string>{"pledgepaymenttable", "pledgebalance"}));
  EXPECT_EQ(pledges.sums, (std::vector<std::string>{"200", "200", "2", "2", "0", "0"}));
  // A consolidated donor whose first payment pays that pledge, and the pledge's own row.
  const Read consolidated = run(2, 2, installments[0]);
  ASSERT_EQ(consolidated.rows.size(), 75u);
  for (const auto& [at, name] : payment) EXPECT_EQ(consolidated.rows[at], Lower(name)) << at;
  ASSERT_GE(consolidated.output.size(), 77u);
  EXPECT_EQ(std::vector<std::string>(consolidated.output.begin(), consolidated.output.begin() + 75), consolidated.rows);
  EXPECT_EQ(std::vector<std::string>(consolidated.output.end() - 2, consolidated.output.end()),
            (std::vector<std::string>{"paymenttable", "transactions"}));
  EXPECT_EQ(consolidated.pledges, lower({"GiftId", "PledgeTotal", "PledgeActual", "PledgeExpectedPayments", "PledgeActualPayments",
                                         "PledgePaymentTable", "nextPaymentDue", "nextPaymentAmount"}));
  EXPECT_EQ(consolidated.pledgeSums, (std::vector<std::string>{"200", "200", "2", "2", "<null>"}));
}

// Each step is traced as its work begins: a read that fails ends the kind's trace at its step.
TEST_F(MergeTest, AFailingReadEndsTheTraceAtItsStep) {
  const std::vector<std::string> firstLast =
      kServer ? std::vector<std::string>{} : std::vector<std::string>{"Load custom fields to collection", "Get donor first, last info"};
  auto steps = [&](std::vector<std::string> head, const std::vector<std::string>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  const struct {
    std::int32_t contentType;
    std::vector<std::int32_t> ids;
    const char* failOn;
    const char* kind;
    std::vector<std::string> traced;
  } cases[] = {
      {2, {payment}, "FROM donor_gifts_payments_transactions", "donations",
       {"Insert recipients", "Get transaction info"}},
      // The pledges of a donations mailing are read after its merge rows, each under its step.
      {2, {installments[0]}, "SELECT DISTINCT dt.FKPayment", "donations",
       steps(steps({"Insert recipients", "Get transaction info", "Get gift/payment info", "Get donor info 1",
                    "Get donation custom fields", "Get donor custom fields"},
                   firstLast),
             {"Get donor info 2", "module queries", "Replace mailing fields", "Load transaction info", "Replace module fields",
              "Get pledge info", "Load pledge payment transaction info"})},
      {2, {installments[0]}, "SELECT dgp.giftId AS GiftId", "donations",
       steps(steps({"Insert recipients", "Get transaction info", "Get gift/payment info", "Get donor info 1",
                    "Get donation custom fields", "Get donor custom fields"},
                   firstLast),
             {"Get donor info 2", "module queries", "Replace mailing fields", "Load transaction info", "Replace module fields",
              "Get pledge info", "Load pledge payment transaction info", "Load pledge payment table"})},
      {-1, {ada}, "SELECT dg.DonorId, dgp.Id AS PaymentId", "donors",
       steps(steps({"Insert recipients", "Get donor info 1", "Get custom fields"}, firstLast), {"Get donor info 2"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failOn);
    app->shell->traces.clear();
    app->document->failOn = c.failOn, app->document->seen = 0;
    auto job = Job(c.contentType, 0, c.ids);
    job->Prepare(Variant(false));
    app->document->failOn.clear();
    EXPECT_FALSE(job->Prepared());
    EXPECT_EQ(app->document->seen, 1);
    const std::string prefix = std::string("Prepare ") + c.kind + " mailing - ";
    std::vector<std::string> traced;
    for (const auto& t : app->shell->traces)
      if (t.message.rfind(prefix, 0) == 0) traced.push_back(t.message.substr(prefix.size()));
    EXPECT_EQ(traced, c.traced);
  }
}

TEST_F(MergeTest, AModuleContributesAColumnAndAFieldLookup) {
  loader->onMailingData = [&] {
    const Variant info = JoinOtherFund("ModuleFund");
    // A mapping of a Null column onto a key of the mailing's own leaves that key as it was.
    com::Call(info, "AddQuery", std::string("nofund"), std::string("fz.[value] AS NoFund"),
              std::string(" LEFT JOIN donor_funds fz ON fz.Id = -7"), std::string("No fund"), std::string("2"));
    com::Call(info, "AddFieldMapping", std::string("DonationFund"), std::string("NoFund"), false, std::string("2"));
    com::Call(info, "AddFieldLookup", std::string("SplitRows"),
              std::string("SELECT Amount FROM donor_gifts_payments_transactions WHERE FKPayment = <<PaymentId>> ORDER BY Amount"),
              std::string("<f><header><h>Amount</h></header><rows class=\"x\"><row><cell field=\"Amount\"/></row></rows></f>"),
              std::string("2"));
  };
  auto job = Job(2, 0, {payment});
  job->isQuickMail = true;
  job->Prepare(Variant(false));
  ASSERT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
  EXPECT_EQ(loader->events, std::vector<std::string>{"mailing-data"});
  benivo::ListItem& p = Item(*job, payment);
  EXPECT_EQ(p.Info(Variant("ModuleFund")), "Building");
  EXPECT_EQ(p.Info(Variant("DonationFund")), "General");
  const std::string lookup = p.Info(Variant("SplitRows"));
  // The format's header and rows element, one template row per split with its value in "field".
  EXPECT_EQ(lookup.rfind("<table><header><h>Amount</h></header><rows class=\"x\"><row><cell field=\"", 0), 0u) << lookup;
  EXPECT_NE(lookup.find("<row><cell field=\"40\"/></row>"), std::string::npos) << lookup;
}

// A payment is credited to nobody: a module that maps the merge rows' credit columns in a payments
// mailing reads blanks, 0 and the zero date; a credits mailing reads the credit's own. The
// embedded database's zero date is 30 December 1899, which shows as its time alone; the server's
// zero datetime is 1 January 1900.
TEST_F(MergeTest, AModuleReadsAPaymentsCreditColumnsAsBlanksZeroAndTheZeroDate) {
  const char* columns[] = {"SoftCreditAmount", "SoftCreditAcknowledgedYesNo", "SoftCreditHowAcknowledged",
                           "SoftCreditAcknowledgedDate", "PrimaryDisplay", "PrimaryAddresseeFormal"};
  loader->onMailingData = [&] {
    for (const char* column : columns)
      com::Call(com::Get(Variant(sdk->mailings), "Info"), "AddFieldMapping", "module-" + std::string(column),
                std::string(column), false, std::string("2,5"));
  };
  const struct {
    std::int32_t contentType, recipient;
    std::vector<std::string> values;
  } cases[] = {
      {2, payment, {"0", " ", " ", kServer ? "1/1/1900" : "12:00:00 AM", " ", " "}},
      {5, creditToAda, {"20", "No", "", "", "Bob Stone", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.contentType);
    auto job = Job(c.contentType, 0, {c.recipient});
    job->Prepare(Variant(false));
    ASSERT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
    const benivo::ListItem& item = Item(*job, c.recipient);
    for (std::size_t i = 0; i < std::size(columns); ++i)
      EXPECT_EQ(item.Info(Variant("module-" + std::string(columns[i]))), c.values[i]) << columns[i];
  }
}

// A query joins only the mailings whose content type its list names (a plain substring test:
// -1 only where the list holds "-1"), and one that selects no column still joins: an inner join
// that finds nothing leaves a served mailing with no letter.
TEST_F(MergeTest, AModulesQueryJoinsOnlyTheMailingsItServes) {
  for (const std::string types : {"2,4,5", "-1,2,4,5"}) {
    loader->onMailingData = [&] {
      com::Call(com::Get(Variant(sdk->mailings), "Info"), "AddQuery", std::string("none"), std::string(""),
                std::string(" INNER JOIN donor_funds nf ON nf.Id = -7"), std::string("Nothing"), types);
    };
    const bool donorsServed = types.find("-1") != std::string::npos;
    const struct {
      std::int32_t contentType, consolidation, recipient;
      bool visible;
      std::int32_t rows;
    } cases[] = {{-1, 0, ada, !donorsServed, donorsServed ? 0 : 1},
                 {2, 0, payment, false, 0},
                 {4, 0, pledge, false, 0},
                 {2, 2, payment, false, 0}};
    for (const auto& c : cases) {
      SCOPED_TRACE(types + ": " + std::to_string(c.contentType) + "/" + std::to_string(c.consolidation));
      auto job = Job(c.contentType, c.consolidation, {c.recipient});
      job->Prepare(Variant(false));
      ASSERT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
      EXPECT_EQ(Item(*job, c.recipient).Visible(), c.visible);
      EXPECT_EQ(job->outputCount, c.rows);
    }
  }
}

// The merge query wraps the source as T1 in one "(" per serving query, each join closed by its
// ")": the select parts in the same order, an empty one adding only its join.
TEST(MergeQuery, TheModulesJoinsWrapTheSourceInTheirOrder) {
  const struct {
    std::vector<std::pair<std::string, std::string>> queries;
    std::string query;
  } cases[] = {
      {{}, "SELECT T1.*  FROM src T1"},
      {{{"g.Name AS GrantName", " LEFT JOIN g ON g.Id = T1.GiftId"}},
       "SELECT T1.* ,g.Name AS GrantName FROM (src T1 LEFT JOIN g ON g.Id = T1.GiftId)"},
      {{{"a.X", " LEFT JOIN a ON a.Id = T1.DonorId"}, {"", " INNER JOIN b ON b.Id = T1.GiftId"}},
       "SELECT T1.* ,a.X FROM ((src T1 LEFT JOIN a ON a.Id = T1.DonorId) INNER JOIN b ON b.Id = T1.GiftId)"},
  };
  for (const auto& c : cases) {
    ModuleParts parts;
    parts.queries = c.queries;
    EXPECT_EQ(parts.Query("src"), c.query);
  }
}

// A module's field or lookup placeholder that names no column of the merge rows ends the run as
// a failed read does: the job stays unprepared and the error is reported.
TEST_F(MergeTest, AModuleFieldWithoutItsColumnEndsTheRun) {
  const std::string format = "<f><header/><rows><row><cell field=\"n\"/></row></rows></f>";
  const std::function<void(const Variant&)> registrations[] = {
      [](const Variant& info) {
        com::Call(info, "AddFieldMapping", std::string("ModuleFund"), std::string("NoSuchColumn"), false, std::string("2"));
      },
      [&](const Variant& info) {
        com::Call(info, "AddFieldLookup", std::string("Who"),
                  std::string("SELECT COUNT(*) AS n FROM donor_funds WHERE Id = <<NoSuchColumn>>"), format, std::string("2"));
      }};
  for (const auto& add : registrations) {
    loader->onMailingData = [&] { add(com::Get(Variant(sdk->mailings), "Info")); };
    auto job = Job(2, 0, {payment});
    job->isQuickMail = true;
    const std::size_t reported = app->shell->errors.size();
    job->Prepare(Variant(false));
    EXPECT_FALSE(job->Prepared());
    EXPECT_EQ(app->shell->errors.size(), reported + 1);
    EXPECT_NE(app->shell->lastErrorMessage.find("Item cannot be found"), std::string::npos) << app->shell->lastErrorMessage;
  }
}

// A donation's payment row takes a loaded module's gift field from the column its select part
// gives; a loaded module that gives none ends the run as a read of a missing column does.
TEST_F(MergeTest, ALoadedModulesGiftFieldIsReadFromItsSelectPart) {
  app->modules->Register("grants", com::MakeObject<testing_support::Fake>("grants"));
  const struct {
    bool selectPart;
    bool prepared;
  } cases[] = {{false, false}, {true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selectPart);
    loader->onMailingData = [&] {
      if (!c.selectPart) return;
      com::Call(com::Get(Variant(sdk->mailings), "Info"), "AddQuery", std::string("donation-grant"),
                std::string("gx.[value] AS donationgrantname"),
                std::string(" LEFT JOIN donor_funds gx ON T1.PaymentId > 0 AND gx.Id = ") + std::to_string(otherFund),
                std::string("Grants"), std::string("2,4,5"));
    };
    auto job = Job(2, 0, {payment});
    const std::size_t reported = app->shell->errors.size();
    job->Prepare(Variant(false));
    EXPECT_EQ(job->Prepared(), c.prepared) << app->shell->lastErrorMessage;
    if (c.prepared) {
      const std::string table = Item(*job, payment).Info(Variant("PaymentTable"));
      std::vector<std::string> fields;
      for (std::size_t a = 0; a < table.size();) {
        const std::size_t b = table.find("::", a);
        fields.push_back(table.substr(a, b - a));
        a = b + 2;
      }
      ASSERT_EQ(fields.size(), 42u) << table;
      EXPECT_EQ(fields[35], "Building");
    } else {
      EXPECT_EQ(app->shell->errors.size(), reported + 1);
      EXPECT_NE(app->shell->lastErrorMessage.find("Item cannot be found"), std::string::npos) << app->shell->lastErrorMessage;
    }
  }
}

// A consolidated donor's letter is the item of the first payment by date, then by id, an undated
// payment first: its single values are that payment's, the table and totals all the payments'.
TEST_F(MergeTest, AConsolidatedLetterIsTheDonorsFirstPaymentsItem) {
  const std::int32_t cy = InsertDonor({{"display", "'Cy Young'"}, {"profile", "0"}, {"entitytype", "0"}});
  const std::int32_t cyGift = Gift(cy, false, false, campaign, "");
  const std::int32_t first = Payment(cyGift, "10", Date("2024-03-01"), "10", Date("2024-03-01"), "10");
  const std::int32_t second = Payment(cyGift, "20", Date("2024-03-01"), "20", Date("2024-03-01"), "5");
  const std::int32_t third = Payment(cyGift, "30", Date("2024-05-01"), "30", Date("2024-05-01"), "30");
  const std::int32_t di = InsertDonor({{"display", "'Di Lane'"}, {"profile", "0"}, {"entitytype", "0"}});
  const std::int32_t diGift = Gift(di, false, false, campaign, "");
  const std::int32_t dated = Payment(diGift, "7", Date("2024-01-01"), "7", Date("2024-01-01"), "7");
  const std::int32_t undated = Payment(diGift, "5", Date("2024-02-01"), "NULL", "NULL", "NULL");
  auto job = Job(2, 2, {third, dated, second, undated, first});
  job->Prepare(Variant(false));
  ASSERT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
  auto id = [](std::int32_t n) { return std::to_string(n); };
  const struct {
    std::int32_t letter;
    std::vector<std::int32_t> hidden;
    std::vector<std::string> rows;
    std::map<std::string, std::string> keys;
  } cases[] = {
      {first,
       {second, third},
       {id(first), id(second), id(third)},
       {{"paymentid", id(first)}, {"actualAmount", "10"}, {"DonationTotal", "60"}, {"DonationReceiptedTotal", "45"},
        {"DonationNonReceiptedTotal", "15"}, {"nonreceiptedAmount", "0"}}},
      {undated,
       {dated},
       {id(undated), id(dated)},
       {{"paymentid", id(undated)}, {"actualDate", ""}, {"actualDateCYMD", "00000000"}, {"DonationTotal", "7"}}},
  };
  for (const auto& c : cases) {
    benivo::ListItem& letter = Item(*job, c.letter);
    EXPECT_TRUE(letter.Visible()) << c.letter;
    EXPECT_EQ(RowIds(letter.Info(Variant("PaymentTable"))), c.rows) << c.letter;
    for (const auto& [key, value] : c.keys) EXPECT_EQ(letter.Info(Variant(key)), value) << c.letter << " " << key;
    for (std::int32_t other : c.hidden) EXPECT_FALSE(Item(*job, other).Visible()) << other;
  }
  EXPECT_EQ(job->outputCount, 2);
}

// A consolidated mailing of payment credits writes one letter per credited donor: its first
// credit's item, with the sum of all the donor's selected credits and the first credit's amount
// and gift donor.
TEST_F(MergeTest, AConsolidatedCreditLetterSumsTheDonorsCreditsAndNamesTheFirstGiver) {
  const std::int32_t later = Payment(bobGift, "40", Date("2024-06-01"), "40", Date("2024-06-01"), "40");
  const std::int32_t laterToAda = Insert("donor_gifts_payments_credits", "FKPayment, CreditDonorId, CreditAmount",
                                         std::to_string(later) + ", " + std::to_string(ada) + ", 15");
  auto job = Job(5, 2, {laterToAda, creditToBob, creditToAda});
  job->Prepare(Variant(false));
  ASSERT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
  EXPECT_EQ(job->outputCount, 2);
  EXPECT_FALSE(Item(*job, laterToAda).Visible());
  for (std::int32_t letter : {creditToAda, creditToBob}) EXPECT_TRUE(Item(*job, letter).Visible()) << letter;
  ExpectKeys(*job, {{creditToAda, "SoftCreditTotal", "35"},
                    {creditToAda, "SoftCreditAmount", "20"},
                    {creditToAda, "PrimaryDisplay", "Bob Stone"},
                    {creditToBob, "SoftCreditTotal", "10"},
                    {creditToBob, "SoftCreditAmount", "10"},
                    {creditToBob, "PrimaryDisplay", "Ada Lovelace"}});
}

// A consolidated letter's receipt status reads the receipt histories of all the donor's payment
// rows: each earlier receipt number is listed once, read as a locale-neutral number and shown in
// the user's own form, and a blank history names none; the wordings are the settings' trimmed
// texts, read once for the whole run (on the server each read is a round trip).
TEST_F(MergeTest, AConsolidatedReceiptStatusListsEachReplacedReceiptOnce) {
  app->document->SetSetting("receipt_original_status", Variant(" Original Receipt "));
  app->document->SetSetting("receipt_reprint_status", Variant("Copy of the Original Receipt"));
  app->document->SetSetting("receipt_replacement_status", Variant("Cancels and Replaces Receipt(s)"));
  auto donorGift = [&](const char* name) {
    return Gift(InsertDonor({{"display", name}, {"profile", "0"}, {"entitytype", "0"}}), false, false, campaign, "");
  };
  auto paid = [&](std::int32_t giftId, const char* day, const std::string& history) {
    return Payment(giftId, "10", Date(day), "10", Date(day), "10", ", receiptHistory", ", '" + history + "'");
  };
  const std::int32_t cyGift = donorGift("'Cy Young'"), diGift = donorGift("'Di Lane'"), edGift = donorGift("'Ed Moss'");
  const std::int32_t cyFirst = paid(cyGift, "2024-03-01", "0012~#~a~@~1001.5~#~b"), cyLater = paid(cyGift, "2024-04-01", "12~#~c");
  const std::int32_t di = paid(diGift, "2024-03-01", "   ");
  const std::int32_t ed = paid(edGift, "2024-03-01", "");
  Sql("UPDATE donor_gifts_payments SET receiptNumber = 17 WHERE Id = " + std::to_string(ed));
  auto job = Job(2, 2, {cyLater, di, cyFirst, ed});
  app->document->settingReads.clear();
  {
    com::RegionalSettings european;
    european.decimalSeparator = european.currencyDecimalSeparator = ",";
    european.thousandsSeparator = european.currencyThousandsSeparator = ".";
    european.dateOrder = "DMY";
    com::ScopedRegional scope(european);
    job->Prepare(Variant(false));
  }
  ASSERT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
  ExpectKeys(*job, {{cyFirst, "receiptstatus", "Cancels and Replaces Receipt(s) 12, 1001,5"},
                    {di, "receiptstatus", "Original Receipt"},
                    {ed, "receiptstatus", "Copy of the Original Receipt"}});
  for (const char* setting : {"receipt_original_status", "receipt_reprint_status", "receipt_replacement_status"})
    EXPECT_EQ(app->document->settingReads[setting], 1) << setting;
}

// A consolidated donor's payment rows carry each gift's grant, event (a reservation's with its
// day) and membership in fields 36 to 38, each only while its module is loaded; a gift without
// them, a membership the view does not list, or a module not loaded, leaves its field empty, and
// every row keeps its 42 fields.
TEST_F(MergeTest, AConsolidatedPaymentRowNamesTheGiftsGrantEventAndMembership) {
  // The modules' own tables, as far as the rows read them, made where the fixture has none.
  auto row = [&](const std::string& table, const std::string& key, const std::string& columns, const std::string& names,
                 const std::string& values) {
    try {
      Scalar("SELECT COUNT(*) FROM " + table);
    } catch (const std::exception&) {
      Sql("CREATE TABLE " + table + " (" + key + " INT, " + columns + ")");
      Sql("INSERT INTO " + table + " (" + key + ", " + names + ") VALUES (7, " + values + ")");
      return 7;
    }
    return Insert(table, names, values);
  };
  const std::int32_t grant = row("donor_grants", "Id", "name VARCHAR(255)", "name", "'Arts Fund'");
  const std::int32_t event = row("events_event_info", "Id", "Name VARCHAR(100)", "Name", "'Gala'");
  // The memberships' view is the program's own; a gift whose membership it does not list reads empty.
  try {
    Scalar("SELECT COUNT(*) FROM vw_donor_memberships");
  } catch (const std::exception&) {
    Sql("CREATE TABLE vw_donor_memberships (MembershipId INT, MembershipDisplay VARCHAR(100))");
  }
  const std::int32_t membership = 99999;
  const std::int32_t reservation = row("events_event_reservations", "Id", "FKEventId INT, FKDonorId INT, ReservationDate DATETIME",
                                       "FKEventId, FKDonorId, ReservationDate",
                                       std::to_string(event) + ", " + std::to_string(ada) + ", " + Date("2024-03-05"));
  const std::int32_t cy = InsertDonor({{"display", "'Cy Young'"}, {"profile", "0"}, {"entitytype", "0"}});
  const std::int32_t granted = Gift(cy, false, false, campaign, "");
  Sql("UPDATE donor_gifts SET FKGrantId = " + std::to_string(grant) + ", FKMembershipId = " + std::to_string(membership) +
      ", FKReservationId = " + std::to_string(reservation) + ", FKEventId = 0 WHERE Id = " + std::to_string(granted));
  const std::int32_t atEvent = Gift(cy, false, false, campaign, "");
  Sql("UPDATE donor_gifts SET FKReservationId = 0, FKEventId = " + std::to_string(event) + " WHERE Id = " + std::to_string(atEvent));
  const std::int32_t plain = Gift(cy, false, false, campaign, "");
  const std::int32_t first = Payment(granted, "10", Date("2024-03-01"), "10", Date("2024-03-01"), "10");
  const std::int32_t second = Payment(atEvent, "20", Date("2024-03-02"), "20", Date("2024-03-02"), "20");
  const std::int32_t third = Payment(plain, "30", Date("2024-03-03"), "30", Date("2024-03-03"), "30");
  // Fields 36, 37 and 38 of each row in order.
  auto fields = [](const std::string& table) {
    std::vector<std::vector<std::string>> rows;
    for (std::size_t at = 0; at <= table.size();) {
      const std::size_t end = std::min(table.find("##", at), table.size());
      std::vector<std::string> f;
      for (std::size_t a = at; a < end;) {
        const std::size_t b = table.find("::", a);
        f.push_back(table.substr(a, b - a));
        a = b + 2;
      }
      rows.push_back(f);
      at = end + 2;
    }
    return rows;
  };
  const struct {
    bool loaded;
    std::vector<std::vector<std::string>> modules;  // fields 36 to 38 of each row
  } cases[] = {
      {false, {{"", "", ""}, {"", "", ""}, {"", "", ""}}},
      {true, {{"Arts Fund", "Gala (2024-3-5)", ""}, {"", "Gala", ""}, {"", "", ""}}},
  };
  for (const auto& c : cases) {
    if (c.loaded)
      for (const char* name : {"grants", "events", "memberships"})
        app->modules->Register(name, com::MakeObject<testing_support::Fake>(name));
    auto job = Job(2, 2, {third, second, first});
    job->Prepare(Variant(false));
    ASSERT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
    const auto rows = fields(Item(*job, first).Info(Variant("PaymentTable")));
    ASSERT_EQ(rows.size(), c.modules.size()) << c.loaded;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      ASSERT_EQ(rows[i].size(), 42u) << c.loaded << " row " << i;
      EXPECT_EQ(std::vector<std::string>(rows[i].begin() + 35, rows[i].begin() + 38), c.modules[i]) << c.loaded << " row " << i;
    }
  }
}

// A consolidated donor's payment table splits at "##" into one row per payment and each row at
// "::" into its 42 fields and one empty piece, whatever a payment's description holds: "::" and
// "##" inside it are opened up, and a last ":" gets a blank so that it does not join the
// separator after it.
TEST_F(MergeTest, AConsolidatedPaymentTableKeepsItsRowsAndFieldsWhateverItsTextsHold) {
  const std::int32_t cy = InsertDonor({{"display", "'Cy Young'"}, {"profile", "0"}, {"entitytype", "0"}});
  const std::int32_t cyGift = Gift(cy, false, false, campaign, "");
  const struct {
    const char* day;
    const char* description;
    const char* field;  // field 17 of its row
  } cases[] = {
      {"2024-03-01", "Paid:", "Paid: "},
      {"2024-03-02", "Paid::in##full", "Paid: :in# #full"},
      {"2024-03-03", "::", ": : "},
      {"2024-03-04", "Paid at 10:30 #2", "Paid at 10:30 #2"},
  };
  std::vector<std::int32_t> payments;
  for (const auto& c : cases)
    payments.push_back(Payment(cyGift, "10", Date(c.day), "10", Date(c.day), "10", ", description",
                               std::string(", '") + c.description + "'"));
  auto job = Job(2, 2, payments);
  job->Prepare(Variant(false));
  ASSERT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
  auto split = [](const std::string& text, const std::string& separator) {
    std::vector<std::string> pieces;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(separator, from)) != std::string::npos; from = at + separator.size())
      pieces.push_back(text.substr(from, at - from));
    pieces.push_back(text.substr(from));
    return pieces;
  };
  const std::string table = Item(*job, payments[0]).Info(Variant("PaymentTable"));
  const std::vector<std::string> rows = split(table, "##");
  ASSERT_EQ(rows.size(), std::size(cases)) << table;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::vector<std::string> fields = split(rows[i], "::");
    ASSERT_EQ(fields.size(), 43u) << rows[i];
    EXPECT_EQ(fields[0], std::to_string(payments[i])) << rows[i];
    EXPECT_EQ(fields[16], cases[i].field) << cases[i].description;
    EXPECT_EQ(fields[17], "") << cases[i].description << ": no check date";
    EXPECT_EQ(fields[42], "") << rows[i];
  }
}

// A consolidated donor's payment table is the donations mailing's payment rows of the donor's
// gift rows (payments or credits), in date order (an undated one first, a tie by recipient id),
// joined by "##"; its totals are the sums a query by hand gives, and its transactions the markup
// of each of those payments that has an active split, in the same order. Accented and quoted
// texts, a leap day, a three-character card number and recipients named in no order.
TEST_F(MergeTest, AConsolidatedPaymentTableAgreesWithTheDonationRowsAndHandSums) {
  auto donorGift = [&](const char* name) {
    return Gift(InsertDonor({{"display", name}, {"profile", "0"}, {"entitytype", "0"}}), false, false, campaign, "");
  };
  const std::int32_t zoeGift = donorGift("'Zoë O''Brien'"), emileGift = donorGift("'Émile Noël'"), gusGift = donorGift("'Gus'");
  auto paid = [&](std::int32_t giftId, const char* amount, const std::string& day, const char* receipted,
                  const char* description) {
    return Payment(giftId, amount, day, amount, day, receipted, ", description, creditAccountNumber",
                   std::string(", '") + description + "', '123'");
  };
  const std::int32_t leapFirst = paid(zoeGift, "12.5", Date("2024-02-29"), "10", "l''été ## payé");
  const std::int32_t undated = paid(zoeGift, "5", "NULL", "5", "sans date");
  const std::int32_t leapSecond = paid(zoeGift, "7.25", Date("2024-02-29"), "0", "O''Brien''s");
  const std::int32_t january = paid(zoeGift, "3", Date("2024-01-15"), "3", "janvier");
  const std::int32_t emile = paid(emileGift, "40", Date("2024-03-01"), "40", "Noël");
  const std::int32_t gusLater = paid(gusGift, "9", Date("2024-06-01"), "9", "later");
  const std::int32_t gusEarlier = paid(gusGift, "1", Date("2024-05-01"), "1", "earlier");
  for (const std::int32_t p : {leapFirst, january, emile})
    Insert("donor_gifts_payments_transactions", "FKPayment, FKFund, Active, Amount",
           std::to_string(p) + ", " + std::to_string(fund) + ", " + True() + ", 1");
  Insert("donor_gifts_payments_transactions", "FKPayment, FKFund, Active, Amount",
         std::to_string(leapSecond) + ", " + std::to_string(fund) + ", 0, 1");
  // Credits: Émile's of Zoë's second leap-day payment is written first, so its id is the lower.
  auto credit = [&](std::int32_t p, std::int32_t donorGiftId, const char* amount) {
    const std::string donor = Scalar("SELECT DonorId FROM donor_gifts WHERE Id = " + std::to_string(donorGiftId)).ToDisplayString();
    return Insert("donor_gifts_payments_credits", "FKPayment, CreditDonorId, CreditAmount",
                  std::to_string(p) + ", " + donor + ", " + amount);
  };
  const std::int32_t toEmileSecond = credit(leapSecond, emileGift, "6");
  const std::int32_t toEmileFirst = credit(leapFirst, emileGift, "4.5");
  const std::int32_t toZoe = credit(emile, zoeGift, "2.5");
  const std::int32_t toGus = credit(undated, gusGift, "1");
  const struct {
    std::int32_t contentType;
    std::vector<std::int32_t> recipients;    // in the job's order
    std::vector<std::vector<std::int32_t>> donors;  // each donor's gift rows, in the table's order
  } cases[] = {
      {2,
       {leapSecond, emile, gusLater, leapFirst, january, gusEarlier, undated},
       {{undated, january, leapFirst, leapSecond}, {emile}, {gusEarlier, gusLater}}},
      {5, {toZoe, toEmileFirst, toGus, toEmileSecond}, {{toEmileSecond, toEmileFirst}, {toZoe}, {toGus}}},
  };
  auto list = [](const std::vector<std::int32_t>& ids) {
    std::string text;
    for (const std::int32_t id : ids) text += (text.empty() ? "" : ",") + std::to_string(id);
    return text;
  };
  auto money = [&](const std::string& query) { return Variant(Scalar(query).ToCurrency()).ToDisplayString(); };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.contentType);
    auto rows = Job(c.contentType, 0, c.recipients);
    rows->Prepare(Variant(false));
    ASSERT_TRUE(rows->Prepared()) << app->shell->lastErrorMessage;
    auto job = Job(c.contentType, 2, c.recipients);
    job->Prepare(Variant(false));
    ASSERT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
    EXPECT_EQ(job->outputCount, static_cast<std::int32_t>(c.donors.size()));
    for (const std::vector<std::int32_t>& donor : c.donors) {
      const benivo::ListItem& letter = Item(*job, donor.front());
      EXPECT_TRUE(letter.Visible()) << donor.front();
      for (std::size_t i = 1; i < donor.size(); ++i) EXPECT_FALSE(Item(*job, donor[i]).Visible()) << donor[i];
      std::string table;
      std::vector<std::int32_t> payments;
      for (const std::int32_t row : donor) {
        const std::string own = Item(*rows, row).Info(Variant("PaymentTable"));
        ASSERT_EQ(Split(own, "::").size(), 43u) << own;
        table += (table.empty() ? "" : "##") + own;
        payments.push_back(std::stoi(own.substr(0, own.find("::"))));
      }
      EXPECT_EQ(letter.Info(Variant("PaymentTable")), table);
      const std::string paymentIds = list(payments);
      EXPECT_EQ(letter.Info(Variant("DonationTotal")),
                money("SELECT SUM(actualAmount) FROM donor_gifts_payments WHERE Id IN (" + paymentIds + ")"));
      EXPECT_EQ(letter.Info(Variant("DonationReceiptedTotal")),
                money("SELECT SUM(receiptedAmount) FROM donor_gifts_payments WHERE Id IN (" + paymentIds + ")"));
      if (c.contentType == 5)
        EXPECT_EQ(letter.Info(Variant("SoftCreditTotal")),
                  money("SELECT SUM(CreditAmount) FROM donor_gifts_payments_credits WHERE Id IN (" + list(donor) + ")"));
      // The payments of the transactions' markup, in order: those with an active split.
      std::vector<std::int32_t> marked;
      for (const std::int32_t p : payments)
        if (Scalar("SELECT COUNT(*) FROM donor_gifts_payments_transactions WHERE Active <> 0 AND FKPayment = " + std::to_string(p))
                .ToInt32() > 0)
          marked.push_back(p);
      const std::string transactions = letter.Info(Variant("Transactions"));
      std::vector<std::int32_t> found;
      for (std::size_t at = 0; (at = transactions.find("<payment id=\"", at)) != std::string::npos;) {
        at += 13;
        found.push_back(std::stoi(transactions.substr(at)));
      }
      EXPECT_EQ(found, marked) << transactions;
    }
  }
}

// While a consolidated donor's payment table is built the message loop turns once for every
// payment row: a donor of three payments turns it twice more than a donor of one.
TEST_F(MergeTest, BuildingAConsolidatedPaymentTableTurnsTheLoopOncePerRow) {
  const std::int32_t cy = InsertDonor({{"display", "'Cy Young'"}, {"profile", "0"}, {"entitytype", "0"}});
  const std::int32_t cyGift = Gift(cy, false, false, campaign, "");
  std::vector<std::int32_t> payments;
  for (const char* day : {"2024-03-01", "2024-04-01", "2024-05-01"})
    payments.push_back(Payment(cyGift, "10", Date(day), "10", Date(day), "10"));
  auto turns = [&](const std::vector<std::int32_t>& ids) {
    int n = 0;
    app->shell->onDoEvents = [&] {
      if (!app->shell->traces.empty() &&
          app->shell->traces.back().message == "Prepare consolidated donations mailing - Build payment table")
        ++n;
    };
    auto job = Job(2, 2, ids);
    job->Prepare(Variant(false));
    app->shell->onDoEvents = nullptr;
    EXPECT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
    return n;
  };
  EXPECT_EQ(turns(payments) - turns({payments[0]}), 2);
}

// A module's table field is filled only for a quick mail or a template that names it (in any
// case); otherwise the item's value of that key is left as it was.
TEST_F(MergeTest, AModulesTableFieldIsFilledOnlyWhereTheLetterUsesIt) {
  loader->onMailingData = [&] {
    com::Call(com::Get(Variant(sdk->mailings), "Info"), "AddFieldLookup", std::string("SplitRows"),
              std::string("SELECT Amount FROM donor_gifts_payments_transactions WHERE FKPayment = <<PaymentId>>"),
              std::string("<f><header/><rows><row><cell field=\"Amount\"/></row></rows></f>"), std::string("2"));
  };
  const struct {
    bool quickMail;
    const char* content;
    bool filled;
  } cases[] = {{false, "", false}, {false, "Dear {donor}, {OtherRows}", false}, {false, "Your gifts: {splitrows}", true},
               {true, "", true}};
  for (const auto& c : cases) {
    auto job = Job(2, 0, {payment});
    job->isQuickMail = c.quickMail;
    job->Template()->content = c.content;
    Item(*job, payment).SetInfo(Variant("SplitRows"), Variant("earlier"));
    job->Prepare(Variant(false));
    ASSERT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
    const std::string value = Item(*job, payment).Info(Variant("SplitRows"));
    if (c.filled) EXPECT_EQ(value.rfind("<table><header/><rows><row><cell field=", 0), 0u) << c.content << " " << value;
    else EXPECT_EQ(value, "earlier") << c.content;
  }
}

// A lookup's placeholder stands for the row's value: on Jet its text, its quotes doubled, inside
// the lookup's own quotes, a Null as empty text; on the server an SQL literal.
TEST_F(MergeTest, ALookupsPlaceholdersTakeTheRowsValues) {
  const std::int32_t di = InsertDonor({{"display", "'Di O''Neil'"}, {"profile", "0"}, {"entitytype", "0"}});
  const std::int32_t diPayment = Payment(Gift(di, false, false, campaign, ""), "7", Date("2024-01-01"), "7", Date("2024-01-01"), "7");
  const std::string format = "<f><header/><rows><row><cell field=\"n\"/></row></rows></f>";
  const std::string name = kServer ? "<<display>>" : "'<<display>>'", last = kServer ? "<<lname>>" : "'<<lname>>'";
  struct Case {
    const char* what;
    std::string sql;
    std::string info;
    bool pledgeFlag = false;  // a module's query gives the rows the gift's pledge flag, a Boolean
  };
  std::vector<Case> cases = {
      {"a quote in the value", "SELECT COUNT(*) AS n FROM donor_funds WHERE Id = " + std::to_string(fund) + " AND " + name + " = 'Di O''Neil'",
       "<table><header/><rows><row><cell field=\"1\"/></row></rows></table>"},
      {"no row", "SELECT Id AS n FROM donor_funds WHERE " + name + " = 'nobody'", ""},
      {"a Null value", "SELECT COUNT(*) AS n FROM donor_funds WHERE Id = " + std::to_string(fund) + " AND " + last + " IS NULL",
       kServer ? "<table><header/><rows><row><cell field=\"1\"/></row></rows></table>"
               : "<table><header/><rows><row><cell field=\"0\"/></row></rows></table>"},
  };
  // On the server a date stands as its text, which the server reads as a date; a Boolean as 1
  // or 0, as the server's bits are small integers.
  const std::string one = "<table><header/><rows><row><cell field=\"1\"/></row></rows></table>";
  if (kServer)
    cases.insert(cases.end(), {{"a date", "SELECT COUNT(*) AS n FROM donor_gifts_payments WHERE Id = " + std::to_string(diPayment) +
                                              " AND actualDate = <<actualDate>>", one},
                               {"a Boolean", "SELECT COUNT(*) AS n FROM donor_funds WHERE Id = " + std::to_string(fund) +
                                                 " AND 0 = <<GiftPledge>>", one, true}});
  for (const auto& c : cases) {
    loader->onMailingData = [&] {
      const Variant info = com::Get(Variant(sdk->mailings), "Info");
      if (c.pledgeFlag)
        com::Call(info, "AddQuery", std::string("pledgeflag"), std::string("pf.pledge AS GiftPledge"),
                  std::string(" LEFT JOIN donor_gifts pf ON pf.Id = T1.GiftId"), std::string("Pledge flag"), std::string("2"));
      com::Call(info, "AddFieldLookup", std::string("Who"), c.sql, format, std::string("2"));
    };
    auto job = Job(2, 0, {diPayment});
    job->isQuickMail = true;
    job->Prepare(Variant(false));
    ASSERT_TRUE(job->Prepared()) << c.what << ": " << app->shell->lastErrorMessage;
    EXPECT_EQ(Item(*job, diPayment).Info(Variant("Who")), c.info) << c.what;
  }
}

// A module's join that yields a row per split gives the payment's item two rows: both are
// traced and counted, the later row's values replace the earlier's, and a column the later row
// has no value in keeps the earlier row's (the 60 split's fund; the 40 split's row has none).
TEST_F(MergeTest, TwoRowsForOneItemFillItKeyByKey) {
  loader->onMailingData = [&] {
    const Variant info = JoinSplits();
    com::Call(info, "AddQuery", std::string("splitfunds"), std::string("fy.[value] AS SplitFund"),
              std::string(" LEFT JOIN donor_funds fy ON fy.Id = tx.FKFund AND tx.Amount = 60"), std::string("Split funds"),
              std::string("2,4,5"));
    com::Call(info, "AddFieldMapping", std::string("ModuleSplitFund"), std::string("SplitFund"), false, std::string("2"));
  };
  auto job = Job(2, 0, {payment});
  job->isQuickMail = true;
  job->Prepare(Variant(false));
  ASSERT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
  benivo::ListItem& p = Item(*job, payment);
  EXPECT_TRUE(p.Visible());
  const std::string split = p.Info(Variant("ModuleSplit"));
  EXPECT_TRUE(split == "60" || split == "40") << split;
  EXPECT_EQ(p.Info(Variant("ModuleSplitFund")), "General");
  EXPECT_EQ(p.Info(Variant("DonationFund")), "General");
  const auto rows = std::count_if(app->shell->traces.begin(), app->shell->traces.end(), [](const auto& t) {
    return t.message == "Prepare donations mailing - Replace mailing fields";
  });
  EXPECT_EQ(rows, 2);
  // The counts are the merge rows, not the items: one letter, two rows.
  EXPECT_EQ(job->outputCount, 2);
  EXPECT_EQ(job->activeCount, 2);
}

// The later of two rows for one item writes its empty texts too: a lookup that finds no row for
// it and a column holding the empty text replace what the earlier row gave (only a Null keeps
// that). Each lookup finds a row for one split only, so whichever split comes last, one of them
// ends empty and the other holds the later split's table.
TEST_F(MergeTest, ALaterRowsEmptyTextReplacesTheEarlierRowsValue) {
  Sql("UPDATE donor_funds SET [description] = 'Main' WHERE Id = " + std::to_string(fund));
  const std::string format = "<f><header/><rows><row><cell field=\"n\"/></row></rows></f>";
  loader->onMailingData = [&] {
    const Variant info = JoinSplits();
    com::Call(info, "AddQuery", std::string("splitnotes"), std::string("fz.[description] AS SplitNote"),
              std::string(" LEFT JOIN donor_funds fz ON fz.Id = tx.FKFund"), std::string("Split notes"), std::string("2,4,5"));
    com::Call(info, "AddFieldMapping", std::string("ModuleSplitNote"), std::string("SplitNote"), false, std::string("2"));
    for (const char* amount : {"60", "40"})
      com::Call(info, "AddFieldLookup", std::string("Who") + amount,
                "SELECT Id AS n FROM donor_funds WHERE Id = " + std::to_string(fund) + " AND <<SplitAmount>> = " + amount,
                format, std::string("2"));
  };
  auto job = Job(2, 0, {payment});
  job->isQuickMail = true;
  job->Prepare(Variant(false));
  ASSERT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
  benivo::ListItem& p = Item(*job, payment);
  const std::string later = p.Info(Variant("ModuleSplit"));
  ASSERT_TRUE(later == "60" || later == "40") << later;
  const std::string earlier = later == "60" ? "40" : "60";
  EXPECT_EQ(p.Info(Variant("Who" + later)),
            "<table><header/><rows><row><cell field=\"" + std::to_string(fund) + "\"/></row></rows></table>");
  EXPECT_EQ(p.Info(Variant("Who" + earlier)), "") << "the later row's lookup found no row";
  EXPECT_EQ(p.Info(Variant("ModuleSplitNote")), later == "60" ? "Main" : "");
}

// A module's join that repeats a payment's row in a donor's letter: the payment table and the
// totals take the payment once; the repeats of the letter's first row are merge rows of its
// item, counted and traced, a module value of the later one replacing the earlier.
TEST_F(MergeTest, ARowRepeatedByAModulesJoinCountsOnceInADonorsTable) {
  loader->onMailingData = [&] { JoinSplits(); };
  auto job = Job(2, 2, {payment, bobPayment});
  job->isQuickMail = true;
  job->Prepare(Variant(false));
  ASSERT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
  benivo::ListItem& ada = Item(*job, payment);
  const std::string table = ada.Info(Variant("PaymentTable"));
  EXPECT_EQ(table.find("##"), std::string::npos) << table;
  EXPECT_EQ(ada.Info(Variant("DonationTotal")), "100");
  const std::string split = ada.Info(Variant("ModuleSplit"));
  EXPECT_TRUE(split == "60" || split == "40") << split;
  EXPECT_EQ(job->outputCount, 3);
  const auto rows = std::count_if(app->shell->traces.begin(), app->shell->traces.end(), [](const auto& t) {
    return t.message == "Prepare consolidated donations mailing - Replace mailing fields";
  });
  EXPECT_EQ(rows, 3);
}

// A module's inner join that finds no row for some of a pledge's installments or of a donor's
// payments (here: their fund splits) keeps or drops the letter whole, by the row it joins, the
// letter's first: the schedule, the payment table and the sums are every row's, whatever the join
// finds for the later ones. A module can name the sums, one per pledge or donor.
TEST_F(MergeTest, AModulesJoinKeepsOrDropsAWholeLetterByItsFirstRow) {
  loader->onMailingData = [&] {
    const Variant info = com::Get(Variant(sdk->mailings), "Info");
    com::Call(info, "AddQuery", std::string("split"), std::string("sx.Amount AS SplitAmount"),
              std::string(" INNER JOIN donor_gifts_payments_transactions sx ON sx.FKPayment = T1.PaymentId"),
              std::string("Splits"), std::string("2,4"));
    com::Call(info, "AddFieldMapping", std::string("ModuleSplit"), std::string("SplitAmount"), false, std::string("2,4"));
    com::Call(info, "AddFieldMapping", std::string("ModuleTotal"), std::string("DonationTotal"), false, std::string("2"));
    com::Call(info, "AddFieldMapping", std::string("ModuleBalance"), std::string("PledgeBalance"), false, std::string("4"));
  };
  auto split = [&](std::int32_t of, const char* amount) {
    Insert("donor_gifts_payments_transactions", "FKPayment, FKFund, Active, Amount, transactionDate",
           std::to_string(of) + ", " + std::to_string(fund) + ", " + True() + ", " + amount + ", " + Date("2024-01-01"));
  };
  const std::int32_t cy = InsertDonor({{"display", "'Cy Young'"}, {"profile", "0"}, {"entitytype", "0"}});
  const std::int32_t cyGift = Gift(cy, false, false, campaign, "");
  const std::int32_t c1 = Payment(cyGift, "10", Date("2024-03-01"), "10", Date("2024-03-01"), "10");
  const std::int32_t c2 = Payment(cyGift, "20", Date("2024-04-01"), "20", Date("2024-04-01"), "20");
  const std::int32_t c3 = Payment(cyGift, "30", Date("2024-05-01"), "30", Date("2024-05-01"), "30");
  split(c1, "10"), split(c3, "30");
  const std::int32_t di = InsertDonor({{"display", "'Di Lane'"}, {"profile", "0"}, {"entitytype", "0"}});
  const std::int32_t diGift = Gift(di, false, false, campaign, "");
  const std::int32_t d1 = Payment(diGift, "7", Date("2024-01-01"), "7", Date("2024-01-01"), "7");
  const std::int32_t d2 = Payment(diGift, "5", Date("2024-02-01"), "5", Date("2024-02-01"), "5");
  split(d2, "5");
  const std::int32_t kept = Gift(bob, true, false, campaign, "Kept");
  const std::int32_t k1 = Payment(kept, "100", Date("2024-06-01"), "100", Date("2024-06-02"), "100");
  const std::int32_t k2 = Payment(kept, "100", Date("2024-07-01"), "NULL", "NULL", "NULL");
  const std::int32_t dropped = Gift(bob, true, false, campaign, "Dropped");
  Payment(dropped, "50", Date("2024-06-01"), "NULL", "NULL", "NULL");
  const std::int32_t j2 = Payment(dropped, "50", Date("2024-07-01"), "50", Date("2024-07-02"), "50");
  split(k1, "100"), split(j2, "50");
  auto id = [](std::int32_t n) { return std::to_string(n); };
  const struct {
    std::int32_t contentType, consolidation;
    std::vector<std::int32_t> recipients;
    std::int32_t letter;
    const char* table;
    std::vector<std::string> rows;
    std::map<std::string, std::string> keys;
    std::vector<std::int32_t> hidden;
  } cases[] = {
      {2, 2, {c3, d2, c2, d1, c1}, c1, "PaymentTable", {id(c1), id(c2), id(c3)},
       {{"paymentid", id(c1)}, {"DonationTotal", "60"}, {"DonationReceiptedTotal", "60"}, {"ModuleSplit", "10"},
        {"ModuleTotal", "60"}},
       {c2, c3, d1, d2}},
      {4, 0, {kept, dropped}, kept, "PledgePaymentTable", {id(k1), id(k2)},
       {{"PledgeTotal", "200"}, {"PledgeActual", "100"}, {"ExpectedDate", "6/1/2024"}, {"nextPaymentDue", "7/1/2024"},
        {"ModuleSplit", "100"}, {"ModuleBalance", "100"}},
       {dropped}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    auto job = Job(c.contentType, c.consolidation, c.recipients);
    job->isQuickMail = true;
    job->Prepare(Variant(false));
    ASSERT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
    benivo::ListItem& letter = Item(*job, c.letter);
    EXPECT_TRUE(letter.Visible());
    EXPECT_EQ(RowIds(letter.Info(Variant(c.table))), c.rows);
    for (const auto& [key, value] : c.keys) EXPECT_EQ(letter.Info(Variant(key)), value) << key;
    for (std::int32_t other : c.hidden) EXPECT_FALSE(Item(*job, other).Visible()) << other;
    EXPECT_EQ(job->outputCount, 1);
  }
}

TEST_F(MergeTest, CustomFieldsOfDonorAndGiftReachTheItemsByTheirKeys) {
  auto fields = com::MakeObject<Fields>();
  fields->Add(*fields->donor, 1, 1);
  fields->Add(*fields->donor, 100, 2);
  fields->Add(*fields->gift, 2, 1);
  app->core->fields = fields;
  const std::int32_t blue = Insert("donor_list_custom100", "[value]", "'Blue'");
  Sql("UPDATE donor_donors SET Custom1 = 'Gold', FKCustom100 = " + std::to_string(blue) + " WHERE id = " + std::to_string(ada));
  Sql("UPDATE donor_gifts SET custom2 = 'In memory' WHERE Id = " + std::to_string(gift));
  // An item id that names no row of the list reads as no text, like no item at all.
  Sql("UPDATE donor_donors SET FKCustom100 = " + std::to_string(blue + 1000) + " WHERE id = " + std::to_string(bob));
  auto job = Job(2, 0, {payment, bobPayment});
  job->Prepare(Variant(false));
  ASSERT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
  ExpectKeys(*job, {{payment, "custom-donor1", "Gold"},
                    {payment, "custom-donor100", "Blue"},
                    {payment, "custom-donation2", "In memory"},
                    {bobPayment, "custom-donor1", ""},
                    {bobPayment, "custom-donor100", ""},
                    {bobPayment, "custom-donation2", ""}});
  // Bob and his gift hold no custom value: their rows in the custom tables keep his letter.
  EXPECT_EQ(job->outputCount, 2);

  // A definition whose column the database lacks fails the run: reported, the job unprepared.
  fields->Add(*fields->donor, 300, 1);
  auto failing = Job(2, 0, {payment});
  failing->Prepare(Variant(false));
  EXPECT_FALSE(failing->Prepared());
  EXPECT_NE(app->shell->lastErrorMessage.find("Error Source::"), std::string::npos) << app->shell->lastErrorMessage;
}

// A payment whose codes name no row keeps its letter, that lookup empty, in a donations and in a
// pledges mailing: a gift split over several funds names the fund 1000 on the gift and its
// payments, which no fund row holds; the gift's page stores campaign 0 for "(none)" where the
// list has no row 1; a payment type that no payment used yet may be removed.
TEST_F(MergeTest, APaymentWhoseCodesNameNoRowKeepsItsLetter) {
  const std::int32_t removedType = Insert("donor_list_gifts_payment_subtype", "[value], [description]", "'Wire', ''");
  Sql("DELETE FROM donor_list_gifts_payment_subtype WHERE id = " + std::to_string(removedType));
  const struct {
    const char* what;
    std::int32_t fund, campaign, type;
    std::vector<const char*> empty;
  } cases[] = {
      {"split over several funds", 1000, campaign, check, {"DonationFund", "PledgeFund"}},
      {"no campaign", fund, 0, check, {"DonationCampaign"}},
      {"a removed payment type", fund, campaign, removedType, {"PaymentType"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::int32_t items[2] = {};
    for (const bool isPledge : {false, true}) {
      const std::int32_t g = Gift(bob, isPledge, false, c.campaign, "");
      const std::int32_t p = Payment(g, "100", Date("2024-06-01"), "100", Date("2024-06-01"), "100");
      Sql("UPDATE donor_gifts SET FKfund = " + std::to_string(c.fund) + " WHERE Id = " + std::to_string(g));
      Sql("UPDATE donor_gifts_payments SET FKFund = " + std::to_string(c.fund) + ", paymentType = " + std::to_string(c.type) +
          " WHERE Id = " + std::to_string(p));
      items[isPledge ? 1 : 0] = isPledge ? g : p;
    }
    for (const auto& [kind, item] : {std::pair{Kind::Donations, items[0]}, std::pair{Kind::Pledges, items[1]}}) {
      auto job = Job(kind == Kind::Pledges ? 4 : 2, 0, {item});
      job->Prepare(Variant(false));
      ASSERT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
      EXPECT_EQ(job->outputCount, 1) << item;
      EXPECT_TRUE(Item(*job, item).Visible()) << item;
      for (const MergeKey* k : KeysOf(kind))
        for (const char* key : c.empty)
          if (std::string(k->key) == key) EXPECT_EQ(Item(*job, item).Info(Variant(key)), "") << item << " " << key;
    }
  }
}

// Every list slot of donors and of gifts in use: a letter about a soft credit still gets each
// field's text, the last slot's as the first's.
TEST_F(MergeTest, EveryListFieldOfDonorsAndGiftsReachesALetter) {
  auto fields = com::MakeObject<Fields>();
  for (std::int32_t id = 100; id <= 119; ++id) {
    const std::string n = std::to_string(id);
    fields->Add(*fields->donor, id, 2);
    fields->Add(*fields->gift, id, 2);
    const std::int32_t donorText = Insert("donor_list_custom" + n, "[value]", "'d" + n + "'");
    const std::int32_t giftText = Insert("donor_list_gifts_custom" + n, "[value]", "'g" + n + "'");
    Sql("UPDATE donor_donors SET FKCustom" + n + " = " + std::to_string(donorText) + " WHERE id = " + std::to_string(ada));
    Sql("UPDATE donor_gifts SET FKcustom" + n + " = " + std::to_string(giftText) + " WHERE Id = " + std::to_string(bobGift));
  }
  app->core->fields = fields;
  auto job = Job(5, 0, {creditToAda});
  job->Prepare(Variant(false));
  ASSERT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
  for (const std::int32_t id : {100, 109, 110, 119}) {
    const std::string n = std::to_string(id);
    EXPECT_EQ(Item(*job, creditToAda).Info(Variant("custom-donor" + n)), "d" + n);
    EXPECT_EQ(Item(*job, creditToAda).Info(Variant("custom-donation" + n)), "g" + n);
  }
}

// Eleven list fields with plain fields before, between and after them: the first ten list fields
// and the plain fields met before the eleventh are read with one group, the rest with the
// second; every value reaches its key whichever group reads it, in the donors kind (one item per
// donor) and in the pledges kind (one item per pledge, whose three installments give one letter).
TEST_F(MergeTest, PlainFieldsAroundTheEleventhListFieldKeepTheirValues) {
  auto fields = com::MakeObject<Fields>();
  fields->Add(*fields->donor, 1, 1);
  for (std::int32_t id = 100; id <= 109; ++id) fields->Add(*fields->donor, id, 2);
  fields->Add(*fields->donor, 2, 1);
  fields->Add(*fields->donor, 110, 2);
  fields->Add(*fields->donor, 3, 1);
  fields->Add(*fields->gift, 2, 1);
  for (std::int32_t id = 100; id <= 110; ++id) {
    const std::string n = std::to_string(id);
    const std::int32_t text = Insert("donor_list_custom" + n, "[value]", "'d" + n + "'");
    Sql("UPDATE donor_donors SET FKCustom" + n + " = " + std::to_string(text) + " WHERE id = " + std::to_string(ada));
  }
  Sql("UPDATE donor_donors SET Custom1 = 'one', Custom2 = 'two', Custom3 = 'three' WHERE id = " + std::to_string(ada));
  Sql("UPDATE donor_gifts SET custom2 = 'Pledged at the gala' WHERE Id = " + std::to_string(pledge));
  app->core->fields = fields;
  const struct {
    std::int32_t contentType, item;
    std::vector<std::pair<std::string, std::string>> keys;
  } cases[] = {
      {-1, ada, {{"custom-donor1", "one"}, {"custom-donor109", "d109"}, {"custom-donor2", "two"},
                 {"custom-donor110", "d110"}, {"custom-donor3", "three"}}},
      {4, pledge, {{"custom-donor100", "d100"}, {"custom-donor2", "two"}, {"custom-donor110", "d110"},
                   {"custom-donor3", "three"}, {"custom-donation2", "Pledged at the gala"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.contentType);
    auto job = Job(c.contentType, 0, {c.item});
    job->Prepare(Variant(false));
    ASSERT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
    EXPECT_EQ(job->outputCount, 1);
    for (const auto& [key, value] : c.keys) EXPECT_EQ(Item(*job, c.item).Info(Variant(key)), value) << key;
  }
}

TEST_F(MergeTest, AnHonorariumMailingListsTheHonorariumsGiftsOnEveryItem) {
  const std::int32_t honorarium = Insert("donor_list_honorariums", "[value], title", "'Grace', 'In honour of Grace'");
  Sql("UPDATE donor_gifts SET FKhonorarium = " + std::to_string(honorarium) + " WHERE Id = " + std::to_string(bobGift));
  // Bob's payment is dated 4/1/2024 (45383); an unset date (0) bounds nothing.
  const struct {
    double from, to;
    std::size_t rows;
  } cases[] = {{0, 0, 1}, {45384.0, 0, 0}, {0, 45382.0, 0}, {0, 45383.0, 1}, {45383.0, 45383.0, 1}, {45380.0, 45382.0, 0}};
  for (const auto& c : cases) {
    auto job = Job(-1, 0, {ada, bob});
    job->sourceType = 6, job->sourceId = honorarium, job->name = "Grace's friends";
    job->selectionFromDate = com::Date{c.from};
    job->selectionToDate = com::Date{c.to};
    const std::size_t statementsBefore = app->document->statements.size();
    job->Prepare(Variant(false));
    ASSERT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
    // The bounds are joined by " And" only when both are set; each is the date's SQL literal.
    auto bound = [](const char* op, double day) {
      return std::string(" donor_gifts_payments.actualDate ") + op + " " +
             benivo::modCommon::VToSQL(Variant(com::Date{day}), benivo::icDATE);
    };
    const std::string condition = (c.from != 0 ? bound(">=", c.from) : "") + (c.from != 0 && c.to != 0 ? " And" : "") +
                                  (c.to != 0 ? bound("<=", c.to) : "");
    const auto& statements = app->document->statements;
    const auto query = std::find_if(statements.begin() + static_cast<std::ptrdiff_t>(statementsBefore), statements.end(),
                                    [](const std::string& sql) { return sql.find("donor_gifts.FKhonorarium = ") != std::string::npos; });
    ASSERT_NE(query, statements.end());
    if (!condition.empty()) EXPECT_NE(query->find(condition), std::string::npos) << *query;
    if (c.from == 0) EXPECT_EQ(query->find("donor_gifts_payments.actualDate >= "), std::string::npos) << *query;
    if (c.to == 0) EXPECT_EQ(query->find("donor_gifts_payments.actualDate <= "), std::string::npos) << *query;
    if (c.from == 0 || c.to == 0) EXPECT_EQ(query->find(" And donor_gifts_payments.actualDate"), std::string::npos) << *query;
    for (std::int32_t donor : {ada, bob}) {
      benivo::ListItem& item = Item(*job, donor);
      EXPECT_EQ(item.Info(Variant("Honorarium")), "Grace's friends");
      std::string table = item.Info(Variant("PaymentTable"));
      if (c.rows == 0) {
        EXPECT_EQ(table, "");
        continue;
      }
      // 32 fields split at "::"; on the server each is followed by "::", which leaves an empty
      // 33rd piece, and on the embedded database a "::" after the last field would make one.
      if (kServer) {
        ASSERT_TRUE(table.ends_with("::")) << table;
        table.resize(table.size() - 2);
      }
      const std::vector<std::string> fields = Split(table, "::");
      ASSERT_EQ(fields.size(), 32u) << table;
      EXPECT_EQ(fields[0], std::to_string(bobPayment));
      EXPECT_EQ(fields[2], "50");
      EXPECT_EQ(fields[9], "Bob Stone");
    }
  }
}

// Three payments in honour of one honorarium make three rows joined by exactly two "##", oldest
// first, each of 32 fields also where the giver has no second address line, and turn the message
// loop once each. A donors mailing of any other source traces no honorarium step, reads no
// payment of it and leaves the table and the name empty.
TEST_F(MergeTest, AnHonorariumsPaymentsAreRowsOfItsTableOldestFirst) {
  const std::int32_t honorarium = Insert("donor_list_honorariums", "[value], title", "'Grace', 'In honour of Grace'");
  Sql("UPDATE donor_gifts SET FKhonorarium = " + std::to_string(honorarium) + " WHERE Id IN (" + std::to_string(gift) +
      ", " + std::to_string(bobGift) + ")");
  const std::int32_t earliest = Payment(bobGift, "30", Date("2024-02-01"), "30", Date("2024-02-01"), "30");
  struct Case {
    std::int32_t sourceType;
    std::vector<std::int32_t> rows;
  } cases[] = {{6, {earliest, payment, bobPayment}}, {1, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sourceType);
    auto job = Job(-1, 0, {ada, bob});
    job->sourceType = c.sourceType, job->sourceId = honorarium, job->name = "Grace's friends";
    app->shell->traces.clear();
    // The statements read before each turn of the message loop: the honorarium's payments turn
    // it once each, right after their query and before the next statement.
    // The last trace line at each turn: the walk runs under the honorarium's own line, before
    // the donor steps are traced.
    std::vector<std::size_t> turns;
    std::vector<std::string> tracedAt;
    app->shell->onDoEvents = [&] {
      turns.push_back(app->document->statements.size());
      tracedAt.push_back(app->shell->traces.empty() ? "" : app->shell->traces.back().message);
    };
    const std::size_t statementsBefore = app->document->statements.size();
    job->Prepare(Variant(false));
    app->shell->onDoEvents = nullptr;
    ASSERT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
    const auto& statements = app->document->statements;
    const auto query = std::find_if(statements.begin() + static_cast<std::ptrdiff_t>(statementsBefore), statements.end(),
                                    [](const std::string& sql) { return sql.find("donor_gifts.FKhonorarium = ") != std::string::npos; });
    EXPECT_EQ(query != statements.end(), !c.rows.empty());
    if (query != statements.end()) {
      const std::size_t afterQuery = static_cast<std::size_t>(query - statements.begin()) + 1;
      // Opening the query may turn the loop itself; the walk adds one turn per payment.
      std::ptrdiff_t opening = 0;
      app->shell->onDoEvents = [&] { ++opening; };
      com::MakeObject<mailing::MailingManage>()->GetHonorariumDonations(honorarium, false);
      app->shell->onDoEvents = nullptr;
      EXPECT_EQ(std::count(turns.begin(), turns.end(), afterQuery), opening + static_cast<std::ptrdiff_t>(c.rows.size()));
      for (std::size_t i = 0; i < turns.size(); ++i)
        if (turns[i] == afterQuery) EXPECT_EQ(tracedAt[i], "Prepare donors mailing - Honorarium");
    }
    const bool traced = std::any_of(app->shell->traces.begin(), app->shell->traces.end(), [](const auto& t) {
      return t.message == "Prepare donors mailing - Honorarium";
    });
    EXPECT_EQ(traced, !c.rows.empty());
    benivo::ListItem& item = Item(*job, ada);
    EXPECT_EQ(item.Info(Variant("Honorarium")), c.rows.empty() ? "" : "Grace's friends");
    const std::string table = item.Info(Variant("PaymentTable"));
    if (c.rows.empty()) {
      EXPECT_EQ(table, "");
      continue;
    }
    const std::vector<std::string> rows = Split(table, "##");
    ASSERT_EQ(rows.size(), c.rows.size()) << table;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      std::string row = rows[i];
      // The server's row ends with "::" after its last field too.
      if (kServer && row.ends_with("::")) row.resize(row.size() - 2);
      const std::vector<std::string> fields = Split(row, "::");
      ASSERT_EQ(fields.size(), 32u) << row;
      EXPECT_EQ(fields[0], std::to_string(c.rows[i]));
      if (c.rows[i] == payment) {
        EXPECT_NE(fields[11].find("12 Lane"), std::string::npos) << fields[11];
        EXPECT_NE(fields[11].find("Bath"), std::string::npos) << fields[11];
      }
    }
  }
}

// A user who may not see gifts prepares a donors mailing without a gift figure: every giving
// aggregate and the honorarium's payments are empty, the rest of the item as it was.
TEST_F(MergeTest, AUserWhoMayNotSeeGiftsGetsNoGiftFigure) {
  const std::int32_t honorarium = Insert("donor_list_honorariums", "[value], title", "'Grace', 'In honour of Grace'");
  Sql("UPDATE donor_gifts SET FKhonorarium = " + std::to_string(honorarium) + " WHERE Id = " + std::to_string(bobGift));
  auto prepare = [&] {
    auto job = Job(-1, 0, {ada, bob});
    job->sourceType = 6, job->sourceId = honorarium, job->name = "Grace's friends";
    job->Prepare(Variant(false));
    EXPECT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
    return job;
  };
  auto shown = prepare();
  EXPECT_NE(Item(*shown, bob).Info(Variant("DonationTotalSum")), "");
  EXPECT_NE(Item(*shown, bob).Info(Variant("PaymentTable")), "");
  app->security->allowAll = false;
  app->security->allowed = {"donors/view", "donors/edit"};
  auto withheld = prepare();
  EXPECT_TRUE(app->security->asked.count("donations/view"));
  int aggregates = 0;
  for (std::int32_t donor : {ada, bob}) {
    SCOPED_TRACE(donor);
    benivo::ListItem& item = Item(*withheld, donor);
    for (const MergeKey* k : KeysOf(Kind::Donors)) {
      const std::string value = item.Info(Variant(std::string(k->key)));
      if (k->block == Block::Aggregates) {
        EXPECT_EQ(value, "") << k->key;
        ++aggregates;
      } else if (k->key != "PaymentTable") {
        EXPECT_EQ(value, Item(*shown, donor).Info(Variant(std::string(k->key)))) << k->key;
      }
    }
    EXPECT_EQ(item.Info(Variant("PaymentTable")), "");
    EXPECT_EQ(item.Info(Variant("Honorarium")), "Grace's friends");
  }
  EXPECT_EQ(aggregates, 84);
}

#ifndef BV_MERGE_PG
// The aggregates folded in one pass give what the per-donor fragments of the Jet statements give
// (tests/data/aggregates-jet.sql, each run over every donor): a value of a fragment's row, and
// for a donor the fragment has no row for (Bob has no overdue installment) the empty text in
// every column of it, as a Null of the outer join merges. Ada has three credits on one payment,
// one without an amount: her first soft credit is the least amount on the first payment, her last
// the largest, the one without an amount being neither (it counts as a row, not in the count).
// Ada credits Bob more than her first installment and 10 of her gift's payment, both kept out of her
// overall giving: the installment is still her first payment, but her first overall gift is the
// second installment, and the payment counts in overall giving as 90.
TEST_F(MergeTest, FoldedAggregatesAgreeWithTheJetFragments) {
  Insert("donor_gifts_payments_credits", "FKPayment, CreditDonorId, CreditAmount",
         std::to_string(bobPayment) + ", " + std::to_string(ada) + ", 5");
  Insert("donor_gifts_payments_credits", "FKPayment, CreditDonorId, CreditAmount",
         std::to_string(bobPayment) + ", " + std::to_string(ada) + ", Null");
  Insert("donor_gifts_payments_credits", "FKPayment, CreditDonorId, CreditAmount, ExcludeFromDonationDonorOverallGiving",
         std::to_string(installments[0]) + ", " + std::to_string(bob) + ", 120, " + True());
  Sql("UPDATE donor_gifts_payments_credits SET ExcludeFromDonationDonorOverallGiving = " + True() + " WHERE Id = " +
      std::to_string(creditToBob));
  auto job = Job(-1, 0, {ada, bob});
  job->Prepare(Variant(false));
  ASSERT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
  std::istringstream fragments(ReadFile(DataFile("aggregates-jet.sql")));
  std::string line;
  int compared = 0, absent = 0;
  while (std::getline(fragments, line)) {
    const std::string alias = line.substr(0, line.find('\t'));
    std::string fragment = line.substr(line.find('\t') + 1);
    while (fragment.find("{TEMPTABLE}") != std::string::npos)
      fragment.replace(fragment.find("{TEMPTABLE}"), 11, "(SELECT id AS DonorId FROM donor_donors)");
    const std::string donorColumn = alias == "overdueinfo" ? "donorOverdueDonorId" : "DonorId";
    Variant cursor, lock, location;
    auto rows = app->document->real->GetDataSet("SELECT * FROM " + fragment, cursor, lock, location);
    const Variant fields = com::Get(Variant(rows), "Fields");
    const std::int32_t n = com::Get(fields, "Count").ToInt32();
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < n; ++i) {
      const std::string name = com::Get(com::Call(fields, "Item", i), "Name").ToString();
      if (name != "DonorId" && name != donorColumn && name != "MinPaymentId") names.push_back(name);
    }
    std::set<std::int32_t> withRow;
    while (!com::Get(Variant(rows), "EOF").ToBool()) {
      const std::int32_t donor = com::Get(com::Call(fields, "Item", std::string(donorColumn)), "Value").ToInt32();
      withRow.insert(donor);
      for (const std::string& name : names) {
        const Variant value = com::Get(com::Call(fields, "Item", name), "Value");
        const std::string merged = Item(*job, donor).Info(Variant(name));
        SCOPED_TRACE(alias + "." + name + " of donor " + std::to_string(donor));
        if (value.IsNull()) {
          EXPECT_EQ(merged, "");
        } else if (com::Get(com::Call(fields, "Item", name), "Type").ToInt32() == 7) {  // a date
          EXPECT_EQ(merged, value.ToString());
        } else {
          EXPECT_DOUBLE_EQ(Variant(merged).ToDouble(), value.ToDouble()) << merged;
        }
        ++compared;
      }
      com::Call(Variant(rows), "MoveNext");
    }
    for (std::int32_t donor : {ada, bob}) {
      if (withRow.count(donor) != 0) continue;
      for (const std::string& name : names) {
        EXPECT_EQ(Item(*job, donor).Info(Variant(name)), "") << alias << "." << name << " of donor " << donor;
        ++absent;
      }
    }
  }
  EXPECT_GE(compared, 20);
  EXPECT_GE(absent, 2);
  EXPECT_EQ(Item(*job, ada).Info(Variant("FirstSoftCreditAmountAll")), "5");
  EXPECT_EQ(Item(*job, ada).Info(Variant("LastSoftCreditAmountAll")), "20");
  EXPECT_EQ(Item(*job, ada).Info(Variant("FirstPaymentDateAll")), "1/12/2024");
  EXPECT_EQ(Item(*job, ada).Info(Variant("FirstOverallDateAll")), "2/11/2024");
  EXPECT_EQ(Item(*job, ada).Info(Variant("OverallTotalSum")), "215");
}
#endif

// The calendar years run from January 1 to the last second of December 31: a payment late on the
// last day of a year counts in that year, one on the first day of the next in the next.
// A donor's coded columns read as their texts; a code without one reads empty, and a yes/no flag
// is "No" only for 0.
TEST_F(MergeTest, ADonorsCodesReadAsTheirTexts) {
  Sql("UPDATE donor_donors SET profile = 2, entitytype = 1, doNotCall = 3, doNotEmail = 1, doNotSolicit = 2, anonymous = 2, "
      "acceptsmatch = 0, receiptgifts = 1 WHERE id = " + std::to_string(bob));
  auto job = Job(-1, 0, {ada, bob});
  job->Prepare(Variant(false));
  ASSERT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
  ExpectKeys(*job, {{ada, "profiledescription", "No Profile"},
                    {bob, "profiledescription", ""},
                    {ada, "entitytypedescription", "Donor"},
                    {bob, "entitytypedescription", "Donor Affiliate"},
                    {bob, "donotcalldescription", ""},
                    {bob, "donotemaildescription", "Email Welcome"},
                    {bob, "donotsolicitdescription", "Do Not Solicit"},
                    {ada, "donotmaildescription", "Do Not Mail"},
                    {bob, "anonymousyesno", "Yes"},
                    {bob, "acceptsmatchyesno", "No"},
                    {bob, "receiptgiftsyesno", "Yes"}});
}

// A donors mailing gives no letter to a donor marked deleted; a donor whose only giving is soft
// credits has them as the first and last of his overall giving.
TEST_F(MergeTest, ADeletedDonorGetsNoLetterAndCreditsAloneAreTheOverallGiving) {
  const std::int32_t cy = InsertDonor({{"display", "'Cy Young'"}, {"profile", "0"}, {"entitytype", "0"}});
  const std::int32_t later = Payment(bobGift, "40", Date("2024-06-01"), "40", Date("2024-06-01"), "40");
  Insert("donor_gifts_payments_credits", "FKPayment, CreditDonorId, CreditAmount", std::to_string(bobPayment) + ", " + std::to_string(cy) + ", 5");
  Insert("donor_gifts_payments_credits", "FKPayment, CreditDonorId, CreditAmount", std::to_string(later) + ", " + std::to_string(cy) + ", 8");
  Sql("UPDATE donor_donors SET deleted = " + True() + " WHERE id = " + std::to_string(bob));
  auto job = Job(-1, 0, {ada, bob, cy});
  job->Prepare(Variant(false));
  ASSERT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
  EXPECT_EQ(job->outputCount, 2);
  EXPECT_FALSE(Item(*job, bob).Visible());
  EXPECT_TRUE(Item(*job, cy).Visible());
  ExpectKeys(*job, {{cy, "FirstOverallDateAll", "4/1/2024"},
                    {cy, "FirstOverallAmountAll", "5"},
                    {cy, "LastOverallDateAll", "6/1/2024"},
                    {cy, "LastOverallAmountAll", "8"},
                    {cy, "OverallTotalSum", "13"},
                    {cy, "FirstPaymentDateAll", ""}});
}

// A payment whose credits passed on from overall giving have no amount (their sum is Null) stays
// out of the donor's overall giving and of its first gift; once one of them has an amount, the
// payment counts net of it. Its own giving figures count it either way.
TEST_F(MergeTest, CreditsPassedOnWithoutAnAmountKeepTheirPaymentOutOfOverallGiving) {
  const struct {
    const char* creditAmount;  // one more credit of Ada's first installment passed on to Bob
    const char *overallSum, *overallCount, *firstDate, *firstAmount;
  } steps[] = {
      {"Null", "220", "3", "2/11/2024", "100"},  // the installment of 1/12 is left out
      {"30", "290", "4", "1/12/2024", "70"},     // now 100 net of 30
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.creditAmount);
    Insert("donor_gifts_payments_credits", "FKPayment, CreditDonorId, CreditAmount, ExcludeFromDonationDonorOverallGiving",
           std::to_string(installments[0]) + ", " + std::to_string(bob) + ", " + step.creditAmount + ", " + True());
    auto job = Job(-1, 0, {ada});
    job->Prepare(Variant(false));
    ASSERT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
    ExpectKeys(*job, {{ada, "OverallTotalSum", step.overallSum},
                      {ada, "OverallTotalCount", step.overallCount},
                      {ada, "FirstOverallDateAll", step.firstDate},
                      {ada, "FirstOverallAmountAll", step.firstAmount},
                      {ada, "DonationTotalSum", "300"},
                      {ada, "FirstPaymentDateAll", "1/12/2024"}});
  }
}

// A payment whose gift names a donor that has no row gets no letter, in both donation kinds; a
// flag column that is Null reads "Yes" (only 0 is "No"), a 0 reads "No".
TEST_F(MergeTest, APaymentWithoutItsDonorGetsNoLetterAndANullFlagReadsYes) {
  const std::int32_t orphanGift = Gift(999999, false, false, campaign, "Orphan");
  const std::int32_t orphan = Payment(orphanGift, "10", Date("2024-05-01"), "10", Date("2024-05-01"), "10");
  // The server's column takes no Null: there a set flag stands for it.
  Sql(std::string("UPDATE donor_gifts SET directed = ") + (kServer ? "1" : "NULL") + ", anonymous = 0 WHERE id = " +
      std::to_string(bobGift));
  for (std::int32_t consolidation : {0, 2}) {
    SCOPED_TRACE(consolidation);
    auto job = Job(2, consolidation, {bobPayment, orphan});
    job->Prepare(Variant(false));
    ASSERT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
    EXPECT_FALSE(Item(*job, orphan).Visible());
    EXPECT_EQ(job->outputCount, 1);
    EXPECT_EQ(Item(*job, bobPayment).Info(Variant("directedYesNo")), "Yes");
    EXPECT_EQ(Item(*job, bobPayment).Info(Variant("donationanonymousYesNo")), "No");
  }
}

TEST_F(MergeTest, ACalendarYearEndsWithItsLastSecond) {
  const int year = com::PartsFromDate(com::Now()).year;
  auto on = [&](int y, const char* rest) { return Date((std::to_string(y) + rest).c_str()); };
  Payment(bobGift, "7", on(year, "-12-31"), "7", on(year, "-12-31 23:59:59"), "7");
  Payment(bobGift, "11", on(year + 1, "-01-01"), "11", on(year + 1, "-01-01 00:00:00"), "11");
  Payment(bobGift, "13", on(year - 1, "-12-31"), "13", on(year - 1, "-12-31 23:59:59"), "13");
  Payment(bobGift, "17", on(year, "-01-01"), "17", on(year, "-01-01 00:00:00"), "17");
  auto job = Job(-1, 0, {bob});
  job->Prepare(Variant(false));
  ASSERT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
  const std::map<std::string, std::string> expected = {{"DonationCurrYearSum", "24"},  {"DonationCurrYearCount", "2"},
                                                       {"DonationCurrYearMax", "17"},  {"DonationLastYearSum", "13"},
                                                       {"DonationLastYearCount", "1"}, {"DonationTotalSum", "98"}};
  for (const auto& [key, value] : expected) EXPECT_EQ(Item(*job, bob).Info(Variant(key)), value) << key;
}

// Each merge row writes its step's trace line and then lets the window handle its messages,
// once per row.
TEST_F(MergeTest, EachMergeRowTracesItsStepThenTurnsTheMessageLoop) {
  const struct {
    std::int32_t contentType;
    std::vector<std::int32_t> ids;
    const char* step;
  } cases[] = {{-1, {ada, bob}, "Prepare donors mailing - Replace mailing fields"},
               {4, {pledge}, "Prepare pledges mailing - Replace mailing fields"}};
  for (const auto& c : cases) {
    app->shell->traces.clear();
    std::vector<std::size_t> turns, statements;  // the traces and statements before each turn
    app->shell->onDoEvents = [&] {
      turns.push_back(app->shell->traces.size());
      statements.push_back(app->document->statements.size());
    };
    auto job = Job(c.contentType, 0, c.ids);
    job->Prepare(Variant(false));
    app->shell->onDoEvents = nullptr;
    ASSERT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
    std::vector<std::size_t> rows;
    for (std::size_t i = 0; i < app->shell->traces.size(); ++i)
      if (app->shell->traces[i].message == c.step) rows.push_back(i + 1);
    ASSERT_EQ(rows.size(), c.ids.size()) << c.step;
    for (std::size_t at : rows) EXPECT_EQ(std::count(turns.begin(), turns.end(), at), 1) << c.step << " at " << at;
    // The recipients' step turns it once for every item, after its own trace line and before
    // its first statement (the statements themselves may turn it too).
    const auto recipients = std::find_if(app->shell->traces.begin(), app->shell->traces.end(),
                                         [](const auto& t) { return t.message.ends_with(" - Insert recipients"); });
    ASSERT_NE(recipients, app->shell->traces.end());
    const std::size_t after = static_cast<std::size_t>(recipients - app->shell->traces.begin()) + 1;
    const auto first = std::find(turns.begin(), turns.end(), after);
    ASSERT_NE(first, turns.end());
    const std::size_t before = statements[static_cast<std::size_t>(first - turns.begin())];
    std::size_t walk = 0;
    for (std::size_t i = 0; i < turns.size(); ++i) walk += turns[i] == after && statements[i] == before ? 1 : 0;
    EXPECT_EQ(walk, c.ids.size()) << c.step;
  }
}

TEST_F(MergeTest, APrepareWhileOneRunsIsRefused) {
  auto job = Job(2, 0, {payment});
  auto second = Job(2, 0, {bobPayment});
  app->shell->onDoEvents = [&] { second->Prepare(Variant(false)); };
  job->Prepare(Variant(false));
  app->shell->onDoEvents = nullptr;
  EXPECT_TRUE(job->Prepared());
  EXPECT_FALSE(second->Prepared());
  second->Prepare(Variant(false));
  EXPECT_TRUE(second->Prepared());
}

// Recipients that are all switched off still make a run, in every kind: no row is merged, no
// key is set, every item is hidden, both counts are 0 and the job is prepared.
TEST_F(MergeTest, AJobWhoseRecipientsAreAllOffIsPreparedWithNoRows) {
  const struct {
    std::int32_t contentType;
    std::vector<std::int32_t> ids;
    const char* key;
  } cases[] = {{-1, {ada, bob}, "donorid"}, {4, {pledge}, "giftid"}, {2, {payment, bobPayment}, "paymentid"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.contentType);
    auto job = Job(c.contentType, 0, c.ids);
    std::vector<benivo::ListItem*> items;
    com::ForEach(job->Items(), [&](const Variant& v) {
      auto* item = dynamic_cast<benivo::ListItem*>(v.RawDispatch());
      item->SetActive(false);
      item->SetVisible(true);
      items.push_back(item);
    });
    job->outputCount = job->activeCount = 9;
    job->Prepare(Variant(false));
    EXPECT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
    EXPECT_EQ(job->outputCount, 0);
    EXPECT_EQ(job->activeCount, 0);
    for (const benivo::ListItem* item : items) {
      EXPECT_FALSE(item->Visible());
      EXPECT_FALSE(item->HasInfo(c.key));
    }
  }
}

// The recipient table holds one row per active item, in the items' order: an item listed twice
// gives two rows, an inactive one none, and an item without a record (id 0) none on the embedded
// database (the server's table takes its 0, which joins no record): it gets no letter. Every item
// starts the run hidden.
TEST_F(MergeTest, TheRecipientTableHoldsOneRowPerActiveItem) {
  auto job = com::MakeObject<mailing::MailingProcess>();
  job->contentType = -1, job->functionType = 2;
  auto items = com::MakeObject<benivo::ListItems>();
  const struct {
    std::int32_t key, id;
    bool active;
  } given[] = {{1, ada, true}, {2, bob, false}, {3, ada, true}, {4, 0, true}};
  std::vector<benivo::ListItem*> made;
  for (const auto& g : given) {
    auto item = com::MakeObject<benivo::ListItem>();
    item->SetFKEntityId(g.id);
    item->SetActive(g.active);
    item->SetVisible(true);
    Variant key(g.key), sort(false);
    items->Add(Variant(item), key, sort);
    made.push_back(item.get());
  }
  job->SetItems(Variant(items));
  // The table is read while the run holds it, at each turn of the message loop after its index.
  const std::size_t before = app->document->statements.size();
  std::string table;
  std::int32_t rows = -1, adas = -1, bobs = -1, zeros = -1;
  bool reading = false;
  app->shell->onDoEvents = [&] {
    const auto& statements = app->document->statements;
    for (std::size_t i = before; i < statements.size() && table.empty(); ++i)
      if (statements[i].find("CREATE INDEX idx_id ON ") != std::string::npos)
        table = statements[i].substr(statements[i].find(" ON ") + 4, statements[i].rfind(" (") - statements[i].find(" ON ") - 4);
    if (table.empty() || reading) return;
    reading = true;  // the reads below turn the message loop themselves
    rows = Scalar("SELECT COUNT(*) FROM " + table).ToInt32();
    adas = Scalar("SELECT COUNT(*) FROM " + table + " WHERE Id = " + std::to_string(ada)).ToInt32();
    bobs = Scalar("SELECT COUNT(*) FROM " + table + " WHERE Id = " + std::to_string(bob)).ToInt32();
    zeros = Scalar("SELECT COUNT(*) FROM " + table + " WHERE Id = 0").ToInt32();
  };
  job->Prepare(Variant(false));
  app->shell->onDoEvents = nullptr;
  ASSERT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
  ASSERT_FALSE(table.empty());
  EXPECT_EQ(rows, kServer ? 3 : 2);
  EXPECT_EQ(adas, 2);
  EXPECT_EQ(bobs, 0);
  EXPECT_EQ(zeros, kServer ? 1 : 0);
  EXPECT_FALSE(made[1]->Visible());
  EXPECT_FALSE(made[3]->Visible());
  EXPECT_FALSE(made[3]->HasInfo("donorid"));
}

// The recipients' statements skip a failure: a failing index or block of inserts still gives
// every recipient its letter (a block that fails goes in id by id), and a recipient whose own
// insert fails stays hidden while the run is prepared.
TEST_F(MergeTest, TheRecipientsStatementsSkipAFailureAndTheRunGoesOn) {
  const std::string insert = "INSERT INTO [tempDelete";
  const struct {
    const char* name;
    std::string failOn;
    std::vector<std::int32_t> recipients;
    std::vector<bool> visible;
  } cases[] = {
      {"the index", "CREATE INDEX idx_id ON [tempDelete", {ada, bob}, {true, true}},
      {"a block of inserts", insert, {ada, bob}, {true, true}},
      {"a recipient's own insert", insert, {ada}, {false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app->document->failOn = c.failOn;
    app->document->failAt = 1;
    app->document->seen = 0;
    const std::size_t errors = app->shell->errors.size();
    auto job = Job(-1, 0, c.recipients);
    job->Prepare(Variant(false));
    app->document->failOn.clear();
    EXPECT_EQ(app->document->seen, 1 + (c.recipients.size() > 1 && c.failOn == insert ? 2 : 0));
    EXPECT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
    EXPECT_EQ(app->shell->errors.size(), errors);
    std::int32_t letters = 0;
    for (std::size_t i = 0; i < c.recipients.size(); ++i) {
      const benivo::ListItem& item = Item(*job, c.recipients[i]);
      EXPECT_EQ(item.Visible(), c.visible[i]) << c.recipients[i];
      EXPECT_EQ(item.HasInfo("donorid"), c.visible[i]) << c.recipients[i];
      letters += c.visible[i] ? 1 : 0;
    }
    EXPECT_EQ(job->outputCount, letters);
  }
}

// The recipients' ids go into their run table by one statement, however many there are: of
// 20,000 recipients (two donors at either end, the others without a record) the two get their
// letters and the others stay hidden.
TEST_F(MergeTest, TheRecipientsTableIsFilledByOneStatement) {
  std::vector<std::int32_t> ids = {ada};
  for (std::int32_t i = 1; i < 19999; ++i) ids.push_back(bob + 1000 + i);
  ids.push_back(bob);
  auto job = Job(-1, 0, ids);
  const std::size_t before = app->document->statements.size();
  job->Prepare(Variant(false));
  ASSERT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
  const auto& statements = app->document->statements;
  EXPECT_EQ(std::count_if(statements.begin() + static_cast<std::ptrdiff_t>(before), statements.end(),
                          [](const std::string& sql) { return sql.rfind("INSERT INTO [tempDelete", 0) == 0; }),
            1);
  EXPECT_EQ(job->outputCount, 2);
  for (const std::int32_t donor : {ada, bob}) {
    EXPECT_TRUE(Item(*job, donor).Visible()) << donor;
    EXPECT_TRUE(Item(*job, donor).HasInfo("donorid")) << donor;
  }
  for (const std::int32_t none : {ids[1], ids[ids.size() - 2]}) {
    EXPECT_FALSE(Item(*job, none).Visible()) << none;
    EXPECT_FALSE(Item(*job, none).HasInfo("donorid")) << none;
  }
}

// An item whose recipient has no merge row stays hidden and gets no merge field of the run; a
// Null display leaves "display" and "tempDisplay" unset.
TEST_F(MergeTest, ARecipientWithoutARowAndANullDisplayLeaveTheirFieldsUnset) {
  const std::int32_t nameless = InsertDonor({{"display", "NULL"}, {"fName", "'Cy'"}, {"profile", "0"}, {"entitytype", "0"}});
  const std::int32_t missing = nameless + 1000;
  auto job = Job(-1, 0, {nameless, missing});
  job->Prepare(Variant(false));
  ASSERT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
  const benivo::ListItem& cy = Item(*job, nameless);
  EXPECT_TRUE(cy.Visible());
  EXPECT_EQ(cy.Info(Variant("fname")), "Cy");
  EXPECT_FALSE(cy.HasInfo("display"));
  EXPECT_FALSE(cy.HasInfo("tempDisplay"));
  const benivo::ListItem& none = Item(*job, missing);
  EXPECT_FALSE(none.Visible());
  for (const MergeKey* k : KeysOf(Kind::Donors)) EXPECT_FALSE(none.HasInfo(std::string(k->key))) << k->key;
  EXPECT_EQ(none.Info(Variant("DonationFund")), "stale value");
  EXPECT_EQ(job->outputCount, 1);
}

// The values a merge row stores mark its item changed, as any value stored on an item does; an
// item without a row is left as it was.
TEST_F(MergeTest, TheItemsARowFillsAreMarkedChanged) {
  const struct {
    std::int32_t contentType, consolidation, recipient;
  } cases[] = {{-1, 0, ada}, {4, 0, pledge}, {2, 0, payment}, {2, 2, bobPayment}};
  for (const auto& c : cases) {
    const std::int32_t missing = c.recipient + 100000;
    auto job = Job(c.contentType, c.consolidation, {c.recipient, missing});
    com::ForEach(job->Items(), [](const Variant& v) { dynamic_cast<benivo::ListItem*>(v.RawDispatch())->SetIsDirty(false); });
    job->Prepare(Variant(false));
    ASSERT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
    EXPECT_TRUE(Item(*job, c.recipient).Visible()) << c.contentType;
    EXPECT_TRUE(Item(*job, c.recipient).IsDirty()) << c.contentType << "/" << c.consolidation;
    EXPECT_FALSE(Item(*job, missing).Visible()) << c.contentType;
    EXPECT_FALSE(Item(*job, missing).IsDirty()) << c.contentType << "/" << c.consolidation;
  }
}

// A job prepared again keeps its items (the mailing pages reset it when another letter is
// chosen), and its letters merge what the items hold. A column that has become Null since the
// earlier run writes the empty text over that run's value, so no letter shows what the record no
// longer holds: a company name taken away, a campaign taken off the gift, an installment paid
// since as the next one due.
TEST_F(MergeTest, APreparedAgainJobMergesNothingTheRecordNoLongerHolds) {
  const std::string adaId = std::to_string(ada);
  Sql("UPDATE donor_donors SET companyname = 'Acme' WHERE Id = " + adaId);
  const struct {
    std::int32_t contentType, recipient;
    const char* key;
    const char* earlier;
    std::string takeAway;
  } cases[] = {
      {-1, ada, "companyname", "Acme", "UPDATE donor_donors SET companyname = NULL WHERE Id = " + adaId},
      {2, payment, "DonationCampaign", "Spring", "UPDATE donor_gifts SET FKcampaign = 0 WHERE Id = " + std::to_string(gift)},
      {4, pledge, "nextPaymentDue", "3/10/2024",
       "UPDATE donor_gifts_payments SET actualAmount = 100, actualDate = " + Date("2024-03-11") +
           " WHERE Id = " + std::to_string(installments[2])},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    auto job = Job(c.contentType, 0, {c.recipient});
    job->Prepare(Variant(false));
    ASSERT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
    benivo::ListItem& letter = Item(*job, c.recipient);
    EXPECT_EQ(letter.Info(Variant(c.key)), c.earlier);
    Sql(c.takeAway);
    job->Reset();
    job->Prepare(Variant(false));
    ASSERT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
    EXPECT_TRUE(letter.Visible());
    EXPECT_EQ(letter.Info(Variant(c.key)), "");
  }
}

TEST_F(MergeTest, AnEmptyJobIsNotPreparedAndAnUnknownKindIs) {
  // An empty job reads the fiscal year and stops there: no event, nothing prepared.
  auto defaults = com::MakeObject<testing_support::Fake>("defaults");
  app->core->defaults = defaults;
  auto empty = Job(2, 0, {});
  empty->Prepare(Variant(false));
  EXPECT_FALSE(empty->Prepared());
  EXPECT_TRUE(empty->populateMailingInfo);
  EXPECT_EQ(defaults->calls, (std::vector<std::string>{"GetDefaultValueByKey(-2, fiscalmonth)",
                                                       "GetDefaultValueByKey(-2, fiscalday)"}));
  EXPECT_TRUE(loader->events.empty());
  // A content type, or a consolidation, that chooses no kind still fires "mailing-data"; it makes
  // no table, leaves its items and counts as they were and is prepared.
  const struct {
    std::int32_t contentType, consolidation;
  } unknown[] = {{2, 1}, {3, 0}};
  for (const auto& c : unknown) {
    SCOPED_TRACE(std::to_string(c.contentType) + "/" + std::to_string(c.consolidation));
    loader->events.clear();
    const std::size_t statements = app->document->statements.size();
    auto other = Job(c.contentType, c.consolidation, {payment});
    benivo::ListItem& item = Item(*other, payment);
    item.SetVisible(true);
    other->outputCount = other->activeCount = 9;
    other->Prepare(Variant(false));
    EXPECT_TRUE(other->Prepared());
    EXPECT_EQ(loader->events, std::vector<std::string>{"mailing-data"});
    EXPECT_EQ(app->document->statements.size(), statements);
    EXPECT_TRUE(item.Visible());
    EXPECT_EQ(other->outputCount, 9);
    EXPECT_EQ(other->activeCount, 9);
  }
}

// Two runs of one user, one after the other, each make their tables under names of their own:
// the same prefix and user id, another GUID, so no table of the first is the second's.
TEST_F(MergeTest, TwoRunsOfOneUserNameTheirTablesApart) {
  std::vector<std::vector<std::string>> runs;
  for (int run = 0; run < 2; ++run) {
    const std::size_t before = app->document->statements.size();
    auto job = Job(2, 0, {payment});
    job->Prepare(Variant(false));
    ASSERT_TRUE(job->Prepared()) << app->shell->lastErrorMessage;
    std::vector<std::string>& indexed = runs.emplace_back();
    for (std::size_t i = before; i < app->document->statements.size(); ++i) {
      const std::string& sql = app->document->statements[i];
      if (sql.rfind("CREATE INDEX ", 0) != 0) continue;
      const std::size_t on = sql.find(" ON ") + 4;
      indexed.push_back(sql.substr(on, sql.find(" (", on) - on));
    }
  }
  ASSERT_FALSE(runs[0].empty());
  ASSERT_EQ(runs[0].size(), runs[1].size());
  const std::string recipients = "[tempDelete" + std::to_string(app->security->currentUser->userId);
  EXPECT_EQ(runs[0].front().rfind(recipients, 0), 0u) << runs[0].front();
  EXPECT_EQ(runs[1].front().rfind(recipients, 0), 0u) << runs[1].front();
  for (const std::string& table : runs[1])
    EXPECT_EQ(std::find(runs[0].begin(), runs[0].end(), table), runs[0].end()) << table;
}

}  // namespace donors::merge::testing
