// Fakes for the donor dialogs' tests, on the host double: the host's one dialog
// (host/FakeDialog.h); a module context whose LoadDialog records the page, title and size and plays the
// page the test scripts before closing the window as the host does; a shell that records
// navigation; and an actions module whose actions keep what is set on them.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "host/Application.h"
#include "host/FakeDialog.h"
#include "procedures/accessors.h"

namespace donors::testing {

using com::Variant;

using Stored = hostdouble::ClipStore;
using FakeClipBoard = hostdouble::FakeClipBoard;
using FakeTask = hostdouble::FakeTask;
using FakeDialog = hostdouble::FakeDialog;

// One LoadDialog call: its page, title and size (Empty when not given), and the clipboard the
// page found.
struct Opened {
  std::int32_t from = 0;
  std::string file, title;
  Variant width, height;
  bool flagsGiven = false;
  std::map<std::string, Variant, com::NoCaseLess> saw;
  std::vector<Stored> stores;  // every store before the page opened, in order
};

class FakeContext : public com::Object {
 public:
  com::ComPtr<FakeDialog> dialog;
  std::vector<Opened> opened;
  // What the page does while it is open (set the return value, write outputs, open steps).
  std::function<void(FakeDialog&)> page;

  void LoadDialog(std::int32_t from, const std::string& file, const std::string& title, const Variant& width,
                  const Variant& height, const Variant& flags) {
    Opened o{from, file, title, width.IsMissing() ? Variant() : width.Deref(),
             height.IsMissing() ? Variant() : height.Deref(), !flags.IsMissing(), dialog->clipboard->values,
             dialog->clipboard->log};
    opened.push_back(std::move(o));
    dialog->clipboard->log.clear();
    dialog->page = file;
    dialog->isOpen = true;
    dialog->returnValue = Variant();
    if (page) page(*dialog);
    if (dialog->isOpen) dialog->Close(Variant());
    dialog->isOpen = false;
    dialog->handler.reset();
  }
  const com::DispatchTable& Table() const override {
    static const auto t =
        com::DispatchTable::Build<FakeContext>("QuorvaneModuleContext").Method("LoadDialog", &FakeContext::LoadDialog).Done();
    return t;
  }
};

class FakeShell : public hostdouble::Shell {
 public:
  std::vector<std::string> navigations;
  void Navigate(const std::string& url, const Variant&) { navigations.push_back(url); }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<FakeShell>("QuorvaneShell")
        .Inherit(hostdouble::Shell::Table())
        .Method("Navigate", &FakeShell::Navigate)
        .Done();
    return t;
  }
};

// An object whose members are whatever the code sets on it (an action, an assignee, a
// mailing process, its items): a name read before it is set reads Empty.
class Bag : public com::Object {
 public:
  std::vector<std::pair<std::string, Variant>> fields;
  std::vector<std::string> puts;  // member names in the order they were set
  Variant& Field(std::string_view name) {
    for (auto& [n, v] : fields)
      if (com::EqualsNoCase(n, name)) return v;
    fields.emplace_back(std::string(name), Variant());
    return fields.back().second;
  }
  Variant Get(std::string_view name) {
    for (auto& [n, v] : fields)
      if (com::EqualsNoCase(n, name)) return v;
    return Variant();
  }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<Bag>("Bag").Done();
    return t;
  }

 protected:
  com::HRESULT ResolveName(std::string_view name, com::DISPID& id) override {
    Field(name);
    for (std::size_t i = 0; i < fields.size(); ++i)
      if (com::EqualsNoCase(fields[i].first, name)) id = static_cast<com::DISPID>(1000 + i);
    return com::S_OK;
  }
  com::HRESULT InvokeDynamic(com::DISPID id, com::WORD flags, std::span<Variant> args, Variant* result,
                             com::ExcepInfo*) override {
    auto& [name, value] = fields.at(static_cast<std::size_t>(id - 1000));
    if (flags & (com::DISPATCH_PROPERTYPUT | com::DISPATCH_PROPERTYPUTREF)) {
      value = args.back().Deref();
      puts.push_back(name);
      return com::S_OK;
    }
    if (result) *result = value;
    return com::S_OK;
  }
};

class FakeAssignees : public com::Object {
 public:
  std::vector<Variant> items;
  void Add(const Variant& a) { items.push_back(a.Deref()); }
  com::ComPtr<com::IEnumVARIANT> NewEnum() const { return com::MakeSnapshotEnum(items); }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<FakeAssignees>("Assignees")
        .Method("Add", &FakeAssignees::Add)
        .NewEnum(&FakeAssignees::NewEnum)
        .Done();
    return t;
  }
};

// An action of the fake actions module: a bag with its kind and its assignee list.
inline com::ComPtr<Bag> NewAction(const std::string& kind) {
  auto action = com::MakeObject<Bag>();
  action->Field("Kind") = Variant(kind);
  action->Field("Assignees") = Variant(com::MakeObject<FakeAssignees>());
  return action;
}

inline com::ComPtr<Bag> NewAssigneeBag(std::int32_t id, bool isUser) {
  auto a = com::MakeObject<Bag>();
  a->Field("EntityId") = Variant(id);
  a->Field("IsUser") = Variant(isUser);
  return a;
}

class FakeActions : public com::Object {
 public:
  std::vector<com::ComPtr<Bag>> made;
  std::map<std::int32_t, com::ComPtr<Bag>> saved;
  com::ComPtr<Bag> Make(const std::string& kind) {
    made.push_back(NewAction(kind));
    return made.back();
  }
  com::ComPtr<Bag> NewEvent() { return Make("Event"); }
  com::ComPtr<Bag> NewTask() { return Make("Task"); }
  com::ComPtr<Bag> NewNote() { return Make("Note"); }
  com::ComPtr<Bag> NewFile() { return Make("File"); }
  com::ComPtr<Bag> NewAssignee(std::int32_t id) {
    if (id == 0) com::Raise(1000, "Assignee.EntityId", "The EntityId for this Assignee is invalid: 0");
    return NewAssigneeBag(id, false);
  }
  com::ComPtr<Bag> GetActionFromActionId(std::int32_t id) { return saved.at(id); }
  const com::DispatchTable& Table() const override {
    using A = FakeActions;
    static const auto t = com::DispatchTable::Build<A>("Service")
        .Method("NewEvent", &A::NewEvent)
        .Method("NewTask", &A::NewTask)
        .Method("NewNote", &A::NewNote)
        .Method("NewFile", &A::NewFile)
        .Method("NewAssignee", &A::NewAssignee)
        .Method("GetActionFromActionId", &A::GetActionFromActionId)
        .Done();
    return t;
  }
};

// Each assignee of an action as "<id>:user" or "<id>:donor", in order.
inline std::vector<std::string> AssigneesOf(Bag& action) {
  std::vector<std::string> out;
  com::ForEach(action.Get("Assignees"), [&](const Variant& a) {
    out.push_back(com::Get(a, "EntityId").ToDisplayString() + (com::Get(a, "IsUser").ToBool() ? ":user" : ":donor"));
  });
  return out;
}

// The host as the dialogs see it: App with the fake shell, dialog, context and actions
// module, the signed-in user 7, and every right granted unless a test takes one away.
struct FakeHost {
  com::ComPtr<hostdouble::Application> app = com::MakeObject<hostdouble::Application>();
  com::ComPtr<FakeShell> shell = com::MakeObject<FakeShell>();
  com::ComPtr<FakeDialog> dialog = com::MakeObject<FakeDialog>();
  com::ComPtr<FakeContext> context = com::MakeObject<FakeContext>();
  com::ComPtr<FakeActions> actions = com::MakeObject<FakeActions>();

  FakeHost() {
    dialog->clipboard->logStores = true;  // the controllers' stores are checked in order
    shell->dialog = dialog;
    app->shell = shell;
    context->dialog = dialog;
    app->security->allowAll = true;
    app->security->currentUser = com::MakeObject<hostdouble::User>();
    app->security->currentUser->userId = 7;
    app->modules->Register("Actions", actions);
    benivo::modQuorvane::SetApplication(app);
    benivo::modQuorvane::SetModuleContext(context);
  }
  ~FakeHost() {
    benivo::modQuorvane::SetModuleContext(nullptr);
    benivo::modQuorvane::SetApplication(nullptr);
  }
  Opened& Last() { return context->opened.back(); }
  // The page confirms (or not) and writes `outputs`.
  void PageAnswers(Variant answer, std::map<std::string, Variant> outputs = {}) {
    context->page = [answer, outputs](FakeDialog& d) {
      for (const auto& [k, v] : outputs) d.clipboard->values[k] = v;
      d.returnValue = answer;
    };
  }
};

}  // namespace donors::testing
