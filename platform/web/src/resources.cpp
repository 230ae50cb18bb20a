// The registry of res: resources.
#include "web/resources.h"

#include "web/url.h"

namespace web {
namespace {
// Stores res: content for the whole process under "library/name" keys, guarded by one mutex.
// Register replaces an existing entry, and Find returns a copy, so callers hold nothing inside the
// map. FindUrl parses the URL and leaves the locking to Find.
std::string Key(std::string_view library, std::string_view name) {
  std::string key(library);
  key += '/';
  key += name;
  return key;
}
}  // namespace

ResourceRegistry& ResourceRegistry::Global() {
  static ResourceRegistry registry;
  return registry;
}

void ResourceRegistry::Register(std::string_view library, std::string_view name,
                                std::string content, std::string type) {
  std::lock_guard lock(mutex_);
  items_[Key(library, name)] = Resource{std::move(content), std::move(type)};
}

void ResourceRegistry::RemoveLibrary(std::string_view library) {
  std::lock_guard lock(mutex_);
  // The prefix ends in a slash, so removing "a.dll" leaves "a.dll2" alone. Matching keys lie
  // together in the ordered map, and the loop stops at the first one that differs.
  std::string prefix = Key(library, "");
  for (auto it = items_.lower_bound(prefix); it != items_.end();) {
    if (!com::EqualsNoCase(std::string_view(it->first).substr(0, prefix.size()), prefix)) break;
    it = items_.erase(it);
  }
}

std::optional<Resource> ResourceRegistry::Find(std::string_view library,
                                               std::string_view name) const {
  std::lock_guard lock(mutex_);
  auto it = items_.find(Key(library, name));
  if (it == items_.end()) return std::nullopt;
  return it->second;
}

std::optional<Resource> ResourceRegistry::FindUrl(std::string_view url) const {
  UrlParts parts = ParseUrl(url);
  if (parts.scheme != UrlScheme::Resource) return std::nullopt;
  return Find(parts.library, parts.name);
}

}  // namespace web
