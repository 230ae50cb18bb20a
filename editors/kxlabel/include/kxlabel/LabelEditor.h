// The label and envelope editor `KXLABEL.Editor`: a page-hosted control over the rich-text
// layer's editing surface. The page sets the sheet's or envelope's properties and adds one RTF
// text per label; PreviewLabels adds one table per sheet of labels at the caret and pours the
// texts into its cells, row by row or column by column; PreviewEnvelopes adds one table per
// envelope. A page that wants a fresh document calls Reset first. The layout is LabelLayout's;
// the values are handed to the surface as given, and what it cannot take fails the preview as
// an automation error. Long runs report SetupCount and FillInCount and stop on Cancel.
//
// Also here: `KXLABEL.RTFTools`, which prepares label texts on a document of its own, and
// `KXLABEL.MiniEditor`, the bare surface that holds that document.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "com/object.h"
#include "editors/EditorBase.h"
#include "kxlabel/LabelLayout.h"

namespace com { class ClassRegistry; }

namespace kxlabel {

class MiniEditor;

template <class M>
struct MemberOf;
template <class C, class T>
struct MemberOf<T C::*> {
  using type = T;
};

class RTFTools : public com::Object {
 public:
  static constexpr const char* kProgId = "KXLABEL.RTFTools";
  RTFTools();
  ~RTFTools() override;

  std::string Version() const { return "1"; }
  void AddRtf(const std::string& rtf);
  std::string Rtf() const;
  void Reset();
  void SuppressEmptyFields(const com::Variant& fields);
  com::Variant ChangeField(com::Variant& id, com::Variant& data);
  void InsertText(const std::string& text, std::int32_t fontId);
  com::Variant DeleteCurrentField();
  com::Variant ContainsField(const com::Variant& fieldName);
  com::Variant CreateFont(const com::Variant& typeface, const com::Variant& pointSize);

  richtext::Document& Doc();
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return kProgId; }

 private:
  com::ComPtr<MiniEditor> editor_;
};

// The bare surface: it holds a document and hands it out, and raises no events of its own.
class MiniEditor : public editors::EditorBase {
 public:
  static constexpr const char* kProgId = "KXLABEL.MiniEditor";
  MiniEditor();
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return kProgId; }

 protected:
  // The surface's own picture insertion: without ImageMaxBytes there is no size check to ask
  // the page about.
  bool InsertPictureFromDialog(richtext::Placement placement) override {
    return richtext::Surface::InsertPictureFromDialog(placement);
  }
};

class LabelEditor : public editors::EditorBase {
 public:
  static constexpr const char* kProgId = "KXLABEL.Editor";
  LabelEditor();
  ~LabelEditor() override;

  // The public properties, stored as given.
  std::string labelDisplay, labelId, envelopeReturnAddress, envelopeId;
  std::int32_t paperSize = 1, paperOrientation = 0, pageHeight = 15840, pageWidth = 12240;
  std::int32_t pageMarginLeft = 0, pageMarginRight = 0, pageMarginTop = 0, pageMarginBottom = 0;
  std::int16_t labelsAcross = 0, labelsDown = 0;
  std::int32_t labelHeight = 0, labelWidth = 0, labelVerticalAlignment = 0;
  std::int32_t labelHorizontalSpacing = 0, labelVerticalSpacing = 0;
  std::int32_t labelStartHorizontal = 0, labelStartVertical = 0, labelPrintOrientation = 0;
  std::int32_t returnTop = 0, returnLeft = 0, addresseeTop = 0, addresseeLeft = 0;
  com::Variant rtfTools;

  // ---- members ----
  void Reset(const com::Variant& resetData);
  void PreviewLabels();
  void PreviewEnvelopes();
  void PrintLabels();
  // Whether the labels were written (false: the dialog was cancelled or the file failed).
  bool Save();
  bool SaveAs();
  // The interface's Save and SaveAs, which answer nothing.
  void SaveMember() { Save(); }
  void SaveAsMember() { SaveAs(); }
  void AddLabel(const std::string& labelInfo);
  void ClearLabels();
  com::Variant LabelCount() const;
  void Cancel() { cancelled_ = true; }
  void AddTray(com::Variant& tray);
  // The sheet's input for the layout, from the properties as they stand (the start positions
  // as the build leaves them, counted from 0).
  SheetInput Sheet() const;
  // Where printing goes: the print dialog, or (preview) the desktop's preview.
  bool PrintOrPreview(bool preview);
  // The label editor has no context menu: a right click does nothing.
  void ContextMenu(std::int32_t, std::int32_t) override {}
  // No merge-field key handling: Backspace and Delete on a field are the document's.
  bool FieldKey(bool) override { return false; }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return kProgId; }

  // A property's accessors, for the member table.
  template <auto Field>
  typename MemberOf<decltype(Field)>::type Value() const { return this->*Field; }
  template <auto Field>
  void SetValue(typename MemberOf<decltype(Field)>::type v) { this->*Field = std::move(v); }

 private:
  class Sheets;
  // Whether the last step was cancelled; clears the flag and raises Cancel.
  bool TakeCancel();
  // The paper and the margins of every section, as the page setup of a preview gives them.
  void SetPaper();
  void SetMargins(std::int32_t left, std::int32_t right, std::int32_t top, std::int32_t bottom);
  void BuildLabelSheets(Sheets& sheets, const SheetLayout& layout);
  void FillLabels(Sheets& sheets, const SheetLayout& layout);

  bool hasLabels_ = false;  // a collection exists (first AddLabel; Reset(True) drops it)
  std::vector<std::string> labels_;
  std::int32_t labelCount_ = 0;  // the labels' count as of the last AddLabel
  std::map<std::string, com::Variant, com::NoCaseLess> trays_;
  bool cancelled_ = false;
  std::string savedPath_;
};

void RegisterLabelClasses(com::ClassRegistry& registry);

}  // namespace kxlabel
