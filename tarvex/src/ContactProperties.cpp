/*
 * Reads an Outlook contact's properties by number and tells whether one of its addresses is also
 * its mailing address. The name table defines the numbering: GetContactPropertyIndex turns a name
 * into its position, and GetContactProperty turns the position back into the name it asks the item
 * for. The other functions hold such positions as plain numbers, so a name inserted or removed in
 * the table shifts the later ones and those numbers must follow.
 */
#include "tarvex/ContactProperties.h"

#include <array>
#include <string_view>

#include "com/late.h"
#include "com/strings.h"
#include "tarvex/MapObjects.h"

namespace tarvex {

namespace {

// Number n is position n; 26 has no name (it reads Class). "NETMETTINGALIAS" is spelt as map
// files have always written it.
constexpr std::array<std::string_view, 144> kNames = {
    "ACCOUNT", "ACTIONS", "ANNIVERSARY", "APPLICATION", "ASSISTANTNAME", "ASSISTANTTELEPHONENUMBER", "ATTACHMENTS",
    "BILLINGINFORMATION", "BIRTHDAY", "BODY", "BUSINESS2TELEPHONENUMBER", "BUSINESSADDRESS", "BUSINESSADDRESSCITY",
    "BUSINESSADDRESSCOUNTRY", "BUSINESSADDRESSPOSTALCODE", "BUSINESSADDRESSPOSTOFFICEBOX", "BUSINESSADDRESSSTATE",
    "BUSINESSADDRESSSTREET", "BUSINESSFAXNUMBER", "BUSINESSHOMEPAGE", "BUSINESSTELEPHONENUMBER",
    "CALLBACKTELEPHONENUMBER", "CARTELEPHONENUMBER", "CATEGORIES", "CHILDREN", "", "COMPANIES",
    "COMPANYANDFULLNAME", "COMPANYLASTFIRSTNOSPACE", "COMPANYLASTFIRSTSPACEONLY", "COMPANYMAINTELEPHONENUMBER",
    "COMPANYNAME", "COMPUTERNETWORKNAME", "CONVERSATIONINDEX", "CONVERSATIONTOPIC", "CREATIONTIME", "CUSTOMERID",
    "DEPARTMENT", "EMAIL1ADDRESS", "EMAIL1ADDRESSTYPE", "EMAIL1DISPLAYNAME", "EMAIL1ENTRYID", "EMAIL2ADDRESS",
    "EMAIL2ADDRESSTYPE", "EMAIL2DISPLAYNAME", "EMAIL2ENTRYID", "EMAIL3ADDRESS", "EMAIL3ADDRESSTYPE",
    "EMAIL3DISPLAYNAME", "EMAIL3ENTRYID", "ENTRYID", "FILEAS", "FIRSTNAME", "FORMDESCRIPTION", "FTPSITE", "FULLNAME",
    "FULLNAMEANDCOMPANY", "GENDER", "GETINSPECTOR", "GOVERNMENTIDNUMBER", "HOBBY", "HOME2TELEPHONENUMBER",
    "HOMEADDRESS", "HOMEADDRESSCITY", "HOMEADDRESSCOUNTRY", "HOMEADDRESSPOSTALCODE", "HOMEADDRESSPOSTOFFICEBOX",
    "HOMEADDRESSSTATE", "HOMEADDRESSSTREET", "HOMEFAXNUMBER", "HOMETELEPHONENUMBER", "IMPORTANCE", "INITIALS",
    "INTERNETFREEBUSYADDRESS", "ISDNNUMBER", "JOBTITLE", "JOURNAL", "LANGUAGE", "LASTFIRSTANDSUFFIX",
    "LASTFIRSTNOSPACE", "LASTFIRSTNOSPACECOMPANY", "LASTFIRSTSPACEONLY", "LASTFIRSTSPACEONLYCOMPANY",
    "LASTMODIFICATIONTIME", "LASTNAME", "LASTNAMEANDFIRSTNAME", "MAILINGADDRESS", "MAILINGADDRESSCITY",
    "MAILINGADDRESSCOUNTRY", "MAILINGADDRESSPOSTALCODE", "MAILINGADDRESSPOSTOFFICEBOX", "MAILINGADDRESSSTATE",
    "MAILINGADDRESSSTREET", "MANAGERNAME", "MESSAGECLASS", "MIDDLENAME", "MILEAGE", "MOBILETELEPHONENUMBER",
    "NETMETTINGALIAS", "NETMEETINGSERVER", "NICKNAME", "NOAGING", "OFFICELOCATION", "ORGANIZATIONALIDNUMBER",
    "OTHERADDRESS", "OTHERADDRESSCITY", "OTHERADDRESSCOUNTRY", "OTHERADDRESSPOSTALCODE", "OTHERADDRESSPOSTOFFICEBOX",
    "OTHERADDRESSSTATE", "OTHERADDRESSSTREET", "OTHERFAXNUMBER", "OTHERTELEPHONENUMBER", "OUTLOOKINTERNALVERSION",
    "OUTLOOKVERSION", "PAGERNUMBER", "PARENT", "PERSONALHOMEPAGE", "PRIMARYTELEPHONENUMBER", "PROFESSION",
    "RADIOTELEPHONENUMBER", "REFERREDBY", "SAVED", "SELECTEDMAILINGADDRESS", "SENSITIVITY", "SESSION", "SIZE",
    "SPOUSE", "SUBJECT", "SUFFIX", "TELEXNUMBER", "TITLE", "TTYTDDTELEPHONENUMBER", "UNREAD", "USER1", "USER2",
    "USER3", "USER4", "USERCERTIFICATE", "USERPROPERTIES", "WEBPAGE", "YOMICOMPANYNAME", "YOMIFIRSTNAME",
    "YOMILASTNAME"};

// ACTIONS, ANNIVERSARY, ATTACHMENTS, NETMETTINGALIAS, NETMEETINGSERVER and USERPROPERTIES: their
// names still have an index, but they read as "" without the item being asked.
bool ReadsNothing(std::int16_t n) { return n == 2 || n == 3 || n == 7 || n == 99 || n == 100 || n == 140; }
// The street lines of the business, home, mailing and other address.
bool IsStreet(std::int16_t n) { return n == 18 || n == 69 || n == 93 || n == 111; }

// `what` must not be empty. The search resumes after the inserted text, so a replacement that
// contains `what` is not replaced again.
std::string Replace(std::string text, std::string_view what, std::string_view with) {
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

}  // namespace

// The match is exact, so `name` must come in upper case; 0 means unknown.
std::int16_t GetContactPropertyIndex(const std::string& name) {
  // Without this test an empty name would match the empty entry and answer 26.
  if (name.empty()) return 0;
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == name) return static_cast<std::int16_t>(i + 1);
  return 0;
}

std::string GetContactProperty(const com::Variant& item, std::int16_t n, bool fileAsAsHeld) {
  // The range test comes first because `n - 1` indexes the table below.
  if (n < 1 || n > 144 || ReadsNothing(n)) return {};
  const std::string name = n == 26 ? std::string("Class") : std::string(kNames[n - 1]);
  std::string text = com::Get(item, name).ToString();
  // A line break becomes one space here, but two in a street, where LF and CR are replaced one
  // after the other: "1 Main St\r\nSuite 2" gets two spaces before "Suite".
  if (n == 52) return fileAsAsHeld ? text : Replace(text, "\r\n", " ");
  if (IsStreet(n) && !text.empty()) return Replace(Replace(text, "\n", " "), "\r", " ");
  return text;
}

// Compares the contact in source.CurContact, which must be set before. A `text` that names neither
// the home nor the business address is taken as the other address.
bool IsMailingAddress(xSource& source, const std::string& text) {
  const std::string upper = com::ToUpper(text);
  std::array<std::int16_t, 4> kind = {105, 106, 110, 108};  // other
  if (upper.find("[OUTLOOK].[HOME ADDRESS]") != std::string::npos) kind = {63, 64, 68, 66};
  else if (upper.find("[OUTLOOK].[BUSINESS ADDRESS]") != std::string::npos) kind = {12, 13, 17, 15};
  // Whole address, city, state, postal code: the same order as in `kind`, since the two are
  // compared by position.
  const std::array<std::int16_t, 4> mailing = {87, 88, 92, 90};
  for (std::size_t i = 0; i < kind.size(); ++i)
    if (GetContactProperty(source.CurContact, kind[i]) != GetContactProperty(source.CurContact, mailing[i])) return false;
  // Two addresses that are both blank count as equal.
  return true;
}

}  // namespace tarvex
