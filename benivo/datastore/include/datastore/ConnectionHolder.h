// The part of a connection manager that both engines share: the one ADO connection of a
// document with its target, the database's id read at the last open and the transaction level;
// switching the target (an empty one closes), and reopening a connection that was lost.
// ConnectionManagerJet and ConnectionManagerSQL add how a connection is made and opened.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ado/connection.h"
#include "com/variant.h"

namespace benivo {

class ConnectionHolder {
 public:
  // How many times a lost connection is tried again before the statement that needed it fails.
  static constexpr int kReopenAttempts = 3;
  // The held connection, or null.
  com::ComPtr<ado::Connection> GetConnection() const { return connection_; }
  // True while a connection object is held, whatever its state.
  bool IsConnected() const { return connection_ != nullptr; }
  std::string GetDatabaseId() const { return databaseId_; }
  std::int32_t TransactionLevel() const { return transactionLevel_; }

 protected:
  ~ConnectionHolder() = default;

  // An empty `path` closes and forgets the connection (a connection already closed raises); a
  // new one is stored, `storeRest` keeps the rest of the target and `reopen` opens it; the same
  // one only runs `reread`. On any error the holder is left idle and the error goes on.
  void SwitchTo(const std::string& path, const std::function<void()>& storeRest, const std::function<void()>& reopen,
                const std::function<void()>& reread);
  // Closes the held connection, ignoring errors, and forgets it.
  void DropQuietly();
  // Runs `reopen` until the connection is open again, reporting each failed attempt through
  // Shell.ErrorUser with `code` and `stop`; an error the report raises ends the loop, and so
  // does the last of kReopenAttempts failed attempts, with an error of its own.
  void KeepReopening(const std::function<void()>& reopen, const com::Variant& code, const com::Variant& stop);

  com::ComPtr<ado::Connection> connection_;
  std::string path_;
  std::string databaseId_;
  std::int32_t transactionLevel_ = 0;
};

}  // namespace benivo
