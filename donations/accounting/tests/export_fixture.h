// The accounting export's test fixture: the ledger's Jet database and host double, the
// accounting package's stand-in (the responder program with its own default company), and
// doubles of what the export reaches besides: the shell with the post dialog and its pages,
// the history, the donors module's manager, the cache folder with the account-type file.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "accounting/QBManage.h"
#include "com/late.h"
#include "fixture.h"
#include "ledger/Host.h"
#include "procedures/ListItems.h"
#include "procedures/accessors.h"
#include "tandrel/LibraryState.h"
#include "testing/accounting_peer.h"

namespace donations::accounting::testing {

// The progress page's script.
class ProgressScript : public com::Object {
 public:
  // Percent and text in call order; the middle argument of SetProgress is dropped and can't be
  // checked.
  std::vector<std::pair<std::int32_t, std::string>> shown;
  bool refuses = false;  // the page's script fails, as a page torn down meanwhile does
  void SetProgress(std::int32_t percent, std::int32_t, const std::string& text) {
    // Raises before recording, so a refused call leaves nothing in shown.
    if (refuses) com::Raise(424, "ProgressScript", "Object required");
    shown.emplace_back(percent, text);
  }
  const com::DispatchTable& Table() const override {
    // Built on the first call and shared by all instances. The fields shown and refuses are not
    // registered, so a test reaches them through the C++ pointer.
    static const auto t = com::DispatchTable::Build<ProgressScript>("ProgressScript")
                              .Method("SetProgress", &ProgressScript::SetProgress)
                              .Done();
    return t;
  }
};

// Named values passed through the dialog. The dialog hands out the same object on each request, so
// a test can seed a value beforehand or read afterwards what the export put there.
class ClipBoard : public com::Object {
 public:
  std::map<std::string, com::Variant> values;
  com::Variant GetValue(const std::string& name, const com::Variant&) const {
    // Looks up with find, so reading an unknown name gives an empty Variant and adds no entry:
    // values holds what was put, not what was asked for.
    auto it = values.find(name);
    return it == values.end() ? com::Variant() : it->second;
  }
  // A second put under the same name replaces the first; no history is kept.
  void PutValue(const std::string& name, const com::Variant& v) { values[name] = v; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<ClipBoard>("ClipBoard")
                              .Property("Value", &ClipBoard::GetValue, &ClipBoard::PutValue)
                              .Done();
    return t;
  }
};

// The post dialog: the pages it was moved to, whether its page reports initialized.
class PostDialog : public com::Object {
 public:
  // URLs in the order of the moves, repeats included, so a test can compare the whole path through
  // the pages.
  std::vector<std::string> pages;
  // Nothing in the dialog changes this; a test that wants a page still loading must set it to
  // false itself.
  bool initialized = true;
  // A count instead of a flag, so closing twice differs from closing once.
  int closes = 0;
  // Made together with the dialog, so a test can set refuses before the export first asks for the
  // script.
  com::ComPtr<ProgressScript> script = com::MakeObject<ProgressScript>();
  com::ComPtr<ClipBoard> clip = com::MakeObject<ClipBoard>();
  void GoNext(const std::string& url) { pages.push_back(url); }
  // Does nothing, but has to exist and be registered for a call by name to resolve.
  void SetPosition(std::int32_t, std::int32_t) {}
  bool IsInitialized() const { return initialized; }
  com::ComPtr<ProgressScript> Script() const { return script; }
  com::ComPtr<ClipBoard> GetClipBoard() const { return clip; }
  void Close() { ++closes; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<PostDialog>("PostDialog")
                              .Method("GoNext", &PostDialog::GoNext)
                              .Method("SetPosition", &PostDialog::SetPosition)
                              .Get("IsInitialized", &PostDialog::IsInitialized)
                              .Get("Script", &PostDialog::Script)
                              .Get("ClipBoard", &PostDialog::GetClipBoard)
                              .Method("Close", &PostDialog::Close)
                              .Done();
    return t;
  }
};

class Actions : public com::Object {
 public:
  // The pair is the reverse of Add's arguments: Add("d", "x") is stored as {"x", "d"}.
  std::vector<std::pair<std::string, std::string>> added;  // description, data
  void Add(const std::string& data, const std::string& description) { added.emplace_back(description, data); }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<Actions>("Actions").Method("Add", &Actions::Add).Done();
    return t;
  }
};

// The middle link of the chain History, CurrentTask, Actions. Its one Actions object lives as long
// as the task, so all additions collect in a single list.
class Task : public com::Object {
 public:
  com::ComPtr<Actions> actions = com::MakeObject<Actions>();
  com::ComPtr<Actions> GetActions() const { return actions; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<Task>("Task").Get("Actions", &Task::GetActions).Done();
    return t;
  }
};

// Has one task for its whole life; what the export adds is read at history->task->actions->added.
class History : public com::Object {
 public:
  com::ComPtr<Task> task = com::MakeObject<Task>();
  com::ComPtr<Task> CurrentTask() const { return task; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<History>("History").Get("CurrentTask", &History::CurrentTask).Done();
    return t;
  }
};

// Records what the export tells or asks the user instead of showing it, so no call waits for a
// person. The lists are in call order, and a test steers the outcome through answer and
// traceFails.
class ExportShell : public com::Object {
 public:
  struct Box {
    std::string text, title;
  };
  // Plain messages go to boxes, questions to prompts, so a test can tell whether an answer was
  // asked for.
  std::vector<Box> boxes, prompts;
  // ErrorUnexpected and ErrorUser both write to errors, so the list doesn't show which of them was
  // called. Their further arguments are dropped.
  std::vector<std::string> errors, traces;
  std::int32_t answer = 6;  // what MsgPrompt answers
  com::ComPtr<PostDialog> dialog = com::MakeObject<PostDialog>();
  com::ComPtr<History> history = com::MakeObject<History>();
  void ErrorUnexpected(const std::string& message, const com::Variant&) { errors.push_back(message); }
  void ErrorUser(const std::string& message, const com::Variant&, const com::Variant&) { errors.push_back(message); }
  void MsgBox(const std::string& text, const com::Variant& title) {
    // An omitted title is stored as an empty string, and so looks the same as one passed as "".
    boxes.push_back({text, title.IsMissing() ? std::string() : title.ToString()});
  }
  std::int32_t MsgPrompt(const std::string& text, std::int32_t, const com::Variant& title) {
    prompts.push_back({text, title.IsMissing() ? std::string() : title.ToString()});
    return answer;
  }
  bool traceFails = false;  // the trace call raises "Permission denied"
  void Trace(const std::string& filter, const std::string& text, const com::Variant&) {
    // Raised before the line is stored, so traces stays as it was when the call fails.
    if (traceFails) com::Raise(70, "ExportShell");
    // Filter and text are joined by a colon: filter "QB" with text "start" gives "QB:start".
    traces.push_back(filter + ":" + text);
  }
  int passes = 0;  // calls of DoEvents
  // Counts and returns without handling any events.
  void DoEvents() { ++passes; }
  com::ComPtr<PostDialog> GetDialog() const { return dialog; }
  com::ComPtr<History> GetHistory() const { return history; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<ExportShell>("ExportShell")
                              .Method("ErrorUnexpected", &ExportShell::ErrorUnexpected)
                              .Method("ErrorUser", &ExportShell::ErrorUser)
                              .Method("MsgBox", &ExportShell::MsgBox)
                              .Method("MsgPrompt", &ExportShell::MsgPrompt)
                              .Method("Trace", &ExportShell::Trace)
                              .Method("DoEvents", &ExportShell::DoEvents)
                              .Get("Dialog", &ExportShell::GetDialog)
                              .Get("History", &ExportShell::GetHistory)
                              .Done();
    return t;
  }
};

// A donor as the donors module's manager loads it.
class DonorRecord : public com::Object {
 public:
  // Keyed by the names in kNames, without Deleted, which is answered from the flag below. An entry
  // under another name can't be reached from outside, as ResolveName doesn't know it.
  std::map<std::string, std::string> fields;
  bool deleted = false;
  const com::DispatchTable& Table() const override {
    // Left empty on purpose: the names are resolved by ResolveName and read by InvokeDynamic.
    static const auto t = com::DispatchTable::Build<DonorRecord>("DonorRecord").Done();
    return t;
  }

 protected:
  // A name's position determines its id: Title is 1000, Deleted, at index 13, is 1013. A new field
  // needs just its name here, as both methods below work from this array.
  static constexpr const char* kNames[] = {"Title", "FName", "MName", "LName", "CompanyName", "Email", "Phone",
                                           "Address1", "Address2", "City", "State", "Zip", "Country", "Deleted"};
  com::HRESULT ResolveName(std::string_view name, com::DISPID& id) override {
    // The comparison is exact, including case: "FName" resolves, "fname" is reported as unknown.
    for (std::size_t i = 0; i < std::size(kNames); ++i)
      if (name == kNames[i]) return id = static_cast<com::DISPID>(1000 + i), com::S_OK;
    return com::DISP_E_UNKNOWNNAME;
  }
  // Expects an id given out by ResolveName, 1000 to 1013, and subtracts 1000 to get back to the
  // name.
  com::HRESULT InvokeDynamic(com::DISPID id, com::WORD, std::span<com::Variant>, com::Variant* result,
                             com::ExcepInfo*) override {
    const std::string name = kNames[id - 1000];
    // Deleted comes back as a boolean, the rest as strings. A field the test didn't set reads as
    // an empty string, and the lookup adds that empty entry to fields. With no result pointer
    // nothing is read.
    if (result) *result = name == "Deleted" ? com::Variant(deleted) : com::Variant(fields[name]);
    return com::S_OK;
  }
};

// App.Modules.Donor.DonorManage: donors by id, their accounting ids in the database.
class DonorManageDouble : public com::Object {
 public:
  // Filled by the test; an id without an entry stands for a donor that doesn't exist, and GetDonor
  // returns null for it.
  std::map<std::int32_t, com::ComPtr<DonorRecord>> donors;
  std::map<std::string, std::pair<std::string, std::string>> linkedNames;  // accounting id → last-first, first-last
  // When false, ResetDonorsQBMapping reports failure and leaves the database untouched.
  bool resetAnswers = true;
  int updates = 0;
  com::ComPtr<com::IDispatch> GetDonor(std::int32_t id) {
    auto it = donors.find(id);
    return it == donors.end() ? nullptr : com::ComPtr<com::IDispatch>(it->second.get());
  }
  bool GetDonorNameForAccountingID(const std::string& id, const com::Variant&, com::Variant& lastFirst,
                                   com::Variant& firstLast) {
    // For an unknown id both output arguments keep the caller's values; false is the sole sign
    // that no name was found.
    auto it = linkedNames.find(id);
    if (it == linkedNames.end()) return false;
    lastFirst = com::Variant(it->second.first);
    firstLast = com::Variant(it->second.second);
    return true;
  }
  bool UpdateDonorAccountingId(std::int32_t donor, const std::string& id) {
    // Counted before the statement runs, so an update that raises is counted too.
    ++updates;
    // Writes to the test's own database, so later queries there see the new id. The true that
    // follows means the statement ran, not that a donor with this Id existed.
    donations::host::Execute("UPDATE donor_donors SET accountingId = '" + id + "' WHERE Id = " + std::to_string(donor));
    return true;
  }
  bool ResetDonorsQBMapping() {
    if (!resetAnswers) return false;
    // Rows whose accountingId is empty or Null don't match the condition and are not touched.
    donations::host::Execute("UPDATE donor_donors SET accountingId = '' WHERE accountingId <> ''");
    return true;
  }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<DonorManageDouble>("DonorManage")
                              .Method("GetDonor", &DonorManageDouble::GetDonor)
                              .Method("GetDonorNameForAccountingID", &DonorManageDouble::GetDonorNameForAccountingID)
                              .Method("UpdateDonorAccountingId", &DonorManageDouble::UpdateDonorAccountingId)
                              .Method("ResetDonorsQBMapping", &DonorManageDouble::ResetDonorsQBMapping)
                              .Done();
    return t;
  }
};

// Stands for the donors module itself. The fixture registers it under "Donor"; tests prepare
// donors through manage.
class DonorServicesDouble : public com::Object {
 public:
  com::ComPtr<DonorManageDouble> manage = com::MakeObject<DonorManageDouble>();
  com::ComPtr<DonorManageDouble> DonorManage() const { return manage; }
  const com::DispatchTable& Table() const override {
    static const auto t =
        com::DispatchTable::Build<DonorServicesDouble>("DonorServices").Get("DonorManage", &DonorServicesDouble::DonorManage).Done();
    return t;
  }
};

// The application as the export sees it: its own shell, cache folder and flags; every other
// member answered by the ledger's application double.
class ExportApp : public com::Object {
 public:
  // The inner application must not be null: names outside the table below are passed to it
  // unchecked.
  explicit ExportApp(com::ComPtr<com::IDispatch> inner) : inner_(std::move(inner)) {}
  com::ComPtr<ExportShell> shell = com::MakeObject<ExportShell>();
  // SetUp fills cacheDir; flags stays empty until a test sets it.
  std::string cacheDir, flags;
  com::ComPtr<ExportShell> GetShell() const { return shell; }
  std::string CacheDir() const { return cacheDir; }
  bool flagsFail = false;  // reading the flags raises "Permission denied"
  std::string Flags() const {
    if (flagsFail) com::Raise(70, "ExportApp");
    return flags;
  }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<ExportApp>("ExportApp")
                              .Get("Shell", &ExportApp::GetShell)
                              .Get("CacheDir", &ExportApp::CacheDir)
                              .Get("Flags", &ExportApp::Flags)
                              .Done();
    return t;
  }

 protected:
  com::HRESULT ResolveName(std::string_view name, com::DISPID& id) override {
    // Moves the inner object's id up by kOffset, so it can't be mistaken for an id of this class's
    // own table: an inner 5 becomes 200005. Any failure of the inner lookup is reported as an
    // unknown name.
    return inner_->GetIDsOfNames(name, id) == com::S_OK ? (id += kOffset, com::S_OK) : com::DISP_E_UNKNOWNNAME;
  }
  com::HRESULT InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args, com::Variant* result,
                             com::ExcepInfo* excep) override {
    // Undoes the shift, 200005 back to 5, and leaves arguments, result and error details to the
    // inner object.
    return inner_->Invoke(id - kOffset, flags, args, result, excep);
  }

 private:
  // Added in ResolveName and subtracted in InvokeDynamic; both must use the same value.
  static constexpr com::DISPID kOffset = 200000;
  com::ComPtr<com::IDispatch> inner_;
};

class ExportFixture : public donations::testing::LedgerFixture {
 protected:
  void SetUp() override {
    // Has to come first: app and dir, used below, belong to the base fixture.
    LedgerFixture::SetUp();
    // Done here and again in TearDown, so library state left by one test doesn't reach the next.
    tandrel::ResetLibraryState();
    peer = std::make_unique<testing_support::AccountingPeer>(BV_APP_DIR);
    exportApp = com::MakeObject<ExportApp>(com::ComPtr<com::IDispatch>(app.get()));
    // copy_file doesn't create missing folders, so they must exist before the copy.
    std::filesystem::create_directories(dir / "Cache" / "Lists");
    // Without an overwrite option copy_file throws if the target exists, so this relies on dir
    // being fresh for the test.
    std::filesystem::copy_file(std::string(BV_ACCOUNTING_LISTS) + "/quickbooks-definition.xml",
                               dir / "Cache" / "Lists" / "quickbooks-definition.xml");
    exportApp->cacheDir = (dir / "Cache").string();
    // Registered with the inner application; ExportApp has no Modules member of its own and
    // forwards the name there.
    app->modules->Register("Donor", com::ComPtr<com::IDispatch>(donorServices.get()));
    // Must precede the creation of manage, so that from its first step QBManage finds this
    // application and not another.
    benivo::modQuorvane::SetApplication(com::ComPtr<com::IDispatch>(exportApp.get()));
    shell = exportApp->shell.get();
    manage = com::MakeObject<QBManage>();
  }
  void TearDown() override {
    // Released before the peer, so the fixture doesn't hold a manager whose package has already
    // gone.
    manage = nullptr;
    peer.reset();
    tandrel::ResetLibraryState();
    // Dropped before the base tears down, because it holds a reference to the base's app.
    exportApp = nullptr;
    LedgerFixture::TearDown();
  }

  // The company file the package has open, set as the database's.
  std::string TieToOpenCompany() {
    com::Variant message{""};
    // The path argument is left missing, so the manager takes the company file from the package;
    // the path it settled on is returned.
    const std::string path = manage->SetQBCompanyPath(message, com::Variant::Missing()).ToString();
    // EXPECT rather than ASSERT, since GoogleTest's fatal assertions can't be used in a function
    // that returns a value.
    EXPECT_EQ(message.ToString(), "");
    EXPECT_FALSE(path.empty());
    // Closes the connection opened for the lookup, so the test itself starts without one.
    manage->CloseQBConnection(com::Variant(false));
    return path;
  }
  // Reads by name through IDispatch, with the key as the property's index; PutSetting writes the
  // same way.
  com::Variant Setting(const std::string& key) {
    return com::Get(com::ComPtr<com::IDispatch>(hostDocument.get()), "Setting", key);
  }
  void PutSetting(const std::string& key, const com::Variant& value) {
    com::Put(com::ComPtr<com::IDispatch>(hostDocument.get()), "Setting", key, value);
  }

  static com::ComPtr<benivo::ListItem> Item(std::int32_t id, const std::string& display, const std::string& friendly,
                                            const std::string& description = {}, std::int32_t entity = 0) {
    auto item = com::MakeObject<benivo::ListItem>();
    item->SetId(id);
    item->SetDisplay(display);
    item->SetFriendlyDisplay(friendly);
    item->SetDescription(description);
    item->SetFKEntityId(entity);
    return item;
  }
  static void Add(benivo::ListItems& list, const com::ComPtr<benivo::ListItem>& item) {
    // The key is taken from the item at this moment, so its id must be set before it is added.
    com::Variant key(item->id());
    com::Variant sort = com::Variant::Missing();
    list.Add(com::Variant(static_cast<com::IDispatch*>(item.get())), key, sort);
  }

  // Created in SetUp and reset in TearDown, so its lifetime is tied to those steps and not to the
  // fixture object.
  std::unique_ptr<testing_support::AccountingPeer> peer;
  com::ComPtr<ExportApp> exportApp;
  // Not an owner: points into exportApp and is valid while that object lives.
  ExportShell* shell = nullptr;
  // Exists before SetUp runs, which registers it.
  com::ComPtr<DonorServicesDouble> donorServices = com::MakeObject<DonorServicesDouble>();
  com::ComPtr<QBManage> manage;
};

}  // namespace donations::accounting::testing
