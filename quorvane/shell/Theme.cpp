// Loading themes from theme.ini and the exported control colours.
#include "shell/Theme.h"

#include <array>
#include <string_view>

#include "model/ProviderEvents.h"
#include "state/HostState.h"
#include "model/ModuleRegistry.h"
#include "shell/ShellFrame.h"
#include "shell/ShellRun.h"
#include "quorvane/interfaces.h"
#include "win/profile.h"
#include "win/system.h"
#include "win/window.h"
#if QUORVANE_WITH_APPMENU
#include "shell/AppMenu.h"
#endif

namespace quorvane {
namespace {

// Applies a named theme by reading its ini file into the frame's metrics and colours, the menu
// colours and the control colours. ApplyTheme drives it: it checks and records the name, runs the
// three Apply steps if the file has sections, then tells the provider and the modules and
// refreshes an open shell. The steps write straight into shared state, and the exported getters
// read the control colours from there. A key the file leaves out keeps the value already in force.
std::string& ThemeName() {
  static std::string name;
  return name;
}

// The section to read for S: "S.<major>.<minor>", then "S.<major>", then S, the first that
// exists with at least one entry.
std::string PickSection(const std::string& section, const std::string& file) {
  const win::OSVERSIONINFO os = win::GetVersionEx();
  // For section "frame" on version 10.0 this tries "frame.10.0", then "frame.10". The plain name
  // is returned untested, so if it is missing too, every key reads as missing and nothing changes.
  for (const std::string& name : {section + "." + std::to_string(os.dwMajorVersion) + "." + std::to_string(os.dwMinorVersion),
                                  section + "." + std::to_string(os.dwMajorVersion)}) {
    if (!win::GetPrivateProfileSection(name, 32767, file).empty()) return name;
  }
  return section;
}

// A key's integer, or nothing when the key is missing (read as -1) or below 0.
template <class T>
void ReadInto(const std::string& section, std::string_view key, const std::string& file, T& target) {
  const int value = static_cast<int>(win::GetPrivateProfileInt(section, key, -1, file));
  // Zero passes, so a theme can set a height of 0 or the colour 0. On a negative value the target
  // is left untouched, which lets callers preset it with a default or a -1 marker.
  if (value >= 0) target = static_cast<T>(value);
}

void ApplyFrame(const std::string& file) {
  const std::string s = PickSection("frame", file);
  ShellFrame& frame = Frame();
  FrameMetrics& m = frame.Metrics();
  FrameColours& c = frame.Colours();
  ReadInto(s, "toolbar-height", file, m.toolbarHeight);
  ReadInto(s, "statusbar-height", file, m.statusbarHeight);
  // Read into locals first because each height goes to two fields, the theme's own and the current
  // one. The -1 survives when the key is missing, and then neither field changes.
  int navbar = -1, titlebar = -1;
  ReadInto(s, "navbar-height", file, navbar);
  ReadInto(s, "titlebar-height", file, titlebar);
  if (navbar >= 0) m.themeNavbarHeight = m.navbarHeight = navbar;
  if (titlebar >= 0) m.themeTitlebarHeight = m.titlebarHeight = titlebar;
  ReadInto(s, "gutter-width", file, m.gutterWidth);
  ReadInto(s, "border-left-width", file, m.borderLeftWidth);
  ReadInto(s, "border-right-width", file, m.borderRightWidth);
  ReadInto(s, "userband-height", file, m.userbandHeight);
  ReadInto(s, "menu-width", file, m.menuWidth);
  ReadInto(s, "gutter-color", file, c.gutter);
  ReadInto(s, "gutter-color-left-border", file, c.gutterLeftLine);
  ReadInto(s, "gutter-color-right-border", file, c.gutterRightLine);
  ReadInto(s, "top-gutter-height", file, m.topGutterHeight);
  ReadInto(s, "active-border-color", file, c.activeBorder);
  ReadInto(s, "inactive-border-color", file, c.inactiveBorder);
  ReadInto(s, "dark-active-color", file, c.darkActiveCaption);
  ReadInto(s, "light-active-color", file, c.lightActiveCaption);
  ReadInto(s, "inactive-color", file, c.inactiveCaption);
  ReadInto(s, "light-edge-color", file, c.lightEdge);
  ReadInto(s, "shadow-edge-color", file, c.shadowEdge);
  ReadInto(s, "active-text-color", file, c.activeCaptionText);
  ReadInto(s, "inactive-text-color", file, c.inactiveCaptionText);
  const std::string style = win::GetPrivateProfileString(s, "caption-style", "", 256, file);
  // A missing or empty style keeps the frame's present caption style.
  if (!style.empty()) frame.SetCaptionStyle(style);
}

void ApplyAppMenu(const std::string& file) {
  const std::string s = PickSection("appmenu", file);
  // The background is needed in both builds: the frame's menu bar colour is set here, and with the
  // app menu compiled in the same key is read again below for the menu itself.
  ReadInto(s, "color-background", file, Frame().Colours().menuBar);
#if QUORVANE_WITH_APPMENU
  for (std::string_view key : {"color-background", "color-text", "color-grayed-text", "color-border", "color-highlight",
                               "color-highlighttext", "color-highlightborder"}) {
    // Declared inside the loop so that a missing key starts from -1 again and cannot inherit the
    // previous key's colour.
    int value = -1;
    ReadInto(s, key, file, value);
    if (value >= 0) TheAppMenu()->SetThemeColour(key, static_cast<std::uint32_t>(value));
  }
#endif
}

void ApplyControls(const std::string& file) {
  const std::string s = PickSection("controls", file);
  ControlColours& c = CurrentControlColours();
  // Pairs each key with the address of its field, so reading a key updates the shared colours in
  // place. The size must match the list: a larger one would add pairs with an empty key and a null
  // target.
  const std::array<std::pair<std::string_view, std::uint32_t*>, 13> keys{{
      {"control-back-color", &c.controlBack}, {"control-fore-color", &c.controlFore},
      {"control-border-color", &c.controlBorder}, {"heading-back-color", &c.headingBack},
      {"heading-fore-color", &c.headingFore}, {"heading-border-color", &c.headingBorder},
      {"button-back-color", &c.buttonBack}, {"button-over-color", &c.buttonOver},
      {"button-down-color", &c.buttonDown}, {"button-fore-color", &c.buttonFore},
      {"button-border-color", &c.buttonBorder}, {"list-row-color", &c.listRow},
      {"list-alt-row-color", &c.listAltRow}}};
  for (const auto& [key, target] : keys) ReadInto(s, key, file, *target);
}

bool FileExists(const std::string& file) {
  // Tests for section names, not for the file itself, so a file without any section counts as
  // absent.
  return !win::GetPrivateProfileSectionNames(32767, file).empty();
}

}  // namespace

ControlColours& CurrentControlColours() {
  static ControlColours colours;
  return colours;
}

const std::string& CurrentThemeName() { return ThemeName(); }

std::string ThemeFile(const std::string& name) { return Host().themeDirectory + "/" + name + "/theme.ini"; }

void ResetTheme() {
  ThemeName().clear();
  // Assigns over the same object, so references handed out earlier stay valid and see the
  // defaults. The frame's metrics and colours are not reset here.
  CurrentControlColours() = ControlColours{};
}

com::HRESULT ApplyTheme(const std::string& name) {
  // The limit counts UTF-16 units, as the name's wide form did.
  std::size_t units = 0;
  // Counts from UTF-8 lead bytes: continuation bytes add 0, a four-byte character adds 2 (a
  // surrogate pair), any other adds 1. So 127 four-byte characters make 254 and pass, while 128
  // make 256 and are refused.
  for (unsigned char ch : name) units += (ch & 0xC0) != 0x80 ? ((ch >= 0xF0) ? 2 : 1) : 0;
  // Refused before anything is changed, so a bad name leaves the current theme in place.
  if (name.empty() || units > 254) return com::E_INVALIDARG;
  // Recorded before the file is looked for: a name without a usable file still becomes the current
  // theme, is announced and returns S_OK.
  ThemeName() = name;
  const std::string file = ThemeFile(name);
  if (FileExists(file)) {
    ApplyFrame(file);
    ApplyAppMenu(file);
    ApplyControls(file);
  }
  // Sent after the values are applied, so a listener that asks for the colours gets the new ones.
  NotifyProviderEvent(eventThemeChanged);
  if (Host().modules) Host().modules->Broadcast("theme-changed");
  if (RunState().shellOpen) {
    const win::HWND shell = Frame().ShellWindow();
    // Keeps mouse and keyboard input away from the shell while its panes are refreshed.
    win::EnableWindow(shell, false);
    Frame().RefreshPanes();
    win::EnableWindow(shell, true);
  }
  return com::S_OK;
}

}  // namespace quorvane

using quorvane::CurrentControlColours;

extern "C" {
// C linkage and default visibility keep these names plain and exported. Each call returns the
// colour of that moment, so a caller holding a copy must ask again after a theme change.
__attribute__((visibility("default"))) std::uint32_t GetControlBackColor() { return CurrentControlColours().controlBack; }
__attribute__((visibility("default"))) std::uint32_t GetControlForeColor() { return CurrentControlColours().controlFore; }
__attribute__((visibility("default"))) std::uint32_t GetControlBorderColor() { return CurrentControlColours().controlBorder; }
__attribute__((visibility("default"))) std::uint32_t GetHeadingBackColor() { return CurrentControlColours().headingBack; }
__attribute__((visibility("default"))) std::uint32_t GetHeadingForeColor() { return CurrentControlColours().headingFore; }
__attribute__((visibility("default"))) std::uint32_t GetHeadingBorderColor() { return CurrentControlColours().headingBorder; }
__attribute__((visibility("default"))) std::uint32_t GetButtonBackColor() { return CurrentControlColours().buttonBack; }
__attribute__((visibility("default"))) std::uint32_t GetButtonOverColor() { return CurrentControlColours().buttonOver; }
__attribute__((visibility("default"))) std::uint32_t GetButtonDownColor() { return CurrentControlColours().buttonDown; }
__attribute__((visibility("default"))) std::uint32_t GetButtonForeColor() { return CurrentControlColours().buttonFore; }
__attribute__((visibility("default"))) std::uint32_t GetButtonBorderColor() { return CurrentControlColours().buttonBorder; }
__attribute__((visibility("default"))) std::uint32_t GetListRowColor() { return CurrentControlColours().listRow; }
__attribute__((visibility("default"))) std::uint32_t GetListAltRowColor() { return CurrentControlColours().listAltRow; }
// Only raises a flag in the host state, so repeated calls have the same effect as one.
__attribute__((visibility("default"))) void EatEnterOrEscape() { quorvane::Host().enterOrEscapeEaten = true; }
}
