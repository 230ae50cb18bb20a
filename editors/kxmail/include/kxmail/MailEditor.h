// The letter and e-mail editor `KXMAIL.Editor`: a page-hosted control over the rich-text
// layer's editing surface, with merge fields shown as their name between FieldPrefix and
// FieldSuffix and kept whole, pictures with a size limit, HTML and text exchange, fonts and
// lines, page setup and printing, and a context menu the page may extend.
//
// Events (by-reference arguments): Changed, KeyUp(Code, Shift) (Backspace and Enter report 0),
// Click, FieldSelected(FieldName), DeleteField(FieldId), ImageSizeCheck(imagesize, Continue),
// ContextMenuDesign(contextmenu), ContextMenuClick(id) for the page's own items (901 and up),
// InsertPictureButtonClick. KeyPress is never raised.
//
// A link in a letter opens only when it is http, https or mailto, through the desktop opener.
// The context menu's choice below 901 runs as the editor's command, a dismissed menu's -1
// included, which runs nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "com/object.h"
#include "editors/EditorBase.h"

namespace com { class ClassRegistry; }

namespace kxmail {

// The editor's command numbers (the context menu's ids and Command's).
enum MenuId : std::int32_t {
  kMenuUndo = 638, kMenuRedo = 747, kMenuCut = 628, kMenuCopy = 629, kMenuPaste = 630,
  kMenuPictureInline = 632, kMenuPictureInFront = 811, kMenuPictureWrap = 810,
  kMenuPageBreak = 670, kMenuSectionBreak = 672, kMenuInsertTable = 694, kMenuInsertRow = 695,
  kMenuInsertColumn = 704, kMenuMergeCells = 697, kMenuSplitCell = 696, kMenuDeleteCells = 698,
  kMenuRowHeight = 703, kMenuCellWidth = 788, kMenuCellBorderWidth = 701, kMenuCellBorderColor = 786,
  kMenuCellShading = 702, kMenuCellColor = 765, kMenuCellVAlign = 750, kMenuCellRotate = 789,
  kMenuGridlines = 699, kMenuHeaderShow = 676, kMenuHeaderEdit = 677, kMenuRuler = 680, kMenuPrint = 643,
  kMenuInsertPictureButton = 808, kMenuFirstPageItem = 901,
};

class MailEditor : public editors::EditorBase {
 public:
  static constexpr const char* kProgId = "KXMAIL.Editor";
  MailEditor();
  ~MailEditor() override;

  // ---- pictures, HTML and text ----
  com::Variant InsertPicture();
  com::Variant InsertPicture2(const com::Variant& floating);
  com::Variant GetText() const;
  void SetText(const com::Variant& value);
  com::Variant GetHtml() const;
  void SetHtml(const com::Variant& value);
  com::Variant Buffer() const;
  com::Variant CreateFont(const com::Variant& typeface, const com::Variant& pointSize);
  void InsertText(const std::string& text, std::int32_t fontId);
  void GetCurrentFontInfo(const com::Variant& fontId, com::Variant& fontName, com::Variant& fontSize, com::Variant& fontStyle);
  void GetCursorPosition(com::Variant& row, com::Variant& column);
  com::Variant GetRow(std::int32_t row) const;
  void ScrollBars(const com::Variant& horizontal, const com::Variant& vertical);
  // What the page is told of the scroll bars (empty until ScrollBars is called).
  std::string ScrollBarsPatch() const;
  void ReplaceBullets(const com::Variant& replaceAll, const com::Variant& repaint);

  // ---- merge fields ----
  com::Variant InsertField(com::Variant& name, com::Variant& id);
  com::Variant MergeFields(com::Variant& ids, com::Variant& data);
  com::Variant ChangeField(com::Variant& id, com::Variant& data, const com::Variant& repaint);
  bool ContainsField(const com::Variant& fieldName, com::Variant& startAtBeginning, const com::Variant& exactMatch);
  void DeleteField();
  com::Variant DeleteCurrentField();
  com::Variant GetFieldInfo(const std::string& valueType, std::int32_t row, std::int32_t column, com::Variant& fieldLength);
  com::Variant GetCurrentFieldName() const;
  com::Variant FieldsCollection() const;
  com::Variant GetFieldSelected() const { return com::Variant(fieldSelected_); }
  void SelectField();
  bool FlagField(const com::Variant& fieldName, const com::Variant& reposition);
  bool ResetField(const com::Variant& fieldName, const com::Variant& reposition);
  bool ChangeFieldColor(const com::Variant& fieldName, std::int32_t newColor, bool reposition);
  void PositionCursorInField(std::int16_t keycode);
  void SetFieldPrefix(const com::Variant& v) { prefix_ = v.ToDisplayString(); }
  void SetFieldSuffix(const com::Variant& v) { suffix_ = v.ToDisplayString(); }
  void SuppressEmptyFields(const com::Variant& fields, const com::Variant& deleteNextLine);

  // ---- page setup and printing (twips; paper codes 1 Letter, 5 Legal, 9 A4, …; orientation
  // 1 portrait, 2 landscape) ----
  com::Variant GetPaperSize() const;
  void SetPaperSize(const com::Variant& v);
  com::Variant GetPaperOrientation() const;
  void SetPaperOrientation(const com::Variant& v);
  enum class Distance { Left, Right, Top, Bottom, Header, Footer };
  template <Distance D>
  com::Variant GetDistance() const;
  template <Distance D>
  void SetDistance(const com::Variant& v);
  com::Variant GetSectionMode() const { return com::Variant(sectionMode_ == -1); }
  void SetSectionMode(const com::Variant& v);
  // The section scope: 0 until set, -1 (every section) or -2 (the caret's).
  std::int16_t SectionScope() const { return sectionMode_; }
  void PrintDocument();
  // The caret's page as printed (landscape: wider than high), and a paper of one's own size.
  std::int32_t PageWidth() const;
  std::int32_t PageHeight() const;
  void SetPageSize(std::int32_t widthTw, std::int32_t heightTw);
  // The letter's text alone, a line a paragraph (fields as they show).
  std::string PlainText() const;
  // `Control`: the hosted editing control, through which a page reaches the page size above and
  // the plain text.
  com::Variant HostedControl();

  // ---- from the page element ----
  void PageKeyUp(std::int32_t code, std::int32_t shift);
  void PageClick();
  void PagePictureButton() override;
  // Opens a link of the letter: http, https and mailto only.
  bool OpenLink(const std::string& url);
  void ContextMenu(std::int32_t x, std::int32_t y) override;
  // Runs one of the editor's commands (a context-menu or toolbar id); an id it does not know
  // runs nothing.
  virtual void RunCommand(std::int32_t id);
  // A toolbar item a page added runs the menu's command of its id.
  void RunToolbarCommand(std::int32_t id) override { RunCommand(id); }
  // A menu id's command available (not greyed) and checked.
  bool MenuEnabled(std::int32_t id) const;
  bool MenuChecked(std::int32_t id) const;
  // The surface's command for a menu id, when the surface runs it.
  static std::optional<std::int32_t> SurfaceCommandOf(std::int32_t id);

  // A long-named field: its name is longer than FieldPrefix and FieldSuffix together; only
  // such fields take Delete and Backspace whole.
  bool LongNamed(const richtext::FieldInfo& field) const;

    const std::string& Prefix() const { return prefix_; }
  const std::string& Suffix() const { return suffix_; }
  bool CursorInField() const { return cursorInField_; }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return kProgId; }

 protected:
  bool FieldKey(bool backward) override;

 private:
  void OnAttach() override;
  void SendScrollBars();
  int CaretSection() const;
  std::optional<richtext::FieldInfo> FieldUnderCaret() const;

  std::string prefix_ = "<<", suffix_ = ">>";
  bool fieldSelected_ = false, cursorInField_ = false;
  std::int16_t sectionMode_ = 0;
  std::optional<std::pair<bool, bool>> scrollBars_;  // horizontal, vertical: set by ScrollBars

  com::ComPtr<com::IDispatch> menu_, insertMenu_, tablesMenu_, headerMenu_;
};

void RegisterMailClasses(com::ClassRegistry& registry);

}  // namespace kxmail
