// The batch updates of batch_runs.h. Every value enters through the SQL literal helper; every
// statement runs over the whole list, and a run reads rows only where the donors module's
// naming rules make the new text (one read, then the writes in a few statements of many rows).
#include "batch_runs.h"

#include <cmath>
#include <regex>
#include <vector>

#include "com/convert.h"
#include "com/error.h"
#include "com/late.h"
#include "com/safearray.h"
#include "host.h"
#include "procedures/clock.h"
#include "procedures/common.h"
#include "procedures/row_stamp.h"

namespace sievra::batch {

using benivo::modCommon::VToSQL;

std::string Number(double n) { return VToSQL(com::Variant(n), benivo::icNUMBER); }
std::string Text(const std::string& s) { return VToSQL(com::Variant(s), benivo::icSTRING); }
std::string Bool(bool b) { return VToSQL(com::Variant(b), benivo::icBOOLEAN); }
std::string NowLiteral() { return VToSQL(com::Variant(com::Date{benivo::clock::Now()}), benivo::icDATE); }

std::int32_t Count(const std::string& sql) {
  com::Variant rs = com::Call(host::Document(), "GetDataSet", sql);
  const std::int32_t n = com::Get(com::Call(com::Get(rs, "Fields"), "Item", std::int32_t{0}), "Value").ToInt32();
  com::Call(rs, "Close");
  return n;
}

std::vector<std::int32_t> Ids(const std::string& sql) {
  std::vector<std::int32_t> ids;
  com::Variant rs = com::Call(host::Document(), "GetDataSet", sql);
  while (!host::Eof(rs)) {
    ids.push_back(com::Get(com::Call(com::Get(rs, "Fields"), "Item", std::int32_t{0}), "Value").ToInt32());
    com::Call(rs, "MoveNext");
  }
  com::Call(rs, "Close");
  return ids;
}

void WriteMailingListAggregates(const std::vector<std::int32_t>& donors) {
  if (!host::IsModuleLoaded("donor")) host::Fail("BatchUpdate.Run", "The donors module is not loaded.");
  std::vector<com::Variant> items(donors.begin(), donors.end());
  com::Call(com::Get(com::Get(com::Get(host::App(), "Modules"), "donor"), "ListManage"), "WriteDonorsMailingListsAggregates",
            com::Variant(com::SafeArray::FromVector(std::move(items))));
}

namespace {

// The two dialects' ways of choosing a value in a statement.
std::string If(const std::string& condition, const std::string& then, const std::string& otherwise) {
  if (host::SqlServer()) return "CASE WHEN " + condition + " THEN " + then + " ELSE " + otherwise + " END";
  return "IIf(" + condition + ", " + then + ", " + otherwise + ")";
}
std::string OrEmpty(const std::string& value) {
  return host::SqlServer() ? "ISNULL(" + value + ", '')" : "Nz(" + value + ", '')";
}

void Left(Run& run, std::int32_t changed, const std::string& reason) {
  run.skipped = run.total - changed;
  if (run.skipped > 0) run.reason = reason;
}

constexpr const char* kGiftLive = "(g.deleted IS NULL OR g.deleted = 0)";

}  // namespace

std::int32_t UserId() {
  return com::Get(com::Get(com::Get(host::App(), "Security"), "CurrentUser"), "id").ToInt32();
}

std::string NewStamp() {
  return benivo::rowstamp::StampLiteral(benivo::rowstamp::NextStamp(benivo::clock::Now(), 0), host::SqlServer());
}

namespace {
// The last action of the rows a run stamps until its history is written: it tells them from
// every other row, exactly, and no other session sees it (it never outlives the transaction).
constexpr const char* kRunMark = "Edited*";
}  // namespace

std::string Stamp(const Run& run) {
  return "dateLastAction = " + run.stamp + ", lastActionBy = " + Number(UserId()) + ", lastAction = " + Text(kRunMark);
}

std::string Stamped(const Run& run, const char* table, const char* key) {
  return std::string("SELECT s.") + key + " FROM " + table + " s WHERE s." + key + " IN (" + run.ids + ") AND s.lastAction = " +
         Text(kRunMark);
}

void Unmark(const Run& run, const char* table, const char* key) {
  host::Execute(std::string("UPDATE ") + table + " SET lastAction = " + Text("Edited") + " WHERE " + key + " IN (" + run.ids +
                ") AND lastAction = " + Text(kRunMark));
}

bool ParseAmount(const std::string& s, double& out) {
  static const std::regex form(R"(^\$?\s*(\d{1,3}(,\d{3})+|\d+)(\.\d{1,2})?$)");
  if (!std::regex_match(s, form)) return false;
  std::string digits;
  for (char c : s)
    if (c != ',' && c != '$' && c != ' ') digits += c;
  out = std::stod(digits);
  return out > 0 && out < 1e9;
}

// ---- donors ----

// Donors become affiliates only while they have no giving: gifts, soft credits or recurring
// profiles keep a donor a donor, as converting one donor does.
std::int32_t ChangeAffiliate(Run& run) {
  const bool affiliate = run.value("entitytype") == "1";
  std::string which = "id IN (" + run.ids + ")";
  if (affiliate)
    which += std::string(" AND NOT EXISTS (SELECT 1 FROM donor_gifts g WHERE g.DonorId = donor_donors.id AND ") + kGiftLive +
             ") AND NOT EXISTS (SELECT 1 FROM donor_gifts_payments_credits c WHERE c.CreditDonorId = donor_donors.id)"
             " AND NOT EXISTS (SELECT 1 FROM donor_recurring_donation_profiles r WHERE r.FKDonorId = donor_donors.id)";
  const std::int32_t changed = Count("SELECT COUNT(*) FROM donor_donors WHERE " + which);
  host::Execute("UPDATE donor_donors SET entitytype = " + Number(affiliate ? 1 : 0) + ", " + Stamp(run) + " WHERE " + which);
  Left(run, changed,
       "A Donor that has donations, soft-credit recognitions or recurring donation profiles cannot be changed to an "
       "Affiliate Donor.");
  return changed;
}

// The e-mail address of the given name becomes the donor's first; the one it replaces takes
// its place among the second and third, and the stored copies follow.
std::int32_t PrimaryEmail(Run& run) {
  const std::string name = Text(run.value("emailname"));
  const std::string named = "(SELECT MIN(e.id) FROM donor_contactInfo_emails e WHERE e.FKdonorId = donor_donors.id AND e.[name] = " +
                            name + ")";
  const std::string which = "id IN (" + run.ids + ") AND EXISTS (SELECT 1 FROM donor_contactInfo_emails e WHERE "
                            "e.FKdonorId = donor_donors.id AND e.[name] = " + name + ")";
  const std::int32_t changed = Count("SELECT COUNT(*) FROM donor_donors WHERE " + which);
  host::Execute("UPDATE donor_donors SET FKEmail2 = " + If("FKEmail2 = " + named, "FKEmail", "FKEmail2") +
                ", FKEmail3 = " + If("FKEmail3 = " + named, "FKEmail", "FKEmail3") + ", FKEmail = " + named + ", " +
                Stamp(run) + " WHERE " + which);
  std::string copies;
  const char* sets[][3] = {{"FKEmail", "emailName", "email"}, {"FKEmail2", "emailName2", "email2"}, {"FKEmail3", "emailName3", "email3"}};
  for (const auto& s : sets)
    for (int column = 1; column <= 2; ++column)
      copies += std::string(copies.empty() ? "" : ", ") + s[column] + " = " +
                OrEmpty(std::string("(SELECT e.[") + (column == 1 ? "name" : "value") +
                        "] FROM donor_contactInfo_emails e WHERE e.id = donor_donors." + s[0] + ")");
  host::Execute("UPDATE donor_donors SET " + copies + " WHERE " + which);
  Left(run, changed, "The donor has no e-mail address named " + run.value("emailname") + ".");
  return changed;
}

namespace {
// The address links of the donor row and the stored country of each.
const char* kAddressSets[][2] = {{"FKMailing", "country"}, {"FKAddress2", "country2"}, {"FKAddress3", "country3"}};
}  // namespace

std::int32_t ChangeCountry(Run& run) {
  const std::string country = Number(std::stod(run.value("country")));
  const bool every = run.value("addresses") == "all";
  const std::string mine = every ? "a.FKdonorId = donor_donors.id" : "a.id = donor_donors.FKMailing";
  const std::string which = "id IN (" + run.ids + ") AND EXISTS (SELECT 1 FROM donor_contactInfo_addresses a WHERE " + mine + ")";
  const std::int32_t changed = Count("SELECT COUNT(*) FROM donor_donors WHERE " + which);
  host::Execute("UPDATE donor_contactInfo_addresses SET FKcountry = " + country + " WHERE " +
                (every ? "FKdonorId IN (" + run.ids + ")"
                       : "id IN (SELECT d.FKMailing FROM donor_donors d WHERE d.id IN (" + run.ids + "))"));
  std::string copies;
  for (const auto& s : kAddressSets)
    copies += std::string(copies.empty() ? "" : ", ") + s[1] + " = " +
              OrEmpty(std::string("(SELECT c.[value] FROM donor_contactInfo_addresses a INNER JOIN donor_list_countries c ON "
                                  "c.id = a.FKcountry WHERE a.id = donor_donors.") + s[0] + ")");
  host::Execute("UPDATE donor_donors SET " + copies + ", " + Stamp(run) + " WHERE " + which);
  Left(run, changed, every ? "The donor has no address." : "The donor has no mailing address.");
  return changed;
}

// Every donor of the list is given the same mailing address: the address it mails to is
// rewritten, a donor without one gets a new address that becomes its mailing address, and the
// stored copies of the first contact set follow (the position is unknown for the new address).
std::int32_t ChangeAddress(Run& run) {
  const std::string line1 = run.value("address1"), line2 = run.value("address2"), city = run.value("city");
  const std::string zip = run.value("zip"), name = run.value("name");
  const std::string stateId = run.value("state"), countryId = run.value("country");
  auto codeText = [](const char* table, const std::string& id) -> std::string {
    if (id.empty()) return {};
    com::Variant rs = com::Call(host::Document(), "GetDataSet",
                                std::string("SELECT [value] FROM ") + table + " WHERE id = " + Number(std::stod(id)));
    std::string v = host::Eof(rs) ? std::string() : host::Field(rs, "value").ToDisplayString();
    com::Call(rs, "Close");
    return v;
  };
  const std::string state = codeText("donor_list_states", stateId), country = codeText("donor_list_countries", countryId);
  const std::string stateKey = Number(stateId.empty() ? 0 : std::stod(stateId));
  const std::string countryKey = Number(countryId.empty() ? 0 : std::stod(countryId));
  const std::string values = "[name] = " + Text(name) + ", address1 = " + Text(line1) + ", address2 = " + Text(line2) +
                             ", city = " + Text(city) + ", FKstate = " + stateKey + ", zip = " + Text(zip) +
                             ", FKcountry = " + countryKey + ", deliverypoint = '', latitude = 0, longitude = 0";
  const std::string inList = "id IN (" + run.ids + ")";
  const std::string withoutOne =
      inList + " AND NOT EXISTS (SELECT 1 FROM donor_contactInfo_addresses a WHERE a.id = donor_donors.FKMailing)";
  const std::int32_t changed = Count("SELECT COUNT(*) FROM donor_donors WHERE " + inList);
  host::Execute("UPDATE donor_contactInfo_addresses SET " + values +
                " WHERE id IN (SELECT d.FKMailing FROM donor_donors d WHERE d." + inList + ")");
  host::Execute("INSERT INTO donor_contactInfo_addresses (FKdonorId, [name], address1, address2, city, FKstate, zip, "
                "FKcountry, deliverypoint, latitude, longitude, [order]) SELECT id, " + Text(name) + ", " + Text(line1) +
                ", " + Text(line2) + ", " + Text(city) + ", " + stateKey + ", " + Text(zip) + ", " + countryKey +
                ", '', 0, 0, 0 FROM donor_donors WHERE " + withoutOne);
  host::Execute("UPDATE donor_donors SET FKMailing = (SELECT MAX(a.id) FROM donor_contactInfo_addresses a WHERE "
                "a.FKdonorId = donor_donors.id) WHERE " + withoutOne);
  std::string cityState = city;
  if (!state.empty()) cityState += (cityState.empty() ? "" : ", ") + state;
  if (!zip.empty()) cityState += (cityState.empty() ? "" : " ") + zip;
  const std::string lines = line1 + (line2.empty() ? "" : "\r\n" + line2);
  host::Execute("UPDATE donor_donors SET [address] = " + Text(lines) + ", citystate = " + Text(cityState) +
                ", addressName = " + Text(name) + ", address1 = " + Text(line1) + ", address2 = " + Text(line2) +
                ", city = " + Text(city) + ", [state] = " + Text(state) + ", zip = " + Text(zip) + ", country = " +
                Text(country) + ", dpbc = '', latitude = 0, longitude = 0, " + Stamp(run) + " WHERE " + inList);
  return changed;
}

namespace {

// A donor's name parts, as the naming rules take them.
struct Named {
  std::int32_t id = 0;
  std::int16_t profile = 0;
  std::string display, title, first, middle, last, suffix, company;
};

std::vector<Named> ReadNames(const std::string& ids) {
  std::vector<Named> out;
  com::Variant rs = com::Call(host::Document(), "GetDataSet",
                              "SELECT id, [profile], [display], [title], fName, mName, lName, suffix, CompanyName FROM "
                              "donor_donors WHERE id IN (" + ids + ") ORDER BY id");
  auto text = [&](const char* column) {
    com::Variant v = host::Field(rs, column);
    return v.IsNull() || v.IsEmpty() ? std::string() : v.ToDisplayString();
  };
  while (!host::Eof(rs)) {
    Named n;
    n.id = host::Field(rs, "id").ToInt32();
    com::Variant p = host::Field(rs, "profile");
    n.profile = p.IsNull() || p.IsEmpty() ? std::int16_t{0} : p.ToInt16();
    n.display = text("display");
    n.title = text("title");
    n.first = text("fName");
    n.middle = text("mName");
    n.last = text("lName");
    n.suffix = text("suffix");
    n.company = text("CompanyName");
    out.push_back(std::move(n));
    com::Call(rs, "MoveNext");
  }
  com::Call(rs, "Close");
  return out;
}

// The donors module's naming member `member` for one donor under `format`.
com::Variant Rule(const com::Variant& manage, const char* member, std::int16_t format, const Named& n) {
  const std::string none;
  return com::Call(manage, member, format, n.display, n.title, n.first, n.middle, n.last, n.suffix, n.company, none, none,
                   none, none, none);
}

com::Variant DonorManage() {
  if (!host::IsModuleLoaded("donor")) host::Fail("BatchUpdate.Run", "The donors module is not loaded.");
  return com::Get(com::Get(com::Get(host::App(), "Modules"), "donor"), "DonorManage");
}

std::int16_t FormatOf(const std::string& chosen, const Named& n) {
  return chosen == "profile" ? n.profile : static_cast<std::int16_t>(std::stoi(chosen));
}

// Writes each donor's new texts with one statement for many donors: each column is a CASE
// over the ids (a few hundred donors a statement; both engines read CASE in either dialect).
void WriteTexts(const Run& run, const std::vector<std::pair<std::int32_t, std::vector<std::pair<std::string, std::string>>>>& rows) {
  constexpr std::size_t kPerStatement = 200;
  for (std::size_t from = 0; from < rows.size(); from += kPerStatement) {
    const std::size_t to = std::min(rows.size(), from + kPerStatement);
    std::vector<std::string> columns;
    for (const auto& c : rows[from].second) columns.push_back(c.first);
    std::string sets, ids;
    for (std::size_t k = 0; k < columns.size(); ++k) {
      std::string cases;
      for (std::size_t i = from; i < to; ++i) {
        const std::string key = Number(rows[i].first), value = Text(rows[i].second[k].second);
        cases += " WHEN " + key + " THEN " + value;
      }
      sets += (sets.empty() ? "" : ", ") + columns[k] + " = CASE id" + cases + " END";
    }
    for (std::size_t i = from; i < to; ++i) ids += (ids.empty() ? "" : ", ") + Number(rows[i].first);
    host::Execute("UPDATE donor_donors SET " + sets + ", " + Stamp(run) + " WHERE id IN (" + ids + ")");
  }
}

}  // namespace

std::int32_t ChangeDisplayName(Run& run) {
  const com::Variant manage = DonorManage();
  const std::string format = run.value("format");
  std::vector<std::pair<std::int32_t, std::vector<std::pair<std::string, std::string>>>> rows;
  for (Named n : ReadNames(run.ids)) {
    n.display.clear();  // a display given to the rule is kept as it is
    com::Variant name = Rule(manage, "GetDisplayName", FormatOf(format, n), n);
    if (name.IsNull() || name.IsEmpty() || name.ToDisplayString().empty()) continue;
    rows.push_back({n.id, {{"[display]", name.ToDisplayString()}}});
  }
  WriteTexts(run, rows);
  const auto changed = static_cast<std::int32_t>(rows.size());
  Left(run, changed, "The donor's name parts give no display name (no first, last or organization name).");
  return changed;
}

std::int32_t ChangeSalutationAddressee(Run& run) {
  const com::Variant manage = DonorManage();
  const std::string format = run.value("format");
  const struct {
    const char *value, *column, *member;
  } kinds[] = {{"formalsalutation", "salutationFormal", "GetFormalSalutation"},
               {"informalsalutation", "salutationInformal", "GetInformalSalutation"},
               {"formaladdressee", "addresseeFormal", "GetFormalAddressee"},
               {"informaladdressee", "addresseeInformal", "GetInformalAddressee"}};
  std::vector<std::pair<std::int32_t, std::vector<std::pair<std::string, std::string>>>> rows;
  for (const Named& n : ReadNames(run.ids)) {
    std::vector<std::pair<std::string, std::string>> texts;
    for (const auto& k : kinds)
      if (run.value(k.value) == "1") texts.push_back({k.column, Rule(manage, k.member, FormatOf(format, n), n).ToDisplayString()});
    rows.push_back({n.id, std::move(texts)});
  }
  WriteTexts(run, rows);
  return static_cast<std::int32_t>(rows.size());
}

// The organization's name of every donor; a donor with the organization profile is shown by
// it, so its display name is the one the naming rules make of the new name.
std::int32_t ChangeOrganizationName(Run& run) {
  const std::string name = run.value("name");
  std::string display = name;
  if (host::IsModuleLoaded("donor")) {
    Named organization;
    organization.company = name;
    com::Variant made = Rule(DonorManage(), "GetDisplayName", 1, organization);
    if (!made.IsNull() && !made.IsEmpty()) display = made.ToDisplayString();
  }
  const std::string inList = "id IN (" + run.ids + ")";
  const std::int32_t changed = Count("SELECT COUNT(*) FROM donor_donors WHERE " + inList);
  host::Execute("UPDATE donor_donors SET [display] = " + If("[profile] = 1", Text(display), "[display]") +
                ", CompanyName = " + Text(name) + ", " + Stamp(run) + " WHERE " + inList);
  return changed;
}

// ---- donations: the ledger ----

namespace {

constexpr const char* kLedger = "donor_gifts_payments_transactions";

std::string IfNull(const std::string& value, const std::string& otherwise) {
  return host::SqlServer() ? "ISNULL(" + value + ", " + otherwise + ")" : "Nz(" + value + ", " + otherwise + ")";
}

// The highest ledger row id before a run: the rows it books are told apart from the rows in
// force before it by their ids.
std::int32_t LastLedgerRow() { return Count("SELECT " + IfNull("MAX(id)", "0") + " FROM " + kLedger); }

// The ledger rows in force before the run (id up to `last`) that `rows` (a condition on "t")
// names are booked again with `fund`, `klass`, `credit`, `debit` and `amount` (expressions
// over "t"), then reversed by a "Void" row with the accounts swapped and retired, as the
// change of one gift's fund or amount does.
void Rebook(std::int32_t last, const std::string& rows, const std::string& fund, const std::string& klass,
            const std::string& credit, const std::string& debit, const std::string& amount) {
  const std::string user = Number(UserId()), now = NowLiteral();
  const std::string into = "INSERT INTO " + std::string(kLedger) +
                           " (FKPayment, FKFund, FKClass, FKCreditAccount, FKDebitAccount, Posted, PostedDate, [Active], "
                           "[Action], [Amount], lastActionBy, transactionDate) SELECT t.FKPayment, ";
  const std::string inForce = " FROM " + std::string(kLedger) + " t WHERE t.id <= " + Number(last) +
                              " AND t.[Active] <> 0 AND t.[Action] <> 'Void' AND " + rows;
  host::Execute(into + fund + ", " + klass + ", " + credit + ", " + debit + ", " + Bool(false) + ", NULL, " + Bool(true) +
                ", t.[Action], " + amount + ", " + user + ", " + now + inForce);
  host::Execute(into + "t.FKFund, t.FKClass, t.FKDebitAccount, t.FKCreditAccount, " + Bool(false) + ", NULL, " + Bool(false) +
                ", 'Void', t.[Amount], " + user + ", " + now + inForce);
  host::Execute("UPDATE " + std::string(kLedger) + " SET [Active] = " + Bool(false) + ", lastActionBy = " + user +
                " WHERE id IN (SELECT t.id" + inForce + ")");
}

std::string PaymentsOf(const std::string& gifts) { return "SELECT p.Id FROM donor_gifts_payments p WHERE p.giftId IN (" + gifts + ")"; }

}  // namespace

// The gifts move to the fund with their payments; each ledger row in force under another fund
// is booked again under the new one, to the account pair the new fund has for the donation
// type whose pair the row carries (the row's own accounts where the new fund has no such pair).
std::int32_t ChangeFund(Run& run) {
  const std::string fund = Number(std::stod(run.value("fund")));
  const std::string gifts = "SELECT g.Id FROM donor_gifts g WHERE g.Id IN (" + run.ids + ") AND " + kGiftLive;
  const std::int32_t changed = Count("SELECT COUNT(*) FROM donor_gifts g WHERE g.Id IN (" + run.ids + ") AND " + kGiftLive);
  const std::string type = "(SELECT MIN(o.DonationType) FROM donor_funds_accounts o WHERE o.FKFund = t.FKFund AND "
                           "o.FKCreditAccount = t.FKCreditAccount AND o.FKDebitAccount = t.FKDebitAccount)";
  auto account = [&](const char* column) {
    return IfNull(std::string("(SELECT MIN(a.") + column + ") FROM donor_funds_accounts a WHERE a.FKFund = " + fund +
                      " AND a.DonationType = " + type + ")",
                  std::string("t.") + column);
  };
  Rebook(LastLedgerRow(), "t.FKFund <> " + fund + " AND t.FKPayment IN (" + PaymentsOf(gifts) + ")", fund,
         IfNull("(SELECT f.FKClass FROM donor_funds f WHERE f.Id = " + fund + ")", "0"), account("FKCreditAccount"),
         account("FKDebitAccount"), "t.[Amount]");
  host::Execute("UPDATE donor_gifts_payments SET FKFund = " + fund + " WHERE giftId IN (" + gifts + ")");
  host::Execute("UPDATE donor_gifts SET FKfund = " + fund + ", " + Stamp(run) + " WHERE Id IN (" + gifts + ")");
  Left(run, changed, "The donation is deleted.");
  return changed;
}

// A gift of one payment booked to at most one fund takes the new amount on its payment (and
// the expected and receipted amounts that equalled it) and its ledger row; a gift paid in
// several payments or split among funds has no one amount to give, and is left.
std::int32_t ChangeDonationAmount(Run& run) {
  double value = 0;
  ParseAmount(run.value("amount"), value);
  const std::string amount = VToSQL(com::Variant(value), benivo::icNUMBER);
  const std::int32_t last = LastLedgerRow();
  const std::string gifts =
      "SELECT g.Id FROM donor_gifts g WHERE g.Id IN (" + run.ids + ") AND " + kGiftLive +
      " AND (g.pledge IS NULL OR g.pledge = 0) AND (SELECT COUNT(*) FROM donor_gifts_payments p WHERE p.giftId = g.Id) = 1"
      " AND (SELECT COUNT(*) FROM " + std::string(kLedger) + " l WHERE l.id <= " + Number(last) +
      " AND l.[Active] <> 0 AND l.[Action] <> 'Void' AND l.FKPayment IN (SELECT q.Id FROM donor_gifts_payments q WHERE "
      "q.giftId = g.Id)) <= 1";
  const std::int32_t changed = Count("SELECT COUNT(*) FROM (" + gifts + ") chosen");
  Rebook(last, "t.[Amount] <> " + amount + " AND t.FKPayment IN (" + PaymentsOf(gifts) + ")", "t.FKFund", "t.FKClass",
         "t.FKCreditAccount", "t.FKDebitAccount", amount);
  const std::string payments = "Id IN (" + PaymentsOf(gifts) + ")";
  host::Execute("UPDATE donor_gifts_payments SET expectedAmount = " + amount + " WHERE " + payments +
                " AND expectedAmount = actualAmount");
  host::Execute("UPDATE donor_gifts_payments SET receiptedAmount = " + amount + " WHERE " + payments +
                " AND receiptedAmount = actualAmount");
  host::Execute("UPDATE donor_gifts_payments SET actualAmount = " + amount + " WHERE " + payments);
  host::Execute("UPDATE donor_gifts SET Amount = " + amount + ", " + Stamp(run) + " WHERE Id IN (" + gifts + ")");
  Left(run, changed,
       "A donation paid in more than one payment, split among funds, or a pledge has no one amount to change; change it "
       "on its own page.");
  return changed;
}

// Receipts are managed by one user at a time (the receipts lock the receipt mailing takes):
// the receipt number and date of the donations' payments are cleared, and with "receipt"
// the payments go on the next receipt mailing again.
std::int32_t ResetReceipts(Run& run) {
  com::Variant message(std::string("Receipts may only be managed by one user at a time.  <<LOCKUSER>> is currently managing receipts."));
  com::Variant lock = com::Call(host::Document(), "GetLock", std::string("mailing"), std::int32_t{3}, com::Ref(message), false);
  if (!com::Get(lock, "Locked").ToBool()) host::Fail("BatchUpdate.Run", message.ToDisplayString());
  const std::string receipted = "(receiptNumber <> 0 OR receiptDate IS NOT NULL)";
  const std::string gifts = "SELECT g.Id FROM donor_gifts g WHERE g.Id IN (" + run.ids + ") AND " + kGiftLive;
  const std::string which = "Id IN (" + gifts + ") AND EXISTS (SELECT 1 FROM donor_gifts_payments p WHERE p.giftId = "
                            "donor_gifts.Id AND " + receipted + ")";
  const std::int32_t changed = Count("SELECT COUNT(*) FROM donor_gifts WHERE " + which);
  host::Execute("UPDATE donor_gifts SET " + Stamp(run) + " WHERE " + which);
  host::Execute("UPDATE donor_gifts_payments SET receiptNumber = 0, receiptDate = NULL" +
                (run.value("receipt") == "1" ? ", receipt = " + Bool(true) : std::string()) + " WHERE giftId IN (" + gifts +
                ") AND " + receipted);
  Left(run, changed, "The donation has no receipt number or date.");
  return changed;
}

}  // namespace sievra::batch
