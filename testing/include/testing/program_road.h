// The start of a road through the real program, as the module folders' desktop tests walk it:
// somebody with a name (so the program goes past the welcome), a first start that makes the
// default database and ends by itself, the database seeded from outside, then the program
// started for the road until the module's toolbar button (the colour of its disc) is on the
// display: the toolbar can come up before the shell is open, without the modules' buttons.
// Header-only; the including target has quorvane/tests on its include path (HostProcess.h) and
// links SQLite, GTK and X11 with XTest.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "HostProcess.h"
#include "testing/named_identity.h"
#include "testing/sqlite_query.h"
#include "testing/x_desktop.h"

namespace testing_support::desktop {

class ProgramRoad : public quorvane::testing::ProgramTest {
 protected:
  // `seed`: statements run on the new database before the road's start; `runSeconds`: how long
  // the road's program lives; `missingPicture`: the path of the picture kept when a start comes
  // up without the button; `buttonRun`: the shortest row of the button's colour that counts (a
  // glyph can leave the disc's colour in short pieces).
  void StartRoad(std::uint32_t buttonColour, const std::vector<std::string>& seed, const char* runSeconds,
                 const std::string& missingPicture, int buttonRun = 6) {
    using quorvane::testing::HostProcess;
    int event = 0, error = 0, major = 0, minor = 0;
    ASSERT_EQ(XTestQueryExtension(X(), &event, &error, &major, &minor), True) << "the display has no XTest";
    db = home / "data" / "Benivo" / "benivo.bds";
    benivo::testcore::NameIdentity(home, "Ada");
    {
      HostProcess first(home, "first", "6", false);
      ASSERT_TRUE(first.WaitFor("startpage.htm", 40s)) << first.Stderr();
      first.WaitExit(30s);
    }
    ASSERT_TRUE(std::filesystem::exists(db));
    for (const std::string& statement : seed) SqliteQuery(db, statement);
    for (int attempt = 0; attempt < 4 && !button; ++attempt) {
      program.reset();
      program = std::make_unique<HostProcess>(home, "road" + std::to_string(attempt), runSeconds, true);
      ASSERT_TRUE(program->WaitFor("startpage.htm", 40s)) << program->Stderr();
      shell = WaitForShell();
      ASSERT_NE(shell, 0u) << "no shell window on the display";
      button = WaitForColour(shell, buttonColour, 15s, buttonRun);
      if (!button) SaveShot(shell, missingPicture);
    }
    ASSERT_TRUE(button) << "the module's button is not on the toolbar\n" << program->Stderr();
    std::this_thread::sleep_for(1s);
  }

  std::filesystem::path db;
  std::unique_ptr<quorvane::testing::HostProcess> program;
  ::Window shell = 0;
  std::optional<Point> button;  // the module's toolbar button
};

}  // namespace testing_support::desktop
