// The session and preference stores of the host double.
#include "host/Stores.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "com/safearray.h"

namespace hostdouble {

// Backs the session, identity and preference objects that callers reach by name, with one member
// table per class, built on first use and shared by its instances. Preference values live in a map
// in memory, while blobs are files in the folder of whichever identity is current at the time of
// the call. Changing the current identity therefore changes which blobs are found, but not which
// values. A session read of an unknown name gives Empty and ignores the default passed in.
com::Variant Session::GetValue(const std::string& name, const com::Variant&) const {
  auto it = values.find(name);
  return it == values.end() ? com::Variant() : it->second;
}

const com::DispatchTable& Session::Table() const {
  // DISPID_VALUE makes Value the default member, so a late-bound caller may leave its name out.
  static const auto table = com::DispatchTable::Build<Session>("QuorvaneSession")
                                .Property("Value", &Session::GetValue, &Session::PutValue, com::DISPID_VALUE)
                                .Done();
  return table;
}

com::Variant Preferences::GetValue(const std::string& category, const std::string& name,
                                   const com::Variant& defaultValue) const {
  // Reads and writes must lower-case both parts alike, or a value put as "provider"/"theme" would
  // not be found as "Provider"/"Theme".
  auto it = values.find({com::ToLower(category), com::ToLower(name)});
  if (it != values.end()) return it->second;
  // An omitted default arrives as the Missing marker, which is turned into Empty so that it never
  // reaches the caller as a value.
  return defaultValue.IsMissing() ? com::Variant() : defaultValue;
}

void Preferences::PutValue(const std::string& category, const std::string& name, const com::Variant& value) {
  values[{com::ToLower(category), com::ToLower(name)}] = value;
}

namespace {
std::filesystem::path BlobFile(const Identity& identity, const std::string& category, const std::string& name) {
  // Category "ui" and name "grid" give "ui-grid.dat". Case is kept here, unlike in the value keys.
  return std::filesystem::path(identity.path) / (category + "-" + name + ".dat");
}
}  // namespace

com::Variant Preferences::Blob(const std::string& category, const std::string& name) const {
  // Binary mode keeps the bytes as they are on disk. An identity must be current, since the
  // pointer is dereferenced unchecked.
  std::ifstream in(BlobFile(*identities->current, category, name), std::ios::binary);
  // A file that can't be opened answers Empty, whereas an existing file of no bytes goes on to
  // give an array of length zero.
  if (!in) return {};
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return com::Variant(
      com::SafeArray::FromBytes(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
}

void Preferences::DeleteBlob(const std::string& category, const std::string& name) {
  // The error_code overload reports instead of throwing, so deleting a blob that doesn't exist
  // does nothing.
  std::error_code ec;
  std::filesystem::remove(BlobFile(*identities->current, category, name), ec);
}

const com::DispatchTable& Identity::Table() const {
  static const auto table = com::DispatchTable::Build<Identity>("QuorvaneIdentity")
                                .Property("Name", &Identity::Name, &Identity::SetName)
                                .Get("Id", &Identity::Id)
                                .Get("Path", &Identity::Path)
                                .Done();
  return table;
}

const com::DispatchTable& Identities::Table() const {
  static const auto table =
      com::DispatchTable::Build<Identities>("QuorvaneIdentities").Get("Current", &Identities::Current).Done();
  return table;
}

const com::DispatchTable& Preferences::Table() const {
  static const auto table = com::DispatchTable::Build<Preferences>("QuorvanePreferences")
                                .Property("Value", &Preferences::GetValue, &Preferences::PutValue)
                                .Get("Identities", &Preferences::GetIdentities)
                                .Get("Blob", &Preferences::Blob)
                                .Method("DeleteBlob", &Preferences::DeleteBlob)
                                .Done();
  return table;
}

}  // namespace hostdouble
