// The connection managers' shared part (see ConnectionHolder.h).
#include "datastore/ConnectionHolder.h"

#include "ado/constants.h"
#include "com/error.h"
#include "host_calls.h"
#include "trim.h"

namespace benivo {

void ConnectionHolder::SwitchTo(const std::string& pathIn, const std::function<void()>& storeRest,
                                const std::function<void()>& reopen, const std::function<void()>& reread) {
  try {
    databaseId_.clear();
    std::string path = datastore::Trim(pathIn);
    if (path.empty()) {
      path_.clear();
      transactionLevel_ = 0;
      if (connection_) {
        auto c = connection_;
        connection_ = nullptr;
        c->Close();
      }
    } else if (path != path_) {
      path_ = path;
      storeRest();
      reopen();
    } else {
      reread();
    }
  } catch (...) {
    connection_ = nullptr;
    path_.clear();
    transactionLevel_ = 0;
    throw;
  }
}

void ConnectionHolder::DropQuietly() {
  if (connection_) {
    try { connection_->Close(); } catch (const com::ComError&) {}
    connection_ = nullptr;
  }
  transactionLevel_ = 0;
}

void ConnectionHolder::KeepReopening(const std::function<void()>& reopen, const com::Variant& code,
                                     const com::Variant& stop) {
  if (!connection_ || connection_->State() == ado::adStateOpen) return;
  for (int attempt = 1;; ++attempt) {
    try {
      reopen();
      if (connection_ && connection_->State() == ado::adStateOpen) return;
    } catch (const com::ComError&) {
    }
    datastore::ErrorUser(
        "<b>Database connection is unavailable</b><br><br>The connection to your database has been lost. You're "
        "advised to sign out now until the database is available again.<br><br>You will continue to get these "
        "messages until the database connection has been restored.",
        code, stop);
    // A page that handles the stop gets the message back: the attempts are bounded so that the
    // UI thread is not held in a loop of messages; the caller's statement then fails.
    if (attempt == kReopenAttempts) {
      const std::string lost =
          "The connection to your database has been lost and could not be restored. Sign out, and sign in again "
          "once the database is available.";
      // The core signs out when the page reports this error (what the host's ForceSignout does).
      constexpr std::int32_t kYesNoExclamation = 4 | 48, kYes = 6;
      if (datastore::MsgPrompt(lost + "\r\n\r\nSign out now?", kYesNoExclamation, "Database connection is unavailable") ==
          kYes)
        datastore::ErrorUser("FORCESIGNOUT");
      com::Raise(3704, "Benivo.ConnectionManager", lost);
    }
  }
}

}  // namespace benivo
