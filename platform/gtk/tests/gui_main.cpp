// The entry point of the desktop test programs: GoogleTest with the private Xvfb display
// (gui_env.h) set up before the first test.
#include <gtest/gtest.h>

#include "gui_env.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new gtk::testing::XvfbEnvironment);
  return RUN_ALL_TESTS();
}
