// The template's tests drive the host's dialog of the host double (host/FakeDialog.h) through
// a module context whose LoadDialog runs a scripted page and then closes the dialog the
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
#include "host/FakeDialog.h"

namespace modkit_test {

using ClipBoard = hostdouble::FakeClipBoard;
using Task = hostdouble::FakeTask;
using FakeDialog = hostdouble::FakeDialog;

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
