// Simulated user input for the in-process desktop: keys go to the focus window (else the
// active one) as posted WM_KEYDOWN / WM_KEYUP (the WM_SYS forms while Alt is down), so the
// message loop's key pre-translation sees them exactly as real typing; mouse buttons hit-test
// like the platform, activate the clicked top-level window with WA_CLICKACTIVE, and post the
// client or non-client mouse message. The desktop back end feeds real input the same way.
#pragma once

#include <initializer_list>

#include "win/types.h"

namespace win::input {

void KeyDown(unsigned virtualKey);
void KeyUp(unsigned virtualKey);
// Holds the modifiers down, presses and releases the key, releases the modifiers.
void Press(unsigned virtualKey, std::initializer_list<unsigned> modifiers = {});
// Holds or releases a key in the state GetKeyState answers, posting nothing: how a back end
// that delivers real key messages itself tells the layer which modifiers are down.
void SetKeyState(unsigned virtualKey, bool down);

void MoveMouse(POINT screen);
void ButtonDown(POINT screen, bool right = false);
void ButtonUp(POINT screen, bool right = false);
void Click(POINT screen, bool right = false);
void DoubleClick(POINT screen);

}  // namespace win::input
