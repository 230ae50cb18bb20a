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
#include "receipt_forms.h"

namespace {

using namespace donors::mailing::bench;

void RunEngine(const std::string& name, const donors::bench::PageOptions& o, const std::filesystem::path& dir) {
  donors::bench::PageEngine engine(name, o.size, dir, "Receipts Bench");
  const bool pg = engine.Server();
  MarkReceipts(engine);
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
