// The gift and donation row sources of schema 31, with the online fundraising links, the
// fundraiser and the recurring profile of a payment: on a server views, on a file stored queries.
// Both dialects join the same tables in the same order on the same conditions and give the same
// columns in the same order; the file's texts spell a few column names in their own case, as the
// programs reading them expect.
//
// The file's inner joins run left to right ((a JOIN b) JOIN c rather than a JOIN (b JOIN c)):
// the same rows, and the engine's column-change check can resolve every name of such a query.
#include "schema/GiftRowSources.h"

#include <initializer_list>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "schema/RowSources.h"
#include "schema/ViewSql.h"

namespace benivo::schema {

namespace {

// The aliases of the texts, which never take the server's schema prefix.
bool IsAlias(const std::string& name) {
  static const char* const aliases[] = {"MatchingGift", "MatchingDonor", "MatchedPayment", "MatchedGift",
                                        "MatchedDonor", "giftDonor",     "drdp",           "RPS",
                                        "RPR",          "RPC",           "dgp",            "dg"};
  for (const char* a : aliases)
    if (name == a) return true;
  return false;
}

// One row source being written in both dialects at once.
class SourceText {
 public:
  SourceText(bool server, bool prefixed) : server_(server), prefixed_(prefixed) {}

  // "@" in a text stands for the server's schema prefix where this row source writes it.
  std::string P(const std::string& text) const {
    std::string out;
    for (char c : text) {
      if (c == '@') {
        if (server_ && prefixed_) out += "dbo.";
      } else {
        out += c;
      }
    }
    return out;
  }
  std::string Ref(const std::string& table, const std::string& column) const {
    return (IsAlias(table) ? table : P("@" + table)) + "." + column;
  }
  // The file's spelling of a column name, where it has one of its own.
  void Spell(std::map<std::string, std::string> names) { spell_ = std::move(names); }
  std::string Name(const std::string& column) const {
    if (server_) return column;
    auto it = spell_.find(column);
    return it == spell_.end() ? column : it->second;
  }

  // A column of a table under its own name, or under `as`.
  SourceText& Col(const std::string& table, const std::string& column, const std::string& as = "") {
    const std::string source = Ref(table, Name(column));
    items_.push_back(as.empty() ? source : source + " AS " + Name(as));
    return *this;
  }
  SourceText& Cols(const std::string& table, const std::vector<std::string>& columns) {
    for (const auto& c : columns) Col(table, c);
    return *this;
  }
  // A computed column in each dialect's form.
  SourceText& Expr(const std::string& server, const std::string& jet, const std::string& as) {
    items_.push_back((server_ ? P(server) : jet) + " AS " + as);
    return *this;
  }
  // An empty text for a missing value.
  SourceText& EmptyIfNull(const std::string& table, const std::string& column, const std::string& as) {
    const std::string x = Ref(table, column);
    items_.push_back((server_ ? "IsNull(" + x + ",'')" : "IIf(IsNull(" + x + "),''," + x + ")") + " AS " + as);
    return *this;
  }
  // "Anonymous" for an anonymous gift, else the display: the server's text names both without
  // the schema prefix.
  SourceText& Anonymous(const std::string& gift, const std::string& serverDisplay, const std::string& jetDisplay,
                  const std::string& as) {
    const std::string g = gift + ".anonymous";
    items_.push_back((server_ ? "CASE WHEN " + g + " = 1 THEN 'Anonymous' ELSE " + serverDisplay + " END"
                              : "IIf(" + g + ",'Anonymous'," + jetDisplay + ")") +
                     " AS " + as);
    return *this;
  }
  SourceText& MatchedAnonymous() {
    return Anonymous("MatchedGift", "IsNull(MatchedDonor.display,'')", "IIf(IsNull(MatchedDonor.display),'',MatchedDonor.display)",
                     "MatchedAnonymousDisplay");
  }
  SourceText& MatchingAnonymous() {
    return Anonymous("MatchingGift", "IsNull(MatchingDonor.display,'')",
                     "IIf(IsNull(MatchingDonor.display),'',MatchingDonor.display)", "MatchingAnonymousDisplay");
  }

  std::string List() const {
    std::string out;
    for (const auto& item : items_) out += (out.empty() ? "" : ", ") + item;
    return out;
  }
  bool Server() const { return server_; }

 private:
  bool server_, prefixed_;
  std::map<std::string, std::string> spell_;
  std::vector<std::string> items_;
};

struct Join {
  bool inner;
  std::string table;  // "@" for the prefix
  std::string on;
};

// The FROM clause: the joins in their order, a flat chain on the server and each wrapped with the
// ones before it on a file (where `jetLead` joins come first, in place of the server's nested
// first source).
std::string From(const SourceText& t, const std::string& serverBase, const std::string& jetBase,
                 const std::vector<Join>& jetLead, const std::vector<Join>& joins) {
  FromClause from(ViewSql{t.Server()}, t.P(t.Server() ? serverBase : jetBase));
  std::vector<Join> all = t.Server() ? joins : jetLead;
  if (!t.Server()) all.insert(all.end(), joins.begin(), joins.end());
  for (const auto& j : all) j.inner ? from.Inner(t.P(j.table), t.P(j.on)) : from.Left(t.P(j.table), t.P(j.on));
  return from.Text();
}

std::string Head(const SourceText& t, const std::string& name, bool prefixed = true) {
  return t.Server() ? "CREATE VIEW " + std::string(prefixed ? "dbo." : "") + name + " AS SELECT "
                    : "CREATE PROCEDURE " + name + " AS SELECT ";
}

// The matching chain: M1 and M2 (the gift matching a payment and its donor), M3 to M5 (the
// payment a gift matches, its gift and donor).
std::vector<Join> Matching() {
  std::vector<Join> out;
  out.push_back({false, "@donor_gifts AS MatchingGift", "@donor_gifts_payments.FKMatch = MatchingGift.id"});
  out.push_back({false, "@vw_donor_list_query_simple AS MatchingDonor", "MatchingGift.donorId = MatchingDonor.id"});
  out.push_back({false, "@donor_gifts_payments AS MatchedPayment", "@donor_gifts.FKMatch = MatchedPayment.id"});
  out.push_back({false, "@donor_gifts AS MatchedGift", "MatchedPayment.giftId = MatchedGift.id"});
  out.push_back({false, "@vw_donor_list_query_simple AS MatchedDonor", "MatchedGift.donorId = MatchedDonor.id"});
  return out;
}
Join Aggregates(const std::string& donors) {
  const std::string d = donors == "giftDonor" ? donors : "@" + donors;
  return {false, "@donor_ext_aggregates", d + ".id = @donor_ext_aggregates.FKdonorId"};
}
const Join kGrant{false, "@donor_grants", "@donor_gifts.FKGrantId = @donor_grants.Id"};
const Join kProfile{false, "@donor_recurring_donation_profiles",
                    "@donor_gifts_payments.FKRecurringProfileId = @donor_recurring_donation_profiles.Id"};
const Join kMembership{false, "@vw_donor_memberships", "@donor_gifts.FKMembershipId = @vw_donor_memberships.MembershipId"};
const Join kIntegration{false, "@vw_varedidadid_donation_information",
                        "@donor_gifts_payments.id = @vw_varedidadid_donation_information.FKVaredIdadidPaymentId"};

// The gift's custom fields: texts, dates, lists, numbers and amounts.
std::vector<std::string> GiftCustomFields() {
  return Numbered("custom", 1, 25) + Numbered("custom", 50, 59) + Numbered("FKcustom", 100, 119) +
         Numbered("custom", 150, 159) + Numbered("custom", 200, 209);
}
const std::vector<std::string> kDonorNames = {"profile",  "address",     "citystate",        "title",
                                              "fName",    "mName",       "lName",            "suffix",
                                              "nickname", "companyname", "salutationFormal", "salutationInformal",
                                              "addresseeFormal", "addresseeInformal"};
const std::vector<std::string> kDonorContact = {"gender",   "maritalStatus", "url",   "phoneName", "phone",
                                                "emailName", "email",        "addressName", "address1", "address2",
                                                "city",     "state",         "zip",   "country"};
const std::vector<std::string> kCardColumns = {
    "equipmentManufacturer", "equipmentSerialNumber", "equipmentCondition", "equipmentModel",    "transactionId",
    "creditCardType",        "creditAccountNumber",   "creditNameOnCard",   "creditExpiresMonth", "creditExpiresYear",
    "creditBillingAddress",  "creditBillingCity",     "creditBillingState", "creditBillingZip",  "securityCompany",
    "securityShares",        "appraiserName",         "appraiserAddress",   "appraiserCity",     "appraiserState",
    "appraiserZip",          "receiptedAmount"};
const std::vector<std::string> kLinkColumns = {"VaredIdadidEventId", "VaredIdadidTeamId", "VaredIdadidSource",
                                               "VaredIdadidContactId"};

// The first columns of a payment row in both history row sources: the card, security and
// appraiser fields, the receipted and not receipted amounts and the receipt.
void PaymentDetail(SourceText& t) {
  t.Cols("donor_gifts_payments", kCardColumns);
  t.Expr("@donor_gifts_payments.actualAmount - @donor_gifts_payments.receiptedAmount",
         "donor_gifts_payments.actualAmount - donor_gifts_payments.receiptedAmount", "nonreceiptedAmount");
  t.Cols("donor_gifts_payments", {"receiptNumber", "receiptDate", "receipt", "FKreceiptGroup"});
  t.Col("donor_gifts", "FKhonorarium");
}

// The columns the two history row sources share after the payment's: the donor's names and
// contact, the gift's custom fields and audit, groups, membership, grant, event, recurring
// profile, mailing lists and the online fundraising links.
void DonorAndGiftTail(SourceText& t, const std::string& donors, bool withDonorType, bool fundraiserIdLast) {
  t.Cols(donors, kDonorNames).Col(donors, "description", "donorDescription");
  t.Cols(donors, withDonorType ? kDonorContact + std::vector<std::string>{"FKdonortype"} : kDonorContact);
  t.Col(donors, "FKsource", "donorFKSource").Cols(donors, {"FKstatus", "assignedTo"});
  t.Cols("donor_gifts", GiftCustomFields() + std::vector<std::string>{"dateEntered", "dateLastAction", "lastActionBy",
                                                                      "lastAction", "createdBy"});
  t.Col("donor_ext_aggregates", "GroupNameString").Col("donor_gifts", "FKMembershipId");
  t.Expr("IsNull(@vw_donor_memberships.MembershipDisplay,'')",
         "IIf(IsNull(vw_donor_memberships.MembershipId),'',vw_donor_memberships.MembershipDisplay)", "MembershipDisplay");
  t.Col("donor_gifts", "FKGrantId").EmptyIfNull("donor_grants", "Name", "grantName");
  t.Cols("donor_gifts", {"FKEventId", "FKReservationId"}).Col("donor_gifts_payments", "FKRecurringProfileId");
  t.EmptyIfNull("donor_recurring_donation_profiles", "Name", "recurringProfileName");
  t.Col("donor_ext_aggregates", "MailingListNameString");
  t.Cols("donor_gifts_payments", kLinkColumns);
  t.Cols("donor_gifts_payments", fundraiserIdLast ? std::vector<std::string>{"VaredIdadidFundraiserId", "FundraiserId"}
                                                  : std::vector<std::string>{"FundraiserId", "VaredIdadidFundraiserId"});
}

// The online fundraising names, which the server's text spells ISNULL(x, '').
void IntegrationNames(SourceText& t) {
  for (const char* name : {"VaredIdadidTeam", "VaredIdadidEvent", "VaredIdadidFundraiser"}) {
    const std::string x = t.Ref("vw_varedidadid_donation_information", name);
    t.Expr("ISNULL(" + x + ", '')", "IIf(IsNull(" + x + "),''," + x + ")", std::string(name) + "Name");
  }
}

const char* const kPledgePayment = "CASE WHEN donor_gifts.pledge = 1 THEN 'Pledge Payment' ELSE 'Gift' END";
const char* const kJetPledgePayment = "IIf([donor_gifts.pledge],'Pledge Payment','Gift')";

std::vector<Join> Concat(std::vector<Join> a, const std::vector<Join>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A gift's figures over its payments of a listed type (`p`, `subtype` and `type` name the
// payments and their two type lists): the aggregates the payment summary groups and the gift
// list's file form reads gift by gift. A gift is open while its expected sum is above its actual
// sum, on both engines (an overpaid gift is not open).
class PaymentFigures {
 public:
  PaymentFigures(bool server, std::string p, std::string subtype, std::string type)
      : server_(server), p_(std::move(p)), subtype_(std::move(subtype)), type_(std::move(type)) {}

  // The figures in the order of the summary's columns, each with its name.
  std::vector<std::pair<std::string, std::string>> Columns() const {
    const std::string outstanding = Sum("expectedAmount") + " - " + Sum("actualAmount");
    // Written out on both engines: the file engine reads no alias of the same list beside aggregates.
    const std::string count = "Count(" + p_ + ".expectedDate) - Count(" + p_ + ".actualDate)";
    return {{"openPledge", server_ ? "CASE WHEN " + outstanding + " > 0 THEN 1 ELSE 0 END" : "Abs(" + outstanding + " > 0)"},
            {"expectedAmount", Sum("expectedAmount")},
            {"actualAmount", Sum("actualAmount")},
            {"receiptedAmount", Sum("receiptedAmount")},
            {"outstandingAmount", outstanding},
            {"primaryType", "Min(" + type_ + ".[value])"},
            {"subType", "Min(" + subtype_ + ".[value])"},
            {"expectedPayments", "Count(" + p_ + ".expectedDate)"},
            {"actualPayments", "Count(" + p_ + ".actualDate)"},
            {"outstandingPayments", count},
            {"startDate", "Min(" + p_ + ".actualDate)"},
            {"endDate", "Max(" + p_ + ".actualDate)"}};
  }
  std::string Of(const std::string& name) const {
    for (const auto& [column, expression] : Columns())
      if (column == name) return expression;
    return {};
  }
  // The place of figure `name` among Columns(): a file packs them in that order.
  std::size_t Position(const std::string& name) const {
    const auto columns = Columns();
    for (std::size_t k = 0; k < columns.size(); ++k)
      if (columns[k].first == name) return k;
    throw std::logic_error("no payment figure named " + name);
  }
  // Whether gift `gift` has a payment of a listed type: the listed subtypes are gathered once per
  // statement and each payment's type is tested against them, where a join with the type lists
  // would look both up for every payment.
  std::string HasListed(const ViewSql& v, const std::string& gift) const {
    return "EXISTS (SELECT 1 FROM " + Source(v, "donor_gifts_payments", p_) + " WHERE " + p_ + ".giftId = " + gift +
           " AND " + p_ + ".paymentType IN " + ListedSubtypes(v) + ")";
  }
  // The payments with their subtypes (`WithSubtypes`) and the test that a subtype's type is in
  // the type list (`TypeListed`, the list gathered once per statement): the payments of a listed
  // type, with one look-up per payment where the join with both lists makes two.
  std::string WithSubtypes(const ViewSql& v) const {
    FromClause from(v, Source(v, "donor_gifts_payments", p_));
    from.Inner(Source(v, "donor_list_gifts_payment_subtype", subtype_), p_ + ".paymentType = " + subtype_ + ".id");
    return from.Text();
  }
  std::string TypeListed(const ViewSql& v) const {
    return subtype_ + ".type IN (SELECT " + type_ + ".id FROM " + Source(v, "donor_list_gifts_payment_type", type_) + ")";
  }
  std::string ListedSubtypes(const ViewSql& v) const {
    FromClause types(v, Source(v, "donor_list_gifts_payment_subtype", subtype_));
    types.Inner(Source(v, "donor_list_gifts_payment_type", type_), subtype_ + ".type = " + type_ + ".id");
    return "(SELECT " + subtype_ + ".id FROM " + types.Text() + ")";
  }
  // The payments with their types, joined left to right.
  std::string Listed(const ViewSql& v) const {
    FromClause from(v, Source(v, "donor_gifts_payments", p_));
    from.Inner(Source(v, "donor_list_gifts_payment_subtype", subtype_), p_ + ".paymentType = " + subtype_ + ".id")
        .Inner(Source(v, "donor_list_gifts_payment_type", type_), subtype_ + ".type = " + type_ + ".id");
    return from.Text();
  }

 private:
  std::string Sum(const char* column) const { return "Sum(" + p_ + "." + column + ")"; }
  static std::string Source(const ViewSql& v, const std::string& table, const std::string& alias) {
    return v.T(table) == alias ? alias : v.T(table) + " AS " + alias;
  }
  bool server_;
  std::string p_, subtype_, type_;
};

// The expected date or amount of a gift's earliest unpaid payment (ties to the lower key). With
// `nullTest` an unpaid payment is one without an actual date (what IsDate tests of a date column),
// tested with no call of a support function.
std::string NextUnpaid(bool server, const std::string& column, const std::string& gift, bool nullTest = false) {
  const std::string unpaid = nullTest ? "dgp1.actualDate IS NULL"
                             : server ? "IsDate(dgp1.actualDate) = 0"
                                      : "Not IsDate(dgp1.actualDate)";
  return "(SELECT TOP 1 dgp1." + column + " FROM " + ViewSql{server}.T("donor_gifts_payments") +
         " AS dgp1 WHERE dgp1.giftId = " + gift + " AND " + unpaid + " ORDER BY dgp1.expectedDate, dgp1.id)";
}

}  // namespace

const char* const kJetNewestGiftFirst = " ORDER BY donor_gifts.created DESC , donor_gifts.id DESC;";
const char* const kJetPaymentsByGift = " ORDER BY donor_gifts_payments.giftId, donor_gifts_payments.expectedDate DESC;";

// One row per gift with payments (the step to 30 makes it and a new database too).
RowSource GiftPaymentSummary(bool server) {
  const ViewSql v{server};
  const std::string g = v.T("donor_gifts"), p = v.T("donor_gifts_payments"),
                    subtype = v.T("donor_list_gifts_payment_subtype"), type = v.T("donor_list_gifts_payment_type");
  const PaymentFigures figures(server, p, subtype, type);
  SelectList s;
  s.Add(p + ".giftId").Add(g + ".pledge");
  for (const auto& [column, expression] : figures.Columns()) {
    s.As(expression, column);
    if (column == "endDate") s.Add(g + ".deleted");
  }
  s.As(NextUnpaid(server, "expectedDate", p + ".giftId"), "nextPaymentDue");
  s.As(NextUnpaid(server, "expectedAmount", p + ".giftId"), "nextPaymentAmount");
  s.Add(g + ".OriginalPledgeAmount");
  FromClause from(v, g);
  from.Inner(p, g + ".id = " + p + ".giftId")
      .Inner(subtype, p + ".paymentType = " + subtype + ".id")
      .Inner(type, subtype + ".type = " + type + ".id");
  return {"vw_donor_gift_payment_summary_query",
          v.Create("vw_donor_gift_payment_summary_query") + "SELECT " + s.Text() + " FROM " + from.Text() + " GROUP BY " + p +
              ".giftId, " + g + ".pledge, " + g + ".deleted, " + g + ".OriginalPledgeAmount" +
              (server ? "" : " ORDER BY donor_gifts_payments.giftId, Max(donor_gifts_payments.actualDate) DESC") + v.End()};
}

// 2: every payment with its types, card and matches.
RowSource GiftPaymentQuery(bool server) {
  SourceText t(server, true);
  t.Spell({{"FKReceiptAction", "FKreceiptAction"}});
  t.MatchedAnonymous().MatchingAnonymous().Cols("donor_gifts_payments", {"id", "giftId"}).Col("donor_gifts", "pledge");
  t.Col("donor_gifts_payments", "paymentType", "typeId")
      .Col("donor_list_gifts_payment_type", "value", "primaryType")
      .Col("donor_list_gifts_payment_subtype", "value", "subType");
  t.Cols("donor_gifts_payments",
         {"expectedDate", "actualDate", "expectedAmount", "actualAmount", "receiptedAmount", "description",
          "equipmentManufacturer", "equipmentSerialNumber", "equipmentCondition", "equipmentModel", "transactionId",
          "creditAccountNumber", "creditNameOnCard", "creditBillingAddress", "creditBillingCity", "creditBillingState",
          "creditBillingZip", "creditExpiresMonth", "creditExpiresYear"});
  t.Col("donor_gifts_payments", "creditCardType", "creditTypeId").Col("donor_list_creditcards", "Value", "creditType");
  t.Cols("donor_gifts_payments", {"checkNumber", "checkDate", "securityCompany", "securityShares", "acknowledged",
                                  "howAcknowledged", "acknowledgedDate", "acknowledgedMailingList"});
  t.Col("donor_gifts", "deleted").Cols("donor_gifts_payments", {"FKMatch", "FKFund"});
  t.EmptyIfNull("MatchingDonor", "display", "MatchingDonor").EmptyIfNull("MatchedDonor", "display", "MatchedDonor");
  t.Cols("donor_gifts_payments", std::vector<std::string>{"receiptDate", "receiptNumber", "receipt", "FKreceiptGroup",
                                                          "receiptHistory", "FKReceiptAction", "appraiserName",
                                                          "appraiserAddress", "appraiserCity", "appraiserState",
                                                          "appraiserZip", "FKRecurringProfileId"} +
                                     kLinkColumns + std::vector<std::string>{"VaredIdadidFundraiserId", "FundraiserId"});
  std::vector<Join> joins = {
      {true, "@donor_list_gifts_payment_subtype", "@donor_gifts_payments.paymentType = @donor_list_gifts_payment_subtype.id"},
      {true, "@donor_list_gifts_payment_type", "@donor_list_gifts_payment_subtype.type = @donor_list_gifts_payment_type.id"},
      {false, "@donor_list_creditcards", "@donor_gifts_payments.creditCardType = @donor_list_creditcards.Id"},
      {true, "@donor_gifts", "@donor_gifts_payments.giftId = @donor_gifts.id"}};
  joins = [&] {
    auto m = Matching();
    joins.insert(joins.end(), m.begin(), m.end());
    return joins;
  }();
  return {"vw_donor_gift_payment_query",
          Head(t, "vw_donor_gift_payment_query") + t.List() + " FROM " +
              From(t, "@donor_gifts_payments", "donor_gifts_payments", {}, joins) +
              (server ? "" : kJetPaymentsByGift)};
}

// 4: every payment of a gift with the gift, the donor and the names behind it.
RowSource DonationHistory(bool server) {
  SourceText t(server, true);
  // The file's text names these as the programs reading it do; on a server the payment links
  // end with the fundraiser's id at the service, on a file with the one in the database.
  t.Spell({{"FKreceiptGroup", "FKReceiptGroup"}, {"city", "City"}, {"state", "State"}, {"zip", "Zip"}});
  t.Anonymous("donor_gifts", "vw_donor_list_query_simple.display", "vw_donor_list_query_simple.display", "AnonymousDisplay")
      .MatchedAnonymous()
      .MatchingAnonymous();
  t.Col("donor_gifts", "created", "createDate").Col("donor_gifts", "id");
  t.Cols("vw_donor_list_query_simple", {"FKdonortype", "DonorType"});
  t.Expr(kPledgePayment, kJetPledgePayment, "giftType");
  t.Col("donor_gifts", "id", "giftId").Col("donor_gifts", "FKcreditId");
  t.Col("vw_donor_list_query_simple", "display", "donorName").Col("vw_donor_list_query_simple", "friendlyDisplay", "donorFriendlyName");
  t.Cols("donor_gifts_payments", {"expectedDate", "actualDate", "expectedAmount", "actualAmount"});
  t.Cols("donor_gifts", {"pledge", "donorId", "solicitor", "FKsource"}).Col("donor_gifts_payments", "FKFund");
  t.Cols("donor_gifts", {"FKcampaign", "anonymous", "closed", "notes", "directed", "directedPurpose"});
  t.Cols("donor_gifts_payments", {"acknowledged", "howAcknowledged", "acknowledgedDate", "acknowledgedMailingList"});
  t.Cols("donor_gifts", {"deleted", "FKMatch"}).Col("donor_gifts_payments", "checkNumber");
  t.Col("donor_gifts_payments", "description", "paymentDescription").Col("donor_gifts_payments", "checkDate");
  t.EmptyIfNull("MatchingDonor", "display", "MatchingDonor").EmptyIfNull("MatchedDonor", "display", "MatchedDonor");
  t.Col("donor_gifts_payments", "id", "PaymentID").Col("donor_list_gifts_payment_subtype", "value", "paymentTypeDescription");
  PaymentDetail(t);
  DonorAndGiftTail(t, "donor_donors", false, !server);
  IntegrationNames(t);
  const std::vector<Join> lead = {
      {true, "donor_gifts", "donor_gifts_payments.giftId = donor_gifts.id"},
      {true, "vw_donor_list_query_simple", "donor_gifts.donorId = vw_donor_list_query_simple.id"}};
  const std::vector<Join> joins = Concat(
      Matching(),
      {{false, "@donor_donors", "@donor_gifts.donorId = @donor_donors.id"},
       {false, "@donor_list_gifts_payment_subtype", "@donor_gifts_payments.paymentType = @donor_list_gifts_payment_subtype.id"},
       Aggregates("donor_donors"), kGrant, kProfile, kMembership, kIntegration});
  return {"vw_donor_donation_history",
          Head(t, "vw_donor_donation_history") + t.List() + " FROM " +
              From(t,
                   "@donor_gifts_payments INNER JOIN @donor_gifts INNER JOIN @vw_donor_list_query_simple ON "
                   "@donor_gifts.donorId = @vw_donor_list_query_simple.id ON @donor_gifts_payments.giftId = @donor_gifts.id",
                   "donor_gifts_payments", lead, joins) +
              (server ? "" : kJetNewestGiftFirst)};
}

// 5: every active ledger transaction of a payment, with the same names as the history.
RowSource TransactionHistory(bool server) {
  SourceText t(server, true);
  t.Spell({{"FKreceiptGroup", "FKReceiptGroup"}, {"FKdonortype", "FKDonorType"}});
  t.Anonymous("donor_gifts", "donor_donors.display", "donor_donors.display", "AnonymousDisplay")
      .MatchedAnonymous()
      .MatchingAnonymous();
  t.Col("donor_gifts", "created", "createDate").Col("donor_gifts", "id");
  t.Expr(kPledgePayment, kJetPledgePayment, "giftType");
  t.Col("donor_gifts", "id", "giftId").Col("donor_gifts", "FKcreditId");
  t.Col("donor_donors", "display", "donorName").Col("donor_donors", "friendlyDisplay", "donorFriendlyName");
  t.Cols("donor_gifts_payments", {"expectedDate", "actualDate"});
  t.Col("donor_gifts_payments_transactions", "amount", "expectedAmount");
  t.Expr("CASE WHEN IsDate(donor_gifts_payments.actualDate) = 1 THEN donor_gifts_payments_transactions.amount ELSE 0 END",
         "IIf(donor_gifts_payments.actualDate,donor_gifts_payments_transactions.amount,0)", "actualAmount");
  t.Cols("donor_gifts", {"pledge", "donorId", "solicitor", "FKsource"}).Col("donor_gifts_payments_transactions", "FKFund");
  t.Cols("donor_gifts", {"FKcampaign", "anonymous", "closed", "notes", "directed", "directedPurpose"});
  t.Cols("donor_gifts_payments", {"acknowledged", "howAcknowledged", "acknowledgedDate", "acknowledgedMailingList"});
  t.Cols("donor_gifts", {"deleted", "FKMatch"}).Col("donor_gifts_payments", "checkNumber");
  t.Col("donor_gifts_payments", "description", "paymentDescription").Col("donor_gifts_payments", "checkDate");
  t.EmptyIfNull("MatchingDonor", "display", "MatchingDonor").EmptyIfNull("MatchedDonor", "display", "MatchedDonor");
  t.Col("donor_gifts_payments_transactions", "id", "PaymentTransactionId").Col("donor_gifts_payments", "id", "PaymentId");
  t.Col("donor_list_gifts_payment_subtype", "value", "paymentTypeDescription");
  PaymentDetail(t);
  DonorAndGiftTail(t, "donor_donors", true, true);
  IntegrationNames(t);
  const std::vector<Join> lead = {
      {true, "donor_gifts_payments", "donor_gifts_payments_transactions.FKPayment = donor_gifts_payments.id"},
      {true, "donor_gifts", "donor_gifts_payments.giftId = donor_gifts.id"},
      {true, "donor_donors", "donor_gifts.donorId = donor_donors.id"}};
  const std::vector<Join> joins = Concat(
      Matching(),
      {{false, "@donor_list_gifts_payment_subtype", "@donor_gifts_payments.paymentType = @donor_list_gifts_payment_subtype.id"},
       Aggregates("donor_donors"), kGrant, kProfile, kMembership, kIntegration});
  return {"vw_donor_donation_transaction_history",
          Head(t, "vw_donor_donation_transaction_history") + t.List() + " FROM " +
              From(t,
                   "@donor_gifts_payments_transactions INNER JOIN @donor_gifts_payments INNER JOIN @donor_gifts INNER JOIN "
                   "@donor_donors ON @donor_gifts.donorId = @donor_donors.id ON @donor_gifts_payments.giftId = "
                   "@donor_gifts.id ON @donor_gifts_payments_transactions.FKPayment = @donor_gifts_payments.id",
                   "donor_gifts_payments_transactions", lead, joins) +
              (server ? " WHERE (dbo.donor_gifts_payments_transactions.Active = 1)"
                      : std::string(" WHERE (((donor_gifts_payments_transactions.Active)=True))") + kJetNewestGiftFirst)};
}

// 6: every payment of a gift that is not deleted, with its donor's fields.
RowSource GiftPaymentsQuery(bool server) {
  SourceText t(server, true);
  t.Spell({{"FKhonorarium", "FKHonorarium"}});
  t.Anonymous("donor_gifts", "giftDonor.display", "giftDonor.display", "AnonymousDisplay").MatchedAnonymous().MatchingAnonymous();
  t.Cols("donor_gifts_payments", {"id", "giftId"}).Col("donor_gifts_payments", "paymentType", "paymentTypeId");
  t.Col("donor_list_gifts_payment_subtype", "type", "paymentSubTypeId").Col("donor_gifts", "pledge");
  t.Cols("donor_gifts_payments",
         {"expectedDate", "actualDate", "expectedAmount", "actualAmount", "receiptedAmount", "description",
          "equipmentManufacturer", "equipmentSerialNumber", "equipmentCondition", "equipmentModel", "transactionId",
          "creditAccountNumber", "creditNameOnCard", "creditBillingAddress", "creditBillingCity", "creditBillingState",
          "creditBillingZip", "creditExpiresMonth", "creditExpiresYear"});
  t.Col("donor_gifts_payments", "creditCardType", "creditTypeId");
  t.Cols("donor_gifts_payments",
         {"checkNumber", "checkDate", "securityCompany", "securityShares", "acknowledged", "howAcknowledged"});
  t.Cols("donor_gifts", {"solicitor", "FKsource", "FKcampaign", "userId", "anonymous", "closed"});
  t.Col("giftDonor", "display", "donorName").Col("donor_gifts", "donorId");
  t.Cols("donor_gifts_payments", {"acknowledgedDate", "acknowledgedMailingList"}).Col("donor_gifts", "deleted");
  t.Cols("donor_gifts_payments", {"FKMatch", "FKFund"});
  t.EmptyIfNull("MatchingDonor", "display", "MatchingDonor").EmptyIfNull("MatchedDonor", "display", "MatchedDonor");
  t.Cols("giftDonor", kDonorNames).Col("giftDonor", "description", "donorDescription");
  t.Cols("giftDonor", kDonorContact + std::vector<std::string>{"FKdonortype"});
  t.Col("giftDonor", "FKsource", "donorFKSource").Cols("giftDonor", {"FKstatus", "assignedTo"});
  t.Col("donor_gifts_payments", "id", "PaymentId").Col("donor_gifts", "FKhonorarium").Col("donor_gifts", "created", "createDate");
  t.Cols("donor_gifts", std::vector<std::string>{"notes", "directed", "directedPurpose"} + GiftCustomFields() +
                            std::vector<std::string>{"dateEntered", "dateLastAction", "lastActionBy", "lastAction", "createdBy"});
  t.Col("donor_ext_aggregates", "GroupNameString");
  const std::string membership = "IsNull(@vw_donor_memberships.MembershipDisplay,'')";
  const std::string jetMembership = "IIf(IsNull(vw_donor_memberships.MembershipId),'',vw_donor_memberships.MembershipDisplay)";
  if (server) {
    t.Col("donor_gifts", "FKMembershipId").Expr(membership, jetMembership, "MembershipDisplay");
    t.Col("donor_gifts", "FKGrantId").EmptyIfNull("donor_grants", "Name", "grantName");
  } else {
    t.Cols("donor_gifts", {"FKGrantId", "FKMembershipId"}).EmptyIfNull("donor_grants", "Name", "grantName");
    t.Expr(membership, jetMembership, "MembershipDisplay");
  }
  t.Cols("donor_gifts", {"FKEventId", "FKReservationId"}).Col("donor_gifts_payments", "FKRecurringProfileId");
  t.EmptyIfNull("donor_recurring_donation_profiles", "Name", "recurringProfileName");
  t.Col("donor_ext_aggregates", "MailingListNameString");
  t.Cols("donor_gifts_payments", kLinkColumns + std::vector<std::string>{"VaredIdadidFundraiserId", "FundraiserId"});
  const std::vector<Join> joins = Concat(
      {{true, "@donor_list_gifts_payment_subtype", "@donor_gifts_payments.paymentType = @donor_list_gifts_payment_subtype.id"},
       {true, "@donor_gifts", "@donor_gifts_payments.giftId = @donor_gifts.id"},
       {true, "@donor_donors AS giftDonor", "@donor_gifts.donorId = giftDonor.id"}},
      Concat(Matching(), {Aggregates("giftDonor"), kGrant, kProfile, kMembership}));
  return {"vw_donor_gift_payments_query",
          (server ? "CREATE VIEW dbo.vw_donor_gift_payments_query AS SELECT TOP (100) PERCENT "
                  : "CREATE PROCEDURE vw_donor_gift_payments_query AS SELECT ") +
              t.List() + " FROM " + From(t, "@donor_gifts_payments", "donor_gifts_payments", {}, joins) +
              (server ? " WHERE (dbo.donor_gifts.deleted = 0)"
                      : std::string(" WHERE (((donor_gifts.deleted)=False))") + kJetPaymentsByGift)};
}

namespace {

// 7: every gift with a payment of a listed type, with its payment figures, names and lists. On
// both engines each gift reads its own figures through sub-selects of its payments (the
// payments' gift index; on a file one sub-select for all of them, held for the row's other
// figures) rather than joining the grouped payment summary, which is made whole
// before the newest 100 are taken or the rows counted, and every name and list by key (each
// table on its key, so no row is added; a view on the right of a join is made whole first too):
// a server computes the sub-selects only for the rows a list returns (after its sort and limit)
// and a count reads none of them. On a file the list named for its readers gives the newest gift
// first (`ordered`); its twin without the order is what the program's own readers that count,
// average or give their own order read: the file engine flattens an unordered view into such a
// query, reading only the rows asked for (the newest 100 through the gifts' created index, one
// gift by its key), and as it keeps every left join of a view it counts, a count reads the gifts
// and their donors only. An ordered view it works out whole, every figure of every gift, before
// it counts or averages.
RowSource GiftList(bool server, const std::string& name, bool ordered) {
  SourceText t(server, true);
  t.Spell({{"dateEntered", "dateentered"},
           {"lastAction", "lastaction"},
           {"lastActionBy", "lastactionby"},
           {"dateLastAction", "datelastaction"}});
  const ViewSql v{server};
  const PaymentFigures figures(server, "lp", "ls", "lt");
  const std::string gift = v.T("donor_gifts") + ".id";
  const std::string listed = " FROM " + figures.Listed(v) + " WHERE lp.giftId = " + gift;
  // A column of the row one of the gift's keys names (Null where none does), read by that key; a
  // text shown empty where there is none is written `x IS NULL` on a file, as the file's
  // translator takes no sub-select inside IsNull().
  const auto byKey = [&](const std::string& table, const std::string& column, const std::string& key,
                         const std::string& as) {
    const std::string x = "(SELECT k." + column + " FROM " + v.T(table) + " AS k WHERE k." + key + ")";
    return t.Expr(x, x, as.empty() ? column : as);
  };
  const auto emptyIfNone = [&](const std::string& x) {
    return server ? "IsNull(" + x + ",'')" : "IIf(" + x + " IS NULL,''," + x + ")";
  };
  // A column of the payment the gift matches: of that payment's gift (mg.) or of its donor (md.,
  // among the donors the simple donor list has: on a file every donor).
  const auto matched = [&](const std::string& column) {
    const bool donor = column.rfind("md.", 0) == 0;
    FromClause from(v, v.T("donor_gifts_payments") + " AS mp");
    from.Inner(v.T("donor_gifts") + " AS mg", "mp.giftId = mg.id");
    if (donor) from.Inner((server ? v.T("vw_donor_list_query_simple") : "donor_donors") + " AS md", "mg.donorId = md.id");
    return "(SELECT " + column + " FROM " + from.Text() + " WHERE mp.id = " + v.T("donor_gifts") + ".FKMatch)";
  };
  // On a file every figure of a gift is read by one sub-select of its listed payments, packed
  // and held for the row's other figures.
  std::string packed;
  for (const auto& [column, expression] : figures.Columns()) packed += (packed.empty() ? "" : ", ") + expression;
  packed = HeldForRow("gift figures", gift, "(SELECT bv_pack(" + packed + ")" + listed + ")");
  const auto figure = [&](const std::string& column) {
    if (column == "nextPaymentDue") return NextUnpaid(server, "expectedDate", gift, server);
    if (column == "nextPaymentAmount") return NextUnpaid(server, "expectedAmount", gift, server);
    if (!server) return "bv_item(" + packed + ", " + std::to_string(figures.Position(column)) + ")";
    // The payment's type is read only for the primary type; the other figures test it.
    if (column == "primaryType") return "(SELECT " + figures.Of(column) + listed + ")";
    // On a server a figure of the payments alone tests each payment's type against the listed
    // subtypes (gathered once per statement) without a join.
    if (server && column != "subType")
      return "(SELECT " + figures.Of(column) + " FROM " + v.T("donor_gifts_payments") + " AS lp WHERE lp.giftId = " + gift +
             " AND lp.paymentType IN " + figures.ListedSubtypes(v) + ")";
    return "(SELECT " + figures.Of(column) + " FROM " + figures.WithSubtypes(v) + " WHERE lp.giftId = " + gift + " AND " +
           figures.TypeListed(v) + ")";
  };
  auto fromSummary = [&](std::initializer_list<const char*> columns) {
    for (const char* c : columns) t.Expr(figure(c), figure(c), c);
  };
  t.Anonymous("donor_gifts", "donor_donors.display", "donor_donors.display", "AnonymousDisplay");
  t.Expr("CASE WHEN " + matched("mg.anonymous") + " = 1 THEN 'Anonymous' ELSE " + emptyIfNone(matched("md.display")) + " END",
         "IIf(" + matched("mg.anonymous") + ",'Anonymous'," + emptyIfNone(matched("md.display")) + ")",
         "MatchedAnonymousDisplay");
  t.Col("donor_gifts", "created", "createDate").Col("donor_gifts", "id").Col("donor_gifts", "id", "giftId");
  t.Col("donor_gifts", "FKcreditId").Col("donor_donors", "display", "donorName");
  t.Col("donor_donors", "friendlyDisplay", "donorFriendlyName");
  t.Expr("CASE WHEN @donor_gifts.pledge = 1 THEN CASE WHEN " + figure("openPledge") +
             " = 1 THEN 'Unfulfilled Pledge' ELSE 'Fulfilled Pledge' END ELSE 'Gift' END",
         "IIf(donor_gifts.pledge=True,IIf(" + figure("openPledge") + "=1,'Unfulfilled Pledge','Fulfilled Pledge'),'Gift')",
         "giftType");
  t.Col("donor_gifts", "pledge");
  fromSummary({"openPledge"});
  fromSummary({"expectedAmount", "actualAmount", "receiptedAmount"});
  fromSummary({"outstandingAmount", "primaryType", "subType"});
  fromSummary({"expectedPayments", "actualPayments", "outstandingPayments"});
  t.Col("donor_gifts", "donorId");
  fromSummary({"startDate", "endDate"});
  t.Cols("donor_gifts", {"solicitor", "FKsource", "FKfund", "FKcampaign", "anonymous", "closed", "notes", "directed",
                         "directedPurpose", "acknowledged", "howAcknowledged", "acknowledgedDate",
                         "acknowledgedMailingList", "receiptPayments"});
  byKey("donor_funds", "value", "id = donor_gifts.FKfund", "fund");
  byKey("donor_campaigns", "value", "id = donor_gifts.FKcampaign", "campaign");
  byKey("donor_list_honorariums", "value", "id = donor_gifts.FKhonorarium", "honorarium");
  byKey("donor_list_receiptgroups", "Value", "Id = donor_gifts.FKdefaultReceiptGroup", "receiptgroup");
  t.Cols("donor_gifts", {"deleted", "FKMatch"});
  fromSummary({"nextPaymentDue", "nextPaymentAmount"});
  t.Col("donor_gifts", "FKhonorarium");
  t.Cols("donor_donors", kDonorNames).Col("donor_donors", "description", "donorDescription");
  t.Cols("donor_donors", kDonorContact + std::vector<std::string>{"FKdonortype"});
  t.Col("donor_donors", "FKsource", "donorFKSource").Col("donor_donors", "FKstatus");
  t.Cols("donor_gifts", GiftCustomFields());
  t.Expr(matched("md.id"), matched("md.id"), "MatchedDonorId");
  t.Expr(emptyIfNone(matched("md.display")), emptyIfNone(matched("md.display")), "MatchedDonor");
  t.Cols("donor_gifts", {"createdBy", "dateEntered", "lastAction", "lastActionBy", "dateLastAction"});
  const std::string ofDonor = "FKDonorId = donor_gifts.donorId";
  byKey("donor_ext_aggregates", "GroupNameString", ofDonor, "");
  t.Col("donor_donors", "assignedTo").Col("donor_gifts", "FKMembershipId");
  const auto membership = [&](const char* column) {
    return "(SELECT m." + std::string(column) + " FROM " + v.T("vw_donor_memberships") +
           " AS m WHERE m.MembershipId = donor_gifts.FKMembershipId)";
  };
  t.Expr(emptyIfNone(membership("MembershipDisplay")),
         "IIf(" + membership("MembershipId") + " IS NULL,''," + membership("MembershipDisplay") + ")",
         server ? "membershipDisplay" : "MembershipDisplay");
  t.Col("donor_gifts", "FKGrantId");
  const std::string grant = "(SELECT k.Name FROM " + v.T("donor_grants") + " AS k WHERE k.Id = donor_gifts.FKGrantId)";
  t.Expr(emptyIfNone(grant), emptyIfNone(grant), "grantName");
  t.Cols("donor_gifts", {"FKEventId", "FKReservationId", "OriginalPledgeAmount"});
  byKey("donor_ext_aggregates", "MailingListNameString", ofDonor, "");
  const std::vector<Join> lead = {{true, "donor_donors", "donor_gifts.donorId = donor_donors.id"}};
  return {name, Head(t, name) + t.List() + " FROM " +
                    From(t, "@donor_gifts INNER JOIN @donor_donors ON @donor_gifts.donorId = @donor_donors.id",
                         "donor_gifts", lead, {}) +
                    " WHERE " + (server ? "EXISTS (SELECT 1" + listed + ")" : figures.HasListed(v, gift)) +
                    (server || !ordered ? v.End() : std::string(kJetNewestGiftFirst))};
}

}  // namespace

const char* const kGiftListRows = "vw_donor_gift_list_rows";

RowSource GiftListQuery(bool server) { return GiftList(server, "vw_donor_gift_list_query", true); }
RowSource GiftListRows(bool server) { return GiftList(server, kGiftListRows, false); }

std::string ListedPaymentSubtypes() { return PaymentFigures(false, "lp", "ls", "lt").ListedSubtypes(ViewSql{false}); }
std::string ListedSubtypeTest() { return PaymentFigures(false, "lp", "ls", "lt").TypeListed(ViewSql{false}); }

std::vector<RowSource> GiftRowSources(bool server) {
  return {IntegrationInformation(server), GiftPaymentQuery(server),  RecurringProfiles(server),
          DonationHistory(server),        TransactionHistory(server), GiftPaymentsQuery(server),
          GiftListQuery(server)};
}

}  // namespace benivo::schema
