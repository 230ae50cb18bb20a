// The update manifest as the update module reads it: <manifest><updates info> with its
// <content>, <patch> and <upgrade> sets of entries; the rights and sizes the wizard asks
// for; the application version after a patch; and the check every downloaded entry passes
// before anything of its set is installed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qvbase {

struct ManifestEntry {
  std::string remote, local, sha256;
  std::int64_t bytes = 0;  // missing or not a whole number: 0
  bool script = false, exec = false;
  // The address to fetch: remote itself when it begins with "http", else base + "/" + remote.
  std::string Address(const std::string& base) const;
};

struct ManifestSet {
  std::string id, base;
  std::int64_t version = 0;  // content sets; missing: 0
  std::optional<std::int32_t> access;
  std::vector<ManifestEntry> entries;
};

struct Manifest {
  bool hasUpdates = false;          // the document has /manifest/updates
  std::optional<std::string> info;  // its info attribute, when it has one
  std::vector<ManifestSet> content, patch, upgrade;
  bool hasPatchChildren = false, hasUpgradeChildren = false;

  // Nothing when the text does not parse; the reason then goes to `reason`.
  static std::optional<Manifest> Parse(const std::string& text, std::string* reason = nullptr);
  const std::vector<ManifestSet>& Sets(const std::string& kind) const;
};

bool HasPatches(const std::string& manifest);
bool HasUpgrades(const std::string& manifest);
// The rights the offered patches and upgrades need, or-ed; 0 for no or an unreadable manifest.
std::int32_t UpdatesAccessRights(const std::string& manifest);
// The bytes of every entry of the kind's sets ("patch", "upgrade"); 0 when it does not parse.
// A total past 32 bits raises Overflow (6).
std::int32_t GetDownloadSize(const std::string& manifest, const std::string& kind);
// Whether a user with `userRights` may install updates that need `needed`.
bool HasInstallRights(std::int32_t userRights, std::int32_t needed);

// The version after one installed patch: the fourth part plus one, written with two digits
// at least. Nothing for a version of fewer than four parts or whose fourth is no number.
std::optional<std::string> NextPatchVersion(const std::string& version);

// The target of an entry in the application folder, or nothing (with the reason) when
// `local` is empty, absolute, holds "..", or resolves outside the folder or to a link.
std::optional<std::string> ContainedTarget(const std::string& appDir, const std::string& local, std::string* why = nullptr);
// Whether the downloaded file has the entry's digest (a missing digest never matches).
bool DigestMatches(const std::string& file, const std::string& sha256);

}  // namespace qvbase
