// The members both editors share (EditorBase.h).
#include "editors/EditorBase.h"

#include <charconv>
#include <filesystem>
#include <system_error>

#include "com/error.h"
#include "crypto/base64.h"
#include "com/strings.h"
#include "richtext/picture.h"
#include "win/ui.h"
#include "win/window.h"

namespace editors {

// Only the space character is cut; tabs and line breaks stay. "  a b " has its first other
// character at 2 and its last at 4, so 3 characters, "a b", are kept. Text of spaces alone returns
// early, since substr would throw on npos.
std::string Trim(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// Renders first, so that the document has been drawn anew when a handler of Changed runs.
void EditorBase::Refresh() {
  Render();
  FireOwn("Changed");
}

// ---- PrintSettings ----

const com::DispatchTable& PrintSettings::Table() const {
  // Built on the first call and kept for the program's life, so the returned reference stays
  // valid. SetEditorWindow and EditorPrinter are not in it and so are for C++ callers only.
  static const auto table = com::DispatchTable::Build<PrintSettings>("PrintSettings")
      .Property("PrinterName", &PrintSettings::GetPrinterName, &PrintSettings::SetPrinterName)
      .Method("GetSettingsFromDialog", &PrintSettings::GetSettingsFromDialog)
      .Get("HasDefaultPrinter", &PrintSettings::HasDefaultPrinter)
      .Done();
  return table;
}

// Replaces a name the page has set.
void PrintSettings::SetEditorWindow() { printerName_ = EditorPrinter(); }

// While nothing is chosen the desktop's default is asked for at each call, so a change of that
// default is followed. chosen_ is stored trimmed and never set to an empty name.
std::string PrintSettings::EditorPrinter() const {
  return chosen_.empty() ? Trim(richtext::Surface::DefaultPrinterName()) : chosen_;
}

void PrintSettings::GetSettingsFromDialog() {
  if (!HasDefaultPrinter()) return;
  // An answer of spaces alone counts like a cancelled dialog: the earlier choice stays.
  if (const auto chosen = win::ChoosePrinter(win::NullWindow, EditorPrinter()); chosen && !Trim(*chosen).empty())
    chosen_ = Trim(*chosen);
  SetEditorWindow();
}

// Goes by printerName_, which the page can set, and not by the desktop. A page that sets
// PrinterName to an empty text therefore also keeps GetSettingsFromDialog from opening the dialog.
bool PrintSettings::HasDefaultPrinter() const { return !Trim(printerName_).empty(); }

// ---- object safety ----

// The editor's IObjectSafety: a tear-off that lives as long as the editor holds it.
class EditorBase::Safety final : public IObjectSafety {
 public:
  explicit Safety(EditorBase& owner) : owner_(owner) {}
  // Identity and reference count are the editor's: a caller holding only this interface keeps the
  // editor alive, and asking it for another interface gives the editor's answer. safety_ alone
  // owns this object.
  com::HRESULT QueryInterface(const com::IID& iid, void** out) override { return owner_.QueryInterface(iid, out); }
  std::uint32_t AddRef() override { return owner_.AddRef(); }
  std::uint32_t Release() override { return owner_.Release(); }
  // The supported options are written before the interface is looked at, so a caller gets 3 even
  // with E_NOINTERFACE. The enabled value is written only for an interface that SafetyEnabled
  // knows.
  com::HRESULT GetInterfaceSafetyOptions(const com::IID* riid, std::uint32_t* supported, std::uint32_t* enabled) override {
    if (supported) *supported = 3;
    if (!riid) return com::S_OK;
    const auto answer = SafetyEnabled(*riid);
    if (!answer) return com::E_NOINTERFACE;
    if (enabled) *enabled = *answer;
    return com::S_OK;
  }
  // Stores nothing; it only answers whether the request matches the fixed options. For IDispatch,
  // mask 1 with enabled 1 gives 1 and succeeds, while mask 3 with enabled 3 gives 3 and fails.
  com::HRESULT SetInterfaceSafetyOptions(const com::IID* riid, std::uint32_t mask, std::uint32_t enabled) override {
    if (!riid) return com::S_OK;
    const auto answer = SafetyEnabled(*riid);
    if (!answer) return com::E_NOINTERFACE;
    return (mask & enabled) == *answer ? com::S_OK : com::E_FAIL;
  }

 private:
  // Cannot dangle, because the editor owns this object through safety_.
  EditorBase& owner_;
};

std::optional<std::uint32_t> EditorBase::SafetyEnabled(const com::IID& which) {
  if (which == com::IID_IDispatch) return 1u;
  if (which == IID_IPersistStorage || which == IID_IPersistStream || which == IID_IPersistPropertyBag) return 2u;
  return std::nullopt;
}

com::HRESULT EditorBase::QueryExtra(const com::IID& asked, void** out) {
  if (asked == IID_IObjectSafety) {
    // Made at the first request and then reused, so repeated queries give the same pointer.
    if (!safety_) safety_ = std::make_unique<Safety>(*this);
    // Counts on the editor, for the reference handed to the caller; the caller's Release balances
    // it there.
    safety_->AddRef();
    *out = static_cast<IObjectSafety*>(safety_.get());
    return com::S_OK;
  }
  return richtext::Surface::QueryExtra(asked, out);
}

// ---- the editor ----

EditorBase::EditorBase(std::string source) : source_(std::move(source)) {
  // The editors' events take every argument by reference.
  PassNamesByReference();
  // Needs source_ already set, as the printer object's error source is built from it.
  printSettings_ = com::MakeObject<PrintSettings>(source_ + ".PrintSettings");
  printSettings_->SetEditorWindow();
}

// Defined here because unique_ptr needs the complete Safety type to destroy it, and the header
// only declares that class.
EditorBase::~EditorBase() = default;

const com::DispatchTable& EditorBase::Members() {
  using E = EditorBase;
  static const auto table = com::DispatchTable::Build<E>("EditorBase")
      .Method("ShowToolbar", &E::ShowToolbarMember)
      .Method("ShowRuler", &E::ShowRulerMember)
      .Method("SetZoom", &E::SetZoomMember)
      .Method("ShowToolbarItem", &E::ShowToolbarItem)
      .Method("AddNewToolbarItem", &E::AddNewToolbarItem)
      .Method("AddExistingToolbarItem", &E::AddExistingToolbarItem)
      .Method("AddToolbarDivider", &E::AddToolbarDivider)
      .Get("Control", &E::Control)
      .Put("ImageMaxBytes", &E::SetImageMaxBytes)
      .Get("PrintSettings", &E::GetPrintSettings)
      .Method("PagePictureButton", &E::PagePictureButton)
      .Method("PageToolbarItem", &E::PageToolbarItem)
      .Inherit(richtext::Surface::Members())
      .Done();
  return table;
}

// The id is taken out of both lists before it is added to one, so it stands in at most one list
// and only once, however often it is shown or hidden. Showing an icon again moves it to the end.
void EditorBase::ShowToolbarItem(std::int16_t id, bool visible) {
  std::erase(shownIcons_, id);
  std::erase(hiddenIcons_, id);
  (visible ? shownIcons_ : hiddenIcons_).push_back(id);
}

void EditorBase::AddNewToolbarItem(std::int16_t line, std::int16_t commandId, const std::string& iconPath,
                                   const std::string& tooltip) {
  // Icon 0 marks an item of the page's own: a click then runs commandId instead of an icon number.
  ToolbarItem item{line, 0, commandId, iconPath, tooltip, {}};
  try {
    // An icon is small: a larger or unreadable file leaves the button with its tooltip as text.
    const richtext::Picture pic = richtext::PictureFromFile(iconPath, richtext::Placement::Inline, 256 * 1024);
    item.picture = "data:image/" + pic.type + ";base64," + crypto::Base64(pic.bytes);
  } catch (const richtext::PictureError&) {
  }
  items_.push_back(std::move(item));
  SendToolbarItems();
}

// The icon number doubles as the command a click runs, so command stays 0. The "1" given as
// tooltip is a filler that ToolbarItemsPatch turns into an empty text.
void EditorBase::AddExistingToolbarItem(std::int16_t line, std::int16_t commandId) {
  items_.push_back({line, commandId, 0, "1", "1", {}});
  SendToolbarItems();
}

void EditorBase::AddToolbarDivider(const com::Variant& line) {
  const auto l = static_cast<std::int16_t>(line.ToInt32());
  // Two gaps, a line and two gaps. Each is an item of its own, so a divider moves the index of
  // later items by five.
  for (std::int16_t icon : {18, 18, 1, 18, 18}) AddExistingToolbarItem(l, icon);
}

// Items go out in the order of items_, gaps and lines included, because the page names a clicked
// item by its index in this list.
std::string EditorBase::ToolbarItemsPatch() const {
  std::string out = "{\"items\":[";
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const ToolbarItem& it = items_[i];
    const char* kind = it.icon == 18 ? "gap" : it.icon == 1 ? "line" : "button";
    const std::string tip = it.icon ? (it.tooltip == "1" ? std::string() : it.tooltip) : it.tooltip;
    // The text stands in where there is no picture. Icon 5 gives "5"; a page's item with a picture
    // gives nothing, one without gives its tooltip, and without a tooltip its command number.
    std::string text = it.icon ? std::to_string(it.icon) : it.picture.empty() ? (tip.empty() ? std::to_string(it.command) : tip) : "";
    if (i) out += ',';
    out += "{\"kind\":\"" + std::string(kind) + "\",\"line\":" + std::to_string(it.line) +
           ",\"tooltip\":" + web::JsonString(tip) + ",\"text\":" + web::JsonString(text) +
           ",\"picture\":" + web::JsonString(it.picture) + "}";
  }
  return out + "]}";
}

void EditorBase::SendToolbarItems() {
  // Before a page is attached nothing is sent; the items wait in items_ and OnAttach sends them
  // together.
  if (Attached()) SendPatch(ToolbarItemsPatch());
}

void EditorBase::OnAttach() {
  richtext::Surface::OnAttach();
  if (!items_.empty()) SendToolbarItems();
}

void EditorBase::PageToolbarItem(std::int32_t index) {
  // The index comes from the page, so one outside the list is ignored.
  if (index < 0 || index >= static_cast<std::int32_t>(items_.size())) return;
  const ToolbarItem& it = items_[static_cast<std::size_t>(index)];
  if (it.icon == 18 || it.icon == 1) return;
  RunToolbarCommand(it.icon ? it.icon : it.command);
}

void EditorBase::RunToolbarCommand(std::int32_t id) {
  if (id == 808) PagePictureButton();
  else Command(id);
}

// The document object is the editor itself, handed out as a counted reference.
com::Variant EditorBase::Control() { return com::Variant(com::ComPtr<com::IDispatch>(this)); }

com::ComPtr<PrintSettings> EditorBase::GetPrintSettings() {
  if (!printSettings_) printSettings_ = com::MakeObject<PrintSettings>(source_ + ".PrintSettings");
  return printSettings_;
}

void EditorBase::SetImageMaxBytes(const com::Variant& value) { imageMaxBytes_ = value.ToInt32(); }

std::string EditorBase::PictureTooLargeMessage(std::int32_t limitBytes) {
  char kb[32];
  // Writes the shortest exact form without trailing zeros: 512000 bytes give "500", 1536 give
  // "1.5". to_chars adds no terminating zero, so the text ends at r.ptr.
  const auto r = std::to_chars(kb, kb + sizeof kb, static_cast<double>(limitBytes) / 1024.0);
  return "Images that exceed " + std::string(kb, r.ptr) + " kb may not be used.";
}

std::int32_t CreateFontOf(richtext::Document& doc, const com::Variant& typeface, const com::Variant& pointSize) {
  // The size is made whole before it is doubled, so the result is always even: 12 points are
  // passed as 24. A missing typeface is passed as an empty name.
  return doc.CreateFont(typeface.IsMissing() ? std::string() : typeface.ToDisplayString(), pointSize.ToInt32() * 2);
}

void EditorBase::RequireDistance(std::int32_t value) const {
  if (value < 0) com::Raise(380, source_, "A margin or distance cannot be negative.");
}

void EditorBase::Message(const std::string& text, const std::string& title) {
  win::MessageBox(win::NullWindow, text, title, win::MB_OK);
}

// Climbs from the active window to its root owner, so a box opened over a dialog still bears the
// main window's title. With no active window or a blank title it falls back to "Picture".
std::string EditorBase::ProgramTitle() {
  win::HWND w = win::GetActiveWindow();
  if (!win::IsNull(w))
    if (const win::HWND root = win::GetAncestor(w, win::GA_ROOTOWNER); !win::IsNull(root)) w = root;
  const std::string title = win::IsNull(w) ? std::string() : Trim(win::GetWindowText(w));
  return title.empty() ? std::string("Picture") : title;
}

bool EditorBase::InsertPictureFromDialog(richtext::Placement placement) {
  const std::string path = ChoosePictureFile();
  // No path means no file was chosen, which is an answer of false and not an error.
  if (Trim(path).empty()) return false;
  return InsertPictureFile(path, placement);
}

// The checks run before the document is touched: a missing file raises 53, and a refusal answers
// false with no Changed event.
bool EditorBase::InsertPictureFile(const std::string& path, richtext::Placement placement) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) com::Raise(53, source_, "The picture file was not found: " + path);
  if (imageMaxBytes_ < 1) {
    // The size is capped at INT32_MAX because the event passes a 32-bit number. Continue starts as
    // true and goes by reference, so the picture is taken unless a handler sets it to false.
    com::Variant imageSize(static_cast<std::int32_t>(std::min<std::uintmax_t>(size, INT32_MAX))), go(true);
    Fire("ImageSizeCheck", com::Ref(imageSize), com::Ref(go));
    if (!go.ToBool()) return false;
  } else if (size > static_cast<std::uintmax_t>(imageMaxBytes_)) {
    // Reached only above the limit; a file of exactly imageMaxBytes_ bytes is accepted.
    Message(PictureTooLargeMessage(imageMaxBytes_), ProgramTitle());
    return false;
  }
  try {
    // The file is read before InsertPicture is entered, so one that cannot be read as a picture
    // leaves the document as it was.
    Doc().InsertPicture(richtext::PictureFromFile(path, placement));
  } catch (const richtext::PictureError& e) {
    com::Raise(481, source_, e.what());
  }
  Refresh();
  return true;
}

}  // namespace editors
