// The criterion rewrites of the smart-list repairs: the key tables and the date-range texts.
#include "upgrade/SmartListRepairs.h"

#include <set>
#include <utility>
#include <vector>

#include "com/strings.h"

namespace benivo::modUpgrade {

// Holds the key renames that ChangeOfKey searches from the top, taking the first row whose old key
// and list type both fit. Old keys have to stand in lower case here, because the key being looked
// up is lowered first and then compared exactly. A row with kEveryList fits any list type. A row
// with a number fits that type alone, which is how "lastname-match" can have two rows with
// different new keys. Several old keys share one new key, such as the donor and org forms of
// "details-related-to", so the old key can't be worked out from the new one.
const std::vector<KeyRename>& KeyRenames() {
  static const std::vector<KeyRename> renames = {
      {"company-companyname", kEveryList, "name"},
      {"company-parentcompanyname", kEveryList, "name-match"},
      {"location-country", kEveryList, "indiv-location-country"},
      {"org-location-country", kEveryList, "indiv-location-country"},
      {"donor-details-related-to", kEveryList, "details-related-to"},
      {"org-details-related-to", kEveryList, "details-related-to"},
      {"donor-details-related-by", kEveryList, "details-related-by"},
      {"org-details-related-by", kEveryList, "details-related-by"},
      {"group", kEveryList, "details-group"},
      {"location-phone", kEveryList, "location-donor-phone"},
      {"location-donor-email-org", kEveryList, "location-donor-email"},
      {"donor-totalstreet", kEveryList, "location-donor-totalstreet"},
      {"details-org-anonymous", kEveryList, "details-anonymous"},
      {"details-org-best-contact-time", kEveryList, "details-best-contact-time"},
      {"details-org-best-contact-way", kEveryList, "details-best-contact-way"},
      {"details-org-mailok", kEveryList, "details-indiv-mailok"},
      {"details-org-phoneok", kEveryList, "details-indiv-phoneok"},
      {"details-org-emailok", kEveryList, "details-indiv-emailok"},
      {"status", kEveryList, "details-status"},
      {"membersince", kEveryList, "details-membersince"},
      {"renewaldate", kEveryList, "details-renewaldate"},
      {"assignedto", kEveryList, "details-assignedto"},
      {"org-giving-total-giving-current-year", kEveryList, "giving-total-giving-current-year"},
      {"org-first-payment-date", kEveryList, "first-payment-date"},
      {"org-giving-payment-type", kEveryList, "giving-payment-type"},
      {"org-giving-unacknowledged-donations", kEveryList, "giving-unacknowledged-donations"},
      {"org-giving-unreceipted-donations", kEveryList, "indiv-giving-unreceipted-donations"},
      {"org-giving-payment-fund", kEveryList, "indiv-giving-payment-fund"},
      {"org-giving-payment-campaign", kEveryList, "indiv-giving-payment-campaign"},
      {"org-giving-payment-source", kEveryList, "indiv-giving-payment-source"},
      {"org-giving-payment-honorarium", kEveryList, "indiv-giving-payment-honorarium"},
      {"org-giving-payment-solicitor", kEveryList, "indiv-giving-payment-solicitor"},
      {"org-biggest-pledge-amount", kEveryList, "biggest-pledge-amount"},
      {"org-giving-pledge-date", kEveryList, "giving-pledge-date"},
      {"org-giving-outstanding-payments", kEveryList, "giving-outstanding-payments"},
      {"org-giving-overdue-payments", kEveryList, "giving-overdue-payments"},
      {"org-overdueamount", kEveryList, "indiv-overdueamount"},
      {"org-overduecount", kEveryList, "indiv-overduecount"},
      {"org-giving-pledge-payment-fund", kEveryList, "indiv-giving-pledge-payment-fund"},
      {"org-giving-pledge-payment-campaign", kEveryList, "indiv-giving-pledge-payment-campaign"},
      {"org-giving-pledge-payment-source", kEveryList, "indiv-giving-pledge-payment-source"},
      {"org-giving-pledge-payment-honorarium", kEveryList, "indiv-giving-pledge-payment-honorarium"},
      {"org-giving-pledge-payment-solicitor", kEveryList, "indiv-giving-pledge-payment-solicitor"},
      {"org-mailing-list", kEveryList, "indiv-mailing-list"},
      {"org-mailing-list-date", kEveryList, "indiv-mailing-list-date"},
      {"org-mostrecent-mailing-date", kEveryList, "indiv-mostrecent-mailing-date"},
      {"org-any-mailing-list", kEveryList, "indiv-any-mailing-list"},
      {"org-followup-date", kEveryList, "indiv-followup-date"},
      {"org-open-followups", kEveryList, "indiv-open-followups"},
      {"org-pastdue-followups", kEveryList, "indiv-pastdue-followups"},
      {"org-followup-category", kEveryList, "indiv-followup-category"},
      {"source", 1, "details-source"},
      {"lastname-match", 2, "donation-donor-name-match"},
      {"lastname-match", 4, "pledge-donor-name-match"},
  };
  return renames;
}

namespace {

// Keys whose criterion is dropped outright, whatever the list type. ChangeOfKey asks here only
// after the renames found nothing, so a key entered in both tables would be renamed, not deleted.
// Entries must be in lower case to be found.
const std::set<std::string>& DeletedKeys() {
  static const std::set<std::string> keys = {
      "personal-household-list", "parent-name", "parent-name-match", "indiv-company-street-total", "company-city",
      "company-state", "company-zipcode", "company-zipcode-match", "on-behalf-of-organization-list",
      "on-behalf-of-household-list", "household-list", "region", "revenue", "industry", "employees",
      "details-all-mailok", "details-all-phoneok", "details-all-emailok"};
  return keys;
}

}  // namespace

// Moves the end of each listed range to the last second of its final day, leaving the start as it
// was except in the week range. "Today to 30 days on", read on 1 March, used to end on 31 March at
// 00:00. The new text takes day 31, 1 April, less one second, which is 31 March 23:59:59. Ends
// written with "n",-1 stopped a minute before midnight and now stop a second before it. The week
// range also passes 0 to weekday, so the week begins on the system's first day, and it counts 8
// instead of 7 to reach the next week's start before the second comes off.
void FixDateRangeCriteria(std::string& context) {
  static const std::pair<const char*, const char*> ranges[] = {
      {R"(5:DateAdd("yyyy",-30,Date()):DateAdd("yyyy",30,Date()))",
       R"(5:DateAdd("yyyy",-30,Date()):DateAdd("s",-1,DateAdd("d",1,DateAdd("yyyy",30,Date()))))"},
      {R"(5:DateAdd("yyyy",-30,Date()):DateAdd("n",-1,DateAdd("d",1,Date())))",
       R"(5:DateAdd("yyyy",-30,Date()):DateAdd("s",-1,DateAdd("d",1,Date())))"},
      {R"(5:DateAdd("d",-(weekday(Date())-1),Date()):DateAdd("d",(7-weekday(Date())),Date()))",
       R"(5:DateAdd("d",-(weekday(Date(),0)-1),Date()):DateAdd("s",-1,DateAdd("d",(8-weekday(Date(),0)),Date())))"},
      {R"(5:DateAdd("d",-(Day(Date())-1),Date()):DateAdd("d",-1,DateAdd("m",1,dateadd("d",-(Day(Date())-1),Date()))))",
       R"(5:DateAdd("d",-(Day(Date())-1),Date()):DateAdd("s",-1,DateAdd("m",1,dateadd("d",-(Day(Date())-1),Date()))))"},
      {R"(5:DateAdd("d",-(Day(Date())-1),dateAdd("m",-(Month(Date())-1),Date())):DateAdd("d",-1,DateAdd("yyyy",1,dateAdd("m",-(Month(Date())-1),DateAdd("d",-(Day(Date())-1),Date())))))",
       R"(5:DateAdd("d",-(Day(Date())-1),dateAdd("m",-(Month(Date())-1),Date())):DateAdd("s",-1,DateAdd("yyyy",1,dateAdd("m",-(Month(Date())-1),DateAdd("d",-(Day(Date())-1),Date())))))"},
      {R"(5:DateAdd("d",-(Day(Date())-1),Date()):DateAdd("n",-1,DateAdd("d",1,Date())))",
       R"(5:DateAdd("d",-(Day(Date())-1),Date()):DateAdd("s",-1,DateAdd("d",1,Date())))"},
      {R"(5:DateAdd("d",-(Day(Date())-1),dateAdd("m",-(Month(Date())-1),Date())):DateAdd("n",-1,DateAdd("d",1,Date())))",
       R"(5:DateAdd("d",-(Day(Date())-1),dateAdd("m",-(Month(Date())-1),Date())):DateAdd("s",-1,DateAdd("d",1,Date())))"},
      {R"(5:DateAdd("m",-1,DateAdd("d",-(Day(Date())-1),Date())):DateAdd("d",-1,dateadd("d",-(Day(Date())-1),Date())))",
       R"(5:DateAdd("m",-1,DateAdd("d",-(Day(Date())-1),Date())):DateAdd("s",-1,dateadd("d",-(Day(Date())-1),Date())))"},
      {R"(5:DateAdd("yyyy",-1,DateAdd("d",-(Day(Date())-1),dateAdd("m",-(Month(Date())-1),Date()))):DateAdd("d",-1,dateAdd("m",-(Month(Date())-1),DateAdd("d",-(Day(Date())-1),Date()))))",
       R"(5:DateAdd("yyyy",-1,DateAdd("d",-(Day(Date())-1),dateAdd("m",-(Month(Date())-1),Date()))):DateAdd("s",-1,dateAdd("m",-(Month(Date())-1),DateAdd("d",-(Day(Date())-1),Date()))))"},
      {R"(5:DateAdd("d",-7,Date()):DateAdd("n",-1,DateAdd("d",1,Date())))",
       R"(5:DateAdd("d",-7,Date()):DateAdd("s",-1,DateAdd("d",1,Date())))"},
      {R"(5:DateAdd("d",-30,Date()):DateAdd("n",-1,DateAdd("d",1,Date())))",
       R"(5:DateAdd("d",-30,Date()):DateAdd("s",-1,DateAdd("d",1,Date())))"},
      {R"(5:DateAdd("m",-3,Date()):DateAdd("n",-1,DateAdd("d",1,Date())))",
       R"(5:DateAdd("m",-3,Date()):DateAdd("s",-1,DateAdd("d",1,Date())))"},
      {R"(5:DateAdd("m",-6,Date()):DateAdd("n",-1,DateAdd("d",1,Date())))",
       R"(5:DateAdd("m",-6,Date()):DateAdd("s",-1,DateAdd("d",1,Date())))"},
      {R"(5:DateAdd("m",-12,Date()):DateAdd("n",-1,DateAdd("d",1,Date())))",
       R"(5:DateAdd("m",-12,Date()):DateAdd("s",-1,DateAdd("d",1,Date())))"},
      {R"(5:Date():DateAdd("d",30,Date()))", R"(5:Date():DateAdd("s",-1,DateAdd("d",31,Date())))"},
      {R"(5:Date():DateAdd("m",3,Date()))", R"(5:Date():DateAdd("s",-1,DateAdd("d",1,DateAdd("m",3,Date()))))"},
      {R"(5:Date():DateAdd("m",6,Date()))", R"(5:Date():DateAdd("s",-1,DateAdd("d",1,DateAdd("m",6,Date()))))"},
      {R"(5:Date():DateAdd("m",12,Date()))", R"(5:Date():DateAdd("s",-1,DateAdd("d",1,DateAdd("m",12,Date()))))"},
  };
  // The order of the pairs doesn't matter: in each new text the second date begins with
  // DateAdd("s",-1, and no old text has that there. For the same reason a second run finds nothing
  // more to change.
  for (const auto& [from, to] : ranges) ReplaceEvery(context, from, to);
}

// Builds the exact text that FixDateRangeCriteria leaves for its first two ranges, so the
// functions below can find it by plain text search. With 30 and true it gives the range from 30
// years back to the last second of the day 30 years ahead. With 30 and false the range ends with
// the last second of today. Any change to the spelling here must be made in those two replacement
// texts as well, or stored ranges are no longer recognised.
std::string YearsRange(int years, bool aroundToday) {
  const std::string n = std::to_string(years);
  const std::string last = aroundToday ? "DateAdd(\"d\",1,DateAdd(\"yyyy\"," + n + ",Date()))" : "DateAdd(\"d\",1,Date())";
  return "5:DateAdd(\"yyyy\",-" + n + ",Date()):DateAdd(\"s\",-1," + last + ")";
}

// Turns the 30-year ranges into 999-year ones, in both the form that ends years ahead and the form
// that ends today. It knows only the texts ending in a second less than midnight, so contexts with
// the older endings must go through FixDateRangeCriteria first.
void WidenAllDatesRanges(std::string& context) {
  ReplaceEvery(context, YearsRange(30, true), YearsRange(999, true));
  ReplaceEvery(context, YearsRange(30, false), YearsRange(999, false));
}

// Shortens the backward reach of the 999-year ranges to 250 years, so a range read in 2024 starts
// in 1774 instead of 1025. It looks for what WidenAllDatesRanges writes; a range still at 30 years
// is left alone.
void RangesReachBack250(std::string& context) {
  for (bool aroundToday : {true, false}) {
    std::string reach = YearsRange(999, aroundToday);
    // Only the start carries the minus sign, so the end of the range around today stays 999 years
    // ahead.
    ReplaceEvery(reach, "DateAdd(\"yyyy\",-999,Date())", "DateAdd(\"yyyy\",-250,Date())");
    ReplaceEvery(context, YearsRange(999, aroundToday), reach);
  }
}

// Does the same for dates in the parameter XML, where the interval is in single quotes. Unlike
// RangesReachBack250 it replaces the start date alone, wherever it occurs and whatever end
// follows, and it takes both the 30-year and the 999-year start, so no widening has to come first.
void ParamsReachBack250(std::string& paramsXml) {
  for (const char* start : {"DateAdd('yyyy',-30,Date())", "DateAdd('yyyy',-999,Date())"})
    ReplaceEvery(paramsXml, start, "DateAdd('yyyy',-250,Date())");
}

// Decides what becomes of one criterion key: renames first, then deletions, then the special case
// of "relationship". "Org-Mailing-List" is lowered to "org-mailing-list" and comes back as a
// rename to "indiv-mailing-list" for any list type. The function only reports the change;
// RenameContextKey is what rewrites a context's text.
KeyChange ChangeOfKey(const std::string& filter, int listType, bool relationshipCustom, int customField) {
  const std::string key = com::ToLower(filter);
  for (const auto& r : KeyRenames())
    if (r.oldKey == key && (r.listType == kEveryList || r.listType == listType)) return {KeyChange::Rename, r.newKey};
  if (DeletedKeys().count(key)) return {KeyChange::Delete, {}};
  // This key has no fixed new name, since the custom field's number comes from the caller: with
  // relationshipCustom set and customField 7 it becomes "custom7".
  if (key == "relationship") {
    // Without a custom field that holds the relationship now there is nothing to point at.
    if (relationshipCustom && customField > 0) return {KeyChange::Rename, "custom" + std::to_string(customField)};
    return {KeyChange::Delete, {}};
  }
  // A key found nowhere gets the default KeyChange. That includes keys known only for other list
  // types, such as "source" on a list of type 2.
  return {};
}

// Renames the key in the part before the first colon and keeps the rest as it stands, so a value
// that happens to equal the key survives: "group:group" becomes "details-group:group". The search
// is case-sensitive, so oldKey must be spelled as it is in the context, not in the lowered form
// ChangeOfKey compares.
std::string RenameContextKey(const std::string& context, const std::string& oldKey, const std::string& newKey) {
  // Without a colon the whole context counts as the key part and the tail is empty.
  const std::size_t colon = context.find(':');
  std::string head = context.substr(0, colon);
  const std::string tail = colon == std::string::npos ? std::string() : context.substr(colon);
  // An empty oldKey would be found at every position, so the loop would never end. The search
  // resumes after the inserted text because a new key may contain the old one: "status" sits
  // inside "details-status" and would otherwise be replaced again and again.
  if (!oldKey.empty())
    for (std::size_t at = head.find(oldKey); at != std::string::npos; at = head.find(oldKey, at + newKey.size()))
      head.replace(at, oldKey.size(), newKey);
  return head + tail;
}

}  // namespace benivo::modUpgrade
