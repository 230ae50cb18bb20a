// The library's state, kept once for each thread that uses it: the enumeration set and the
// session (processor, ticket, versions, edition, data-extensions owner, debug log). The start-up
// routine fills the set before the thread's first library object; tests reset the state.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "com/object.h"
#include "tandrel/Enumerations.h"
#include "tandrel/LogFile.h"

namespace tandrel {

namespace exportdb {
struct ModuleState;
}

struct SessionState {
  com::ComPtr<com::IDispatch> processor;  // the request processor; null before a connect
  std::string ticket;
  std::string qbxmlVersion;            // "6.0", "CA3.0"; empty before a connect
  std::int64_t versionNumber = 0;      // ten-thousandths: 6.0 is 60000
  bool isUSProduct = true;
  std::string dataExtensionsGUID;
  std::string debugLogPath;            // empty: no log
  com::ComPtr<com::IDispatch> company;  // the company object after a company query
  bool subscriptionsOnly = false;      // connected for subscriptions, no session begun
  bool isUK = false, isAustralian = false;
  std::string appID, appName;
  bool openedByConnect = false;
  bool personalDataAllowed = false;    // from the company preferences; false until read
  // Settings the start-up routine gives their start values on every run.
  bool errorMode = true;               // a commit with errors raises
  bool dbUseTxns = true;               // the database export wraps its writes in a transaction
  bool databaseRecursiveUpdates = false;
  // The database export's settings, which the export reads.
  bool dbLogDetail = false, dbExcludeJobs = false, isRemote = false;
  std::int32_t databaseMode = 0;
  std::string adoConnStr;
  com::ComPtr<com::IDispatch> adoConnection;  // the caller's own export connection ("ADOCON")
  std::string companyPath;                    // the open company file, for the export's history
  // The export's progress: current record, total, and a cancel flag the handler may set.
  std::function<void(std::int32_t, std::int32_t, bool&)> recordProcessed;
  std::string eventGUID;  // the event subscriber's GUID
  // The second connection the automatic numbering of invoices and sales orders sends through,
  // on the session's company file; null until an option opens it.
  com::ComPtr<com::IDispatch> alternateProcessor;
  std::string alternateTicket;
};

struct LibraryState {
  // The global connection goes first: ending it ends its session, which reads this state.
  ~LibraryState() { globalConnection = nullptr; }

  com::ComPtr<Enumerations> enumerations = com::MakeObject<Enumerations>();
  SessionState session;
  std::int32_t pendingKeys = 0;                  // the last temporary key handed out
  std::int32_t pendingTxnCounter = 0;            // the last transaction pending key's number
  com::ComPtr<com::IDispatch> globalConnection;  // TandrelGlobals' connection, made on first use
  com::ComPtr<LogFile> dbLog;                    // the database export's log, made at start-up
  std::shared_ptr<exportdb::ModuleState> exportState;  // the export's module state, made on first use
};

// This thread's state; built (enumerations filled) on first use.
LibraryState& State();
// The enumeration of type `type` (empty until the start-up routine ran).
QCEnum& Enum(int type);
// The session's version as a whole-number comparison helper: true when at least `minimum`
// (in ten-thousandths).
inline bool VersionAtLeast(std::int64_t minimum) { return State().session.versionNumber >= minimum; }

// The start-up routine: gives the session settings their start values, then fills the set once
// per thread (a later call changes nothing else).
void BuildEnumerations();
// Drops this thread's state (tests only): the next use starts afresh.
void ResetLibraryState();

}  // namespace tandrel
