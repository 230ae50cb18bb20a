// DonorDialog: what every dialog controller of the donors module shares. A controller holds
// one dialog template (the module kit's, in the form the donors module carries), keeps its
// input and result properties as automation values, publishes the inputs to the page's
// clipboard when the template asks, and reads the results back when the page closes with
// True. Create shows the page in a modal window of its own; Load shows it as a child step of
// the dialog window that is open, named by a cookie.
//
// Properties live in a small array indexed by each controller's own constants, so a
// controller's member table lists its properties by index (Prop<I>, SetProp<I>, typed
// setters) instead of a getter and setter written out for each.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "com/dispatch.h"
#include "com/object.h"
#include "modkit/DialogTemplate.h"

namespace donors {

class DonorDialog : public com::Object, public modkit::DialogTemplateEvents {
 public:
  static constexpr std::size_t kMaxProps = 16;
  static constexpr std::int32_t kErrorCode = 1717;

  DonorDialog();
  ~DonorDialog() override;

  // ---- automation members every controller has ----
  com::Variant Create();
  com::Variant Load(const com::Variant& cookie);

  // ---- property accessors by index, for the member tables ----
  template <std::size_t I>
  com::Variant Prop() const { return props_[I]; }
  template <std::size_t I>
  void SetProp(const com::Variant& v) { props_[I] = v.Deref(); }
  template <std::size_t I>
  void SetBool(bool v) { props_[I] = com::Variant(v); }
  template <std::size_t I>
  void SetInt16(std::int16_t v) { props_[I] = com::Variant(v); }
  template <std::size_t I>
  void SetInt32(std::int32_t v) { props_[I] = com::Variant(v); }
  template <std::size_t I>
  void SetText(const std::string& v) { props_[I] = com::Variant(v); }
  template <std::size_t I>
  void SetDate(com::Date v) { props_[I] = com::Variant(v); }

  const com::Variant& Value(std::size_t i) const { return props_[i]; }
  modkit::CoreDialogTemplate& Template() { return *template_; }
  std::string_view ErrorSource() const override { return "DonorsModule"; }

 protected:
  // The window's size for Create: width, then height.
  virtual std::pair<std::int32_t, std::int32_t> Size() const { return {550, 468}; }
  // A controller that needs a right names it here with the refusal's title and text.
  struct Refusal {
    const char* right;
    const char* title;
    const char* text;
  };
  virtual const Refusal* RightRequired() const { return nullptr; }
  // Load writes what it must before the child step opens (the find-donor flags).
  virtual void BeforeLoad(const com::Variant& cookie) {}

  // Publishing: the value of property `i` (or a value) under `key`; `varName` names it in the
  // template's message for a required value that is missing.
  void Input(std::size_t i, const char* varName, const char* key, bool required = false);
  void InputValue(const com::Variant& value, const char* varName, const char* key, bool required = false);
  void InputByRef(const com::Variant& value, const char* varName, const char* key, bool required = false);
  void SetPage(const std::string& page) { template_->SetContentFile(page); }
  // Reading: straight from the clipboard, or through the template with "" as the default.
  com::Variant Direct(const char* key) const;
  com::Variant WithDefault(const char* key);

  com::Variant& P(std::size_t i) { return props_[i]; }

  std::array<com::Variant, kMaxProps> props_;
  com::ComPtr<modkit::CoreDialogTemplate> template_;

 private:
  com::Variant Invoke(bool child, const com::Variant& cookie);
  bool Allowed() const;
};

// Whether `page` is a plain page name of this module (letters, digits, "-" and "_", ending
// ".htm" or ".html"): a page a caller names may be nothing else.
bool IsModulePageName(const std::string& page);
// Whether a dialog's return value equals True: a Boolean True, or a number equal to -1.
bool IsTrueReturn(const com::Variant& value);
// Reports `message` through App.Shell.ErrorUnexpected with the code 1717; when the page takes
// the report and the call returns, raises it all the same, so that nothing is shown.
[[noreturn]] void FailDialog(const std::string& message);

}  // namespace donors
