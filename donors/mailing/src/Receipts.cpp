// Finishing a mailing (see MailingManage.h): the mailing's note in its recipients' history and,
// for a receipt mailing, the receipts its donations got, in one transaction.
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ContactHost.h"
#include "ado/row_reader.h"
#include "com/convert.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "mailing/MailingManage.h"
#include "mailing/MailingProcess.h"
#include "Sources.h"
#include "procedures/ListItems.h"
#include "procedures/clock.h"
#include "procedures/common.h"

namespace donors::mailing {

using com::Variant;
namespace host = donors::contact;

namespace {

constexpr std::int32_t kReceiptsList = 3;

MailingProcess* AsJob(const Variant& v) {
  const Variant& d = v.Deref();
  return d.IsObject() && !d.IsNothing() ? dynamic_cast<MailingProcess*>(d.RawDispatch()) : nullptr;
}

// The payment ids of a payment table's rows (its first field), in the table's order.
void TablePayments(const std::string& table, std::vector<std::int32_t>& out) {
  for (std::size_t at = 0; at <= table.size();) {
    std::size_t end = table.find("##", at);
    if (end == std::string::npos) end = table.size();
    const std::string row = table.substr(at, end - at);
    const std::string first = row.substr(0, row.find("::"));
    double n = 0;
    if (com::ParseNumber(first, n) && n > 0) out.push_back(static_cast<std::int32_t>(n));
    at = end + 2;
  }
}

// The payments one mailed item stands for: a consolidated letter carries every payment of its
// donor in its table, any other item is its payment.
void ItemPayments(const MailingProcess& job, benivo::ListItem& item, std::vector<std::int32_t>& out) {
  if (job.consolidation == 2) TablePayments(item.Info(Variant(std::string("PaymentTable"))), out);
  else out.push_back(item.FKEntityId());
}

}  // namespace

bool IsReceiptMailing(const MailingProcess& job) {
  return (job.sourceType == mailSourceMailingList && job.sourceId == kReceiptsList) ||
         job.sourceType == mailSourceReceipt;
}

std::vector<std::int32_t> MailedPayments(MailingProcess& job) {
  std::vector<std::int32_t> ids;
  if (job.contentType != contentDonations || !job.ItemsLoaded()) return ids;
  std::vector<std::int32_t> found;
  com::ForEach(job.Items(), [&](const Variant& v) {
    auto* item = dynamic_cast<benivo::ListItem*>(v.RawDispatch());
    if (item && item->Active() && item->Visible()) ItemPayments(job, *item, found);
  });
  std::set<std::int32_t> seen;
  for (std::int32_t id : found)
    if (seen.insert(id).second) ids.push_back(id);
  return ids;
}

namespace {

// What finishing gives one mailed payment: its receipt number (a new one when it had none) and
// whether its number and date are to be written.
struct Receipt {
  std::int32_t payment = 0, number = 0;
  bool newNumber = false, newDate = false;
};

// Every mailed payment without a receipt number gets the next number (after the highest one the
// database holds), in the mailing's order, and today's date when it has no receipt date; a
// payment receipted before (a copy) keeps its number and date. A payment deleted since the
// mailing was prepared gets nothing. The receipts lock the mailing holds keeps the numbers from
// being given twice between this reading and the writing.
std::vector<Receipt> PlanReceipts(const std::vector<std::int32_t>& payments) {
  std::vector<Receipt> plan;
  if (payments.empty()) return plan;
  std::map<std::int32_t, std::pair<std::int32_t, bool>> stored;  // number, has a date
  for (std::size_t at = 0; at < payments.size(); at += 500) {
    std::string in;
    for (std::size_t i = at; i < payments.size() && i < at + 500; ++i) in += (in.empty() ? "" : ", ") + host::Id(payments[i]);
    host::ForEachRow("SELECT id, receiptNumber, receiptDate FROM donor_gifts_payments WHERE id IN (" + in + ")",
                     [&](ado::RowReader& rows) {
                       const Variant number = rows.Value("receiptNumber");
                       stored[rows.Value("id").ToInt32()] = {number.IsNull() ? 0 : number.ToInt32(),
                                                             !rows.Value("receiptDate").IsNull()};
                     });
  }
  const Variant top = host::Scalar("SELECT Max(receiptNumber) FROM donor_gifts_payments");
  std::int32_t next = (top.IsEmpty() || top.IsNull() ? 0 : top.ToInt32()) + 1;
  for (std::int32_t id : payments) {
    const auto found = stored.find(id);
    if (found == stored.end()) continue;
    const auto [number, dated] = found->second;
    plan.push_back({id, number == 0 ? next++ : number, number == 0, !dated});
  }
  return plan;
}

com::Date Today() { return com::Date{std::floor(benivo::clock::Now())}; }

}  // namespace

std::int32_t MarkReceipts(const std::vector<std::int32_t>& payments) {
  const std::string today = benivo::modCommon::VToSQL(Variant(Today()), benivo::icDATE);
  std::int32_t numbered = 0;
  for (const Receipt& r : PlanReceipts(payments)) {
    std::string set;
    if (r.newNumber) set = "receiptNumber = " + host::Id(r.number), ++numbered;
    if (r.newDate) set += (set.empty() ? "" : ", ") + std::string("receiptDate = ") + today;
    if (!set.empty()) host::Execute("UPDATE donor_gifts_payments SET " + set + " WHERE id = " + host::Id(r.payment));
  }
  return numbered;
}

bool MailingManage::ShowReceiptNumbers(const Variant& MailingProcess) {
  try {
    auto* job = AsJob(MailingProcess);
    if (!job) com::Raise(424, "MailingManage", "Object required");
    if (!IsReceiptMailing(*job) || job->contentType != contentDonations || !job->ItemsLoaded()) return true;
    std::map<std::int32_t, Receipt> plan;
    for (const Receipt& r : PlanReceipts(MailedPayments(*job))) plan[r.payment] = r;
    const Variant today(Today());
    com::ForEach(job->Items(), [&](const Variant& v) {
      auto* item = dynamic_cast<benivo::ListItem*>(v.RawDispatch());
      if (!item || !item->Active() || !item->Visible()) return;
      std::vector<std::int32_t> own;
      ItemPayments(*job, *item, own);
      const auto found = own.empty() ? plan.end() : plan.find(own.front());
      if (found == plan.end()) return;
      if (found->second.newNumber) item->PutInfoQuiet("receiptnumber", std::to_string(found->second.number));
      if (found->second.newDate) item->PutInfoQuiet("receiptdate", today.ToDisplayString());
    });
    return true;
  } catch (const com::ComError& e) {
    host::ReportUnexpected(host::SourceMessage("ShowReceiptNumbers", e));
    return false;
  }
}

std::int32_t MailingManage::FinishMailing(const Variant& MailingProcess, const Variant& Note) {
  try {
    auto* job = AsJob(MailingProcess);
    if (!job) com::Raise(424, "MailingManage", "Object required");
    const Variant& note = Note.Deref();
    std::int32_t numbered = 0;
    host::InTransaction([&] {
      if (note.IsObject() && !note.IsNothing()) com::Call(note, "Save");
      if (IsReceiptMailing(*job)) numbered = MarkReceipts(MailedPayments(*job));
    });
    return numbered;
  } catch (const com::ComError& e) {
    host::ReportUnexpected(host::SourceMessage("FinishMailing", e));
    return -1;
  }
}

}  // namespace donors::mailing
