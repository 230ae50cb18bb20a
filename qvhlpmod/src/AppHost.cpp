// The help module's host in the program: each member a late-bound call on the application.
#include <cstdint>

#include "com/late.h"
#include "qvhlpmod/HelpHost.h"

namespace qvhlpmod {
namespace {

class AppHost : public HelpHost {
 public:
  explicit AppHost(com::Variant app) : app_(std::move(app)) {}

  std::string AppDir() override { return com::Get(app_, "AppDir").ToDisplayString(); }
  std::string ClassDir() override {
    try {
      return com::Get(app_, "ClassDir").ToDisplayString();
    } catch (const com::ComError&) {
      return {};  // no common application-data folder
    }
  }
  com::Variant FileSystem() override { return com::Get(com::Get(app_, "Utils"), "FileSystem"); }
  com::Variant CreateObject(const std::string& progId) override { return com::Call(app_, "CreateObject", progId); }

  std::string QueryItem(const std::string& name) override {
    try {
      const com::Variant items = com::Call(com::Get(Help(), "QueryString"), "Item", name);
      if (!items.IsObject()) return items.IsEmpty() ? std::string() : items.ToDisplayString();
      if (com::Get(items, "Count").ToInt32() < 1) return {};
      return com::Call(items, "Item", std::int32_t{1}).ToDisplayString();
    } catch (const com::ComError&) {
      return {};  // a help task without a query string, or without this item
    }
  }

  void ShowHtml(const std::string& html) override {
    try {
      com::Call(com::Get(Help(), "Script"), "SetUserContents", std::string("HelpContents"), html);
    } catch (const com::ComError&) {
      // The pane may not be ready yet: its next page shows when it is.
    }
  }
  std::string PaneHtml() override {
    return com::Call(com::Get(Help(), "Script"), "GetUserContents", std::string("HelpContents")).ToDisplayString();
  }

  std::string SessionValue(const std::string& name) override {
    const com::Variant value = com::Get(com::Get(app_, "Session"), "Value", name);
    return value.IsEmpty() || value.IsNull() ? std::string() : value.ToDisplayString();
  }
  void SetSessionValue(const std::string& name, const std::string& value) override {
    com::Put(com::Get(app_, "Session"), "Value", name, value);
  }

  void AllowRedrawing(bool allow) override {
    com::Put(com::Get(com::Get(app_, "Shell"), "Page"), "AllowRedrawing", allow);
  }
  void ForceReindex() override { com::Call(Help(), "ForceReindex"); }
  void Execute(const std::string& url) override { com::Call(app_, "Execute", url); }
  std::string HelpContext() override { return com::Get(Help(), "Context").ToDisplayString(); }
  void SetHelpContext(const std::string& html) override { com::Put(Help(), "Context", html); }
  void DoEvents() override {
    try {
      com::Call(com::Get(app_, "Shell"), "DoEvents");
    } catch (const com::ComError&) {
      // Nothing waiting can be let through: the page simply shows later.
    }
  }
  void Trace(const std::string& line) override {
    try {
      com::Call(com::Get(app_, "Shell"), "Trace", std::string("HELP"), line);
    } catch (const com::ComError&) {
      // A trace line that cannot be written changes nothing the user sees.
    }
  }

 private:
  com::Variant Help() { return com::Get(com::Get(app_, "Shell"), "Help"); }
  com::Variant app_;
};

}  // namespace

std::shared_ptr<HelpHost> MakeAppHost(const com::Variant& application) { return std::make_shared<AppHost>(application); }

}  // namespace qvhlpmod
