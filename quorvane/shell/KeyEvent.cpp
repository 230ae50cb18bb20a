// The key event's members, numbered as scripts compiled against the type library expect.
#include "shell/KeyEvent.h"

#include "win/window.h"

namespace quorvane {
namespace {

bool Down(int key) { return win::GetKeyState(key) < 0; }

}  // namespace

KeyEvent::KeyEvent(const win::MSG& msg)
    : keyCode_(static_cast<std::int32_t>(msg.wParam)),
      shift_(Down(win::VK_SHIFT)),
      ctrl_(Down(win::VK_CONTROL)),
      alt_(Down(win::VK_MENU)) {}

const com::DispatchTable& KeyEvent::Table() const {
  static const auto table = com::DispatchTable::Build<KeyEvent>("QuorvaneKeyEvent")
      .Get("KeyCode", &KeyEvent::KeyCode, 1)
      .Get("ShiftKey", &KeyEvent::ShiftKey, 2)
      .Get("CtrlKey", &KeyEvent::CtrlKey, 3)
      .Get("AltKey", &KeyEvent::AltKey, 4)
      .Method("Cancel", &KeyEvent::Cancel, 5)
      .Done();
  return table;
}

}  // namespace quorvane
