// The table-driven dialog controller (see DialogController.h).
#include "ledger/DialogController.h"

#include <algorithm>

#include "com/error.h"
#include "com/hresult.h"
#include "com/late.h"
#include "ledger/Host.h"
#include "modkit/DialogController.h"

namespace donations {

namespace {
// Create and Load have fixed ids; the properties are numbered around them in the interface's
// order: those before the methods just below Create, the rest just after Load.
constexpr com::DISPID kCreateId = 1100, kLoadId = 1101;

// Brings a value to the type its property declares, so values_ holds converted values whichever
// way they arrive: SetValue and InvokeDynamic both store through here. A conversion that throws
// does so before the assignment, and the old value stays. Only the Object kind looks at accepts.
com::Variant Convert(PropKind kind, const com::Variant& v, bool (*accepts)(const com::Variant&)) {
  const com::Variant& value = v.Deref();
  switch (kind) {
    case PropKind::Any: return value;
    case PropKind::Int32: return com::Variant(value.ToInt32());
    case PropKind::Int16: return com::Variant(value.ToInt16());
    case PropKind::Currency: return com::Variant(value.ToCurrency());
    case PropKind::Text: return com::Variant(value.ToString());
    case PropKind::Date: return com::Variant(value.ToDate());
    case PropKind::Bool: return com::Variant(value.ToBool());
    case PropKind::Object:
      // Nothing is let through before accepts is asked, so a class test need not cope with it.
      if (value.IsNothing()) return com::Variant::Nothing();
      // A reference of a given class takes Nothing or an object of that class; anything else,
      // Empty included, is refused and the reference keeps its value.
      if (value.IsEmpty() && !accepts) return com::Variant::Nothing();
      // With a class test, Empty skips the line above, fails IsObject and ends as a type mismatch.
      // Without one, Empty has already become Nothing, and any object passes.
      if (!value.IsObject() || (accepts && !accepts(value))) throw com::ComError(com::DISP_E_TYPEMISMATCH);
      return value;
  }
  return value;
}
}  // namespace

DialogController::DialogController(const DialogPlan& plan)
    : plan_(plan), template_(com::MakeObject<modkit::DialogTemplate>(this)) {
  // values_ runs parallel to plan_.properties: index i means the same property in both, and Find,
  // ResolveName and InvokeDynamic rely on that. An object property without an initial value starts
  // as Nothing, so a reader gets an object reference rather than Empty.
  for (const DialogProperty& p : plan_.properties)
    values_.push_back(p.kind == PropKind::Object && p.initial.IsEmpty() ? com::Variant::Nothing() : p.initial);
}

// The template was built with this controller as its event target. Something else may still hold
// the template when the controller goes, so the pointer back is cleared first.
DialogController::~DialogController() { template_->SetEvents(nullptr); }

// The search ignores case, as Automation names do. index is optional and is written only on a
// match.
const DialogProperty* DialogController::Find(std::string_view name, std::size_t* index) const {
  for (std::size_t i = 0; i < plan_.properties.size(); ++i)
    if (com::EqualsNoCase(plan_.properties[i].name, name)) {
      if (index) *index = i;
      return &plan_.properties[i];
    }
  return nullptr;
}

const com::Variant& DialogController::Value(std::string_view property) const {
  std::size_t i = 0;
  if (!Find(property, &i)) com::Raise(438, plan_.className, "No property " + std::string(property));
  return values_[i];
}

// The writable flag is not consulted here, only in InvokeDynamic. ReadOutputs can therefore fill a
// property that outside callers may only read.
void DialogController::SetValue(std::string_view property, const com::Variant& value) {
  std::size_t i = 0;
  const DialogProperty* p = Find(property, &i);
  if (!p) com::Raise(438, plan_.className, "No property " + std::string(property));
  values_[i] = Convert(p->kind, value, p->accepts);
}

com::Variant DialogController::Create() {
  // A beforeOpen hook that answers false stops the dialog before the template is invoked. The
  // caller then gets Empty, where Load answers False.
  if (plan_.beforeOpen && !plan_.beforeOpen(*this)) return com::Variant();
  com::Variant self(static_cast<com::IDispatch*>(this)), recursive(false), cookie = com::Variant::Missing();
  // A height or width of 0 in the plan means none was given and is passed on as a missing
  // argument.
  com::Variant height = plan_.height ? com::Variant(plan_.height) : com::Variant::Missing();
  com::Variant width = plan_.width ? com::Variant(plan_.width) : com::Variant::Missing();
  if (!plan_.onClosed) return template_->Invoke(self, recursive, cookie, height, width);
  try {
    return template_->Invoke(self, recursive, cookie, height, width);
  } catch (...) {
    // If the invocation throws, onClosed still runs, with Empty as the return value, so that its
    // work is done for a dialog that failed to open.
    plan_.onClosed(*this, com::Variant());
    throw;
  }
}

com::Variant DialogController::Load(const com::Variant& Cookie) {
  if (plan_.beforeOpen && !plan_.beforeOpen(*this)) return com::Variant(false);
  com::Variant self(static_cast<com::IDispatch*>(this)), recursive(true), cookie(Cookie.Deref());
  // The plan's cookie replaces only an omitted argument; an Empty passed by the caller goes
  // through as it is.
  if (cookie.IsMissing() && plan_.loadCookie) cookie = com::Variant(plan_.loadCookie);
  com::Variant missing = com::Variant::Missing();
  return template_->Invoke(self, recursive, cookie, missing, missing);
}

com::Variant DialogController::Clipboard() {
  return com::Get(com::Get(com::Get(host::App(), "Shell"), "Dialog"), "ClipBoard");
}
com::Variant DialogController::ClipValue(const std::string& key) { return com::Get(Clipboard(), "Value", key); }
void DialogController::SetClipValue(const std::string& key, const com::Variant& value) {
  // An object is stored by reference. An ordinary property put may make an Automation server take
  // the object's default value instead.
  if (value.IsObject()) com::PutRef(Clipboard(), "Value", key, value);
  else com::Put(Clipboard(), "Value", key, value);
}
void DialogController::GoNext(const std::string& page) {
  com::Call(com::Get(com::Get(host::App(), "Shell"), "Dialog"), "GoNext", page);
}
void DialogController::SetNextPage(const std::string& page) {
  com::Put(com::Get(com::Get(host::App(), "Shell"), "Dialog"), "NextPage", page);
}
com::Variant DialogController::DialogReturnValue() {
  return com::Get(com::Get(com::Get(host::App(), "Shell"), "Dialog"), "ReturnValue");
}

void DialogController::OnHandleInputValues() {
  for (const DialogInput& in : plan_.inputs) {
    // A fixed value wins over a property. Otherwise Value reads the current property and raises
    // 438 if the plan names one that does not exist.
    com::Variant var = in.fixed ? com::Variant(in.fixed) : Value(in.property);
    com::Variant varName(in.varName ? in.varName : ""), key(in.key), required(in.required);
    if (in.byReference) template_->SetInputValueByRef(var, varName, key, required);
    else template_->SetInputValue(var, varName, key, required);
  }
  // The plan's page first, so that a hook may choose another one at this moment.
  template_->SetContentFile(plan_.page);
  if (plan_.afterInputs) plan_.afterInputs(*this);
}

void DialogController::OnHandleReturnValue(com::Variant& returnValue) {
  const com::Variant& rv = returnValue.Deref();
  const bool confirmed = modkit::IsTrueReturn(rv);
  try {
    // Outputs are read before onClosed runs, so the hook sees the properties already updated. A
    // dialog that was not confirmed leaves them alone.
    if (plan_.readOutputs && confirmed) ReadOutputs();
  } catch (...) {
    // The hook also runs when reading the outputs fails, and the error then goes on to the caller.
    if (plan_.onClosed) plan_.onClosed(*this, rv);
    throw;
  }
  if (plan_.onClosed) plan_.onClosed(*this, rv);
}

void DialogController::ReadOutputs() {
  for (const DialogOutput& out : plan_.outputs) {
    com::Variant value;
    if (out.throughKit) {
      com::Variant key(out.key), fallback("");
      value = template_->GetOutputValue(key, fallback);
    } else {
      value = ClipValue(out.key);
    }
    // Values are stored one by one. If a conversion throws, the outputs before it keep their new
    // values and the rest are not read.
    SetValue(out.property, value);
  }
}

void DialogController::OnDialogChildComplete(com::Variant& child, const com::Variant& cookie, com::Variant& allowClose) {
  // Without a hook, child and allowClose go back just as they came.
  if (plan_.onChildComplete) plan_.onChildComplete(*this, child, cookie, allowClose);
}

// Capped at the number of properties, so a large methodsAfter simply puts them all below Create.
std::size_t DialogController::PropertiesBeforeMethods() const { return std::min(plan_.methodsAfter, plan_.properties.size()); }

com::HRESULT DialogController::ResolveName(std::string_view name, com::DISPID& id) {
  std::size_t i = 0;
  if (!Find(name, &i)) return com::DISP_E_UNKNOWNNAME;
  const auto before = static_cast<com::DISPID>(PropertiesBeforeMethods()), at = static_cast<com::DISPID>(i);
  // With two properties before the methods, indexes 0 and 1 get ids 1098 and 1099, and indexes 2
  // and 3 get 1102 and 1103. InvokeDynamic undoes this sum, so the two must change together.
  id = at < before ? kCreateId - before + at : kLoadId + 1 + (at - before);
  return com::S_OK;
}

com::HRESULT DialogController::InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args,
                                             com::Variant* result, com::ExcepInfo* excep) {
  const auto before = static_cast<com::DISPID>(PropertiesBeforeMethods());
  // Ids below the first property must be refused here: the subtraction below would go negative and
  // turn into a huge index. Create and Load are served by Table().
  if (id < kCreateId - before || id == kCreateId || id == kLoadId) return com::DISP_E_MEMBERNOTFOUND;
  // With two properties before the methods, id 1099 gives 1099 - 1098 = 1, and id 1103 gives 2 +
  // (1103 - 1101 - 1) = 3.
  const auto i = static_cast<std::size_t>(id < kCreateId ? id - (kCreateId - before) : before + (id - kLoadId - 1));
  if (i >= plan_.properties.size()) return com::DISP_E_MEMBERNOTFOUND;
  if (flags & (com::DISPATCH_PROPERTYPUT | com::DISPATCH_PROPERTYPUTREF)) {
    if (!plan_.properties[i].writable) return com::DISP_E_MEMBERNOTFOUND;
    if (args.size() != 1) return com::DISP_E_BADPARAMCOUNT;
    try {
      values_[i] = Convert(plan_.properties[i].kind, args[0], plan_.properties[i].accepts);
    } catch (...) {
      // Conversion errors leave as an HRESULT, since a C++ exception must not cross an IDispatch
      // call.
      return com::HandleInvokeException(this, excep);
    }
    return com::S_OK;
  }
  if (!plan_.properties[i].readable) return com::DISP_E_MEMBERNOTFOUND;
  if (!args.empty()) return com::DISP_E_BADPARAMCOUNT;
  if (result) *result = values_[i];
  return com::S_OK;
}

const com::DispatchTable& DialogController::Table() const {
  // Built once, on the first call, and shared by all controllers. It can hold only the two
  // methods, because the properties differ from plan to plan.
  static const auto t = com::DispatchTable::Build<DialogController>("DialogController")
                            .Method("Create", &DialogController::Create, kCreateId)
                            .Method("Load", &DialogController::Load, kLoadId)
                            .Done();
  return t;
}

}  // namespace donations
