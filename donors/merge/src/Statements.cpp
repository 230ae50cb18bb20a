// The preparation's statement texts in both dialects (see Statements.h). The shapes are shared;
// what differs is spelt by the dialect pieces: decodings (IIf or CASE), the last four card
// digits, long texts, and the run tables (connection-private on the embedded database, ordinary
// tables on the server).
#include "merge/Statements.h"

#include <algorithm>

#include "procedures/card_numbers.h"
#include "procedures/common.h"

namespace donors::merge {

namespace {

template <typename Parts>
std::string JoinAll(const Parts& parts, const char* by) {
  std::string out;
  for (const std::string& p : parts) {
    if (p.empty()) continue;
    if (!out.empty()) out += by;
    out += p;
  }
  return out;
}

std::string Join(std::initializer_list<std::string> parts, const char* by = ", ") { return JoinAll(parts, by); }
std::string Join(const std::vector<std::string>& parts, const char* by = ", ") { return JoinAll(parts, by); }

// The lookups of a donor's columns, each a LEFT JOIN closing one parenthesis.
const char* const kDonorLookups =
    "LEFT JOIN donor_list_status ls ON d.FKstatus = ls.id) "
    "LEFT JOIN donor_list_source lsrc ON d.FKsource = lsrc.id) "
    "LEFT JOIN donor_list_donortypes ldt ON d.FKdonortype = ldt.id) "
    "LEFT JOIN donor_list_contacttypes lct ON d.FKcontacttype = lct.id) "
    "LEFT JOIN donor_list_assignedto lat ON d.assignedTo = lat.id) "
    "LEFT JOIN donor_list_receiptgroups lrg ON d.FKdefaultReceiptGroup = lrg.id) "
    "LEFT JOIN INTERNAL_users lu ON d.lastActionBy = lu.userId) ";
constexpr int kDonorLookupCount = 7;

// The lookups of a gift and its payment: fund, the gift's fund, campaign, payment type, source,
// honorarium, card type, both receipt groups, recurring profile, fundraising event, team and
// fundraiser. LEFT JOINs all, so that a payment whose code names no row still gets its letter: a
// gift split over several funds names the fund 1000, which no fund row holds; the gift's page
// stores campaign 0 for "(none)" where the list has no row 1; and a payment type that no
// payment used yet may be removed, while new installments and imported payments fall back to
// type 1.
const char* const kGiftLookups =
    "LEFT JOIN donor_funds f ON dgp.FKFund = f.Id) "
    "LEFT JOIN donor_funds gf ON dg.FKfund = gf.Id) "
    "LEFT JOIN donor_campaigns c ON dg.FKcampaign = c.id) "
    "LEFT JOIN donor_list_gifts_payment_subtype pst ON dgp.paymentType = pst.id) "
    "LEFT JOIN donor_list_gifts_sources gs ON dg.FKsource = gs.id) "
    "LEFT JOIN donor_list_honorariums h ON dg.FKhonorarium = h.id) "
    "LEFT JOIN donor_list_creditcards cc ON dgp.creditCardType = cc.id) "
    "LEFT JOIN donor_list_receiptgroups grg ON dg.FKdefaultReceiptGroup = grg.id) "
    "LEFT JOIN donor_list_receiptgroups prg ON dgp.FKreceiptGroup = prg.id) "
    "LEFT JOIN donor_recurring_donation_profiles rp ON dgp.FKRecurringProfileId = rp.Id) "
    "LEFT JOIN varedidadid_events ve ON dgp.VaredIdadidEventId = ve.id) "
    "LEFT JOIN varedidadid_teams vt ON dgp.VaredIdadidTeamId = vt.id) "
    "LEFT JOIN donor_donors fr ON dgp.FundraiserId = fr.id) ";
constexpr int kGiftLookupCount = 13;

std::string Parens(int n) { return std::string(static_cast<std::size_t>(n), '('); }

// The `column` of the next unpaid installment of the pledge `gift`, by expected date and then id,
// as the installments are folded (an undated one sorts as each engine sorts a Null).
std::string NextUnpaid(const std::string& column, const std::string& gift) {
  return "(SELECT TOP 1 dgp1." + column + " FROM donor_gifts_payments dgp1 WHERE dgp1.giftId = " + gift +
         " AND dgp1.actualDate IS NULL ORDER BY dgp1.expectedDate, dgp1.Id)";
}

// A run table's key where a statement joins the run table first. The embedded database has no
// statistics of it and would walk the whole record table, looking each record up in the run
// table's index; under a unary plus the key is an expression that no index serves, so it walks
// the run's rows and looks each record up by its own key. The server plans by the run table's
// statistics.
std::string RunKey(const std::string& column, bool server) { return server ? column : "+" + column; }

// A payment column's name in the row table: the column's own, in lower case.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

std::string Statements::RunTableName(const std::string& prefix, const std::string& user, const std::string& guid) const {
  // The longest index a run table carries is ".idx_donorid" (12 bytes); the server stores an
  // index under "<table>.<index>", which must stay within 63 bytes.
  const std::size_t room = 63 - 12 - 1 - prefix.size() - user.size();
  const std::string name = prefix + user + guid.substr(0, std::min(guid.size(), room));
  // The server's run tables are ordinary tables of the database, as its other programs see
  // them; the user's id and the GUID keep every run's apart.
  return "[" + name + "]";
}

std::string Statements::CreateKeyTable(const std::string& table, const std::string& column) const {
  return (Server() ? "CREATE TABLE " : "CREATE TEMPORARY TABLE ") + table + " (" + column + " int)";
}

std::string Statements::CreateIndex(const std::string& index, const std::string& table, const std::string& column) const {
  return "CREATE INDEX " + index + " ON " + table + " (" + column + ")";
}

std::string Statements::Analyze(const std::string& table) const {
  return Server() ? "UPDATE STATISTICS " + table : std::string();
}

std::string Statements::DropTable(const std::string& table) const { return "DROP table " + table; }

std::string Statements::Into(const std::string& table) const { return Server() ? table : "temp." + table; }

std::string Statements::YesNo(const std::string& e) const {
  return Server() ? "CASE WHEN " + e + " = 0 THEN 'No' ELSE 'Yes' END" : "IIf(" + e + " = 0, 'No', 'Yes')";
}

std::string Statements::Decode(const std::string& e, std::initializer_list<const char*> texts) const {
  std::string out = Server() ? "CASE " + e : std::string();
  int value = 0, open = 0;
  for (const char* t : texts) {
    if (*t) {
      if (Server())
        out += " WHEN " + std::to_string(value) + " THEN " + Text(t);
      else
        out += "IIf(" + e + " = " + std::to_string(value) + ", " + Text(t) + ", ", ++open;
    }
    ++value;
  }
  if (Server()) return out + " ELSE '' END";
  return out + "''" + std::string(static_cast<std::size_t>(open), ')');
}

std::string Statements::LastFour(const std::string& e) const {
  // A number stored in clear is cut to its last four characters here; a protected one can only
  // be read outside the database, so its text comes whole (cipher text, never the number) and
  // the run keeps its last four (CardEnding).
  const std::string prefix = Text(std::string(benivo::cards::ProtectedPrefix()));
  const std::string length = std::to_string(benivo::cards::ProtectedPrefix().size());
  return Server() ? "CASE WHEN LEFT(" + e + ", " + length + ") = " + prefix + " THEN " + e + " ELSE RIGHT(" + e + ", 4) END"
                  : "IIf(Left(" + e + ", " + length + ") = " + prefix + ", " + e + ", Right(" + e + ", 4))";
}

std::string Statements::LongText(const std::string& e) const { return Server() ? "CAST(" + e + " AS nvarchar(max))" : e; }

std::string Statements::Text(const std::string& text) const { return benivo::modCommon::ExactTextLiteral(text); }

std::string Statements::DonorColumns(Kind kind) const {
  const bool donors = kind == Kind::Donors;
  // The donor table's columns by their number; 0 is unused.
  const std::string columns[] = {
      "",
      donors ? "d.id AS DonorId" : "d.id AS DonorId2", "d.companyname", "d.FKStatus", donors ? "d.Display" : "d.display",
      "d.title", "d.gender", "d.fName", "d.mName", "d.lName", "d.maritalStatus", "d.profession", "d.managerName",
      "d.department", "d.assistantName", "d.address AS Address", "d.address1", "d.address2", "d.city",
      "d.citystate AS citystate", "d.state", "d.zip", "d.dpbc", "d.country", "d.salutationFormal", "d.salutationInformal",
      "d.addresseeFormal", "ls.value AS donorstatus", "d.membersince", "d.renewaldate", "d.addresseeInformal", "d.suffix",
      "d.nickname", "d.jobTitle", "d.phone", "d.url", donors ? "d.email" : "d.email AS Email", "d.doNotEmail",
      "d.doNotMail", "d.doNotSolicit", "d.profile", "lsrc.value AS donorsource",
      Decode("d.profile", {"No Profile", "Organization Profile", "", "Household Profile"}) + " AS profiledescription",
      Decode("d.entitytype", {"Donor", "Donor Affiliate"}) + " AS entitytypedescription",
      LongText("d.description") + " AS donordescription", "ldt.value AS donortypedescription", "d.phonename",
      "d.emailname", "d.addressname", "lct.value AS contacttypedescription",
      Decode("d.doNotEmail", {"No Preference", "Email Welcome", "Do Not Email"}) + " AS donotemaildescription",
      Decode("d.doNotCall", {"No Preference", "Calls Welcome", "Do Not Call"}) + " AS donotcalldescription",
      Decode("d.doNotSolicit", {"No Preference", "Solicitation Welcome", "Do Not Solicit"}) + " AS donotsolicitdescription",
      Decode("d.doNotMail", {"No Preference", "Mail Welcome", "Do Not Mail"}) + " AS donotmaildescription",
      "d.bestTimeToContact", "d.bestWayToContact", YesNo("d.anonymous") + " AS anonymousyesno",
      "lat.value AS assignedtodescription", YesNo("d.acceptsmatch") + " AS acceptsmatchyesno", "d.matchdescription",
      YesNo("d.receiptgifts") + " AS receiptgiftsyesno", "lrg.value AS donorreceiptgroupdescription", "d.dateEntered",
      "d.dateLastAction", "lu.fullName AS lastActionBydescription", "d.lastAction", "d.phonename2", "d.phone2",
      "d.phonename3", "d.phone3", "d.emailname2", "d.email2", "d.emailname3", "d.email3", "d.addressname2",
      "d.addresslines2", "d.address2line1", "d.address2line2", "d.citystate2", "d.city2", "d.state2", "d.zip2", "d.dpbc2",
      "d.country2", "d.addressname3", "d.addresslines3", "d.address3line1", "d.address3line2", "d.citystate3", "d.city3",
      "d.state3", "d.zip3", "d.dpbc3", "d.country3"};
  // Each kind's order of them, as ranges of numbers.
  using Ranges = std::vector<std::pair<int, int>>;
  const Ranges order = kind == Kind::Donors    ? Ranges{{1, 93}}
                       : kind == Kind::Pledges ? Ranges{{1, 26}, {30, 40}, {28, 29}, {41, 41}, {27, 27}, {42, 93}}
                       : kind == Kind::Donations
                           ? Ranges{{1, 26}, {30, 37}, {39, 39}, {38, 38}, {40, 40}, {28, 29}, {41, 41}, {27, 27}, {42, 93}}
                           : Ranges{{1, 26}, {30, 37}, {39, 39}, {38, 38}, {40, 40}, {28, 29}, {41, 41},
                                    {27, 27}, {42, 42}, {44, 50}, {43, 43}, {51, 93}};
  std::vector<std::string> list;
  for (const auto& [from, to] : order)
    for (int i = from; i <= to; ++i) list.push_back(columns[i]);
  return Join(list);
}

std::string Statements::Flag(const std::string& condition) const {
  return Server() ? "CASE WHEN " + condition + " THEN 1 ELSE 0 END" : "IIf(" + condition + ", 1, 0)";
}

std::vector<Statements::RowColumn> Statements::InstallmentColumns() const {
  using T = ColumnType;
  const std::string expected = Flag("dgp.expectedAmount <> 0"), paid = Flag("dgp.actualDate IS NOT NULL");
  return {{"donorId", T::Integer, "dg.DonorId"},
          {"PaymentId", T::Integer, "dgp.Id"},
          {"GiftId", T::Integer, "dgp.giftId"},
          {"DonationCreateDate", T::Date, "dg.created"},
          {"actualDate", T::Date, "dgp.actualDate"},
          {"actualAmount", T::Money, "dgp.actualAmount"},
          {"expectedDate", T::Date, "dgp.expectedDate"},
          // The installment's own amounts and flags, which the pledge's row sums.
          {"PledgeTotal", T::Money, "dgp.expectedAmount"},
          {"expectedAmount", T::Money, "dgp.expectedAmount"},
          {"PledgeActual", T::Money, "dgp.actualAmount"},
          {"receiptedAmount", T::Money, "dgp.receiptedAmount"},
          {"DonationNote", T::LongText, LongText("dg.notes")},
          {"DonationFund", T::LongText, "f.value"},
          {"PledgeFund", T::LongText, "gf.value"},
          {"DonationCampaign", T::LongText, "c.value"},
          {"solicitor", T::LongText, "dg.solicitor"},
          {"PaymentType", T::LongText, "pst.value"},
          {"Honorarium", T::LongText, "h.title"},
          {"expectedPayments", T::Integer, expected},
          {"actualPayments", T::Integer, paid},
          {"outstandingPayments", T::Integer, expected + " - " + paid},
          {"nextPaymentDue", T::Date, NextUnpaid("expectedDate", "dg.Id")},
          {"nextPaymentAmount", T::Money, NextUnpaid("expectedAmount", "dg.Id")},
          {"sourcedescription", T::LongText, "gs.value"},
          {"directedYesNo", T::LongText, YesNo("dg.directed")},
          {"directedPurpose", T::LongText, LongText("dg.directedPurpose")},
          {"donationanonymousYesNo", T::LongText, YesNo("dg.anonymous")},
          {"pledgeacknowledgedYesNo", T::LongText, YesNo("dg.Acknowledged")},
          {"pledgehowAcknowledged", T::LongText, "dg.howAcknowledged"},
          {"pledgeacknowledgeddate", T::Date, "dg.acknowledgedDate"},
          {"receiptpaymentsYesNo", T::LongText, YesNo("dg.receiptPayments")},
          {"pledgereceiptgroupdescription", T::LongText, "grg.value"},
          {"closedYesNo", T::LongText, YesNo("dg.closed")}};
}

std::vector<Statements::RowColumn> Statements::PaymentColumns(bool credit) const {
  using T = ColumnType;
  std::vector<RowColumn> columns = {
      {"GiftId", T::Integer, "dgp.giftId"},
      {"DonationCreateDate", T::Date, "dg.created"},
      {"actualDate", T::Date, "dgp.actualDate"},
      {"expectedDate", T::Date, "dgp.expectedDate"},
      {"expectedAmount", T::Money, "dgp.expectedAmount"},
      {"DonationReceiptedTotal", T::Money, "dgp.receiptedAmount"},
      {"receiptedAmount", T::Money, "dgp.receiptedAmount"},
      {"DonationNote", T::LongText, LongText("dg.notes")},
      {"DonationFund", T::LongText, "f.value"},
      {"PledgeFund", T::LongText, "gf.value"},
      {"DonationCampaign", T::LongText, "c.value"},
      {"PaymentType", T::LongText, "pst.value"},
      {"PaymentTypeId", T::Integer, "dgp.paymentType"},
      {"PaymentDescription", T::LongText, LongText("dgp.description")},
      {"CheckNumber", T::LongText, "dgp.checkNumber"},
      {"CheckDate", T::Date, "dgp.checkDate"},
      {"Honorarium", T::LongText, "h.title"},
      // A gift whose pledge flag is Null is a gift.
      {"gifttypedescription", T::LongText,
       Server() ? "CASE WHEN dg.pledge = 1 THEN 'Pledge Payment' ELSE 'Gift' END" : "IIf(dg.pledge <> 0, 'Pledge Payment', 'Gift')"},
      {"transactionid", T::LongText, "dgp.transactionId"},
      {"creditcardtypedescription", T::LongText, "cc.value"},
      {"creditaccountnumber", T::LongText, LastFour("dgp.creditAccountNumber")}};
  for (const char* c : {"creditNameOnCard", "creditExpiresMonth", "creditExpiresYear", "creditBillingAddress", "creditBillingCity",
                        "creditBillingState", "creditBillingZip", "securityCompany", "securityShares"}) {
    const std::string name(c);
    const bool number = name == "creditExpiresMonth" || name == "creditExpiresYear" || name == "securityShares";
    columns.push_back({Lower(name), number ? T::Integer : T::LongText, "dgp." + name});
  }
  for (const char* c : {"equipmentManufacturer", "equipmentModel", "equipmentSerialNumber", "equipmentCondition"})
    columns.push_back({Lower(c), T::LongText, LongText("dgp." + std::string(c))});
  for (const char* c : {"appraiserName", "appraiserAddress", "appraiserCity", "appraiserState", "appraiserZip"})
    columns.push_back({Lower(c), T::LongText, "dgp." + std::string(c)});
  const std::vector<RowColumn> rest = {
      {"receiptnumber", T::Integer, "dgp.receiptNumber"},
      {"receiptdate", T::Date, "dgp.receiptDate"},
      {"receiptHistory", T::LongText, LongText("dgp.receiptHistory")},
      {"receiptYesNo", T::LongText, YesNo("dgp.receipt")},
      {"donationreceiptgroupdescription", T::LongText, "prg.value"},
      {"sourcedescription", T::LongText, "gs.value"},
      {"solicitor", T::LongText, "dg.solicitor"},
      {"directedYesNo", T::LongText, YesNo("dg.directed")},
      {"directedPurpose", T::LongText, LongText("dg.directedPurpose")},
      {"donationanonymousYesNo", T::LongText, YesNo("dg.anonymous")},
      {"actualAmount", T::Money, "dgp.actualAmount"},
      {"DonationTotal", T::Money, "dgp.actualAmount"},
      {"acknowledgedYesNo", T::LongText, YesNo("dgp.acknowledged")},
      {"howAcknowledged", T::LongText, "dgp.howAcknowledged"},
      {"acknowledgeddate", T::Date, "dgp.acknowledgedDate"},
      {"recurringprofilename", T::LongText, "rp.name"},
      {"pledgeacknowledgedYesNo", T::LongText, YesNo("dg.Acknowledged")},
      {"pledgehowAcknowledged", T::LongText, "dg.howAcknowledged"},
      {"pledgeacknowledgeddate", T::Date, "dg.acknowledgedDate"},
      {"receiptpaymentsYesNo", T::LongText, YesNo("dg.receiptPayments")},
      {"pledgereceiptgroupdescription", T::LongText, "grg.value"},
      {"closedYesNo", T::LongText, YesNo("dg.closed")},
      // The recipient: a payment, or a credit of a payment, which belongs to the donor credited.
      {"ListId", T::Integer, credit ? "dgpc.Id" : "dgp.Id"},
      {"PaymentId", T::Integer, credit ? "dgpc.FKPayment" : "dgp.Id"},
      {"donorId", T::Integer, credit ? "dgpc.CreditDonorId" : "dg.DonorId"},
      // A payment is credited to nobody: its credit columns hold 0, blanks and the zero date (30
      // December 1899 on the embedded database, 1 January 1900 on the server, a date on both for
      // a module that maps the column).
      {"SoftCreditAmount", T::Money, credit ? "dgpc.CreditAmount" : "0"},
      {"SoftCreditTotal", T::Money, credit ? "dgpc.CreditAmount" : "0"},
      {"SoftCreditAcknowledgedYesNo", T::LongText, credit ? YesNo("dgpc.Acknowledged") : "' '"},
      {"SoftCreditHowAcknowledged", T::LongText, credit ? "dgpc.HowAcknowledged" : "' '"},
      {"SoftCreditAcknowledgedDate", T::Date, credit ? "dgpc.AcknowledgedDate" : Server() ? "CAST(0 AS datetime)" : "CDate(0)"},
      {"PrimaryDisplay", T::LongText, credit ? "pd.display" : "' '"},
      {"PrimaryAddresseeFormal", T::LongText, credit ? "pd.addresseeFormal" : "' '"},
      {"PrimaryAddresseeInformal", T::LongText, credit ? "pd.addresseeInformal" : "' '"},
      // The fundraising service's event, team and fundraiser, under the names the payment row
      // and the keys read.
      {"frontstreameventname", T::LongText, "ve.value"},
      {"frontstreamteamname", T::LongText, "vt.value"},
      {"frontstreamfundraiser", T::LongText, "fr.display"}};
  columns.insert(columns.end(), rest.begin(), rest.end());
  return columns;
}

// The reads that do not join a run table take it as "IN (SELECT … FROM <run table>)": both
// engines then walk the run's ids and look each record up by its key, whatever they know of the
// tables' sizes.
namespace {

std::string In(const std::string& column, const std::string& table) { return "(SELECT " + column + " FROM " + table + ")"; }

// The payments a kind's recipients stand for.
std::string RecipientPayments(Kind kind, std::int32_t contentType, const RunTables& t) {
  if (kind == Kind::Pledges) return "(SELECT dgp.Id FROM donor_gifts_payments dgp WHERE dgp.giftId IN " + In("Id", t.recipients) + ")";
  if (contentType == 5)
    return "(SELECT dgpc.FKPayment FROM donor_gifts_payments_credits dgpc WHERE dgpc.Id IN " + In("Id", t.recipients) + ")";
  return In("Id", t.recipients);
}

}  // namespace

namespace {

// One group's custom fields (a donor's or a gift's) and how its two tables are named and keyed.
// The first table takes the fields before the eleventh list field, the second every field from
// there on: one statement of them all nests too deep for the embedded database once every list
// slot is in use.
struct CustomGroup {
  const char* record;       // the record's table
  const char* alias;        // its alias inside the fill
  const char* key;          // the key column of the first table
  const char* keyA;         // the key column of the second table
  const char* listTable;    // a list field's list, before its id
  const char* listColumn;   // what a list field's text is called, after its id
  const char* plainColumn;  // what a plain field's value is called, before its id
  std::string table, tableA;
};

CustomGroup DonorGroup(Kind kind, const RunTables& t) {
  const bool donors = kind == Kind::Donors, donations = kind == Kind::Donations;
  return {"donor_donors",
          "cd",
          donors || donations ? "id" : "customfieldId",
          donors || donations ? "ida" : "customfieldIda",
          "donor_list_custom",
          "Display",
          "custom",
          t.donorCustom,
          t.donorCustomA};
}

CustomGroup GiftGroup(Kind kind, const RunTables& t) {
  const bool donations = kind == Kind::Donations;
  return {"donor_gifts",
          "cg",
          donations ? "Id2" : "customfield2Id",
          donations ? "Id2a" : "customfield2Ida",
          "donor_list_gifts_custom",
          "Display2",
          "customDonation",
          t.giftCustom,
          t.giftCustomA};
}

// The place of the eleventh list field, where the second table begins (the end when none).
std::size_t SecondTableStart(const std::vector<CustomField>& fields) {
  int lists = 0;
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (fields[i].list && lists++ == 10) return i;
  return fields.size();
}

std::string CustomColumnName(const CustomGroup& g, const CustomField& f) {
  const std::string id = std::to_string(f.id);
  return f.list ? "custom" + id + g.listColumn : g.plainColumn + id;
}

// The columns of one group's two tables in the rows, each table's key and then its fields, and
// their INNER JOINs on `joinedKey`: each table holds a row for every record of the run, with or
// without values (its rows are the records' own), so the joins keep every row.
void AddCustomGroup(const std::vector<CustomField>& fields, const CustomGroup& g, const std::string& joinedKey,
                    const std::string& alias, std::string& columns, std::string& joins, int& count) {
  const std::size_t split = SecondTableStart(fields);
  columns += ", " + alias + "." + g.key;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i == split) columns += ", " + alias + "a." + g.keyA;
    columns += ", " + alias + (i < split ? "" : "a") + "." + CustomColumnName(g, fields[i]);
  }
  if (split == fields.size()) columns += ", " + alias + "a." + g.keyA;
  auto join = [&](const std::string& table, const std::string& name, const char* key) {
    joins += "INNER JOIN " + table + " " + name + " ON " + name + "." + key + " = " + joinedKey + ") ";
    ++count;
  };
  join(g.table, alias, g.key);
  join(g.tableA, alias + "a", g.keyA);
}

// A custom field's column type: list fields give their list's text; a plain field's column is
// typed by its id's range (dates from 50, numbers from 150, amounts from 200, texts else).
ColumnType CustomColumnType(const CustomField& f) {
  if (f.list) return ColumnType::LongText;
  if (f.id >= 50 && f.id < 100) return ColumnType::Date;
  if (f.id >= 150 && f.id < 200) return ColumnType::Double;
  if (f.id >= 200 && f.id < 250) return ColumnType::Money;
  return ColumnType::LongText;
}

void AddCustomOutputColumns(const std::vector<CustomField>& fields, const CustomGroup& g, std::vector<OutputColumn>& out) {
  const std::size_t split = SecondTableStart(fields);
  out.push_back({g.key, ColumnType::Integer});
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i == split) out.push_back({g.keyA, ColumnType::Integer});
    out.push_back({CustomColumnName(g, fields[i]), CustomColumnType(fields[i])});
  }
  if (split == fields.size()) out.push_back({g.keyA, ColumnType::Integer});
}

}  // namespace

std::vector<TableFill> Statements::CustomTables(Kind kind, const RunTables& t,
                                                const CustomFieldSet& custom, bool gifts) const {
  if (gifts && kind == Kind::Donors) return {};
  const CustomGroup g = gifts ? GiftGroup(kind, t) : DonorGroup(kind, t);
  const std::vector<CustomField>& fields = gifts ? custom.gift : custom.donor;
  // The ids of the run's donors or of the gifts of its rows.
  const std::string scope = gifts ? In("GiftId", t.rows) : In(t.donorKey, t.donors);
  const std::size_t split = SecondTableStart(fields);
  auto fill = [&](const std::string& table, const char* key, std::size_t from, std::size_t to) {
    std::string select, joins;
    int lists = 0;
    for (std::size_t i = from; i < to; ++i) {
      const CustomField& f = fields[i];
      const std::string id = std::to_string(f.id), column = CustomColumnName(g, f);
      if (!f.list) {
        select += ", " + std::string(g.alias) + ".custom" + id + " AS " + column;
        continue;
      }
      const std::string list = g.listTable + id;
      select += ", " + list + ".value AS " + column;
      joins += "LEFT JOIN " + list + " ON " + g.alias + ".FKcustom" + id + " = " + list + ".id) ";
      ++lists;
    }
    return TableFill{table,
                     "SELECT " + std::string(g.alias) + ".Id AS " + key + select + " INTO " + Into(table) + " FROM " +
                         Parens(lists) + g.record + " " + g.alias + " " + joins + "WHERE " + g.alias + ".Id IN " + scope,
                     {CreateIndex("idx_id", table, key)}};
  };
  return {fill(g.table, g.key, 0, split), fill(g.tableA, g.keyA, split, fields.size())};
}

std::string Statements::CustomColumns(Kind kind, const RunTables& t, const CustomFieldSet& custom, std::string& joins,
                                      int& count) {
  const std::string donorKey = kind == Kind::Donors ? "P.DonorId" : "P.DonorId2";
  std::string gifts, donors;
  // The gifts' tables are joined first; a donations mailing's rows name the donors' columns
  // before the gifts', the pledges' and consolidated kinds' joined rows the gifts' first, as
  // their output table holds them.
  if (kind != Kind::Donors) AddCustomGroup(custom.gift, GiftGroup(kind, t), "G.GiftId", "cf2", gifts, joins, count);
  AddCustomGroup(custom.donor, DonorGroup(kind, t), donorKey, "cf", donors, joins, count);
  return kind == Kind::Donations || kind == Kind::Donors ? donors + gifts : gifts + donors;
}

TableFill Statements::DonorInfo(Kind kind, const RunTables& t) const {
  const bool donors = kind == Kind::Donors;
  const char* key = donors ? "DonorId" : "DonorId2";
  // The donors joined to the recipients of a donors mailing (not deleted) or to the other kinds'
  // rows (deleted or not); a donor with several rows is written once.
  const std::string on = donors ? "d.id = " + t.recipients + ".Id" : t.rows + ".DonorId = d.id";
  const std::string from = Parens(kDonorLookupCount + 1) + "donor_donors d INNER JOIN " + (donors ? t.recipients : t.rows) +
                           " ON " + on + ") " + kDonorLookups;
  return {t.donorInfo,
          "SELECT DISTINCT " + DonorColumns(kind) + " INTO " + Into(t.donorInfo) + " FROM " + from +
              (donors ? "WHERE d.deleted = 0" : ""),
          {CreateIndex("idx_id", t.donorInfo, key)}};
}

std::string Statements::Rows(Kind kind, std::int32_t contentType, const RunTables& t, const CustomFieldSet& custom) const {
  return RowsText(kind, contentType, t, custom, "");
}

TableFill Statements::DonorOutput(const RunTables& t, const CustomFieldSet& custom) const {
  return {t.output, RowsText(Kind::Donors, -1, t, custom, t.output), {}};
}

TableFill Statements::JoinedRows(Kind kind, const RunTables& t, const CustomFieldSet& custom) const {
  return {t.joined,
          RowsText(kind, 0, t, custom, t.joined),
          {CreateIndex("idx_id1", t.joined, "GiftId"), CreateIndex("idx_id2", t.joined, "PaymentId"),
           CreateIndex("idx_id3", t.joined, "DonorId")}};
}

TableFill Statements::GiftRows(Kind kind, std::int32_t contentType, const RunTables& t) const {
  const bool credits = contentType == 5 && kind != Kind::Pledges;
  // The first table of the rows and its key, which the recipients' ids name.
  const char* first = kind == Kind::Pledges ? "donor_gifts dg" : credits ? "donor_gifts_payments_credits dgpc" : "donor_gifts_payments dgp";
  const std::string key = kind == Kind::Pledges ? "dg.Id" : credits ? "dgpc.Id" : "dgp.Id";
  // The rest of the joins, each closing one parenthesis, and how many.
  std::string joins;
  int count = kGiftLookupCount;
  if (kind == Kind::Pledges)
    joins = "INNER JOIN donor_gifts_payments dgp ON dg.Id = dgp.giftId) ", count += 1;
  else if (credits)
    joins = "INNER JOIN donor_gifts_payments dgp ON dgpc.FKPayment = dgp.Id) INNER JOIN donor_gifts dg ON dgp.giftId = dg.Id) "
            "LEFT JOIN donor_donors pd ON dg.DonorId = pd.id) ",
    count += 3;
  else
    joins = "INNER JOIN donor_gifts dg ON dgp.giftId = dg.Id) ", count += 1;
  joins += kGiftLookups;
  std::vector<std::string> list;
  for (const RowColumn& c : kind == Kind::Pledges ? InstallmentColumns() : PaymentColumns(credits))
    list.push_back(c.expression + " AS " + c.name);
  // One row per installment, payment or credit, however often the recipients name it (DISTINCT).
  // The recipients come first: each is looked up by its key, and the server keeps the written
  // join order beyond a few tables.
  const std::string fill = "SELECT DISTINCT " + Join(list) + " INTO " + Into(t.rows) + " FROM " + Parens(count + 1) +
                           t.recipients + " R INNER JOIN " + first + " ON " + RunKey("R.Id", Server()) + " = " + key + ") " +
                           joins;
  // The donor table and the joins read the rows by their donor; the consolidated kind reads its
  // row table whole.
  if (kind == Kind::Consolidated) return {t.rows, fill, {}};
  return {t.rows, fill, {CreateIndex("idx_id", t.rows, "DonorId")}};
}

std::string Statements::RowsText(Kind kind, std::int32_t, const RunTables& t, const CustomFieldSet& custom,
                                 const std::string& into) const {
  // The donor's group and mailing-list texts, which the donors module keeps, join the donor table.
  const std::string donor = kind == Kind::Donors ? "P.DonorId" : "P.DonorId2";
  std::string joins = "LEFT JOIN donor_ext_aggregates xa ON xa.FKDonorId = " + donor + ") ";
  int count = 1;
  const bool folded = kind == Kind::Pledges || kind == Kind::Consolidated;
  // A donors or donations mailing's rows: every custom table's key and fields, then the group
  // and mailing-list texts.
  const std::string columns = (folded ? std::string() : CustomColumns(kind, t, custom, joins, count)) +
                              ", xa.GroupNameString AS groupnamestring, xa.MailingListNameString AS mailinglistnamestring" +
                              (into.empty() ? "" : " INTO " + Into(into));
  // A donors mailing's rows are its donor table's, which holds the recipients' donors that are
  // not deleted, each once; the server keeps a recipient named twice as two rows.
  if (kind == Kind::Donors && Server())
    return "SELECT R.Id AS ListId, P.*" + columns + " FROM " + Parens(count + 1) + t.recipients + " R INNER JOIN " + t.donorInfo +
           " P ON R.Id = P.DonorId) " + joins;
  if (kind == Kind::Donors) return "SELECT P.DonorId AS ListId, P.*" + columns + " FROM " + Parens(count) + t.donorInfo + " P " + joins;
  // The other kinds' rows are their row table's, each with its donor's columns (a row whose donor
  // is gone has none and is left out). The pledges' and consolidated kinds' joined rows stand as
  // their output table does: the row table's columns, the custom tables', then the donor's by
  // name with its group and mailing-list texts among them.
  if (folded) {
    std::string joined;
    const std::string customColumns = CustomColumns(kind, t, custom, joins, count);
    for (const OutputColumn& c : DonorOutputColumns(kind)) {
      const bool texts = c.name == "groupnamestring" || c.name == "mailinglistnamestring";
      joined += ", " + (texts ? "xa." + std::string(c.name == "groupnamestring" ? "GroupNameString" : "MailingListNameString") +
                                    " AS " + c.name
                              : "P." + c.name);
    }
    return "SELECT G.*" + customColumns + joined + (into.empty() ? "" : " INTO " + Into(into)) + " FROM " +
           Parens(count + 1) + t.rows + " G INNER JOIN " + t.donorInfo + " P ON G.DonorId = P.DonorId2) " + joins;
  }
  return "SELECT G.*, P.*" + columns + " FROM " + Parens(count + 1) + t.rows + " G INNER JOIN " + t.donorInfo +
         " P ON G.DonorId = P.DonorId2) " + joins;
}

std::string Statements::RowOrder(Kind kind) const {
  // A pledge's installments and a consolidated donor's payments are folded in this order; the
  // other kinds write one item per row and need none (sorting wide rows costs the server most).
  switch (kind) {
    case Kind::Pledges: return "T1.DonorId, T1.GiftId, T1.expectedDate, T1.PaymentId";
    case Kind::Consolidated: return "T1.DonorId, T1.actualDate, T1.ListId";
    default: return "";
  }
}

const std::vector<OutputColumn>& Statements::FoldColumns(Kind kind) {
  using T = ColumnType;
  static const std::vector<OutputColumn> pledges = {{"PaymentId", T::Integer}, {"PledgePaymentTable", T::LongText}};
  static const std::vector<OutputColumn> consolidated = {
      {"ListId", T::Integer}, {"PaymentTable", T::LongText}, {"Transactions", T::LongText}};
  static const std::vector<OutputColumn> none;
  return kind == Kind::Pledges ? pledges : kind == Kind::Consolidated ? consolidated : none;
}

std::string Statements::CreateTable(const std::string& table, const std::vector<OutputColumn>& columns) const {
  std::string list;
  for (const OutputColumn& c : columns) {
    const char* type = "";
    switch (c.type) {
      case ColumnType::Integer: type = Server() ? "int" : "INTEGER"; break;
      case ColumnType::Money: type = Server() ? "money" : "CURRENCY"; break;
      case ColumnType::Date: type = Server() ? "datetime" : "DATETIME"; break;
      case ColumnType::Double: type = Server() ? "float" : "DOUBLE"; break;
      case ColumnType::LongText: type = Server() ? "nvarchar(max)" : "LONGTEXT"; break;
    }
    list += (list.empty() ? "" : ", ") + c.name + " " + type;
  }
  return (Server() ? "CREATE TABLE " : "CREATE TEMPORARY TABLE ") + table + " (" + list + ")";
}

std::string Statements::InsertRows(const std::string& table, const std::vector<OutputColumn>& columns,
                                   const std::vector<std::string>& values) const {
  std::string names, rows;
  for (const OutputColumn& c : columns) names += (names.empty() ? "" : ", ") + c.name;
  for (const std::string& v : values) rows += (rows.empty() ? "" : ", ") + v;
  return "INSERT INTO " + table + " (" + names + ") VALUES " + rows;
}

std::string Statements::CreateFoldTable(Kind kind, const std::string& table) const { return CreateTable(table, FoldColumns(kind)); }

std::string Statements::Literal(ColumnType type, const com::Variant& value) const {
  if (value.IsNull() || value.IsEmpty()) return type == ColumnType::LongText ? Text("") : "NULL";
  switch (type) {
    case ColumnType::LongText: return Text(value.ToString());
    case ColumnType::Date: return benivo::modCommon::VToSQL(value, benivo::icNULLABLE_DATE);
    default: return benivo::modCommon::VToSQL(value, benivo::icNUMBER);
  }
}

std::vector<OutputColumn> Statements::DonorOutputColumns(Kind kind) {
  using T = ColumnType;
  // The donor's columns but its key; the consolidated kind has its mail preference's text before
  // its solicitation preference's.
  const bool swapped = kind == Kind::Consolidated;
  return {
      {"companyname", T::LongText}, {"FKStatus", T::Integer}, {"title", T::LongText}, {"gender", T::LongText},
      {"fName", T::LongText}, {"mName", T::LongText}, {"lName", T::LongText}, {"maritalStatus", T::LongText},
      {"profession", T::LongText}, {"managerName", T::LongText}, {"department", T::LongText}, {"assistantName", T::LongText},
      {"display", T::LongText}, {"Address", T::LongText}, {"address1", T::LongText}, {"address2", T::LongText},
      {"city", T::LongText}, {"citystate", T::LongText}, {"state", T::LongText}, {"zip", T::LongText}, {"dpbc", T::LongText},
      {"country", T::LongText}, {"salutationFormal", T::LongText}, {"salutationInformal", T::LongText},
      {"addresseeFormal", T::LongText}, {"addresseeInformal", T::LongText}, {"suffix", T::LongText}, {"nickname", T::LongText},
      {"jobTitle", T::LongText}, {"phone", T::LongText}, {"url", T::LongText}, {"Email", T::LongText},
      {"doNotEmail", T::Integer}, {"doNotMail", T::Integer}, {"doNotSolicit", T::Integer}, {"profile", T::Integer},
      {"membersince", T::Date}, {"renewaldate", T::Date}, {"donorsource", T::LongText}, {"donorstatus", T::LongText},
      {"profiledescription", T::LongText}, {"entitytypedescription", T::LongText}, {"donordescription", T::LongText},
      {"donortypedescription", T::LongText}, {"phonename", T::LongText}, {"emailname", T::LongText},
      {"addressname", T::LongText}, {"contacttypedescription", T::LongText}, {"donotemaildescription", T::LongText},
      {"donotcalldescription", T::LongText}, {swapped ? "donotmaildescription" : "donotsolicitdescription", T::LongText},
      {swapped ? "donotsolicitdescription" : "donotmaildescription", T::LongText}, {"bestTimeToContact", T::LongText},
      {"bestWayToContact", T::LongText}, {"anonymousyesno", T::LongText}, {"assignedtodescription", T::LongText},
      {"acceptsmatchyesno", T::LongText}, {"matchdescription", T::LongText}, {"receiptgiftsyesno", T::LongText},
      {"donorreceiptgroupdescription", T::LongText}, {"groupnamestring", T::LongText}, {"mailinglistnamestring", T::LongText},
      {"dateEntered", T::Date}, {"dateLastAction", T::Date}, {"lastActionBydescription", T::LongText},
      {"lastAction", T::LongText}, {"phonename2", T::LongText}, {"phone2", T::LongText}, {"phonename3", T::LongText},
      {"phone3", T::LongText}, {"emailname2", T::LongText}, {"email2", T::LongText}, {"emailname3", T::LongText},
      {"email3", T::LongText}, {"addressname2", T::LongText}, {"addresslines2", T::LongText}, {"address2line1", T::LongText},
      {"address2line2", T::LongText}, {"citystate2", T::LongText}, {"city2", T::LongText}, {"state2", T::LongText},
      {"zip2", T::LongText}, {"dpbc2", T::LongText}, {"country2", T::LongText}, {"addressname3", T::LongText},
      {"addresslines3", T::LongText}, {"address3line1", T::LongText}, {"address3line2", T::LongText},
      {"citystate3", T::LongText}, {"city3", T::LongText}, {"state3", T::LongText}, {"zip3", T::LongText},
      {"dpbc3", T::LongText}, {"country3", T::LongText}};
}

std::vector<OutputColumn> Statements::OutputColumns(Kind kind, const CustomFieldSet& custom) {
  using T = ColumnType;
  std::vector<OutputColumn> out;
  // The row table's columns: their names and types do not depend on the dialect's expressions.
  const Statements& any = JetStatements();
  for (const RowColumn& c : kind == Kind::Pledges ? any.InstallmentColumns() : any.PaymentColumns(false))
    out.push_back({c.name, c.type});
  RunTables none;
  AddCustomOutputColumns(custom.gift, GiftGroup(kind, none), out);
  AddCustomOutputColumns(custom.donor, DonorGroup(kind, none), out);
  const std::vector<OutputColumn> donor = DonorOutputColumns(kind);
  out.insert(out.end(), donor.begin(), donor.end());
  if (kind == Kind::Pledges)
    out.insert(out.end(), {{"PledgePaymentTable", T::LongText}, {"PledgeBalance", T::Money}});
  else
    out.insert(out.end(), {{"PaymentTable", T::LongText}, {"Transactions", T::LongText}});
  return out;
}

TableFill Statements::OutputTable(Kind kind, const RunTables& t, const CustomFieldSet& custom) const {
  const std::string fill = CreateTable(t.output, OutputColumns(kind, custom));
  if (kind == Kind::Consolidated)
    return {t.output, fill, {CreateIndex("idx_id", t.output, "DonorId"), CreateIndex("idx_giftid", t.output, "GiftId")}};
  return {t.output, fill,
          {CreateIndex("idx_id1", t.output, "GiftId"), CreateIndex("idx_id2", t.output, "DonorId"),
           CreateIndex("idx_id3", t.output, "PaymentId")}};
}

std::vector<std::string> Statements::FillOutput(Kind kind, const RunTables& t) const {
  // The joined rows stand in the output table's columns' order (OutputColumns), which takes them
  // whole and then the folded texts; a pledge's balance follows its sums.
  const std::vector<OutputColumn>& folded = FoldColumns(kind);
  std::string values = "B.*";
  for (std::size_t i = 1; i < folded.size(); ++i) values += ", O." + folded[i].name;
  if (kind == Kind::Pledges) values += ", NULL";
  const std::string key = folded.front().name;
  std::vector<std::string> out = {"INSERT INTO " + t.output + " SELECT " + values + " FROM " + t.joined +
                                  " B INNER JOIN " + t.folds + " O ON B." + key + " = O." + key};
  // Each sum over the rows of the output row's pledge (by GiftId) or donor (by DonorId).
  const char* group = kind == Kind::Pledges ? "GiftId" : "DonorId";
  auto sum = [&](const char* column) {
    return std::string(column) + " = (SELECT SUM(D." + column + ") FROM " + t.joined + " D WHERE D." + group + " = " + t.output +
           "." + group + ")";
  };
  if (kind == Kind::Pledges) {
    out.push_back("UPDATE " + t.output + " SET " +
                  Join({sum("PledgeTotal"), sum("PledgeActual"), sum("expectedPayments"), sum("actualPayments"),
                        sum("outstandingPayments")}));
    out.push_back("UPDATE " + t.output + " SET PledgeBalance = PledgeTotal - PledgeActual");
  } else {
    out.push_back("UPDATE " + t.output + " SET " + Join({sum("DonationTotal"), sum("DonationReceiptedTotal"), sum("SoftCreditTotal")}));
  }
  return out;
}

std::string Statements::WithGiftModules(const std::string& rows, const GiftModules& loaded) const {
  std::string parens, columns, joins;
  if (loaded.grants) {
    parens += "(";
    columns += ", donor_grants.name As donationgrantname";
    joins += " LEFT JOIN donor_grants ON donor_gifts.FKGrantId = donor_grants.Id)";
  }
  if (loaded.memberships) {
    parens += "(";
    columns += Server() ? ", vw_donor_memberships.MembershipDisplay As donationmembershipdisplay"
                        : ", IIf(IsNull(vw_donor_memberships.MembershipId),'',vw_donor_memberships.MembershipDisplay) As "
                          "donationmembershipdisplay";
    joins += " LEFT JOIN vw_donor_memberships ON donor_gifts.FKMembershipId = vw_donor_memberships.MembershipId)";
  }
  if (loaded.events) {
    parens += "(((";
    // The reservation's event with the reservation's day (year-month-day, no leading zeros), else
    // the gift's own event.
    columns += Server() ? ", CASE WHEN donor_gifts.FKReservationId<>0 THEN eei1.Name + ' (' + CAST(YEAR(eer.ReservationDate) AS "
                          "NvarChar) + '-' + CAST(MONTH(eer.ReservationDate) AS NvarChar) + '-' + CAST(DAY(eer.ReservationDate) "
                          "AS NvarChar) + ')' ELSE eei2.Name END As donationeventname"
                        : ", IIf(donor_gifts.FKReservationId<>0,eei1.Name & ' (' & YEAR(eer.ReservationDate) & '-' & "
                          "MONTH(eer.ReservationDate) & '-' & DAY(eer.ReservationDate) & ')',eei2.Name) As donationeventname";
    joins += " LEFT JOIN events_event_reservations eer ON donor_gifts.FKReservationId = eer.Id) LEFT JOIN events_event_info eei1 "
             "ON eer.FKEventId = eei1.Id) LEFT JOIN events_event_info eei2 ON donor_gifts.FKEventId = eei2.Id)";
  }
  return "SELECT T1.*" + columns + " FROM (" + parens + rows + " T1 LEFT JOIN donor_gifts ON T1.GiftId = donor_gifts.Id)" + joins;
}

std::string Statements::DonorPayments(const RunTables& t) const {
  // The server joins the run's donors first (see GiftRows); the embedded database walks them as a list.
  const std::string donors = In(t.donorKey, t.donors);
  const std::string gifts =
      Server() ? "(" + t.donors + " T INNER JOIN donor_gifts dg ON T." + t.donorKey + " = dg.DonorId)" : "donor_gifts dg";
  const std::string gifts2 =
      Server() ? "(" + t.donors + " T2 INNER JOIN donor_gifts g2 ON T2." + t.donorKey + " = g2.DonorId)" : "donor_gifts g2";
  const std::string mine = Server() ? "" : " AND g2.DonorId IN " + donors;
  return "SELECT dg.DonorId, dgp.Id AS PaymentId, dgp.actualDate, dgp.actualAmount, dgp.expectedDate, dgp.expectedAmount, "
         "dg.pledge, x.ExcludeAmount, x.FKPayment AS ExcludedPayment FROM (" +
         gifts +
         " INNER JOIN donor_gifts_payments dgp ON dg.Id = dgp.giftId) "
         "LEFT JOIN (SELECT dgpc.FKPayment, SUM(dgpc.CreditAmount) AS ExcludeAmount FROM (" +
         gifts2 +
         " INNER JOIN donor_gifts_payments p2 ON g2.Id = p2.giftId) INNER JOIN donor_gifts_payments_credits dgpc ON "
         "dgpc.FKPayment = p2.Id WHERE dgpc.ExcludeFromDonationDonorOverallGiving <> 0" +
         mine + " GROUP BY dgpc.FKPayment) x ON dgp.Id = x.FKPayment WHERE " + (Server() ? "" : "dg.DonorId IN " + donors + " AND ") +
         "dg.deleted = 0 ORDER BY dg.DonorId, dgp.Id";
}

std::string Statements::DonorCredits(const RunTables& t) const {
  return "SELECT dgpc.CreditDonorId AS DonorId, dgp.Id AS PaymentId, dgp.actualDate, dgpc.CreditAmount FROM "
         "(donor_gifts_payments_credits dgpc INNER JOIN donor_gifts_payments dgp ON dgpc.FKPayment = dgp.Id) "
         "INNER JOIN donor_gifts dg ON dgp.giftId = dg.Id WHERE dgpc.CreditDonorId IN " +
         In(t.donorKey, t.donors) + " AND dg.deleted = 0 AND dgp.actualDate IS NOT NULL ORDER BY dgpc.CreditDonorId, dgp.Id, dgpc.Id";
}

namespace {

std::string SplitsOf(const std::string& payments) {
  return "SELECT dt.FKPayment, dt.id, dt.Amount, dt.transactionDate, f.value AS Fund FROM donor_gifts_payments_transactions dt "
         "INNER JOIN donor_funds f ON dt.FKFund = f.Id WHERE dt.Active <> 0 AND dt.FKPayment IN " +
         payments + " ORDER BY dt.FKPayment, dt.id";
}

}  // namespace

std::string Statements::Transactions(Kind kind, std::int32_t contentType, const RunTables& t) const {
  return SplitsOf(RecipientPayments(kind, contentType, t));
}

TableFill Statements::PledgeTable(Kind kind, const RunTables& t) const {
  // One row per pledge, however many of its installments the mailing holds: its sums and counts
  // over every installment, then its next unpaid one by expected date and id.
  const std::string pledges = "(SELECT GiftId FROM " + (kind == Kind::Consolidated ? t.output : t.rows) +
                              " WHERE gifttypedescription = 'Pledge Payment' GROUP BY GiftId) AS Pledges";
  const std::string installments =
      "(SELECT Pledges.GiftId, dgp.expectedAmount, dgp.actualAmount, " + Flag("dgp.expectedAmount <> 0") +
      " AS expectedPayments, " + Flag("dgp.actualDate IS NOT NULL") + " AS actualPayments FROM " + pledges +
      " INNER JOIN donor_gifts_payments dgp ON dgp.giftId = Pledges.GiftId) sq1";
  const std::string aggregates =
      "(SELECT GiftId, SUM(expectedAmount) AS PledgeTotal, SUM(actualAmount) AS PledgeActual, SUM(expectedPayments) AS "
      "PledgeExpectedPayments, SUM(actualPayments) AS PledgeActualPayments, ' ' AS PledgePaymentTable FROM " +
      installments + " GROUP BY GiftId) AS PledgeAggregates";
  const std::string fill = "SELECT * INTO " + Into(t.pledges) + " FROM (SELECT PledgeAggregates.*, " +
                           NextUnpaid("expectedDate", "PledgeAggregates.GiftId") + " AS nextPaymentDue, " +
                           NextUnpaid("expectedAmount", "PledgeAggregates.GiftId") + " AS nextPaymentAmount FROM " + aggregates +
                           ") sq2";
  std::vector<std::string> after;
  // The server's schedule column takes a long text; the embedded database's column holds a text of
  // any length as it is.
  if (Server()) after.push_back("ALTER TABLE " + t.pledges + " ALTER COLUMN PledgePaymentTable nvarchar(max)");
  after.push_back(CreateIndex("idx_giftid", t.pledges, "GiftId"));
  return {t.pledges, fill, after};
}

const std::vector<OutputColumn>& Statements::ScheduleColumns() {
  static const std::vector<OutputColumn> columns = {{"GiftId", ColumnType::Integer}, {"PledgePaymentTable", ColumnType::LongText}};
  return columns;
}

std::string Statements::WriteSchedules(const RunTables& t) const {
  // Only the pledges that have a schedule: one whose installments were gone when they were read
  // keeps the pledge table's blank.
  return "UPDATE " + t.pledges + " SET PledgePaymentTable = (SELECT S.PledgePaymentTable FROM " + t.schedules +
         " S WHERE S.GiftId = " + t.pledges + ".GiftId) WHERE GiftId IN (SELECT GiftId FROM " + t.schedules + ")";
}

std::string Statements::PledgeInformation(Kind kind, const RunTables& t) const {
  if (kind == Kind::Consolidated) {
    std::string columns;
    for (const char* c : {"ListId", "PaymentId", "DonationCreateDate", "PledgeFund", "pledgeacknowledgedYesNo",
                          "pledgehowAcknowledged", "pledgeacknowledgeddate", "receiptpaymentsYesNo",
                          "pledgereceiptgroupdescription", "closedYesNo"})
      columns += "O." + std::string(c) + ", ";
    return "SELECT " + columns + "PL.* FROM " + t.output + " O INNER JOIN " + t.pledges + " PL ON O.GiftId = PL.GiftId";
  }
  return "SELECT R.*, PL.* FROM " + t.rows + " R INNER JOIN " + t.pledges + " PL ON R.GiftId = PL.GiftId";
}

std::string Statements::PledgeTransactions(const RunTables& t) const {
  // The pledge table joined to every installment of its pledges and their splits: one row per
  // pledge, so each split comes once.
  return "SELECT DISTINCT dt.FKPayment, dt.id, dt.Amount, f.value AS Fund FROM ((" + t.pledges +
         " PL INNER JOIN donor_gifts_payments dgp ON " + RunKey("PL.GiftId", Server()) +
         " = dgp.giftId) INNER JOIN donor_gifts_payments_transactions dt ON dgp.Id = dt.FKPayment) INNER JOIN donor_funds f ON "
         "dt.FKFund = f.Id WHERE dt.Active <> 0 ORDER BY dt.FKPayment, dt.id";
}

std::string Statements::PledgeInstallments(const RunTables& t) const {
  // The pledge table comes first: a few pledges, each looked up by its installments' gift key.
  return "SELECT dgp.giftId AS GiftId, dgp.Id AS PaymentId, dgp.actualDate, dgp.actualAmount, f.value AS DonationFund, "
         "c.value AS DonationCampaign, pst.value AS PaymentType, dgp.expectedAmount, dgp.expectedDate, dgp.receiptedAmount "
         "FROM ((((" + t.pledges + " PL INNER JOIN donor_gifts_payments dgp ON PL.GiftId = dgp.giftId) "
         "INNER JOIN donor_gifts dg ON dgp.giftId = dg.Id) "
         "LEFT JOIN donor_funds f ON dgp.FKFund = f.Id) "
         "LEFT JOIN donor_campaigns c ON dg.FKcampaign = c.id) "
         "LEFT JOIN donor_list_gifts_payment_subtype pst ON dgp.paymentType = pst.id "
         "ORDER BY dgp.giftId, dgp.expectedDate, dgp.Id";
}

const Statements& JetStatements() {
  static const Statements s(Statements::Dialect::Jet);
  return s;
}

const Statements& ServerStatements() {
  static const Statements s(Statements::Dialect::Server);
  return s;
}

}  // namespace donors::merge
