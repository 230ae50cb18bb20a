// The letter and e-mail editor (MailEditor.h).
#include "kxmail/MailEditor.h"

#include "com/collection.h"
#include "com/convert.h"
#include "com/error.h"
#include "com/late.h"
#include "com/registry.h"
#include "com/safearray.h"
#include "com/strings.h"
#include "editors/Resources.h"
#include "files/shell_open.h"
#include "richtext/html.h"
#include "richtext/rtf.h"
#include "win/ui.h"

namespace kxmail {

using com::Variant;
using richtext::Position;

namespace {

// The flag values passed as AppendItem's first argument when ContextMenu fills its menus; an
// ordinary item passes 0.
constexpr std::int32_t kGrey = 1, kChecked = 8, kSeparator = 2048;

// Tells an argument the caller supplied from one left out, empty or null. It looks at the variant
// as it stands, so callers with a by-reference argument call Deref() first.
bool Given(const Variant& v) { return !v.IsMissing() && !v.IsEmpty() && !v.IsNull(); }
// The fallback answers only for a value not given; a False that was passed stays False even where
// the fallback is true.
bool TrueOr(const Variant& v, bool fallback) { return Given(v) ? v.ToBool() : fallback; }
std::string TextOf(const Variant& v) { return Given(v) ? v.ToDisplayString() : std::string(); }

// A list of names or values: an array, or one text.
std::vector<std::string> ListOf(const Variant& v) {
  // An item that is missing or null still adds an empty string, so positions are kept: MergeFields
  // pairs names with values by index. A value not given at all yields an empty list, not a list of
  // one empty string.
  std::vector<std::string> out;
  if (v.IsArray()) {
    for (const Variant& item : v.RawArray()->items()) out.push_back(TextOf(item));
  } else if (Given(v)) {
    out.push_back(v.ToDisplayString());
  }
  return out;
}

// Width and height are in twips, 1440 to the inch, and describe the sheet upright: 12240 by 15840
// is 8.5 by 11 inches. SetPaperSize exchanges them for a landscape section.
struct Paper {
  std::int32_t code, width, height;
};
// Each code appears once, which lets SetPaperSize run through the whole table without stopping at
// a match.
constexpr Paper kPapers[] = {{1, 12240, 15840}, {5, 12240, 20160}, {7, 10440, 15120}, {9, 11906, 16838},
                             {11, 8391, 11906}, {20, 5940, 13680}};

// Returns null when the menu class is not registered; ContextMenu then falls back to the surface's
// own menu.
com::ComPtr<com::IDispatch> NewMenu() {
  if (!com::ClassRegistry::Instance().IsRegistered("QUORVANE.Flatmenu.1")) return nullptr;
  return com::ClassRegistry::Instance().CreateObject("QUORVANE.Flatmenu.1");
}

// The hosted editing control as `Control` hands it out: the caret's page size, a paper of one's
// own size and the letter's plain text, all of the editor it belongs to.
class EditingControl final : public com::Object {
 public:
  // The pointer is held for the object's whole life, so a page that keeps the control also keeps
  // the editor. The editor stores no pointer back, which would make a cycle in which neither is
  // released.
  explicit EditingControl(com::ComPtr<MailEditor> editor) : editor_(std::move(editor)) {}
  const com::DispatchTable& Table() const override {
    using C = EditingControl;
    // Built on the first call and shared by every control after that; it holds member pointers and
    // no state of one editor.
    static const auto table = com::DispatchTable::Build<C>("Control")
        .Get("PageWidth", &C::PageWidth)
        .Get("PageHeight", &C::PageHeight)
        .Method("SetPageSize", &C::SetPageSize)
        .Method("PlainText", &C::PlainText)
        .Done();
    return table;
  }
  std::int32_t PageWidth() const { return editor_->PageWidth(); }
  std::int32_t PageHeight() const { return editor_->PageHeight(); }
  void SetPageSize(std::int32_t widthTw, std::int32_t heightTw) { editor_->SetPageSize(widthTw, heightTw); }
  std::string PlainText() const { return editor_->PlainText(); }

 private:
  com::ComPtr<MailEditor> editor_;
};

}  // namespace

// The toolbar items, zoom and view flags set here are the state of an editor before any page or
// script has touched it.
MailEditor::MailEditor() : EditorBase(kProgId) {
  for (std::int16_t icon : {25, 19, 23, 13, 31, 32, 33}) ShowToolbarItem(icon, true);
  SetZoom(75);
  // Gridlines and the headers and footers are shown at first.
  SetChecked(richtext::kGridlines, true);
  SetChecked(richtext::kShowHeaderFooter, true);
  // The surface's CommandDone is no event of the letter editor.
  LeaveOutEvents({"CommandDone"});
}

MailEditor::~MailEditor() = default;

// One body serves six properties, the template argument choosing the field. The value read is that
// of the caret's section even when SectionMode makes the setter write to every section. The
// const_cast is there because Doc() is not callable on a const editor.
template <MailEditor::Distance D>
Variant MailEditor::GetDistance() const {
  const richtext::PageSetup& p = const_cast<MailEditor*>(this)->Doc().PageOf(CaretSection());
  switch (D) {
    case Distance::Left: return Variant(p.marginLeftTw);
    case Distance::Right: return Variant(p.marginRightTw);
    case Distance::Top: return Variant(p.marginTopTw);
    case Distance::Bottom: return Variant(p.marginBottomTw);
    case Distance::Header: return Variant(p.headerTw);
    case Distance::Footer: return Variant(p.footerTw);
  }
  return Variant();
}

// The value is converted and passed to RequireDistance before any section is written, so a value
// refused at either step leaves every section as it was.
template <MailEditor::Distance D>
void MailEditor::SetDistance(const Variant& v) {
  const std::int32_t value = v.ToInt32();
  RequireDistance(value);
  auto apply = [&](richtext::PageSetup& p) {
    switch (D) {
      case Distance::Left: p.marginLeftTw = value; break;
      case Distance::Right: p.marginRightTw = value; break;
      case Distance::Top: p.marginTopTw = value; break;
      case Distance::Bottom: p.marginBottomTw = value; break;
      case Distance::Header: p.headerTw = value; break;
      case Distance::Footer: p.footerTw = value; break;
    }
  };
  // Only -1 reaches all sections. Both 0 (SectionMode not yet set) and -2 mean the section the
  // caret is in; the other page setters make the same choice.
  if (sectionMode_ == -1) {
    for (int s = 0; s < Doc().SectionCount(); ++s) apply(Doc().PageOf(s));
  } else {
    apply(Doc().PageOf(CaretSection()));
  }
  Refresh();
}

const com::DispatchTable& MailEditor::Table() const {
  using E = MailEditor;
  using D = Distance;
  // The names are what scripts call, so renaming one breaks pages. The distance accessors are
  // templates defined in this source file and are instantiated by being named here; a new Distance
  // value needs its case in both switches and a line in this table.
  static const auto table = com::DispatchTable::Build<E>("Editor")
      .Method("InsertPicture", &E::InsertPicture)
      .Method("InsertPicture2", &E::InsertPicture2)
      .Method("ShowToolbar", &E::ShowToolbarMember)
      .Method("ShowRuler", &E::ShowRulerMember)
      .Method("SetZoom", &E::SetZoomMember)
      .Method("ShowToolbarItem", &E::ShowToolbarItem)
      .Method("AddNewToolbarItem", &E::AddNewToolbarItem)
      .Method("AddExistingToolbarItem", &E::AddExistingToolbarItem)
      .Method("AddToolbarDivider", &E::AddToolbarDivider)
      .Method("ScrollBars", &E::ScrollBars)
      .Method("ReplaceBullets", &E::ReplaceBullets)
      .Method("InsertField", &E::InsertField)
      .Method("MergeFields", &E::MergeFields)
      .Method("ChangeField", &E::ChangeField)
      .Method("ContainsField", &E::ContainsField)
      .Method("CreateFont", &E::CreateFont)
      .Method("DeleteField", &E::DeleteField)
      .Method("InsertText", &E::InsertText)
      .Method("DeleteCurrentField", &E::DeleteCurrentField)
      .Method("GetCursorPosition", &E::GetCursorPosition)
      .Method("GetRow", &E::GetRow)
      .Method("GetFieldInfo", &E::GetFieldInfo)
      .Method("GetCurrentFieldName", &E::GetCurrentFieldName)
      .Method("GetCurrentFontInfo", &E::GetCurrentFontInfo)
      .Get("FieldsCollection", &E::FieldsCollection)
      .Get("Buffer", &E::Buffer)
      .Property("text", &E::GetText, &E::SetText)
      .Property("Html", &E::GetHtml, &E::SetHtml)
      .Get("FieldSelected", &E::GetFieldSelected)
      .Get("Control", &E::HostedControl)
      .Method("SelectField", &E::SelectField)
      .Method("FlagField", &E::FlagField)
      .Method("ResetField", &E::ResetField)
      .Method("ChangeFieldColor", &E::ChangeFieldColor)
      .Method("PositionCursorInField", &E::PositionCursorInField)
      .Put("FieldPrefix", &E::SetFieldPrefix)
      .Put("FieldSuffix", &E::SetFieldSuffix)
      .Put("ImageMaxBytes", &E::SetImageMaxBytes)
      .Property("PaperSize", &E::GetPaperSize, &E::SetPaperSize)
      .Property("PaperOrientation", &E::GetPaperOrientation, &E::SetPaperOrientation)
      .Property("MarginLeft", &E::GetDistance<D::Left>, &E::SetDistance<D::Left>)
      .Property("MarginRight", &E::GetDistance<D::Right>, &E::SetDistance<D::Right>)
      .Property("MarginTop", &E::GetDistance<D::Top>, &E::SetDistance<D::Top>)
      .Property("MarginBottom", &E::GetDistance<D::Bottom>, &E::SetDistance<D::Bottom>)
      .Property("header", &E::GetDistance<D::Header>, &E::SetDistance<D::Header>)
      .Property("Footer", &E::GetDistance<D::Footer>, &E::SetDistance<D::Footer>)
      .Property("SectionMode", &E::GetSectionMode, &E::SetSectionMode)
      .Method("SuppressEmptyFields", &E::SuppressEmptyFields)
      .Method("PrintDocument", &E::PrintDocument)
      .Get("PrintSettings", &E::GetPrintSettings)
      // The page element's own calls.
      .Method("PageKeyUp", &E::PageKeyUp)
      .Method("PageClick", &E::PageClick)
      .Method("PagePictureButton", &E::PagePictureButton)
      .Method("OpenLink", &E::OpenLink)
      .Inherit(richtext::Surface::Members())
      .Done();
  return table;
}

// The section is looked up from the caret's line on each call, so moving the caret changes what
// the page properties read and write.
int MailEditor::CaretSection() const { return const_cast<MailEditor*>(this)->Doc().SectionOf(const_cast<MailEditor*>(this)->Doc().Caret().line); }

// ---- pictures, HTML and text ----

Variant MailEditor::InsertPicture() {
  InsertPictureFromDialog(richtext::Placement::Inline);
  return Variant();
}

// The argument does not choose between floating and inline: True places the picture in front of
// the text, while False or an omitted argument wraps the text around it. Inline pictures come from
// InsertPicture.
Variant MailEditor::InsertPicture2(const Variant& floating) {
  InsertPictureFromDialog(TrueOr(floating, false) ? richtext::Placement::InFront : richtext::Placement::Wrap);
  return Variant();
}

// The `text` property carries RTF, not plain characters; PlainText gives the letter without
// formatting.
Variant MailEditor::GetText() const { return Variant(Rtf()); }
// A parse failure is turned from the C++ RtfError into automation error 5, which a script can
// handle. Changed is fired only after the new content has been taken in.
void MailEditor::SetText(const Variant& value) {
  try {
    SetRtf(TextOf(value));
  } catch (const richtext::RtfError& e) {
    com::Raise(5, kProgId, e.what());
  }
  Fire("Changed");
}
Variant MailEditor::GetHtml() const { return Variant(Html()); }
void MailEditor::SetHtml(const Variant& value) {
  // The qualified name picks the surface's method; the bare name would mean this one.
  richtext::Surface::SetHtml(TextOf(value));
  Fire("Changed");
}
// Gives the same RTF as the `text` property, but the dispatch table offers it for reading only.
Variant MailEditor::Buffer() const { return Variant(Rtf()); }

Variant MailEditor::CreateFont(const Variant& typeface, const Variant& pointSize) {
  return Variant(editors::CreateFontOf(Doc(), typeface, pointSize));
}

// The text goes in through the document and raises no Changed event here, unlike SetText and
// SetHtml.
void MailEditor::InsertText(const std::string& text, std::int32_t fontId) {
  Doc().InsertText(text, fontId);
  Refresh();
}

// The font id passed in is ignored: the three results describe the style at the caret. They are
// written through Deref() into the caller's own variables.
void MailEditor::GetCurrentFontInfo(const Variant&, Variant& fontName, Variant& fontSize, Variant& fontStyle) {
  const richtext::CharStyle s = Doc().StyleAtCaret();
  const auto& fonts = Doc().Fonts();
  // A style whose font index lies outside the font list reports the first font, so the list must
  // hold at least one entry.
  fontName.Deref() = Variant(s.font >= 0 && s.font < static_cast<int>(fonts.size()) ? fonts[static_cast<std::size_t>(s.font)] : fonts[0]);
  // Whole points only: 21 half points, a size of 10.5, are reported as 10.
  fontSize.Deref() = Variant(static_cast<std::int32_t>(s.halfPoints / 2));
  // The styles are added up as bits, 1 bold, 2 italic and 4 underline, so bold and underlined text
  // gives 5.
  fontStyle.Deref() = Variant(static_cast<std::int32_t>((s.bold ? 1 : 0) | (s.italic ? 2 : 0) | (s.underline ? 4 : 0)));
}

// Both numbers are passed on as the document counts them, with no shift; GetRow takes rows on the
// same count, starting at 0.
void MailEditor::GetCursorPosition(Variant& row, Variant& column) {
  row.Deref() = Variant(static_cast<std::int32_t>(Doc().Caret().line));
  column.Deref() = Variant(static_cast<std::int32_t>(Doc().Caret().column));
}

Variant MailEditor::GetRow(std::int32_t row) const {
  auto& doc = const_cast<MailEditor*>(this)->Doc();
  // A row outside the letter yields an empty Variant rather than an error, so a caller can read on
  // until nothing comes back.
  if (row < 0 || row >= doc.LineCount()) return Variant();
  // The line's text in a buffer of 1000 characters: the text (at most 999 of them), the NUL that
  // ends it and the spaces the buffer started with.
  constexpr std::size_t kBuffer = 1000;
  // The cut leaves room for the NUL. A line "abc" becomes those 3 characters, a NUL and 996
  // spaces; a line of 1200 is cut to 999 and the NUL ends the buffer. The result is thus 1000
  // UTF-16 units in either case.
  std::u16string buffer = doc.LineText(row).substr(0, kBuffer - 1);
  buffer.push_back(u'\0');
  buffer.resize(kBuffer, u' ');
  return Variant(com::Utf16ToUtf8(buffer));
}

// The page's scroll bars: each shown (True) or hidden (False), as the element draws them.
void MailEditor::ScrollBars(const Variant& horizontal, const Variant& vertical) {
  // The choice is stored before it is sent, so a call made while no page is attached is not lost:
  // OnAttach sends it later.
  scrollBars_ = std::pair{horizontal.Deref().ToBool(), vertical.Deref().ToBool()};
  SendScrollBars();
}

std::string MailEditor::ScrollBarsPatch() const {
  if (!scrollBars_) return {};
  // With a horizontal bar and no vertical one the text is
  // {"scrollbars":{"horizontal":true,"vertical":false}}.
  return std::string("{\"scrollbars\":{\"horizontal\":") + (scrollBars_->first ? "true" : "false") +
         ",\"vertical\":" + (scrollBars_->second ? "true" : "false") + "}}";
}

void MailEditor::SendScrollBars() {
  // Nothing is sent until ScrollBars has been called, which leaves the page's own scroll bars
  // alone for letters that do not ask.
  if (scrollBars_ && Attached()) SendPatch(ScrollBarsPatch());
}

void MailEditor::OnAttach() {
  // The base class attaches first, because SendScrollBars does nothing unless Attached() is true.
  EditorBase::OnAttach();
  SendScrollBars();
}

// Turns the bullet, a property of the paragraph, into ordinary text at its start: a bullet
// character and a space. Omitted arguments mean all paragraphs and a repaint.
void MailEditor::ReplaceBullets(const Variant& replaceAll, const Variant& repaint) {
  const bool all = TrueOr(replaceAll, true);
  const auto caret = Doc().Caret();
  auto replace = [&](richtext::Paragraph& p) {
    // Clearing the flag makes the change happen once: a paragraph already converted is passed over
    // on a second call and gains no second mark.
    if (!p.bullet) return;
    p.bullet = false;
    richtext::TextRun mark{u"\u2022 ", {}};
    // The mark takes the style of the first text run so that it matches the words after it. A
    // paragraph that is empty, or begins with something other than text, leaves the mark in the
    // default style.
    if (!p.items.empty())
      if (auto* r = std::get_if<richtext::TextRun>(&p.items.front())) mark.style = r->style;
    p.items.insert(p.items.begin(), mark);
  };
  for (int line = 0; line < Doc().LineCount(); ++line) {
    if (!all && line != caret.line) continue;
    auto* p = const_cast<richtext::Paragraph*>(Doc().LineParagraph(line));
    if (p) replace(*p);
  }
  // The paragraphs were edited directly and not through the document's own editing methods, so the
  // document has to be told.
  Doc().Changed();
  if (TrueOr(repaint, true)) Refresh();
}

// ---- merge fields ----

Variant MailEditor::InsertField(Variant& name, Variant& id) {
  // The shown text is put together with the prefix and suffix as they are at this moment: with the
  // defaults, the name "City" is shown as "<<City>>". The id goes to the document first and the
  // text second, the reverse of this method's parameters.
  Doc().InsertField(TextOf(id.Deref()), prefix_ + TextOf(name.Deref()) + suffix_);
  Refresh();
  return Variant(true);
}

Variant MailEditor::MergeFields(Variant& ids, Variant& data) {
  const auto names = ListOf(ids.Deref()), values = ListOf(data.Deref());
  // The counts are compared before the document is touched, so a mismatch changes no field. One
  // name with the data omitted is such a mismatch, 1 against 0.
  if (names.size() != values.size()) com::Raise(5, kProgId, "MergeFields needs as many values as field names.");
  const int changed = Doc().Merge(names, values);
  Refresh();
  return Variant(changed > 0);
}

Variant MailEditor::ChangeField(Variant& id, Variant& data, const Variant& repaint) {
  // The repaint flag is a number (omitted: 0); a text that is none is a type mismatch.
  const std::int32_t repaintFlag = Given(repaint) ? repaint.ToInt32() : 0;
  // The repaint flag was converted above, before this change, so a flag that is no number raises
  // its error with the letter still untouched. A change is redrawn whatever the flag says; the
  // flag matters only when no field changed.
  const int changed = Doc().ChangeFields(TextOf(id.Deref()), TextOf(data.Deref()));
  if (repaintFlag != 0 || changed) Refresh();
  return Variant(changed > 0);
}

bool MailEditor::ContainsField(const Variant& fieldName, Variant& startAtBeginning, const Variant& exactMatch) {
  // Omitted flags mean a search from the beginning for the exact name.
  const bool found = Doc().FindField(TextOf(fieldName), TrueOr(startAtBeginning.Deref(), true), TrueOr(exactMatch, true)).has_value();
  if (found && Attached()) Render();
  return found;
}

// With a selection, its start decides and not the caret. A field that SelectField has selected
// whole is therefore found again, wherever in the selection the caret stands.
std::optional<richtext::FieldInfo> MailEditor::FieldUnderCaret() const {
  auto& doc = const_cast<MailEditor*>(this)->Doc();
  if (doc.HasSelection()) return doc.FieldAt(doc.Selection().first);
  return doc.FieldAt(doc.Caret());
}

void MailEditor::DeleteField() { DeleteCurrentField(); }

// Lengths are compared in UTF-16 units, so an accented letter does not count as two bytes. With
// the default "<<" and ">>" the limit is 4: "City" is not long-named, "Title" is.
bool MailEditor::LongNamed(const richtext::FieldInfo& field) const {
  return com::Utf8ToUtf16(field.name).size() > com::Utf8ToUtf16(prefix_).size() + com::Utf8ToUtf16(suffix_).size();
}

// True means the key has been dealt with; false hands it on to the document's ordinary deletion.
bool MailEditor::FieldKey(bool backward) {
  auto& doc = Doc();
  // With a selection the key goes on to the document, which deletes the selection.
  if (doc.HasSelection()) return false;
  const auto atCaret = doc.FieldAt(doc.Caret());
  if (!backward) {
    // Delete takes a long-named field at the caret whole; any other is the document's.
    if (!atCaret || !LongNamed(*atCaret)) return false;
    DeleteField();
    return true;
  }
  // Backspace at a long-named field is the document's; behind a field it takes that field.
  if (atCaret && LongNamed(*atCaret)) return false;
  const auto behind = doc.FieldBefore(doc.Caret());
  if (!behind) return false;
  // DeleteField works on the field under the caret, so the caret must first be moved to the start
  // of the field behind it.
  doc.SetCaret(behind->at);
  DeleteField();
  return true;
}

// The event is fired before the deletion, and the field information is a copy that stays valid
// while the handler runs. What the handler writes into the id is not used afterwards. A field with
// an empty name is deleted without an event.
Variant MailEditor::DeleteCurrentField() {
  const auto field = FieldUnderCaret();
  if (!field) return Variant(false);
  if (!field->name.empty()) {
    Variant fieldId(field->name);
    Fire("DeleteField", com::Ref(fieldId));
  }
  bool gone = false;
  // The handler may have edited the letter, so the field is looked up afresh. If another field, or
  // none, now stands at that position, nothing is deleted and the result is False.
  if (auto again = Doc().FieldAt(field->at); again && again->name == field->name) gone = Doc().DeleteFieldAt(field->at);
  // FieldSelected and CursorInField tell of the caret as last examined: the next look sets them.
  Refresh();
  return Variant(gone);
}

Variant MailEditor::GetFieldInfo(const std::string& valueType, std::int32_t row, std::int32_t column, Variant& fieldLength) {
  const std::string kind = com::ToLower(valueType);
  // The kind is matched without regard to case, and a wrong one is an error even where no field
  // lies at the position.
  if (kind != "name" && kind != "data") com::RaiseTypeMismatch(kProgId);
  // A row or column outside the letter is brought to a position within it and not refused, so the
  // answer can describe a field near the one asked for.
  const auto f = Doc().FieldAt(Doc().Clamp({row, column}));
  if (!f) return Variant();
  // A text of length 0 reads as nothing, the length left as it was.
  const auto length = static_cast<std::int32_t>(kind == "name" ? com::Utf8ToUtf16(f->name).size() : f->data.size());
  if (length <= 0) return Variant();
  fieldLength.Deref() = Variant(length);
  return Variant(editors::Trim(kind == "name" ? f->name : com::Utf16ToUtf8(f->data)));
}

// Goes by the caret alone, even when there is a selection; FieldUnderCaret would look at the
// selection's start.
Variant MailEditor::GetCurrentFieldName() const {
  auto& doc = const_cast<MailEditor*>(this)->Doc();
  const auto f = doc.FieldAt(doc.Caret());
  // A name of length 0 reads as nothing, as GetFieldInfo's does.
  if (!f || f->name.empty()) return Variant();
  return Variant(editors::Trim(f->name));
}

Variant MailEditor::FieldsCollection() const {
  // A new collection is filled on each read, so one already handed out does not follow later
  // changes to the letter.
  auto c = com::MakeObject<com::Collection>();
  // The entry is its own key, and keys match without regard to case: an entry differing from an
  // earlier one only in case is skipped, not refused.
  for (const auto& entry : const_cast<MailEditor*>(this)->Doc().FieldsCollection())
    if (!c->Exists(entry)) c->Add(Variant(entry), entry);
  return Variant(com::ComPtr<com::IDispatch>(c));
}

// Both flags describe the outcome of the latest look: without a field they are cleared and no
// event is raised. With one they are set before FieldSelected fires, so a handler that reads the
// property sees True.
void MailEditor::SelectField() {
  auto& doc = Doc();
  const auto field = FieldUnderCaret();
  if (!field) {
    fieldSelected_ = cursorInField_ = false;
    return;
  }
  cursorInField_ = true;
  // A field is taken to lie within one line: one at column 5 with length 8 is selected from column
  // 5 to column 13.
  doc.Select(field->at, {field->at.line, field->at.column + field->length});
  fieldSelected_ = true;
  if (Attached()) Render();
  Variant fieldName(field->name);
  Fire("FieldSelected", com::Ref(fieldName));
}

// Collapses a field's selection to one of its ends: 37, the left arrow, goes to the start and 39,
// the right arrow, to the end. Any other code leaves the selection and both flags as they are. It
// acts only after SelectField or PageClick has set both flags.
void MailEditor::PositionCursorInField(std::int16_t keycode) {
  if (!cursorInField_ || !fieldSelected_) return;
  const auto [from, to] = Doc().Selection();
  if (keycode == 37) Doc().SetCaret(from);
  else if (keycode == 39) Doc().SetCaret(to);
  else return;
  fieldSelected_ = false;
  cursorInField_ = false;
  if (Attached()) Render();
}

bool MailEditor::ChangeFieldColor(const Variant& fieldName, std::int32_t newColor, bool reposition) {
  // Saved before the document colours the fields, so that the caret can be put back where the user
  // left it.
  const Position saved = Doc().Caret();
  // Colours are the system's 0x00BBGGRR; the model keeps 0xRRGGBB.
  const auto c = static_cast<std::uint32_t>(newColor);
  // A field coloured leaves the caret out of any field; none leaves the flags as they were.
  if (Doc().ChangeFieldColor(TextOf(fieldName), ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF)) > 0)
    cursorInField_ = fieldSelected_ = false;
  // Without reposition the caret goes to the start of the letter, whether or not a field was
  // coloured.
  Doc().SetCaret(reposition ? saved : Position{0, 0});
  Refresh();
  // The result is False in every case and tells nothing about whether a field was found.
  return false;
}

bool MailEditor::FlagField(const Variant& fieldName, const Variant& reposition) {
  return ChangeFieldColor(fieldName, 255, TrueOr(reposition, true));
}

// Colour 0 is black in both byte orders. The colour a field had before FlagField is not
// remembered, so this sets black rather than restoring it.
bool MailEditor::ResetField(const Variant& fieldName, const Variant& reposition) {
  return ChangeFieldColor(fieldName, 0, TrueOr(reposition, true));
}

// The names are passed on as one text and not split here. The letter is redrawn only if the
// document reports a field suppressed.
void MailEditor::SuppressEmptyFields(const Variant& fields, const Variant& deleteNextLine) {
  if (Doc().SuppressEmptyFields(TextOf(fields), TrueOr(deleteNextLine, false)) > 0) Refresh();
}

// ---- page setup and printing ----

Variant MailEditor::GetPaperSize() const { return Variant(const_cast<MailEditor*>(this)->Doc().PageOf(CaretSection()).paperSize); }

void MailEditor::SetPaperSize(const Variant& v) {
  const std::int32_t code = v.ToInt32();
  auto apply = [&](richtext::PageSetup& p) {
    // The code is stored even when the table does not list it; the width and height then stay as
    // they were.
    p.paperSize = code;
    for (const Paper& paper : kPapers)
      if (paper.code == code) {
        // The section keeps its orientation: paper 9 in a landscape section becomes 16838 wide and
        // 11906 high.
        p.widthTw = p.landscape ? paper.height : paper.width;
        p.heightTw = p.landscape ? paper.width : paper.height;
      }
  };
  if (sectionMode_ == -1) {
    for (int s = 0; s < Doc().SectionCount(); ++s) apply(Doc().PageOf(s));
  } else {
    apply(Doc().PageOf(CaretSection()));
  }
  Refresh();
}

Variant MailEditor::GetPaperOrientation() const {
  return Variant(static_cast<std::int32_t>(const_cast<MailEditor*>(this)->Doc().PageOf(CaretSection()).landscape ? 2 : 1));
}

void MailEditor::SetPaperOrientation(const Variant& v) {
  // Only 2 means landscape; every other number gives portrait.
  const bool landscape = v.ToInt32() == 2;
  auto apply = [&](richtext::PageSetup& p) {
    // The sides are exchanged only when the orientation really changes, so setting landscape twice
    // does not turn the page back. The test is made for each section, since with SectionMode on
    // some may be landscape already: 12240 by 15840 becomes 15840 by 12240 once.
    if (p.landscape != landscape) std::swap(p.widthTw, p.heightTw);
    p.landscape = landscape;
  };
  const Position caret = Doc().Caret();
  if (sectionMode_ == -1) {
    for (int s = 0; s < Doc().SectionCount(); ++s) apply(Doc().PageOf(s));
  } else {
    apply(Doc().PageOf(CaretSection()));
  }
  Doc().SetCaret(caret);
  Refresh();
}

void MailEditor::SetSectionMode(const Variant& value) {
  // True as an automation comparison finds it: the Boolean, the number -1 or a text of either.
  const Variant& v = value.Deref();
  // A value of any other type, such as null or empty, stays false. The number 1 is not true here,
  // only -1 is; a text may have blanks around it and any case, so " True " counts.
  bool isTrue = false;
  if (v.IsBool()) {
    isTrue = v.ToBool();
  } else if (v.IsNumber()) {
    isTrue = v.ToDouble() == -1;
  } else if (v.IsString()) {
    const std::string t = com::AsciiLower(editors::Trim(v.RawString()));
    double n = 0;
    isTrue = t == "true" || (com::ParseNumber(t, n) && n == -1);
  }
  // Once set, the mode does not return to 0. SectionScope() can tell 0 and -2 apart, though both
  // make the setters act on the caret's section.
  sectionMode_ = isTrue ? -1 : -2;
}

void MailEditor::PrintDocument() {
  if (!GetPrintSettings()->HasDefaultPrinter()) return;  // no printer: nothing is printed or said
  Print(false);
}

std::int32_t MailEditor::PageWidth() const { return const_cast<MailEditor*>(this)->Doc().PageOf(CaretSection()).widthTw; }
std::int32_t MailEditor::PageHeight() const { return const_cast<MailEditor*>(this)->Doc().PageOf(CaretSection()).heightTw; }

void MailEditor::SetPageSize(std::int32_t widthTw, std::int32_t heightTw) {
  // 1 to 50 inches.
  if (widthTw < 1440 || heightTw < 1440 || widthTw > 72000 || heightTw > 72000)
    com::Raise(380, kProgId, "The paper must be between 1 and 50 inches wide and high.");
  // Only the two sides are written. The paper code and the orientation flag keep their values, so
  // a later change of orientation exchanges the sides given here.
  auto apply = [&](richtext::PageSetup& p) {
    p.widthTw = widthTw;
    p.heightTw = heightTw;
  };
  if (sectionMode_ == -1) {
    for (int s = 0; s < Doc().SectionCount(); ++s) apply(Doc().PageOf(s));
  } else {
    apply(Doc().PageOf(CaretSection()));
  }
  Refresh();
}

Variant MailEditor::HostedControl() {
  // Each read makes a new control object around this editor, so two reads give two objects that
  // act on the same letter.
  return Variant(com::ComPtr<com::IDispatch>(com::MakeObject<EditingControl>(com::ComPtr<MailEditor>(this))));
}

std::string MailEditor::PlainText() const {
  auto& doc = const_cast<MailEditor*>(this)->Doc();
  std::string out;
  for (int i = 0; i < doc.LineCount(); ++i) {
    // The break goes before each line except the first, so three lines have two breaks and the
    // text does not end with one.
    if (i) out += "\r\n";
    out += com::Utf16ToUtf8(doc.LineText(i));
  }
  return out;
}

// ---- the page element's calls ----

void MailEditor::PageKeyUp(std::int32_t code, std::int32_t shift) {
  // The event arguments are local variants because they go out by reference. The 0 for Backspace
  // (8) and Enter (13) is for the event alone; the tests below use the code as it came.
  Variant c(static_cast<std::int16_t>(code == 8 || code == 13 ? 0 : code)), s(static_cast<std::int16_t>(shift));
  // An arrow key (37 to 40) may have brought the caret to a field. SelectField selects it and
  // raises FieldSelected; left and right then collapse the selection at once, while up and down
  // leave it standing. KeyUp comes last, so its handler sees the final caret.
  if (code >= 37 && code <= 40) {
    SelectField();
    PositionCursorInField(static_cast<std::int16_t>(code));
  }
  Fire("KeyUp", com::Ref(c), com::Ref(s));
}

void MailEditor::PageClick() {
  // A click on a field has selected it already (and said so); elsewhere the caret may have
  // come to a field.
  const auto [from, to] = Doc().Selection();
  const auto f = Doc().FieldAt(from);
  // True when the selection runs from its start for exactly the length of the field found there.
  // Only the flags are set then; calling SelectField would raise FieldSelected a second time.
  const bool wholeField = f && Doc().HasSelection() && to == Position{from.line, from.column + f->length};
  if (wholeField) fieldSelected_ = cursorInField_ = true;
  else SelectField();
  // Code 0 is neither arrow, so the field stays selected.
  PositionCursorInField(0);
  Fire("Click");
}

void MailEditor::PagePictureButton() { Fire("InsertPictureButtonClick"); }

bool MailEditor::OpenLink(const std::string& url) {
  // The check comes before the desktop opener is called, so a refused link never reaches it. The
  // caller gets the same False for a refused link as for one that could not be opened.
  if (!richtext::SafeLink(url)) return false;
  return files::ShellOpen(url);
}

// Decides greying alone. Undo and clipboard ids follow the surface, commands on an existing table
// need the caret's line to be in a cell, and any other id counts as enabled, Insert Table and
// unknown ids included.
bool MailEditor::MenuEnabled(std::int32_t id) const {
  using richtext::Command;
  auto& doc = const_cast<MailEditor*>(this)->Doc();
  const bool inCell = doc.CellAt(doc.Caret().line).has_value();
  switch (id) {
    case kMenuUndo: return CommandAvailable(richtext::kUndo);
    case kMenuRedo: return CommandAvailable(richtext::kRedo);
    case kMenuCut: return CommandAvailable(richtext::kCut);
    case kMenuCopy: return CommandAvailable(richtext::kCopy);
    case kMenuPaste: return CommandAvailable(richtext::kPaste);
    case kMenuInsertRow: case kMenuInsertColumn: case kMenuMergeCells: case kMenuSplitCell: case kMenuDeleteCells:
    case kMenuRowHeight: case kMenuCellWidth: case kMenuCellBorderWidth: case kMenuCellBorderColor:
    case kMenuCellShading: case kMenuCellColor: case kMenuCellVAlign: case kMenuCellRotate:
      return inCell;
    default: return true;
  }
}

// The menu's ids that the surface runs as its own commands.
std::optional<std::int32_t> MailEditor::SurfaceCommandOf(std::int32_t id) {
  using namespace richtext;
  // An id absent from this map must have its own case in RunCommand, as printing, pictures and
  // Delete Cells do; one in neither place runs nothing.
  static constexpr std::pair<std::int32_t, std::int32_t> kMap[] = {
      {kMenuUndo, kUndo}, {kMenuRedo, kRedo}, {kMenuCut, kCut}, {kMenuCopy, kCopy}, {kMenuPaste, kPaste},
      {kMenuPageBreak, kPageBreak}, {kMenuSectionBreak, kSectionBreak}, {kMenuInsertTable, kInsertTable},
      {kMenuRuler, kShowRuler}, {kMenuInsertRow, kInsertRow}, {kMenuInsertColumn, kInsertColumn},
      {kMenuMergeCells, kMergeCells}, {kMenuSplitCell, kSplitCell}, {kMenuRowHeight, kRowHeight},
      {kMenuCellWidth, kCellWidth}, {kMenuCellBorderWidth, kCellBorderWidth}, {kMenuCellBorderColor, kCellBorderColor},
      {kMenuCellShading, kCellShading}, {kMenuCellColor, kCellColor}, {kMenuCellVAlign, kCellVAlign},
      {kMenuCellRotate, kCellRotate}, {kMenuGridlines, kGridlines}, {kMenuHeaderShow, kShowHeaderFooter},
      {kMenuHeaderEdit, kEditHeaderFooter}};
  for (auto [menu, command] : kMap)
    if (menu == id) return command;
  return std::nullopt;
}

bool MailEditor::MenuChecked(std::int32_t id) const {
  // "Edit" is checked while a header or footer is edited in place.
  const auto command = SurfaceCommandOf(id);
  // An id with no surface command is never shown as checked; the first test also guards the
  // dereference.
  return command && richtext::Surface::CommandChecked(*command);
}

// Both the context menu and the toolbar items a page adds end here. The surface's commands are
// tried first, so a case below for an id that is also in the map would not be reached.
void MailEditor::RunCommand(std::int32_t id) {
  if (const auto command = SurfaceCommandOf(id)) {
    Command(*command);
    return;
  }
  switch (id) {
    case kMenuPrint: PrintDocument(); break;
    case kMenuPictureInline: InsertPicture(); break;
    case kMenuPictureWrap: InsertPicture2(Variant(false)); break;
    case kMenuPictureInFront: InsertPicture2(Variant(true)); break;
    case kMenuInsertPictureButton: PagePictureButton(); break;
    case kMenuDeleteCells:
      // Outside a table no question is asked, since there is no cell whose row or column could be
      // deleted.
      if (Doc().CellAt(Doc().Caret().line)) {
        switch (win::MessageBox(win::NullWindow,
                                "Delete the entire row of this cell?\n\nYes deletes the row, No deletes the column.",
                                "Delete Cells", win::MB_YESNOCANCEL | win::MB_ICONQUESTION)) {
          case win::IDYES: Command(richtext::kDeleteRow); break;
          case win::IDNO: Command(richtext::kDeleteColumn); break;
          default: break;
        }
      }
      break;
    default: break;  // an id the editor does not know runs nothing
  }
}

void MailEditor::ContextMenu(std::int32_t x, std::int32_t y) {
  // The page has put the caret where the pointer pressed, or kept the selection pressed in: a
  // press outside any selection selects the field there. Inside is where the browser finds the
  // point in the selected text, not lines and columns tested apart, which would drop a
  // selection of several lines pressed in its middle.
  if (!Doc().HasSelection()) SelectField();
  // The menus are created at the first right-click and then kept. Without the menu class the
  // surface shows its own menu, and neither ContextMenuDesign nor ContextMenuClick is raised from
  // here.
  if (!menu_) menu_ = NewMenu();
  if (!menu_) {
    richtext::Surface::ContextMenu(x, y);
    return;
  }
  for (auto* m : {&insertMenu_, &tablesMenu_, &headerMenu_})
    if (!*m) *m = NewMenu();
  // The menus are reused, so without the reset the items of earlier clicks would pile up. It has
  // to come before ContextMenuDesign, or it would wipe the items the page adds there.
  for (const auto& m : {menu_, insertMenu_, tablesMenu_, headerMenu_}) com::Call(m, "Reset");
  // The page may add its own items (901 and up) or hand back another menu.
  Variant design{menu_};
  // Fired while the menu is still empty, so the page's items stand above the editor's own, which
  // are appended below.
  Fire("ContextMenuDesign", com::Ref(design));
  // A menu handed back becomes the editor's context menu, the one the next right-click resets.
  // Anything else (Nothing, a plain value) leaves the editor's own: there would be no menu to
  // append the items to, and the right-click would fail.
  if (design.Deref().IsObject() && !design.Deref().IsNothing()) menu_ = design.Deref().ToDispatch();
  // The local pointer keeps one menu for the rest of the call, even if a handler leads to menu_
  // being replaced meanwhile.
  const com::ComPtr<com::IDispatch> menu = menu_;
  // Reorders the arguments: AppendItem takes the flags first and the id last.
  auto item = [&](const com::ComPtr<com::IDispatch>& m, const char* text, std::int32_t id, std::int32_t flags) {
    com::Call(m, "AppendItem", flags, std::string(text), id);
  };
  auto separator = [&](const com::ComPtr<com::IDispatch>& m) { com::Call(m, "AppendItem", kSeparator, std::string(), 0); };
  // Asks MenuEnabled after the page's handler has run, so the greying reflects anything the
  // handler changed.
  auto command = [&](const com::ComPtr<com::IDispatch>& m, const char* text, std::int32_t id) {
    item(m, text, id, MenuEnabled(id) ? 0 : kGrey);
  };
  command(menu, "Undo", kMenuUndo);
  command(menu, "Redo", kMenuRedo);
  separator(menu);
  command(menu, "Cut", kMenuCut);
  command(menu, "Copy", kMenuCopy);
  command(menu, "Paste", kMenuPaste);
  separator(menu);
  item(insertMenu_, "Picture (In line with text)", kMenuPictureInline, 0);
  item(insertMenu_, "Picture (Always in front of text)", kMenuPictureInFront, 0);
  item(insertMenu_, "Picture (Text wraps around picture)", kMenuPictureWrap, 0);
  separator(insertMenu_);
  item(insertMenu_, "Page Break", kMenuPageBreak, 0);
  item(insertMenu_, "Section Break", kMenuSectionBreak, 0);
  com::Call(menu, "AppendPopup", 0, std::string("Insert"), Variant(insertMenu_));
  item(tablesMenu_, "Insert Table...", kMenuInsertTable, 0);
  separator(tablesMenu_);
  // An entry with a null text stands for a separator, which keeps the order of items and dividers
  // in one list.
  for (auto [text, id] : std::initializer_list<std::pair<const char*, std::int32_t>>{
           {"Insert Row", kMenuInsertRow}, {"Insert Column", kMenuInsertColumn}, {"Merge Cells", kMenuMergeCells},
           {"Split Cell", kMenuSplitCell}, {"Delete Cells...", kMenuDeleteCells}, {nullptr, 0},
           {"Row Height...", kMenuRowHeight}, {nullptr, 0}, {"Cell Width...", kMenuCellWidth},
           {"Cell Border Width...", kMenuCellBorderWidth}, {"Cell Border Color...", kMenuCellBorderColor},
           {"Cell Shading...", kMenuCellShading}, {"Cell Color...", kMenuCellColor},
           {"Cell Vertical Align...", kMenuCellVAlign}, {"Cell Rotate Text...", kMenuCellRotate}, {nullptr, 0}}) {
    if (text) command(tablesMenu_, text, id);
    else separator(tablesMenu_);
  }
  item(tablesMenu_, "Show Gridlines", kMenuGridlines, MenuChecked(kMenuGridlines) ? kChecked : 0);
  com::Call(menu, "AppendPopup", 0, std::string("Tables"), Variant(tablesMenu_));
  item(headerMenu_, "Show", kMenuHeaderShow, MenuChecked(kMenuHeaderShow) ? kChecked : 0);
  item(headerMenu_, "Edit", kMenuHeaderEdit, MenuChecked(kMenuHeaderEdit) ? kChecked : 0);
  com::Call(menu, "AppendPopup", 0, std::string("Header and Footer"), Variant(headerMenu_));
  // The chosen id comes back as the call's result, so the command runs below, after the menu has
  // closed.
  const Variant chosen = com::Call(menu, "Track", static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
  const std::int32_t id = chosen.IsEmpty() || chosen.IsMissing() ? -1 : chosen.ToInt32();
  // Ids from 901 up belong to the page and only raise the event: 905 fires ContextMenuClick(905),
  // whereas 670 goes on to RunCommand and inserts a page break. The editor's own ids must
  // therefore stay below 901.
  if (id >= kMenuFirstPageItem) {
    Variant v(id);
    Fire("ContextMenuClick", com::Ref(v));
    return;
  }
  // Every other id is the editor's command, the -1 of a dismissed menu too (an id the editor
  // does not know runs nothing).
  RunCommand(id);
}

void RegisterMailClasses(com::ClassRegistry& registry) {
  // The GUID and the program name identify the class to its callers, so neither may change or be
  // given to another class.
  registry.RegisterClass<MailEditor>(MailEditor::kProgId, com::MakeGuid("6A1F3C58-2D4B-4E7A-9C58-1B2D3E4F5B01"));
  // The print settings class is the editors' common one, registered here under this library's own
  // name.
  registry.RegisterClass<editors::PrintSettings>("KXMAIL.PrintSettings", com::MakeGuid("6A1F3C58-2D4B-4E7A-9C58-1B2D3E4F5B02"));
  editors::RegisterEditorElement("kxmail.dll", MailEditor::kProgId, "bv-kxmail", true);
}

}  // namespace kxmail

// This stands outside the namespace, so the function is named in full.
BV_EXPORT_CLASSES(kxmail::RegisterMailClasses)
