// The module doubles. Execute records the query string's parameters as "name=values" so
// tests can see what the host parsed.
#include "TestModules.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "com/enum.h"
#include "com/late.h"
#include "com/strings.h"
#include "hostdoubles/hostdoubles.h"

namespace hostdoubles {
namespace {

// Implements user modules that log calls under their own name and answer from the shared script,
// so a test steers a module by name and reads back what reached it. Initialize takes hold of the
// application and context, Navigate uses the context to load a start page, and Terminate lets both
// go. The script is looked up by name_, so a module built without a name has to take one from its
// context in Initialize first.
constexpr std::string_view kStartPagePath = "/startpage";  // what the module sees of kStartPageUrl

}  // namespace

const com::DispatchTable& ModuleServices::Table() const {
  static const auto table = com::DispatchTable::Build<ModuleServices>("ModuleServices")
      .Get("ModuleName", &ModuleServices::ModuleName)
      .Method("AutoCheck", &ModuleServices::AutoCheck)
      .Done();
  return table;
}

bool ModuleServices::AutoCheck() const {
  Record("services " + name_ + ": AutoCheck");
  return true;
}

// Logged apart from Terminate, so a test can tell a module that has ended from one whose last
// reference is gone.
RecordingModule::~RecordingModule() { Note("released"); }

const com::DispatchTable& RecordingModule::Table() const {
  // The table has no members: the host works with a module through IQuorvaneUserModule, answered
  // in QueryExtra.
  static const auto table = com::DispatchTable::Build<RecordingModule>("RecordingModule").Done();
  return table;
}

com::HRESULT RecordingModule::QueryExtra(const com::IID& iid, void** out) {
  QUORVANE_ANSWER_INTERFACE(quorvane::IQuorvaneUserModule, iid, out)
  return com::E_NOINTERFACE;
}

void RecordingModule::Note(const std::string& what) const {
  // A module still without a name logs as "module ?: released", for example.
  Record("module " + (name_.empty() ? std::string("?") : name_) + ": " + what);
}

com::HRESULT RecordingModule::Load(std::string& hostname) {
  if (name_.empty()) return com::E_NOTIMPL;  // add-in modules are never asked
  hostname = name_;
  Note("Load");
  return com::S_OK;
}

com::HRESULT RecordingModule::Initialize(com::IDispatch* application, com::IDispatch* context) {
  // This has to come before the failInitialize lookup, which goes by name. A name given at
  // construction is kept.
  if (name_.empty() && context) name_ = com::Get(context, "UIKey").ToString();
  // Failing here, before the pointers are stored, leaves a failed module holding nothing of the
  // host's.
  if (CurrentScript().failInitialize.count(name_)) {
    Note("Initialize failed");
    return com::E_FAIL;
  }
  application_ = com::ComPtr<com::IDispatch>(application);
  context_ = com::ComPtr<com::IDispatch>(context);
  Note("Initialize");
  // The nested load follows the note, so this module's "Initialize" comes in the log before
  // anything the loaded module records.
  if (auto load = CurrentScript().loadOnInitialize.find(name_); load != CurrentScript().loadOnInitialize.end())
    com::Call(com::Get(application, "Modules").ToDispatch(), "Load", load->second);
  return com::S_OK;
}

com::HRESULT RecordingModule::Terminate() {
  Note("Terminate");
  // A program that takes its time to end (QVTEST_SLOW_TERMINATE milliseconds per module).
  if (const char* slow = std::getenv("QVTEST_SLOW_TERMINATE"); slow && *slow)
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(slow)));
  // A module lets go of the host's objects when it ends.
  application_.reset();
  context_.reset();
  // The references are dropped above even when a failure is scripted.
  return CurrentScript().failTerminate.count(name_) ? com::E_FAIL : com::S_OK;
}

com::HRESULT RecordingModule::Navigate(const std::string& url, bool& saveTask) {
  Note("Navigate " + url);
  saveTask = !CurrentScript().dontSaveTask.count(name_);
  // The provider module shows its start page for the home URL, from its own resources.
  if (name_ == "provider" && context_ && com::EqualsNoCase(url, kStartPagePath)) {
    constexpr std::int32_t kFromModule = 1;
    try {
      // A variable that is set but empty counts as not set.
      const char* dialog = std::getenv("QVTEST_START_DIALOG");
      com::Call(context_, "LoadPanel", kFromModule,
                std::string(dialog && *dialog ? kStartPageWithDialogFile : kStartPageFile));
    } catch (const com::ComError& e) {
      // Interface methods report by HRESULT, so the late-bound call's exception is turned into its
      // code here.
      return e.hr();
    }
  }
  return com::S_OK;
}

com::HRESULT RecordingModule::Services(com::ComPtr<com::IDispatch>& services) {
  // Each call makes a new object with its own copy of the name.
  services = com::MakeObject<ModuleServices>(name_);
  return com::S_OK;
}

com::HRESULT RecordingModule::Execute(const std::string& url, com::IDispatch* queryString) {
  std::string line = "Execute " + url;
  if (!queryString) {
    line += " (no query)";
  } else {
    // Enumerating the query string yields parameter names, and each name then fetches its values
    // through Item. A query of id=5 adds " id=5" to the line.
    com::ForEach(com::Variant(queryString), [&](const com::Variant& name) {
      com::Variant values = com::Get(queryString, "Item", name);
      line += " " + name.ToString() + "=" + com::Get(values, "Item").ToString();
    });
  }
  // Noted before the scripted result is chosen, so a failing Execute is in the log too.
  Note(line);
  return CurrentScript().failExecute.count(name_) ? com::E_FAIL : com::S_OK;
}

}  // namespace hostdoubles
