// The editing surface: a page-hosted control (`<bv-richtext>`, ProgID "Richtext.Surface")
// that shows a document in the page and takes the page's edits back as model operations.
// The page never edits its own markup: each key, paste or click is sent here with the
// selection as lines and columns, the model changes, and the page gets a patch — the lines
// that changed (a keystroke sends one line) or the whole document when lines came or went —
// with the caret.
//
// Fields are atomic in the page (the browser keeps them whole); a click on one selects it
// and fires FieldSelected(name); Backspace behind a field, Delete before it, or either key on
// a selected field fires DeleteField(name) and removes it; typing on a selected field lands
// behind it. The toolbar, ruler and zoom are the element's own; the context menu is a flat
// menu ("QUORVANE.Flatmenu.1", created late-bound when the program has one), and without one
// the surface fires ContextMenu(x, y) for its owner to show.
//
// Events: Changed, FieldSelected(name), DeleteField(name), ContextMenu(x, y),
// CommandDone(id); a control built on the surface may leave out any but ContextMenu.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "richtext/document.h"
#include "web/page_control.h"

namespace com { class ClassRegistry; }

namespace richtext {

// The surface's commands (toolbar, context menu and Command()).
enum Command : int {
  kUndo = 1, kRedo, kCut, kCopy, kPaste, kPageBreak, kSectionBreak, kInsertTable, kBold, kItalic, kUnderline,
  kPrint, kPreview, kShowRuler, kZoomIn, kZoomOut,
  // At the caret's cell: a row above, a column before, the row or column deleted, the cell
  // merged with the next one (or the selected cells of its row), the cell split in two.
  kInsertRow, kInsertColumn, kDeleteRow, kDeleteColumn, kMergeCells, kSplitCell,
  // The caret's cell's values, each asked in a dialog of the page first: the row's height,
  // the cell's width, border width and colour, shading (a percentage of grey), background
  // colour, vertical alignment and the text's direction.
  kRowHeight, kCellWidth, kCellBorderWidth, kCellBorderColor, kCellShading, kCellColor, kCellVAlign, kCellRotate,
  // Cells without a border drawn dotted (a check, on screen only).
  kGridlines,
  // The sections' headers and footers shown above and below their text (a check); the caret's
  // section's header edited in place (a check: again, back to the body).
  kShowHeaderFooter, kEditHeaderFooter,
  // A picture file chosen ("Find Image File") and put in at the caret: in line with the text,
  // in front of it, or with the text wrapped around it.
  kPictureInline, kPictureInFront, kPictureWrap,
};

class Surface : public web::PageControl {
 public:
  static constexpr const char* kProgId = "Richtext.Surface";
  Surface();
  ~Surface() override;

  const com::DispatchTable& Table() const override { return Members(); }
  std::string_view ErrorSource() const override { return kProgId; }
  // The surface's members, for controls built on it to inherit.
  static const com::DispatchTable& Members();

  // ---- for the program ----
  Document& Doc() { return doc_; }
  // Replaces the document and shows it.
  void Load(Document doc);
  void SetRtf(const std::string& rtf);
  std::string Rtf() const;
  void SetHtml(const std::string& html);
  std::string Html() const;
  // Sends the whole document to the page again (after changing Doc() directly).
  void Render();
  void ShowToolbar(bool show);
  void ShowRuler(bool show);
  bool RulerShown() const { return ruler_; }
  void SetZoom(std::int32_t percent);  // 10 to 400
  std::int32_t Zoom() const { return zoom_; }
  // Runs a command as the toolbar or menu does; false when it is not available now.
  bool Command(std::int32_t id);
  bool CommandAvailable(std::int32_t id) const;
  // A check command's state (gridlines, headers and footers shown).
  bool CommandChecked(std::int32_t id) const;
  // A section's header or footer edited in place (Document::EditStory), shown so; false for a
  // section that is not there. Edit("body") (a click in the body, Escape) ends it.
  bool EditStory(int section, bool footer);
  static constexpr int kMaxStoryLines = 10;
  // The page's dialog for a command's values (the `k…` cell commands):
  // its id, or 0 when none is open. A dialog is answered through Edit("dialog", …).
  std::int32_t OpenDialog() const { return dialog_.id; }
  // A picture file chosen in the "Find Image File" dialog, as chosen (not trimmed); empty when
  // cancelled. A path that is blank once trimmed chooses nothing.
  static std::string ChoosePictureFile();
  // Printing: the document's print rendering through the desktop's print path, each
  // section's page setup in it. False when it did not print (no printer, cancelled, failed).
  bool Print(bool preview = false);
  static std::string DefaultPrinterName();
  static bool HasDefaultPrinter();

  // ---- from the page ----
  // `op`: "text" (data: the text), "html" (data: pasted markup, whitelisted), "enter",
  // "backspace", "delete", "caret", "field" (a click on a field), "undo", "redo", "cut",
  // "paste" (data: plain text, or nothing for the surface's own clipboard), "command"
  // (data: the id), "indent" (data: "left,first,right" in twips, for the selected lines, from
  // the ruler's handles), "tabs" (data: the selected lines' tab stops from the ruler,
  // "position:kind:leader;…" in twips and the TabAlign and TabLeader numbers), "story" (data:
  // "<section> header" or "<section> footer", double-clicked: edited in place), "body" (the
  // story edited in place left),
  // "dialog" (data: the open dialog's id and its values, each behind a U+001F; false, with
  // the dialog kept open and its message shown, when a value is refused). The selection
  // comes first: anchor then caret, lines and columns.
  bool Edit(const std::string& op, const com::Variant& data, std::int32_t anchorLine, std::int32_t anchorColumn,
            std::int32_t line, std::int32_t column);
  // The selection's text and markup, for the page's copy.
  std::string SelectedText() const;
  std::string SelectedHtml() const;
  // A right press at screen point (x, y), the selection already sent. Controls built on the
  // surface may show a menu of their own.
  virtual void ContextMenu(std::int32_t x, std::int32_t y);

 protected:
  void OnAttach() override { Render(); }
  // Inserts a picture file chosen in the dialog; controls built on the surface check its size
  // first.
  virtual bool InsertPictureFromDialog(Placement placement);
  // The printer the print dialog starts on; empty: the desktop's default.
  virtual std::string PrinterForJobs() const { return {}; }
  // Sets a check command (kGridlines, kShowHeaderFooter) without running it.
  void SetChecked(std::int32_t id, bool on);
  // Backspace (`backward`) or Delete on the selection the page sent: true when the key was
  // taken whole, false to leave it to the document's own delete. The surface removes the field
  // the key meets (RemoveFieldByKey); a control may keep a rule of its own.
  virtual bool FieldKey(bool backward) { return RemoveFieldByKey(backward); }
  bool RemoveFieldByKey(bool backward);
  // The surface's own events (Changed, FieldSelected, DeleteField, CommandDone, and ContextMenu
  // where no flat menu is at hand) go to the page unless the control built on it has not that
  // event and leaves it out.
  void LeaveOutEvents(std::initializer_list<std::string_view> names) { leftOut_.insert(leftOut_.end(), names.begin(), names.end()); }
  template <class... A>
  void FireOwn(std::string_view name, A&&... args) {
    if (std::find(leftOut_.begin(), leftOut_.end(), name) == leftOut_.end()) Fire(name, std::forward<A>(args)...);
  }
  // A control whose events take their arguments by reference (the editors) has the field's name
  // of FieldSelected and DeleteField passed so; the surface's own events pass it as a value.
  void PassNamesByReference() { namesByReference_ = true; }

 private:
  void SendLines(int first, int last);
  // FieldSelected or DeleteField with the field's name, by value or by reference (above).
  void FireWithName(std::string_view event, const std::string& name);
  // A short message shown by the surface for a moment (an edit it cannot take).
  void Notice(const std::string& text);
  static std::string StoryTooLong();
  int MergeCount() const;
  void AfterEdit();
  std::string CaretJson() const;
  std::string ToolbarAvailability() const;
  std::string ToolbarPressed() const;
  // The page's dialogs: one field is a text box, a list (options) or a text of several lines.
  struct DialogField {
    std::string label, value;
    std::vector<std::string> options;
    bool multiline = false;
  };
  void ShowDialog(std::int32_t id, const std::string& title, const std::vector<DialogField>& fields);
  void AskValues(std::int32_t id);
  // Empty when the values were taken, else the message that refuses them.
  std::string AnswerDialog(const std::vector<std::string>& values);
  void CloseDialog();
  struct OpenDialogState {
    std::int32_t id = 0;
    CellRef cell{};
  } dialog_;

  Document doc_;
  Document clipboard_;
  bool hasClip_ = false;
  bool toolbar_ = true, ruler_ = true, gridlines_ = false, stories_ = false;
  std::vector<std::string_view> leftOut_;  // events the control built on the surface does not have
  bool namesByReference_ = false;
  std::int32_t zoom_ = 100;
  std::uint64_t shown_ = 0;  // the document version the page shows
};

// Registers Richtext.Surface and the page element's script and style sheet
// (res://richtext.dll/surface.js, res://richtext.dll/surface.css).
void RegisterRichtextClasses(com::ClassRegistry& registry);
std::string_view SurfaceScript();
std::string_view SurfaceStyles();

}  // namespace richtext
