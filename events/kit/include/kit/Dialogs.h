// The add-ins' dialogs. `DialogTemplate` is the add-in's own dialog template: the module kit's
// template that shows its page through the add-in's service (App.Modules.<add-in>.ShowDialog in
// a window of its own, LoadDialog as a child page), with Invoke's arguments as the kit's
// (Parent, Recursive, [Cookie], [Height], [Width]); a required input that is missing is
// reported and the page does not open.
//
// `AddinDialog` is the one controller base of every add-in dialog, driven by a table of its
// own (`DialogDefinition`): the dialog key, the size, the inputs (property, name on the page, by
// reference, required), the outputs read back after a True return (name on the page, property,
// conversion) and what a child page's completion does. Its properties are Variants read and
// written by name. The progress and protected-password dialogs are two such tables; the
// progress dialog is used without blocking through `ProgressWindow`, which closes it and sets
// the host dialog's WaitForClose back on every way out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/strings.h"
#include "kit/FieldRecord.h"
#include "modkit/DialogTemplate.h"

namespace events::kit {

class DialogTemplate : public modkit::DialogTemplate {
 public:
  // `modulePage`: the content is a page file of the module's own folder, shown the way a user
  // module's dialogs are (through the module's context and the host dialog), not an add-in key;
  // such a template is the module kit's in every way (no default cookie, a page with a missing
  // input opens once it is reported, no window that does not wait).
  explicit DialogTemplate(modkit::DialogTemplateEvents* events = nullptr, bool modulePage = false);
  // The kit's Invoke, with an add-in's child page that is given no cookie kept under "default".
  com::Variant Invoke(com::Variant& parent, com::Variant& recursive, com::Variant& cookie, com::Variant& height,
                      com::Variant& width);
  const com::DispatchTable& Table() const override;
  // A required input that is missing is reported, and by default keeps the page from opening;
  // here it is stored as it is and the page opens all the same.
  void OpenWithMissingInput() { refuseMissingInput_ = false; }

 protected:
  void OpenOwnWindow(std::int32_t height, std::int32_t width) override;
  void OpenChildPage() override;

 private:
  bool modulePage_;
};

struct DialogInput {
  const char* property;
  const char* dlgVarName;
  bool byRef = false;
  bool required = false;
  const char* name = nullptr;  // the name a missing input is told by (the property's when none)
};

struct DialogOutput {
  const char* dlgVarName;
  const char* property;
  std::optional<FieldType> conversion;  // none: the value as the page left it
  // Read straight from the dialog's store, so a value the page never wrote reads as Empty, or
  // as what the inputs handed over under its key (through the template it reads as empty text),
  // and a text the page wrote converts as written: "" for a number or a flag raises.
  bool asWritten = false;
};

// What a child page's completion does to the dialog that opened it: nothing (the window
// closes), keep the window open, "find then maybe go on" (read the outputs whatever the answer;
// with a NextPage and a True answer move the window on to it) or "state" (a True answer moves the
// window on to the next page it holds). The last two act only for a child with a cookie.
enum class ChildPolicy { Close, StayOpen, FindThenGoOn, StateGoNext };

// A property kept in a type: a write converts (a value that does not convert raises), and the
// property starts at the type's zero (0, False, "").
struct DialogTyped {
  const char* property;
  FieldType type;
};

// An object property that takes only objects of one kind: another object is a type mismatch
// (Nothing is always taken).
struct DialogObject {
  const char* property;
  bool (*accepts)(const com::Variant& object);
};

class AddinDialog;
// The page a dialog opens when it depends on the controller's values (the definition's key,
// or its alternate, otherwise).
using ContentChooser = std::string (*)(const AddinDialog& dialog);

struct DialogDefinition {
  const char* className;
  const char* key;  // the dialog's id in the add-in's definition
  std::int16_t height, width;
  std::span<const DialogInput> inputs;
  std::span<const DialogOutput> outputs;
  std::span<const char* const> properties;  // every property, inputs and outputs included
  ChildPolicy child = ChildPolicy::Close;
  std::span<const DialogTyped> typed = {};
  // The content id when the property `alternateWhen` is True (a dialog with two pages).
  const char* alternateKey = nullptr;
  const char* alternateWhen = nullptr;
  // Starting values beyond the typed zeros (a constant, a list loaded at creation).
  void (*created)(AddinDialog&) = nullptr;
  // What a True return reads besides the outputs (a read that depends on another output).
  void (*returned)(AddinDialog&) = nullptr;
  ContentChooser content = nullptr;
  // A controller's own step before its inputs are handed over (a dialog that edits a working
  // copy makes it here and writes it back in `returned`).
  void (*beforeInputs)(AddinDialog&) = nullptr;
  // The key is a page file of the module's folder (a user module's dialog), not an add-in key.
  bool modulePage = false;
  std::span<const DialogObject> objects = {};
  // A child page's completion of the controller's own, in place of `child` (a wizard that takes
  // a lock on the chosen record or fills an entry from it): the cookie and the flag that keeps
  // the window open.
  void (*childComplete)(AddinDialog&, const com::Variant& cookie, com::Variant& allowClose) = nullptr;
  // Properties a caller reads but cannot write (the controller itself still fills them).
  std::span<const char* const> readOnly = {};
  // How many of the properties stand before Create and Load in the interface's order (0: the
  // methods first; kMethodsLast: after every property).
  std::size_t methodsAfter = 0;
  // Whether a True return reads the outputs (a search that takes its choice only from its child
  // pages reads nothing then).
  bool readsOnReturn = true;
  // Properties a caller writes but cannot read back (an object handed to the page).
  std::span<const char* const> writeOnly = {};
};

constexpr std::size_t kMethodsLast = static_cast<std::size_t>(-1);

class AddinDialog : public com::Object, public modkit::DialogTemplateEvents {
 public:
  explicit AddinDialog(const DialogDefinition& definition);
  ~AddinDialog() override;

  // Shows the page in a window of its own; answers the page's return value.
  com::Variant Create();
  // Shows the page as a child of the open dialog under the restore point `Cookie`
  // ("subdialog" when omitted); answers True.
  com::Variant Load(const com::Variant& Cookie);

  com::Variant Property(const std::string& name) const;
  // The value under `name` in the open dialog's store.
  com::Variant DialogValue(const std::string& name) const;
  // The open host dialog (App.Shell.Dialog).
  static com::Variant HostDialog();
  // The content id the dialog opens now.
  std::string ContentId() const;
  void SetProperty(const std::string& name, const com::Variant& value);
  DialogTemplate& Template() { return *template_; }
  const DialogDefinition& Definition() const { return definition_; }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return definition_.className; }

  void OnHandleInputValues() override;
  void OnHandleReturnValue(com::Variant& returnValue) override;
  void OnDialogChildComplete(com::Variant& child, const com::Variant& cookie, com::Variant& allowClose) override;

 protected:
  com::HRESULT ResolveName(std::string_view name, com::DISPID& id) override;
  com::HRESULT InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args, com::Variant* result,
                             com::ExcepInfo* excep) override;

 private:
  void ReadOutputs();
  std::size_t PropertiesBeforeMethods() const;

  const DialogDefinition& definition_;
  com::ComPtr<DialogTemplate> template_;
  std::map<std::string, com::Variant, com::NoCaseLess> values_;
};

// The dialogs of the kit by key ("progressbar", "protectedpassword"); Nothing for another key.
com::Variant NewKitDialog(const std::string& key);
const DialogDefinition& ProgressBarDialogDefinition();
const DialogDefinition& ProtectedPasswordDialogDefinition();

// A progress window that does not block: WaitForClose off, the progress dialog open with its
// title, heading and description; Report moves its bar (and lets the host's messages through).
// Leaving the scope, by any way, closes the window and sets WaitForClose back on.
class ProgressWindow {
 public:
  ProgressWindow(const com::Variant& title, const com::Variant& heading, const com::Variant& description);
  ~ProgressWindow();
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;
  void Report(std::int32_t value, std::int32_t maximum, const std::string& text);

 private:
  com::Variant dialog_;
};

}  // namespace events::kit
