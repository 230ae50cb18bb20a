// What the post dialog's page asks for: the ledger rows of a period not posted yet (or the rows
// of a batch posted before), read in one statement with their donors, gathered into the four
// lists a post takes, the batch made for a new post, and the post run.
#include <map>
#include <set>

#include "accounting/QBManage.h"

#include "Shared.h"
#include "ado/row_reader.h"
#include "ledger/AccountingManage.h"
#include "procedures/ListItems.h"
#include "procedures/common.h"
#include "win/queue.h"

namespace donations::accounting {

using namespace shared;

namespace {

constexpr const char* kSummaryCustomer = "Benivo Donations";

// For accounts, classes and donors the display holds the accounting id, which the checks read back
// as the link to QuickBooks, and the friendly display holds the name shown in messages. Ledger
// rows have no link and leave it empty.
com::ComPtr<benivo::ListItem> NewItem(std::int32_t id, const std::string& display, const std::string& friendly,
                                      const std::string& description = {}, std::int32_t entity = 0) {
  auto item = com::MakeObject<benivo::ListItem>();
  item->SetId(id);
  item->SetDisplay(display);
  item->SetFriendlyDisplay(friendly);
  item->SetDescription(description);
  item->SetFKEntityId(entity);
  return item;
}

// The ledger id is the key as well, so each id is to be appended once: the sets in PostLedgerNow
// see to that for accounts, classes and donors.
void Append(benivo::ListItems& list, const com::ComPtr<benivo::ListItem>& item, std::int32_t key) {
  com::Variant k(key);
  com::Variant sort = com::Variant::Missing();
  list.Add(com::Variant(static_cast<com::IDispatch*>(item.get())), k, sort);
}

com::Variant AsVariant(const com::ComPtr<benivo::ListItems>& list) {
  return com::Variant(static_cast<com::IDispatch*>(list.get()));
}

// A donor's first-last and last-first names as the package's customer is named.
std::pair<std::string, std::string> PostedNames(ado::RowReader& rows, const std::string& format) {
  // Display is the fallback wherever the names that the profile asks for are empty.
  const std::string display = Text(rows.Value("Display"));
  if (format == "DisplayName") return {display, display};
  const std::string first = Trim(Text(rows.Value("fName"))), last = Trim(Text(rows.Value("lName")));
  const std::string company = Trim(Text(rows.Value("CompanyName")));
  // A missing profile becomes -1, which matches neither the company (1) nor the person (0) case.
  const std::int32_t profile = Int(rows.Value("profile"), -1);
  if (profile == 1 && !company.empty()) return {company, company};
  if (profile == 0 && (!first.empty() || !last.empty())) {
    // Ann and Lee give "Ann Lee" and "Lee, Ann"; with only Lee on record both names are "Lee",
    // without a stray blank or comma.
    if (first.empty() || last.empty()) return {first + last, first + last};
    return {first + " " + last, last + ", " + first};
  }
  return {display, display};
}

}  // namespace

// The page's call returns before the post starts: the post moves the page's own dialog on to
// the progress page, which the page's view can only load once its script is no longer waiting.
void QBManage::PostLedger(const com::Variant& DateFrom, const com::Variant& DateTo, const com::Variant& BatchID,
                          const com::Variant& BasisType, const com::Variant& TransactionSummaryType,
                          const com::Variant& SummaryPeriod, const com::Variant& NameFormat,
                          const com::Variant& IncludeNameInAddress) {
  // Checked here so that a refusal comes at once, and again when the post starts, since posting_
  // is not set until then and another post may begin in between.
  if (!Allowed("Post Transactions", "post transactions to QuickBooks")) return;
  if (posting_) {
    host::MsgBox("A post to QuickBooks is already running. Wait until it has finished.", "Post To QuickBooks");
    return;
  }
  // Keeps this object alive until the timer has run, even if the page lets go of it in the
  // meantime.
  com::ComPtr<QBManage> self(this);
  // The page's arguments may refer to variables of its script, which has moved on by the time the
  // timer fires, so the values behind them are kept.
  std::vector<com::Variant> args{DateFrom.Deref(),  DateTo.Deref(),       BatchID.Deref(),    BasisType.Deref(),
                                 TransactionSummaryType.Deref(), SummaryPeriod.Deref(), NameFormat.Deref(),
                                 IncludeNameInAddress.Deref()};
  win::SetTimer(win::NullWindow, 0, 10, [self, args](win::HWND, win::UINT, std::uintptr_t id, win::DWORD) {
    // The timer must go before the post starts: the post lets messages through, and a timer of 10
    // ms would fire again in the middle of it.
    win::KillTimer(win::NullWindow, id);
    self->PostLedgerNow(args[0], args[1], args[2], args[3], args[4], args[5], args[6], args[7]);
  });
}

// A batch id above zero means a repost: its rows are chosen by the batch alone and the dates are
// not looked at. Otherwise the rows not yet posted within the dates are taken, and a batch is made
// for them.
void QBManage::PostLedgerNow(const com::Variant& DateFrom, const com::Variant& DateTo, const com::Variant& BatchID,
                             const com::Variant& BasisType, const com::Variant& TransactionSummaryType,
                             const com::Variant& SummaryPeriod, const com::Variant& NameFormat,
                             const com::Variant& IncludeNameInAddress) {
  try {
    const std::int32_t given = Int(BatchID);
    const bool repost = given > 0;
    const std::int32_t summary = Int(TransactionSummaryType, kDetailed);
    const std::string format = Text(NameFormat);
    std::string where;
    if (repost) {
      where = "DGPT.postBatchId = " + host::Num(given);
    } else {
      // The upper bound is the day after, left out itself. With an end date of 31 March the rows
      // must lie before 1 April, so one dated 31 March 15:00 is still included.
      const com::Date from = DateFrom.ToDate(), to = DateTo.ToDate();
      where = "DGPT.Posted = " + host::Sql(com::Variant(false), benivo::icBOOLEAN) +
              " AND DGPT.transactionDate >= " + host::Sql(com::Variant(from), benivo::icDATE) +
              " AND DGPT.transactionDate < " + host::Sql(com::Variant(com::Date{to.days + 1}), benivo::icDATE);
    }
    // The inner joins leave out a ledger row whose payment, gift or donor is not there.
    ado::RowReader rows(host::Query(
        "SELECT DGPT.id, DGPT.FKDebitAccount, DGPT.FKCreditAccount, DGPT.FKClass, DG.DonorId, DD.Display, DD.fName, "
        "DD.lName, DD.CompanyName, DD.profile, DD.AccountingId FROM ((donor_gifts_payments_transactions DGPT INNER JOIN "
        "donor_gifts_payments DGP ON DGPT.FKPayment = DGP.id) INNER JOIN donor_gifts DG ON DGP.giftId = DG.id) INNER JOIN "
        "donor_donors DD ON DG.DonorId = DD.id WHERE " + where + " ORDER BY DGPT.id"));
    auto accounts = com::MakeObject<benivo::ListItems>(), classes = com::MakeObject<benivo::ListItems>();
    auto donors = com::MakeObject<benivo::ListItems>(), rowItems = com::MakeObject<benivo::ListItems>();
    // Many rows share the same accounts and classes, so the ids are gathered first and each is
    // looked up once after the reading.
    std::set<std::int32_t> accountIds, classIds, donorIds;
    // The one customer stands in for all the donors of a summary, while the row items below still
    // carry the real donor's id.
    if (summary == kSummary) Append(*donors, NewItem(1, "", kSummaryCustomer, kSummaryCustomer), 1);
    std::int32_t count = 0;
    for (; !rows.AtEnd(); rows.MoveNext()) {
      const std::int32_t id = Int(rows.Value("id")), donor = Int(rows.Value("DonorId"));
      // Both sides of the entry count; an id of zero or less means no account.
      for (const char* column : {"FKDebitAccount", "FKCreditAccount"})
        if (const std::int32_t a = Int(rows.Value(column)); a > 0) accountIds.insert(a);
      if (const std::int32_t c = Int(rows.Value("FKClass")); c > 0) classIds.insert(c);
      const auto [friendly, description] = PostedNames(rows, format);
      // The insert succeeds only for a donor not seen before: three rows of donor 12 give one
      // donor item, named from the first of them, and three row items.
      if (summary != kSummary && donorIds.insert(donor).second)
        Append(*donors, NewItem(donor, Text(rows.Value("AccountingId")), friendly, description), donor);
      Append(*rowItems, NewItem(id, "", summary == kSummary ? kSummaryCustomer : friendly, "", donor), id);
      ++count;
    }
    rows.Close();
    auto accounting = com::MakeObject<AccountingManage>();
    for (std::int32_t id : accountIds)
      if (auto a = accounting->GetAccount(com::Variant(id))) Append(*accounts, NewItem(id, a->AccountingId(), a->Name()), id);
    for (std::int32_t id : classIds)
      if (auto c = accounting->GetClass(com::Variant(id))) Append(*classes, NewItem(id, c->AccountingId(), c->Name()), id);

    // The new batch is made only now because it takes the number of rows read; a repost keeps the
    // id it was given.
    com::Variant batch = BatchID;
    if (!repost)
      batch = accounting->CreateTransactionBatch(DateFrom, DateTo, com::Variant(count), BasisType, TransactionSummaryType,
                                                 SummaryPeriod);
    InteractivePostTransactionsInfo(batch, com::Variant(repost), AsVariant(accounts), AsVariant(classes), AsVariant(donors),
                                    AsVariant(rowItems), BasisType, TransactionSummaryType, SummaryPeriod, NameFormat,
                                    IncludeNameInAddress);
  } catch (const com::ComError& e) {
    ReportUnexpected("PostLedger", e);
  }
}

}  // namespace donations::accounting
