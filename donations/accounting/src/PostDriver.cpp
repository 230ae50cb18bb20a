// The driver of a post: the history actions, the progress page, the connection, the account
// and class checks, the donor and journal steps, the outcome recorded on the batch, and the
// confirmation page with its clipboard values.
#include <chrono>
#include <map>
#include <thread>
#include <vector>

#include "accounting/QBManage.h"

#include "Shared.h"
#include "ado/row_reader.h"
#include "ledger/AccountingManage.h"
#include "tandrel/Company.h"
#include "tandrel/QBConnection.h"
#include "tandrel/TandrelGlobals.h"
#include "tandrel/accounts/Accounts.h"
#include "tandrel/simplelists/Classes.h"

namespace donations::accounting {

using namespace shared;

namespace {

// The wait for the progress page: passes that each let messages through. The page loads in the
// web engine's own process, so each pass also gives it a moment before the next look.
constexpr int kPageWaitPasses = 1500;
// With 1500 passes the pauses alone add up to 7.5 seconds (1500 x 5 ms), plus whatever the
// messages take.
constexpr auto kPageWaitPause = std::chrono::milliseconds(5);

// A list that is left out, or is no object, counts as zero, so the loops over it do not run and
// the caller needs no check of its own.
std::int32_t CountOf(const com::Variant& list) {
  if (!list.IsObject() || list.IsNothing()) return 0;
  return com::Get(list, "Count").ToInt32();
}

// The batch row is kept while ledger rows name it: a post that marked its rows and recorded the
// batch can still fail afterwards (closing the connection), and deleting the row then would
// lose the record of where those rows were posted.
bool BatchInUse(std::int32_t batchId) {
  ado::RowReader rows(host::Query("SELECT COUNT(*) FROM donor_gifts_payments_transactions WHERE postBatchId = " +
                                  host::Num(batchId)));
  // The count has to be read while the reader is still open; no row at all is taken as not in use.
  const bool used = !rows.AtEnd() && Int(rows.Value(0)) > 0;
  rows.Close();
  return used;
}

}  // namespace

// Hands the page's script the percent out of 100, then lets messages through so that the page can
// follow while the post keeps the thread busy. Other calls can come in at that moment too, which
// is why a running post is marked by posting_.
void QBManage::ShowProgress(PostContext& post, const std::string& text) {
  com::Call(com::Get(Dialog(), "Script"), "SetProgress", post.progress.percent, std::int32_t{100}, text);
  DoEvents();
}

// The weight is in the units of progress.total, not in percent. The percent is worked out afresh
// from the running sum each time, so rounding does not build up over many small steps.
void QBManage::Advance(PostContext& post, double weight, const std::string& text) {
  post.progress.doneCount += weight;
  CalculatePostProgress(post.progress, post.progress.percent);
  ShowProgress(post, text);
}

namespace {

// Items are numbered from 1. The copy lets the same items be walked twice: once to gather their
// links, once for the check itself.
std::vector<com::Variant> ItemsOf(const com::Variant& list) {
  std::vector<com::Variant> items;
  const std::int32_t n = CountOf(list);
  for (std::int32_t i = 1; i <= n; ++i) items.push_back(com::Call(list, "Item", i));
  return items;
}

// The package's elements the items are linked to (their `Display`), asked for in one message.
// When that message was not answered in full, each link it did not bring is asked for on its
// own as its item comes, so that a failed exchange ends the check at that item, as a lookup of
// its own would.
class LinkedElements {
 public:
  // Elements that did arrive are kept even when the request left errors; askEach_ then only
  // matters for the links that are not among them.
  LinkedElements(tandrel::qcList& qb, const std::vector<com::Variant>& items) : qb_(qb) {
    std::vector<std::string> links;
    for (const auto& item : items) links.push_back(Text(com::Get(item, "Display")));
    qb.GetByKeys(links, {});
    askEach_ = qb.Errors()->Count() != 0;
    for (const auto& element : qb.Elements()) byId_[element->ListID()] = element;
  }

  // Answers null for an item without a link, and for a link that a complete answer did not bring,
  // without asking again. An element found by a later lookup is remembered, so a second item with
  // the same link costs no further message.
  tandrel::qcListObject* Find(const std::string& link) {
    if (link.empty()) return nullptr;
    if (auto it = byId_.find(link); it != byId_.end()) return it->second.get();
    if (!askEach_) return nullptr;
    auto found = qb_.GetByListID(link);
    if (found) byId_[link] = found;
    return found.get();
  }

 private:
  tandrel::qcList& qb_;
  bool askEach_ = false;
  // Holds a reference to each element, so the plain pointers from Find stay good only as long as
  // this object lives.
  std::map<std::string, com::ComPtr<tandrel::qcListObject>> byId_;
};

// The session's master collection of `property`, as the library's global object hands it out:
// without a session, the library's own refusal ("QBConnect has not been called, or it failed");
// a session without a company, the object error.
template <class C>
C& SessionCollection(std::string_view property) {
  const com::Variant held = com::MakeObject<tandrel::TandrelGlobals>()->CompanyCollection(property);
  // The cast gives null for an empty value as well as for an object of another type, so both end
  // in the error below. The caller gets a plain reference without a share in the ownership, and
  // must not use it once the session has let the collection go.
  auto* collection = dynamic_cast<C*>(held.ToDispatch().get());
  if (!collection) com::Raise(91, "QBManage", "The QuickBooks " + std::string(property) + " list is not available.");
  return *collection;
}

}  // namespace

// Answers true only when each account passed. A mismatch is reported and the loop goes on, so one
// run names all the accounts that need attention; a COM error ends the check and answers false.
// Pass makeConnection as false when the caller already holds the connection, as the interactive
// post does.
bool QBManage::ValidatePostAccounts(const com::Variant& list, PostContext& post, bool makeConnection) {
  bool clean = true;
  try {
    if (makeConnection) OpenPostConnection(post.status);
    const auto types = AccountTypeRows({});
    auto* qb = &SessionCollection<tandrel::Accounts>("Accounts");
    // The collection belongs to the session and may have been used before. LinkedElements keeps
    // whatever it holds after the request, so it is cleared first.
    qb->Clear();
    auto accounting = com::MakeObject<AccountingManage>();
    const std::vector<com::Variant> items = ItemsOf(list);
    LinkedElements linked(*qb, items);
    for (const com::Variant& item : items) {
      // Counted before the checks, so an account that fails still moves the progress on; the
      // weight of 1 matches the share of an account in StartPostProgress.
      Advance(post, 1, "Validating Transaction Accounts with QuickBooks...");
      const std::string name = Text(com::Get(item, "FriendlyDisplay"));
      const std::string link = Text(com::Get(item, "Display"));
      auto* found = dynamic_cast<tandrel::Account*>(linked.Find(link));
      if (!found) {
        post.status.Report(name, " - ", "Account is not linked to a QuickBooks account.");
        clean = false;
        continue;
      }
      auto account = accounting->GetAccount(com::Get(item, "id"));
      // Raised, not reported like a mismatch: the catch below ends the check here and the accounts
      // after this one are not looked at.
      if (!account) com::Raise(91, "QBManage", "The account " + name + " is no longer in Benivo.");
      // Name, number and type must all agree. The name is compared with the full name, which in
      // QuickBooks includes the parents of a sub-account, as in Income:Gifts.
      if (account->Name() != found->FullName() || account->Number() != found->Number() ||
          account->AccountType() != AccountTypeOf(types, found->AccountType())) {
        post.status.Report(name, " - ", "Account no longer matches the linked QuickBooks account.");
        clean = false;
      }
    }
    if (makeConnection) ClosePostConnection(post.status);
    return clean;
  } catch (const com::ComError& e) {
    post.status.Report("QBManage:ValidatePostAccounts:", e.description());
    return false;
  }
}

// Works like ValidatePostAccounts, with the same rules for the answer and the connection, but the
// full name is all that is compared, so the element needs no cast to a class of its own.
bool QBManage::ValidatePostClasses(const com::Variant& list, PostContext& post, bool makeConnection) {
  bool clean = true;
  try {
    if (makeConnection) OpenPostConnection(post.status);
    auto* qb = &SessionCollection<tandrel::Classes>("Classes");
    qb->Clear();
    auto accounting = com::MakeObject<AccountingManage>();
    const std::vector<com::Variant> items = ItemsOf(list);
    LinkedElements linked(*qb, items);
    for (const com::Variant& item : items) {
      Advance(post, 1, "Validating Transaction Classes with QuickBooks...");
      const std::string name = Text(com::Get(item, "FriendlyDisplay"));
      const std::string link = Text(com::Get(item, "Display"));
      auto* found = linked.Find(link);
      if (!found) {
        post.status.Report(name, " - ", "Class is not linked to a QuickBooks class.");
        clean = false;
        continue;
      }
      auto cls = accounting->GetClass(com::Get(item, "id"));
      if (!cls) com::Raise(91, "QBManage", "The class " + name + " is no longer in Benivo.");
      if (cls->Name() != found->FullName()) {
        post.status.Report(name, " - ", "Class no longer matches the linked QuickBooks class.");
        clean = false;
      }
    }
    if (makeConnection) ClosePostConnection(post.status);
    return clean;
  } catch (const com::ComError& e) {
    post.status.Report("QBManage:ValidatePostClasses:", e.description());
    return false;
  }
}

// Has no answer of its own: the caller learns how it went from post.status, which it must look at
// before going on to the transactions.
void QBManage::PostDonors(const com::Variant& donors, PostContext& post, bool makeConnection) {
  try {
    if (makeConnection) OpenPostConnection(post.status);
    CommitCustomers(donors, post);
    if (makeConnection) ClosePostConnection(post.status);
  } catch (const com::ComError& e) {
    post.status.Report("QBManage:PostDonors:", e.description());
  }
}

// Failures take two ways. One noted in post.status skips the steps that remain, but the connection
// is still closed, the batch settled and the confirmation page shown. A COM error that reaches the
// outer catch is shown in a message box, and the dialog is closed instead.
void QBManage::InteractivePostTransactionsInfo(const com::Variant& BatchID, const com::Variant& pRepost,
                                               const com::Variant& oAccountItems, const com::Variant& oClassItems,
                                               const com::Variant& oDonorItems, const com::Variant& oTransactionItems,
                                               const com::Variant& BasisType, const com::Variant& TransactionSummaryType,
                                               const com::Variant& SummaryPeriod, const com::Variant& pNameFormat,
                                               const com::Variant& pIncludeNameInAddress) {
  if (!Allowed("Post Transactions", "post transactions to QuickBooks")) return;
  if (posting_) {
    host::MsgBox("A post to QuickBooks is already running. Wait until it has finished.", "Post To QuickBooks");
    return;
  }
  posting_ = true;
  // Clears the flag on each way out, an exception included; if it stayed set, this object would
  // refuse all later posts.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{posting_};

  PostContext post;
  post.batchId = Int(BatchID);
  post.repost = Flag(pRepost, false);
  post.summaryType = Int(TransactionSummaryType, kDetailed);
  post.summaryPeriod = Int(SummaryPeriod);
  post.nameFormat = Text(pNameFormat);
  post.includeNameInAddress = Flag(pIncludeNameInAddress, false);
  const std::int32_t accounts = CountOf(oAccountItems), classes = CountOf(oClassItems), donors = CountOf(oDonorItems),
                     rows = CountOf(oTransactionItems);
  try {
    AddAction(NowText(), "quickbooks-post-start");
    AddAction(post.repost ? "True" : "False", "quickbooks-post-repost");
    AddAction(std::to_string(post.batchId), "quickbooks-post-batch-id");
    AddAction(Int(BasisType) == 80 ? "Accrual" : "Cash", "quickbooks-post-summary-option");
    AddAction(post.summaryType == kSummary ? "Summary" : "Detailed", "quickbooks-post-summary-option");
    AddAction(PeriodText(post.summaryType, post.summaryPeriod), "quickbooks-post-summary-period");
    AddAction(post.nameFormat, "quickbooks-post-name-format");
    AddAction(post.includeNameInAddress ? "True" : "False", "quickbooks-post-include-name-in-address");
    AddAction(std::to_string(accounts), "quickbooks-post-accounts");
    AddAction(std::to_string(classes), "quickbooks-post-classes");
    AddAction(std::to_string(donors), "quickbooks-post-donors");
    AddAction(std::to_string(rows), "quickbooks-post-transactions");

    post.progress = StartPostProgress(accounts, classes, donors, rows, post.summaryType, post.summaryPeriod);
    // Without donors nothing is opened and the progress page is left out; the run goes straight to
    // the batch and the confirmation page. A summary post from PostLedgerNow has its one shared
    // customer even with no rows, so it does not end up here.
    if (donors <= 0) {
      post.status.Report("There are no transaction records to post to QuickBooks. ",
                         post.repost ? "The transactions for the post batch no longer exist." : "");
    } else {
      const com::Variant dialog = Dialog();
      com::Call(dialog, "GoNext", std::string("dialog-export-progress.htm"));
      com::Call(dialog, "SetPosition", std::int32_t{425}, std::int32_t{175});
      DoEvents();
      // ShowProgress calls the page's script, so the page must be ready before the first text is
      // sent.
      for (int pass = 0; pass < kPageWaitPasses && !com::Get(dialog, "IsInitialized").ToBool(); ++pass) {
        DoEvents();
        std::this_thread::sleep_for(kPageWaitPause);
      }
      // Looked at once more because the loop also ends when its passes run out.
      if (!com::Get(dialog, "IsInitialized").ToBool())
        com::Raise(1, "QBManage",
                   std::string("The QuickBooks ") + kCrLf + "transactions post dialog was not initialized successfully.  Try again.");

      // Connecting has no weight in the total, so the percent is set by hand here and moves to
      // startPercent once the attempt is over.
      post.progress.percent = -1;
      ShowProgress(post, "Connecting to QuickBooks...");
      OpenPostConnection(post.status);
      post.progress.percent = post.progress.startPercent;
      if (!post.status.failed) AddAction(connection_ ? connection_->CompanyPath() : std::string(), "quickbooks-company-path");

      if (!post.status.failed) {
        post.outcome.started = true;
        ShowProgress(post, "Validating Transaction Accounts with QuickBooks...");
        // The classes are checked even when the accounts have failed, so the user sees the
        // problems of both in one run. The donors and transactions wait for a status without
        // failure.
        post.outcome.accountsValidated = ValidatePostAccounts(oAccountItems, post, false);
        ShowProgress(post, "Validating Transaction Classes with QuickBooks...");
        post.outcome.classesValidated = ValidatePostClasses(oClassItems, post, false);
      }
      if (!post.status.failed) {
        ShowProgress(post, "Posting Transaction Donors to QuickBooks...");
        PostDonors(oDonorItems, post, false);
        if (!post.status.failed) post.outcome.donorsPosted = true;
      }
      if (!post.status.failed) {
        ShowProgress(post, "Posting Transactions to QuickBooks...");
        PostTransactions(oTransactionItems, oDonorItems, post, false);  // the post holds the connection
        if (!post.status.failed) post.outcome.transactionsPosted = true;
      }
      // This is the value CalculatePostProgress reaches when all the weight is done, so the bar
      // goes on from there after a full run.
      post.progress.percent = 100 - post.progress.endPercent;
      ShowProgress(post, "Closing connection to QuickBooks...");
      // Reached after a failed step as well, so that an open connection is not left behind.
      ClosePostConnection(post.status);
      post.progress.percent = 100;
      ShowProgress(post, "Post to QuickBooks has completed...");
    }

    // The outcome on the batch. A failing statement is shown by the ledger's manager itself and
    // leaves the post's outcome as it was; only a raised error reaches the post status.
    try {
      auto accounting = com::MakeObject<AccountingManage>();
      // A failed new post drops its batch row unless ledger rows already name it. A failed repost
      // changes nothing, as its batch was there before. A post that went through is recorded here
      // only if batchRecorded shows that this has not been done yet.
      if (post.status.failed && !post.repost) {
        if (!BatchInUse(post.batchId)) accounting->RemoveBatchId(post.batchId);
      } else if (!post.status.failed && !post.batchRecorded) {
        accounting->UpdateTransactionBatch(BatchID, GetQBCompanyPath());
      }
    } catch (const com::ComError& e) {
      // Caught here and not by the outer catch, so the user still gets the confirmation page with
      // the results.
      post.status.Report(e.description());
    }

    // Must come before the history actions and the clipboard, which take the message as it stands.
    AppendResults(post.status.message, post.outcome, post.summaryType, donors, rows);
    AddAction(post.status.failed ? "True" : "False", "quickbooks-post-error");
    AddAction(post.status.message, "quickbooks-post-results-message");
    AddAction(NowText(), "quickbooks-post-end");
    const com::Variant dialog = Dialog();
    // The values are put in place before GoNext, so that they are there when the confirmation page
    // loads.
    const com::Variant clip = com::Get(dialog, "ClipBoard");
    com::Put(clip, "Value", std::string("posttransactions"), post.outcome.started);
    com::Put(clip, "Value", std::string("accountsvalidated"), post.outcome.accountsValidated);
    com::Put(clip, "Value", std::string("classesvalidated"), post.outcome.classesValidated);
    com::Put(clip, "Value", std::string("error"), post.status.failed);
    com::Put(clip, "Value", std::string("message"), post.status.message);
    com::Call(dialog, "GoNext", std::string("dialog-post-transactions-confirmation.htm"));
    com::Call(dialog, "SetPosition", std::int32_t{525}, std::int32_t{400});
    DoEvents();
  } catch (const com::ComError& e) {
    AddAction(e.description(), "quickbooks-post-fatal-error");
    AddAction(NowText(), "quickbooks-post-end");
    host::MsgBox("QBManage:InteractivePostTransactionsInfo:" + e.description());
    // Each clean-up step below has a try of its own, so an error in one does not keep the next
    // from running.
    if (!post.repost) {
      try {
        if (!BatchInUse(post.batchId)) com::MakeObject<AccountingManage>()->RemoveBatchId(post.batchId);
      } catch (const com::ComError& r) {
        host::MsgBox(r.description());
      }
    }
    try {
      CloseQBConnection(com::Variant(false));
    } catch (const com::ComError& c) {
      host::MsgBox(c.description());
    }
    try {
      // An error from closing is dropped, since the failure of the post itself has been shown by
      // now.
      com::Call(Dialog(), "Close");
    } catch (const com::ComError&) {
    }
  }
}

}  // namespace donations::accounting
