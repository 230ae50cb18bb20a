// The gift lists' first pages a user opens (the donation list by day, one donor's gifts, the gift
// list by creation), as the gift manager's item list writes them, and the forms of each page
// written by hand for each engine: shared by the gift list benchmark and the first pages one.
// Header-only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "com/variant.h"
#include "datastore/DocumentProvider.h"
#include "helpers/helpers.h"
#include "sql/translator.h"

namespace donations::bench {

using com::Variant;

// A first page as its list opens it: the item list's base query, its filters and order, and
// the page's size; and the forms of the same page written by hand for each engine.
struct Page {
  std::string name, filter, order, serverOrder;
  int size;
};

// The gift manager's item list (DonationManage::ItemList): its base query, the caller's filter
// first and the filter of the gifts that are not deleted after it.
inline std::string Where(const Page& p) {
  return " FROM vw_donor_gift_list_query WHERE " + (p.filter.empty() ? "" : "(" + p.filter + ") AND ") + "(deleted = 0)";
}

// The first page as the item list writes it for each engine (ItemList::PageSql): the donation
// list's candidates read first on the document, as the item list reads it.
inline std::string PageStatement(const Page& p, bool server, benivo::DocumentProvider& doc,
                          std::function<Variant(const std::string&)> read = {}) {
  const std::string base = "SELECT * FROM vw_donor_gift_list_query";
  std::vector<std::string> conditions = {"deleted = 0"};
  if (!p.filter.empty()) conditions.insert(conditions.begin(), p.filter);
  if (!read) read = [&](const std::string& sql) { return Variant(doc.Execute(sql)); };
  if (std::string bounded = helpers::BoundedPageSql(base, conditions, p.order, server, 0, p.size, read); !bounded.empty())
    return bounded;
  return "SELECT *" + Where(p) + " ORDER BY " + p.order +
         (server ? " OFFSET 0 ROWS FETCH NEXT " + std::to_string(p.size) + " ROWS ONLY"
                 : " LIMIT " + std::to_string(p.size) + " OFFSET 0");
}

// The same page by hand: the view whole, and the page's keys found first and then their rows.
inline std::vector<std::string> HandForms(const Page& p, bool server) {
  const std::string order = server ? p.serverOrder : p.order;
  const std::string where = Where(p);
  const bool byDay = p.order.rfind("startDate", 0) == 0 && p.filter.empty();
  // By the day of the first payment: the page's keys among the gifts whose first payment was
  // received from the page's last day on, that day read from the gifts of the latest first
  // payments (the payments' received index, each payment's gift's earlier ones by the gift's
  // index), as one who knows the data has few gifts a day would write it: with no test of the
  // candidates' count. Written for the file; the server's text is its translation.
  const auto amongLatest = [&] {
    const std::string top = "TOP ";
    const std::string typed =
        "paymentType IN (SELECT ls.id FROM donor_list_gifts_payment_subtype AS ls INNER JOIN donor_list_gifts_payment_type AS lt "
        "ON ls.type = lt.id)";
    const std::string firsts = " giftId FROM donor_gifts_payments AS d WHERE d." + typed +
                               " AND NOT EXISTS (SELECT 1 FROM donor_gifts_payments AS e WHERE e.giftId = d.giftId AND "
                               "e.actualDate < d.actualDate AND e." + typed + ")";
    const std::string latest =
        "SELECT " + top + std::to_string(4 * p.size) + firsts + " AND d.actualDate IS NOT NULL ORDER BY d.actualDate DESC";
    const std::string day = "(SELECT TOP 1 startDate FROM (SELECT " + top + std::to_string(p.size) + " startDate" + where +
                            " AND giftId IN (" + latest + ") ORDER BY startDate DESC) days ORDER BY startDate)";
    const std::string since =
        "SELECT " + top + std::to_string(40 * p.size) + firsts + " AND d.actualDate >= " + day + " ORDER BY d.actualDate DESC";
    const std::string sql = "SELECT *" + where + " AND giftId IN (SELECT " + top + std::to_string(p.size) + " giftId" + where +
                            " AND giftId IN (" + since + ") ORDER BY " + p.order + ") ORDER BY " + p.order;
    return server ? sql::Translate(sql, sql::Dialect::TSql, sql::Target::PostgreSQL) : sql;
  };
  if (!server) {
    std::vector<std::string> forms = {
        "SELECT TOP " + std::to_string(p.size) + " *" + where + " ORDER BY " + order,
        "SELECT *" + where + " AND giftId IN (SELECT TOP " + std::to_string(p.size) + " giftId" + where + " ORDER BY " + order +
            ") ORDER BY " + order};
    if (byDay) forms.push_back(amongLatest());
    return forms;
  }
  const std::string limit = " LIMIT " + std::to_string(p.size);
  std::vector<std::string> forms = {
      "SELECT *" + where + " ORDER BY " + order + limit,
      "SELECT *" + where + " AND giftId IN (SELECT giftId" + where + " ORDER BY " + order + limit + ") ORDER BY " + order};
  if (byDay) forms.push_back(amongLatest());
  return forms;
}

// The pages a user opens on the gifts: the donation list (GiftFind::FindGifts, by the
// days of its gifts, latest first), one donor's gifts in the same order, and the gift list by
// creation (the list views' order: the gifts entered last first).
inline std::vector<Page> Pages(std::int64_t donors) {
  const std::string byDay = "startDate DESC, nextPaymentDue DESC, giftId DESC";
  const std::string byDayServer = "startdate DESC NULLS LAST, nextpaymentdue DESC NULLS LAST, giftid DESC NULLS LAST";
  // A donor the generator gave gifts to (gift i goes to donor 1 + i * 7919 mod donors).
  const std::string donor = std::to_string(1 + (7919 * 1000) % donors);
  return {{"the gift list's first page", "", byDay, byDayServer, 50},
          {"a donor's gifts, first page", "donorId = " + donor, byDay, byDayServer, 50},
          {"the gift list by creation, first 100", "", "createDate DESC, giftId DESC",
           "createdate DESC NULLS LAST, giftid DESC NULLS LAST", 100}};
}

}  // namespace donations::bench
