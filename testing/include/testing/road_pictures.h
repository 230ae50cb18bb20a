// What the module folders' desktop roads keep and read on the way: a window's picture among the
// test's artefacts, a statement's answer from the program's database, and where the page starts
// below the program's bars. Header-only; the including target defines BENIVO_ARTEFACTS (as
// bv_add_program_desktop_test does).
#pragma once

#include <filesystem>
#include <string>

#include "testing/sqlite_query.h"
#include "testing/x_desktop.h"

namespace testing_support::desktop {

constexpr int kBelowBars = 70;  // below the toolbar, in the page

// Keeps the picture of `window` as the artefact `name`; answers whether it was written.
inline bool Keep(::Window window, const std::string& name) {
  return SaveShot(window, std::string(BENIVO_ARTEFACTS) + "/" + name);
}

inline std::string Query(const std::filesystem::path& db, const std::string& sql) { return SqliteQuery(db, sql); }

}  // namespace testing_support::desktop
