// The donation lists: the catalogue query, the page links and the list navigations.
//
// Smart lists store their content type as its key ("donations"), so the catalogue query
// compares the type with that text; booleans are -1 on Jet and 1 on SQL Server, so the sort
// that puts default and shared lists first runs the other way on Jet. A list opens on the smart
// list module's browse page and its report on the reports' page, where those pages live.
#include "lists/DonationLists.h"

#include <regex>

#include "ListHost.h"
#include "ado/row_reader.h"
#include "com/late.h"
#include "grid/markup.h"
#include "procedures/common.h"
#include "procedures/saved_lists.h"
#include "procedures/text.h"

namespace donations {

using namespace listhost;

namespace {

// The list id as a whole number: a page hands it in as text or a number.
std::int32_t WholeId(const com::Variant& v) { return v.Deref().ChangeType(com::VT_I4).ToInt32(); }

// A field of the row: a record set's current row (the caller's record set, left open), or any
// object whose Item answers the field by name.
com::Variant FieldOf(const com::Variant& record, const char* name) {
  if (com::HasMember(record, "Fields")) return ado::RowReader(record, false).Value(name);
  return com::Get(record, "Item", std::string(name)).Deref();
}

// The anchor of a list page's link: the address calls the donations module's lists (which
// every page reaches as window.external.Modules.donation); the id is a whole number and the
// name is escaped, so no list name becomes markup or script.
std::string Link(const com::Variant& record, const char* verb) {
  const std::int32_t id = WholeId(FieldOf(record, "id"));
  return "<a href=\"javascript:window.external.Modules.donation.Donations.Lists." + std::string(verb) + "(" +
         std::to_string(id) + ")\" class=\"action\">" + grid::EscapeHtml(Text(FieldOf(record, "name"))) + "</a>";
}

}  // namespace

com::Variant DonationLists::GetList(const com::Variant& listId) {
  const bool server = host::IsSqlServer();
  const std::string first = server ? "DESC" : "ASC";
  com::Variant items = benivo::modModule::NewItemList();
  com::Put(items, "BaseQuery", std::string("SELECT * FROM donor_saved_lists"));
  com::Put(items, "baseFilter",
           "((userId = " + std::to_string(WholeId(listId)) + " or shared <> 0) And ([type] = " +
               benivo::modCommon::VToSQL(com::Variant("donations"), benivo::icSTRING) + ") And (published <> 0))");
  com::Put(items, "BaseSort", "[default] " + first + ", shared " + first + ", userId DESC, lastAccessed DESC");
  return items;
}

std::string DonationLists::CreateLink(const com::Variant& record) { return Link(record, "Browse"); }
std::string DonationLists::CreateEditLink(const com::Variant& record) { return Link(record, "Edit"); }

void DonationLists::Browse(const com::Variant& listId, const com::Variant& ignoreEvent) {
  Navigate("quorvane://sievra/list-browse-list?id=" + std::to_string(WholeId(listId)), ignoreEvent);
}
void DonationLists::Edit(const com::Variant& listId, const com::Variant& ignoreEvent) {
  Navigate("quorvane://donation/donation-list-edit?id=" + std::to_string(WholeId(listId)), ignoreEvent);
}
void DonationLists::Report(const com::Variant& listId, const com::Variant& ignoreEvent) {
  Navigate("quorvane://reports/report-show?report-name=donation-list&key=" + std::to_string(WholeId(listId)), ignoreEvent);
}

namespace {
// The gift list's days, latest first: the first payment received, then (a pledge with nothing
// received yet has none; the file sorts it after the others) the payment due next, then the
// latest entered. An item list sorts by its columns only.
constexpr const char* kByDay = "startDate DESC, nextPaymentDue DESC, giftId DESC";
}  // namespace

com::Variant DonationLists::FindGifts(const com::Variant& findText, const com::Variant& donorId) {
  std::string filter;
  const std::int32_t donor = Text(donorId).empty() ? 0 : WholeId(donorId);
  if (donor > 0) filter = "donorId = " + std::to_string(donor);
  // The typed text, without the user's wildcards, anywhere in the donor's name; blanks between
  // words match anything.
  std::string pattern;
  for (char c : benivo::TrimBlanks(Text(findText)))
    if (c != '%' && c != '_' && c != '[' && c != '*' && c != '?') pattern += c == ' ' ? '%' : c;
  if (!pattern.empty()) {
    std::string found = "donorName LIKE " + benivo::modCommon::VToSQL(com::Variant("%" + pattern + "%"), benivo::icSTRING);
    // A text that reads as an amount ("1,250.00", "$20") finds the gifts of that amount too.
    std::string digits;
    for (char c : pattern)
      if (c != '$' && c != ',') digits += c;
    static const std::regex kAmount(R"((\d{1,12})(?:\.(\d{1,2}))?)");
    std::smatch m;
    if (std::regex_match(digits, m, kAmount)) {
      const std::string cents = m[2].matched ? (m[2].str() + "0").substr(0, 2) : "00";
      const com::Currency amount{(std::stoll(m[1].str()) * 100 + std::stoll(cents)) * (com::Currency::kScale / 100)};
      found += " OR actualAmount = " + benivo::modCommon::VToSQL(com::Variant(amount), benivo::icNUMBER);
    }
    filter += (filter.empty() ? "(" : " AND (") + found + ")";
  }
  return com::Call(Donations(), "ItemList", com::Missing(), filter, std::string(kByDay), false);
}

const com::DispatchTable& DonationLists::Table() const {
  static const auto table = com::DispatchTable::Build<DonationLists>("DonationLists")
                                .Method("OnInitialize", &DonationLists::OnInitialize)
                                .Method("GetList", &DonationLists::GetList)
                                .Method("CreateLink", &DonationLists::CreateLink)
                                .Method("CreateEditLink", &DonationLists::CreateEditLink)
                                .Method("Browse", &DonationLists::Browse)
                                .Method("Edit", &DonationLists::Edit)
                                .Method("Report", &DonationLists::Report)
                                .Method("FindGifts", &DonationLists::FindGifts)
                                .Done();
  return table;
}

}  // namespace donations
