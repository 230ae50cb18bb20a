// The recipient statements: one SELECT per content type that joins the key table of a
// mailing's record ids to the donor, gift, payment or payment-credit tables and answers one row
// per key, in the Jet or the SQL Server dialect (see Recipients.h); and such a SELECT cut down
// to the columns a reader names (SelectOnly).
#include "Recipients.h"

#include <cctype>
#include <optional>
#include <unordered_set>
#include <vector>

#include "com/strings.h"

namespace donors::mailing {

namespace {

// The donor's status comes twice, with the donor's first columns and in the donor block; the data
// layer answers the plain name with the first. The donor's FKsource and the pledge's acknowledged
// carry an alias of their own name: the file's engine names a column written without one as it
// likes in these joins, so the plain name would not find it.

// The 75 custom columns of a donor or a gift, in their order.
std::vector<std::string> CustomColumns() {
  // Five ranges give 25 + 10 + 20 + 10 + 10 = 75 names, with gaps between them (custom25 is
  // followed by custom50) and the FK prefix on 100 to 119 alone. The names go into the SQL as they
  // are, so each must exist in the table that CustomBlock's caller selects from.
  std::vector<std::string> out;
  for (int i = 1; i <= 25; ++i) out.push_back("custom" + std::to_string(i));
  for (int i = 50; i <= 59; ++i) out.push_back("custom" + std::to_string(i));
  for (int i = 100; i <= 119; ++i) out.push_back("FKcustom" + std::to_string(i));
  for (int i = 150; i <= 159; ++i) out.push_back("custom" + std::to_string(i));
  for (int i = 200; i <= 209; ++i) out.push_back("custom" + std::to_string(i));
  return out;
}

// How a custom column is written: Bare where donor_gifts is not joined, Qualified where the
// donor's and the gift's columns stand in the same joins, Min where the statement groups its rows.
enum class Form { Bare, Qualified, Min };

// The list has no comma at either end; the callers put ", " around it. Min starts with
// "MIN(donor_gifts.custom1) AS custom1, MIN(donor_gifts.custom2) AS custom2": the alias gives the
// aggregate the plain name a reader looks up.
std::string CustomBlock(Form form) {
  std::string out;
  for (const std::string& c : CustomColumns()) {
    if (!out.empty()) out += ", ";
    if (form == Form::Bare) out += c;
    if (form == Form::Qualified) out += "donor_gifts." + c;
    if (form == Form::Min) out += "MIN(donor_gifts." + c + ") AS " + c;
  }
  return out;
}

// Needs both donor_donors and donor_ext_aggregates among the joins. A column added here belongs in
// MinDonorBlock too, or the pledge statement will not answer it.
const char* kDonorBlock =
    "donor_donors.FKemail, donor_donors.FKdonortype, donor_donors.salutationFormal, donor_donors.salutationInformal, "
    "donor_donors.addresseeFormal, donor_donors.addresseeInformal, donor_donors.FKstatus, donor_donors.FKsource AS FKsource, "
    "donor_donors.memberSince, donor_donors.assignedTo, donor_donors.renewalDate, donor_ext_aggregates.GroupNameString, "
    "donor_ext_aggregates.MailingListNameString";

// The same 13 columns as kDonorBlock, in the same order, for the grouped pledge statement: a
// column outside its GROUP BY has to stand in an aggregate. The groups hold one donor id each, so
// MIN hands back that donor's value rather than choosing between donors.
std::string MinDonorBlock() {
  std::string out = "MIN(donor_donors.FKemail) As FKemail";
  for (const char* c : {"FKdonortype", "salutationFormal", "salutationInformal", "addresseeFormal", "addresseeInformal",
                        "FKstatus", "FKsource", "memberSince", "assignedTo", "renewalDate"})
    out += std::string(", MIN(donor_donors.") + c + ") AS " + c;
  out += ", MIN(donor_ext_aggregates.GroupNameString) AS GroupNameString, MIN(donor_ext_aggregates.MailingListNameString) "
         "AS MailingListNameString";
  return out;
}

// The dialect's forms of a condition, a set yes/no column and a text that may be Null.
struct Dialect {
  // True for SQL Server, false for Jet.
  bool server;
  // With "x=1", "'Yes'" and "'No'" the server gets CASE WHEN x=1 THEN 'Yes' ELSE 'No' END and Jet
  // gets IIf(x=1, 'Yes', 'No'). A condition that comes out Null takes the `no` branch in both.
  std::string When(const std::string& condition, const std::string& yes, const std::string& no) const {
    return server ? "CASE WHEN " + condition + " THEN " + yes + " ELSE " + no + " END"
                  : "IIf(" + condition + ", " + yes + ", " + no + ")";
  }
  // SQL Server does not accept a bit column as a condition by itself, so it is compared with 1.
  // Jet does accept a yes/no column, and stores True as -1, which "=1" would not match.
  std::string IsSet(const std::string& column) const { return server ? column + "=1" : column; }
  std::string YesNo(const std::string& column, const std::string& name) const {
    return When(IsSet(column), "'Yes'", "'No'") + " AS " + name;
  }
  // IsNull differs between the dialects: the server's takes two arguments and puts the second in
  // place of a Null, Jet's takes one and answers true or false, hence the IIf around it.
  std::string OrEmpty(const std::string& column, const std::string& name) const {
    return (server ? "IsNull(" + column + ",'')" : When("IsNull(" + column + ")", "''", column)) + " AS " + name;
  }
  // The two operators treat Null differently: with the server's + one Null part normally makes the
  // whole text Null, while Jet's & takes it as empty text. The server's + also adds when a side is
  // a number, so numbers must be cast to text first.
  std::string Join() const { return server ? " + " : " & "; }
};

// For a soft credit both donorId and basedonorId are the credited donor. For a payment they are
// the joined donor and the gift's donorId, which the inner join makes equal. The donor columns
// come from donor_donors, so the caller's join decides whose name and address they are.
std::string PaymentGroup(bool credit) {
  const std::string donor = credit ? "donor_gifts_payments_credits.CreditDonorId AS donorId, "
                                     "donor_gifts_payments_credits.CreditDonorId AS basedonorId"
                                   : "donor_donors.id AS donorId, donor_gifts.donorId AS basedonorId";
  // nonreceiptedAmount is worked out per row: 100 paid with 60 receipted gives 40, and a Null in
  // either amount gives Null.
  return "donor_donors.display, donor_donors.profile, donor_donors.entitytype, donor_gifts.pledge, donor_donors.FKstatus, "
         "donor_donors.email, donor_donors.address, donor_donors.city, donor_donors.state, donor_donors.zip, "
         "donor_donors.doNotMail, donor_donors.doNotEmail, donor_donors.doNotSolicit, " + donor +
         ", donor_gifts_payments.acknowledged, donor_gifts_payments.expectedAmount, donor_gifts_payments.actualAmount, "
         "donor_gifts_payments.actualDate, donor_gifts_payments.receiptedAmount, donor_gifts_payments.actualAmount - "
         "donor_gifts_payments.receiptedAmount As nonreceiptedAmount, donor_funds.value As FundDisplay, "
         "donor_campaigns.value As CampaignDisplay";
}

// The gift's FKsource gets the name FKdonationsource because kDonorBlock already answers the
// donor's as FKsource. FKHonorarium is selected under two names so that a reader can find the
// value by either.
const char* kGiftGroup =
    "donor_gifts_payments.paymentType, donor_gifts.FKsource AS FKdonationsource, donor_gifts.solicitor, "
    "donor_gifts.directedpurpose, donor_gifts.FKHonorarium, donor_gifts.FKHonorarium As FKHonorarium2, "
    "donor_gifts_payments.howacknowledged, donor_gifts_payments.acknowledgeddate";

// The payment columns whose SQL depends on the dialect. They read tables that kPaymentTail joins
// (the profile, the event, the team and `fr`), so the two go together in a statement. The text
// ends without a comma, since each module column brings its own in front.
std::string PaymentDialect(const Dialect& d, bool credit) {
  std::string out = d.When(d.server ? "donor_gifts.pledge=0" : "donor_gifts.pledge = 0", "'Gift'", "'Pledge Payment'") +
                    " AS donationType, " + d.YesNo("donor_gifts.directed", "directedYesNo") + ", " +
                    d.YesNo("donor_gifts.anonymous", "donationanonymousYesNo") + ", " +
                    d.YesNo("donor_gifts_payments.acknowledged", "acknowledgedYesNo") + ", ";
  // The credits table is joined in the soft-credit statement and not in the payment one, where
  // this column would name an unknown table.
  if (credit) out += d.YesNo("donor_gifts_payments_credits.acknowledged", "softcreditacknowledgedYesNo") + ", ";
  out += d.OrEmpty(d.server ? "dbo.donor_recurring_donation_profiles.name" : "donor_recurring_donation_profiles.name",
                   "donationrecurringprofilename") +
         ", " + d.OrEmpty("varedidadid_events.value", "VaredIdadidEventName") + ", " +
         d.OrEmpty("varedidadid_teams.value", "VaredIdadidTeamName") + ", " + d.OrEmpty("fr.display", "VaredIdadidFundraiserName");
  return out;
}

// Each of the four joins closes a bracket that the caller opened before the key table, since Jet
// wants a chain of joins nested in parentheses. They are left joins, so a payment without a
// profile, event, team or fundraiser keeps its row. The fundraiser is a second use of donor_donors
// and needs the alias `fr`.
const char* kPaymentTail =
    " LEFT JOIN donor_recurring_donation_profiles ON donor_gifts_payments.FKRecurringProfileId = "
    "donor_recurring_donation_profiles.Id) LEFT JOIN varedidadid_events ON donor_gifts_payments.VaredIdadidEventId = "
    "varedidadid_events.Id) LEFT JOIN varedidadid_teams ON donor_gifts_payments.VaredIdadidTeamId = varedidadid_teams.Id) "
    "LEFT JOIN donor_donors AS fr ON donor_gifts_payments.fundraiserid = fr.Id)";

// The other modules' columns and joins, and their opening brackets.
struct ModulePieces {
  // `brackets` must hold as many "(" as `joins` has unmatched ")", and every column in `columns`
  // begins with ", ". All three stay empty when none of the modules is loaded, so the pieces can
  // be appended without a test.
  std::string brackets, columns, joins;
};

// A module that is not loaded adds neither its join nor its column, so its tables need not exist.
// The column is then absent from the record set, and a lookup by its name finds nothing.
ModulePieces Modules(const Dialect& d, const RecipientContext& context, bool pledge) {
  ModulePieces m;
  // The pledge statement groups its rows and does not group by the modules' columns, so there each
  // one is wrapped: donor_grants.name becomes MIN(donor_grants.name).
  auto ref = [&](const std::string& column) { return pledge ? "MIN(" + column + ")" : column; };
  if (context.loaded("grants")) {
    m.brackets += "(";
    m.columns += ", " + (d.server ? "IsNull(" + ref("donor_grants.name") + ",'')"
                                  : d.When("IsNull(" + ref("donor_grants.name") + ")", "''", ref("donor_grants.name"))) +
                 " As donationgrantname";
    m.joins += " LEFT JOIN donor_grants ON donor_gifts.FKGrantId = donor_grants.Id)";
  }
  if (context.loaded("memberships")) {
    m.brackets += "(";
    m.columns += ", " + (d.server ? "IsNull(" + ref("vw_donor_memberships.MembershipDisplay") + ",'')"
                                  : d.When("IsNull(" + ref("vw_donor_memberships.MembershipId") + ")", "''",
                                           ref("vw_donor_memberships.MembershipDisplay"))) +
                 " As donationmembershipdisplay";
    m.joins += " LEFT JOIN vw_donor_memberships ON donor_gifts.FKMembershipId = vw_donor_memberships.MembershipId)";
  }
  if (context.loaded("events")) {
    // Three brackets for the three joins below: the reservation, the reservation's event (eei1)
    // and the event the gift names directly (eei2).
    m.brackets += "(((";
    // One part of the reservation date. The server's Year, Month and Day give numbers, which +
    // would try to add to the texts beside them, so they are cast.
    auto part = [&](const char* fn) {
      const std::string v = std::string(fn) + "(" + ref("eer.ReservationDate") + ")";
      return d.server ? "CAST(" + v + " AS NvarChar)" : v;
    };
    // A reservation on 5 March 2024 for an event named Gala reads "Gala (2024-3-5)"; month and day
    // get no leading zero.
    const std::string reserved = ref("eei1.Name") + d.Join() + "' ('" + d.Join() + part("Year") + d.Join() + "'-'" +
                                 d.Join() + part("Month") + d.Join() + "'-'" + d.Join() + part("Day") + d.Join() + "')'";
    // A reservation id of 0 or Null fails the test, and the name then comes from the gift's own
    // event.
    const std::string name = d.When(ref("donor_gifts.FKReservationId") + " <> 0", reserved, ref("eei2.Name"));
    // A gift with no event at all has a Null name here, which becomes an empty text. On the server
    // this also covers a reserved name made Null by one of its parts.
    m.columns += ", " + (d.server ? "IsNull(" + name + ",'')" : d.When("IsNull(" + name + ")", "''", name)) +
                 " As donationeventname";
    m.joins += " LEFT JOIN events_event_reservations eer ON donor_gifts.FKReservationId = eer.Id) LEFT JOIN "
               "events_event_info eei1 ON eer.FKEventId = eei1.Id) LEFT JOIN events_event_info eei2 ON donor_gifts.FKEventId "
               "= eei2.Id)";
  }
  return m;
}

}  // namespace

// `keyTable` goes into the SQL unquoted and must have a column Id, which is the first column of
// every statement. The joins to the records are inner, so a key whose record is gone gives no row
// and the answer can be shorter than the key table.
std::string RecipientStatement(std::int32_t contentType, const std::string& keyTable, const RecipientContext& context) {
  const Dialect d{context.sqlServer};
  const std::string& t = keyTable;
  switch (contentType) {
    // The keys are donor ids. No second table with custom columns is joined here, so CustomBlock
    // writes them bare.
    case -1:
      return "SELECT " + t + ".Id, donor_donors.display, donor_donors.profile, donor_donors.entitytype, donor_donors.email, "
             "donor_donors.address, donor_donors.city, donor_donors.state, donor_donors.FKStatus, donor_donors.zip, "
             "donor_donors.donotmail, donor_donors.donotemail, donor_donors.donotsolicit, donor_donors.id as donorId, "
             "donor_donors.id as basedonorId, " + std::string(kDonorBlock) + ", " + CustomBlock(Form::Bare) +
             " FROM ((" + t + " INNER JOIN donor_donors ON " + t + ".Id = donor_donors.id) LEFT JOIN donor_ext_aggregates ON "
             "donor_donors.Id = donor_ext_aggregates.FKDonorId)";
    // The keys are payment ids; the donor is reached through the payment's gift. The nine brackets
    // before m.brackets match the five joins written here and the four of kPaymentTail.
    case 2: {
      const ModulePieces m = Modules(d, context, false);
      return "SELECT " + t + ".Id, " + PaymentGroup(false) + ", " + kDonorBlock + ", " + kGiftGroup + ", " +
             CustomBlock(Form::Qualified) + ", " + PaymentDialect(d, false) + m.columns + " FROM (((((((((" + m.brackets + t +
             " INNER JOIN donor_gifts_payments ON " + t + ".Id = donor_gifts_payments.id) INNER JOIN (donor_gifts INNER JOIN "
             "donor_donors ON donor_gifts.DonorId = donor_donors.id) ON donor_gifts_payments.giftId = donor_gifts.id) LEFT "
             "JOIN donor_funds ON donor_gifts_payments.FKFund = donor_funds.id) LEFT JOIN donor_campaigns ON "
             "donor_gifts.FKcampaign = donor_campaigns.id) LEFT JOIN donor_ext_aggregates ON donor_donors.id = "
             "donor_ext_aggregates.FKDonorId)" + kPaymentTail + m.joins;
    }
    // The keys are payment-credit ids. donor_donors is joined on the credited donor, so the shared
    // donor columns describe that person, while the gift's own donor appears as primarydisplay
    // through the alias primarydonor. Twelve brackets: eight joins here and four in kPaymentTail.
    case 5: {
      const ModulePieces m = Modules(d, context, false);
      return "SELECT " + t + ".Id, " + PaymentGroup(true) + ", " + kDonorBlock + ", " + kGiftGroup +
             ", primarydonor.display AS primarydisplay, donor_gifts_payments_credits.CreditAmount AS softcreditamount, "
             "donor_gifts_payments_credits.acknowledged AS softcreditacknowledged, donor_gifts_payments_credits.howacknowledged "
             "AS softcredithowAcknowledged, donor_gifts_payments_credits.acknowledgeddate AS softcreditacknowledgeddate, " +
             CustomBlock(Form::Qualified) + ", " + PaymentDialect(d, true) + m.columns + " FROM ((((((((((((" + m.brackets + t +
             " INNER JOIN donor_gifts_payments_credits ON " + t + ".Id = donor_gifts_payments_credits.Id) INNER JOIN "
             "donor_gifts_payments ON donor_gifts_payments_credits.FKPayment = donor_gifts_payments.id) INNER JOIN donor_gifts "
             "ON donor_gifts_payments.giftId = donor_gifts.id) INNER JOIN donor_donors ON "
             "donor_gifts_payments_credits.CreditDonorId = donor_donors.id) INNER JOIN donor_donors AS primarydonor ON "
             "donor_gifts.DonorId = primarydonor.id) LEFT JOIN donor_funds ON donor_gifts_payments.FKFund = donor_funds.id) "
             "LEFT JOIN donor_campaigns ON donor_gifts.FKcampaign = donor_campaigns.id) LEFT JOIN donor_ext_aggregates ON "
             "donor_donors.id = donor_ext_aggregates.FKDonorId)" + kPaymentTail + m.joins;
    }
    // The keys are gift ids. The inner join to the payments repeats a pledge for each payment, and
    // the GROUP BY folds these rows into one; a pledge without payment rows gives none.
    case 4: {
      const ModulePieces m = Modules(d, context, true);
      // Used in the select list and again in the GROUP BY; the two must stay the same expression,
      // which is why it is built once. The same holds for `purpose`.
      const std::string tempDisplay = "'Pledge by '" + d.Join() + "[donor_donors].[Display]";
      // SQL Server cannot group by a text or ntext column; the cast lets it group by the purpose
      // whatever text type the column has.
      const std::string purpose =
          d.server ? "CAST(donor_gifts.directedpurpose AS nvarchar(MAX))" : std::string("donor_gifts.directedpurpose");
      // Payments expected at 50 and 50 with 60 received leave 100 - 60 = 40, an unfulfilled
      // pledge; with 100 received the difference is 0 and the pledge is fulfilled.
      const std::string sums = "SUM(donor_gifts_payments.expectedAmount) - SUM(donor_gifts_payments.actualAmount) > 0";
      // A column added here must be an aggregate or be repeated in the GROUP BY at the end, or the
      // statement is refused.
      return "SELECT " + t + ".Id, donor_gifts.pledge, donor_donors.FKstatus, donor_donors.display, donor_donors.profile, "
             "MIN(donor_donors.entitytype) AS entitytype, donor_donors.email, donor_donors.address, donor_donors.city, "
             "donor_donors.state, donor_donors.zip, donor_donors.doNotMail, donor_gifts.acknowledged AS acknowledged, donor_donors.doNotEmail, "
             "donor_donors.doNotSolicit, donor_donors.id AS donorId, donor_gifts.donorId AS basedonorId, "
             "Sum(donor_gifts_payments.expectedAmount) AS PledgeTotal, donor_funds.value As FundDisplay, donor_campaigns.value "
             "As CampaignDisplay, " + MinDonorBlock() +
             ", MIN(donor_gifts.created) AS PledgeDate, MIN(donor_gifts.FKsource) AS FKdonationsource, "
             "MIN(donor_gifts.solicitor) AS solicitor, MIN(donor_gifts.FKHonorarium) AS FKHonorarium, "
             "MIN(donor_gifts.FKHonorarium) AS FKHonorarium2, MIN(donor_gifts.howacknowledged) AS pledgehowacknowledged, "
             "MIN(donor_gifts.acknowledgeddate) AS pledgeacknowledgeddate, " + CustomBlock(Form::Min) + ", " + tempDisplay +
             " AS tempDisplay, " + purpose + " AS directedpurpose, " +
             d.When(sums, "'Unfulfilled Pledge'", "'Fulfilled Pledge'") + " AS pledgeType, " +
             d.YesNo("donor_gifts.directed", "directedYesNo") + ", " + d.YesNo("donor_gifts.anonymous", "donationanonymousYesNo") +
             ", " + d.YesNo("donor_gifts.acknowledged", "pledgeacknowledgedYesNo") + ", " +
             d.YesNo("donor_gifts.closed", "closed") + m.columns + " FROM ((((" + m.brackets + t +
             " INNER JOIN (donor_gifts_payments INNER JOIN (donor_gifts INNER JOIN donor_donors ON donor_gifts.DonorId = "
             "donor_donors.id) ON donor_gifts_payments.giftId = donor_gifts.id) ON " + t + ".Id = donor_gifts.id) LEFT JOIN "
             "donor_campaigns ON donor_gifts.FKcampaign = donor_campaigns.id) LEFT JOIN donor_funds ON donor_gifts.FKfund = "
             "donor_funds.id) LEFT JOIN donor_ext_aggregates ON donor_donors.id = donor_ext_aggregates.FKDonorId)" + m.joins +
             " GROUP BY " + t + ".Id, donor_gifts.pledge, donor_donors.FKstatus, donor_donors.display, donor_donors.profile, "
             "donor_donors.email, donor_donors.address, donor_donors.city, donor_donors.state, donor_donors.zip, "
             "donor_donors.doNotMail, donor_gifts.acknowledged, donor_donors.doNotEmail, donor_donors.doNotSolicit, "
             "donor_donors.id, donor_gifts.donorId, donor_funds.value, donor_campaigns.value, donor_gifts.directed, "
             "donor_gifts.anonymous, donor_gifts.acknowledged, donor_gifts.closed, " + tempDisplay + ", " + purpose;
    }
    default:
      // An unknown content type has no statement. SelectedColumns answers no names for the empty
      // text and SelectOnly hands it back as it is.
      return std::string();
  }
}

namespace {

// Calls `top(i)` for each position of `text` outside quoted texts, bracketed names and
// parentheses, until it answers false; false when one of them is left open or a parenthesis
// closes none.
template <class F>
bool ForEachTopLevel(std::string_view text, F&& top) {
  int depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\'' || c == '"') {
      // A quote doubled inside is part of the text.
      std::size_t j = i + 1;
      for (; j < text.size(); ++j)
        if (text[j] == c) {
          // In 'O''Brien' the second of the two quotes is stepped over here, so the text ends at
          // the last quote and not in the middle of the name.
          if (j + 1 < text.size() && text[j + 1] == c) ++j;
          else break;
        }
      if (j >= text.size()) return false;
      // Continues from the closing quote, which the loop's ++i then passes; otherwise it would be
      // read as the start of a new text.
      i = j;
    } else if (c == '[') {
      if ((i = text.find(']', i)) == std::string_view::npos) return false;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      // The test sees the depth before it is lowered, so a ")" with nothing open ends the scan
      // before the count can go below 0.
      if (depth-- == 0) return false;
    } else if (depth == 0) {
      // A stop asked for by `top` counts as success, and the rest of the text is not checked for
      // balance.
      if (!top(i)) return true;
    }
  }
  return depth == 0;
}

// The cast is needed because std::isspace is undefined for a negative char, as a byte above 127 is
// where char is signed.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Whether the keyword `word` stands at `i` as a word of its own (a blank before it, a blank or
// an opening parenthesis after it).
bool IsKeywordAt(std::string_view text, std::size_t i, std::string_view word) {
  // A word at the very start or end of the text is refused, which also guarantees that the
  // characters read before and after it exist.
  if (i == 0 || !IsSpace(text[i - 1]) || i + word.size() >= text.size()) return false;
  if (!com::EqualsNoCase(text.substr(i, word.size()), word)) return false;
  const char after = text[i + word.size()];
  return IsSpace(after) || after == '(';
}

// The result is a view into the same text, so it lives no longer than that text does.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

// The select list's columns as written, and where its FROM begins.
struct SelectList {
  // Views into the statement given to ReadSelectList, which must outlive them.
  std::vector<std::string_view> columns;
  // Counted from the start of the whole statement, not from the select list.
  std::size_t from = 0;
};

// Gives nothing unless the text begins with "SELECT ", in any case, and has a FROM at the top
// level with everything before it balanced.
std::optional<SelectList> ReadSelectList(std::string_view sql) {
  constexpr std::string_view kSelect = "SELECT ";
  if (sql.size() < kSelect.size() || !com::EqualsNoCase(sql.substr(0, kSelect.size()), kSelect)) return std::nullopt;
  const std::string_view rest = sql.substr(kSelect.size());
  SelectList list;
  std::size_t start = 0, from = std::string_view::npos;
  // Commas inside a function call or a quoted text are not at the top level, so "IIf(a, 'x, y', b)
  // AS c" stays one column. The scan stops at the first FROM outside parentheses.
  const bool balanced = ForEachTopLevel(rest, [&](std::size_t i) {
    if (rest[i] == ',') {
      list.columns.push_back(Trimmed(rest.substr(start, i - start)));
      start = i + 1;
    } else if (IsKeywordAt(rest, i, "FROM")) {
      from = i;
      return false;
    }
    return true;
  });
  if (!balanced || from == std::string_view::npos) return std::nullopt;
  // The last column is ended by FROM and not by a comma, so it is added after the scan.
  list.columns.push_back(Trimmed(rest.substr(start, from - start)));
  // In "SELECT a, b FROM t" the scan finds FROM at 5 of the text after "SELECT ", so it begins at
  // 7 + 5 = 12.
  list.from = kSelect.size() + from;
  return list;
}

std::string_view Unquoted(std::string_view name) {
  // The length test keeps a lone double quote, which is both first and last character, from being
  // cut to a length below zero.
  if (name.size() >= 2 && ((name.front() == '[' && name.back() == ']') || (name.front() == '"' && name.back() == '"')))
    return name.substr(1, name.size() - 2);
  return name;
}

// A column's name: its alias after the last AS of its own level, else what follows the last
// dot there (the table's name before it).
std::string_view NameOf(std::string_view column) {
  std::size_t alias = std::string_view::npos, dot = std::string_view::npos;
  // The AS and the dots in "CAST(donor_gifts.directedpurpose AS nvarchar(MAX)) AS directedpurpose"
  // are inside parentheses and passed over, so the outer alias is the one found. The scan's result
  // can be ignored: ReadSelectList has already found the column balanced.
  ForEachTopLevel(column, [&](std::size_t i) {
    if (IsKeywordAt(column, i, "AS")) alias = i + 2;
    if (column[i] == '.') dot = i + 1;
    return true;
  });
  // The alias wins over a dot: "donor_funds.value As FundDisplay" is FundDisplay and not value,
  // while "donor_donors.display" without an alias is display.
  if (alias != std::string_view::npos) return Unquoted(Trimmed(column.substr(alias)));
  return Unquoted(dot == std::string_view::npos ? column : column.substr(dot));
}

}  // namespace

// The names come in the statement's order with repeats kept, copied so that they outlive
// `statement`. A text that ReadSelectList cannot read gives an empty list.
std::vector<std::string> SelectedColumns(std::string_view statement) {
  std::vector<std::string> names;
  if (const std::optional<SelectList> list = ReadSelectList(statement))
    for (std::string_view column : list->columns) names.emplace_back(NameOf(column));
  return names;
}

// The kept columns stay as written and in the statement's order, not that of `columns`; names the
// statement lacks are ignored. When it cannot be read, or no wanted column is in it, the whole
// statement comes back, so the caller may get more columns than it asked for.
std::string SelectOnly(const std::string& statement, const std::vector<std::string>& columns) {
  const std::optional<SelectList> list = ReadSelectList(statement);
  if (!list) return statement;
  // Compared without regard to case, as the record set's columns are: a wanted "fkstatus" keeps
  // donor_donors.FKstatus.
  const std::unordered_set<std::string_view, com::NoCaseHash, com::NoCaseEqual> wanted(columns.begin(), columns.end());
  std::unordered_set<std::string_view, com::NoCaseHash, com::NoCaseEqual> kept;
  std::string out = "SELECT ";
  for (std::string_view column : list->columns) {
    const std::string_view name = NameOf(column);
    // The record set answers a name with its first column: a later one is never read.
    if (!wanted.contains(name) || !kept.insert(name).second) continue;
    // 7 is the length of "SELECT ", so the first kept column gets no comma before it.
    if (out.size() > 7) out += ", ";
    out += column;
  }
  // A select list without columns would not be valid SQL.
  if (kept.empty()) return statement;
  out += ' ';
  // Everything from FROM on is copied unchanged, joins and GROUP BY included, even where a join's
  // columns were dropped; the cut statement therefore gives the same rows as the full one.
  out += std::string_view(statement).substr(list->from);
  return out;
}

}  // namespace donors::mailing
