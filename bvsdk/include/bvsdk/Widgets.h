// Three small registries of what modules put on shared pages: the start-page widgets (the
// SDK's own reminders widget and whatever modules add for "widgets-load", from sign-in to
// sign-out), the home-page reminders ("homepage-init") and the settings-area categories
// ("settings-categories").
#pragma once

#include <string>

#include "bvsdk/Record.h"

namespace bvsdk {

// The host's widget style flags.
enum WidgetStyle : std::int32_t { styleTitle = 1, styleAutoHeight = 2, styleBorder = 4 };

class Widget : public Record {
 public:
  Widget();
  const com::DispatchTable& Table() const override;
};

class Widgets : public Record {
 public:
  Widgets();
  com::Variant GetNewWidget(const std::string& key);
  com::ComPtr<com::IDispatch> GetNewWidgetOptionsActionEventData();
  com::ComPtr<com::IDispatch> GetNewWidgetOptionsEventData();
  com::ComPtr<com::IDispatch> GetNewWidgetDeferredEventData();

  // Sign-in: registers the reminders widget, then fires "widgets-load".
  void LoadDefaultWidgets();
  // Sign-out: empties the registry.
  void ClearWidgets();

  const com::DispatchTable& Table() const override;
};

class HomePageReminder : public Record {
 public:
  HomePageReminder();
  const com::DispatchTable& Table() const override;
};

class HomePage : public Record {
 public:
  HomePage();
  com::ComPtr<HomePageReminder> GetNewReminder();
  const com::DispatchTable& Table() const override;
};

class SettingsCategory : public Record {
 public:
  SettingsCategory();
  const com::DispatchTable& Table() const override;
};

class Settings : public Record {
 public:
  Settings();
  com::ComPtr<SettingsCategory> GetNewCategory();
  const com::DispatchTable& Table() const override;
};

inline constexpr const char* kRemindersWidgetKey = "benivo-reminders";

}  // namespace bvsdk
