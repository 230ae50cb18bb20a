// The donations classes' calls into the host (see Host.h).
#include "ledger/Host.h"

#include <functional>
#include <utility>
#include <vector>

#include "ado/row_reader.h"
#include "com/late.h"
#include "procedures/accessors.h"
#include "procedures/common.h"

namespace donations::host {

// Reaches the host by late-bound calls that start from the application object, which is asked for
// afresh on each call. SQL runs through the host's document, while messages and rights checks go
// to its shell and security objects. Messages pass through Show, which displays them at once or,
// while an OwnTransaction is open, queues them until the outermost one ends, by commit or rollback
// alike.
com::ComPtr<com::IDispatch> App() { return benivo::RequireApplication(); }

com::Variant Document() { return com::Get(App(), "Document"); }

namespace {

// What the shell is to show once the outermost open transaction has ended (UI thread only).
struct Held {
  // Counts nested OwnTransactions that have not ended; above 0, messages wait.
  int open = 0;
  std::vector<std::function<void()>> shows;
};
Held& HeldShows() {
  static Held held;
  return held;
}

void Show(std::function<void()> show) {
  Held& held = HeldShows();
  if (held.open > 0) held.shows.push_back(std::move(show));
  else show();
}

}  // namespace

com::Variant Module(std::string_view name) { return com::Get(com::Get(App(), "Modules"), name); }

void ErrorUnexpected(const std::string& message) { ErrorUnexpected(message, com::Variant(std::int32_t{1717})); }

void ErrorUnexpected(const std::string& message, const com::Variant& code) {
  // Captures copies, since the call may run after the caller's arguments are gone.
  Show([message, code] { com::Call(com::Get(App(), "Shell"), "ErrorUnexpected", message, code); });
}

void ReportCaught(std::string_view source, std::string_view member, const com::ComError& error,
                  std::string_view separator) {
  std::string text(source);
  text.append(separator).append(member).append(separator).append(error.description());
  ErrorUnexpected(text);
}

void ErrorUser(const std::string& message, std::int32_t code, bool stop) {
  Show([message, code, stop] { com::Call(com::Get(App(), "Shell"), "ErrorUser", message, code, stop); });
}

void MsgBox(const std::string& message, const std::string& title) {
  Show([message, title] {
    if (title.empty()) com::Call(com::Get(App(), "Shell"), "MsgBox", message);
    else com::Call(com::Get(App(), "Shell"), "MsgBox", message, title);
  });
}

bool IsAllowed(std::string_view operation) {
  return com::Call(com::Get(App(), "Security"), "IsAllowed", std::string(operation)).ToBool();
}

// Inside an open OwnTransaction the refusal returns false at once, but its box appears only later.
bool CheckRight(std::string_view operation, std::string_view titleWhat, std::string_view textWhat) {
  if (IsAllowed(operation)) return true;
  MsgBox("Based on your current security settings, you are not authorized to " + std::string(textWhat) +
             ".  Contact your database administrator",
         "Not Authorized To " + std::string(titleWhat));
  return false;
}

std::int32_t CurrentUserId() {
  com::Variant user = com::Get(com::Get(App(), "Security"), "CurrentUser");
  // With no user object the id is 0, which ledger rows then store as lastActionBy.
  if (!user.IsObject() || user.IsNothing()) return 0;
  return com::Get(user, "Id").ToInt32();
}

bool IsSqlServer() { return benivo::modCommon::IsSqlServerDocument(); }

com::Variant Query(const std::string& sql) { return com::Call(Document(), "GetDataSet", sql); }

void Execute(const std::string& sql) { com::Call(Document(), "Execute", sql); }

// Call straight after the INSERT: @@IDENTITY gives the connection's latest identity value,
// whatever the table. The result may be Empty or Null.
com::Variant LastIdentity() {
  ado::RowReader rows(Query("SELECT @@IDENTITY"));
  if (rows.AtEnd()) return {};
  com::Variant v = rows.Value(0);
  rows.Close();
  return v;
}

std::string Sql(const com::Variant& value, std::int32_t kind) { return benivo::modCommon::VToSQL(value, kind); }

std::string Num(std::int64_t value) { return std::to_string(value); }

// The count rises only after the base is constructed, so a constructor that throws there leaves no
// hold behind.
OwnTransaction::OwnTransaction() : benivo::DocumentTransaction(Document()) { ++HeldShows().open; }

OwnTransaction::~OwnTransaction() {
  try {
    benivo::DocumentTransaction::Rollback();
  } catch (const com::ComError&) {
    // As the base's own end: the error already leaving is the one reported.
  }
  // Has its own try so that a failed rollback still releases the hold.
  try {
    EndHold();
  } catch (const com::ComError&) {
  }
}

void OwnTransaction::Commit() {
  benivo::DocumentTransaction::Commit();
  // Not reached if the commit throws; the destructor then ends the hold.
  EndHold();
}

void OwnTransaction::Rollback() {
  benivo::DocumentTransaction::Rollback();
  EndHold();
}

void OwnTransaction::EndHold() {
  // Lets each object lower the count once, although the destructor also calls this after Commit or
  // Rollback.
  if (!holding_) return;
  holding_ = false;
  Held& held = HeldShows();
  // With two open, the inner end takes the count from 2 to 1 and returns; the outer takes it to 0
  // and shows everything in order.
  if (--held.open > 0) return;
  // Taken out first: a box shown here may start other work with transactions of its own.
  auto shows = std::move(held.shows);
  held.shows.clear();
  for (auto& show : shows) show();
}

}  // namespace donations::host
