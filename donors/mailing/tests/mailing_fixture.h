// The mailing tests' host: the contact tests' host with the mailing lists' and the mailing
// part's classes registered, the donors module's list and mailing managers and e-mail service
// settings, and the core's history. The document is a Jet file, or (built with BV_MAILING_PG)
// a SQL Server database of the running test's own on the test run's PostgreSQL server.
// Header-only, for the mailing tests and benchmarks.
#pragma once

#include <string>
#include <vector>

#include "com/registry.h"
#include "fixture.h"
#include "mailing/MailingManage.h"
#include "mailing/MailingProcess.h"
#include "mailing/Register.h"
#include "mailinglists/EmailService.h"
#include "mailinglists/MailingLists.h"
#include "mailinglists/Register.h"
#include "services/HistoryManage.h"

#ifdef BV_MAILING_PG
#include "fixture_pg.h"
#endif

namespace donors::mailing::testing {

// The dialog facade's part the mailing progress window needs: a controller by key, the keys
// asked for kept.
class ProgressFacade : public com::Object {
 public:
  com::Variant NewDialog(com::Variant& key) {
    keys.push_back(key.ToDisplayString());
    return com::Variant(com::MakeObject<MailingDialog>());
  }
  std::vector<std::string> keys;
  const com::DispatchTable& Table() const override {
    static const auto t =
        com::DispatchTable::Build<ProgressFacade>("Dialogs").Method("NewDialog", &ProgressFacade::NewDialog).Done();
    return t;
  }
};

class MailingFixture : public contact::testing::ContactFixture {
 protected:
  void SetUp() override {
    ContactFixture::SetUp();
    static bool registered = [] {
      mailinglists::RegisterMailingListClasses(com::ClassRegistry::Instance());
      RegisterMailingClasses(com::ClassRegistry::Instance());
      return true;
    }();
    (void)registered;
    lists = com::MakeObject<mailinglists::ListManage>();
    mailing = com::MakeObject<MailingManage>();
    app->services->lists = lists;
    app->services->mailing = mailing;
    app->services->email = com::MakeObject<mailinglists::EmailServiceManage>();
    app->core->history = com::MakeObject<benivo::HistoryManage>();
  }

  // The build's document: a Jet file, or a server database named "<prefix> <test>".
  void OpenDocument([[maybe_unused]] const std::string& prefix) {
#ifdef BV_MAILING_PG
    UseDocument(contact::testing::OpenServerDocument(*app, dir, prefix), 1);
#else
    OpenJet();
#endif
  }

  static constexpr bool kServer =
#ifdef BV_MAILING_PG
      true;
#else
      false;
#endif
  // The dialect's true literal for the tests' own statements.
  static std::string True() { return kServer ? "1" : "-1"; }

  com::ComPtr<mailinglists::ListManage> lists;
  com::ComPtr<MailingManage> mailing;
};

}  // namespace donors::mailing::testing
