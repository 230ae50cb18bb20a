// The server's donor aggregate columns (see schema/DonorAggregates.h).
#include "schema/DonorAggregates.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace benivo::schema {

namespace {

// Lets column names be compared without regard to case. It folds byte by byte with the C library,
// which is enough for the ASCII names built here.
std::string Lower(std::string s) {
  // The parameter is unsigned char because std::tolower is undefined for a negative value, which a
  // plain char can hold.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// A figure's type by its name: a date, a yes/no mark, a count or a payment's id, else money.
AggregateColumn Figure(const std::string& name) {
  // The length test must come first: with a tail longer than the name, the unsigned subtraction
  // would wrap and compare would throw.
  const auto ends = [&](const std::string& tail) {
    return name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
  };
  if (ends("Date")) return {name, "[datetime]"};
  // rfind from position 0 matches only at the start, so a "Has" further inside a name does not
  // make it a yes/no mark.
  if (name.rfind("Has", 0) == 0) return {name, "[bit]"};
  // "Number" may stand behind a period, as in "CYearNumberDonations", so it is sought anywhere. A
  // new name that fits none of these tests silently becomes money.
  if (name.find("Number") != std::string::npos || ends("PaymentId")) return {name, "[int]"};
  return {name, "[money]"};
}

// Dates get no default, so an unset one stays Null rather than becoming day 0. The comparison is
// case-sensitive and relies on Figure's lower-case "[datetime]". On SQL Server, adding a nullable
// column with a default leaves the rows already there Null; the 0 reaches later inserts only.
std::string Definition(const AggregateColumn& c) { return "[" + c.name + "] " + c.type + (c.type == "[datetime]" ? " NULL" : " NULL DEFAULT 0"); }

}  // namespace

// Builds 88 columns: 3 kinds by 5 periods by 4 figures make 60, then 8 more follow the donations
// and 20 close the list. For "SoftCredits" and "CYear" the four are CYearTotalSoftCredits,
// CYearAverageSoftCredit, CYearLargestSoftCredit and CYearNumberSoftCredits.
std::vector<AggregateColumn> DonorListFigures() {
  std::vector<std::string> names;
  for (const std::string kind : {"Donations", "SoftCredits", "OverallDonations"}) {
    // Drops the plural "s" for the average and largest names: "Donations" becomes "Donation".
    const std::string one = kind.substr(0, kind.size() - 1);
    for (const std::string period : {"", "CYear", "CFYear", "PYear", "PFYear"})
      for (const std::string figure : {"Total" + kind, "Average" + one, "Largest" + one, "Number" + kind})
        names.push_back(period + figure);
    if (kind == "Donations")
      for (const char* name : {"FirstDonationDate", "FirstDonationAmount", "LastDonationDate", "LastDonationAmount",
                               "HasUnacknowledgedDonations", "HasUnreceiptedDonations", "HasGivenMatchedDonations",
                               "HasMatchedOtherDonations"})
        names.push_back(name);
  }
  for (const char* name : {"LargestPledge", "HasOutstandingPayments", "HasOverduePayments", "OverdueAmount",
                           "OverdueNumberPayments", "HasUnacknowledgedPledges", "FirstPaymentId", "FirstSoftCreditDate",
                           "FirstSoftCreditAmount", "FirstSoftCreditPaymentId", "LastSoftCreditDate", "LastSoftCreditAmount",
                           "LastSoftCreditPaymentId", "FirstOverallDate", "FirstOverallAmount", "FirstOverallPaymentId",
                           "LastOverallDate", "LastOverallAmount", "LastOverallPaymentId", "LastPaymentId"})
    names.push_back(name);
  std::vector<AggregateColumn> out;
  for (const auto& name : names) out.push_back(Figure(name));
  return out;
}

std::vector<std::vector<AggregateColumn>> PledgeAggregateGroups() {
  std::vector<std::vector<AggregateColumn>> groups;
  for (const std::string prefix : {"", "CY", "PY", "CFY", "PFY"}) {
    std::vector<AggregateColumn> group = {{prefix + "AveragePledge", "[MONEY]"},
                                          {prefix + "NumberPledges", "[INT]"},
                                          {prefix + "TotalOutstandingPledge", "[MONEY]"},
                                          {prefix + "TotalReceivedPledge", "[MONEY]"},
                                          {prefix + "TotalPledged", "[MONEY]"}};
    // The group without a prefix has no largest pledge, because DonorListFigures already holds
    // "LargestPledge" and a table cannot take the same column twice. That group has 5 columns, the
    // other four 6 each.
    if (!prefix.empty()) group.push_back({prefix + "LargestPledge", "[MONEY]"});
    groups.push_back(group);
  }
  return groups;
}

// One ALTER TABLE per group, five in all, with the group's columns parted by commas.
std::vector<std::string> PledgeAggregateStatements() {
  std::vector<std::string> out;
  for (const auto& group : PledgeAggregateGroups()) {
    std::string sql = "ALTER TABLE [donor_ext_aggregates] ADD ";
    for (std::size_t i = 0; i < group.size(); ++i) sql += (i ? ", " : "") + Definition(group[i]);
    out.push_back(sql);
  }
  return out;
}

// `present` holds the column names the table already has; it screens the list figures only. The
// pledge statements follow unscreened, so their columns must not be there yet. With every figure
// present, the first ALTER is left out, since one with no columns would not parse.
std::vector<std::string> ServerAggregateColumnStatements(const std::vector<std::string>& present) {
  std::vector<std::string> have;
  for (const auto& name : present) have.push_back(Lower(name));
  std::string added;
  for (const auto& c : DonorListFigures())
    if (std::find(have.begin(), have.end(), Lower(c.name)) == have.end()) added += (added.empty() ? "" : ", ") + Definition(c);
  std::vector<std::string> out;
  if (!added.empty()) out.push_back("ALTER TABLE [donor_ext_aggregates] ADD " + added);
  for (auto& sql : PledgeAggregateStatements()) out.push_back(std::move(sql));
  return out;
}

// Does nothing on a file. On a server each statement must run: a failure goes to the caller and
// the remaining ones are not issued.
void InstallServerAggregateColumns(const Target& target, const std::vector<std::string>& present) {
  if (!target.server) return;
  for (const auto& sql : ServerAggregateColumnStatements(present)) target.Execute(sql);
}

// Ids in this list recur in the two narrower lists below, so a renamed function must be changed in
// each of them.
const std::vector<std::string>& FiguresFollowFunctions() {
  static const std::vector<std::string> ids = {"bv_donor_figures_note",        "bv_noted_figures_follow",
                                               "bv_donor_figures_follow",      FiguresManyDonorsFunction(),
                                               "bv_gift_figures_follow",       "bv_payment_figures_follow",
                                               "bv_credit_figures_follow"};
  return ids;
}

const std::vector<std::string>& FiguresGenericPlanFunctions() {
  static const std::vector<std::string> ids = {"bv_donor_figures_follow", "bv_gift_figures_follow", "bv_payment_figures_follow",
                                               "bv_credit_figures_follow"};
  return ids;
}

const std::vector<std::string>& FiguresStatementFunctions() {
  static const std::vector<std::string> ids = {"bv_gift_figures_follow", "bv_payment_figures_follow", "bv_credit_figures_follow"};
  return ids;
}

const std::string& FiguresNoteTable() {
  static const std::string table = "bv_figures_noted";
  return table;
}

const std::string& FiguresFewRowsFunction() {
  static const std::string id = "bv_donor_aggregate_rows_few";
  return id;
}

const std::string& FiguresManyDonorsFunction() {
  static const std::string id = "bv_donor_figures_follow_many";
  return id;
}

const std::string& FiguresRoomStatement() {
  static const std::string id = "bv_figures_room";
  return id;
}

int FiguresFillFactor() { return 90; }

// Stands on the note table itself, not on a gift table, and so is kept apart from
// FiguresFollowTriggers.
const FiguresTrigger& FiguresCommitTrigger() {
  static const FiguresTrigger trigger{"bv_figures_noted_follow", FiguresNoteTable()};
  return trigger;
}

// Nine triggers, three for each table, built once on the first call. The first is
// "bv_gift_figures_insert" on donor_gifts.
const std::vector<FiguresTrigger>& FiguresFollowTriggers() {
  static const std::vector<FiguresTrigger> triggers = [] {
    const std::pair<const char*, const char*> kinds[] = {
        {"gift", "donor_gifts"}, {"payment", "donor_gifts_payments"}, {"credit", "donor_gifts_payments_credits"}};
    std::vector<FiguresTrigger> out;
    for (const auto& [kind, table] : kinds)
      for (const char* statement : {"insert", "update", "delete"})
        out.push_back({std::string("bv_") + kind + "_figures_" + statement, table});
    return out;
  }();
  return triggers;
}

}  // namespace benivo::schema
