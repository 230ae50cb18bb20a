// The field handler: its commands and the default rule as a table, name parts through a name
// parser that counts its parses, funds found, created with fund 1's accounts in one step and
// served from memory afterwards, accounts and classes, membership conversions, and the
// household commands over the record's destination names.
#include <gtest/gtest.h>
#include <tuple>

#include "com/convert.h"
#include "handler_fixture.h"
#include "host/Application.h"
#include "importhandlers/DonorInfoHandler.h"
#include "importhandlers/FieldHandler.h"
#include "importhandlers/MembershipHandler.h"
#include "importhandlers/RecurringHandler.h"
#include "procedures/accessors.h"
#include "procedures/clock.h"
#include "tarvex/xField.h"

namespace bvhandler {
namespace {

using com::Variant;

// A name parser that splits at blanks (first, middles, last; "&" starts a second person) and
// counts its parses. A name holding "!" stands for files that did not load: the engine's code
// "R35", and the parts left as the last name had them; the style "ZZZ" has no pattern: "S00"
// and every part blank.
class FakeParser : public com::Object {
 public:
  static inline int parses = 0;
  std::string in, style, code, parts[13];  // Prefix First Middle Last Suffix Gender, the same 2, Company

  void DoParse() {
    ++parses;
    code = in.find('!') != std::string::npos ? "R35" : "";
    if (!code.empty()) return;
    for (auto& p : parts) p.clear();
    code = style == "ZZZ" ? "S00" : "";
    if (!code.empty()) return;
    std::vector<std::string> words[2];
    int person = 0;
    for (std::size_t start = 0; start < in.size();) {
      auto end = in.find(' ', start);
      if (end == std::string::npos) end = in.size();
      std::string w = in.substr(start, end - start);
      if (w == "&") person = 1;
      else if (!w.empty()) words[person].push_back(w);
      start = end + 1;
    }
    for (int p = 0; p < 2; ++p) {
      auto& ws = words[p];
      if (ws.empty()) continue;
      std::string* out = parts + p * 6;
      if (ws[0] == "Mr." || ws[0] == "Mrs.") out[0] = ws[0], ws.erase(ws.begin());
      if (ws.empty()) continue;
      out[1] = ws.front();
      if (ws.size() > 1) out[3] = " " + ws.back() + " ";
      for (std::size_t i = 1; i + 1 < ws.size(); ++i) out[2] += (out[2].empty() ? "" : " ") + std::string(1, ws[i][0]);
      out[5] = out[1] == "Mary" ? "F" : out[1] == "John" ? "m" : "N";
    }
  }
#define FAKE_PART(name, i) \
  std::string name() const { return parts[i]; }
  FAKE_PART(Prefix, 0) FAKE_PART(First, 1) FAKE_PART(Middle, 2) FAKE_PART(Last, 3) FAKE_PART(Suffix, 4)
  FAKE_PART(Gender, 5) FAKE_PART(Prefix2, 6) FAKE_PART(First2, 7) FAKE_PART(Middle2, 8) FAKE_PART(Last2, 9)
  FAKE_PART(Suffix2, 10) FAKE_PART(Gender2, 11) FAKE_PART(Company, 12)
#undef FAKE_PART
  const com::DispatchTable& Table() const override {
    using C = FakeParser;
    static const auto t = com::DispatchTable::Build<C>("Parse")
                              .Property("Name_In", &C::GetIn, &C::SetIn)
                              .Property("Name_Style", &C::GetStyle, &C::SetStyle)
                              .Property("Company_Check", &C::Ignored, &C::Ignore)
                              .Property("Reference_File_Path", &C::Ignored, &C::Ignore)
                              .Property("Gender_File_Path", &C::Ignored, &C::Ignore)
                              .Method("Parse", &C::DoParse)
                              .Get("Return_Code", &C::Code)
                              .Get("Prefix", &C::Prefix).Get("First", &C::First).Get("Middle", &C::Middle)
                              .Get("Last", &C::Last).Get("Suffix", &C::Suffix).Get("Gender", &C::Gender)
                              .Get("Prefix2", &C::Prefix2).Get("First2", &C::First2).Get("Middle2", &C::Middle2)
                              .Get("Last2", &C::Last2).Get("Suffix2", &C::Suffix2).Get("Gender2", &C::Gender2)
                              .Get("Company", &C::Company)
                              .Done();
    return t;
  }
  std::string GetIn() const { return in; }
  void SetIn(const std::string& v) { in = v; }
  std::string GetStyle() const { return style; }
  void SetStyle(const std::string& v) { style = v; }
  Variant Ignored() const { return {}; }
  void Ignore(const Variant&) {}
  std::string Code() const { return code; }
};

// A date literal in the dialect of the test's databases.
std::string DateLiteral(const char* usDate) {
#ifdef BV_HAS_PG
  return std::string("'") + usDate + "'";
#else
  return std::string("#") + usDate + "#";
#endif
}

class FieldHandlerTest : public HandlerTest {
 protected:
  static void SetUpTestSuite() {
    HandlerTest::SetUpTestSuite();
    static bool registered = false;
    if (!registered)
      com::ClassRegistry::Instance().RegisterClass<FakeParser>("Nomivex.Parse",
                                                               com::MakeGuid("0E7B1C30-9A42-4D6B-8F13-2C6A0E9D4B98"));
    registered = true;
  }
  void SetUp() override {
    const std::string first = "INSERT INTO Donors VALUES (1, 'John Q. Smith', 'woman', 'yes', '4111222233334444', '12', "
                              "'', NULL, 'Renewal', 'general', " + DateLiteral("3/15/2024") + ", 'Gold', NULL)";
    const std::string second = "INSERT INTO Donors VALUES (2, 'Mary Jones', 'W', 'No', '77', '7', '', NULL, 'lapsed', "
                               "'Building', " + DateLiteral("6/1/2024") + ", 'Two', 'The Ng Family')";
    Exec(in, {"CREATE TABLE Donors (ID LONG, Nm TEXT(50), Sex TEXT(10), Pref TEXT(10), Card TEXT(20), Dp TEXT(5), "
              "Blank TEXT(5), Nothing TEXT(5), Kind TEXT(20), Fund TEXT(20), Start DATETIME, Lvl TEXT(10), Hh TEXT(30))",
              first.c_str(), second.c_str()});
    Exec(out, {"CREATE TABLE donor_funds (id COUNTER PRIMARY KEY, [value] TEXT(50), [order] LONG, [default] BIT, "
               "visible BIT, FKClass LONG)",
               "INSERT INTO donor_funds ([value], [order], [default], visible, FKClass) VALUES ('General', 3, 1, 1, 4)",
               "INSERT INTO donor_funds ([value], [order], [default], visible, FKClass) VALUES ('Annex', 7, 0, 1, NULL)",
               "CREATE TABLE donor_funds_accounts (id COUNTER PRIMARY KEY, FKFund LONG, DonationType LONG, "
               "FKDebitAccount LONG, FKCreditAccount LONG, [Order] LONG)",
               "INSERT INTO donor_funds_accounts (FKFund, DonationType, FKDebitAccount, FKCreditAccount, [Order]) "
               "VALUES (1, 2, 21, 22, 2)",
               "INSERT INTO donor_funds_accounts (FKFund, DonationType, FKDebitAccount, FKCreditAccount, [Order]) "
               "VALUES (1, 1, 11, 12, 1)",
               "CREATE TABLE donor_list_gifts_payment_subtype (id LONG, [type] LONG)",
               "INSERT INTO donor_list_gifts_payment_subtype VALUES (5, 2)",
               "CREATE TABLE donor_list_membership_levels (id LONG, units LONG, duration LONG)",
               "INSERT INTO donor_list_membership_levels VALUES (1, 1, 4)",
               "INSERT INTO donor_list_membership_levels VALUES (2, 2, 2)",
               "INSERT INTO donor_list_membership_levels VALUES (3, 1, 5)",
               "INSERT INTO donor_list_membership_levels VALUES (4, 1, 3)",
               "INSERT INTO donor_list_membership_levels VALUES (5, 400000000, 2)",
               "INSERT INTO donor_list_membership_levels VALUES (6, 9000, 4)"});
    levels->Reset();
    levels->Add(1, "Gold", "7", "", "Gold");
    levels->Add(2, "Two", "8", "", "Two");
    levels->Add(3, "Life", "9", "", "Life");
    levels->Add(4, "Month", "9", "", "Month");
    levels->Add(99, "None", "9", "", "None");
    levels->Add(5, "Weeks", "9", "", "Weeks");
    levels->Add(6, "Ages", "9", "", "Ages");
    app->session->PutValue("import-membershiplevelhandler", Variant(static_cast<com::IDispatch*>(levels.get())));
    benivo::modQuorvane::SetApplication(com::ComPtr<com::IDispatch>(app.get()));
    benivo::clock::SetNowForTesting(45000.25);
    Variant node;
    handler->Init(node, 3);
  }
  void TearDown() override {
    benivo::modQuorvane::SetApplication({});
    benivo::clock::SetNowForTesting(std::nullopt);
  }
  // The handler's value for `text` (parts 3 on) on input row `row`; sParam3 is part 3 in capitals.
  Variant Of(const std::string& text, std::int32_t row = 1, const std::string& def = "", const Variant& src = Variant()) {
    const std::string p3 = com::ToUpper(SplitPart(text));
    return handler->GetValue(Context(out), src.IsEmpty() ? SourceOn(row) : src, "CUSTOM::f::DONORS::" + text, 6, 0, "f",
                             "DONORS", p3, 0, Variant(def));
  }
  static std::string SplitPart(const std::string& text) { return text.substr(0, text.find("::")); }
  static std::string Shown(const Variant& v) { return v.IsEmpty() ? "<empty>" : v.ToDisplayString(); }

  com::ComPtr<hostdouble::Application> app = com::MakeObject<hostdouble::Application>();
  com::ComPtr<cMembershipLevelHandler> levels = com::MakeObject<cMembershipLevelHandler>();
  com::ComPtr<cFieldHandler> handler = com::MakeObject<cFieldHandler>();
};

TEST_F(FieldHandlerTest, CommandsAndTheDefaultRule) {
  struct Case {
    const char* text;
    std::int32_t row;
    const char* def;
    const char* expected;
  } cases[] = {
      {"NOTHING", 1, "COMMAND::STATIC::Unknown", "Unknown"},
      {"NOTHING", 1, "", "<empty>"},
      {"NOTHING", 1, "COMMAND::AUTO", "<empty>"},
      {"BLANK", 1, "Anonymous", "Anonymous"},
      {"Friend|STATIC|", 1, "", "FRIEND"},
      {"?IGNORE?::COMMAND::STATIC::Friend", 1, "", "Friend"},
      {"NM::SEX", 1, "", "John Q. Smith woman"},  // an unknown word: composition, the word a column too
      {"NOTHING::SEX", 1, "", "woman"},
      {"BLANK::SEX", 1, "", "woman"},
      {"SEX::BLANK", 1, "", "woman "},
      {"SEX::PREFERENCE", 1, "", "<empty>"},  {"SEX::PREFERENCE", 1, "d", "d"},  // "woman" is neither
      {"PREF::PREFERENCE", 1, "", "1"}, {"PREF::PREFERENCE", 2, "", "2"}, {"BLANK::PREFERENCE", 1, "", "0"},
      {"NOTHING::PREFERENCE", 1, "d", "<empty>"},  // a Null field fails the value, no default
      {"CARD::ACCOUNTNUMBER", 1, "", "4444"},
      {"?IGNORE?::ACCOUNTNUMBER::|STATIC|cash", 1, "d", "d"},
      {"x|STATIC|::ACCOUNTNUMBER::|STATIC|on file", 1, "", "X ON FILE"},
      {"DP::FORMAT::DELIVERYPOINT", 1, "", "12"}, {"DP::FORMAT::DELIVERYPOINT", 2, "d", "d"},
      {"CARD::FORMAT::PHONE", 2, "", "77"},       {"CARD::FORMAT::OTHER", 2, "d", "d"},
      {"SEX::GENDER", 1, "", "Female"},           {"SEX::GENDER", 2, "", "Unknown"},
      {"?IGNORE?::GENDER", 1, "COMMAND::STATIC::1", "COMMAND::STATIC::1"},
      {"NM;;PARSE;;gender;;S::GENDER", 1, "", "Male"},
      {"KIND::MEMBERSHIPTYPE", 1, "", "2"},       {"KIND::MEMBERSHIPTYPE", 2, "d", "d"},
      {"PREF::CONTACTPREFERENCE", 1, "d", "d"},   {"DP::CONTACTPREFERENCE", 2, "d", "d"},
      {"NM::x::y::z::STATIC::Jr.", 1, "", "<empty>"},  // a missing column: Empty, not the default
      {"NOTHING::LEFT::a::b::COMMAND::STATIC::Jr.", 1, "", " Jr."},
      {"SEX::FORMAT::PHONE::b::c::GENDER", 1, "", "Female"},
      {"NM::FORMAT::PHONE::b::c::|static|the", 1, "", "John Q. Smith THE"},
      {"NM::FORMAT::PHONE::b::c::SEX", 1, "", "John Q. Smith John Q. Smith"},  // the field again
      {"NM::?IGNORE?::COMMAND::SEX", 1, "", "John Q. Smith woman"},  // no STATIC: the next part is read
      {"NM::?IGNORE?::COMMAND", 1, "d", "<empty>"},                  // cut short: fails, no default
      {"NM::?IGNORE?::COMMAND::STATIC", 1, "d", "<empty>"},
  };
  for (const auto& c : cases) EXPECT_EQ(Shown(Of(c.text, c.row, c.def)), c.expected) << c.text << " row " << c.row;
  // A composition of one field is that field's value, as the source holds it.
  const Variant start = Of("START::?IGNORE?");
  EXPECT_TRUE(com::IsDate(start) && !start.IsString()) << Shown(start);
  const Variant now = Of("NOTHING", 1, "COMMAND::NOW");
  EXPECT_DOUBLE_EQ(now.ToDate().days, 45000.25);
  // Outside transfer the database commands answer their placeholders.
  Variant node;
  handler->Init(node, 2);
  for (const char* text : {"FUND::FUND", "x::CLASS::donor_gifts", "x::ACCOUNT::g::p", "START::MEMBERSHIPEXPIRE::x"})
    EXPECT_EQ(Shown(Of(text)), "0") << text;
  EXPECT_EQ(Shown(Of("KIND::MEMBERSHIPTYPE", 2)), "1");
  EXPECT_EQ(Shown(Of("CARD::ACCOUNTNUMBER", 1, "d")), "d");
  EXPECT_FALSE(Of("PREF::RECEIPT").ToBool());
}

// An account number keeps the source's last four characters, whatever their width in bytes.
TEST_F(FieldHandlerTest, AccountNumberKeepsTheLastFourCharacters) {
  const std::pair<const char*, const char*> cases[] = {
      {"12", "12"}, {"N\u00BA 4711", "4711"}, {"\u20AC\u20AC\u20AC\u20AC\u20AC", "\u20AC\u20AC\u20AC\u20AC"},
      {"Konto 1\u00BD3\u00F8", "1\u00BD3\u00F8"}};
  std::int32_t id = 10;
  for (const auto& [card, expected] : cases) {
    const std::string row = "INSERT INTO Donors (ID, Card) VALUES (" + std::to_string(id) + ", '" + card + "')";
    Exec(in, {row.c_str()});
    EXPECT_EQ(Shown(Of("CARD::ACCOUNTNUMBER", id)), expected) << card;
    ++id;
  }
}

TEST_F(FieldHandlerTest, NamePartsParseEachNameOnce) {
  FakeParser::parses = 0;
  const std::pair<const char*, const char*> cases[] = {
      {"NM::PARSE::first::S", "John"},           {"NM::PARSE::last::S", "Smith"},  // trimmed
      {"NM::PARSE::middle::S", "Q."},            {"NM;;PARSE;;gender;;S", "Male"},
      {"NM::PARSE::household_salutation_formal::S", "John"},
      {"NM::PARSE::nickname::S", "<empty>"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(Shown(Of(text)), expected) << text;
  EXPECT_EQ(FakeParser::parses, 1);
  EXPECT_EQ(Shown(Of("NM::PARSE::first::S", 2)), "Mary");
  EXPECT_EQ(Shown(Of("NM::PARSE::gender::S", 2)), "Female");
  EXPECT_EQ(FakeParser::parses, 2);
  EXPECT_EQ(Shown(Of("NOTHING;;PARSE;;first;;S", 1, "d")), "d");  // a Null name parses as empty text
  // The command and the second stage take no Null name: the field fails (Empty), no default.
  EXPECT_TRUE(Of("NOTHING::PARSE::first::S", 1, "d").IsEmpty());
  // Files that did not load fail the field (Empty): the parts the engine kept are the last
  // name's ("Mary"), not this record's.
  Exec(in, {"UPDATE Donors SET Nm = 'Bad ! Name' WHERE ID = 1"});
  EXPECT_TRUE(Of("NM::PARSE::first::S", 1, "d").IsEmpty());
  // A style without a pattern blanks every part: the empty part takes the field's default.
  Exec(in, {"UPDATE Donors SET Nm = 'Ann Lee' WHERE ID = 2"});
  EXPECT_EQ(Shown(Of("NM::PARSE::first::ZZZ", 2, "d")), "d");
  EXPECT_EQ(Shown(Of("NM::PARSE::last::S", 2, "d")), "d") << "the blank parse is the name's, whatever the style";
}

// The donor-information handler reads its name elements the same way: one parse a name, the
// cache found in any letter case and for any style, static texts as written.
TEST_F(FieldHandlerTest, DonorInfoElementsShareTheOneNameParse) {
  auto donorInfo = com::MakeObject<cDonorInfoHandler>();
  Variant node;
  donorInfo->Init(node, 3);
  // The first-name line of a single donor is element 5 as it resolves.
  auto firstLine = [&](const std::string& element) {
    std::string text = "CUSTOM::donor::X::?IGNORE?::?IGNORE?::" + element;
    for (int i = 6; i <= 15; ++i) text += "::?IGNORE?";
    return Shown(donorInfo->GetValue(Context(out), SourceOn(1), text + "::FIRSTNAME::1::0::0", 6, 0, "donor", "X", "", 0,
                                     Variant("d")));
  };
  FakeParser::parses = 0;
  const std::pair<const char*, const char*> cases[] = {
      {"NM;;PARSE;;first;;S", "John"},     {"NM;;PARSE;;last;;S", "Smith"},  // the blanks around it removed
      {"NM;;PARSE;;middle;;S", "Q."},      {"NM;;PARSE;;GENDER;;S", "Male"},  // the parser's code "m"
      {"NM;;PARSE;;nickname;;S", "d"},     {"|STATIC|Friend", "Friend"},
      {"Dear |STATIC|Friend", "Dear Friend"}, {"Nothing", "d"},             // a Null column reads as ""
      {"|static|Friend", "<empty>"},       // a column name, and no such column
  };
  for (const auto& [element, expected] : cases) EXPECT_EQ(firstLine(element), expected) << element;
  EXPECT_EQ(FakeParser::parses, 1);
  Exec(in, {"UPDATE Donors SET Nm = 'JOHN Q. SMITH' WHERE ID = 1"});
  EXPECT_EQ(firstLine("NM;;PARSE;;first;;OTHER"), "John");  // the earlier parse
  EXPECT_EQ(FakeParser::parses, 1);
  Exec(in, {"UPDATE Donors SET Nm = 'Ann Lee' WHERE ID = 1"});
  EXPECT_EQ(firstLine("NM;;PARSE;;gender;;S"), "d");  // a code other than M, F or U
  EXPECT_EQ(FakeParser::parses, 2);
}

TEST_F(FieldHandlerTest, FundsAreFoundOrCreatedWithFundOnesAccounts) {
  std::vector<std::string> log;
  LogStatementsForTesting(&log);
  EXPECT_EQ(Of("FUND::FUND", 1).ToInt32(), 1);  // "general": another letter case
  const std::int32_t id = Of("FUND::FUND", 2).ToInt32();
  EXPECT_EQ(Of("FUND::FUND", 2).ToInt32(), id);
  LogStatementsForTesting(nullptr);
  EXPECT_EQ(id, 3);
#ifdef BV_HAS_PG
  const std::string yes = "1";
#else
  const std::string yes = "-1";
#endif
  EXPECT_EQ(log, (std::vector<std::string>{
                     "SELECT MIN([id]) As id,[value] FROM donor_funds WHERE [id] <> 1000 GROUP BY [value]",
                     "SELECT MAX([order]) FROM donor_funds",
                     "INSERT INTO donor_funds ([value], [order], [default], [visible], [FKClass]) VALUES ('Building', 8, "
                     "0, " + yes + ", 0)",
                     "SELECT @@IDENTITY",
                     "INSERT INTO donor_funds_accounts (FKFund, DonationType, FKDebitAccount, FKCreditAccount, [Order]) "
                     "SELECT 3, DonationType, FKDebitAccount, FKCreditAccount, [Order] FROM donor_funds_accounts WHERE "
                     "FKFund = 1 ORDER BY [Order]"}));
  EXPECT_EQ(Rows(out, "SELECT [value], [order], [default], visible, FKClass FROM donor_funds WHERE id = 3"),
            std::vector<std::string>{"Building|8|0|1|0"});
  EXPECT_EQ(Rows(out, "SELECT DonationType, FKDebitAccount, FKCreditAccount, [Order] FROM donor_funds_accounts "
                      "WHERE FKFund = 3 ORDER BY [Order]"),
            (std::vector<std::string>{"1|11|12|1", "2|21|22|2"}));
  // The same name again, and blank names, cost no database access at all.
  Exec(out, {"DROP TABLE donor_funds"});
  EXPECT_EQ(Of("FUND::FUND", 2).ToInt32(), id);
  EXPECT_EQ(Shown(Of("BLANK::FUND", 1, "7")), "7");
  EXPECT_EQ(Shown(Of("?IGNORE?::FUND", 1, "7")), "7");
}

// The fund with id 1000 is never matched by name: a record naming it makes a fund of its own,
// which the next record then finds.
TEST_F(FieldHandlerTest, AFundNamedOnlyByFundThousandIsCreatedAnew) {
  Exec(out, {"INSERT INTO donor_funds (id, [value], [order], [default], visible, FKClass) VALUES (1000, 'Reserve', 9, 0, 1, 0)"});
  const Variant src = SourceOn(1);
  const std::int32_t id = Of("|STATIC|Reserve::FUND", 1, "", src).ToInt32();
  EXPECT_NE(id, 1000);
  EXPECT_EQ(Of("|STATIC|reserve::FUND", 1, "", src).ToInt32(), id);
  EXPECT_EQ(Rows(out, "SELECT id, [order] FROM donor_funds WHERE [value] = 'Reserve' ORDER BY [order]"),
            (std::vector<std::string>{"1000|9", std::to_string(id) + "|10"}));
}

TEST_F(FieldHandlerTest, AFundWhoseAccountsCannotBeCopiedIsNotCreated) {
  Exec(out, {"DROP TABLE donor_funds_accounts"});
  EXPECT_TRUE(Of("FUND::FUND", 2).IsEmpty());
  EXPECT_EQ(Rows(out, "SELECT COUNT(*) FROM donor_funds"), std::vector<std::string>{"2"});
}

// A new fund's order is the largest one plus 1, as a 16-bit number: a table without funds (a
// Null largest order) and a largest order of 32767 fail the value and insert nothing.
TEST_F(FieldHandlerTest, ANewFundsOrderMustBeASixteenBitNumber) {
  const struct {
    const char* setup;
    std::size_t funds;
  } cases[] = {{"UPDATE donor_funds SET [order] = 32767 WHERE [order] = 7", 2}, {"DELETE FROM donor_funds", 0}};
  for (const auto& c : cases) {
    Exec(out, {c.setup});
    EXPECT_TRUE(Of("FUND::FUND", 2).IsEmpty()) << c.setup;
    EXPECT_EQ(Rows(out, "SELECT COUNT(*) FROM donor_funds"), std::vector<std::string>{std::to_string(c.funds)}) << c.setup;
  }
}

TEST_F(FieldHandlerTest, AccountsAndClassesOfTheRecordsFund) {
  Variant src = SourceOn(1);
  auto add = [&](const char* name, const char* field, const Variant& value, bool hasRecord) {
    auto table = com::MakeObject<tarvex::xTable>();
    auto f = com::MakeObject<tarvex::xField>();
    f->Name = field;
    f->Value = value;
    table->cFields.Add(f, field);
    table->HasRecord = hasRecord;
    source->DestTables.Add(table, name);
  };
  add("gift", "FKFund", Variant(std::int32_t{2}), true);
  add("pay", "paymentType", Variant(std::int32_t{5}), true);
  add("nogift", "FKFund", Variant(std::int32_t{2}), false);
  add("nopay", "paymentType", Variant(std::int32_t{5}), false);
  add("untyped", "paymentType", Variant(std::int32_t{6}), true);
  Exec(out, {"INSERT INTO donor_list_gifts_payment_subtype VALUES (6, NULL)"});
  EXPECT_EQ(Of("|STATIC|Building::FUND", 1, "", src).ToInt32(), 3);  // with a copy of fund 1's accounts
  struct Case {
    const char* text;
    const char* def;
    const char* expected;
  } cases[] = {
      {"x::CLASS::nogift", "", "4"},            // no gift row: fund 1
      {"x::CLASS::gift", "6", "6"},             // fund 2's class is Null
      {"credit::ACCOUNT::nogift::pay", "", "22"},  {"DEBIT::ACCOUNT::nogift::nopay", "", "11"},
      {"credit::ACCOUNT::gift::pay", "9", "9"},    {"other::ACCOUNT::nogift::pay", "", "0"},
      {"?IGNORE?::CLASS::gift", "6", "0"},
      {"credit::ACCOUNT::nogift::untyped", "9", "<empty>"},  // a subtype whose type is Null fails
  };
  for (const auto& c : cases) EXPECT_EQ(Shown(Of(c.text, 1, c.def, src)), c.expected) << c.text;
  add("gift3", "FKFund", Variant(std::int32_t{3}), true);
  EXPECT_EQ(Shown(Of("credit::ACCOUNT::gift3::pay", 1, "", src)), "22");
  EXPECT_EQ(Shown(Of("x::CLASS::gift3", 1, "", src)), "0");
  // Each look-up reads the database: a class or account changed during the import is seen.
  Exec(out, {"UPDATE donor_funds SET FKClass = 8 WHERE id = 3",
             "UPDATE donor_funds_accounts SET FKCreditAccount = 31 WHERE FKFund = 3 AND FKCreditAccount = 22"});
  EXPECT_EQ(Shown(Of("x::CLASS::gift3", 1, "", src)), "8");
  EXPECT_EQ(Shown(Of("credit::ACCOUNT::gift3::pay", 1, "", src)), "31");
}

TEST_F(FieldHandlerTest, MembershipProgramsAndExpiryDates) {
  auto date = [](int y, int m, int d) {
    com::DateParts p;
    p.year = y, p.month = m, p.day = d;
    double days = 0;
    com::DateFromParts(p, days);
    return Variant(com::Date{days}).ToDisplayString();
  };
  EXPECT_EQ(Shown(Of("x::MEMBERSHIPPROGRAM::LVL", 1)), "7");
  EXPECT_EQ(Shown(Of("NOTHING::MEMBERSHIPEXPIRE::START#LVL", 1)), date(2025, 3, 14));
  EXPECT_EQ(Shown(Of("NOTHING::MEMBERSHIPEXPIRE::START#LVL", 2)), date(2024, 6, 14));
  EXPECT_EQ(Shown(Of("NM::MEMBERSHIPEXPIRE::START#LVL", 1)), "John Q. Smith");  // its own value
  const std::string none = "UPDATE Donors SET Lvl = 'None', Start = " + DateLiteral("1/31/2024") + " WHERE ID = 2";
  Exec(in, {"UPDATE Donors SET Lvl = 'Life' WHERE ID = 1", none.c_str()});
  EXPECT_EQ(Shown(Of("NOTHING::MEMBERSHIPEXPIRE::START#LVL", 1, "d")), "d");  // no expiry: the default
  EXPECT_EQ(Shown(Of("NOTHING::MEMBERSHIPEXPIRE::START#LVL", 2, "d")), "d");  // no such level row
  Exec(in, {"UPDATE Donors SET Lvl = 'Month' WHERE ID = 2"});
  EXPECT_EQ(Shown(Of("NOTHING::MEMBERSHIPEXPIRE::START#LVL", 2)), date(2024, 2, 28));
  EXPECT_TRUE(Of("NOTHING::MEMBERSHIPEXPIRE::START", 2).IsEmpty());  // no "#"
  // A start with a time of day ends at that time: months and days alike.
  const std::string timed = "UPDATE Donors SET Start = " + DateLiteral("1/31/2024 18:30:00") + " WHERE ID = 2";
  Exec(in, {timed.c_str()});
  for (const auto& [level, y, m, d] : {std::tuple{"Month", 2024, 2, 28}, std::tuple{"Two", 2024, 2, 13}}) {
    Exec(in, {("UPDATE Donors SET Lvl = '" + std::string(level) + "' WHERE ID = 2").c_str()});
    com::DateParts p;
    p.year = y, p.month = m, p.day = d, p.hour = 18, p.minute = 30;
    double days = 0;
    com::DateFromParts(p, days);
    EXPECT_DOUBLE_EQ(Of("NOTHING::MEMBERSHIPEXPIRE::START#LVL", 2).ToDate().days, days) << level;
  }
  // Weeks beyond the 32-bit range and a length past the calendar fail the field, default or not.
  for (const char* level : {"Weeks", "Ages"}) {
    Exec(in, {("UPDATE Donors SET Lvl = '" + std::string(level) + "' WHERE ID = 2").c_str()});
    EXPECT_TRUE(Of("NOTHING::MEMBERSHIPEXPIRE::START#LVL", 2, "d").IsEmpty()) << level;
  }
}

TEST_F(FieldHandlerTest, HouseholdCommandsUseTheSourceOrTheRecordsNames) {
  EXPECT_EQ(Shown(Of("HH::HOUSEHOLD_SALUTATION_FORMAL", 2)), "The Ng Family");
  Variant src = SourceOn(1);
  auto person = [&](const char* table, const char* title, const char* first, const char* last) {
    auto t = com::MakeObject<tarvex::xTable>();
    for (auto [name, value] : {std::pair{"fName", first}, {"mName", ""}, {"lName", last}, {"title", title}, {"suffix", ""}}) {
      auto f = com::MakeObject<tarvex::xField>();
      f->Name = name;
      f->Value = Variant(std::string(value));
      t->cFields.Add(f, name);
    }
    t->HasRecord = true;
    source->DestTables.Add(t, table);
  };
  EXPECT_EQ(Shown(Of("?IGNORE?::HOUSEHOLD_SALUTATION_FORMAL", 1, "d", src)), "d");  // no names: ""
  person("donor_ext_inds", "Mr.", "John", "Smith");
  person("donor_ext_inds_spouse", "Mrs.", "Mary", "Smith");
  const std::pair<const char*, const char*> cases[] = {
      {"HOUSEHOLD_SALUTATION_FORMAL", "Mr. and Mrs. Smith"},
      {"HOUSEHOLD_SALUTATION_INFORMAL", "John and Mary"},
      {"HOUSEHOLD_ADDRESSEE_FORMAL", "Mr. and Mrs. John and Mary Smith"},
      {"HOUSEHOLD_ADDRESSEE_INFORMAL", "John and Mary Smith"},
  };
  for (const auto& [command, expected] : cases)
    EXPECT_EQ(Shown(Of(std::string("HH::") + command, 1, "", src)), expected) << command;
}

TEST_F(FieldHandlerTest, TwoDestinationsKeepTheirFunds) {
  testing_support::TempDir other;
  const std::string second = tarvex_test::NewOutput(other, "second.bds");
  Exec(second, {"CREATE TABLE donor_funds (id COUNTER PRIMARY KEY, [value] TEXT(50), [order] LONG, [default] BIT, "
                "visible BIT, FKClass LONG)",
                "INSERT INTO donor_funds ([value], [order], [default], visible, FKClass) VALUES ('Other', 1, 0, 1, 0)",
                "INSERT INTO donor_funds ([value], [order], [default], visible, FKClass) VALUES ('General', 2, 0, 1, 0)"});
  auto fund = [&](const std::string& db) {
    return handler->GetValue(Context(db), SourceOn(1), "CUSTOM::f::DONORS::FUND::FUND", 6, 0, "f", "DONORS", "FUND", 0,
                             Variant()).ToInt32();
  };
  EXPECT_EQ(fund(out), 1);
  EXPECT_EQ(fund(second), 2);
  EXPECT_EQ(fund(out), 1);
  EXPECT_EQ(PooledConnections(), 2u);  // one per destination, kept between values
  handler = nullptr;
  levels = nullptr;
  app->session->values.clear();  // the level handler the session kept
  EXPECT_EQ(PooledConnections(), 0u);  // closed with the last handler
}

TEST_F(FieldHandlerTest, TheRecurringProfileIsTheDonorsNewestOfThatName) {
  const std::string older = "INSERT INTO donor_recurring_donation_profiles (Id, FKDonorId, Name, StartDate) VALUES (5, 7, "
                            "'Monthly', " + DateLiteral("1/1/2020") + ")";
  const std::string newer = "INSERT INTO donor_recurring_donation_profiles (Id, FKDonorId, Name, StartDate) VALUES (6, 7, "
                            "'Monthly', " + DateLiteral("1/1/2023") + ")";
  Exec(out, {"CREATE TABLE donor_recurring_donation_profiles (Id LONG, FKDonorId LONG, Name TEXT(50), StartDate DATETIME)",
             older.c_str(), newer.c_str(),
             "INSERT INTO donor_recurring_donation_profiles (Id, FKDonorId, Name) VALUES (8, 9, 'Monthly')"});
  auto recurring = com::MakeObject<cRecurringHandler>();
  Variant node;
  recurring->Init(node, 3);
  auto ask = [&](std::int32_t donor, const std::string& p3, const std::string& text) {
    Variant src = SourceOn(1);
    auto table = com::MakeObject<tarvex::xTable>();
    auto f = com::MakeObject<tarvex::xField>();
    f->Name = "id";
    f->Value = Variant(donor);
    table->cFields.Add(f, "id");
    table->HasRecord = donor != 0;
    source->DestTables.Add(table, "donor_donors");
    return recurring->GetValue(Context(out), src, "CUSTOM::r::DONORS::" + p3 + "::x", 6, 0, "r", "DONORS", p3, 0,
                               Variant(text)).ToDisplayString();
  };
  EXPECT_EQ(ask(7, "|STATIC|monthly", "d"), "6");
  EXPECT_EQ(ask(7, "|STATIC|yearly", "d"), "0");
  EXPECT_EQ(ask(0, "|STATIC|monthly", "d"), "d");
  EXPECT_EQ(ask(7, "BLANK", "d"), "d");
  EXPECT_EQ(ask(7, "NOTHING", "d"), "d");  // Null
  EXPECT_EQ(ask(7, "?IGNORE?", "d"), "d");
  // A text without its fifth part reaches the importer as an error, unlike the field handler's.
  EXPECT_THROW(recurring->GetValue(Context(out), SourceOn(1), "CUSTOM::r::DONORS::NM", 6, 0, "r", "DONORS", "NM", 0,
                                   Variant("d")),
               com::ComError);
  recurring->Init(node, 2);
  EXPECT_EQ(ask(7, "|STATIC|monthly", "d"), "d");
}

}  // namespace
}  // namespace bvhandler
