// The Jet database password kept in the file's reserved value (see JetPasswordStore.h).
#include "datastore/JetPasswordStore.h"

#include <algorithm>
#include <istream>
#include <optional>
#include <vector>

#include "ado/constants.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "crypto/passphrase_seal.h"
#include "crypto/rc4.h"
#include "datastore/ConnectionManagerJet.h"
#include "datastore/DataStoreJet.h"
#include "host_calls.h"
#include "procedures/accessors.h"
#include "procedures/win_functions.h"
#include "store_shared.h"
#include "trim.h"

namespace benivo {

using com::Variant;

namespace {

constexpr const char* kSource = "Benivo.DataStore";
// The pass phrase's value when the installation sets none.
constexpr const char* kShippedPassPhrase = "coffer-shieldwall";

struct PasswordCache {
  std::optional<std::string> path;
  std::string value;
};
PasswordCache& Cache() {
  static PasswordCache cache;
  return cache;
}

bool AllowedCharacters(const std::string& pw) {
  return std::all_of(pw.begin(), pw.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  });
}

std::string HexOfBytes(const std::vector<std::uint8_t>& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (std::uint8_t b : bytes) {
    if (!out.empty()) out += '-';
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

int Digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Upper-case digit pairs separated by one character ("A1-23-…"); nullopt for anything else.
std::optional<std::vector<std::uint8_t>> BytesOfHex(std::string_view hex) {
  if (hex.size() < 2 || (hex.size() + 1) % 3 != 0) return std::nullopt;
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < hex.size(); i += 3) {
    const int hi = Digit(hex[i]), lo = Digit(hex[i + 1]);
    if (hi < 0 || lo < 0 || (i + 2 < hex.size() && hex[i + 2] != '-')) return std::nullopt;
    out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
  }
  return out;
}

constexpr std::size_t kWindow = 2048, kStep = 1998;

// The text between a marker at the start of `w` and the next one, as hexadecimal text (`wide`:
// each character followed by a zero byte); `close` is where the second marker starts, or npos.
std::optional<std::string> ValueAfterMarker(std::string_view w, std::string_view marker, bool wide, std::size_t& close) {
  close = w.size() >= marker.size() && w.substr(0, marker.size()) == marker ? w.find(marker, marker.size())
                                                                          : std::string_view::npos;
  if (close == std::string_view::npos) return std::nullopt;
  std::string_view inner = w.substr(marker.size(), close - marker.size());
  std::string value;
  if (wide) {
    if (inner.size() % 2 != 0) return std::nullopt;
    for (std::size_t i = 0; i < inner.size(); i += 2) {
      if (inner[i + 1] != '\0') return std::nullopt;
      value += inner[i];
    }
  } else {
    value = std::string(inner);
  }
  if (value.empty() || !BytesOfHex(value)) return std::nullopt;
  return value;
}

// The first value between two markers, found through windows of 2,048 bytes that overlap by 50;
// `window(at)` answers the bytes of the window that starts at `at` (fewer at the end of the file).
// Each window is searched for the one-byte marker, then (from that marker on, when there was one)
// for the two-byte marker; a window read from a marker that holds no value moves the scan on to
// 1,998 bytes after that marker, or to the closing marker of a pair that is no value.
template <class Window>
std::string Scan(Window&& window, std::string_view narrow, std::string_view wide) {
  std::string held;
  auto read = [&](std::uint64_t at) {
    held = window(at);
    return std::string_view(held);
  };
  std::uint64_t at = 0;
  for (;;) {
    std::string_view w = read(at);
    if (w.size() < narrow.size()) return {};
    const bool last = w.size() < kWindow;
    std::uint64_t current = at;
    std::optional<std::uint64_t> next;
    bool marked = false;
    for (const auto& [marker, isWide] : {std::pair{narrow, false}, std::pair{wide, true}}) {
      const std::size_t found = w.find(marker);
      if (found == std::string_view::npos) continue;
      marked = true;
      current += found;
      w = read(current);
      std::size_t close = 0;
      if (auto value = ValueAfterMarker(w, marker, isWide, close)) return *value;
      if (close != std::string_view::npos) next = current + close;  // the closing marker may open the value sought
    }
    if (!marked && last) return {};  // the last window, shorter, was read whole
    at = next ? *next : current + kStep;
  }
}

void ReconnectShared(DataStoreJet& store) {
  JetPasswordStore::ClearDatabasePasswordCache();
  store.Disconnect();
  store.Connect(false);
}

}  // namespace

std::string JetPasswordStore::PassPhrase() {
  std::string folder;
  try {
    if (auto app = modQuorvane::GetApplication()) folder = com::Get(app, "AppDir").ToDisplayString();
  } catch (const com::ComError&) {
    folder.clear();  // no program folder: the shipped value
  }
  if (!folder.empty()) {
    for (const auto& line : modWinFunctions::GetIniSection(folder + "/benivo.ini", "Security")) {
      const auto equals = line.find('=');
      if (equals != std::string::npos && com::EqualsNoCase(datastore::Trim(line.substr(0, equals)), "DatabasePassPhrase")) {
        const std::string value = datastore::Trim(line.substr(equals + 1));
        if (!value.empty()) return value;
      }
    }
  }
  return kShippedPassPhrase;
}

std::string JetPasswordStore::EncryptDatabasePassword(const std::string& password) {
  return HexOfBytes(crypto::SealWithPassphrase(PassPhrase(), password));
}

std::string JetPasswordStore::DecryptDatabasePassword(const std::string& value) {
  const std::string trimmed = datastore::Trim(value);
  if (trimmed.empty()) return {};
  const auto bytes = BytesOfHex(trimmed);
  if (bytes && crypto::IsPassphraseSealed(*bytes)) {
    if (auto password = crypto::OpenWithPassphrase(PassPhrase(), *bytes)) return *password;
    throw com::ComError(ado::DB_SEC_E_AUTH_FAILED, kSource,
                        "The database password kept in this file cannot be read with this installation's pass phrase: "
                        "it was kept under another pass phrase (DatabasePassPhrase in benivo.ini), or the kept value "
                        "is damaged.");
  }
  if (!bytes)
    throw com::ComError(ado::DB_SEC_E_AUTH_FAILED, kSource, "The database password kept in this file is damaged.");
  // The form older versions wrote: RC4 under the pass phrase.
  const std::string cipher(bytes->begin(), bytes->end());
  return com::Cp1252ToUtf8(crypto::CipherWithPassphrase(com::Utf8ToCp1252(PassPhrase()), cipher));
}

namespace {

template <class Window>
std::string FindReservedValueIn(Window&& window) {
  static const std::string kWide = [] {
    std::string w;
    for (char c : JetPasswordStore::kMarker) w += {c, '\0'};
    return w;
  }();
  return Scan(window, JetPasswordStore::kMarker, kWide);
}

}  // namespace

std::string JetPasswordStore::FindReservedValue(std::istream& file) {
  std::vector<char> bytes(kWindow);
  return FindReservedValueIn([&](std::uint64_t at) {
    file.clear();
    file.seekg(static_cast<std::streamoff>(at));
    file.read(bytes.data(), static_cast<std::streamsize>(kWindow));
    return std::string(bytes.data(), static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0)));
  });
}

// The file is read through the file-system library; a file it cannot open or read is named
// with the reason ("Could not read '<path>': File not found: <path>.").
std::string JetPasswordStore::ReadDatabasePassword(const std::string& path) {
  PasswordCache& cache = Cache();
  if (cache.path && *cache.path == path) return cache.value;
  std::string value;
  try {
    files::LibraryStream file = AppFiles().OpenForReading(path);
    value = FindReservedValueIn([&](std::uint64_t at) {
      file.Seek(at);
      return file.Read(kWindow);
    });
    file.Close();
  } catch (const com::ComError& e) {
    throw com::ComError(com::E_FAIL, kSource, "Could not read '" + path + "': " + e.description() + ".");
  }
  cache.path = path;
  cache.value = value;
  return value;
}

void JetPasswordStore::ClearDatabasePasswordCache() { Cache() = PasswordCache{}; }

std::string JetPasswordStore::DatabasePassword(const std::string& path) {
  return DecryptDatabasePassword(ReadDatabasePassword(path));
}

void JetPasswordStore::WriteReservedSetting(DataStoreJet& store, const std::string& oldPw, const std::string& newPw,
                                            bool swap) {
  const std::string& password = swap ? oldPw : newPw;
  if (!password.empty()) {
    auto query = [&store](const std::string& sql, std::int32_t cursor, std::int32_t lock) {
      return store.Query(sql, cursor, lock);
    };
    datastore::WriteSetting("db_reserved",
                            Variant(std::string(kMarker) + EncryptDatabasePassword(password) + std::string(kMarker)),
                            query);
    return;
  }
  // Blanked before the row goes, so that the sealed value does not stay in the file's bytes.
  store.Execute("UPDATE INTERNAL_settings SET settingValue='' WHERE settingName = 'db_reserved'");
  store.Execute("DELETE FROM INTERNAL_settings WHERE settingName='db_reserved'");
}

void JetPasswordStore::AlterDatabasePassword(DataStoreJet& store, const std::string& oldPw, const std::string& newPw) {
  // Both passwords are letters and digits only (SetDatabasePassword checked them).
  if (!AllowedCharacters(oldPw) || !AllowedCharacters(newPw))
    com::Raise(5, kSource, "A database password holds letters and digits only.");
  if (!newPw.empty() && !oldPw.empty()) store.Execute("ALTER Database Password " + newPw + " " + oldPw + " ");
  else if (!newPw.empty()) store.Execute("ALTER Database Password " + newPw + " `` ");
  else store.Execute("ALTER Database Password `` " + oldPw);
}

std::int32_t JetPasswordStore::SetDatabasePassword(DataStoreJet& store, const std::string& newPw,
                                                   const std::string& confirmedPw, const std::string& originalPw) {
  if (com::Utf8ToUtf16(newPw).size() > kMaxLength) return 3;
  if (!AllowedCharacters(newPw) || !AllowedCharacters(originalPw)) return 4;
  if (confirmedPw != newPw) return 1;
  ClearDatabasePasswordCache();
  store.Disconnect();
  try {
    store.Connect(true);
  } catch (const com::ComError&) {
    store.Connect(false);
    return 6;
  }
  ConnectionManagerJet& manager = *store.Manager();
  // The reserved value and the file's password in one transaction: a failure of either (a
  // wrong original), or a stop between them, leaves both as they were.
  const bool began = manager.BeginTrans() > 0;
  try {
    WriteReservedSetting(store, originalPw, newPw, false);
    AlterDatabasePassword(store, originalPw, newPw);
    if (began) manager.CommitTrans();
  } catch (const com::ComError& e) {
    if (began) {
      try {
        manager.RollbackTrans();
      } catch (const com::ComError&) {
      }
    }
    ReconnectShared(store);
    datastore::Fail(e.description());
  }
  ReconnectShared(store);
  return 0;
}

}  // namespace benivo
