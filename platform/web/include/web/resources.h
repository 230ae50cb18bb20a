// Resources that libraries register for `res://<library>/<name>` addresses: pages, style
// sheets, scripts and pictures. Library and resource names are matched without regard to
// case, as the original resource lookup did. Safe to use from any thread.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "com/strings.h"

namespace web {

struct Resource {
  std::string content;
  std::string type;  // "HTML", "GIF", …
};

class ResourceRegistry {
 public:
  // The process's registry, which libraries fill as they load.
  static ResourceRegistry& Global();

  // Registering a name again replaces it.
  void Register(std::string_view library, std::string_view name, std::string content,
                std::string type = "HTML");
  void RemoveLibrary(std::string_view library);
  std::optional<Resource> Find(std::string_view library, std::string_view name) const;
  // By address; nullopt for a URL that is not res: or names nothing registered.
  std::optional<Resource> FindUrl(std::string_view url) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, Resource, com::NoCaseLess> items_;  // "library/name"
};

}  // namespace web
