// The donations module's dialog controllers, built one way: each is a table of its public
// properties (name, kind, starting value), the inputs it hands its page when the page asks
// (clipboard key, property or fixed text, the name for the missing-value report, required, by
// reference), the outputs it reads back when the page closes with True, its page and window
// size, and what it does when a child step opened from its page completes. One class,
// DialogController, runs every table through the module kit's DialogTemplate; the controllers
// never touch the database.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/strings.h"
#include "modkit/DialogTemplate.h"

namespace donations {

class DialogController;

enum class PropKind : std::uint8_t { Any, Int32, Int16, Currency, Text, Date, Bool, Object };

struct DialogProperty {
  const char* name;
  PropKind kind = PropKind::Any;
  com::Variant initial = com::Variant();
  bool readable = true;
  // For an Object property: the ProgID-free check that a value is of the right class (null:
  // any object, Empty counting as Nothing). A property with a check takes only Nothing or an
  // object that passes it; anything else, Empty included, fails and leaves the value.
  bool (*accepts)(const com::Variant&) = nullptr;
  // False for a result the caller only reads: only the controller's outputs set it.
  bool writable = true;
};

struct DialogInput {
  const char* key;        // clipboard key
  const char* property;   // the property handed, or null for `fixed`
  const char* varName;    // the name in the missing-value report
  bool required = false;
  bool byReference = false;
  const char* fixed = nullptr;
};

struct DialogOutput {
  const char* key;
  const char* property;
  bool throughKit = false;  // read with GetOutputValue(key, "") rather than the clipboard
};

struct DialogPlan {
  const char* className;
  const char* page;
  std::int32_t height = 0, width = 0;  // 0: the kit's default
  std::vector<DialogProperty> properties;
  std::vector<DialogInput> inputs;
  std::vector<DialogOutput> outputs;
  // Extra work after the inputs (a clipboard entry of its own).
  std::function<void(DialogController&)> afterInputs = nullptr;
  std::function<void(DialogController&, com::Variant& child, const com::Variant& cookie, com::Variant& allowClose)>
      onChildComplete = nullptr;
  bool readOutputs = true;
  // Asked before anything opens (Create, Load): false shows no page (Create answers Empty,
  // Load False). A hook may keep an object for the controller's life with Hold.
  std::function<bool(DialogController&)> beforeOpen = nullptr;
  // On every close of the page, with the dialog's return value, after the outputs are read;
  // also when Create fails before the dialog closed.
  std::function<void(DialogController&, const com::Variant& returnValue)> onClosed = nullptr;
  // How many of the properties stand before Create and Load in the interface's order
  // (kMethodsLast: after every property).
  std::size_t methodsAfter = 0;
  // The restore point `Load` shows its page under when given no cookie (none: the missing value
  // goes on as it is); a cookie passed, even an empty one, is used as given.
  const char* loadCookie = nullptr;
};

constexpr std::size_t kMethodsLast = static_cast<std::size_t>(-1);
// The plan with Create and Load after its first `count` properties.
inline DialogPlan MethodsAfter(std::size_t count, DialogPlan plan) {
  plan.methodsAfter = count;
  return plan;
}

class DialogController : public com::Object, public modkit::DialogTemplateEvents {
 public:
  explicit DialogController(const DialogPlan& plan);
  ~DialogController() override;

  com::Variant Create();
  com::Variant Load(const com::Variant& Cookie);

  const com::Variant& Value(std::string_view property) const;
  // Converts to the property's kind first: a value it cannot take leaves it as it was.
  void SetValue(std::string_view property, const com::Variant& value);
  const DialogPlan& plan() const { return plan_; }
  modkit::DialogTemplate& Template() { return *template_; }
  // An object the plan's hooks keep for this controller (a record lock); Empty lets it go.
  void Hold(const com::Variant& value) { held_ = value; }
  const com::Variant& Held() const { return held_; }

  // The open dialog's clipboard and a few of its members, for the child handlers.
  static com::Variant Clipboard();
  static com::Variant ClipValue(const std::string& key);
  static void SetClipValue(const std::string& key, const com::Variant& value);
  static void GoNext(const std::string& page);
  // The page the open dialog shows next (without showing it now).
  static void SetNextPage(const std::string& page);
  static com::Variant DialogReturnValue();

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return plan_.className; }

 protected:
  void OnHandleInputValues() override;
  void OnHandleReturnValue(com::Variant& returnValue) override;
  void OnDialogChildComplete(com::Variant& child, const com::Variant& cookie, com::Variant& allowClose) override;
  com::HRESULT ResolveName(std::string_view name, com::DISPID& id) override;
  com::HRESULT InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args, com::Variant* result,
                             com::ExcepInfo* excep) override;

 private:
  const DialogProperty* Find(std::string_view name, std::size_t* index = nullptr) const;
  std::size_t PropertiesBeforeMethods() const;
  void ReadOutputs();
  const DialogPlan& plan_;
  std::vector<com::Variant> values_;
  com::ComPtr<modkit::DialogTemplate> template_;
  com::Variant held_;
};

// A controller class of its own for the class registry: `Plan` names its table.
template <const DialogPlan& (*Plan)()>
class PlannedDialog : public DialogController {
 public:
  PlannedDialog() : DialogController(Plan()) {}
};

// The account and fund controllers.
const DialogPlan& AddAccountPlan();
const DialogPlan& EditAccountPlan();
const DialogPlan& AddFundPlan();
const DialogPlan& EditFundPlan();
using DialogAddAccount = PlannedDialog<AddAccountPlan>;
using DialogEditAccount = PlannedDialog<EditAccountPlan>;
using DialogAddFund = PlannedDialog<AddFundPlan>;
using DialogEditFund = PlannedDialog<EditFundPlan>;

}  // namespace donations
