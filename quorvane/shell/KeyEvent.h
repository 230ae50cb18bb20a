// QuorvaneKeyEvent: what a page's OnPageKeydown receives for one key-down in its panel. The
// panel fills it from the message and the modifier keys, the page may cancel it, and the
// panel then keeps the key from the browser. One object per key press.
#pragma once

#include <cstdint>

#include "com/dispatch.h"
#include "win/types.h"

namespace quorvane {

class KeyEvent : public com::Object {
 public:
  // Made by the class factory: no key, nothing held down.
  KeyEvent() = default;
  // Reads Shift, Control and Alt from the thread's keyboard state now.
  explicit KeyEvent(const win::MSG& msg);
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Quorvane.KeyEvent"; }

  std::int32_t KeyCode() const { return keyCode_; }
  bool ShiftKey() const { return shift_; }
  bool CtrlKey() const { return ctrl_; }
  bool AltKey() const { return alt_; }
  void Cancel() { canceled_ = true; }
  bool Canceled() const { return canceled_; }

 private:
  std::int32_t keyCode_ = 0;
  bool shift_ = false, ctrl_ = false, alt_ = false, canceled_ = false;
};

}  // namespace quorvane
