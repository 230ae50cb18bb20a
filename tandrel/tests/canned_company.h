// A company in a canned session: the lists' tests reach its master collections and answer its
// requests through `processor`.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "com/convert.h"
#include "fake_processor.h"
#include "tandrel/Company.h"
#include "tandrel/LibraryState.h"
#include "test_list.h"

namespace tandrel::testing {

// A transaction `make` gives, which must be dated between the moments before and after it was
// made (its time of day kept), with that date.
template <class T>
std::pair<com::ComPtr<T>, double> MadeAndDated(const std::function<com::ComPtr<T>()>& make) {
  const double before = com::Now();
  auto txn = make();
  const double after = com::Now();
  const double made = txn->TxnDate().days;
  EXPECT_GE(made, before);
  EXPECT_LE(made, after);
  return {std::move(txn), made};
}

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
