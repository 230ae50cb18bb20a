// The donations dialog tests' host: the host double's application with the module kit's fake
// dialog (clipboard, handler, restore points; here also the next page), a module context that
// records every page it opens and plays a scripted page, and, when a test needs the database,
// a Jet file behind App.Document (queries, statements and record locks of the real provider).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "com/late.h"
#include "datastore/DocumentProvider.h"
#include "datastore/JetTemplate.h"
#include "fake_dialog.h"
#include "host/Application.h"
#include "procedures/accessors.h"
#include "testing/test_folder.h"

namespace donations::testing {

// Adds a NextPage property to the fake dialog. A late-bound write reaches SetNextPage through the
// table, and each value is appended, so a test can check the whole sequence and not just the last
// page.
class StepDialog : public modkit_test::FakeDialog {
 public:
  std::vector<std::string> nextPages;
  void SetNextPage(const std::string& next) { nextPages.push_back(next); }
  const com::DispatchTable& Table() const override {
    // Built once and shared by all instances. Inherit keeps the fake dialog's own members
    // reachable by name beside NextPage.
    static const auto t = com::DispatchTable::Build<StepDialog>("QuorvaneDialog")
                              .Inherit(FakeDialog::Table())
                              .Put("NextPage", &StepDialog::SetNextPage)
                              .Done();
    return t;
  }
};

// LoadDialog as the host has it: every size optional.
class PageContext : public com::Object {
 public:
  struct LoadCall {
    std::int32_t from;
    std::string file, title;
    com::Variant width, height;
  };
  // Null until the fixture's SetUp assigns it; LoadDialog dereferences it unchecked.
  com::ComPtr<StepDialog> dialog;
  std::vector<LoadCall> loads;
  // Stands in for what the user does on the page. When empty, the page opens and closes without
  // touching anything.
  std::function<void()> page;

  // Runs the whole life of a page synchronously: record the call, show the page, run the script,
  // close. The last argument is ignored.
  void LoadDialog(std::int32_t from, const std::string& file, const std::string& title, const com::Variant& width,
                  const com::Variant& height, const com::Variant&) {
    loads.push_back({from, file, title, width, height});
    dialog->page = file;
    // Must run before the close, so that the clipboard values and return value it sets are there
    // when the handler looks at them.
    if (page) page();
    if (dialog->handler) dialog->CloseByUser();
  }
  const com::DispatchTable& Table() const override {
    static const auto t =
        com::DispatchTable::Build<PageContext>("QuorvaneModuleContext").Method("LoadDialog", &PageContext::LoadDialog).Done();
    return t;
  }
};

// App.Document over a real document provider, for the members the dialogs use.
class DbDocument : public hostdouble::Document {
 public:
  com::ComPtr<benivo::DocumentProvider> provider;
  com::Variant GetDataSet(const std::string& statement) { return com::Call(provider, "GetDataSet", statement); }
  void Execute(const std::string& statement) { com::Call(provider, "Execute", statement); }
  com::Variant GetLock(const std::string& key, std::int32_t index, com::Variant& message, const com::Variant& show) {
    return com::Variant(provider->GetLock(key, index, message.Deref(), show));
  }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<DbDocument>("Document")
                              .Inherit(hostdouble::Document::Table())
                              .Method("GetDataSet", &DbDocument::GetDataSet)
                              .Method("Execute", &DbDocument::Execute)
                              .Method("GetLock", &DbDocument::GetLock)
                              .Done();
    return t;
  }
};

// Connects the doubles for one test. The shell and the module context share one StepDialog, so
// what a controller writes, the scripted page changes and the test reads is the same clipboard. A
// database exists only after OpenJet.
class DialogHarness : public ::testing::Test {
 protected:
  void SetUp() override {
    app = com::MakeObject<hostdouble::Application>();
    app->shell->dialog = dialog;
    app->shell->pageHandlesStop = true;
    context->dialog = dialog;
    // The application and context are installed globally, which is why TearDown has to clear both.
    benivo::modQuorvane::SetApplication(app);
    benivo::modQuorvane::SetModuleContext(context);
  }
  void TearDown() override {
    dialog->handler.reset();
    // OpenJet leaves the DbDocument referenced by both the application and db. Both let go here,
    // before the folder holding its file is deleted.
    app->document = com::MakeObject<hostdouble::Document>();
    db = nullptr;
    benivo::modQuorvane::SetApplication(nullptr);
    benivo::modQuorvane::SetModuleContext(nullptr);
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
  // A new Jet file as the open document.
  void OpenJet() {
    dir = testing_support::TestFolder("bv-donation-dialogs");
    // Clears whatever an earlier run left, so the template is written into an empty folder.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    path = (dir / "donations.bds").string();
    benivo::JetTemplate::Write(path);
    db = com::MakeObject<DbDocument>();
    db->provider = com::MakeObject<benivo::DocumentProvider>();
    db->provider->SetDocumentType(0, true);
    app->security->signedIn = true;
    app->security->hasSession = true;
    app->security->allowAll = true;
    if (!app->security->currentUser) app->security->currentUser = com::MakeObject<hostdouble::User>();
    app->security->currentUser->userId = 7;
    app->security->currentUser->name = "Ada";
    // The same user object is both the current user and an entry in the user list, so the two
    // agree on id 7 and the name.
    app->security->users->users.push_back(app->security->currentUser);
    db->provider->Load(path, "Ada");
    db->provider->OpenDataStore();
    // Published last, once the data store is open.
    app->document = db;
  }
  // Needs OpenJet first, since db is null until then.
  void Sql(const std::string& statement) { db->Execute(statement); }

  com::Variant Clip(const std::string& key) { return dialog->clipboard->Value(key); }
  // The page sets these clipboard values and closes with `answer`.
  void Page(std::map<std::string, com::Variant> values, com::Variant answer) {
    // Captures by value, so the script outlives this call. It stays in place for later loads until
    // replaced, and clipboard keys it does not name keep their values.
    context->page = [this, values, answer] {
      for (const auto& [k, v] : values) dialog->clipboard->values[k] = v;
      dialog->returnValue = answer;
    };
  }
  std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    for (const auto& b : app->shell->messageBoxes) out.push_back(b.title + ": " + b.message);
    return out;
  }

  com::ComPtr<hostdouble::Application> app;
  com::ComPtr<StepDialog> dialog = com::MakeObject<StepDialog>();
  com::ComPtr<PageContext> context = com::MakeObject<PageContext>();
  com::ComPtr<DbDocument> db;
  // Empty unless OpenJet ran, which is how TearDown knows whether there is a folder to remove.
  std::filesystem::path dir;
  std::string path;
};

}  // namespace donations::testing
