// The provider's errors, shared by the readers.
#pragma once

#include <string>
#include <string_view>

namespace imports::detail {

constexpr const char* kProviderSource = "Microsoft JET Database Engine";

[[noreturn]] void RaiseProvider(std::string description);
[[noreturn]] void RaiseNoSuchFile(std::string_view path);
[[noreturn]] void RaiseDamaged(std::string_view path, std::string_view what = {});

}  // namespace imports::detail
