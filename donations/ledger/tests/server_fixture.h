// A donations fixture on a SQL Server database: a new database on the test run's PostgreSQL
// server, made from the installed schema, behind the fixture's document. For the tests labelled
// pg; `Base` is the ledger's fixture or one derived from it.
#pragma once

#include "server_document.h"

namespace donations::testing {

template <class Base>
class OnServer : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    this->doc = OpenServerDocument(*this->app, this->dir);
    this->hostDocument = com::MakeObject<HostDocument>(this->doc);
    this->app->document = this->hostDocument;
  }
};

}  // namespace donations::testing
