// The Jet database password, kept where every installation can find it: the file keeps a hash
// of its password (the data-access layer checks it at every open), and the password itself in
// the settings row db_reserved, sealed under the installation's pass phrase, between two
// markers "-@@-". Before a protected file is opened the program reads that row by scanning the
// file's bytes (the file cannot be opened to read it), unseals it and opens with it, so any
// installation with the same pass phrase opens a protected shared file without asking, on any
// computer and for any user.
//
// The sealed form is AES-256-GCM under a key derived from the pass phrase (crypto::
// SealWithPassphrase), written as upper-case hexadecimal pairs separated by "-". A value that
// older versions wrote (RC4 under the pass phrase) is still read. The clear password is never
// stored, logged or handed out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

namespace benivo {

class DataStoreJet;

class JetPasswordStore {
 public:
  static constexpr std::size_t kMaxLength = 20;  // characters
  static constexpr std::string_view kMarker = "-@@-";

  // The installation's database pass phrase: DatabasePassPhrase of the section [Security] of
  // <AppDir>/benivo.ini, else the value the program ships with.
  static std::string PassPhrase();

  // The sealed form of `password` under the pass phrase, in hexadecimal.
  static std::string EncryptDatabasePassword(const std::string& password);
  // The password of a sealed (or older) form; "" for a blank value. A value that cannot be
  // unsealed with this installation's pass phrase raises 0x80040E4D with a message that says so.
  static std::string DecryptDatabasePassword(const std::string& value);

  // The text between the first pair of markers in `file`'s bytes (one-byte or UTF-16 form) that
  // holds a hexadecimal value; "" when there is none. Windows of 2,048 bytes overlapping by 50.
  static std::string FindReservedValue(std::istream& file);
  // The reserved value of the file at `path` (cached per path until ClearDatabasePasswordCache);
  // a file that cannot be read raises, the cache unchanged.
  static std::string ReadDatabasePassword(const std::string& path);
  static void ClearDatabasePasswordCache();
  // The clear password kept in the file at `path`, for an open; "" when it keeps none (the file
  // is then opened without one: the program keeps no password anywhere else).
  static std::string DatabasePassword(const std::string& path);

  // Gives the open `store`'s file the password `newPw` ("" for none), from `originalPw`:
  // 3 when `newPw` is longer than 20 characters, 4 when it or `originalPw` holds anything but
  // A-Z, a-z, 0-9, 1 when `confirmedPw` differs; 6 when the file cannot be had exclusively (the
  // store connected shared again). Otherwise the reserved value and the file's password change
  // in one transaction on the exclusive connection, the store is reconnected shared, and the
  // answer is 0. A failure of either step (a wrong original) leaves both as they were, the store
  // connected shared, and is reported (code 1717) and raised.
  static std::int32_t SetDatabasePassword(DataStoreJet& store, const std::string& newPw, const std::string& confirmedPw,
                                          const std::string& originalPw);
  // db_reserved for the new password (with `swap`, the old one): the sealed value between the
  // markers, or for none the value blanked and the row deleted.
  static void WriteReservedSetting(DataStoreJet& store, const std::string& oldPw, const std::string& newPw, bool swap);
  // "ALTER Database Password new old" through the store (an empty password written ``).
  static void AlterDatabasePassword(DataStoreJet& store, const std::string& oldPw, const std::string& newPw);
};

}  // namespace benivo
