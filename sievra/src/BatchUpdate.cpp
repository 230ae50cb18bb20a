// The batch updates this program runs over a smart list's records, as one table of kinds: the
// list type, the table of the records, the fields the page gives and how each enters the
// statement. Every value goes through the SQL literal helper; the records are the list's own
// statement used as a subquery, so one statement changes them all. The kinds whose change is
// more than one SET (the contact sets, names, the ledger, receipts) run in BatchUpdateRuns.cpp.
#include "sievra/BatchUpdate.h"

#include "batch_runs.h"

#include <cctype>
#include <regex>
#include <vector>

#include "com/convert.h"
#include "com/error.h"
#include "com/late.h"
#include "procedures/common.h"
#include "sievra/Catalogue.h"
#include "sievra/SmartList.h"
#include "host.h"

namespace sievra {

namespace {

// Selects the table a run works on: Donors means donor_donors keyed by id, Gifts means donor_gifts
// keyed by Id. It also decides which donors are locked (the listed ones, or the donors of the
// listed gifts) and which history writer is called after the change.
enum class Records { Donors, Gifts };
// Change tests for Custom first and treats whatever else is not Set as a link kind, so a further
// value here needs its own branch there, or it would run as RemoveLink.
enum class Op { Set, AddLink, RemoveLink, Custom };
// Choice: one of the values `table` lists ("0|1|3"); Named: a name the rows of `table` carry;
// Amount: money above 0; Memo: a note's body, up to 30,000 characters; User: a user who can sign in,
// active; TaskTitle: the title of an open task.
enum class Value { Code, Date, Text, YesNo, Flag, CustomField, CustomValue, Choice, Named, Amount, Memo, User, TaskTitle };

// One input of a kind. The column is empty where the value is not written by the generic UPDATE;
// the kind's own function then reads it by name. For a custom field the column is only a prefix:
// "Custom" and the id 7 make Custom7.
struct FieldSpec {
  const char* name;     // the page's name for the value
  const char* caption;  // the field's caption, in messages
  const char* column;   // the column it sets (the link column for a link)
  Value kind;
  // Its meaning follows the value's kind: a table name for Code, CustomField and Named, but the
  // allowed options themselves, parted by bars, for Choice.
  const char* table = nullptr;   // the code list (Code), the field definitions (CustomField)
  // Goes into the SQL as it stands, after WHERE in Choices and after AND in Problem, so it has to
  // be a complete condition that can follow either word.
  const char* filter = nullptr;  // a further condition on the code list's rows
  // In a Set or link kind a Code or Choice field must stay required: Change hands its text to
  // std::stoi, which throws on empty text. The optional fields of the Set kinds are therefore
  // texts and custom values.
  bool required = true;
};

}  // namespace

// The rows in Kinds fill this by position, so the order of the members matters; a Custom row
// passes three null pointers just to reach its function. A new member belongs at the end, or every
// longer row has to change with it.
struct BatchUpdateKind {
  const char* key;
  const char* listType;
  Records records;
  Op op;
  std::vector<FieldSpec> fields;
  // Read only on the Set path. Acknowledging gifts uses it, so that the Acknowledged column turns
  // to yes in the same UPDATE that writes the date.
  const char* setTrue = nullptr;   // a yes-or-no column every run sets to yes
  const char* linkTable = nullptr; // AddLink/RemoveLink: the table of links
  const char* linkOwner = nullptr; // its column of the record's id
  // Returns the number of records changed. The function reports records it passed over through the
  // Run's skipped and reason, which Change copies into the object.
  std::int32_t (*run)(batch::Run&) = nullptr;  // Custom: the change
  // Only fields of kind Flag count towards it; a YesNo field set to 1 does not satisfy it.
  const char* oneOf = nullptr;     // the message when none of the kind's yes-or-no fields is yes
};

namespace {

constexpr const char* kReceiptGroups = "donor_list_receiptgroups";

// Built once, at the first call, and never altered afterwards. SetKind keeps a pointer to one of
// the elements, so the vector must stay constant and live as long as the program does.
const std::vector<BatchUpdateKind>& Kinds() {
  // A Set row reads as one assignment per field: change-status with the value 3 gives UPDATE
  // donor_donors SET FKstatus = 3, then the edit stamp, for the ids of the list. Keys are matched
  // exactly, and the first match wins, so each key should appear once.
  static const std::vector<BatchUpdateKind> kinds = {
      {"addto-groups", "donors", Records::Donors, Op::AddLink, {{"group", "Group", "FKGroupId", Value::Code, "donor_list_group"}},
       nullptr, "donor_donorgroups", "FKdonorId"},
      {"removefrom-groups", "donors", Records::Donors, Op::RemoveLink,
       {{"group", "Group", "FKGroupId", Value::Code, "donor_list_group"}}, nullptr, "donor_donorgroups", "FKdonorId"},
      {"addto-mailinglists", "donors", Records::Donors, Op::AddLink,
       {{"list", "Mailing List", "FKListId", Value::Code, "donor_list_mailinglists", "contentType IN (-1, 0) AND [visible] <> 0"}}, nullptr,
       "donor_mailing_lists", "FKContentId"},
      {"removefrom-mailinglists", "donors", Records::Donors, Op::RemoveLink,
       {{"list", "Mailing List", "FKListId", Value::Code, "donor_list_mailinglists", "contentType IN (-1, 0) AND [visible] <> 0"}}, nullptr,
       "donor_mailing_lists", "FKContentId"},
      {"change-status", "donors", Records::Donors, Op::Set, {{"status", "Status", "FKstatus", Value::Code, "donor_list_status"}}},
      {"change-category", "donors", Records::Donors, Op::Set,
       {{"category", "Category", "FKdonortype", Value::Code, "donor_list_donortypes"}}},
      {"change-membersince", "donors", Records::Donors, Op::Set, {{"date", "Member Since", "memberSince", Value::Date}}},
      {"change-renewaldate", "donors", Records::Donors, Op::Set, {{"date", "Renewal Date", "renewalDate", Value::Date}}},
      {"change-assignedto", "donors", Records::Donors, Op::Set,
       {{"assignedto", "Assigned To", "assignedTo", Value::Code, "donor_list_assignedto"}}},
      {"change-contacttype", "donors", Records::Donors, Op::Set,
       {{"contacttype", "Contact Type", "FKcontacttype", Value::Code, "donor_list_contacttypes"}}},
      {"change-contactpreferences", "donors", Records::Donors, Op::Set,
       {{"donotcall", "Do not call", "doNotCall", Value::Flag}, {"donotmail", "Do not mail", "doNotMail", Value::Flag},
        {"donotemail", "Do not e-mail", "doNotEmail", Value::Flag},
        {"donotsolicit", "Do not solicit", "doNotSolicit", Value::Flag}}},
      {"change-donorreceiptdefaults", "donors", Records::Donors, Op::Set,
       {{"receipt", "Receipt gifts", "receiptgifts", Value::YesNo},
        {"receiptgroup", "Receipt Group", "FKdefaultReceiptGroup", Value::Code, kReceiptGroups}}},
      {"change-donorcustomfield", "donors", Records::Donors, Op::Set,
       {{"field", "Field", "Custom", Value::CustomField, "donor_field_metadata"},
        {"value", "Value", "", Value::CustomValue, nullptr, nullptr, false}}},
      {"change-affiliate", "donors", Records::Donors, Op::Custom,
       {{"entitytype", "Donor or Affiliate", "entitytype", Value::Choice, "0|1"}}, nullptr, nullptr, nullptr,
       batch::ChangeAffiliate},
      {"change-profile", "donors", Records::Donors, Op::Set, {{"profile", "Profile", "[profile]", Value::Choice, "0|1|3"}}},
      {"primaryemail", "donors", Records::Donors, Op::Custom,
       {{"emailname", "E-mail Address", "", Value::Named, "donor_contactInfo_emails"}}, nullptr, nullptr, nullptr,
       batch::PrimaryEmail},
      {"change-country", "donors", Records::Donors, Op::Custom,
       {{"country", "Country", "", Value::Code, "donor_list_countries"},
        {"addresses", "Addresses", "", Value::Choice, "mailing|all"}},
       nullptr, nullptr, nullptr, batch::ChangeCountry},
      {"change-address", "donors", Records::Donors, Op::Custom,
       {{"address1", "Address", "", Value::Text},
        {"address2", "Address Line 2", "", Value::Text, nullptr, nullptr, false},
        {"city", "City", "", Value::Text, nullptr, nullptr, false},
        {"state", "State", "", Value::Code, "donor_list_states", nullptr, false},
        {"zip", "ZIP Code", "", Value::Text, nullptr, nullptr, false},
        {"country", "Country", "", Value::Code, "donor_list_countries", nullptr, false},
        {"name", "Address Name", "", Value::Text, nullptr, nullptr, false}},
       nullptr, nullptr, nullptr, batch::ChangeAddress},
      {"change-displayname", "donors", Records::Donors, Op::Custom,
       {{"format", "Name Form", "", Value::Choice, "profile|0|1|3"}}, nullptr, nullptr, nullptr, batch::ChangeDisplayName},
      {"change-salutationaddressee", "donors", Records::Donors, Op::Custom,
       {{"format", "Name Form", "", Value::Choice, "profile|0|1|3"},
        {"formalsalutation", "Formal Salutation", "", Value::Flag},
        {"informalsalutation", "Informal Salutation", "", Value::Flag},
        {"formaladdressee", "Formal Addressee", "", Value::Flag},
        {"informaladdressee", "Informal Addressee", "", Value::Flag}},
       nullptr, nullptr, nullptr, batch::ChangeSalutationAddressee,
       "Choose at least one of the salutations and addressees to write."},
      {"change-organizationname", "donors", Records::Donors, Op::Custom,
       {{"name", "Organization Name", "", Value::Text}}, nullptr, nullptr, nullptr, batch::ChangeOrganizationName},
      {"add-note", "donors", Records::Donors, Op::Custom,
       {{"title", "Title", "", Value::Text}, {"body", "Note", "", Value::Memo, nullptr, nullptr, false}}, nullptr, nullptr,
       nullptr, batch::AddNote},
      {"add-task", "donors", Records::Donors, Op::Custom,
       {{"title", "Title", "", Value::Text},
        {"due", "Due Date", "", Value::Date},
        {"user", "User", "", Value::User},
        {"body", "Description", "", Value::Memo, nullptr, nullptr, false}},
       nullptr, nullptr, nullptr, batch::AddTask},
      {"complete-task", "donors", Records::Donors, Op::Custom, {{"title", "Task", "", Value::TaskTitle}}, nullptr, nullptr,
       nullptr, batch::CompleteTasks},
      {"change-fund", "donations", Records::Gifts, Op::Custom, {{"fund", "Fund", "", Value::Code, "donor_funds"}}, nullptr,
       nullptr, nullptr, batch::ChangeFund},
      {"change-donation-amount", "donations", Records::Gifts, Op::Custom, {{"amount", "New Amount", "", Value::Amount}},
       nullptr, nullptr, nullptr, batch::ChangeDonationAmount},
      {"reset-donationreceipts", "donations", Records::Gifts, Op::Custom,
       {{"receipt", "Receipt them again", "", Value::Flag}}, nullptr, nullptr, nullptr, batch::ResetReceipts},
      {"acknowledge-donations", "donations", Records::Gifts, Op::Set,
       {{"date", "Date Acknowledged", "acknowledgedDate", Value::Date},
        {"how", "How Acknowledged", "howAcknowledged", Value::Text, nullptr, nullptr, false}},
       "Acknowledged"},
      {"change-campaign", "donations", Records::Gifts, Op::Set,
       {{"campaign", "Campaign", "FKcampaign", Value::Code, "donor_campaigns"}}},
      {"change-appeal", "donations", Records::Gifts, Op::Set,
       {{"appeal", "Appeal", "FKsource", Value::Code, "donor_list_gifts_sources"}}},
      {"change-solicitor", "donations", Records::Gifts, Op::Set,
       {{"solicitor", "Solicitor", "solicitor", Value::Text, nullptr, nullptr, false}}},
      {"change-directedpurpose", "donations", Records::Gifts, Op::Set,
       {{"directed", "Directed", "directed", Value::YesNo},
        {"purpose", "Directed Purpose", "directedPurpose", Value::Text, nullptr, nullptr, false}}},
      {"change-donationcustomfield", "donations", Records::Gifts, Op::Set,
       {{"field", "Field", "custom", Value::CustomField, "donor_field_gifts_metadata"},
        {"value", "Value", "", Value::CustomValue, nullptr, nullptr, false}}},
      {"change-donationreceiptsettings", "donations", Records::Gifts, Op::Set,
       {{"receiptpayments", "Receipt each payment", "receiptPayments", Value::YesNo},
        {"receiptgroup", "Receipt Group", "FKdefaultReceiptGroup", Value::Code, kReceiptGroups}}},
      {"change-pledgereceiptdefaults", "pledges", Records::Gifts, Op::Set,
       {{"receiptpayments", "Receipt each payment", "receiptPayments", Value::YesNo},
        {"receiptgroup", "Receipt Group", "FKdefaultReceiptGroup", Value::Code, kReceiptGroups}}},
      {"change-pledgeclosedstatus", "pledges", Records::Gifts, Op::Set, {{"closed", "Closed", "closed", Value::YesNo}}},
  };
  return kinds;
}

using benivo::modCommon::VToSQL;

// Nine digits at most keep the number within 32 bits (999999999 is below 2147483647), so std::stoi
// cannot overflow on text that passed. Signs, blanks and empty text are refused.
bool WholeNumber(const std::string& s) {
  if (s.empty() || s.size() > 9) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// A US date (month/day/year, four-digit year) that exists, as the literal helper's Date.
bool ParseDate(const std::string& s, com::Date& out) {
  static const std::regex form(R"(^\s*(\d{1,2})/(\d{1,2})/(\d{4})\s*$)");
  std::smatch m;
  if (!std::regex_match(s, m, form)) return false;
  com::DateParts p;
  p.month = std::stoi(m[1]);
  p.day = std::stoi(m[2]);
  p.year = std::stoi(m[3]);
  double days = 0;
  if (!com::DateFromParts(p, days)) return false;
  const com::DateParts back = com::PartsFromDate(days);
  // Converting back catches days the calendar lacks: if 2/30/2024 were carried over into March,
  // the parts would no longer match and the date would be refused. The out value is written only
  // after this check.
  if (back.year != p.year || back.month != p.month || back.day != p.day) return false;
  out = com::Date{days};
  return true;
}

bool ParseNumber(const std::string& s, double& out) {
  // Takes 12, 12., .5 and -3.25, with blanks around them, but no plus sign, thousands separator or
  // exponent. std::stod would stop quietly at the first odd character, so "12abc" has to be turned
  // away here.
  static const std::regex form(R"(^\s*-?(\d+(\.\d*)?|\.\d+)\s*$)");
  if (!std::regex_match(s, form)) return false;
  out = std::stod(s);
  return true;
}

using batch::Count;

// Both sides are wrapped in bars so that only whole options match: "1" looks for "|1|" in
// "|0|1|3|". A value holding a bar is refused first, since "0|1" would otherwise be found as a
// stretch of the list.
bool OneOf(const std::string& v, const char* options) {
  const std::string all = std::string("|") + options + "|";
  return !v.empty() && v.find('|') == std::string::npos && all.find("|" + v + "|") != std::string::npos;
}

// What a custom field's column holds, by the ranges of its ids.
enum class CustomType { None, Text, Date, Number };
// Problem uses this to check a custom value and Change to pick its literal; 52 is a date and 30 is
// no field at all. The ranges must agree with kCustomIds, the same rule in SQL, or Choices would
// offer fields that Problem then refuses.
CustomType CustomTypeOf(std::int32_t id) {
  if (id >= 1 && id <= 25) return CustomType::Text;
  if (id >= 50 && id <= 59) return CustomType::Date;
  if ((id >= 150 && id <= 159) || (id >= 200 && id <= 209)) return CustomType::Number;
  return CustomType::None;
}
constexpr std::size_t kMemoLength = 30000;
// Ends inside its WHERE clause because Problem appends a condition on userId. Choices spells out
// the same condition for the users it offers, so the two have to change together.
constexpr const char* kActiveUsers = "SELECT COUNT(*) FROM INTERNAL_users WHERE deleted = 0 AND active <> 0";
// The tasks not completed by every assignee and not deleted, of any donor.
constexpr const char* kOpenTasks =
    "actionType = 2 AND actionState <> 16 AND actionTitle IS NOT NULL AND actionTitle <> '' AND EXISTS (SELECT 1 FROM "
    "actions_assignments s WHERE s.assignFKActionId = actionId AND s.assignIsUser = 0 AND s.assignState <> 8)";

// The parentheses are needed because this follows an AND; without them the OR parts would escape
// the test for visible fields.
constexpr const char* kCustomIds = "(id BETWEEN 1 AND 25 OR id BETWEEN 50 AND 59 OR id BETWEEN 150 AND 159 OR id BETWEEN 200 AND 209)";

}  // namespace

// Raises on text that is not a date instead of giving back an empty literal, so a caller can put
// the result straight into a statement.
std::string batch::DateLiteral(const std::string& usDate) {
  com::Date d;
  if (!ParseDate(usDate, d)) host::Fail("BatchUpdate.Run", "\"" + usDate + "\" is not a date (month/day/year).");
  return VToSQL(com::Variant(d), benivo::icDATE);
}

const com::DispatchTable& BatchUpdate::Table() const {
  static const auto table = com::DispatchTable::Build<BatchUpdate>("BatchUpdate")
      .Get("Kind", &BatchUpdate::GetKind)
      .Put("Kind", &BatchUpdate::SetKind)
      .Get("ListType", &BatchUpdate::ListType)
      .Method("SetValue", &BatchUpdate::SetValue)
      .Method("Problem", &BatchUpdate::Problem)
      .Method("Choices", &BatchUpdate::Choices)
      .Method("RecordCount", &BatchUpdate::RecordCount)
      .Method("Run", &BatchUpdate::Run)
      .Get("Skipped", &BatchUpdate::Skipped)
      .Get("SkipReason", &BatchUpdate::SkipReason)
      .Get("Held", &BatchUpdate::Held)
      .Get("HeldReason", &BatchUpdate::HeldReason)
      .Done();
  return table;
}

// Choosing a kind drops the values given so far, even when the same kind is chosen again, so Kind
// has to be set before SetValue. An unknown key raises and leaves the former kind and its values
// in place.
void BatchUpdate::SetKind(const std::string& kind) {
  for (const auto& k : Kinds())
    if (kind == k.key) {
      kind_ = &k;
      values_.clear();
      return;
    }
  host::Fail("BatchUpdate.Kind", "This program has no batch update \"" + kind + "\".");
}

std::string BatchUpdate::GetKind() const { return kind_ ? kind_->key : ""; }
std::string BatchUpdate::ListType() const { return kind_ ? kind_->listType : ""; }

// An empty or null variant is kept as empty text, which Problem treats like a value never given.
// The name is not checked here; a name that is no field of the kind is stored without complaint.
void BatchUpdate::SetValue(const std::string& name, const com::Variant& value) {
  const com::Variant& v = value.Deref();
  values_[name] = v.IsEmpty() || v.IsNull() ? std::string() : v.ToString();
}

// Gives the value without surrounding blanks, or empty text if none was set. Inside this class the
// plain name Text means this lookup, whereas batch::Text turns a string into an SQL literal.
std::string BatchUpdate::Text(const std::string& name) const {
  auto it = values_.find(name);
  if (it == values_.end()) return {};
  const std::string& s = it->second;
  const auto b = s.find_first_not_of(" \t\r\n"), e = s.find_last_not_of(" \t\r\n");
  // Text of blanks alone has no first character to keep, and substr would throw on npos, hence the
  // test. For "  ab " the bounds are 2 and 3, which gives a length of 2.
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// Returns the message for the first field that fails, in table order, or empty text when the
// update can run. Run calls it again itself, and Change depends on that: it converts the values
// without testing them a second time.
std::string BatchUpdate::Problem() {
  if (!kind_) return "Choose an update.";
  for (const FieldSpec& f : kind_->fields) {
    const std::string v = Text(f.name);
    const std::string caption = f.caption;
    // Handled ahead of the general checks because its rules depend on another value: the chosen
    // field's id decides whether the text must be a date, a number or at most 255 characters.
    if (f.kind == Value::CustomValue) {
      const std::string field = Text("field");
      if (!WholeNumber(field)) continue;  // the field's own message comes first
      const CustomType t = CustomTypeOf(std::stoi(field));
      com::Date d;
      double n = 0;
      if (v.empty()) continue;  // an empty value clears the field
      if (t == CustomType::Date && !ParseDate(v, d)) return "Enter the value as a date (month/day/year), such as 3/15/2024.";
      if (t == CustomType::Number && !ParseNumber(v, n)) return "Enter the value as a number, such as 25 or 12.50.";
      if (t == CustomType::Text && v.size() > 255) return "The value is longer than 255 characters.";
      continue;
    }
    // Yes-or-no fields are required too, so a blank does not stand for no:
    // change-contactpreferences needs an explicit 0 or 1 for all four of its flags.
    if (v.empty()) {
      if (!f.required) continue;
      if (f.kind == Value::Code || f.kind == Value::CustomField || f.kind == Value::Choice || f.kind == Value::Named ||
          f.kind == Value::User || f.kind == Value::TaskTitle)
        return "Choose the " + caption + ".";
      return "Enter the " + caption + ".";
    }
    switch (f.kind) {
      // The code is looked up again at this moment, filter included, so one that was deleted, or
      // no longer meets the filter, since the page showed its list is refused before anything is
      // written.
      case Value::Code: {
        if (!WholeNumber(v)) return "Choose the " + caption + " from its list.";
        std::string sql = std::string("SELECT COUNT(*) FROM ") + f.table + " WHERE id = " + VToSQL(com::Variant(std::stoi(v)), benivo::icNUMBER);
        if (f.filter) sql += std::string(" AND ") + f.filter;
        if (Count(sql) == 0) return "The " + caption + " chosen no longer exists; choose another.";
        break;
      }
      case Value::CustomField: {
        if (!WholeNumber(v) || CustomTypeOf(std::stoi(v)) == CustomType::None) return "Choose the " + caption + " from its list.";
        if (Count(std::string("SELECT COUNT(*) FROM ") + f.table + " WHERE id = " +
                  VToSQL(com::Variant(std::stoi(v)), benivo::icNUMBER)) == 0)
          return "The " + caption + " chosen no longer exists; choose another.";
        break;
      }
      case Value::Date: {
        com::Date d;
        if (!ParseDate(v, d)) return "Enter the " + caption + " as a date (month/day/year), such as 3/15/2024.";
        break;
      }
      case Value::Text:
        if (v.size() > 255) return "The " + caption + " is longer than 255 characters.";
        break;
      case Value::YesNo:
      case Value::Flag:
        if (v != "0" && v != "1") return "Choose yes or no for " + caption + ".";
        break;
      case Value::Choice:
        if (!OneOf(v, f.table)) return "Choose the " + caption + " from its list.";
        break;
      case Value::Named:
        // The length is tested first, so overlong text never reaches the database. Names are
        // compared as text because Choices gives the name itself as the id.
        if (v.size() > 255 || Count(std::string("SELECT COUNT(*) FROM ") + f.table + " WHERE [name] = " + batch::Text(v)) == 0)
          return "No donor has an " + caption + " named \"" + v + "\"; choose one from the list.";
        break;
      case Value::Amount: {
        double n = 0;
        if (!batch::ParseAmount(v, n)) return "Enter the " + caption + " as an amount of money above 0, such as 25 or 12.50.";
        break;
      }
      case Value::Memo:
        if (v.size() > kMemoLength) return "The " + caption + " is longer than " + std::to_string(kMemoLength) + " characters.";
        break;
      case Value::User:
        if (!WholeNumber(v)) return "Choose the " + caption + " from its list.";
        if (Count(std::string(kActiveUsers) + " AND userId = " + VToSQL(com::Variant(std::stoi(v)), benivo::icNUMBER)) == 0)
          return "The " + caption + " chosen can no longer sign in; choose another.";
        break;
      case Value::TaskTitle:
        // The title has to belong to some open task of any donor; it need not be one of the donors
        // in the list.
        if (v.size() > 255 || Count("SELECT COUNT(*) FROM actions_actions WHERE " + std::string(kOpenTasks) +
                                    " AND actionTitle = " + batch::Text(v)) == 0)
          return "No open task is titled \"" + v + "\"; choose one from the list.";
        break;
      case Value::CustomValue:
        break;
    }
  }
  // Reached only once each field is valid by itself. With a name form chosen and all four
  // salutation and addressee flags at 0, every field passes, yet there would be nothing to write.
  if (kind_->oneOf) {
    bool any = false;
    for (const FieldSpec& f : kind_->fields)
      if (f.kind == Value::Flag && Text(f.name) == "1") any = true;
    if (!any) return kind_->oneOf;
  }
  return {};
}

// Named and TaskTitle return their text as both id and value, since those are later matched by
// text. Kinds without a query, Choice among them, leave the loop and end in the error below.
com::Variant BatchUpdate::Choices(const std::string& name) {
  if (!kind_) host::Fail("BatchUpdate.Choices", "Choose an update first.");
  for (const FieldSpec& f : kind_->fields) {
    if (name != f.name) continue;
    std::string sql;
    if (f.kind == Value::Code)
      sql = std::string("SELECT id, [value] FROM ") + f.table + (f.filter ? std::string(" WHERE ") + f.filter : "") +
            " ORDER BY [order], [value]";
    else if (f.kind == Value::Named)
      sql = std::string("SELECT DISTINCT [name] AS id, [name] AS [value] FROM ") + f.table +
            " WHERE [name] IS NOT NULL AND [name] <> '' ORDER BY [name]";
    else if (f.kind == Value::User)
      sql = "SELECT userId AS id, fullName AS [value] FROM INTERNAL_users WHERE deleted = 0 AND active <> 0 ORDER BY fullName";
    else if (f.kind == Value::TaskTitle)
      sql = std::string("SELECT DISTINCT actionTitle AS id, actionTitle AS [value] FROM actions_actions WHERE ") + kOpenTasks +
            " ORDER BY actionTitle";
    else if (f.kind == Value::CustomField)
      sql = std::string("SELECT id, caption FROM ") + f.table + " WHERE visible <> 0 AND " + kCustomIds + " ORDER BY [order], id";
    else
      break;
    return com::Call(host::Document(), "GetDataSet", sql);
  }
  host::Fail("BatchUpdate.Choices", "The update \"" + std::string(kind_->key) + "\" has no list for " + name + ".");
}

// The ids of the records the list selects, as a subquery: the list's own statement, read for
// its record-id column (a list of payments, as the donations list is, names their gifts).
std::string BatchUpdate::RecordIds(std::int32_t listId) {
  auto smart = AsSmartList(com::Call(com::Get(host::Services(), "ListManager"), "GetList", listId));
  if (!smart || smart->id == 0) host::Fail("BatchUpdate.Run", "The SmartList " + std::to_string(listId) + " does not exist.");
  // The ids are only numbers once inside a statement, so a list of the wrong type would not fail
  // by itself: donor ids used by change-fund would pick whichever gifts happen to carry the same
  // numbers.
  if (smart->contentType != kind_->listType)
    host::Fail("BatchUpdate.Run", "The SmartList \"" + smart->name + "\" is not a list of " + kind_->listType + ".");
  const std::string ids = smart->RecordIdsQuery();
  const std::string idField = com::Get(host::ListType(smart->contentType), "RecordIdField").ToString();
  // True when the field's name starts with "payment": the ids are then payment ids and are
  // exchanged for their gifts' ids. Two payments of one gift yield its id twice, which makes no
  // difference inside IN.
  if (idField.rfind("payment", 0) == 0) return "SELECT giftId FROM donor_gifts_payments WHERE Id IN (" + ids + ")";
  return ids;
}

// Counts rows of the record table, not of the subquery, so a gift listed through two payments
// counts once. Donors held by other users are still included, so Run may change fewer.
std::int32_t BatchUpdate::RecordCount(std::int32_t listId) {
  if (!kind_) host::Fail("BatchUpdate.RecordCount", "Choose an update first.");
  const char* table = kind_->records == Records::Donors ? "donor_donors" : "donor_gifts";
  const char* key = kind_->records == Records::Donors ? "id" : "Id";
  return Count(std::string("SELECT COUNT(*) FROM ") + table + " WHERE " + key + " IN (" + RecordIds(listId) + ")");
}

std::int32_t BatchUpdate::Run(std::int32_t listId) {
  if (!host::IsAllowed("settings/other")) host::Fail("BatchUpdate.Run", "You are not allowed to run batch updates.");
  const std::string problem = Problem();
  if (!problem.empty()) host::Fail("BatchUpdate.Run", problem);
  // Done before the transaction opens, so a missing list, one of the wrong type or one the user
  // may not use raises before any lock is taken.
  const std::string listed = RecordIds(listId);
  const bool donors = kind_->records == Records::Donors;
  const std::string table = donors ? "donor_donors" : "donor_gifts", key = donors ? "id" : "Id";
  std::int32_t changed = 0;
  skipped_ = held_ = 0;
  skipReason_.clear();
  heldReason_.clear();
  host::InTransaction([&] {
    // The donors another user holds are left with their gifts; the locks of the others are
    // held until the run ends, and let go before the commit.
    const batch::DonorLocks locks(donors ? listed : "SELECT o.DonorId FROM donor_gifts o WHERE o.Id IN (" + listed + ")");
    // With no lock refused, the list's query is used as it is. Otherwise it is wrapped so that the
    // held donors can be excluded, by the donor's own id or, for gifts, by DonorId, which leaves
    // out all the gifts of a held donor.
    const std::string ids = locks.Refused().empty()
                                ? listed
                                : "SELECT f." + key + " FROM " + table + " f WHERE f." + key + " IN (" + listed + ")" +
                                      locks.Without(donors ? "f.id" : "f.DonorId");
    // One stamp is made for the whole run, so all its records carry the same one. The function
    // passed in lets the custom changes read the page's values already trimmed.
    batch::Run run{ids, batch::NewStamp(), [this](const char* name) { return Text(name); }};
    // Counted before the change, because ids is a query and not a fixed set: a list of donors with
    // a certain status can lose them once their status is changed.
    run.total = Count("SELECT COUNT(*) FROM " + table + " WHERE " + key + " IN (" + ids + ")");
    if (!locks.Refused().empty()) {
      // The listed records less those left to the run: 120 listed and 117 kept gives 3 held. This
      // too must come before the change, while both queries still describe the same records.
      held_ = Count("SELECT COUNT(*) FROM " + table + " WHERE " + key + " IN (" + listed + ")") - run.total;
      heldReason_ = locks.Reason();
    }
    changed = Change(run);
    if (donors)
      batch::WriteDonorHistory(run);
    else
      batch::WriteGiftHistory(run);
  });
  return changed;
}

// The kind's change of the run's records, each stamped as edited.
std::int32_t BatchUpdate::Change(batch::Run& run) {
  // Each statement that contains this text evaluates it anew, so the order of the statements below
  // matters wherever one of them alters what the list selects.
  const std::string& ids = run.ids;
  const bool donors = kind_->records == Records::Donors;
  const std::string table = donors ? "donor_donors" : "donor_gifts", key = donors ? "id" : "Id";
  std::int32_t changed = 0;
  {
    // The function has full charge of the change. This branch returns early, so neither the stamp
    // nor the setTrue column of the Set path is applied for it.
    if (kind_->op == Op::Custom) {
      changed = kind_->run(run);
      skipped_ = run.skipped;
      skipReason_ = run.reason;
      return changed;
    }
    if (kind_->op != Op::Set) {
      // A link kind uses only its first field, the code of the group or mailing list.
      const FieldSpec& f = kind_->fields.front();
      const std::string code = VToSQL(com::Variant(std::stoi(Text(f.name))), benivo::icNUMBER);
      const std::string link = std::string(kind_->linkTable), owner = kind_->linkOwner, column = f.column;
      // A saved mailing list's members are its rows of the empty list GUID (a mailing run's rows
      // carry the run's), and a list bound to the e-mail service takes only donors with a
      // primary e-mail address.
      const bool lists = link == "donor_mailing_lists";
      const std::string own = lists ? " AND l.ListGuid = " + batch::Text("") : std::string();
      // Refers to the outer alias r, as does the reachable condition, so both work only in a
      // statement that selects the records under that name.
      const std::string linked = "EXISTS (SELECT 1 FROM " + link + " AS l WHERE l." + owner + " = r." + key + " AND l." + column +
                                 " = " + code + own + ")";
      const std::string serviceList = "EXISTS (SELECT 1 FROM donor_list_mailinglists AS s WHERE s.id = " + code +
                                      " AND s.emailservicelistid <> " + batch::Text("") + ")";
      // For a list not bound to the service the second half is true for every donor; for a bound
      // one only a positive FKemail passes. A null service id counts as not bound, as the
      // comparison with it is never true.
      const std::string reachable = "((r.FKemail IS NOT NULL AND r.FKemail > 0) OR NOT " + serviceList + ")";
      // Adding picks the records without the link and removing those with it, so the count covers
      // real changes, and adding does not create a second link for a donor who has one.
      std::string which = " FROM " + table + " AS r WHERE r." + key + " IN (" + ids + ") AND " +
                          (kind_->op == Op::AddLink ? "NOT " : "") + linked;
      if (lists && kind_->op == Op::AddLink) {
        // Counted before the condition is narrowed to reachable donors. With 100 donors not yet on
        // a service list, 8 of them without an address, 8 are skipped and 92 added. Removing has
        // no such limit.
        skipped_ = Count("SELECT COUNT(*)" + which + " AND NOT " + reachable);
        if (skipped_ > 0)
          skipReason_ = std::to_string(skipped_) + (skipped_ == 1 ? " donor has" : " donors have") +
                        " no primary e-mail address and cannot be added to a mailing list of the e-mail service.";
        which += " AND " + reachable;
      }
      // The count, the member ids and the stamps all have to come before the links change:
      // afterwards the same condition no longer selects these records, as the added ones have the
      // link and the removed ones do not.
      changed = Count("SELECT COUNT(*)" + which);
      std::vector<std::int32_t> members;
      if (lists) members = batch::Ids("SELECT r." + key + which);
      // Only the records whose links change are edited: stamped before the change moves them.
      host::Execute("UPDATE " + table + " SET " + batch::Stamp(run) + " WHERE " + key + " IN (SELECT r." + key + which + ")");
      // The service condition does not depend on the donor, so the date is written either for all
      // the records being changed or for none.
      if (lists)
        host::Execute("UPDATE donor_donors SET mailinglistdatelastupdate = " + batch::NowLiteral() + " WHERE id IN (SELECT r." +
                      key + which + ") AND " + serviceList);
      // The insert reuses the condition above. The delete goes by code and owner instead, so a
      // donor with several rows for the same code loses them all but counts once in the result.
      if (kind_->op == Op::AddLink)
        host::Execute("INSERT INTO " + link + " (" + owner + ", " + column + (lists ? ", ListGuid" : "") + ") SELECT r." + key +
                      ", " + code + (lists ? ", " + batch::Text("") : std::string()) + which);
      else
        host::Execute("DELETE FROM " + link + " WHERE " + column + " = " + code + " AND " + owner + " IN (" + ids + ")" +
                      (lists ? " AND ListGuid = " + batch::Text("") : std::string()));
      // The donors' list texts follow their memberships, in the run's transaction.
      if (lists && !members.empty()) batch::WriteMailingListAggregates(members);
      return changed;
    }
    std::vector<std::string> sets;
    for (const FieldSpec& f : kind_->fields) {
      const std::string v = Text(f.name);
      switch (f.kind) {
        case Value::Code:
          sets.push_back(std::string(f.column) + " = " + VToSQL(com::Variant(std::stoi(v)), benivo::icNUMBER));
          break;
        case Value::Date: {
          com::Date d;
          // The result is not tested because Run has already had Problem parse this same text.
          ParseDate(v, d);
          sets.push_back(std::string(f.column) + " = " + VToSQL(com::Variant(d), benivo::icDATE));
          break;
        }
        case Value::Text:
          // An optional text left blank is still assigned, so it replaces what the column held:
          // acknowledging gifts without saying how overwrites an earlier entry.
          sets.push_back(std::string(f.column) + " = " + VToSQL(com::Variant(v), benivo::icSTRING));
          break;
        case Value::YesNo:
          sets.push_back(std::string(f.column) + " = " + VToSQL(com::Variant(v == "1"), benivo::icBOOLEAN));
          break;
        case Value::Flag:
          sets.push_back(std::string(f.column) + " = " + (v == "1" ? "1" : "0"));
          break;
        case Value::CustomField: {
          const std::int32_t id = std::stoi(v);
          // The id becomes part of a column name and not a literal. Problem has let through only
          // whole numbers within the known ranges, so the name is always the prefix and such a
          // number, for example Custom52.
          const std::string column = f.column + std::to_string(id), value = Text("value");
          const CustomType t = CustomTypeOf(id);
          com::Date d;
          double n = 0;
          if (value.empty()) sets.push_back(column + " = NULL");
          else if (t == CustomType::Date && ParseDate(value, d)) sets.push_back(column + " = " + VToSQL(com::Variant(d), benivo::icDATE));
          else if (t == CustomType::Number && ParseNumber(value, n)) sets.push_back(column + " = " + VToSQL(com::Variant(n), benivo::icNUMBER));
          else sets.push_back(column + " = " + VToSQL(com::Variant(value), benivo::icSTRING));
          break;
        }
        case Value::Choice:
          // The options of a Choice in a Set kind must be numbers, as in change-profile. Word
          // options such as "mailing" belong to Custom kinds, which do not come this way.
          sets.push_back(std::string(f.column) + " = " + VToSQL(com::Variant(std::stoi(v)), benivo::icNUMBER));
          break;
        // A custom value was already written together with its field above; the other kinds listed
        // here occur only in Custom updates.
        case Value::CustomValue:
        case Value::Named:
        case Value::Amount:
        case Value::Memo:
        case Value::User:
        case Value::TaskTitle:
          break;
      }
    }
    // Added for every Set kind, so the list of assignments is never empty and the edit mark lands
    // in the same statement as the change.
    sets.push_back(batch::Stamp(run));
    if (kind_->setTrue) sets.push_back(std::string(kind_->setTrue) + " = " + VToSQL(com::Variant(true), benivo::icBOOLEAN));
    std::string assignments;
    for (const auto& s : sets) assignments += (assignments.empty() ? "" : ", ") + s;
    // Every record of the run counts as changed, including those that already held the new value.
    changed = run.total;
    host::Execute("UPDATE " + table + " SET " + assignments + " WHERE " + key + " IN (" + ids + ")");
  }
  return changed;
}

}  // namespace sievra
