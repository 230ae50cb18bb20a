// The receipts waiting to go out (Mailing Center > "Donation receipts") on a generated database
// (1,000,000 donors and 3,000,000 gifts unless told otherwise; the options of
// donors/bench/page_timing.h): the received payments of one gift in ten marked for a receipt, nine
// of those ten already receipted. The page's count and the list of the waiting payments the receipt
// mailing reads, each through the mailing manager against the same statement written by hand
// (the statement itself, and the gift's test as EXISTS) run on the engine in interleaved rounds
// of the same run, both sides over the database's index of the payments waiting for a receipt.
// A ratio over 1.2 is marked as the goal missed, with both plans.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../../bench/page_timing.h"
#include "com/late.h"
#include "mailing/MailingManage.h"
#include "sql/translator.h"

namespace {

// The waiting payments' statement by hand, in the program's dialect: the count or the ids.
std::vector<std::string> HandForms(bool count, bool server) {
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
std::string OurStatement(bool count) {
  return std::string(count ? "SELECT Count(*) As donationReceiptCount " : "SELECT donor_gifts_payments.id As Id ") +
         "FROM donor_gifts_payments INNER JOIN donor_gifts ON donor_gifts_payments.giftId = donor_gifts.id "
         "WHERE donor_gifts_payments.receipt <> 0 AND donor_gifts_payments.receiptnumber = 0 AND "
         "donor_gifts_payments.receiptdate Is Null AND donor_gifts_payments.actualDate Is Not Null AND "
         "donor_gifts.deleted = 0" + std::string(count ? "" : " ORDER BY donor_gifts_payments.id");
}

void RunEngine(const std::string& name, const donors::bench::PageOptions& o, const std::filesystem::path& dir) {
  donors::bench::PageEngine engine(name, o.size, dir, "Receipts Bench");
  const bool pg = engine.Server();
  // The received payments of one gift in ten marked for a receipt; of those, one in ten still waiting.
  const std::string mod = pg ? " % " : " Mod ";
  engine.Change("UPDATE donor_gifts_payments SET receipt = " + std::string(pg ? "1" : "True") + ", receiptNumber = id, " +
                "receiptDate = actualDate WHERE actualDate Is Not Null AND giftId" + mod + "10 = 0");
  engine.Change("UPDATE donor_gifts_payments SET receiptNumber = 0, receiptDate = Null WHERE receipt <> 0 AND giftId" + mod + "100 = 0");
  if (pg) engine.Change("ANALYZE donor_gifts_payments");
  auto mailing = com::MakeObject<donors::mailing::MailingManage>();
  struct Case {
    const char* what;
    bool count;
  };
  for (const Case& c : {Case{"the receipts waiting page (its count)", true}, Case{"the receipts waiting, every payment", false}}) {
    if (std::string(c.what).find(o.only) == std::string::npos) continue;
    donors::bench::ComparePage(
        engine, c.what, [&] { return donors::bench::ReadAll(mailing->GetDonationReceipts(c.count)); },
        OurStatement(c.count), HandForms(c.count, pg), o.rounds);
  }
  if (o.only.empty() || std::string("waiting").find(o.only) != std::string::npos) {
    const com::Variant rs = mailing->GetDonationReceipts(true);
    std::printf("%-4s waiting payments: %s\n", name.c_str(), com::Get(com::Call(com::Get(rs, "Fields"), "Item", 0), "Value").ToDisplayString().c_str());
    com::Call(rs, "Close");
  }
}

}  // namespace

int main(int argc, char** argv) { return donors::bench::RunPageBench(argc, argv, "receipts-bench", RunEngine); }
