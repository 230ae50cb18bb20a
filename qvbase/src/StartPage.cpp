// The start page's services and its navigation.
#include "qvbase/StartPage.h"

#include "com/guarded.h"
#include "com/late.h"

namespace qvbase {
namespace {
constexpr std::int32_t kUiModule = 1, kUiUrl = 3;
}  // namespace

std::string StartPageTitle(const std::string& given, const std::string& identityName) {
  if (!given.empty()) return given;
  if (identityName.find_first_not_of(" \t") == std::string::npos) return "Start Page";
  return identityName + (identityName.back() == 's' ? "' " : "'s ") + "Start Page";
}

const com::DispatchTable& StartPageServices::Table() const {
  static const auto table = com::DispatchTable::Build<StartPageServices>("StartPageServices")
      .Property("ShowTitle", &StartPageServices::ShowTitle, &StartPageServices::SetShowTitle)
      .Property("TitleHeight", &StartPageServices::TitleHeight, &StartPageServices::SetTitleHeight)
      .Property("TitleUrl", &StartPageServices::TitleUrl, &StartPageServices::SetTitleUrl)
      .Property("Message", &StartPageServices::Message, &StartPageServices::SetMessage)
      .Method("OnInitialize", &StartPageServices::OnInitialize)
      .Property("Title", &StartPageServices::Title, &StartPageServices::SetTitle)
      .Done();
  return table;
}

void StartPageServices::OnInitialize(com::Variant& application, com::Variant& context) {
  ServicesBase::OnInitialize(application, context);
  showTitle_ = false;
  titleHeight_ = 56;
  titleUrl_.clear();
  message_ = kWelcome;
}

std::string StartPageServices::Title() const {
  if (!title_.empty()) return title_;
  const com::Variant current = com::Get(com::Get(com::Get(app_, "Preferences"), "Identities"), "Current");
  return StartPageTitle("", com::Get(current, "Name").ToDisplayString());
}

void StartPageServices::SetTitle(const std::string& title) {
  title_ = title;
  const com::Variant shell = com::Get(app_, "Shell");
  if (!com::Get(shell, "IsOpen").ToBool()) return;
  const com::Variant history = com::Get(shell, "History");
  if (com::Get(com::Get(history, "Tasks"), "Count").ToInt32() <= 0) return;
  if (com::Get(com::Get(history, "CurrentTask"), "Url").ToDisplayString() != "quorvane://startpage") return;
  com::Put(com::Get(shell, "Panel"), "Title", title_);
}

com::HRESULT StartPageModule::Navigate(const std::string& url, bool& saveTask) {
  saveTask = true;
  if (!url.empty()) return com::S_OK;
  return com::Guarded([&] {
    StartPageServices& services = Ensure();
    com::Call(Context(), "LoadTitlebar", kUiUrl, services.TitleUrl(), services.TitleHeight());
    com::Call(Context(), "LoadPanel", kUiModule, std::string("startpage.htm"), services.ShowTitle());
    com::Put(com::Get(com::Get(App(), "Shell"), "Page"), "Title", services.Title());
  });
}

}  // namespace qvbase
