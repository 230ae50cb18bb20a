// DialogTemplate: the part of every dialog controller of a user module that talks to the
// host's dialog. It opens the controller's HTML page in a dialog window of its own, or as a
// child page inside the dialog window that is open (saving the opening page under a host
// restore point named by a cookie); passes input values to the page through the dialog's
// clipboard by name; and, when the page closes, hands the return value and the output
// values back to the controller, and a child page's outcome to the controller of the page
// that opened it.
//
// The controller (the owner) creates its template with itself as the listener of the three
// events below, and calls Invoke with itself as the parent. While a dialog is open the
// template is the host dialog's handler: the host calls OnDialogBack and OnDialogClose on
// it by name, re-entrantly while Invoke still waits in the module context's LoadDialog.
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"

namespace modkit {

// The template's outgoing events, as the owner receives them.
class DialogTemplateEvents {
 public:
  // The dialog is closing; `returnValue` is the dialog's return value.
  virtual void OnHandleReturnValue(com::Variant& returnValue) {}
  // The page is about to load: set the inputs (SetInputValue) and ContentFile.
  virtual void OnHandleInputValues() {}
  // A child page opened from this owner's page has closed. `child` is the child page's
  // owner; set `allowClose` to False to keep this owner's page open.
  virtual void OnDialogChildComplete(com::Variant& child, const com::Variant& cookie, com::Variant& allowClose) {}

 protected:
  ~DialogTemplateEvents() = default;
};

class DialogTemplate : public com::Object {
 public:
  static constexpr std::int32_t kDefaultHeight = 468, kDefaultWidth = 550;
  static constexpr std::int32_t kRequiredInputCode = 1717;
  static constexpr std::int32_t kAlreadyClosedNumber = 51;

  // `events` (usually the owner itself, which holds the template) receives the events.
  explicit DialogTemplate(DialogTemplateEvents* events = nullptr) : events_(events) {}
  void SetEvents(DialogTemplateEvents* events) { events_ = events; }

  // ---- automation members, in slot order ----
  std::string ContentFile() const { return contentFile_; }
  void SetContentFile(const std::string& file) { contentFile_ = file; }
  // Opens the page: in a window of its own when `recursive` is False (answers the dialog's
  // return value once the window has closed), else as a child page of the open dialog
  // window under the restore point `cookie` (answers True at once).
  com::Variant Invoke(com::Variant& parent, com::Variant& recursive, com::Variant& cookie, com::Variant& height,
                      com::Variant& width);
  // Puts `var` on the dialog's clipboard under `dlgVarName`; a required input that is Empty
  // is reported to the host first, naming it `varName`.
  void SetInputValue(com::Variant& var, com::Variant& varName, com::Variant& dlgVarName, com::Variant& required);
  // The same for an object, stored by reference (a required one must not be Nothing).
  void SetInputValueByRef(com::Variant& var, com::Variant& varName, com::Variant& dlgVarName, com::Variant& required);
  // The clipboard's value under `dlgVarName`, or `defaultValue` ("" when omitted) when Empty.
  com::Variant GetOutputValue(com::Variant& dlgVarName, com::Variant& defaultValue);
  // Host callbacks: before going back one page, and before closing the dialog.
  void OnDialogBack(std::string& url, bool& handled);
  void OnDialogClose(std::string& url, bool& handled);
  // Called on the opening page's template when a child page closes.
  void DialogChildComplete(com::Variant& child, const com::Variant& cookie, com::Variant& allowClose);

  // Whether the page may open in a window that does not wait (the host dialog's WaitForClose
  // off, as a progress window opens): Invoke then comes back while the window is open.
  void SetMayNotWait(bool on) { mayNotWait_ = on; }

  // Whether the template is open (an owner is set), and whether it shows a child page.
  bool IsOpen() const { return static_cast<bool>(owner_); }
  bool IsChild() const { return isChild_; }

  // The members above, for the core's variant to inherit.
  static const com::DispatchTable& Members();
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Dialog Template"; }

 protected:
  void SetIsChild(bool child) { isChild_ = child; }
  // How the page is shown: in a window of its own (returns once it has closed), or as a child
  // page of the dialog window that is open. A module's own template shows them its way.
  virtual void OpenOwnWindow(std::int32_t height, std::int32_t width);
  virtual void OpenChildPage();
  // Once OpenOwnWindow has returned: the dialog's return value, its clipboard cleared; for a
  // window that does not wait (WaitForClose off, when the owner allows one) nothing yet, the
  // clipboard left to its page.
  virtual com::Variant AfterOwnWindow();
  // Whether a required input that is missing keeps the page from opening (once reported).
  bool refuseMissingInput_ = false;
  // Whether Invoke sets IsChild before it converts anything else (the core's variant).
  bool setsIsChildFirst_ = false;
  // The members in slot order; with `withIsChild` the core's variant's.
  static com::DispatchTable BuildMembers(bool withIsChild);

 private:
  void StoreInput(com::Variant& var, com::Variant& varName, com::Variant& dlgVarName, com::Variant& required,
                  bool byReference);

  DialogTemplateEvents* events_;
  std::string contentFile_;
  com::ComPtr<com::IDispatch> owner_;
  com::Variant cookie_;
  bool isChild_ = false;
  bool missingInput_ = false;
  bool mayNotWait_ = false;
};

// The variant the core and the donors module carry: the same template with IsChild as a
// read-write member (Invoke sets it from Recursive before anything else).
class CoreDialogTemplate : public DialogTemplate {
 public:
  explicit CoreDialogTemplate(DialogTemplateEvents* events = nullptr) : DialogTemplate(events) {
    setsIsChildFirst_ = true;
  }
  using DialogTemplate::SetIsChild;
  const com::DispatchTable& Table() const override;
};

}  // namespace modkit
