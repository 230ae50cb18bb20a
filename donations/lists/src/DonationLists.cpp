// The donation lists: the catalogue query, the page links and the list navigations.
//
// Smart lists store their content type as its key ("donations"), so the catalogue query
// compares the type with that text; booleans are -1 on Jet and 1 on SQL Server, so the sort
// that puts default and shared lists first runs the other way on Jet. A list opens on the smart
// list module's browse page and its report on the reports' page, where those pages live.
#include "lists/DonationLists.h"

#include "ListHost.h"
#include "ado/row_reader.h"
#include "com/late.h"
#include "grid/markup.h"
#include "procedures/common.h"
#include "procedures/saved_lists.h"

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

const com::DispatchTable& DonationLists::Table() const {
  static const auto table = com::DispatchTable::Build<DonationLists>("DonationLists")
                                .Method("OnInitialize", &DonationLists::OnInitialize)
                                .Method("GetList", &DonationLists::GetList)
                                .Method("CreateLink", &DonationLists::CreateLink)
                                .Method("CreateEditLink", &DonationLists::CreateEditLink)
                                .Method("Browse", &DonationLists::Browse)
                                .Method("Edit", &DonationLists::Edit)
                                .Method("Report", &DonationLists::Report)
                                .Done();
  return table;
}

}  // namespace donations
