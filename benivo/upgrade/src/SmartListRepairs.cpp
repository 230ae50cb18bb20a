// The criterion rewrites of the smart-list repairs: the key tables and the date-range texts.
#include "upgrade/SmartListRepairs.h"

#include <map>
#include <set>
#include <utility>

#include "com/strings.h"

namespace benivo::modUpgrade {

namespace {

const std::map<std::string, std::string>& Renames() {
  static const std::map<std::string, std::string> renames = {
      {"company-companyname", "name"},
      {"company-parentcompanyname", "name-match"},
      {"location-country", "indiv-location-country"},
      {"org-location-country", "indiv-location-country"},
      {"donor-details-related-to", "details-related-to"},
      {"org-details-related-to", "details-related-to"},
      {"donor-details-related-by", "details-related-by"},
      {"org-details-related-by", "details-related-by"},
      {"group", "details-group"},
      {"location-phone", "location-donor-phone"},
      {"location-donor-email-org", "location-donor-email"},
      {"donor-totalstreet", "location-donor-totalstreet"},
      {"details-org-anonymous", "details-anonymous"},
      {"details-org-best-contact-time", "details-best-contact-time"},
      {"details-org-best-contact-way", "details-best-contact-way"},
      {"details-org-mailok", "details-indiv-mailok"},
      {"details-org-phoneok", "details-indiv-phoneok"},
      {"details-org-emailok", "details-indiv-emailok"},
      {"status", "details-status"},
      {"membersince", "details-membersince"},
      {"renewaldate", "details-renewaldate"},
      {"assignedto", "details-assignedto"},
      {"org-giving-total-giving-current-year", "giving-total-giving-current-year"},
      {"org-first-payment-date", "first-payment-date"},
      {"org-giving-payment-type", "giving-payment-type"},
      {"org-giving-unacknowledged-donations", "giving-unacknowledged-donations"},
      {"org-giving-unreceipted-donations", "indiv-giving-unreceipted-donations"},
      {"org-giving-payment-fund", "indiv-giving-payment-fund"},
      {"org-giving-payment-campaign", "indiv-giving-payment-campaign"},
      {"org-giving-payment-source", "indiv-giving-payment-source"},
      {"org-giving-payment-honorarium", "indiv-giving-payment-honorarium"},
      {"org-giving-payment-solicitor", "indiv-giving-payment-solicitor"},
      {"org-biggest-pledge-amount", "biggest-pledge-amount"},
      {"org-giving-pledge-date", "giving-pledge-date"},
      {"org-giving-outstanding-payments", "giving-outstanding-payments"},
      {"org-giving-overdue-payments", "giving-overdue-payments"},
      {"org-overdueamount", "indiv-overdueamount"},
      {"org-overduecount", "indiv-overduecount"},
      {"org-giving-pledge-payment-fund", "indiv-giving-pledge-payment-fund"},
      {"org-giving-pledge-payment-campaign", "indiv-giving-pledge-payment-campaign"},
      {"org-giving-pledge-payment-source", "indiv-giving-pledge-payment-source"},
      {"org-giving-pledge-payment-honorarium", "indiv-giving-pledge-payment-honorarium"},
      {"org-giving-pledge-payment-solicitor", "indiv-giving-pledge-payment-solicitor"},
      {"org-mailing-list", "indiv-mailing-list"},
      {"org-mailing-list-date", "indiv-mailing-list-date"},
      {"org-mostrecent-mailing-date", "indiv-mostrecent-mailing-date"},
      {"org-any-mailing-list", "indiv-any-mailing-list"},
      {"org-followup-date", "indiv-followup-date"},
      {"org-open-followups", "indiv-open-followups"},
      {"org-pastdue-followups", "indiv-pastdue-followups"},
      {"org-followup-category", "indiv-followup-category"},
  };
  return renames;
}

const std::set<std::string>& DeletedKeys() {
  static const std::set<std::string> keys = {
      "personal-household-list", "parent-name", "parent-name-match", "indiv-company-street-total", "company-city",
      "company-state", "company-zipcode", "company-zipcode-match", "on-behalf-of-organization-list",
      "on-behalf-of-household-list", "household-list", "region", "revenue", "industry", "employees",
      "details-all-mailok", "details-all-phoneok", "details-all-emailok"};
  return keys;
}

}  // namespace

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
  for (const auto& [from, to] : ranges) ReplaceEvery(context, from, to);
}

std::string YearsRange(int years, bool aroundToday) {
  const std::string n = std::to_string(years);
  const std::string last = aroundToday ? "DateAdd(\"d\",1,DateAdd(\"yyyy\"," + n + ",Date()))" : "DateAdd(\"d\",1,Date())";
  return "5:DateAdd(\"yyyy\",-" + n + ",Date()):DateAdd(\"s\",-1," + last + ")";
}

void WidenAllDatesRanges(std::string& context) {
  ReplaceEvery(context, YearsRange(30, true), YearsRange(999, true));
  ReplaceEvery(context, YearsRange(30, false), YearsRange(999, false));
}

void RangesReachBack250(std::string& context) {
  for (bool aroundToday : {true, false}) {
    std::string reach = YearsRange(999, aroundToday);
    ReplaceEvery(reach, "DateAdd(\"yyyy\",-999,Date())", "DateAdd(\"yyyy\",-250,Date())");
    ReplaceEvery(context, YearsRange(999, aroundToday), reach);
  }
}

void ParamsReachBack250(std::string& paramsXml) {
  for (const char* start : {"DateAdd('yyyy',-30,Date())", "DateAdd('yyyy',-999,Date())"})
    ReplaceEvery(paramsXml, start, "DateAdd('yyyy',-250,Date())");
}

KeyChange ChangeOfKey(const std::string& filter, int listType, bool relationshipCustom, int customField) {
  const std::string key = com::ToLower(filter);
  if (auto it = Renames().find(key); it != Renames().end()) return {KeyChange::Rename, it->second};
  if (DeletedKeys().count(key)) return {KeyChange::Delete, {}};
  if (key == "source") return listType == 1 ? KeyChange{KeyChange::Rename, "details-source"} : KeyChange{};
  if (key == "lastname-match") {
    if (listType == 2) return {KeyChange::Rename, "donation-donor-name-match"};
    if (listType == 4) return {KeyChange::Rename, "pledge-donor-name-match"};
    return {};
  }
  if (key == "relationship") {
    // Without a custom field that holds the relationship now there is nothing to point at.
    if (relationshipCustom && customField > 0) return {KeyChange::Rename, "custom" + std::to_string(customField)};
    return {KeyChange::Delete, {}};
  }
  return {};
}

std::string RenameContextKey(const std::string& context, const std::string& oldKey, const std::string& newKey) {
  const std::size_t colon = context.find(':');
  std::string head = context.substr(0, colon);
  const std::string tail = colon == std::string::npos ? std::string() : context.substr(colon);
  if (!oldKey.empty())
    for (std::size_t at = head.find(oldKey); at != std::string::npos; at = head.find(oldKey, at + newKey.size()))
      head.replace(at, oldKey.size(), newKey);
  return head + tail;
}

}  // namespace benivo::modUpgrade
