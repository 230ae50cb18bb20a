// DialogController: the base of a module's dialog controllers. It holds the controller's dialog
// template (with itself as the template's listener) and gives the two ways of showing the page:
// Create opens it modally in a window of its own and answers the dialog's return value; Load
// shows it as a child page of the dialog that is open, under a restore point named by a cookie,
// so that closing it comes back to the opening page. Inputs and outputs pass by name through
// the template.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "com/object.h"
#include "modkit/DialogTemplate.h"

namespace modkit {

// Which template a controller's page runs on: the module kit's own (the controllers of the
// grants and reports modules), or the variant with IsChild that the core module carries.
enum class TemplateVariant { Plain, WithIsChild };

class DialogController : public com::Object, public DialogTemplateEvents {
 public:
  explicit DialogController(TemplateVariant variant = TemplateVariant::Plain);
  ~DialogController() override;

  com::Variant Create();
  // `cookie` names the restore point; "subdialog" when omitted.
  com::Variant Load(const com::Variant& cookie);

  DialogTemplate& Template() { return *template_; }

 protected:
  // The page's size as (width, height); the template's default when not given.
  virtual std::optional<std::pair<std::int32_t, std::int32_t>> Size() const { return std::nullopt; }
  com::Variant Invoke(bool child, const com::Variant& cookie, const com::Variant& height, const com::Variant& width);
  void Input(const com::Variant& value, const char* varName, const char* dlgVarName, bool required = false);
  void InputByRef(const com::Variant& value, const char* varName, const char* dlgVarName, bool required = false);
  // The page's output `dlgVarName`, "" when it wrote none.
  com::Variant Output(const char* dlgVarName);

  com::ComPtr<DialogTemplate> template_;
};

// The controller base of the core module's dialogs, whose template is the variant with IsChild.
class CoreDialogController : public DialogController {
 public:
  CoreDialogController() : DialogController(TemplateVariant::WithIsChild) {}
};

// Whether a dialog's return value equals True: the Boolean true, or -1.
bool IsTrueReturn(const com::Variant& value);

}  // namespace modkit
