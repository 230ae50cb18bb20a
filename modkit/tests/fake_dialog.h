// A fake of the host's dialog for the template's tests: a clipboard, a handler, a return
// value, the page shown, and restore points that save and bring back the page and handler;
// and a module context whose LoadDialog runs a scripted page and then closes the dialog the
// way the host does (OnDialogClose on the handler, Handled arriving True).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "com/dispatch.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "host/Shell.h"

namespace modkit_test {

class ClipBoard : public com::Object {
 public:
  std::map<std::string, com::Variant, com::NoCaseLess> values;
  com::Variant Value(const std::string& name) const {
    auto it = values.find(name);
    return it == values.end() ? com::Variant() : it->second;
  }
  void SetValue(const std::string& name, const com::Variant& value) { values[name] = value.Deref(); }
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<ClipBoard>("QuorvaneSession")
                                  .Get("Value", &ClipBoard::Value)
                                  .Put("Value", &ClipBoard::SetValue)
                                  .PutRef("Value", &ClipBoard::SetValue)
                                  .Done();
    return table;
  }
};

class Task : public com::Object {
 public:
  explicit Task(std::string u) : url(std::move(u)) {}
  std::string url;
  std::string Url() const { return url; }
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<Task>("QuorvaneTask").Get("Url", &Task::Url).Done();
    return table;
  }
};

class FakeDialog : public hostdouble::Dialog {
 public:
  struct Saved {
    std::string page;
    com::ComPtr<com::IDispatch> handler;
  };
  com::ComPtr<ClipBoard> clipboard = com::MakeObject<ClipBoard>();
  com::ComPtr<com::IDispatch> handler;
  com::Variant returnValue;
  std::string page;                    // the page shown
  std::vector<std::string> wentTo;     // GoNext targets
  std::map<std::string, Saved> restorePoints;

  com::ComPtr<ClipBoard> GetClipBoard() const { return clipboard; }
  void ClearClipboard() { clipboard->values.clear(); }
  com::ComPtr<com::IDispatch> Handler() const { return handler; }
  void SetHandler(com::IDispatch* h) { handler = com::ComPtr<com::IDispatch>(h); }
  com::Variant ReturnValue() const { return returnValue; }
  std::string SetRestorePoint(const std::string& name) {
    restorePoints[name] = {page, handler};
    handler.reset();
    return page;
  }
  void Restore(const std::string& name) {
    auto it = restorePoints.find(name);
    if (it == restorePoints.end()) com::Raise(5, "Quorvane.Dialog", "No such restore point");
    page = it->second.page;
    handler = it->second.handler;
    restorePoints.erase(it);
  }
  com::ComPtr<Task> GetRestoreTask(const std::string& name) const {
    auto it = restorePoints.find(name);
    if (it == restorePoints.end()) com::Raise(5, "Quorvane.Dialog", "No such restore point");
    return com::MakeObject<Task>(it->second.page);
  }
  void GoNext(const std::string& url) {
    wentTo.push_back(url);
    page = url;
  }
  // What the host does when the user closes the dialog: asks the handler; True stops.
  bool CloseByUser() {
    std::string url = page;
    com::Variant u(url), handled(true);
    com::Call(handler, "OnDialogClose", com::Ref(u), com::Ref(handled));
    return handled.ToBool();
  }
  bool BackByUser(const std::string& target) {
    com::Variant u(target), handled(true);
    com::Call(handler, "OnDialogBack", com::Ref(u), com::Ref(handled));
    return handled.ToBool();
  }

  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<FakeDialog>("QuorvaneDialog")
                                  .Get("ClipBoard", &FakeDialog::GetClipBoard)
                                  .Method("ClearClipboard", &FakeDialog::ClearClipboard)
                                  .Get("Handler", &FakeDialog::Handler)
                                  .PutRef("Handler", &FakeDialog::SetHandler)
                                  .Get("ReturnValue", &FakeDialog::ReturnValue)
                                  .Method("SetRestorePoint", &FakeDialog::SetRestorePoint)
                                  .Method("Restore", &FakeDialog::Restore)
                                  .Method("GetRestoreTask", &FakeDialog::GetRestoreTask)
                                  .Method("GoNext", &FakeDialog::GoNext)
                                  .Done();
    return table;
  }
};

// The module context: LoadDialog records its arguments, shows the page, runs the scripted
// page and, as the dialog window closes, calls the handler's OnDialogClose.
class FakeContext : public com::Object {
 public:
  struct LoadCall {
    std::int32_t from;
    std::string file, title;
    std::int32_t width, height;
    bool flagsGiven;
  };
  com::ComPtr<FakeDialog> dialog;
  std::vector<LoadCall> loads;
  std::function<void()> page;  // what the page does while it is open
  bool closeAfterPage = true;

  void LoadDialog(std::int32_t from, const std::string& file, const std::string& title, std::int32_t width,
                  std::int32_t height, const com::Variant& flags) {
    loads.push_back({from, file, title, width, height, !flags.IsMissing()});
    dialog->page = file;
    if (page) page();
    if (closeAfterPage) dialog->CloseByUser();
  }
  const com::DispatchTable& Table() const override {
    static const auto table =
        com::DispatchTable::Build<FakeContext>("QuorvaneModuleContext").Method("LoadDialog", &FakeContext::LoadDialog).Done();
    return table;
  }
};

}  // namespace modkit_test
