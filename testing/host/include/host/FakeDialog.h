// The host's one dialog as the dialog tests drive it, on the host double's Dialog: its
// clipboard (names without regard to case, as the program's store compares them; when asked,
// every store logged in order with whether it went by reference), its handler and return
// value, the page shown, restore points that save and bring back the page and its handler, and
// the host's side of closing and going back (the handler is offered the close or the step back
// with Handled True). `FakeModuleContext` shows the first page, plays it and closes the window
// as the host does; a test with other needs writes its own.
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

namespace hostdouble {

// One store on the clipboard.
struct ClipStore {
  std::string name;
  com::Variant value;
  bool byRef;
};

class FakeClipBoard : public com::Object {
 public:
  std::map<std::string, com::Variant, com::NoCaseLess> values;
  // With `logStores`, every store is kept in `log` too (which holds the values it keeps alive).
  bool logStores = false;
  std::vector<ClipStore> log;

  com::Variant Value(const std::string& name, const com::Variant& defaultValue = com::Missing()) const {
    auto it = values.find(name);
    if (it != values.end()) return it->second;
    return defaultValue.IsMissing() ? com::Variant() : defaultValue.Deref();
  }
  // The stores logged, each as "name=value" ("name&object" by reference; Empty, Nothing, object
  // for what has no text).
  std::vector<std::string> LogText() const {
    std::vector<std::string> out;
    for (const auto& s : log)
      out.push_back(s.name + (s.byRef ? "&" : "=") +
                    (s.value.IsObject() ? (s.value.IsNothing() ? "Nothing" : "object")
                                        : s.value.IsEmpty() ? "Empty" : s.value.ToDisplayString()));
    return out;
  }
  void SetValue(const std::string& name, const com::Variant& value) { Store(name, value, false); }
  void SetValueRef(const std::string& name, const com::Variant& value) { Store(name, value, true); }
  const com::DispatchTable& Table() const override {
    using C = FakeClipBoard;
    static const auto t = com::DispatchTable::Build<C>("QuorvaneSession")
                              .Get("Value", &C::Value, com::DISPID_VALUE)
                              .Put("Value", &C::SetValue, com::DISPID_VALUE)
                              .PutRef("Value", &C::SetValueRef, com::DISPID_VALUE)
                              .Done();
    return t;
  }

 private:
  void Store(const std::string& name, const com::Variant& value, bool byRef) {
    values[name] = value.Deref();
    if (logStores) log.push_back({name, value.Deref(), byRef});
  }
};

// A task of the host's history: its address and help key.
class FakeTask : public com::Object {
 public:
  explicit FakeTask(std::string address) : url(std::move(address)) {}
  std::string url;
  std::string helpKey;
  std::string Url() const { return url; }
  std::string HelpKey() const { return helpKey; }
  void SetHelpKey(const std::string& k) { helpKey = k; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<FakeTask>("QuorvaneTask")
                              .Get("Url", &FakeTask::Url)
                              .Property("HelpKey", &FakeTask::HelpKey, &FakeTask::SetHelpKey)
                              .Done();
    return t;
  }
};

class FakeDialog : public Dialog {
 public:
  struct Saved {
    std::string page;
    com::ComPtr<com::IDispatch> handler;
  };
  com::ComPtr<FakeClipBoard> clipboard = com::MakeObject<FakeClipBoard>();
  com::Variant returnValue;
  com::ComPtr<com::IDispatch> handler;
  bool waitForClose = true;
  std::string page;                   // the page shown
  std::string nextPage;               // where GoNext without a page goes
  std::vector<std::string> wentTo;    // GoNext targets
  std::vector<std::string> pages;     // every page shown after the first (GoNext, Restore), in order
  int clears = 0, closes = 0;
  com::ComPtr<com::IDispatch> document;  // the page's document (its Script), when a test gives one
  std::map<std::string, Saved> restorePoints;

  com::ComPtr<FakeClipBoard> ClipBoard() const { return clipboard; }
  std::string NextPage() const { return nextPage; }
  void SetNextPage(const std::string& p) { nextPage = p; }
  com::ComPtr<com::IDispatch> Document() const { return document; }
  com::Variant ReturnValue() const { return returnValue; }
  void SetReturnValue(const com::Variant& v) { returnValue = v.Deref(); }
  com::ComPtr<com::IDispatch> Handler() const { return handler; }
  void SetHandler(com::IDispatch* h) { handler = com::ComPtr<com::IDispatch>(h); }
  void ClearClipboard() {
    ++clears;
    clipboard->values.clear();
  }
  bool WaitForClose() const { return waitForClose; }
  void SetWaitForClose(bool w) { waitForClose = w; }
  std::string SetRestorePoint(const std::string& name) {
    restorePoints[name] = {page, handler};
    return page;
  }
  void Restore(const std::string& name) {
    auto it = restorePoints.find(name);
    if (it == restorePoints.end()) com::Raise(5, "Quorvane.Dialog", "No such restore point");
    Show(it->second.page);
    handler = it->second.handler;
    restorePoints.erase(it);
  }
  com::ComPtr<FakeTask> GetRestoreTask(const std::string& name) const {
    auto it = restorePoints.find(name);
    if (it == restorePoints.end()) com::Raise(5, "Quorvane.Dialog", "No such restore point");
    return com::MakeObject<FakeTask>(it->second.page);
  }
  void GoNext(const com::Variant& url) {
    const std::string next = url.IsMissing() ? nextPage : url.ToDisplayString();
    wentTo.push_back(next);
    Show(next);
  }
  // Shows `url` as the current page.
  void Show(const std::string& url) {
    page = url;
    pages.push_back(url);
  }
  // What the page wrote, by name.
  com::Variant Clip(const std::string& name) const { return clipboard->Value(name, com::Missing()); }

  // The user closes the window: the handler is asked with Handled True; answers Handled (True
  // keeps the window open).
  bool CloseByUser() { return Offer("OnDialogClose", page); }
  // The user goes back to `previous`; answers Handled (False: the host goes back itself).
  bool Back(const std::string& previous) { return Offer("OnDialogBack", previous); }
  // Close as the page calls it: without a handler the window closes; a handler may keep it open
  // by answering Handled True. Answers whether it closed.
  bool Close(const com::Variant& url) {
    ++closes;
    if (!handler) {
      isOpen = false;
      return true;
    }
    const bool kept = Offer("OnDialogClose", url.IsMissing() ? page : url.ToDisplayString());
    if (!kept) isOpen = false;
    return !kept;
  }

  const com::DispatchTable& Table() const override {
    using D = FakeDialog;
    static const auto t = com::DispatchTable::Build<D>("QuorvaneDialog")
                              .Inherit(Dialog::Table())
                              .Get("ClipBoard", &D::ClipBoard)
                              .Property("ReturnValue", &D::ReturnValue, &D::SetReturnValue)
                              .Get("Handler", &D::Handler)
                              .PutRef("Handler", &D::SetHandler)
                              .Method("ClearClipboard", &D::ClearClipboard)
                              .Property("WaitForClose", &D::WaitForClose, &D::SetWaitForClose)
                              .Method("SetRestorePoint", &D::SetRestorePoint)
                              .Method("Restore", &D::Restore)
                              .Method("GetRestoreTask", &D::GetRestoreTask)
                              .Method("GoNext", &D::GoNext)
                              .Property("NextPage", &D::NextPage, &D::SetNextPage)
                              .Method("Close", &D::Close)
                              .Get("Document", &D::Document)
                              .Done();
    return t;
  }

 private:
  bool Offer(const char* member, const std::string& url) {
    com::Variant u(url), handled(true);
    com::ComPtr<com::IDispatch> h = handler;  // the handler may change while it answers
    com::Call(h, member, com::Ref(u), com::Ref(handled));
    return handled.ToBool();
  }
};

// The module context: LoadDialog records its arguments, shows the page, runs the scripted
// page and, as the dialog window closes, calls the handler's OnDialogClose (unless the test
// keeps the window open: a window that does not wait).
class FakeModuleContext : public com::Object {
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

  // The one window opened since the last `Clear`, as "file widthxheight" ("N windows" else).
  std::string OneWindow() const {
    if (loads.size() != 1) return std::to_string(loads.size()) + " windows";
    return loads[0].file + " " + std::to_string(loads[0].width) + "x" + std::to_string(loads[0].height);
  }
  // No window opened yet, and the clipboard's log empty.
  void Clear() {
    loads.clear();
    dialog->clipboard->log.clear();
  }

  // A page that writes `answers` and closes with `result`; what the clipboard's log held when it
  // opened goes to `seen`.
  void Answer(std::vector<std::pair<std::string, com::Variant>> answers, bool result, std::vector<std::string>* seen = nullptr) {
    page = [this, answers = std::move(answers), result, seen] {
      if (seen) *seen = dialog->clipboard->LogText();
      for (const auto& [k, v] : answers) dialog->clipboard->values[k] = v;
      dialog->returnValue = com::Variant(result);
    };
  }

  void LoadDialog(std::int32_t from, const std::string& file, const std::string& title, std::int32_t width,
                  std::int32_t height, const com::Variant& flags) {
    loads.push_back({from, file, title, width, height, !flags.IsMissing()});
    dialog->page = file;
    dialog->isOpen = true;
    if (page) page();
    if (closeAfterPage && !dialog->CloseByUser()) dialog->isOpen = false;
  }
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<FakeModuleContext>("QuorvaneModuleContext")
                                  .Method("LoadDialog", &FakeModuleContext::LoadDialog)
                                  .Done();
    return table;
  }
};

}  // namespace hostdouble
