// QuorvaneHistory: the script's handle on the shell's history. Each move asks the shell for
// consent, moves in the shell's task queues and has the shell run the resulting task.
#pragma once

#include "tasks/HostShell.h"
#include "tasks/Task.h"
#include "com/dispatch.h"

namespace quorvane {

class History : public com::Object {
 public:
  History(HostShell* shell, com::ComPtr<Tasks> usage, std::string homeUrl)
      : shell_(shell), usage_(std::move(usage)), homeUrl_(std::move(homeUrl)), startTime_(LocalNow()) {}
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Quorvane.History"; }
  // The shell is going away.
  void Detach() { shell_ = nullptr; }

  com::Status Refresh();
  com::Status GoBack(const com::Variant& ignoreEvent);
  com::Status GoForward(const com::Variant& ignoreEvent);
  com::Status GoHome(const com::Variant& ignoreEvent);
  com::Status Return(const com::Variant& ignoreEvent);
  com::Status Clear();
  com::Status Cancel(const com::Variant& ignoreEvent);
  com::WithStatus<com::ComPtr<com::IDispatch>> CurrentTask() const;
  com::Status ClearTo(const std::string& url);
  com::WithStatus<com::ComPtr<com::IDispatch>> TasksMember() const;
  com::WithStatus<com::Date> StartTime() const;
  com::WithStatus<com::Variant> CanGoBack() const;

 private:
  // GoBack and GoForward: peek, ask, move, run.
  template <class Peek, class Pop>
  com::HRESULT Move(const com::Variant& ignoreEvent, Peek peek, Pop pop);
  // Return and Cancel: ask with no URL, move, clear forward, run.
  template <class Step>
  com::HRESULT Leave(const com::Variant& ignoreEvent, Step step);

  HostShell* shell_;
  com::ComPtr<Tasks> usage_;
  std::string homeUrl_;
  com::Date startTime_;
};

}  // namespace quorvane
