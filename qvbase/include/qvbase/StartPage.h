// The start page module (App.Modules.StartPage): quorvane://startpage shows the widgets the
// modules registered on the host's start page (startpage.htm: a grid of 8 rows of up to 4
// columns), under a title made from the user's identity unless one was given, with the
// welcome text in the task menu.
#pragma once

#include <cstdint>
#include <string>

#include "qvbase/StandardModule.h"

namespace qvbase {

// The title: `given` when not empty, else "Start Page" after the identity's name ("Chris' ",
// "Ann's "); a blank name gives "Start Page".
std::string StartPageTitle(const std::string& given, const std::string& identityName);

class StartPageServices : public ServicesBase {
 public:
  static constexpr const char* kWelcome =
      "Welcome to your start page. Use the buttons at the top to select the section you want to use. Common "
      "Tasks are always available on the left side of the page.";

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "QVBASE_1_12.StartPageServices"; }
  void OnInitialize(com::Variant& application, com::Variant& context) override;

  // The page's fields, read and written by callers; they take effect at the next navigation.
  bool ShowTitle() const { return showTitle_; }
  void SetShowTitle(bool v) { showTitle_ = v; }
  std::int16_t TitleHeight() const { return titleHeight_; }
  void SetTitleHeight(std::int16_t v) { titleHeight_ = v; }
  std::string TitleUrl() const { return titleUrl_; }
  void SetTitleUrl(const std::string& v) { titleUrl_ = v; }
  std::string Message() const { return message_; }
  void SetMessage(const std::string& v) { message_ = v; }

  std::string Title() const;
  // Also retitles the shell's panel at once when the start page is the current task.
  void SetTitle(const std::string& title);

 private:
  bool showTitle_ = false;
  std::int16_t titleHeight_ = 56;
  std::string titleUrl_, message_ = kWelcome, title_;
};

class StartPageModule : public StandardModule<StartPageServices> {
 public:
  StartPageModule() : StandardModule("startpage", "QVBASE_1_12.StartPageModule", "StartPageModule") {}
  // Every path is kept as a task; only the module's root loads the page.
  com::HRESULT Navigate(const std::string& url, bool& saveTask) override;
};

}  // namespace qvbase
