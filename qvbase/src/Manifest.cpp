// Reading the update manifest, and the checks of what it offers.
#include "qvbase/Manifest.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "com/error.h"
#include "com/strings.h"
#include "crypto/hash.h"
#include "files/path.h"
#include "quorvane/interfaces.h"
#include "xml/document.h"
#include "xml/node.h"
#include "xml/node_list.h"

namespace qvbase {
namespace {

std::optional<std::int64_t> WholeNumber(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  std::string t = *text;
  const auto first = t.find_first_not_of(" \t\r\n");
  t = first == std::string::npos ? std::string() : t.substr(first, t.find_last_not_of(" \t\r\n") - first + 1);
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (ec != std::errc() || end != t.data() + t.size() || t.empty()) return std::nullopt;
  return value;
}

bool IsTrue(const std::optional<std::string>& text) { return text && com::EqualsNoCase(*text, "true"); }

std::vector<ManifestSet> ReadSets(const com::ComPtr<xml::Node>& root, const std::string& kind, bool& anyChild) {
  std::vector<ManifestSet> sets;
  anyChild = root->SelectNodes("/manifest/updates/" + kind + "/*")->length() > 0;
  for (const auto& node : root->SelectNodes("/manifest/updates/" + kind + "/set")->Nodes()) {
    ManifestSet set;
    set.id = node->Attribute("id").value_or("");
    set.base = node->Attribute("base").value_or("");
    set.version = WholeNumber(node->Attribute("version")).value_or(0);
    if (auto access = node->Attribute("access"))
      set.access = static_cast<std::int32_t>(WholeNumber(access).value_or(0));
    for (const auto& e : node->SelectNodes("entry")->Nodes()) {
      ManifestEntry entry;
      entry.remote = e->Attribute("remote").value_or("");
      entry.local = e->Attribute("local").value_or("");
      entry.sha256 = e->Attribute("sha256").value_or("");
      entry.bytes = WholeNumber(e->Attribute("bytes")).value_or(0);
      entry.script = IsTrue(e->Attribute("script"));
      entry.exec = IsTrue(e->Attribute("exec"));
      set.entries.push_back(std::move(entry));
    }
    sets.push_back(std::move(set));
  }
  return sets;
}

}  // namespace

std::string ManifestEntry::Address(const std::string& base) const {
  if (remote.size() >= 4 && com::EqualsNoCase(remote.substr(0, 4), "http")) return remote;
  return base + "/" + remote;
}

std::optional<Manifest> Manifest::Parse(const std::string& text, std::string* reason) {
  auto document = com::MakeObject<xml::Document>();
  if (!document->LoadXml(text)) {
    if (reason) *reason = document->LastError().Reason();
    return std::nullopt;
  }
  Manifest manifest;
  com::ComPtr<xml::Node> root = document->documentElement();
  if (!root) return manifest;
  if (auto updates = root->SelectSingleNode("/manifest/updates")) {
    manifest.hasUpdates = true;
    manifest.info = updates->Attribute("info");
  }
  bool ignored = false;
  manifest.content = ReadSets(root, "content", ignored);
  manifest.patch = ReadSets(root, "patch", manifest.hasPatchChildren);
  manifest.upgrade = ReadSets(root, "upgrade", manifest.hasUpgradeChildren);
  return manifest;
}

const std::vector<ManifestSet>& Manifest::Sets(const std::string& kind) const {
  const std::string k = com::ToLower(kind);
  if (k == "patch") return patch;
  if (k == "upgrade") return upgrade;
  return content;
}

bool HasPatches(const std::string& manifest) {
  auto m = Manifest::Parse(manifest);
  return m && m->hasPatchChildren;
}

bool HasUpgrades(const std::string& manifest) {
  auto m = Manifest::Parse(manifest);
  return m && m->hasUpgradeChildren;
}

std::int32_t UpdatesAccessRights(const std::string& manifest) {
  if (manifest.empty()) return 0;
  auto m = Manifest::Parse(manifest);
  if (!m) return 0;
  std::int32_t rights = 0;
  for (const auto* sets : {&m->patch, &m->upgrade})
    for (const auto& set : *sets) rights |= set.access.value_or(0);
  return rights;
}

std::int32_t GetDownloadSize(const std::string& manifest, const std::string& kind) {
  auto m = Manifest::Parse(manifest);
  if (!m) return 0;
  std::int64_t total = 0;
  for (const auto& set : m->Sets(kind))
    for (const auto& entry : set.entries) {
      total += entry.bytes;
      if (entry.bytes > INT32_MAX || total > INT32_MAX) com::Raise(6, "QVBASE_1_12.UpdateServices", "Overflow");
    }
  return static_cast<std::int32_t>(total);
}

bool HasInstallRights(std::int32_t user, std::int32_t needed) {
  using namespace quorvane;
  if (user & accessAdmin) return true;
  if (needed & accessAdmin) return false;
  if (needed & accessElevated) return (user & accessElevated) != 0;
  if ((needed & accessFile) && !(user & accessFile)) return false;
  if ((needed & accessRegistry) && !(user & accessRegistry)) return false;
  return true;
}

std::optional<std::string> NextPatchVersion(const std::string& version) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const auto dot = version.find('.', start);
    parts.push_back(version.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  if (parts.size() < 4) return std::nullopt;
  auto fourth = WholeNumber(parts[3]);
  if (!fourth || *fourth < 0) return std::nullopt;
  std::string next = std::to_string(*fourth + 1);
  if (next.size() == 1) next = "0" + next;
  parts[3] = next;
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? "." : "") + parts[i];
  return out;
}

std::optional<std::string> ContainedTarget(const std::string& appDir, const std::string& local, std::string* why) {
  auto refuse = [&](const char* reason) -> std::optional<std::string> {
    if (why) *why = reason;
    return std::nullopt;
  };
  if (local.empty()) return refuse("it names no file");
  if (files::IsSeparator(local[0]) || (local.size() > 1 && local[1] == ':')) return refuse("its path is absolute");
  const std::filesystem::path relative = files::NativePath(local);
  for (const auto& part : relative)
    if (part == "..") return refuse("its path leaves the application folder");
  std::error_code ec;
  const std::filesystem::path root = std::filesystem::weakly_canonical(files::NativePath(appDir), ec);
  if (ec) return refuse("the application folder cannot be read");
  const std::filesystem::path target = root / relative;
  if (std::filesystem::is_symlink(std::filesystem::symlink_status(target, ec))) return refuse("its target is a link");
  // A linked folder on the way may lead elsewhere: the resolved parent must stay inside.
  const std::filesystem::path parent = std::filesystem::weakly_canonical(target.parent_path(), ec);
  if (ec) return refuse("its folder cannot be read");
  auto [r, p] = std::mismatch(root.begin(), root.end(), parent.begin(), parent.end());
  if (r != root.end()) return refuse("its folder lies outside the application folder");
  return target.string();
}

bool DigestMatches(const std::string& file, const std::string& sha256) {
  if (sha256.size() != 64) return false;
  try {
    return com::EqualsNoCase(crypto::LowerHex(crypto::Sha256OfFile(files::NativePath(file).string())), sha256);
  } catch (const com::ComError&) {
    return false;
  }
}

}  // namespace qvbase
