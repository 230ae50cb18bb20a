// The security helper's share of a Jet file's database password, as little as the data store
// needs. The file keeps only a hash of its password, so the password cannot be read back from
// it: the one the program needs to reopen a protected file is remembered here instead, in the
// current identity's preferences (per user, kept across runs), protected with the user's own
// key (crypto::SecretProtector) and filed under the database's identity (db_guid), with the
// file's path pointing at that identity. SetDatabasePassword writes it when a password is set
// or changed and removes it when one is cleared; ConnectionManagerJet's second open attempt
// reads it. The clear password is never stored, logged or handed out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace benivo {

class DataStoreJet;

class JetPasswordStore {
 public:
  static constexpr std::size_t kMaxLength = 20;  // characters

  // The remembered password of the file at `path`, in its protected form; "" when none is.
  static std::string ReadDatabasePassword(const std::string& path);
  // The clear password of a protected form; "" for "" and for a form this user's key cannot
  // open. A key file that is refused (readable by others, another user's) raises.
  static std::string DecryptDatabasePassword(const std::string& protectedText);
  // Both: the clear password remembered for the file at `path`, for an open; "" when none is.
  static std::string DatabasePassword(const std::string& path);

  // Gives the open `store`'s file the password `newPw` ("" for none), from `originalPw`:
  // 3 when `newPw` is longer than 20 characters, 4 when it holds anything but A-Z, a-z, 0-9,
  // 1 when `confirmedPw` differs; 6 when the file cannot be had exclusively (another user has
  // it open), with nothing changed and the store connected shared again; otherwise the file's
  // password is changed, remembered or forgotten, db_reserved is kept present while there is
  // one, the store is reconnected shared, and the answer is 0. A wrong `originalPw` fails with
  // the database's error (0x80040E4D) after the store is reconnected; a failure of the
  // db_reserved step is reported (code 1717) and fails the call, the password changed.
  static std::int32_t SetDatabasePassword(DataStoreJet& store, const std::string& newPw, const std::string& confirmedPw,
                                          const std::string& originalPw);

  // The clear password being set for the file at `path` while its change is under way ("" when
  // none is): the opener's last try, so that a program stopped between changing the file and
  // remembering the change still opens it.
  static std::string PendingDatabasePassword(const std::string& path);
  static void RememberPending(const std::string& databaseId, const std::string& path, const std::string& protectedText);

  // Files `protectedText` for database `databaseId` at `path`; "" forgets both entries.
  static void Remember(const std::string& databaseId, const std::string& path, const std::string& protectedText);
};

}  // namespace benivo
