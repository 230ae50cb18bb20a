// The journal step of a post: the batch's ledger rows gathered into entries, every entry whose
// lines do not all net to zero sent as one journal entry, all of them in one message; then, in
// one document transaction, every row marked posted (with an empty accounting id) and the batch
// given the company file. When anything fails after the package accepted entries, they are
// deleted again; entries that cannot be deleted stay named on their (unposted) rows, and such
// rows are refused by the next post until a user has resolved them.
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

#include "accounting/QBManage.h"

#include "accounting/JournalModel.h"

#include "Shared.h"
#include "ado/row_reader.h"
#include "com/convert.h"
#include "ledger/AccountingManage.h"
#include "procedures/common.h"
#include "tandrel/Company.h"
#include "tandrel/QBConnection.h"
#include "tandrel/banking/JournalEntries.h"
#include "tandrel/modQBObjLib.h"
#include "tandrel/names/Entities.h"

namespace donations::accounting {

using namespace shared;

namespace {

constexpr const char* kRowsText = "Posting Transactions to QuickBooks...";
// The accounting id of rows whose entries are on their way to the package ("pending 12": the
// post batch), until the marking gives them their entry's id.
constexpr const char* kPendingLink = "pending ";

tandrel::JournalEntries& EntriesOf(tandrel::Company& company) {
  auto* list = dynamic_cast<tandrel::JournalEntries*>(company.Collection("JournalEntries").get());
  if (!list) com::Raise(91, "QBManage", "The QuickBooks journal entry list is not available.");
  return *list;
}

// An amount's absolute value as the regional settings show money ("$1,234.50").
std::string Money(com::Currency c) { return com::FormatMoney(com::Currency{std::llabs(c.scaled)}); }

// A date as text, as the regional settings show it.
std::string DayText(com::Date d) { return com::Variant(d).ToString(); }

// Rows that an earlier post left with the id of an entry it could not remove from the package.
std::set<std::int32_t> PendingRows() {
  std::set<std::int32_t> ids;
  ado::RowReader rows(host::Query(std::string("SELECT id FROM donor_gifts_payments_transactions WHERE Posted = ") +
                                  host::Sql(com::Variant(false), benivo::icBOOLEAN) + " AND accountingid <> ''"));
  for (; !rows.AtEnd(); rows.MoveNext()) ids.insert(Int(rows.Value(0)));
  rows.Close();
  return ids;
}

}  // namespace

void QBManage::PostTransactions(const com::Variant& rows, const com::Variant& donors, PostContext& post,
                                bool makeConnection) {
  try {
    if (makeConnection) OpenPostConnection(post.status);
    CommitTransactions(rows, donors, post);
    if (makeConnection) ClosePostConnection(post.status);
  } catch (const com::ComError& e) {
    post.status.Report("QBManage:PostTransactions:", e.description());
  }
}

void QBManage::CommitTransactions(const com::Variant& rowItems, const com::Variant& donors, PostContext& post) {
  auto& entries = EntriesOf(*Company());
  entries.Clear();
  auto accounting = com::MakeObject<AccountingManage>();

  GatheringContext context;
  context.summaryType = post.summaryType;
  context.summaryPeriod = post.summaryPeriod;
  context.nameFormat = post.nameFormat;
  context.today = com::Date{com::Now()};
  context.funds = NamesById(accounting->GetFunds());
  context.classes = NamesById(accounting->GetClasses(com::Variant::Missing(), com::Variant::Missing()));
  const auto paymentTypes = PaymentTypeTexts();
  context.paymentTypeText = [&paymentTypes](std::int32_t id) {
    auto it = paymentTypes.find(id);
    return it == paymentTypes.end() ? std::string() : it->second;
  };
  if (post.summaryType != kSummary) {
    const std::int32_t n = com::Get(donors, "Count").ToInt32();
    for (std::int32_t i = 1; i <= n; ++i) {
      const com::Variant d = com::Call(donors, "Item", i);
      context.donors[Int(com::Get(d, "id"))] = {Text(com::Get(d, "Description")), Text(com::Get(d, "FriendlyDisplay"))};
    }
  }
  auto gathered = com::MakeObject<QBJournalEntries>();
  JournalGathering gathering(std::move(context), gathered);
  const std::set<std::int32_t> pending = PendingRows();

  struct RowOfEntry {
    std::int32_t rowId;
    std::string entryKey;
  };
  std::vector<RowOfEntry> rowsOfEntries;
  std::int32_t rowNumber = 0;
  const std::int32_t count = com::Get(rowItems, "Count").ToInt32();
  std::vector<com::Variant> items;
  std::vector<std::int32_t> ids;
  for (std::int32_t i = 1; i <= count; ++i) {
    items.push_back(com::Call(rowItems, "Item", i));
    ids.push_back(Int(com::Get(items.back(), "id")));
  }
  std::map<std::int32_t, com::ComPtr<Transaction>> loaded;
  try {
    loaded = accounting->LoadTransactions(ids);
  } catch (const com::ComError&) {
    loaded.clear();  // every row is reported below as not retrievable
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    const com::Variant& item = items[i];
    Advance(post, 1, kRowsText);
    const std::int32_t id = ids[i];
    auto found = loaded.find(id);
    com::ComPtr<Transaction> row = found == loaded.end() ? nullptr : found->second;
    if (!row || row->id() == 0) {
      post.status.Report(Text(com::Get(item, "FriendlyDisplay")),
                         " - Unable to retrieve transaction information from Benivo.  Transaction(s) may have been deleted.");
      continue;
    }
    if (pending.count(id)) {
      post.status.Report(Text(com::Get(item, "FriendlyDisplay")),
                         " - An earlier post sent this transaction to QuickBooks but could not finish or undo it. Remove "
                         "that journal entry from QuickBooks, then clear the pending journal entry links on the QuickBooks "
                         "configuration page before posting it again.");
      continue;
    }
    const RowItem rowItem{Int(com::Get(item, "FKEntityId")), Text(com::Get(item, "FriendlyDisplay"))};
    gathering.LoadJournalEntry(rowItem, *row, ++rowNumber, post.status);
    rowsOfEntries.push_back({id, gathering.LastKey()});
  }
  if (post.status.failed) return;
  if (gathered->Count() == 0) {
    post.status.Report("There are no transaction records to post to QuickBooks. ",
                       post.repost ? "The transactions for the post batch no longer exist." : "");
    return;
  }

  const double share = post.progress.transactionWeight / static_cast<double>(gathered->Count());
  const std::vector<QBJournalEntry*> ordered = EntriesBySequence(*gathered);
  // Every customer the entries name, looked up in one message: setting a line's entity then
  // finds its customer held instead of asking the package once per customer.
  {
    std::vector<std::string> names;
    for (QBJournalEntry* e : ordered)
      if (!AllLinesZero(*e)) names.push_back(e->CustomerName());
    tandrel::ListOfType(tandrel::kEntityTraits.listType).GetByKeys({}, names);
  }
  std::map<std::string, com::ComPtr<tandrel::JournalEntry>> sent;
  std::vector<std::string> sentKeys;  // in the order the entries were added
  bool anyEntry = false;
  for (QBJournalEntry* draft : ordered) {
    Advance(post, share, kRowsText);
    if (AllLinesZero(*draft)) continue;
    anyEntry = true;
    auto entry = entries.Add();
    entry->SetTxnDate(draft->TransactionDate());
    entry->SetUserData(com::Variant(draft->TransactionId()));
    entry->SetRefNumber(FirstChars(draft->RefNumber(), 11));
    sent[draft->Key()] = entry;
    sentKeys.push_back(draft->Key());
    for (QBJournalAccount* l : LinesInPostingOrder(*draft)) {
      const std::string memo = l->IncomeLine() ? l->FundName() : l->PaymentType();
      try {
        auto line = entry->Lines()->Add();
        line->SetAccount(l->AccountName());
        line->SetAmount(com::Currency{std::llabs(l->Amount().scaled)});
        line->SetIsDebit(l->Amount().scaled < 0);
        line->SetEntity(draft->CustomerName());
        line->SetMemo(memo);
        line->SetClass(l->ClassName());
      } catch (const com::ComError& e) {
        const std::string ref = draft->RefNumber(), klass = l->ClassName();
        post.status.Report("Journal entry for ", draft->CustomerName(), " on ", DayText(draft->TransactionDate()),
                           ref.empty() ? "" : " with payment reference ", ref, " with posted amount ",
                           Money(l->Amount()), " to account ", l->AccountName(), memo.empty() ? "" : " with memo ",
                           memo, klass.empty() ? "" : " with class ", klass, " - ", e.description());
        return;
      }
    }
  }

  SeparatorCorrection separators(SeparatorCorrectionApplies(Flag(Setting("QB_Skip_Locale_Currency_Correction"), false),
                                                             DefaultCountryCode(), connection_ ? connection_->QBMajorVersion() : 0));
  bool committed = false;
  // Set when the step takes its failure path: the description of the error that led there,
  // empty when the package or the marking answered a failure without raising one.
  std::optional<std::string> failure;
  try {
    if (!entries.Validate()) {
      failure.emplace();
    } else {
      // Before the package takes the entries, their rows carry a pending link in a transaction
      // of their own: a post stopped dead between the package's commit and the marking below
      // (the program killed) leaves them pending, so the next post refuses them instead of
      // sending every entry again. The marking replaces the link with the entry's id.
      if (!post.repost) {
        std::vector<std::int32_t> linked;
        for (const auto& r : rowsOfEntries) linked.push_back(r.rowId);
        host::OwnTransaction tx;
        accounting->LinkUnposted(linked, kPendingLink + std::to_string(post.batchId));
        tx.Commit();
      }
      committed = true;
      if (entries.Count() > 0 && entries.Commit() != 0) {
        failure.emplace();
      } else if (!post.repost) {
        // One document transaction: every row marked posted (its accounting id emptied, as
        // the pending link is done with), and the batch recorded.
        host::OwnTransaction tx;
        std::map<std::string, std::vector<std::int32_t>> rowsByEntry;  // accounting id -> rows
        for (const auto& r : rowsOfEntries) rowsByEntry[std::string()].push_back(r.rowId);
        bool recorded = true;
        try {
          accounting->MarkPosted(rowsByEntry, post.batchId);
        } catch (const com::ComError& m) {
          post.status.Report("QBManage:UpdatePostedJournalEntries:", m.description());
          recorded = false;
        }
        if (recorded && !accounting->UpdateTransactionBatch(com::Variant(post.batchId), GetQBCompanyPath())) {
          post.status.Report("QBManage:UpdatePostedJournalEntries:", "the post batch could not be recorded.");
          recorded = false;
        }
        if (recorded) {
          tx.Commit();
          post.batchRecorded = true;
        } else {
          failure.emplace();  // the transaction rolls every marking back
        }
      }
    }
  } catch (const com::ComError& e) {
    failure = e.description();
  }
  separators.Restore();
  if (failure) {
    TransactionErrorHandler(*failure, committed, post);
    if (!committed) return;
    // Undo what the package accepted; what cannot be undone stays named on its rows.
    std::map<std::string, std::string> undeleted;  // entry key -> TxnId
    std::string deleteError;
    for (const std::string& key : sentKeys) {
      const auto& entry = sent[key];
      if (entry->UserData().ToString() != "Delete" || entry->ObjectState() != tandrel::qoObjectStateClean) continue;
      if (!deleteError.empty()) {
        undeleted[key] = entry->TxnId();
        continue;
      }
      try {
        if (entries.Delete(entry->TxnId(), true) != 0)
          com::Raise(1, "QBManage", "QuickBooks did not delete the journal entry " + entry->TxnId() + ".");
      } catch (const com::ComError& d) {
        deleteError = d.description();
        undeleted[key] = entry->TxnId();
      }
    }
    // The rows whose entries the package does not keep lose their pending link; the others
    // get their entry's id below.
    if (!post.repost) {
      std::vector<std::int32_t> unlinked;
      for (const auto& r : rowsOfEntries)
        if (!undeleted.count(r.entryKey)) unlinked.push_back(r.rowId);
      try {
        host::OwnTransaction tx;
        accounting->LinkUnposted(unlinked, "");
        tx.Commit();
      } catch (const com::ComError& w) {
        post.status.Report("QBManage:CommitTransactions:", w.description());
      }
    }
    if (!deleteError.empty()) {
      post.status.AppendMarkup("<br>");
      post.status.Report("WARNING: Some of the transactions were updated to QuickBooks but not marked as posted in Benivo!!  "
                         "Error occurred removing committed journal entries: ",
                         deleteError);
      try {
        host::OwnTransaction tx;
        for (const auto& r : rowsOfEntries) {
          auto it = undeleted.find(r.entryKey);
          if (it == undeleted.end()) continue;
          host::Execute("UPDATE donor_gifts_payments_transactions SET accountingid = " +
                        host::Sql(com::Variant(it->second), benivo::icSTRING) + " WHERE id = " + host::Num(r.rowId) +
                        " AND Posted = " + host::Sql(com::Variant(false), benivo::icBOOLEAN));
        }
        tx.Commit();
      } catch (const com::ComError& w) {
        post.status.Report("QBManage:CommitTransactions:", w.description());
      }
    }
    return;
  }
  if (!anyEntry)
    post.status.AppendMarkup(EscapeHtml("No journal entries were created from the transaction records. "
                                        "The net result of the transactions did not require any journal entries to be created.") +
                             "<br>");
}

void QBManage::TransactionErrorHandler(const std::string& description, bool committed, PostContext& post) {
  try {
    post.status.failed = true;
    bool reported = false;
    auto& entries = EntriesOf(*Company());
    for (const auto& element : entries.Elements()) {
      auto* entry = dynamic_cast<tandrel::JournalEntry*>(element.get());
      if (!entry) continue;
      bool hasError = false;
      auto errors = entry->Errors();
      auto lines = entry->Lines();
      const std::string ref = entry->RefNumber();
      for (std::int32_t i = 1; i <= errors->Count(); ++i) {
        auto error = errors->Item(com::Variant(i));
        if (error->Description().empty()) continue;
        hasError = reported = true;
        if (lines->Count() > 0)
          post.status.Report("Journal entry for ", lines->Item(com::Variant(1))->Entity(), " on ", DayText(entry->TxnDate()),
                             ref.empty() ? "" : " with payment reference ", ref, " - ", error->Description());
        else
          post.status.Report("Journal entry on ", DayText(entry->TxnDate()), ref.empty() ? "" : " with payment reference ", ref,
                             " - ", error->Description());
      }
      for (std::int32_t l = 1; l <= lines->Count(); ++l) {
        auto line = lines->Item(com::Variant(l));
        auto lineErrors = line->Errors();
        for (std::int32_t i = 1; i <= lineErrors->Count(); ++i) {
          auto error = lineErrors->Item(com::Variant(i));
          if (error->Description().empty()) continue;
          hasError = reported = true;
          const std::string memo = line->Memo(), klass = line->Class();
          post.status.Report("Posted amount ", Money(line->Amount()), " to account ", line->Account(),
                             memo.empty() ? "" : " with memo ", memo, klass.empty() ? "" : " with class ", klass, " - ",
                             error->Description());
        }
      }
      if (committed && !hasError && entry->ObjectState() == tandrel::qoObjectStateClean)
        entry->SetUserData(com::Variant("Delete"));
    }
    if (!reported && !description.empty()) post.status.Report("QBManage:CommitTransactions:", description);
  } catch (const com::ComError& e) {
    post.status.Report("QBManage:TransactionErrorHandler:", e.description());
  }
}

}  // namespace donations::accounting
