// Themes: a folder under the theme folder with a theme.ini holding the shell frame's metrics
// and colours ([frame]), the application menu's colours ([appmenu]) and the colours of the
// framework's controls ([controls]). ApplyTheme reads it (each section first in its
// OS-version forms), keeps the theme's name and tells the provider and the modules. The
// control colours are also offered to other code in the process as plain C functions.
#pragma once

#include <cstdint>
#include <string>

#include "com/hresult.h"

namespace quorvane {

// The thirteen control colours (0x00BBGGRR), in the order of their theme keys.
struct ControlColours {
  std::uint32_t controlBack = 0xFFFFFF, controlFore = 0, controlBorder = 0, headingBack = 0xDEE7EF, headingFore = 0,
                headingBorder = 0xB5BEC6, buttonBack = 0xCEDBDE, buttonOver = 0xDEE7EF, buttonDown = 0xBDCBCE,
                buttonFore = 0, buttonBorder = 0, listRow = 0xFFFFFF, listAltRow = 0xEFF7F7;
};
ControlColours& CurrentControlColours();

// E_INVALIDARG for a name that is empty or longer than 254 characters; S_OK otherwise,
// whether or not the theme has a theme.ini.
com::HRESULT ApplyTheme(const std::string& name);
// The current theme's name; empty before the first theme.
const std::string& CurrentThemeName();
// The theme file of a theme: "<theme folder>/<name>/theme.ini".
std::string ThemeFile(const std::string& name);
// Back to the colours and name before any theme (tests).
void ResetTheme();

}  // namespace quorvane

// The exported colour getters and the key-consumed flag's setter.
extern "C" {
std::uint32_t GetControlBackColor();
std::uint32_t GetControlForeColor();
std::uint32_t GetControlBorderColor();
std::uint32_t GetHeadingBackColor();
std::uint32_t GetHeadingForeColor();
std::uint32_t GetHeadingBorderColor();
std::uint32_t GetButtonBackColor();
std::uint32_t GetButtonOverColor();
std::uint32_t GetButtonDownColor();
std::uint32_t GetButtonForeColor();
std::uint32_t GetButtonBorderColor();
std::uint32_t GetListRowColor();
std::uint32_t GetListAltRowColor();
void EatEnterOrEscape();
}
