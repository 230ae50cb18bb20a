// The display the desktop tests run on: the shared private Xvfb (testing/xvfb.h) with GTK
// initialised on it in the test process.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "testing/xvfb.h"

namespace gtk::testing {

class XvfbEnvironment : public testing_support::XvfbEnvironment {
 public:
  using testing_support::XvfbEnvironment::XvfbEnvironment;
  void SetUp() override {
    testing_support::XvfbEnvironment::SetUp();
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "GTK cannot open display " << Display();
  }
};

}  // namespace gtk::testing
