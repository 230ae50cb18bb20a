// The window class the desktop tests make their host windows of: the layer's default
// behaviour, registered once per process whatever the test order.
#pragma once

#include "win/window.h"

namespace gtk::testing {

inline void RegisterPlainClass(const char* name) {
  win::WNDCLASS known;
  if (win::GetClassInfo(name, known)) return;
  win::WNDCLASS wc;
  wc.lpfnWndProc = win::DefWindowProc;
  wc.lpszClassName = name;
  win::RegisterClass(wc);
}

}  // namespace gtk::testing
