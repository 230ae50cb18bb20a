// The default setting provider: loading an identity's settings file, the in-memory map, the
// flush that writes changes and removals back one section at a time, and blob files.
#include "model/DefaultSettingProvider.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "com/convert.h"
#include "com/error.h"
#include "com/safearray.h"
#include "win/path.h"
#include "win/profile.h"

namespace quorvane {
namespace {

// Keeps one identity's settings as text in memory and its blobs as files in the same folder. Load
// must come first: it sets the folder and the ini path that the other calls build on, and fills
// settings_. Reads and writes of settings then touch memory alone, with removals noted in
// deleted_, until FlushSettings merges both into the file. Blob calls bypass that memory and go to
// disk at once, under the name BlobPath builds.
constexpr const char* kNotAString = "Value must be able to be converted to a string type.";
// Limits the list of section names and, separately, the lines of one section during Load; what
// lies beyond it does not reach settings_.
constexpr std::uint32_t kLoadBuffer = 10'000;
// A flush reads the whole section so that lines beyond the load buffer survive it.
constexpr std::uint32_t kFlushBuffer = 1u << 24;

// Cuts a NUL-separated list into its strings and drops empty ones: "a=1\0\0b=2\0" gives "a=1" and
// "b=2". A last string without a closing NUL is still taken.
std::vector<std::string> SplitNul(const std::string& list) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < list.size()) {
    std::size_t end = list.find('\0', start);
    if (end == std::string::npos) end = list.size();
    if (end > start) out.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// Splits at the first '=' so that a value may hold more of them: "a=b=c" gives "a" and "b=c". A
// line without '=' becomes a name with an empty value.
std::pair<std::string, std::string> SplitLine(const std::string& line) {
  std::size_t eq = line.find('=');
  if (eq == std::string::npos) return {line, {}};
  return {line.substr(0, eq), line.substr(eq + 1)};
}

// This section holds the identity's own name, which Identity::SetName writes straight to the file.
// A flush leaves it out, or an old copy in settings_ could overwrite a newer name.
bool IsIdentitySection(std::string_view category) { return com::EqualsNoCase(category, "identity"); }

}  // namespace

// Orders by category, then by name, both without regard to case. This must agree with the
// NoCaseLess maps: a removal noted as "View"/"Zoom" has to be found when "view"/"zoom" is written
// again.
bool DefaultSettingProvider::KeyLess::operator()(const Key& a, const Key& b) const {
  int c = com::CompareNoCase(a.first, b.first);
  return c != 0 ? c < 0 : com::CompareNoCase(a.second, b.second) < 0;
}

const com::DispatchTable& DefaultSettingProvider::Table() const {
  static const auto table = com::DispatchTable::Build<DefaultSettingProvider>("QuorvaneSettingProvider").Done();
  return table;
}

com::HRESULT DefaultSettingProvider::QueryExtra(const com::IID& iid, void** out) {
  QUORVANE_ANSWER_INTERFACE(IQuorvaneSettingProvider, iid, out)
  return com::E_NOINTERFACE;
}

com::HRESULT DefaultSettingProvider::Fail(const std::string& text) const {
  com::SetErrorInfo({com::DISP_E_EXCEPTION, std::string(ErrorSource()), text});
  return com::DISP_E_EXCEPTION;
}

// Points the provider at a folder and drops everything held for the previous one, including
// changes not yet flushed. A missing file is no error: the paths stay set, so settings can be
// written and flushed to a new file.
com::HRESULT DefaultSettingProvider::Load(const std::string& folder, bool& exists) {
  folder_ = folder;
  iniPath_ = folder + "/identity.ini";
  exists = true;
  settings_.clear();
  deleted_.clear();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(win::NativePath(iniPath_), ec)) {
    exists = exists_ = false;
    return com::S_OK;
  }
  exists_ = true;
  for (const std::string& section : SplitNul(win::GetPrivateProfileSectionNames(kLoadBuffer, iniPath_))) {
    std::vector<std::string> lines = SplitNul(win::GetPrivateProfileSection(section, kLoadBuffer, iniPath_));
    // A section without lines gets no entry; reading from it answers Empty just the same.
    if (lines.empty()) continue;
    Names names;
    for (const std::string& line : lines) names.emplace(SplitLine(line));  // the first value wins
    settings_.emplace(section, std::move(names));
  }
  return com::S_OK;
}

// A category or name that is not there gives an Empty value with S_OK, so a caller tells "not set"
// by the value and not by the status.
com::HRESULT DefaultSettingProvider::ReadSetting(const std::string& category, const std::string& name,
                                                 com::Variant& value) {
  value = com::Variant();
  auto c = settings_.find(category);
  if (c == settings_.end()) return com::S_OK;
  auto n = c->second.find(name);
  if (n != c->second.end()) value = com::Variant(n->second);
  return com::S_OK;
}

// Changes memory only. An Empty value removes the setting, and anything else is stored as its
// string form.
com::HRESULT DefaultSettingProvider::WriteSetting(const std::string& category, const std::string& name,
                                                  const com::Variant& value) {
  const com::Variant& v = value.Deref();
  if (v.IsEmpty()) {
    auto c = settings_.find(category);
    // Only a name that memory really held is noted, so removing an unknown setting leaves nothing
    // for the flush to do.
    if (c != settings_.end() && c->second.erase(name) > 0) deleted_.insert({category, name});
    return com::S_OK;
  }
  com::Variant text;
  // The conversion comes before the map is touched, so a value that cannot become text leaves the
  // old setting in place.
  if (com::Failed(com::VariantChangeType(text, v, com::VT_BSTR))) return Fail(kNotAString);
  settings_[category][name] = text.RawString();
  // A name written again must leave deleted_, or the flush would add its new value to the lines
  // and then drop it as removed.
  deleted_.erase({category, name});
  return com::S_OK;
}

// Merges each section with what the file holds now. With a=1 and b=2 in the file, b=3 and c=4 in
// memory and a removed, the lines become a=1, b=3, c=4, and "b=3" and "c=4" are written. Names
// memory does not know keep their values and their places.
com::HRESULT DefaultSettingProvider::FlushSettings() {
  if (iniPath_.empty()) return Fail("Ini file has not been specified yet");
  // Every section that changed: its lines in the file, updated from memory, written at once.
  std::map<std::string, std::vector<Key>, com::NoCaseLess> removals;
  for (const Key& key : deleted_) removals[key.first].push_back(key);
  std::set<std::string, com::NoCaseLess> sections;
  for (const auto& [category, names] : settings_) sections.insert(category);
  for (const auto& [category, keys] : removals) sections.insert(category);

  for (const std::string& category : sections) {
    if (IsIdentitySection(category)) continue;
    std::vector<std::pair<std::string, std::string>> lines;
    // Maps a name to its index in lines, so a changed value replaces the old one in place and a
    // new name goes to the end.
    std::map<std::string, std::size_t, com::NoCaseLess> at;
    for (const std::string& line : SplitNul(win::GetPrivateProfileSection(category, kFlushBuffer, iniPath_))) {
      auto entry = SplitLine(line);
      // Of repeated names the first is kept, the same choice Load makes.
      if (at.emplace(entry.first, lines.size()).second) lines.push_back(std::move(entry));
    }
    if (auto c = settings_.find(category); c != settings_.end()) {
      for (const auto& [name, value] : c->second) {
        auto [it, added] = at.emplace(name, lines.size());
        if (added) lines.emplace_back(name, value);
        else lines[it->second].second = value;
      }
    }
    std::set<std::string, com::NoCaseLess> gone;
    if (auto r = removals.find(category); r != removals.end())
      for (const Key& key : r->second) gone.insert(key.second);
    std::string text;
    for (const auto& [name, value] : lines) {
      if (gone.count(name)) continue;
      text += name + "=" + value;
      text.push_back('\0');
    }
    // With no line left, body stays nullopt, which is not the same as passing an empty string.
    std::optional<std::string_view> body;
    if (!text.empty()) body = text;
    // Returning here keeps deleted_ as it is, so the next flush still knows the removals. Sections
    // already written are simply merged again.
    if (!win::WritePrivateProfileSection(category, body, iniPath_)) return com::E_FAIL;
  }
  deleted_.clear();
  return com::S_OK;
}

com::HRESULT DefaultSettingProvider::Exist(bool& exists) {
  exists = exists_;
  return com::S_OK;
}

// Builds folder/category-name.dat, so "mail" and "inbox" give "mail-inbox.dat". Without a folder
// it returns E_UNEXPECTED; a slash, a backslash or a NUL in either part returns DISP_E_EXCEPTION
// with a text.
com::HRESULT DefaultSettingProvider::BlobPath(const std::string& category, const std::string& name,
                                              std::string& path) const {
  if (folder_.empty()) return com::E_UNEXPECTED;
  for (const std::string* part : {&category, &name})
    if (part->find_first_of(std::string_view("/\\\0", 3)) != std::string::npos)
      return Fail("A blob's category and name must not contain path separators.");
  path = folder_ + "/" + category + "-" + name + ".dat";
  return com::S_OK;
}

// A missing file and an empty one both give an Empty value with S_OK.
com::HRESULT DefaultSettingProvider::ReadBlob(const std::string& category, const std::string& name,
                                              com::Variant& value) {
  value = com::Variant();
  std::string path;
  if (com::HRESULT hr = BlobPath(category, name, path); com::Failed(hr)) return hr;
  std::ifstream in(win::NativePath(path), std::ios::binary);
  if (!in) return com::S_OK;
  // The extra parentheses around the first argument keep this from being read as a function
  // declaration.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return com::E_UNEXPECTED;
  // A byte array carries the file's bytes exactly; the runtime's strings are text and would
  // not (it turns into a string by the language's byte-array rule where one is wanted).
  if (!bytes.empty())
    value = com::Variant(com::SafeArray::FromBytes(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
  return com::S_OK;
}

com::HRESULT DefaultSettingProvider::WriteBlob(const std::string& category, const std::string& name,
                                               const com::Variant& value) {
  std::string path;
  if (com::HRESULT hr = BlobPath(category, name, path); com::Failed(hr)) return hr;
  com::Variant array;
  if (com::HRESULT hr = com::VariantChangeType(array, value.Deref(), com::VT_ARRAY | com::VT_UI1); com::Failed(hr))
    return hr;
  const com::SafeArray* bytes = array.RawArray();
  // An upper bound below zero means an array without elements. The blob is then deleted instead of
  // kept as an empty file, and ReadBlob would answer Empty for either.
  if (!bytes || bytes->UBound(1) < 0) return DeleteBlob(category, name);
  const auto& raw = bytes->bytes();
  std::string_view data(reinterpret_cast<const char*>(raw.data()), raw.size());
  return win::ReplaceFileContents(win::NativePath(path), data) ? com::S_OK : com::E_UNEXPECTED;
}

com::HRESULT DefaultSettingProvider::DeleteBlob(const std::string& category, const std::string& name) {
  std::string path;
  if (com::HRESULT hr = BlobPath(category, name, path); com::Failed(hr)) return hr;
  std::error_code ec;
  // The error_code form does not throw, and its result is not passed on, so deleting a blob that
  // does not exist succeeds.
  std::filesystem::remove(win::NativePath(path), ec);
  return com::S_OK;
}

}  // namespace quorvane
