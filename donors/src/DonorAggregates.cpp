// The donor aggregates: the refresh of every donor's summary values under the whole-database
// lock with a progress dialog, and the update of one donor's values. A SQL Server database runs
// its stored procedures; a Jet file, which has none, runs the same work as statements of its
// own dialect in one transaction. The progress dialog is closed on every way out.
#include <algorithm>
#include <chrono>
#include <thread>

#include "AggregateStatements.h"
#include "JetParallelRefresh.h"
#include "Host.h"
#include "com/convert.h"
#include "com/error.h"
#include "com/late.h"
#include "donors/DonorManage.h"
#include "procedures/accessors.h"
#include "procedures/clock.h"
#include "procedures/document_transaction.h"

namespace donors {

namespace {

constexpr const char* kLockMessage =
    "All users must exit Benivo in order to update the summary information.<br><br>The following computers are "
    "still using Benivo:<br><br><<LOCKDBUSERS>>";
constexpr const char* kTitle = "Donor Aggregate Update";
// Both entry points report their failures under this one name.
constexpr const char* kReportName = "UpdateAllDonorAggregates";
constexpr const char* kDescription =
    "Please be patient while Benivo updates the summary information for donors. The process should probably only "
    "take a few minutes.";

void DoEvents() { com::Call(com::Get(host::App(), "Shell"), "DoEvents"); }
com::Variant Dialog() { return com::Get(com::Get(host::App(), "Shell"), "Dialog"); }

// Runs the statements in one transaction of the document; a failure rolls all of them back
// (inside a caller's transaction it is the caller's to end).
void RunInTransaction(const com::Variant& document, const std::vector<std::string>& statements) {
  benivo::InDocumentTransaction(document, [&] {
    for (const auto& sql : statements) com::Call(document, "Execute", sql);
  });
}

std::string Today() {
  com::DateParts p = com::PartsFromDate(benivo::clock::Today());
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", p.year, p.month, p.day);
  return text;
}

bool FlagOf(const com::Variant& v) { return v.IsMissing() ? true : v.ToBool(); }

com::Variant ScalarOf(const com::Variant& document, const std::string& sql) {
  com::Variant rs = com::Call(document, "Execute", sql);
  com::Variant value = com::Get(com::Call(com::Get(rs, "Fields"), "Item", std::int32_t{0}), "Value");
  com::Call(rs, "Close");
  return value;
}

// A Jet file's connection keeps about 2 MB of the file's pages, and as much again of its
// temporary tables; the refresh reads the gifts' index and the donors, builds two work tables
// of a row per donor and rewrites the aggregates, so while it runs each cache holds up to
// 256 MB (never more than the file), and the connection's own sizes come back afterwards.
class RefreshPageCache {
 public:
  explicit RefreshPageCache(const com::Variant& document) : document_(document) {
    const double pageSize = ScalarOf(document_, "PRAGMA page_size").ToDouble();
    const double bytes = ScalarOf(document_, "PRAGMA page_count").ToDouble() * pageSize;
    const long long kib = std::min<long long>(256 * 1024, static_cast<long long>(bytes / 1024) + 1);
    for (Cache& c : caches_) {
      c.saved = ScalarOf(document_, std::string("PRAGMA ") + c.schema + "cache_size").ToInt32();
      const double savedKib = c.saved < 0 ? -c.saved : c.saved * pageSize / 1024;  // pages when positive
      if (kib > savedKib)
        com::Call(document_, "Execute", std::string("PRAGMA ") + c.schema + "cache_size = " + std::to_string(-kib));  // negative: KiB
    }
  }
  ~RefreshPageCache() {
    for (const Cache& c : caches_) {
      try {
        com::Call(document_, "Execute", std::string("PRAGMA ") + c.schema + "cache_size = " + std::to_string(c.saved));
      } catch (const com::ComError&) {
        // the connection keeps the larger cache; nothing of the data depends on it
      }
    }
  }
  RefreshPageCache(const RefreshPageCache&) = delete;
  RefreshPageCache& operator=(const RefreshPageCache&) = delete;

 private:
  struct Cache {
    const char* schema;  // "" for the file, "temp." for the connection's temporary tables
    std::int32_t saved = 0;
  };
  com::Variant document_;
  Cache caches_[2] = {{"", 0}, {"temp.", 0}};
};

}  // namespace

com::Variant DonorManage::RefreshDonorAggregates(com::Variant& showProgress, const com::Variant& lockDatabase) {
  bool progressOpen = false;
  try {
    const bool show = FlagOf(showProgress), lock = FlagOf(lockDatabase);
    auto document = host::Document();
    com::Variant lockObject;
    if (lock) {
      for (;;) {
        com::Variant message{std::string(kLockMessage)};  // the latest refusal lists the latest computers
        lockObject = com::Call(document, "GetDatabaseLock", com::Ref(message), false);
        if (com::Get(lockObject, "Locked").ToBool()) break;
        lockObject.Clear();
        auto dialog = Dialog();
        com::Put(com::Get(dialog, "ClipBoard"), "Value", "errorMessage", message);
        com::Put(dialog, "WaitForClose", true);
        com::Call(benivo::modQuorvane::GetModuleContext(), "LoadDialog", std::int32_t{1},
                  "dialog-update-donor-aggregates-error.htm", kTitle, std::int32_t{435}, std::int32_t{325});
        com::Call(dialog, "ClearClipboard");
        com::Variant answer = com::Get(dialog, "ReturnValue");
        if (!(answer.IsBool() || answer.IsNumber()) || !answer.ToBool()) return com::Variant(false);
      }
    }
    DoEvents();
    if (show) {
      com::Put(Dialog(), "WaitForClose", false);
      com::Variant progress =
          com::Call(com::Get(com::Get(com::Get(host::App(), "Modules"), "Provider"), "Dialogs"), "NewDialog", "progressbar");
      com::Put(progress, "Title", kTitle);
      com::Put(progress, "Heading", kTitle);
      com::Put(progress, "Description", kDescription);
      com::Call(progress, "Create");
      progressOpen = true;
      const auto start = std::chrono::steady_clock::now();
      do {
        DoEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      } while (std::chrono::steady_clock::now() - start < std::chrono::seconds(1));
    }
    if (host::DocumentType() == 1)
      com::Call(document, "Execute", "exec sp_refresh_donor_aggregates");
    else {
      RefreshPageCache cache(document);
      // Under the database lock nothing commits while other connections make the rows.
      if (!lock || !aggregates::RefreshInParallel(document)) RunInTransaction(document, aggregates::JetRefresh());
    }
    com::Put(document, "Setting", "RefreshAggregatesLastUpdate", Today());
    if (show) {
      DoEvents();
      progressOpen = false;
      com::Call(Dialog(), "Close");
    }
    return com::Variant(true);  // the lock object goes with this scope, which releases the lock
  } catch (const com::ComError& e) {
    if (progressOpen) {
      try {
        com::Call(Dialog(), "Close");
      } catch (const com::ComError&) {
        // the refresh's own failure is the one reported
      }
    }
    host::ReportManageError(kReportName, e);
    return com::Variant(false);
  }
}

void DonorManage::UpdateDonorAggregates(std::int32_t donorId, const com::Variant& updateGroup,
                                        const com::Variant& updateGiving, const com::Variant& updateMailingLists) {
  try {
    if (donorId == 0) return;
    const bool group = FlagOf(updateGroup), giving = FlagOf(updateGiving), mailing = FlagOf(updateMailingLists);
    DoEvents();
    auto document = host::Document();
    if (host::DocumentType() == 1) {
      auto yn = [](bool b) { return b ? "Y" : "N"; };
      com::Call(document, "Execute",
                "exec sp_update_donor_aggregates " + std::to_string(donorId) + "," + yn(group) + "," + yn(giving) + "," +
                    yn(mailing));
    } else {
      RunInTransaction(document, aggregates::JetUpdate(donorId, group, giving, mailing));
    }
  } catch (const com::ComError& e) {
    host::ReportManageError(kReportName, e);
  }
}

void DonorManage::UpdateAddedDonorsAggregates(const com::Variant& connection, std::int32_t lastDonorId,
                                              std::int32_t lastGiftId) {
  const std::string donors = "SELECT nd.id FROM donor_donors AS nd WHERE nd.id > " + std::to_string(lastDonorId) +
                             " UNION SELECT ng.DonorId FROM donor_gifts AS ng WHERE ng.Id > " + std::to_string(lastGiftId);
  for (const auto& sql : aggregates::JetRefreshDonors(donors)) com::Call(connection, "Execute", sql);
}

}  // namespace donors
