// DialogTemplate: drives one HTML page of the core in the host's dialog window for a dialog
// controller. The controller names the page, writes its inputs into the dialog's clipboard while
// the template asks for them, and reads the page's outputs when the dialog closes. A dialog is
// either top-level (shown modally, the call returns the page's return value) or a child page
// opened inside a dialog already showing, under a restore point; when the child completes, the
// parent page comes back and the parent's controller is told.
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"

namespace benivo {

// What a controller hears from its template.
class DialogTemplateEvents {
 public:
  virtual void OnHandleReturnValue(com::Variant& /*returnValue*/) {}
  virtual void OnHandleInputValues() {}
  virtual void OnDialogChildComplete(com::Variant& /*child*/, const com::Variant& /*cookie*/, bool& /*allowClose*/) {}

 protected:
  ~DialogTemplateEvents() = default;
};

class DialogTemplate : public com::Object {
 public:
  static constexpr std::int32_t kDefaultWidth = 550, kDefaultHeight = 468;

  explicit DialogTemplate(DialogTemplateEvents* owner = nullptr) : owner_(owner) {}
  // The owner is going away: no more events reach it.
  void Detach() { owner_ = nullptr; }

  std::string GetContentFile() const { return contentFile_; }
  void SetContentFile(const std::string& file) { contentFile_ = file; }
  bool GetIsChild() const { return isChild_; }
  void SetIsChild(bool child) { isChild_ = child; }

  com::Variant Invoke(const com::Variant& parent, const com::Variant& recursive, const com::Variant& cookie,
                      const com::Variant& height, const com::Variant& width);
  void SetInputValue(const com::Variant& var, const std::string& varName, const std::string& dlgVarName,
                     const com::Variant& required);
  void SetInputValueByRef(const com::Variant& var, const std::string& varName, const std::string& dlgVarName,
                          const com::Variant& required);
  com::Variant GetOutputValue(const std::string& dlgVarName, const com::Variant& defaultValue);
  void OnDialogBack(com::Variant& url, com::Variant& handled);
  void OnDialogClose(com::Variant& url, com::Variant& handled);
  void DialogChildComplete(com::Variant& child, const com::Variant& cookie, com::Variant& allowClose);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Dialog Template"; }

 private:
  DialogTemplateEvents* owner_;  // the controller that owns this template, or null
  std::string contentFile_;
  bool isChild_ = false;
  com::ComPtr<com::IDispatch> parent_;  // held from Invoke until the dialog closes
  com::Variant cookie_;                  // the child's restore point; Empty for a top-level dialog
};

// The host's dialog object (App.Shell.Dialog).
com::Variant ShellDialog();
// Whether a dialog's return value is True, as the pages set it (a Boolean, or a number).
bool IsTrueReturn(const com::Variant& value);

}  // namespace benivo
