// The toolbar object, its button collection and the buttons.
#include "shell/Toolbar.h"

#include "shell/PaneCalls.h"
#include "shell/ShellObject.h"
#include "com/strings.h"

namespace quorvane {
namespace {

// The slot that TheToolbar fills and ResetToolbar empties. It holds null until the first
// TheToolbar call, so go through that function rather than reading the slot.
com::ComPtr<Toolbar>& Instance() {
  static com::ComPtr<Toolbar> toolbar;
  return toolbar;
}

// The toolbar objects keep no state: the buttons live here, one collection for the process.
com::ComPtr<ToolbarButtons>& ButtonsInstance() {
  static com::ComPtr<ToolbarButtons> buttons;
  return buttons;
}

// Guards Load and Update. The pointer is tested first because IsOpen cannot be called before a
// shell exists.
bool ShellOpen() { return TheShell() && TheShell()->IsOpen(); }

// At most `limit` bytes, never ending inside a character.
std::string CutUtf8(std::string text, std::size_t limit) {
  if (text.size() <= limit) return text;
  // text[end] is the first byte to be dropped. While it is a continuation byte (10xxxxxx), the
  // character began earlier and must go whole. With limit 255 and a two-byte character at offsets
  // 254 and 255, end steps back to 254 and the result is 254 bytes long.
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}

}  // namespace

const com::DispatchTable& ToolbarButton::Table() const {
  static const auto table = com::DispatchTable::Build<ToolbarButton>("QuorvaneToolbarButton")
      .Property("ImageUp", &ToolbarButton::ImageUp, &ToolbarButton::SetImageUp, 1)
      .Property("ImageDown", &ToolbarButton::ImageDown, &ToolbarButton::SetImageDown, 2)
      .Property("ImageOver", &ToolbarButton::ImageOver, &ToolbarButton::SetImageOver, 3)
      .Property("ImageDisabled", &ToolbarButton::ImageDisabled, &ToolbarButton::SetImageDisabled, 4)
      .Property("Title", &ToolbarButton::Title, &ToolbarButton::SetTitle, 5)
      .Property("Action", &ToolbarButton::Action, &ToolbarButton::SetAction, 6)
      .Property("Order", &ToolbarButton::Order, &ToolbarButton::SetOrder, 7)
      .Done();
  return table;
}

// The common path of the six text setters. The field is assigned only after the conversion has
// succeeded, so a value that cannot become text leaves the old text in place and its error is
// returned as a status.
com::Status ToolbarButton::Store(std::string& field, const com::Variant& value, std::size_t limit) {
  if (value.IsNull() || value.IsMissing()) return com::S_OK;
  try {
    field = CutUtf8(value.IsString() ? value.RawString() : value.ToString(), limit);
    return com::S_OK;
  } catch (const com::ComError& e) {
    return e.hr();
  }
}

const com::DispatchTable& ToolbarButtons::Table() const {
  // Item carries DISPID_VALUE, which makes it the default member: a script's buttons(1) is the
  // same as buttons.Item(1).
  static const auto table = com::DispatchTable::Build<ToolbarButtons>("QuorvaneToolbarButtons")
      .Get("Count", &ToolbarButtons::Count, 1)
      .Method("Add", &ToolbarButtons::Add, 2)
      .Method("Remove", &ToolbarButtons::Remove, 3)
      .Get("Item", &ToolbarButtons::Item, com::DISPID_VALUE)
      .NewEnum(&ToolbarButtons::NewEnum)
      .Done();
  return table;
}

// Positions count from 1. The loop returns as soon as it has removed one button, so the shift of
// the later ones does not disturb it. With the titles "Save" and "save", one call removes the
// first and leaves the second. No match gives E_INVALIDARG.
com::Status ToolbarButtons::Remove(const std::string& id) {
  for (std::int32_t i = 1; i <= items_.Count(); ++i) {
    com::ComPtr<ToolbarButton> button;
    if (com::HRESULT hr = items_.ItemAs(i, button); com::Failed(hr)) return hr;
    if (com::EqualsNoCase(button->Title(), id)) return items_.RemoveAt(i);
  }
  return com::E_INVALIDARG;
}

com::WithStatus<com::ComPtr<ToolbarButton>> ToolbarButtons::Item(std::int32_t index) const {
  com::ComPtr<ToolbarButton> out;
  com::HRESULT hr = items_.ItemAs(index, out);
  return {hr, out};
}

com::ComPtr<ToolbarButtons> Toolbar::Buttons() const { return TheToolbarButtons(); }

const com::DispatchTable& Toolbar::Table() const {
  static const auto table = com::DispatchTable::Build<Toolbar>("QuorvaneToolbar")
      .Get("Script", &Toolbar::Script, 0)
      .Method("Load", &Toolbar::Load, 1)
      .Get("Buttons", &Toolbar::Buttons, 2)
      .Method("NewButton", &Toolbar::NewButton, 3)
      .Method("Update", &Toolbar::Update, 4)
      .Method("Focus", &Toolbar::Focus, 5)
      .Done();
  return table;
}

com::WithStatus<com::ComPtr<com::IDispatch>> Toolbar::Script() const {
  return PaneScript(Pane::Toolbar);
}

// The argument is accepted but not used. With the shell closed there is nothing to update, and the
// call still succeeds.
com::Status Toolbar::Load(const com::Variant&) {
  if (!ShellOpen()) return com::S_OK;
  TheShell()->UpdateNavigationButtons(nullptr);
  PumpPendingMessages();
  return com::S_OK;
}

// The new button is not in the collection yet; the caller has to pass it to Buttons().Add. A null
// or missing title is refused here because SetTitle would accept it and leave the title empty.
com::WithStatus<com::ComPtr<ToolbarButton>> Toolbar::NewButton(const com::Variant& title) {
  if (title.IsNull() || title.IsMissing()) return {com::E_POINTER, {}};
  auto button = com::MakeObject<ToolbarButton>();
  if (!button) return {com::E_OUTOFMEMORY, {}};
  if (com::HRESULT hr = button->SetTitle(title).hr; com::Failed(hr)) return {hr, {}};
  return {com::S_OK, button};
}

// Reload's result is dropped, so the caller gets S_OK even when nothing was navigated.
com::Status Toolbar::Update() {
  if (!ShellOpen()) return com::S_OK;
  if (WebPanel* panel = ShellPanel(Pane::Toolbar)) panel->Reload();
  return com::S_OK;
}

com::Status Toolbar::Focus() {
  return FocusPane(Pane::Toolbar, Pane::MainPage, Pane::TaskMenu);
}

// The caller gets a reference of its own, so a toolbar it still holds outlives ResetToolbar.
com::ComPtr<Toolbar> TheToolbar() {
  if (!Instance()) Instance() = com::MakeObject<Toolbar>();
  return Instance();
}

void ResetToolbar() { Instance() = nullptr; }

com::ComPtr<ToolbarButtons> TheToolbarButtons() {
  if (!ButtonsInstance()) ButtonsInstance() = com::MakeObject<ToolbarButtons>();
  return ButtonsInstance();
}

// Whoever still holds the old collection keeps its buttons, while the next TheToolbarButtons call
// makes a new, empty one.
void ResetToolbarButtons() { ButtonsInstance() = nullptr; }

}  // namespace quorvane
