// A company in a canned session: the lists' tests reach its master collections and answer its
// requests through `processor`.
#pragma once

#include <gtest/gtest.h>

#include "fake_processor.h"
#include "tandrel/Company.h"
#include "tandrel/LibraryState.h"
#include "test_list.h"

namespace tandrel::testing {

class CannedCompanyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLibraryState();
    OpenCannedSession(processor, company);
  }
  void TearDown() override { ResetLibraryState(); }
  // The company's collection under its property name, as its class.
  template <class L>
  L* Master(const char* property) {
    return dynamic_cast<L*>(company->Collection(property).get());
  }

  com::ComPtr<FakeProcessor> processor = com::MakeObject<FakeProcessor>();
  com::ComPtr<Company> company = com::MakeObject<Company>();
};

}  // namespace tandrel::testing
