// A test connected to its own responder: the library's state reset, the responder started, a
// session opened and the company read; everything dropped again at the end. `Base` is
// ::testing::Test or a parameterised test.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "tandrel/Company.h"
#include "tandrel/LibraryState.h"
#include "tandrel/QBConnection.h"
#include "testing/accounting_peer.h"

namespace tandrel {

template <class Base = ::testing::Test>
class AgainstThePackage : public Base {
 protected:
  void SetUp() override {
    ResetLibraryState();
    peer = std::make_unique<testing_support::AccountingPeer>(BV_APP_DIR);
    connection->Connect("Benivo", "Benivo", qbOpenModeDontCare, "");
    company = connection->GetCompany();
  }
  void TearDown() override {
    company = nullptr;
    connection = nullptr;
    peer.reset();
    ResetLibraryState();
  }

  std::unique_ptr<testing_support::AccountingPeer> peer;
  com::ComPtr<QBConnection> connection = com::MakeObject<QBConnection>();
  com::ComPtr<Company> company;
};

}  // namespace tandrel
