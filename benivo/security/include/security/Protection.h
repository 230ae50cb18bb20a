// The area password of a database under the protection model: while the protection is on the
// rights check refuses the pages of administrator-only operations, and the navigation asks for
// the password before it lets the user in. One Protection object per session; the password is
// stored as a salted hash (an older plain value is still accepted), the hint and the on/off
// flag beside it in INTERNAL_settings.
#pragma once

#include <optional>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"

namespace benivo {

class Protection : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Benivo.Protection"; }

  // 0 done, 1 NewPw and ConfirmedPw differ, 2 OriginalPw does not verify.
  com::Variant EnableProtection(com::Variant& originalPw, com::Variant& newPw, com::Variant& confirmedPw,
                                com::Variant& hint);
  // 0 done, 1 the password does not verify.
  com::Variant DisableProtection(com::Variant& password);
  void RemoveProtection();
  bool Protected();
  bool VerifyPassword(com::Variant& password);
  bool InProtectedArea() const { return inProtectedArea_; }
  void SetInProtectedArea(const com::Variant& value) { inProtectedArea_ = value.ToBool(); }
  std::string Hint();

  // Whether `password` verifies against a stored value (hash form, else the older plain form).
  static bool Verifies(const std::string& password, const std::string& stored);

 private:
  static void RequireProtectionModel();
  void TurnOff();

  bool inProtectedArea_ = false;
  std::optional<bool> protected_;
};

}  // namespace benivo
