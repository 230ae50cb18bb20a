// The shell's application-wide parts that the core looks after: the error window after a page
// error, the notifications window, the application menu that matches the sign-in state, the
// theme chooser and the main window's caption (the owner window of file dialogs is the shared
// procedures' modHelper::GetOwnerWindowHandle). Also the core's
// menu resources (the signed-out and signed-in application menus).
#pragma once

#include <cstdint>
#include <string>

namespace benivo {

// The number the provider reports as its resource instance, and the resource module name the
// host's menu loader knows it by.
constexpr std::int32_t kCoreResourceInstance = 0x42560001;
std::string CoreResourceModule();
// Registers menus 109 (signed out) and 111 (signed in), every item enabled.
void RegisterCoreMenus();

// The two application menus' numbers.
constexpr std::int32_t kMenuSignedOut = 109, kMenuSignedIn = 111;

}  // namespace benivo

namespace benivo::modHelper {

void ShowPageError();
void ShowNotifications();
void UpdateAppMenu();
void RefreshAppMenu();
void ChooseTheme();
void UpdateShellCaption();
// The caption for a database, a user and the sample flag: "Friends (Pat) - Benivo", with
// " - THIS IS A SAMPLE DATABASE" after it for the sample; "Benivo" when nobody is signed in.
std::string ShellCaption(bool signedIn, const std::string& database, const std::string& user, bool sample);

}  // namespace benivo::modHelper
