// What the desktop tests that walk a road through the real program share beside the display
// (x_desktop.h): how often the program's trace says a page loaded (and waiting for it), a
// window's picture kept as an artefact, and a query of the program's SQLite database.
// Header-only; for tests labelled gui that link GTK, X11 with XTest and SQLite.
#pragma once

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "testing/x_desktop.h"

namespace testing_support::desktop {

// The trace's words for a page that has loaded, and for one that starts loading (a dialog's
// pages are traced so).
inline const std::string kLoadComplete = "Load complete", kPreparingToLoad = "Preparing to load";

// How many lines of the trace carry `marker` and name `page`.
inline int Loads(const std::string& trace, const std::string& page, const std::string& marker = kLoadComplete) {
  int count = 0;
  for (std::size_t at = trace.find(marker); at != std::string::npos; at = trace.find(marker, at + 1)) {
    const std::size_t end = trace.find('\n', at);
    if (trace.substr(at, end == std::string::npos ? std::string::npos : end - at).find(page) != std::string::npos) ++count;
  }
  return count;
}

// Waits until the program's trace (its `Stderr()`) says the page loaded `count` times.
template <class Program>
bool WaitForLoads(const Program& program, const std::string& page, int count, std::chrono::milliseconds limit,
                  const std::string& marker = kLoadComplete) {
  for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
    if (Loads(program.Stderr(), page, marker) >= count) return true;
    std::this_thread::sleep_for(100ms);
  }
  return false;
}

// The window's picture saved as `folder`/`name` (PNG); false when it could not be taken or saved.
inline bool KeepPicture(::Window window, const std::filesystem::path& folder, const std::string& name) {
  GdkPixbuf* shot = Capture(window);
  if (!shot) return false;
  const std::string file = (folder / name).string();
  const bool saved = gdk_pixbuf_save(shot, file.c_str(), "png", nullptr, nullptr);
  g_object_unref(shot);
  return saved;
}

// The values of every row of the query's answer, run together (a test's own statements only).
inline std::string Query(const std::filesystem::path& db, const std::string& sql) {
  sqlite3* h = nullptr;
  std::string out;
  if (sqlite3_open(db.c_str(), &h) == SQLITE_OK) {
    sqlite3_exec(
        h, sql.c_str(),
        [](void* o, int n, char** values, char**) {
          for (int i = 0; i < n; ++i) *static_cast<std::string*>(o) += values[i] ? values[i] : "";
          return 0;
        },
        &out, nullptr);
  }
  sqlite3_close(h);
  return out;
}

}  // namespace testing_support::desktop
