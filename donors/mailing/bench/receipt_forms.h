// The receipts waiting page's statements (its count, and the waiting payments' ids) as the
// mailing manager writes them and by hand, and the generated database's receipts marked: shared
// by the receipts benchmark and the first pages one. Header-only.
#pragma once

#include <string>
#include <vector>

#include "../../bench/page_timing.h"
#include "sql/translator.h"

namespace donors::mailing::bench {

// The waiting payments' statement by hand, in the program's dialect: the count or the ids.
inline std::vector<std::string> HandForms(bool count, bool server) {
  const std::string what = count ? "SELECT Count(*) As donationReceiptCount " : "SELECT p.id As Id ";
  const std::string waiting =
      "p.receipt <> 0 AND p.receiptnumber = 0 AND p.receiptdate Is Null AND p.actualDate Is Not Null";
  const std::string order = count ? "" : " ORDER BY p.id";
  std::vector<std::string> forms = {
      what + "FROM donor_gifts_payments p INNER JOIN donor_gifts g ON p.giftId = g.id WHERE " + waiting + " AND g.deleted = 0" + order,
      what + "FROM donor_gifts_payments p WHERE " + waiting +
          " AND EXISTS (SELECT g.id FROM donor_gifts g WHERE g.id = p.giftId AND g.deleted = 0)" + order};
  if (server)
    for (std::string& f : forms) f = sql::Translate(f, sql::Dialect::TSql, sql::Target::PostgreSQL);
  return forms;
}

// The program's statement (as the mailing manager writes it), for its plan.
inline std::string OurStatement(bool count) {
  return std::string(count ? "SELECT Count(*) As donationReceiptCount " : "SELECT donor_gifts_payments.id As Id ") +
         "FROM donor_gifts_payments INNER JOIN donor_gifts ON donor_gifts_payments.giftId = donor_gifts.id "
         "WHERE donor_gifts_payments.receipt <> 0 AND donor_gifts_payments.receiptnumber = 0 AND "
         "donor_gifts_payments.receiptdate Is Null AND donor_gifts_payments.actualDate Is Not Null AND "
         "donor_gifts.deleted = 0" + std::string(count ? "" : " ORDER BY donor_gifts_payments.id");
}

// The received payments of one gift in ten marked for a receipt; of those, one in ten still waiting.
inline void MarkReceipts(donors::bench::PageEngine& engine) {
  const bool pg = engine.Server();
  const std::string mod = pg ? " % " : " Mod ";
  engine.Change("UPDATE donor_gifts_payments SET receipt = " + std::string(pg ? "1" : "True") + ", receiptNumber = id, " +
                "receiptDate = actualDate WHERE actualDate Is Not Null AND giftId" + mod + "10 = 0");
  engine.Change("UPDATE donor_gifts_payments SET receiptNumber = 0, receiptDate = Null WHERE receipt <> 0 AND giftId" + mod + "100 = 0");
  if (pg) engine.Change("ANALYZE donor_gifts_payments");
}

}  // namespace donors::mailing::bench
