// QuorvaneHelp, Shell.Help: how pages and modules show help. Each request becomes an
// application URL of the help module ("quorvane://help/…") run through the shell's navigation
// as a help task, kept on the help level of the shell's history with the mode it was shown
// in. The object also decides where help shows (docked in the user panel or floating in the
// help window), keeps that choice and the pane's visibility as settings, and can make the
// help module rebuild its full-text index.
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"

namespace quorvane {

class Shell;
class WebPanel;

enum HelpModeEnum : std::int32_t { modeBrowsing = 0, modeContents = 1, modeContextSensitive = 2, modeSearchResults = 3 };

class Help : public com::Object {
 public:
  static constexpr std::size_t kUrlLimit = 4095;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Quorvane.Help"; }

  com::WithStatus<com::ComPtr<com::IDispatch>> Script() const;
  bool HasBackPage() const;
  bool HasForwardPage() const;
  com::Status GoBack() { return Step(false); }
  com::Status GoForward() { return Step(true); }
  com::Status GoContents();
  com::Status GoContext();
  com::Status Search(const std::string& query);
  com::Status OpenDocument(const std::string& key);
  com::Status Navigate(const std::string& helpFile);
  com::WithStatus<com::ComPtr<com::IDispatch>> QueryString() const;
  std::int32_t Mode() const { return mode_; }
  com::Status ForceReindex();
  bool Docked() const;
  com::Status SetDocked(bool docked);
  bool Visible() const;
  com::Status SetVisible(bool visible);
  com::Status OpenDocumentById(const std::string& id);
  std::string Context() const { return context_; }
  void SetContext(const std::string& context) { context_ = context; }

  // Shell.Help calls it once, right after making the object.
  com::HRESULT Initialize(Shell* shell);
  void UpdateButtons();

  // A value as it goes into a help URL: the characters that would split the query escaped.
  static std::string QueryValue(const std::string& value);
  // Whether a file name matches one of the seven patterns ForceReindex deletes.
  static bool IsIndexFile(const std::string& name);

 private:
  com::HRESULT Show(std::int32_t mode, const std::string& url);
  com::Status Step(bool forward);
  // The help page: the user panel's when docked, else the help window's (null when gone).
  WebPanel* HelpPage() const;
  void CallHelpPage(std::string_view function);

  Shell* shell_ = nullptr;
  std::int32_t mode_ = modeContents;
  std::string context_;
};

}  // namespace quorvane
