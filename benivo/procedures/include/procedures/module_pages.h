// The module context's page-loading calls a user module's Navigate makes for its routes: the
// title bar, the panels and the navigation bar, each named as a file of the module's own pages.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "com/late.h"
#include "com/variant.h"

namespace benivo::modModule {

// Where a page file is looked up: the module's own folder.
inline constexpr std::int32_t kPagesOfModule = 1;

inline void LoadTitlebar(const com::Variant& context, std::string_view file, std::int32_t height) {
  com::Call(context, "LoadTitlebar", kPagesOfModule, std::string(file), height);
}
// `from` is where the file is looked up; `titleBar` asks the context to keep the title bar.
inline void LoadPanel(const com::Variant& context, std::int32_t from, const std::string& file, bool titleBar) {
  if (titleBar)
    com::Call(context, "LoadPanel", from, file, true);
  else
    com::Call(context, "LoadPanel", from, file);
}
inline void LoadNavbar(const com::Variant& context, std::string_view file) {
  com::Call(context, "LoadNavbar", kPagesOfModule, std::string(file));
}

}  // namespace benivo::modModule
