// The donor, gift, payment and reservation views of schema 30 in both dialects: the gift and
// payment views with the membership, grant, event and original pledge columns written here, the
// donor lists (server only) and the reservations' donations from the installers new databases
// share (schema/ListViews.h).
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "procedures/common.h"
#include "upgrade/Schema30.h"
#include "upgrade/UpgradeSql.h"
#include "upgrade/ViewSql.h"
#include "schema/GiftRowSources.h"
#include "schema/ListViews.h"

namespace benivo::modUpgrade {

namespace {

using Names = std::vector<std::string>;

using schema::operator+;

// The donor name and address columns of a gift's donor (29).
Names DonorNameColumns() {
  // The donor's description is renamed because GiftPayments also selects the payment's
  // `description`, and a view cannot have two columns of one name.
  return {"profile", "address", "citystate", "title", "fName", "mName", "lName", "suffix", "nickname", "companyname",
          "salutationFormal", "salutationInformal", "addresseeFormal", "addresseeInformal", "description AS donorDescription",
          "gender", "maritalStatus", "url", "phoneName", "phone", "emailName", "email", "addressName", "address1", "address2",
          "city", "state", "zip", "country"};
}

// The gift custom columns (75).
Names GiftCustomColumns() {
  // The ranges include both ends: 25 + 10 + 20 + 10 + 10 = 75. The `+` that joins the lists is
  // schema's, brought in by the using-declaration above, since argument lookup on a std::vector of
  // strings searches only std.
  return Numbered("custom", 1, 25) + Numbered("custom", 50, 59) + Numbered("FKcustom", 100, 119) +
         Numbered("custom", 150, 159) + Numbered("custom", 200, 209);
}

// The payment detail columns of the histories (22).
Names PaymentDetailColumns() {
  return {"equipmentManufacturer", "equipmentSerialNumber", "equipmentCondition", "equipmentModel", "transactionId",
          "creditCardType", "creditAccountNumber", "creditNameOnCard", "creditExpiresMonth", "creditExpiresYear",
          "creditBillingAddress", "creditBillingCity", "creditBillingState", "creditBillingZip", "securityCompany",
          "securityShares", "appraiserName", "appraiserAddress", "appraiserCity", "appraiserState", "appraiserZip",
          "receiptedAmount"};
}

// GiftList writes the same five columns in another order, so a column added here reaches the
// histories and GiftPayments but not the gift list.
const Names kGiftAudit = {"dateEntered", "dateLastAction", "lastActionBy", "lastAction", "createdBy"};

// The idioms the gift views share, in one dialect.
struct GiftViews {
  // This must stay the first member: the names below are initialised from it in declaration order,
  // and `GiftViews x{ViewSql{server}}` sets this one alone.
  ViewSql v;
  std::string g = v.T("donor_gifts"), p = v.T("donor_gifts_payments"), d = v.T("donor_donors"),
              simple = v.T("vw_donor_list_query_simple"), agg = v.T("donor_ext_aggregates"), grants = v.T("donor_grants"),
              members = v.T("vw_donor_memberships"), subtype = v.T("donor_list_gifts_payment_subtype"),
              type = v.T("donor_list_gifts_payment_type"), summary = v.T("vw_donor_gift_payment_summary_query");

  // A bit column is compared with 1 on the server, but Jet stores True as -1, so there the test
  // has to be against True.
  std::string Flag(const std::string& column) const { return column + (v.server ? " = 1" : " = True"); }
  // `gift` may be the alias of a left-joined table. When no row was found its flag is Null, which
  // counts as not true in both dialects, so the result is `name`; the matched and matching callers
  // wrap that in v.Empty for the same case.
  std::string Anonymous(const std::string& gift, const std::string& name) const {
    return v.server ? "CASE WHEN " + Flag(gift + ".anonymous") + " THEN 'Anonymous' ELSE " + name + " END"
                    : "IIf(" + gift + ".anonymous,'Anonymous'," + name + ")";
  }
  void MatchedAnonymous(SelectList& s) const {
    s.As(Anonymous("MatchedGift", v.Empty("MatchedDonor.display")), "MatchedAnonymousDisplay");
  }
  void MatchingAnonymous(SelectList& s) const {
    s.As(Anonymous("MatchingGift", v.Empty("MatchingDonor.display")), "MatchingAnonymousDisplay");
  }
  // These two columns carry the donors' names whatever the gift's anonymous flag says; only the
  // AnonymousDisplay columns hide them.
  void MatchDonors(SelectList& s) const {
    s.As(v.Empty("MatchingDonor.display"), "MatchingDonor").As(v.Empty("MatchedDonor.display"), "MatchedDonor");
  }
  // The Jet form tests MembershipId, the column joined on, so a gift without a membership shows an
  // empty text.
  std::string Membership() const {
    return v.server ? v.Empty(members + ".MembershipDisplay")
                    : "IIf(IsNull(" + members + ".MembershipId),''," + members + ".MembershipDisplay)";
  }
  std::string GrantName() const { return v.Empty(grants + ".Name"); }
  std::string PledgeOrGift(const char* pledge) const {
    return v.server ? "CASE WHEN " + Flag(g + ".pledge") + " THEN '" + pledge + "' ELSE 'Gift' END"
                    : "IIf(" + Flag(g + ".pledge") + ",'" + pledge + "','Gift')";
  }
  // Matches run in two directions. A payment's FKMatch names a gift, whose donor becomes
  // MatchingDonor; a gift's FKMatch names a payment, whose gift leads to MatchedDonor. So a
  // payment with FKMatch 7 shows the donor of gift 7 as matching, and a gift with FKMatch 40 shows
  // the donor behind payment 40 as matched. The clause must already hold both the payments and the
  // gifts table.
  void MatchingJoins(FromClause& from) const {
    from.Left(g + " AS MatchingGift", p + ".FKMatch = MatchingGift.id")
        .Left(simple + " AS MatchingDonor", "MatchingGift.donorId = MatchingDonor.id");
    MatchedJoins(from);
  }
  // Kept apart from MatchingJoins because the gift list has no payments table in its clause and
  // can follow only the gift's own FKMatch. Each join uses the alias made by the one before, so
  // their order is fixed.
  void MatchedJoins(FromClause& from) const {
    from.Left(p + " AS MatchedPayment", g + ".FKMatch = MatchedPayment.id")
        .Left(g + " AS MatchedGift", "MatchedPayment.giftId = MatchedGift.id")
        .Left(simple + " AS MatchedDonor", "MatchedGift.donorId = MatchedDonor.id");
  }
  // `donor` is the table name or alias under which the donor is already joined, such as
  // "giftDonor" in GiftPayments. The joins are left joins so that a gift with key 0, meaning no
  // grant, keeps its row.
  void GrantAndMembershipJoins(FromClause& from, const std::string& donor) const {
    from.Left(agg, donor + ".id = " + agg + ".FKdonorId")
        .Left(grants, g + ".FKGrantId = " + grants + ".Id")
        .Left(members, g + ".FKMembershipId = " + members + ".MembershipId");
  }
  void MembershipThenGrant(SelectList& s, const char* membershipName = "MembershipDisplay") const {
    s.Add(g + ".FKMembershipId").As(Membership(), membershipName).Add(g + ".FKGrantId").As(GrantName(), "grantName");
  }
  // `where` brings its own leading " WHERE ", while `jetOrder` is only the column list. SQL Server
  // refuses a plain ORDER BY in a view, so the order is written for Jet alone and readers on the
  // server must sort for themselves; `top` has no effect in Jet.
  std::string View(const std::string& name, const SelectList& s, const FromClause& from, const std::string& where,
                   const std::string& jetOrder, bool top = false) const {
    return v.Create(name) + (v.server && top ? "SELECT TOP (100) PERCENT " : "SELECT ") + s.Text() + " FROM " + from.Text() +
           where + (v.server || jetOrder.empty() ? "" : " ORDER BY " + jetOrder) + v.End();
  }
  // Newest gift first, with the id settling ties. The table names are written bare because View
  // uses these two orders only in the Jet text.
  const std::string kByCreated = "donor_gifts.created DESC, donor_gifts.id DESC";
  const std::string kByGift = "donor_gifts_payments.giftId, donor_gifts_payments.expectedDate DESC";

  // The histories' columns from the pledge flag through the gift's honorarium (`ids` the
  // payment's keys before its type).
  void HistoryBody(SelectList& s, const std::string& fundSource, const std::function<void()>& ids) const {
    s.Add(g + ".pledge").Add(g + ".donorId").Add(g + ".solicitor").Add(g + ".FKsource");
    // The fund comes from the row the history is about: the payment in one view, the ledger
    // transaction in the other.
    s.Add(fundSource + ".FKFund");
    s.Of(g, {"FKcampaign", "anonymous", "closed", "notes", "directed", "directedPurpose"});
    s.Of(p, {"acknowledged", "howAcknowledged", "acknowledgedDate", "acknowledgedMailingList"});
    s.Of(g, {"deleted", "FKMatch"});
    s.Add(p + ".checkNumber").As(p + ".description", "paymentDescription").Add(p + ".checkDate");
    MatchDonors(s);
    // The caller adds its key columns at this point because they sit in the middle of the list and
    // differ between the two histories.
    ids();
    s.As(subtype + ".[value]", "paymentTypeDescription");
    s.Of(p, PaymentDetailColumns());
    // An actual amount of 100 with 80 receipted gives 20. Both amounts are the payment's even in
    // the transaction history, so two transactions of one payment each repeat the full 20 and must
    // not be summed.
    s.As(p + ".actualAmount - " + p + ".receiptedAmount", "nonreceiptedAmount");
    s.Of(p, {"receiptNumber", "receiptDate", "receipt", "FKreceiptGroup"});
    s.Add(g + ".FKhonorarium");
  }
};

// Reads from the payment summary and inner joins the gift and its donor, so a gift missing from
// the summary or without a donor row is not listed. It does not filter on `deleted` but hands the
// flag out for the reader to test.
std::string GiftList(const GiftViews& x) {
  const auto& v = x.v;
  const std::string& g = x.g;
  const std::string sum = x.summary, d = x.d, funds = v.T("donor_funds"), campaigns = v.T("donor_campaigns"),
                    honoraria = v.T("donor_list_honorariums"), groups = v.T("donor_list_receiptgroups");
  SelectList s;
  s.As(x.Anonymous(g, d + ".display"), "AnonymousDisplay");
  x.MatchedAnonymous(s);
  s.As(g + ".created", "createDate").Add(g + ".id").As(g + ".id", "giftId").Add(g + ".FKcreditId");
  s.As(d + ".display", "donorName").As(d + ".friendlyDisplay", "donorFriendlyName");
  // Compared with 1 in both dialects and not through Flag, because openPledge comes from the
  // summary view and not from a gift's own flag column. A pledge with 1 here reads "Unfulfilled
  // Pledge", a pledge with 0 "Fulfilled Pledge", and any other gift "Gift".
  const std::string open = sum + ".openPledge = 1";
  s.As(v.server ? "CASE WHEN " + x.Flag(g + ".pledge") + " THEN CASE WHEN " + open +
                      " THEN 'Unfulfilled Pledge' ELSE 'Fulfilled Pledge' END ELSE 'Gift' END"
                : "IIf(" + x.Flag(g + ".pledge") + ",IIf(" + open + ",'Unfulfilled Pledge','Fulfilled Pledge'),'Gift')",
       "giftType");
  s.Add(g + ".pledge");
  s.Of(sum, {"openPledge", "expectedAmount", "actualAmount", "receiptedAmount", "outstandingAmount", "primaryType", "subType",
             "expectedPayments", "actualPayments", "outstandingPayments"});
  s.Add(g + ".donorId").Of(sum, {"startDate", "endDate"});
  s.Of(g, {"solicitor", "FKsource", "FKfund", "FKcampaign", "anonymous", "closed", "notes", "directed", "directedPurpose",
           "acknowledged", "howAcknowledged", "acknowledgedDate", "acknowledgedMailingList", "receiptPayments"});
  s.As(funds + ".[value]", "fund").As(campaigns + ".[value]", "campaign").As(honoraria + ".[value]", "honorarium")
      .As(groups + ".[Value]", "receiptgroup");
  s.Of(g, {"deleted", "FKMatch"}).Of(sum, {"nextPaymentDue", "nextPaymentAmount"}).Add(g + ".FKhonorarium");
  s.Of(d, DonorNameColumns()).Add(d + ".FKdonortype");
  s.Of(g, GiftCustomColumns());
  s.As("MatchedDonor.id", "MatchedDonorId").As(v.Empty("MatchedDonor.display"), "MatchedDonor");
  s.Of(g, {"createdBy", "dateEntered", "lastAction", "lastActionBy", "dateLastAction"});
  s.Add(x.agg + ".GroupNameString").Add(d + ".assignedTo");
  x.MembershipThenGrant(s, v.server ? "membershipDisplay" : "MembershipDisplay");
  // These keys and the original amount are columns that earlier gates add to donor_gifts; creating
  // the view before them would fail.
  s.Of(g, {"FKEventId", "FKReservationId", "OriginalPledgeAmount"}).Add(x.agg + ".MailingListNameString");
  FromClause from(v, sum);
  from.Inner(g, sum + ".giftId = " + g + ".id")
      .Inner(d, g + ".donorId = " + d + ".id")
      .Left(campaigns, g + ".FKcampaign = " + campaigns + ".id")
      .Left(funds, g + ".FKfund = " + funds + ".id")
      .Left(honoraria, g + ".FKhonorarium = " + honoraria + ".id")
      .Left(groups, g + ".FKdefaultReceiptGroup = " + groups + ".Id");
  x.MatchedJoins(from);
  x.GrantAndMembershipJoins(from, d);
  return x.View("vw_donor_gift_list_query", s, from, "", x.kByCreated);
}

// The two histories: one row per payment (`transactions` false) or per active ledger
// transaction of a payment.
std::string History(const GiftViews& x, bool transactions) {
  // Both histories share one column list and differ in the table they start from, where the
  // donor's names come from and which keys and amounts they show.
  const auto& v = x.v;
  const std::string &g = x.g, &p = x.p, &d = x.d, &simple = x.simple;
  const std::string t = v.T("donor_gifts_payments_transactions");
  // The payment history takes the display names from the simple donor view, the transaction
  // history from the donors table itself.
  const std::string donor = transactions ? d : simple;
  SelectList s;
  s.As(x.Anonymous(g, donor + ".display"), "AnonymousDisplay");
  x.MatchedAnonymous(s);
  x.MatchingAnonymous(s);
  s.As(g + ".created", "createDate").Add(g + ".id");
  if (!transactions) s.Of(simple, {"FKdonortype", "DonorType"});
  s.As(x.PledgeOrGift("Pledge Payment"), "giftType");
  s.As(g + ".id", "giftId").Add(g + ".FKcreditId");
  s.As(donor + ".display", "donorName").As(donor + ".friendlyDisplay", "donorFriendlyName");
  s.Of(p, {"expectedDate", "actualDate"});
  if (transactions) {
    s.As(t + ".amount", "expectedAmount");
    // The ledger amount counts as received only once its payment has an actual date. A transaction
    // of 50 on a payment without one shows 50 expected and 0 actual.
    s.As(v.server ? "CASE WHEN IsDate(" + p + ".actualDate) = 1 THEN " + t + ".amount ELSE 0 END"
                  : "IIf(" + p + ".actualDate," + t + ".amount,0)",
         "actualAmount");
  } else {
    s.Of(p, {"expectedAmount", "actualAmount"});
  }
  x.HistoryBody(s, transactions ? t : p, [&] {
    if (transactions) s.As(t + ".id", "PaymentTransactionId").As(p + ".id", "PaymentId");
    else s.As(p + ".id", "PaymentID");
  });
  s.Of(d, DonorNameColumns());
  // The payment history already has this column from the simple donor view, so it is added only
  // here to avoid a duplicate name.
  if (transactions) s.Add(d + ".FKdonortype");
  s.Of(g, GiftCustomColumns()).Of(g, kGiftAudit).Add(x.agg + ".GroupNameString");
  x.MembershipThenGrant(s);
  s.Of(g, {"FKEventId", "FKReservationId"}).Add(x.agg + ".MailingListNameString");
  FromClause from(v, transactions ? t : p);
  if (transactions) {
    // Each condition may name only tables already in the clause, hence the path from transaction
    // to payment to gift to donor.
    from.Inner(p, t + ".FKPayment = " + p + ".id").Inner(g, p + ".giftId = " + g + ".id").Inner(d, g + ".donorId = " + d + ".id");
  } else {
    from.Inner(g, p + ".giftId = " + g + ".id").Inner(simple, g + ".donorId = " + simple + ".id");
  }
  x.MatchingJoins(from);
  // The payment history has so far joined only the simple donor view; the name and address columns
  // and the aggregates join below need the donors table too.
  if (!transactions) from.Left(d, g + ".donorId = " + d + ".id");
  // A left join, so a payment whose type has no subtype row stays in the histories; GiftPayment
  // and GiftPayments leave it out.
  from.Left(x.subtype, p + ".paymentType = " + x.subtype + ".id");
  x.GrantAndMembershipJoins(from, d);
  return x.View(transactions ? "vw_donor_donation_transaction_history" : "vw_donor_donation_history", s, from,
                transactions ? " WHERE " + x.Flag(t + ".Active") : "", x.kByCreated);
}

const Names kCardColumns = {"creditAccountNumber", "creditNameOnCard", "creditBillingAddress", "creditBillingCity",
                            "creditBillingState", "creditBillingZip", "creditExpiresMonth", "creditExpiresYear"};
const Names kEquipment = {"equipmentManufacturer", "equipmentSerialNumber", "equipmentCondition", "equipmentModel",
                          "transactionId"};

// One row per payment whose subtype, type and gift all exist. The card type is left joined, so a
// payment without a card keeps its row with an empty creditType.
std::string GiftPayment(const GiftViews& x) {
  const auto& v = x.v;
  const std::string &g = x.g, &p = x.p, cards = v.T("donor_list_creditcards");
  SelectList s;
  x.MatchedAnonymous(s);
  x.MatchingAnonymous(s);
  s.Of(p, {"id", "giftId"}).As(p + ".paymentType", "typeId");
  s.As(x.type + ".[value]", "primaryType").As(x.subtype + ".[value]", "subType");
  // `Names` is spelled out because a bare braced list cannot be an operand of `+`.
  s.Of(p, Names{"expectedDate", "actualDate", "expectedAmount", "actualAmount", "receiptedAmount", "description"} + kEquipment +
              kCardColumns);
  s.As(p + ".creditCardType", "creditTypeId").As(cards + ".[Value]", "creditType");
  s.Of(p, {"checkNumber", "checkDate", "securityCompany", "securityShares", "acknowledged", "howAcknowledged",
           "acknowledgedDate", "acknowledgedMailingList"});
  s.Add(g + ".deleted").Of(p, {"FKMatch", "FKFund"});
  x.MatchDonors(s);
  s.Of(p, {"receiptDate", "receiptNumber", "receipt", "FKreceiptGroup", "receiptHistory", "FKReceiptAction", "appraiserName",
           "appraiserAddress", "appraiserCity", "appraiserState", "appraiserZip"});
  FromClause from(v, p);
  from.Inner(x.subtype, p + ".paymentType = " + x.subtype + ".id")
      .Inner(x.type, x.subtype + ".type = " + x.type + ".id")
      .Left(cards, p + ".creditCardType = " + cards + ".Id")
      .Inner(g, p + ".giftId = " + g + ".id");
  x.MatchingJoins(from);
  return x.View("vw_donor_gift_payment_query", s, from, "", x.kByGift);
}

// Close to GiftPayment, but with the donor's details, the gift's custom columns and the keys of
// the types in place of their texts. The donors table is joined twice, for the giver and for the
// credited donor, so both need an alias and nothing here may use its plain name.
std::string GiftPayments(const GiftViews& x) {
  const auto& v = x.v;
  const std::string &g = x.g, &p = x.p, &d = x.d;
  SelectList s;
  s.As(x.Anonymous(g, "giftDonor.display"), "AnonymousDisplay");
  x.MatchedAnonymous(s);
  x.MatchingAnonymous(s);
  // paymentTypeId holds the payment's own paymentType, which is the key of a subtype row;
  // paymentSubTypeId holds that row's `type`, the key GiftPayment follows to its primaryType.
  s.Of(p, {"id", "giftId"}).As(p + ".paymentType", "paymentTypeId").As(x.subtype + ".type", "paymentSubTypeId");
  s.Add(g + ".pledge");
  s.Of(p, Names{"expectedDate", "actualDate", "expectedAmount", "actualAmount", "receiptedAmount", "description"} + kEquipment +
              kCardColumns);
  s.As(p + ".creditCardType", "creditTypeId");
  s.Of(p, {"checkNumber", "checkDate", "securityCompany", "securityShares", "acknowledged", "howAcknowledged"});
  s.Of(g, {"solicitor", "FKsource", "FKcampaign", "userId", "anonymous", "closed"});
  s.As("giftDonor.display", "donorName").Add(g + ".donorId");
  s.Of(p, {"acknowledgedDate", "acknowledgedMailingList"}).Add(g + ".deleted").Of(p, {"FKMatch", "FKFund"});
  x.MatchDonors(s);
  s.Of("giftDonor", DonorNameColumns()).Add("giftDonor.FKdonortype");
  s.As(p + ".id", "PaymentId");
  s.Add(g + ".FKhonorarium").As(g + ".created", "createDate").Of(g, {"notes", "directed", "directedPurpose"});
  s.Of(g, GiftCustomColumns()).Of(g, kGiftAudit).Add(x.agg + ".GroupNameString");
  // Both branches give the same four columns and only the order differs, so readers should go by
  // name and not by position.
  if (v.server) x.MembershipThenGrant(s);
  else s.Add(g + ".FKGrantId").Add(g + ".FKMembershipId").As(x.GrantName(), "grantName").As(x.Membership(), "MembershipDisplay");
  s.Of(g, {"FKEventId", "FKReservationId"}).Add(x.agg + ".MailingListNameString");
  FromClause from(v, p);
  from.Inner(x.subtype, p + ".paymentType = " + x.subtype + ".id")
      .Inner(g, p + ".giftId = " + g + ".id")
      .Inner(d + " AS giftDonor", g + ".donorId = giftDonor.id")
      .Left(d + " AS creditDonor", g + ".FKcreditId = creditDonor.id");
  x.MatchingJoins(from);
  x.GrantAndMembershipJoins(from, "giftDonor");
  // The one view written here that leaves out deleted gifts itself; the other four pass the flag
  // on as a column.
  return x.View("vw_donor_gift_payments_query", s, from, " WHERE " + g + ".deleted = " + v.No(), x.kByGift, true);
}

// A failed drop is ignored because the view may not exist yet. If the old view is still there, the
// creation fails on the name.
void Replace(const std::string& name, const std::string& create) {
  ExecuteIgnoringErrors("DROP VIEW " + name);
  Execute(create);
}

}  // namespace

// Pairs of view name and creating statement, in the order they must be made. AddGiftViews picks
// entries by position, so the order and number must not depend on `server`; the events view goes
// last to leave the earlier positions unchanged.
std::vector<std::pair<std::string, std::string>> Schema30ListViews(bool server, bool events) {
  std::vector<std::pair<std::string, std::string>> views;
  const GiftViews x{ViewSql{server}};
  // The gift list first, over the summary of the earlier schema; the summary is made again last
  // (dropping it sets its readers aside until it compiles again).
  views.emplace_back("vw_donor_gift_list_query", GiftList(x));
  views.emplace_back("vw_donor_donation_history", History(x, false));
  views.emplace_back("vw_donor_donation_transaction_history", History(x, true));
  views.emplace_back("vw_donor_gift_payment_query", GiftPayment(x));
  views.emplace_back("vw_donor_gift_payments_query", GiftPayments(x));
  views.emplace_back("vw_donor_gift_payment_summary_query", schema::GiftPaymentSummary(server).create);
  if (events) {
    auto reservations = schema::ReservationsDonations(server);
    views.emplace_back(reservations.name, reservations.create);
  }
  return views;
}

void AddDonorListViews() {
  if (!modCommon::IsSqlServerDocument()) return;
  for (const auto& view : schema::DonorListViews()) Replace(view.name, view.create);
}

// Each view is dropped, then made in the dialect the provider names just before its creation
// (the names are the same in both dialects).
void AddGiftViews() {
  // This list serves only for the names and the count; its Jet statements are not run. Every pass
  // builds the list again for the current provider and takes entry `i`, so position 0 is the gift
  // list and position 5 the payment summary.
  const auto views = Schema30ListViews(false, false);
  for (std::size_t i = 0; i < views.size(); ++i) {
    ExecuteIgnoringErrors("DROP VIEW " + views[i].first);
    Execute(Schema30ListViews(modCommon::IsSqlServerDocument(), false)[i].second);
  }
  // The reservations view is made only where the events add-in is set up, which is read after the
  // six views above are done; that is why both calls in the loop pass false for `events`.
  if (!EventsAddInInitialised()) return;
  ExecuteIgnoringErrors("DROP VIEW " + schema::ReservationsDonations(false).name);
  Execute(schema::ReservationsDonations(modCommon::IsSqlServerDocument()).create);
}

}  // namespace benivo::modUpgrade
