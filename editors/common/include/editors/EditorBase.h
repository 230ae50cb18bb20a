// What the letter editor and the label editor share: both are the rich-text layer's editing
// surface with the members a page calls on either (the toolbar and its items, the ruler, the
// zoom, the document object, pictures with a size limit, the print settings), the printer
// object `PrintSettings`, and the answer both give to the object-safety question.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "com/object.h"
#include "richtext/surface.h"

namespace editors {

// The text without the spaces at either end.
std::string Trim(std::string_view text);

// A font of the document's font table for `typeface` at `pointSize` taken as a whole number of
// points; the answer is its id.
std::int32_t CreateFontOf(richtext::Document& doc, const com::Variant& typeface, const com::Variant& pointSize);

// The printer of an editor. The editor prints on its own printer: the desktop's default until
// the printer dialog chooses another. `PrinterName` is that printer's name as read when the
// editor is made and after the dialog; the page may also set it, which prints nowhere else.
class PrintSettings : public com::Object {
 public:
  explicit PrintSettings(std::string source = "PrintSettings") : source_(std::move(source)) {}
  std::string GetPrinterName() const { return printerName_; }
  void SetPrinterName(const std::string& name) { printerName_ = name; }
  // With a printer known: the desktop's printer dialog, starting on the editor's printer; the
  // printer chosen there becomes the editor's. Then the name is read again, cancelled or not.
  void GetSettingsFromDialog();
  bool HasDefaultPrinter() const;
  // The editor hands itself over when it is made: the printer's name is read now.
  void SetEditorWindow();
  // The printer the editor prints on.
  std::string EditorPrinter() const;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return source_; }

 private:
  std::string source_;
  std::string printerName_;
  std::string chosen_;  // the dialog's choice; empty: the desktop's default
};

// A toolbar item a page added: the surface's own icon `icon` (0 for a picture file) or the
// picture `iconPath`, running `command`.
struct ToolbarItem {
  std::int32_t line = 0, icon = 0, command = 0;
  std::string iconPath, tooltip;
  std::string picture;  // the picture file as a data: address for the page (empty: unreadable)
  bool operator==(const ToolbarItem&) const = default;
};

class EditorBase : public richtext::Surface {
 public:
  static const com::DispatchTable& Members();

  // ---- toolbar, ruler, zoom ----
  void ShowToolbarMember(bool visible) { ShowToolbar(visible); }
  void ShowRulerMember() { ShowRuler(!RulerShown()); }
  void SetZoomMember(std::int32_t value) { SetZoom(value); }
  void ShowToolbarItem(std::int16_t id, bool visible);
  void AddNewToolbarItem(std::int16_t line, std::int16_t commandId, const std::string& iconPath, const std::string& tooltip);
  void AddExistingToolbarItem(std::int16_t line, std::int16_t commandId);
  void AddToolbarDivider(const com::Variant& line);
  const std::vector<ToolbarItem>& ToolbarItems() const { return items_; }
  const std::vector<std::int16_t>& ShownToolbarIcons() const { return shownIcons_; }
  // The items as the page draws them behind the surface's own buttons: {"items":[…]} with
  // each item's kind ("gap" for own icon 18, "line" for own icon 1, else "button"), its
  // picture and tooltip.
  std::string ToolbarItemsPatch() const;
  // From the page: the item at `index` was clicked; its command runs (808, the picture
  // command, as the picture button does).
  void PageToolbarItem(std::int32_t index);
  virtual void RunToolbarCommand(std::int32_t id);

  // ---- the document object and the printer ----
  com::Variant Control();
  com::ComPtr<PrintSettings> GetPrintSettings();
  void SetImageMaxBytes(const com::Variant& value);
  std::int32_t ImageMaxBytes() const { return imageMaxBytes_; }

  // ---- pictures ----
  // The toolbar's picture button: a picture in line at the caret, from the file dialog; the
  // letter editor tells its page instead.
  virtual void PagePictureButton() { InsertPictureFromDialog(richtext::Placement::Inline); }
  // The file dialog ("Find Image File", its one filter "Image Files" of GIF, JPEG and BMP
  // files), then the size check: below 1 the page decides through ImageSizeCheck(size,
  // Continue), else a larger file is refused with a message. Answers whether a picture went
  // in; a file that is no picture fails with 481.
  bool InsertPictureFromDialog(richtext::Placement placement) override;
  // The same for a chosen file.
  bool InsertPictureFile(const std::string& path, richtext::Placement placement);

  // The message that refuses a picture over `limitBytes`.
  static std::string PictureTooLargeMessage(std::int32_t limitBytes);
  // Text of the object-safety answer: 3 supported; 1 for IDispatch, 2 for the persistence
  // interfaces; nullopt for any other interface.
  static std::optional<std::uint32_t> SafetyEnabled(const com::IID& which);

 protected:
  explicit EditorBase(std::string source);
  ~EditorBase() override;
  com::HRESULT QueryExtra(const com::IID& asked, void** out) override;
  // The surface takes no negative margin or distance: 380 with the editor as the source.
  void RequireDistance(std::int32_t value) const;
  // A message box owned by nobody (the control has no window of its own).
  static void Message(const std::string& text, const std::string& title);
  // The program's title (its main window's), for boxes that are about no one thing.
  static std::string ProgramTitle();
  // Shows the document again after a member changed it, and tells the page.
  void Refresh();
  void OnAttach() override;
  void SendToolbarItems();
  // The printer of the editor's PrintSettings: the print dialog starts on it.
  std::string PrinterForJobs() const override { return printSettings_ ? printSettings_->EditorPrinter() : std::string(); }

  std::string source_;
  com::ComPtr<PrintSettings> printSettings_;
  std::int32_t imageMaxBytes_ = 0;
  std::vector<ToolbarItem> items_;
  std::vector<std::int16_t> shownIcons_, hiddenIcons_;
  class Safety;
  friend class Safety;
  std::unique_ptr<Safety> safety_;
};

constexpr com::IID IID_IObjectSafety = com::MakeGuid("CB5BDC81-93C1-11CF-8F20-00805F2CD064");
constexpr com::IID IID_IPersistStorage = com::MakeGuid("0000010A-0000-0000-C000-000000000046");
constexpr com::IID IID_IPersistStream = com::MakeGuid("00000109-0000-0000-C000-000000000046");
constexpr com::IID IID_IPersistPropertyBag = com::MakeGuid("37D84F60-42CB-11CE-8135-00AA004BB851");

// IObjectSafety as the editors answer it.
class IObjectSafety : public com::IUnknown {
 public:
  virtual com::HRESULT GetInterfaceSafetyOptions(const com::IID* riid, std::uint32_t* supported, std::uint32_t* enabled) = 0;
  virtual com::HRESULT SetInterfaceSafetyOptions(const com::IID* riid, std::uint32_t mask, std::uint32_t enabled) = 0;

 protected:
  ~IObjectSafety() = default;
};

}  // namespace editors
