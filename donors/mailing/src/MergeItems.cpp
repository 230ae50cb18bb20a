// The merge-item procedures (see MergeItems.h): fixed column lists copied from a merge row
// into a merge item, the payment description by payment type, custom fields, the registered
// module fields and lookup tables, the receipt status words and the delivery point digits.
#include "mailing/MergeItems.h"

#include <cctype>

#include "ContactHost.h"
#include "ado/row_reader.h"
#include "com/convert.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "contact/DeliveryPoint.h"
#include "donorsmodule/modCommon.h"
#include "mailing/MailingProcess.h"
#include "procedures/ListItems.h"
#include "procedures/card_numbers.h"
#include "procedures/common.h"
#include "procedures/international.h"
#include "procedures/text.h"
#include "xml/document.h"
#include "xml/node_list.h"

namespace donors::mailing {

using com::Variant;
namespace host = donors::contact;

namespace {

// Fills a merge item from a merge row and composes the texts that no single column holds. Plain
// and custom columns are copied by name, and NULL values are left out. Fields registered by
// modules are picked by the job's content type; some are copied from a column, others run a
// statement completed from the current row and store its records as table XML. The payment
// description and the receipt status are put together from whichever parts are given, so missing
// data shortens the text.
bool GivenValue(const Variant& v) { return !v.IsNull() && !v.IsEmpty() && !v.ToString().empty(); }
// NULL and Empty both become empty text, so callers can join the result without checking first.
std::string TextOf(const Variant& v) { return v.IsNull() || v.IsEmpty() ? std::string() : v.ToString(); }

void CopyColumns(benivo::ListItem& item, ado::RowReader& row, const std::vector<const char*>& names) {
  for (const char* name : names) {
    const Variant v = row.Value(name);
    // A NULL column is not set at all, so the item keeps whatever it already had under that name.
    if (!v.IsNull()) item.SetInfo(Variant(name), v);
  }
}

// Splits at `separator`, keeping empty parts.
std::vector<std::string> Split(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
    parts.push_back(text.substr(start, at - start));
    // The search resumes behind the whole separator, so its characters are never counted twice.
    start = at + separator.size();
  }
  // The remainder is added even when empty, so the result has at least one part and callers may
  // read element 0 unchecked. With "::" the text "a::" gives "a" and an empty part.
  parts.push_back(text.substr(start));
  return parts;
}

// The last four characters of the card number, also of one stored protected.
std::string LastFour(const std::string& number) { return benivo::cards::Ending(number, "MailingManage"); }

}  // namespace

// ---- the payment description ----

const std::vector<std::int32_t>& PaymentTypeFields::Of(const Variant& id) {
  // Without a usable type id the shared empty list is returned, which makes the description empty
  // and costs no lookup.
  if (id.IsNull() || id.IsEmpty() || !com::IsNumeric(id)) return none_;
  const std::int32_t key = id.ToInt32();
  // Each payment type is fetched once per PaymentTypeFields object, so passing the same object for
  // many rows saves the repeated calls.
  auto at = known_.find(key);
  if (at != known_.end()) return at->second;
  const Variant type = com::Call(com::Get(com::Get(com::Get(host::App(), "Modules"), "donation"), "AttributeManage"),
                                 "GetPaymentType", key);
  // A payment type that is gone fails the description; the preparation reports it.
  if (!type.IsObject() || type.IsNothing())
    com::Raise(91, "GetPaymentDescription", "Object variable or With block variable not set");
  // The cache entry is created only after the type was found, so a missing type raises on every
  // request and is not remembered as a type without codes.
  std::vector<std::int32_t>& codes = known_[key];
  com::ForEach(com::Get(type, "Fields"), [&](const Variant& code) { codes.push_back(code.ToInt32()); });
  return codes;
}

// Walks the codes of the row's payment type in their given order, each adding at most one line.
// Codes 5 and 2 with check number 1042, no check date and the description "Gift" give "Check
// number 1042{linebreak}Gift".
std::string GetPaymentDescription(ado::RowReader& row, PaymentTypeFields& types) {
  const std::vector<std::int32_t>& codes = types.Of(row.Value("PaymentTypeId"));
  std::string description;
  auto text = [&](const char* column) { return TextOf(row.Value(column)); };
  auto given = [&](const char* column) { return GivenValue(row.Value(column)); };
  for (std::int32_t code : codes) {
    std::string line;
    switch (code) {
      case 1:
        if (given("transactionid")) line = "Transaction Id " + text("transactionid");
        break;
      case 2:
        if (given("PaymentDescription")) line = text("PaymentDescription");
        break;
      case 3: {
        // Type and number are each optional: "Debit" with a number ending in 1111 gives "Debit
        // ending in 1111", and with neither the line stays empty.
        const bool type = given("creditcardtypedescription"), number = given("creditaccountnumber");
        if (type && number) line = text("creditcardtypedescription") + " ending in " + LastFour(text("creditaccountnumber"));
        else if (number) line = "Credit card ending in " + LastFour(text("creditaccountnumber"));
        else if (type) line = text("creditcardtypedescription");
        break;
      }
      case 5: {
        const Variant date = row.Value("CheckDate");
        // A value that cannot be read as a date counts as absent, so the line falls back to the
        // check number alone.
        const bool number = given("CheckNumber"), dated = !date.IsNull() && com::IsDate(date);
        if (number && dated) line = "Check " + text("CheckNumber") + " on " + date.ToString();
        else if (number) line = "Check number " + text("CheckNumber");
        else if (dated) line = "Check on " + date.ToString();
        break;
      }
      case 6: {
        const bool make = given("equipmentmanufacturer"), model = given("equipmentmodel"),
                   condition = given("equipmentcondition");
        // These pieces are built before anything is checked, so the condition phrase must be used
        // only where condition is true; otherwise it would read as a phrase with a gap. A
        // condition without make or model gives no line.
        const std::string m = text("equipmentmanufacturer"), o = text("equipmentmodel"),
                          c = " in " + text("equipmentcondition") + " condition";
        if (make && model && condition) line = m + " " + o + c;
        else if (make && model) line = m + " " + o;
        else if (make && condition) line = m + c;
        else if (model && condition) line = o + c;
        else if (make) line = m;
        else if (model) line = o;
        break;
      }
      case 7: {
        const Variant shares = row.Value("securityshares");
        // A numeric count of 0 is treated as not given, so such a row names just the company, or
        // adds nothing when that is missing too.
        const bool count = !shares.IsNull() && !shares.IsEmpty() && !(com::IsNumeric(shares) && shares.ToDouble() == 0);
        const bool company = given("securitycompany");
        if (count && company) line = shares.ToString() + " shares of " + text("securitycompany");
        else if (count) line = shares.ToString() + " shares";
        else if (company) line = text("securitycompany") + " shares";
        break;
      }
      case 8: {
        // The address is formatted first because the wording depends on whether any of it is left;
        // the name alone or the address alone is enough for a line.
        const std::string address =
            TextOf(donors::module::modCommon::FormatAddressLine(row.Value("appraiseraddress"), Variant(""),
                                                                row.Value("appraisercity"), row.Value("appraiserstate"),
                                                                row.Value("appraiserzip"), Variant("")));
        const bool name = given("appraisername");
        if (name && !address.empty()) line = "Appraised by " + text("appraisername") + ", " + address;
        else if (!address.empty()) line = "Appraised at " + address;
        else if (name) line = "Appraised by " + text("appraisername");
        break;
      }
      case 9:
        // The transaction id alone decides whether this line appears.
        if (given("transactionid"))
          line = "Transaction Id " + text("transactionid") + " for " + text("creditcardtypedescription") + " ending in " +
                 LastFour(text("creditaccountnumber"));
        break;
      // A code without a case here leaves the line empty and is passed over below.
      default: break;
    }
    // Skipping empty lines before the break is added keeps {linebreak} strictly between two texts,
    // never at the start, at the end or doubled.
    if (line.empty()) continue;
    if (!description.empty()) description += "{linebreak}";
    description += line;
  }
  return description;
}

std::string GetDonorIdSubselect(const std::string& sql, const std::string& tableName) {
  const std::string sub = "(SELECT DISTINCT donorId FROM " + tableName + ")";
  // Splitting at the token gives one part more than there are tokens, so the loop below puts the
  // subselect between neighbouring parts. With table T9, "donorId IN {TEMPTABLE}" becomes "donorId
  // IN (SELECT DISTINCT donorId FROM T9)", and a text without the token comes back unchanged.
  const std::vector<std::string> parts = Split(sql, "{TEMPTABLE}");
  std::string out = parts[0];
  for (std::size_t i = 1; i < parts.size(); ++i) out += sub + parts[i];
  return out;
}

// ---- the fixed column lists ----

const std::vector<const char*>& ContactFieldNames() {
  // Each name is both the column that is read and the key it is stored under, so changing one here
  // changes both sides at once.
  static const std::vector<const char*> names = {
      "donorid",  "email",       "email2",     "email3",     "phone",        "phone2",      "phone3",   "FKStatus",
      "donotmail", "donotemail", "donotsolicit", "membersince", "renewaldate", "donorstatus", "donorsource", "jobtitle",
      "nickname", "gender",      "maritalStatus", "profession", "managername", "department", "assistantname", "url"};
  return names;
}

const std::vector<const char*>& AggregateFieldNames() {
  static const std::vector<const char*> names = {
      "firstPaymentDateAll", "firstPaymentAmountAll", "lastPaymentDateAll", "lastPaymentAmountAll",
      "DonationTotalSum", "DonationLastYearSum", "DonationCurrYearSum", "DonationLastFiscalYearSum",
      "DonationCurrFiscalYearSum", "DonationTotalAvg", "DonationTotalMax", "DonationTotalCount", "DonationLastYearAvg",
      "DonationLastYearMax", "DonationLastYearCount", "DonationCurrYearAvg", "DonationCurrYearMax",
      "DonationCurrYearCount", "DonationLastFiscalYearAvg", "DonationLastFiscalYearMax", "DonationLastFiscalYearCount",
      "DonationCurrFiscalYearAvg", "DonationCurrFiscalYearMax", "DonationCurrFiscalYearCount",
      "donorNumOverduePayments", "donorOverdueAmount", "firstSoftCreditDateAll", "firstSoftCreditAmountAll",
      "lastSoftCreditDateAll", "lastSoftCreditAmountAll", "SoftCreditTotalSum", "SoftCreditTotalAvg",
      "SoftCreditTotalMax", "SoftCreditTotalCount", "firstOverallDateAll", "firstOverallAmountAll",
      "lastOverallDateAll", "lastOverallAmountAll", "OverallTotalSum", "OverallTotalAvg", "OverallTotalMax",
      "OverallTotalCount"};
  return names;
}

const std::vector<const char*>& NameAddressFieldNames() {
  // The name maritalStatus is also in ContactFieldNames, so an item loaded through both lists has
  // that key set twice, from the same column name.
  static const std::vector<const char*> names = {
      "display", "address", "address1", "address2", "citystate", "city", "state", "zip", "dpbc", "country",
      "addresslines2", "address2line1", "address2line2", "citystate2", "city2", "state2", "zip2", "dpbc2", "country2",
      "addresslines3", "address3line1", "address3line2", "citystate3", "city3", "state3", "zip3", "dpbc3", "country3",
      "salutationFormal", "salutationInformal", "addresseeFormal", "addresseeInformal", "companyname", "title", "fname",
      "mname", "lname", "suffix", "profile", "profiledescription", "entitytypedescription", "donordescription",
      "donortypedescription", "maritalStatus", "phoneName", "phoneName2", "phoneName3", "emailName", "emailName2",
      "emailName3", "addressName", "addressName2", "addressName3", "contacttypedescription", "donotemaildescription",
      "donotcalldescription", "donotmaildescription", "donotsolicitdescription", "besttimetocontact",
      "bestwaytocontact", "anonymousyesno", "assignedtodescription", "acceptsmatchyesno", "matchdescription",
      "receiptgiftsyesno", "donorreceiptgroupdescription", "groupnamestring", "mailinglistnamestring", "dateEntered",
      "dateLastAction", "lastActionBydescription", "lastAction"};
  return names;
}

void LoadDonorContactFields(benivo::ListItem& item, ado::RowReader& row) { CopyColumns(item, row, ContactFieldNames()); }
void LoadDonorAggregateFields(benivo::ListItem& item, ado::RowReader& row) {
  CopyColumns(item, row, AggregateFieldNames());
}
void LoadDonorNameAddressFields(benivo::ListItem& item, ado::RowReader& row) {
  CopyColumns(item, row, NameAddressFieldNames());
}

// ---- custom fields ----

namespace {
// The merge key and the column of a definition; false for a kind other than 1 and 2.
bool CustomNames(std::int32_t kind, const Variant& definition, std::string& key, std::string& column) {
  const std::string id = std::to_string(com::Get(definition, "id").ToInt32());
  // For field type 2 the names below switch to a display column in place of the plain one.
  const bool dropList = com::Get(definition, "FieldType").ToInt32() == 2;
  // For id 7, kind 1 gives the key custom-donor7 with column custom7 or custom7Display, and kind 2
  // gives custom-donation7 with column customDonation7 or custom7Display2. The key does not depend
  // on the field type, so it stays the same whichever column supplies the value.
  if (kind == 1) key = "custom-donor" + id, column = "custom" + id + (dropList ? "Display" : "");
  else if (kind == 2) key = "custom-donation" + id, column = dropList ? "custom" + id + "Display2" : "customDonation" + id;
  else return false;
  return true;
}
}  // namespace

void GetCustomFieldColumns(std::int32_t kind, const Variant& definitions, benivo::ListItem& item, ado::RowReader& row) {
  // Other kinds stop here, which is why the result of CustomNames can be ignored in the loop.
  if (kind != 1 && kind != 2) return;
  com::ForEach(definitions, [&](const Variant& definition) {
    std::string key, column;
    CustomNames(kind, definition, key, column);
    const Variant v = row.Value(column);
    if (!v.IsNull()) item.SetInfo(Variant(key), v);
  });
}

void CopyCustomFieldValues(std::int32_t kind, const Variant& definitions, benivo::ListItem& target,
                           benivo::ListItem& source) {
  if (kind != 1 && kind != 2) return;
  com::ForEach(definitions, [&](const Variant& definition) {
    std::string key, column;
    CustomNames(kind, definition, key, column);
    // Values move by merge key, not by column, so the source must have been filled under the same
    // keys. There is no NULL test as in GetCustomFieldColumns: the target key is set for each
    // definition, whatever the source returns.
    target.SetInfo(Variant(key), Variant(source.Info(Variant(key))));
  });
}

// ---- merge data of other modules ----

namespace {
// The returned object is used in two ways: walking it directly yields the module queries, while
// its FieldMappings member yields the merge fields.
Variant Registry() {
  return com::Get(com::Get(com::Get(com::Get(host::App(), "Modules"), "Benivo"), "Mailings"), "Info");
}
bool Applies(const Variant& entry, const MailingProcess& job) {
  // The content type is looked for as digits within the MailingTypes text, so an entry with an
  // empty text applies to no mailing.
  return com::Get(entry, "MailingTypes").ToDisplayString().find(std::to_string(job.contentType)) != std::string::npos;
}
}  // namespace

void GetModuleMailingSelect(const std::string& table, const MailingProcess& job, std::string& fromPart,
                            std::string& joinPart, std::string& selectPart) {
  // All three outputs are overwritten, so nothing the caller had in them survives. With no
  // applicable query they hold "FROM ", the table with its alias T1, and an empty select part.
  fromPart = "FROM ";
  joinPart = table + " T1";
  selectPart.clear();
  const Variant registry = Registry();
  com::ForEach(registry, [&](const Variant& query) {
    if (!Applies(query, job)) return;
    // Each applicable query opens a parenthesis here and closes it in joinPart, so the two must be
    // used together, joinPart directly after fromPart. Two queries with joins J1 and J2 on table T
    // give "FROM ((" and "T T1J1)J2)", so a join text has to bring its own leading blank.
    fromPart += "(";
    const std::string select = com::Get(query, "SelectString").ToDisplayString();
    // The comma comes first, so selectPart has to follow at least one column in the final
    // statement.
    if (!select.empty()) selectPart += "," + select;
    joinPart += com::Get(query, "Join").ToDisplayString() + ")";
  });
}

std::string ReplaceRowPlaceholders(const std::string& text, ado::RowReader& row) {
  std::string out = text;
  std::size_t scan = 0;
  while (true) {
    const std::size_t open = out.find("<<", scan);
    if (open == std::string::npos) return out;
    // The search starts behind the opening marks, and the text between the two pairs is used
    // unchanged as the column name.
    const std::size_t close = out.find(">>", open + 2);
    if (close == std::string::npos) com::Raise(5, "ReplaceRowPlaceholders", "A placeholder \"<<\" has no \">>\".");
    const std::string token = out.substr(open, close + 2 - open);
    const Variant v = row.Value(out.substr(open + 2, close - open - 2));
    // NULL becomes the bare word NULL. A string variant is written as a string even when it holds
    // only digits, so a text such as 007 is not turned into a number.
    const std::string literal = v.IsNull() ? std::string("NULL")
                                : com::IsNumeric(v) && !v.IsString()
                                    ? benivo::modCommon::VToSQL(v, benivo::icNUMBER)
                                    : benivo::modCommon::VToSQL(v, benivo::icSTRING);
    // Every occurrence of the token takes the value; the scan goes on after the first one.
    std::size_t at = open, after = open + literal.size();
    bool first = true;
    while (at != std::string::npos) {
      out.replace(at, token.size(), literal);
      if (first) after = at + literal.size(), first = false;
      // Searching on from behind the inserted literal keeps the loop from running forever when a
      // value contains its own token.
      at = out.find(token, at + literal.size());
    }
    // The outer scan likewise resumes behind the first inserted value, so a "<<" inside that value
    // is not taken for a placeholder.
    scan = after;
  }
}

std::string LookupTable(const std::string& format, ado::RowReader& lookup) {
  // With no records the format is not even parsed, so a broken format raises only once there is
  // something to show.
  if (lookup.AtEnd()) return {};
  // A format that is not XML leaves its document empty, and one without its header, rows or row
  // template lacks that element: reaching into it fails as reaching into no object does.
  auto doc = com::MakeObject<xml::Document>();
  if (!doc->LoadXml(format) || !doc->documentElement()) com::Raise(91, "LoadModuleMailingFields");
  const auto root = doc->documentElement();
  const auto header = root->SelectSingleNode("header"), rows = root->SelectSingleNode("rows");
  const auto tpl = rows ? rows->SelectSingleNode("row") : nullptr;
  if (!header || !rows || !tpl) com::Raise(91, "LoadModuleMailingFields");
  const auto table = doc->CreateElement("table");
  table->AppendChild(*header->CloneNode(true));
  // The shallow copy takes the rows element without its children, which keeps the template row
  // itself out of the result.
  const auto outRows = rows->CloneNode(false);
  table->AppendChild(*outRows);
  std::vector<com::ComPtr<xml::Node>> cells;
  // Only element nodes count as cells; whitespace and comments between them in the format are
  // dropped.
  for (const auto& c : tpl->childNodes()->Nodes())
    if (c->nodeType() == 1) cells.push_back(c);
  for (; !lookup.AtEnd(); lookup.MoveNext()) {
    // The row is a new bare element, so attributes on the template row do not reach the output.
    const auto row = doc->CreateElement("row");
    for (const auto& cell : cells) {
      // The copy is changed and the template cell is not, because its field attribute must still
      // name the column for the next record.
      const auto copy = cell->CloneNode(true);
      const Variant v = lookup.Value(cell->Attribute("field").value_or(std::string()));
      // The attribute that named the column now carries the value: a cell with field Amount ends
      // up with field 25 for an amount of 25, and with an empty one for NULL.
      copy->SetAttribute("field", TextOf(v));
      row->AppendChild(*copy);
    }
    outRows->AppendChild(*row);
  }
  return table->xml();
}

void LoadModuleMailingFields(benivo::ListItem& item, ado::RowReader& row, const MailingProcess& job) {
  const Variant registry = Registry();
  // The content is upper-cased once here and each id below, so the search for a field ignores
  // case.
  const std::string content = com::ToUpper(job.Template()->content);
  com::ForEach(com::Get(registry, "FieldMappings"), [&](const Variant& field) {
    if (!Applies(field, job)) return;
    const std::string id = com::Get(field, "Id").ToDisplayString();
    switch (com::Get(field, "FieldType").ToInt32()) {
      case 1: {
        const Variant v = row.Value(com::Get(field, "DataField").ToDisplayString());
        if (!v.IsNull()) item.SetInfo(Variant(id), v);
        break;
      }
      case 2: {
        // A lookup runs its own statement for each row, so it is skipped when the template does
        // not mention the id. A quick mail runs it regardless. The return leaves only this field's
        // callback.
        if (!job.isQuickMail && content.find(com::ToUpper(id)) == std::string::npos) return;
        const std::string sql = ReplaceRowPlaceholders(com::Get(field, "DataField").ToDisplayString(), row);
        ado::RowReader lookup(host::Open(sql));
        // The key is set even when the lookup finds no records, then to empty text, whereas a NULL
        // column of type 1 leaves its key unset.
        item.SetInfo(Variant(id), Variant(LookupTable(com::Get(field, "DataFormat").ToDisplayString(), lookup)));
        break;
      }
      default: break;
    }
  });
}

// ---- receipt status ----

std::string GetReceiptHistoryNumbers(const std::string& history, std::string& numbers, std::string& seen) {
  if (benivo::TrimBlanks(history).empty()) return numbers;
  // Entries are separated by "~@~" and the parts within one by "~#~"; only the first part, which
  // holds the receipt number, is used.
  for (const std::string& entry : Split(history, "~@~")) {
    if (entry.empty()) continue;
    const std::string first = Split(entry, "~#~")[0];
    if (benivo::TrimBlanks(first).empty()) continue;  // an entry without a number names no receipt
    const std::string number =
        benivo::modInternational::GetXMLInValue(Variant(first), com::Missing(), Variant(std::int32_t{5})).ToDisplayString();
    // Bars on both sides make the search match whole numbers: 12 is not found in "|123|".
    const std::string marked = "|" + number + "|";
    if (seen.find(marked) != std::string::npos) continue;
    // The caller keeps seen and numbers between calls, so a receipt that recurs in another payment
    // record is listed once. Entries 101, 102 and 101 give "101, 102".
    seen += marked;
    numbers = numbers.empty() ? number : numbers + ", " + number;
  }
  return numbers;
}

ReceiptStatusWords ReadReceiptStatusWords() {
  auto setting = [](const char* name) {
    const Variant v = com::Call(host::Document(), "Setting", std::string(name));
    // Trimming makes a setting of blanks count as empty, which matters for the replacement word
    // tested later.
    return benivo::TrimBlanks(TextOf(v));
  };
  ReceiptStatusWords words;
  words.original = setting("receipt_original_status");
  words.reprint = setting("receipt_reprint_status");
  words.replacement = setting("receipt_replacement_status");
  return words;
}

std::string GetReceiptStatusText(std::int32_t receiptNumber, const Variant& receiptDate, const std::string& paymentText) {
  // Reads the three settings on every call; a caller with many receipts can read the words once
  // and use the overload below.
  return GetReceiptStatusText(receiptNumber, receiptDate, paymentText, ReadReceiptStatusWords());
}

std::string GetReceiptStatusText(std::int32_t receiptNumber, const Variant& receiptDate, const std::string& paymentText,
                                 const ReceiptStatusWords& words) {
  const std::string &original = words.original, &reprint = words.reprint, &replacement = words.replacement;
  std::string status;
  // Stays true only while no sign of an earlier receipt is found: no date, no number and no
  // history. Receipt number 7 with history numbers 101 and 102 gives the reprint word, a line
  // break, then the replacement word and "101, 102".
  bool first = true;
  if ((!receiptDate.IsNull() && !receiptDate.IsEmpty() && com::IsDate(receiptDate)) || receiptNumber != 0)
    status = reprint, first = false;
  std::string numbers, seen;
  for (const std::string& record : Split(paymentText, "##")) {
    if (benivo::TrimBlanks(record).empty()) continue;
    const std::vector<std::string> fields = Split(record, "::");
    // The history is the 26th field, index 25, so a shorter record fails the whole call; blank
    // records were passed over above.
    if (fields.size() < 26) com::Raise(9, "GetReceiptStatusText", "Subscript out of range");
    if (!benivo::TrimBlanks(fields[25]).empty()) GetReceiptHistoryNumbers(fields[25], numbers, seen);
  }
  if (!benivo::TrimBlanks(numbers).empty()) {
    // History numbers rule out the original wording even when the replacement word is empty; the
    // status then stays the reprint word or empty.
    first = false;
    if (!replacement.empty())
      status = benivo::TrimBlanks(status).empty() ? replacement + " " + numbers : status + "\r\n" + replacement + " " + numbers;
  }
  return first ? original : status;
}

// ---- delivery point digits ----

std::string CalculateDpbc(const Variant& zip, const std::string& deliveryPoint) {
  // A NULL or Empty zip is handed on as empty text.
  return contact::CalculateDpbc(TextOf(zip), deliveryPoint);
}

}  // namespace donors::mailing
