// What the help module uses of the program: the application's folders, its objects and the
// help pane. In the program every member is a late-bound call on the application object
// (`AppHost`); the module's tests stand in a host of their own.
#pragma once

#include <memory>
#include <string>

#include "com/variant.h"

namespace qvhlpmod {

class HelpHost {
 public:
  virtual ~HelpHost() = default;
  // App.AppDir, App.ClassDir (empty when the system gives no such folder).
  virtual std::string AppDir() = 0;
  virtual std::string ClassDir() = 0;
  // A new file-system library object (App.Utils.FileSystem).
  virtual com::Variant FileSystem() = 0;
  // App.CreateObject(ProgID); raises the creation's error.
  virtual com::Variant CreateObject(const std::string& progId) = 0;
  // A value of the current help URL's query (App.Shell.Help.QueryString); empty when missing.
  virtual std::string QueryItem(const std::string& name) = 0;
  // The help pane's element "HelpContents": put (errors ignored: the pane may not be ready) and
  // read back.
  virtual void ShowHtml(const std::string& html) = 0;
  virtual std::string PaneHtml() = 0;
  // App.Session.Value.
  virtual std::string SessionValue(const std::string& name) = 0;
  virtual void SetSessionValue(const std::string& name, const std::string& value) = 0;
  // App.Shell.Page.AllowRedrawing.
  virtual void AllowRedrawing(bool allow) = 0;
  // App.Shell.Help.ForceReindex: the index files and the marker of <AppDir>/Help deleted.
  virtual void ForceReindex() = 0;
  // App.Execute (events begin with "*").
  virtual void Execute(const std::string& url) = 0;
  // App.Shell.Help.Context.
  virtual std::string HelpContext() = 0;
  virtual void SetHelpContext(const std::string& html) = 0;
  // Lets pending window messages run (App.Shell.DoEvents).
  virtual void DoEvents() = 0;
  // One line of the program's trace, category HELP.
  virtual void Trace(const std::string& line) = 0;
};

// The host over the application object.
std::shared_ptr<HelpHost> MakeAppHost(const com::Variant& application);

}  // namespace qvhlpmod
