// The recipients page's Prepare on the mailing roads of this folder: the page's green button
// pressed, the merge values given time to appear (kept as a picture), and the button spent.
// Header-only, beside the roads that include it.
#pragma once

#include <cstdint>
#include <string>
#include <thread>

#include "testing/program_road.h"

namespace donors::merge::testdesktop {

class PreparingRoad : public testing_support::desktop::ProgramRoad {
 protected:
  // `go`: the green buttons' colour; the prepared page kept as `picture`.
  void Prepare(std::uint32_t go, const std::string& picture) {
    using namespace std::chrono_literals;
    using namespace testing_support::desktop;
    const auto prepare = WaitForColour(shell, go, 10s, 8, kBelowBars);
    ASSERT_TRUE(prepare) << "the recipients page has no Prepare button\n" << program->Stderr();
    Click(shell, {prepare->x + 4, prepare->y + 6});
    std::this_thread::sleep_for(4s);
    Keep(shell, picture);
    EXPECT_FALSE(WaitForColour(shell, go, 2s, 8, kBelowBars)) << "Prepare did not finish\n" << program->Stderr();
  }
};

}  // namespace donors::merge::testdesktop
