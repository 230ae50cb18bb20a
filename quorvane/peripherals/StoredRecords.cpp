// Blob access over the preferences object and the record field codecs.
#include "peripherals/StoredRecords.h"

#include <cstring>

#include "state/HostState.h"
#include "model/Preferences.h"
#include "com/error.h"
#include "com/safearray.h"
#include "com/strings.h"
#include "com/variant.h"

namespace quorvane::records {
namespace {

// Keeps byte strings under a category and name in the host's preferences object, and packs texts
// and numbers at fixed offsets of such strings. The blob calls look the object up anew through
// Store, answer E_UNEXPECTED when it is absent or of another type, and make their store call
// inside Guarded. The Put and Get functions share no state: a Put writes into a record the caller
// has already sized, and the Get with the same offset reads it back.
Preferences* Store() { return dynamic_cast<Preferences*>(Host().preferences.get()); }

// Turns a thrown ComError into its HRESULT; other exceptions pass through.
template <class F>
com::HRESULT Guarded(F&& f) {
  try {
    return f();
  } catch (const com::ComError& e) {
    return e.hr();
  }
}

}  // namespace

com::HRESULT ReadBlob(const std::string& category, const std::string& name, std::optional<std::string>& bytes) {
  bytes.reset();
  Preferences* store = Store();
  if (!store) return com::E_UNEXPECTED;
  return Guarded([&] {
    auto value = store->Blob(category, name);
    if (com::Failed(value.hr)) return value.hr;
    const com::Variant& v = value.value.Deref();
    if (v.IsEmpty()) return com::S_OK;
    if (const com::SafeArray* array = v.RawArray()) {
      const auto& raw = array->bytes();
      // An empty array still yields an engaged, zero-length string, distinct from the nullopt left
      // for an empty value.
      bytes.emplace(reinterpret_cast<const char*>(raw.data()), raw.size());
    } else if (v.IsString()) {
      bytes = v.RawString();
    } else {
      return com::DISP_E_TYPEMISMATCH;
    }
    return com::S_OK;
  });
}

com::HRESULT WriteBlob(const std::string& category, const std::string& name, std::string_view bytes) {
  Preferences* store = Store();
  if (!store) return com::E_UNEXPECTED;
  return Guarded([&] {
    com::Variant value(com::SafeArray::FromBytes(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
    return store->LetBlob(category, name, value).hr;
  });
}

com::HRESULT DeleteBlob(const std::string& category, const std::string& name) {
  Preferences* store = Store();
  if (!store) return com::E_UNEXPECTED;
  return Guarded([&] { return store->DeleteBlob(category, name).hr; });
}

void PutText(std::string& record, std::size_t offset, std::string_view text, std::size_t units) {
  std::string wide = com::Utf8ToUtf16LeBytes(text);
  // With 4 units, "ab" becomes 61 00 62 00 and four NUL bytes, so leftovers of a longer text are
  // overwritten.
  wide.resize(units * 2, '\0');
  record.replace(offset, units * 2, wide);
}

std::string GetText(std::string_view record, std::size_t offset, std::size_t units) {
  if (offset >= record.size()) return {};
  std::string_view field = record.substr(offset, units * 2);
  // Steps by whole units, because a letter such as 61 00 has a zero byte of its own.
  std::size_t end = 0;
  while (end + 1 < field.size() && (field[end] != '\0' || field[end + 1] != '\0')) end += 2;
  return com::Utf16LeBytesToUtf8(field.substr(0, end));
}

void PutInt32(std::string& record, std::size_t offset, std::int32_t value) {
  auto u = static_cast<std::uint32_t>(value);
  // The four bytes at `offset` must exist already. -2 is stored as FE FF FF FF whatever the host's
  // byte order.
  for (int i = 0; i < 4; ++i) record[offset + i] = static_cast<char>((u >> (8 * i)) & 0xFF);
}

std::int32_t GetInt32(std::string_view record, std::size_t offset) {
  std::uint32_t u = 0;
  // Without the unsigned char step, a byte of 0x80 or more could sign-extend over the higher
  // bytes.
  for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(static_cast<unsigned char>(record[offset + i])) << (8 * i);
  return static_cast<std::int32_t>(u);
}

void PutDouble(std::string& record, std::size_t offset, double value) {
  std::uint64_t u;
  std::memcpy(&u, &value, sizeof u);
  for (int i = 0; i < 8; ++i) record[offset + i] = static_cast<char>((u >> (8 * i)) & 0xFF);
}

double GetDouble(std::string_view record, std::size_t offset) {
  std::uint64_t u = 0;
  for (int i = 0; i < 8; ++i) u |= static_cast<std::uint64_t>(static_cast<unsigned char>(record[offset + i])) << (8 * i);
  double value;
  std::memcpy(&value, &u, sizeof value);
  return value;
}

}  // namespace quorvane::records
