// The letter editor through its members and the fake page site: merge fields as tables,
// suppressing empty lines, colours and flags, events with by-reference answers, the context
// menu's ids and greying, keys, pictures and their size check, page setup, HTML, links and
// object safety.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "com/collection.h"
#include "com/late.h"
#include "com/registry.h"
#include "com/safearray.h"
#include "com/strings.h"
#include "editor_fixture.h"
#include "files/shell_open.h"
#include "kxmail/MailEditor.h"
#include "testing/temp_dir.h"
#include "win/window.h"

namespace kxmail {
namespace {

using com::Variant;

// The flat menu as a test plays it: it records its items and answers the test's choice.
class ScriptedMenu final : public com::Object {
 public:
  static inline std::vector<std::string> items;
  static inline std::int32_t choice = -1;
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<ScriptedMenu>("ScriptedMenu")
        .Method("Reset", &ScriptedMenu::Reset)
        .Method("AppendItem", &ScriptedMenu::AppendItem)
        .Method("AppendPopup", &ScriptedMenu::AppendPopup)
        .Method("Track", &ScriptedMenu::Track)
        .Done();
    return table;
  }
  void Reset() {}
  void AppendItem(std::int32_t flags, const std::string& text, std::int32_t id) {
    if (flags == 2048) return;
    items.push_back(text + " " + std::to_string(id) + (flags & 1 ? " grey" : "") + (flags & 8 ? " checked" : ""));
  }
  void AppendPopup(std::int32_t, const std::string& text, const Variant&) { items.push_back(text + " >"); }
  std::int32_t Track(std::int16_t, std::int16_t) { return choice; }
};

// A 2 x 2 24-bit BMP at `path`.
void WriteDot(const std::string& path) {
  const unsigned char bmp[] = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0,
                               0, 0, 0, 0, 16, 0, 0, 0, 0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                               255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 255, 255, 255, 0, 0};
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bmp), sizeof bmp);
}

class MailEditorTest : public editors::testing::EditorFixture<MailEditor> {
 protected:
  // A letter: "Dear <<First Name>> <<Last Name>>," then the address lines.
  void Letter() {
    editor->SetRtf("{\\rtf1\\ansi Dear \\par}");
    editor->Doc().SetCaret({0, 5});
    Field("First Name", "FirstName");
    editor->InsertText(" ", -1);
    Field("Last Name", "LastName");
    editor->InsertText(",\n", -1);
    Field("Address 2", "Address2");
    editor->InsertText("\n", -1);
    Field("Org", "Org");
    editor->InsertText("\n\nKent", -1);
  }
  void Field(const char* name, const char* id) {
    Variant n(name), i(id);
    editor->InsertField(n, i);
  }
  std::string Line(int i) { return com::Utf16ToUtf8(editor->Doc().LineText(i)); }
};

TEST_F(MailEditorTest, AFieldShowsItsNameBetweenThePrefixAndSuffix) {
  Letter();
  EXPECT_EQ(Line(0), "Dear <<First Name>> <<Last Name>>,");
  editor->Doc().SetCaret({0, 5});
  EXPECT_EQ(editor->GetCurrentFieldName().ToString(), "FirstName");
  Variant length;
  EXPECT_EQ(editor->GetFieldInfo("data", 0, 5, length).ToString(), "<<First Name>>");
  EXPECT_EQ(length.ToInt32(), 14);
  EXPECT_EQ(editor->GetFieldInfo("NAME", 0, 5, length).ToString(), "FirstName");
  EXPECT_THROW(editor->GetFieldInfo("value", 0, 5, length), com::ComError);
  // A field whose data is empty reads as nothing and leaves the length as it was.
  editor->Doc().SetCaret({4, 0});
  editor->Doc().InsertField("Nickname", "");
  EXPECT_TRUE(editor->GetFieldInfo("DATA", 4, 0, length).IsEmpty());
  EXPECT_EQ(length.ToInt32(), 9);
  EXPECT_EQ(editor->GetFieldInfo("name", 4, 0, length).ToString(), "Nickname");
  EXPECT_EQ(length.ToInt32(), 8);
  editor->Doc().Undo();
  // A field without a name has no current field name.
  editor->Doc().SetCaret({4, 0});
  editor->Doc().InsertField("", "<<Unnamed>>");
  editor->Doc().SetCaret({4, 0});
  EXPECT_TRUE(editor->GetCurrentFieldName().IsEmpty());
  EXPECT_TRUE(editor->GetFieldInfo("name", 4, 0, length).IsEmpty());
  editor->Doc().Undo();
  editor->SetFieldPrefix(Variant("["));
  editor->SetFieldSuffix(Variant("]"));
  editor->Doc().SetCaret({4, 4});
  Field("City", "City");
  EXPECT_EQ(Line(4), "Kent[City]");
}

TEST_F(MailEditorTest, FieldsCollectionListsEachLongNamedFieldOnce) {
  Letter();
  editor->Doc().SetCaret({4, 0});
  Field("First Name", "FirstName");
  Field("First Name", "FIRSTNAME");  // the same key in another case
  const Variant v = editor->FieldsCollection();
  auto* c = static_cast<com::Collection*>(v.ToDispatch().get());
  std::vector<std::string> entries;
  for (std::size_t i = 1; i <= c->Count(); ++i) entries.push_back(c->Item(i).ToString());
  EXPECT_EQ(entries, (std::vector<std::string>{"FirstName~::~<<First Name>>", "LastName~::~<<Last Name>>",
                                               "Address2~::~<<Address 2>>"}));  // "Org" is 3 characters
}

TEST_F(MailEditorTest, ContainsFieldAsATable) {
  Letter();
  struct Case {
    const char* name;
    bool fromStart, exact, found;
  } cases[] = {{"FirstName", true, true, true}, {"firstname", true, true, false}, {"first", true, false, true},
               {"Nickname", true, false, false}, {"LastName", false, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    editor->Doc().SetCaret({0, 0});
    Variant start(c.fromStart);
    EXPECT_EQ(editor->ContainsField(Variant(c.name), start, Variant(c.exact)), c.found);
  }
}

TEST_F(MailEditorTest, ColoursFlagsAndResetsAsATable) {
  Letter();
  struct Case {
    const char* name;
    int how;  // 0 colour (blue), 1 flag, 2 reset
    bool reposition;
    std::uint32_t expected;  // the model's 0xRRGGBB of FirstName
  } cases[] = {{"firstname", 0, false, 0x0000FF}, {"FIRSTNAME", 1, true, 0xFF0000}, {"FirstName", 2, true, 0x000000},
               {"Nickname", 1, false, 0x000000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    editor->Doc().SetCaret({0, 5});
    editor->SelectField();
    ASSERT_TRUE(editor->GetFieldSelected().ToBool());
    editor->Doc().SetCaret({4, 2});
    bool answer = true;
    if (c.how == 0) answer = editor->ChangeFieldColor(Variant(c.name), 0xFF0000, c.reposition);
    if (c.how == 1) answer = editor->FlagField(Variant(c.name), Variant(c.reposition));
    if (c.how == 2) answer = editor->ResetField(Variant(c.name), Variant(c.reposition));
    EXPECT_FALSE(answer);
    EXPECT_EQ(editor->Doc().Fields()[0].data, u"<<First Name>>");
    const auto* p = editor->Doc().LineParagraph(0);
    EXPECT_EQ(std::get<richtext::Field>(p->items[1]).color, c.expected);
    EXPECT_EQ(editor->Doc().Caret(), (c.reposition ? richtext::Position{4, 2} : richtext::Position{0, 0}));
    // Only a field coloured takes the selection flags down.
    EXPECT_EQ(editor->GetFieldSelected().ToBool(), std::string(c.name) == "Nickname");
  }
}

TEST_F(MailEditorTest, SuppressEmptyFieldsWithAndWithoutTheNextLine) {
  struct Case {
    const char* what;
    const char* fields;
    bool nextLine;
    std::vector<std::string> lines;
  } cases[] = {
      {"every empty field line goes, the blank line stays", "", false, {"Dear  ,", "", "Kent"}},
      {"only lines of the listed fields", "Address2", false, {"Dear  ,", "", "", "Kent"}},
      {"with the next line: the blank line that moved up goes too", "Org", true, {"Dear  ,", "", "Kent"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    editor->Doc().Clear();
    Letter();
    std::vector<Variant> names, values;
    for (const char* n : {"FirstName", "LastName", "Address2", "Org"}) names.emplace_back(n), values.emplace_back("");
    Variant ids(com::SafeArray::FromVector(names)), data(com::SafeArray::FromVector(values));
    editor->MergeFields(ids, data);
    editor->SuppressEmptyFields(Variant(c.fields), Variant(c.nextLine));
    std::vector<std::string> lines;
    for (int i = 0; i < editor->Doc().LineCount(); ++i) lines.push_back(Line(i));
    EXPECT_EQ(lines, c.lines);
  }
}

TEST_F(MailEditorTest, MergedValuesAreEscapedInHtml) {
  Letter();
  Variant id("FirstName"), data("<script>alert(1)</script>&");
  EXPECT_TRUE(editor->ChangeField(id, data, Variant()).ToBool());
  EXPECT_THROW(editor->ChangeField(id, data, Variant("now")), com::ComError);
  const std::string html = editor->GetHtml().ToString();
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_NE(html.find("&lt;script&gt;alert(1)&lt;/script&gt;&amp;"), std::string::npos);
  // Html in, then text out: the letter in its normal form.
  editor->SetHtml(Variant("<p>Hello <b>there</b></p>"));
  EXPECT_EQ(editor->GetText().ToString().rfind("{\\rtf", 0), 0u);
}

TEST_F(MailEditorTest, DeleteFieldIsAnnouncedAndThePageMayHaveRemovedItAlready) {
  Letter();
  editor->Doc().SetCaret({0, 5});
  editor->SelectField();
  editor->DeleteField();
  EXPECT_TRUE(editor->GetFieldSelected().ToBool());  // as last examined, until the next look
  ASSERT_EQ(Heard().back(), "Changed");
  EXPECT_EQ(site->events[site->events.size() - 2].name, "DeleteField");
  EXPECT_EQ(site->events[site->events.size() - 2].args[0].ToString(), "FirstName");
  EXPECT_EQ(Line(0), "Dear  <<Last Name>>,");
}

// Delete takes a long-named field at the caret whole and raises DeleteField; Backspace takes the
// field behind the caret, whatever its name; every other key on a field (a short-named one, a
// selection, Backspace at a long-named field) is the document's own edit, which raises nothing.
TEST_F(MailEditorTest, DeleteAndBackspaceTakeFieldsByTheLongNamedRule) {
  struct Case {
    const char* name;
    const char* op;
    int anchorLine, anchorColumn, line, column;
    bool oneCharacterMarks;  // FieldPrefix "[" and FieldSuffix "]": names of 3 characters are long
    bool city;               // a field named City (4 characters) put behind "Kent" first
    const char* deleted;     // the DeleteField raised, "" for none
    int changedLine;
    const char* after;
  } cases[] = {
      {"delete on a long name", "delete", 0, 5, 0, 5, false, false, "FirstName", 0, "Dear  <<Last Name>>,"},
      {"delete on a short name", "delete", 2, 0, 2, 0, false, false, "", 2, ""},
      {"delete on it with one-character marks", "delete", 2, 0, 2, 0, true, false, "Org", 2, ""},
      {"delete on a selected field", "delete", 0, 5, 0, 19, false, false, "", 0, "Dear  <<Last Name>>,"},
      {"backspace behind a long name", "backspace", 0, 19, 0, 19, false, false, "FirstName", 0, "Dear  <<Last Name>>,"},
      {"backspace behind a short name", "backspace", 2, 7, 2, 7, false, false, "Org", 2, ""},
      {"backspace at a long name", "backspace", 0, 20, 0, 20, false, false, "", 0, "Dear <<First Name>><<Last Name>>,"},
      {"backspace with no field behind", "backspace", 4, 2, 4, 2, false, false, "", 4, "Knt"},
      {"delete with no field at the caret", "delete", 4, 0, 4, 0, false, false, "", 4, "ent"},
      {"delete on a name of 4 characters", "delete", 4, 4, 4, 4, false, true, "", 4, "Kent"},
      {"delete on City with one-character marks", "delete", 4, 4, 4, 4, true, true, "City", 4, "Kent"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Letter();
    if (c.oneCharacterMarks) {
      editor->SetFieldPrefix(Variant("["));
      editor->SetFieldSuffix(Variant("]"));
    }
    if (c.city) {
      editor->Doc().SetCaret({4, 4});
      Field("City", "City");
    }
    site->events.clear();
    editor->Edit(c.op, Variant(), c.anchorLine, c.anchorColumn, c.line, c.column);
    EXPECT_EQ(Line(c.changedLine), c.after);
    std::string deleted;
    for (const auto& e : site->events)
      if (e.name == "DeleteField") deleted += e.args[0].ToString();
    EXPECT_EQ(deleted, c.deleted);
    editor->SetFieldPrefix(Variant("<<"));
    editor->SetFieldSuffix(Variant(">>"));
  }
}

// A letter typed with the caret at a field's first column lands behind the field, whether the
// caret came there by a click or by an arrow key; the field stays whole.
TEST_F(MailEditorTest, TypingAtAFieldsFirstColumnLandsBehindIt) {
  struct Case {
    const char* name;
    std::function<void(MailEditor&)> arrive;
  } cases[] = {
      {"click", [](MailEditor& e) { e.PageClick(); }},
      {"arrow key", [](MailEditor& e) { e.PageKeyUp(39, 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Letter();
    editor->Doc().SetCaret({0, 5});
    c.arrive(*editor);
    const auto [from, to] = editor->Doc().Selection();
    editor->Edit("text", Variant("x"), from.line, from.column, to.line, to.column);
    EXPECT_EQ(Line(0), "Dear <<First Name>>x <<Last Name>>,");
    EXPECT_EQ(editor->Doc().Fields().size(), 4u);
  }
}

// A toolbar command changes the letter and says so with Changed; the surface's CommandDone is
// no event of the letter editor.
TEST_F(MailEditorTest, ACommandRaisesChangedAndNoCommandDone) {
  Letter();
  editor->Doc().Select({4, 0}, {4, 4});
  site->events.clear();
  editor->Edit("command", Variant(std::int32_t{richtext::kBold}), 4, 0, 4, 4);
  const auto heard = Heard();
  EXPECT_NE(std::find(heard.begin(), heard.end(), "Changed"), heard.end());
  EXPECT_EQ(std::find(heard.begin(), heard.end(), "CommandDone"), heard.end());
}

TEST_F(MailEditorTest, KeyUpReportsZeroForBackspaceAndEnterAndKeyPressNeverComes) {
  Letter();
  for (auto [code, reported] : {std::pair{8, 0}, {13, 0}, {65, 65}}) {
    editor->PageKeyUp(code, 1);
    EXPECT_EQ(site->events.back().name, "KeyUp");
    EXPECT_EQ(site->events.back().args[0].ToInt32(), reported);
    EXPECT_EQ(site->events.back().args[1].ToInt32(), 1);
  }
  // An arrow key onto a field selects it whole.
  editor->Doc().SetCaret({0, 5});
  editor->PageKeyUp(39, 0);
  const auto heard = Heard();
  EXPECT_NE(std::find(heard.begin(), heard.end(), "FieldSelected"), heard.end());
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "KeyPress"), 0);
}

// Every argument of the editor's events reaches the page by reference.
TEST_F(MailEditorTest, EventArgumentsArePassedByReference) {
  testing_support::TempDir dir;
  const std::string picture = (dir / "dot.bmp").string();
  WriteDot(picture);
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"FieldSelected", [&] { editor->Doc().SetCaret({0, 5}); editor->SelectField(); }},
      {"FieldSelected", [&] { editor->Edit("field", Variant(), 0, 5, 0, 5); }},
      {"DeleteField", [&] { editor->Doc().SetCaret({0, 5}); editor->DeleteCurrentField(); }},
      {"ImageSizeCheck", [&] { editor->InsertPictureFile(picture, richtext::Placement::Inline); }},
      {"KeyUp", [&] { editor->PageKeyUp(65, 0); }},
  };
  for (const auto& [event, raise] : cases) {
    SCOPED_TRACE(event);
    Letter();
    std::vector<bool> byRef;
    site->On(event, [&](std::span<Variant> args) {
      for (const Variant& a : args) byRef.push_back(a.IsByRef());
      return true;
    });
    raise();
    ASSERT_FALSE(byRef.empty()) << "not raised";
    EXPECT_EQ(std::count(byRef.begin(), byRef.end(), false), 0);
    site->On(event, [](std::span<Variant>) { return false; });
  }
}

TEST_F(MailEditorTest, AClickOnAFieldSelectsItWholeAndRaisesClick) {
  Letter();
  editor->Doc().SetCaret({0, 5});
  editor->PageClick();
  EXPECT_TRUE(editor->GetFieldSelected().ToBool());
  const auto heard = Heard();
  ASSERT_GE(heard.size(), 2u);
  EXPECT_EQ(heard[heard.size() - 1], "Click");
  EXPECT_EQ(site->events[site->events.size() - 2].name, "FieldSelected");
  EXPECT_EQ(site->events[site->events.size() - 2].args[0].ToString(), "FirstName");
  editor->Doc().SetCaret({4, 1});
  editor->PageClick();
  EXPECT_FALSE(editor->GetFieldSelected().ToBool());
}

TEST_F(MailEditorTest, TheContextMenuGreysTableItemsOutsideACellAndRunsTheChoice) {
  com::ClassRegistry::Instance().RegisterClass<ScriptedMenu>("QUORVANE.Flatmenu.1", com::MakeGuid("6A1F3C58-0000-4E7A-9C58-1B2D3E4F5B09"));
  Letter();
  ScriptedMenu::items.clear();
  ScriptedMenu::choice = -1;
  editor->ContextMenu(10, 10);
  const auto& items = ScriptedMenu::items;
  ASSERT_GT(items.size(), 10u);
  EXPECT_EQ(items[0], "Undo 638");
  EXPECT_EQ(items[1], "Redo 747 grey");
  EXPECT_NE(std::find(items.begin(), items.end(), "Insert Table... 694"), items.end());
  EXPECT_NE(std::find(items.begin(), items.end(), "Insert Row 695 grey"), items.end());
  EXPECT_NE(std::find(items.begin(), items.end(), "Show Gridlines 699 checked"), items.end());
  EXPECT_NE(std::find(items.begin(), items.end(), "Picture (Always in front of text) 811"), items.end());
  EXPECT_EQ(items.back(), "Header and Footer >");
  // Dismissed (-1): nothing ran.
  const auto before = editor->Doc().Version();
  editor->ContextMenu(10, 10);
  EXPECT_EQ(editor->Doc().Version(), before);

  // Inside a cell the table items are available; a page item raises ContextMenuClick only.
  editor->Doc().SetCaret({4, 4});
  editor->RunCommand(kMenuInsertTable);
  ASSERT_TRUE(editor->Doc().CaretToCell({0, 0, 0}));
  ScriptedMenu::items.clear();
  site->On("ContextMenuDesign", [](std::span<Variant> args) {
    com::Call(args[0].Deref().ToDispatch(), "AppendItem", 0, std::string("Mine"), 905);
    return true;
  });
  ScriptedMenu::choice = 905;
  editor->ContextMenu(10, 10);
  EXPECT_EQ(ScriptedMenu::items[0], "Mine 905");
  EXPECT_NE(std::find(ScriptedMenu::items.begin(), ScriptedMenu::items.end(), "Insert Row 695"), ScriptedMenu::items.end());
  EXPECT_EQ(site->events.back().name, "ContextMenuClick");
  EXPECT_EQ(site->events.back().args[0].ToInt32(), 905);
  ScriptedMenu::choice = kMenuPageBreak;
  editor->Doc().SetCaret({0, 0});
  editor->ContextMenu(10, 10);
  const auto& blocks = editor->Doc().Sections()[0].blocks;
  EXPECT_EQ(std::count_if(blocks.begin(), blocks.end(), [](const richtext::Block& b) { return std::holds_alternative<richtext::PageBreak>(b); }), 1);

  // A menu the page hands back is the context menu from then on: the next right-click designs on it.
  auto own = com::MakeObject<ScriptedMenu>();
  site->On("ContextMenuDesign", [&](std::span<Variant> args) {
    args[0].Deref() = Variant(com::ComPtr<com::IDispatch>(own));
    return true;
  });
  ScriptedMenu::choice = -1;
  editor->ContextMenu(10, 10);
  Variant seen;
  site->On("ContextMenuDesign", [&](std::span<Variant> args) {
    seen = args[0].Deref();
    return true;
  });
  editor->ContextMenu(10, 10);
  ASSERT_TRUE(seen.IsObject());
  EXPECT_EQ(seen.RawDispatch(), static_cast<com::IDispatch*>(own.get()));
}

// The menu's choice goes to the editor's command unless it is the page's own (901 and up),
// which raises ContextMenuClick instead: the -1 of a dismissed menu is handed over as well.
TEST_F(MailEditorTest, TheMenusChoiceBelow901IsHandedToTheCommandADismissalsToo) {
  com::ClassRegistry::Instance().RegisterClass<ScriptedMenu>("QUORVANE.Flatmenu.1", com::MakeGuid("6A1F3C58-0000-4E7A-9C58-1B2D3E4F5B09"));
  class Recording final : public MailEditor {
   public:
    std::vector<std::int32_t> ran;
    void RunCommand(std::int32_t id) override {
      ran.push_back(id);
      MailEditor::RunCommand(id);
    }
  };
  struct Case {
    std::int32_t choice;
    std::vector<std::int32_t> ran;
    bool clicked;
  } cases[] = {{-1, {-1}, false}, {kMenuPageBreak, {kMenuPageBreak}, false}, {905, {}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    auto recording = com::MakeObject<Recording>();
    web::FakeControlSite page;
    page.Load(*recording, "Editor1");
    ScriptedMenu::choice = c.choice;
    recording->ContextMenu(10, 10);
    EXPECT_EQ(recording->ran, c.ran);
    EXPECT_EQ(!page.events.empty() && page.events.back().name == "ContextMenuClick", c.clicked);
  }
}

// A right-click on a field selects it before the menu is built; one inside a selection keeps
// the selection as it is.
TEST_F(MailEditorTest, ARightClickOnAFieldSelectsItAndOneInASelectionKeepsIt) {
  com::ClassRegistry::Instance().RegisterClass<ScriptedMenu>("QUORVANE.Flatmenu.1", com::MakeGuid("6A1F3C58-0000-4E7A-9C58-1B2D3E4F5B09"));
  Letter();
  ScriptedMenu::choice = -1;
  editor->Doc().SetCaret({0, 5});
  site->events.clear();
  editor->ContextMenu(10, 10);
  ASSERT_GE(site->events.size(), 2u);
  EXPECT_EQ(site->events[0].name, "FieldSelected");
  EXPECT_EQ(site->events[0].args[0].ToString(), "FirstName");
  EXPECT_EQ(site->events[1].name, "ContextMenuDesign");
  EXPECT_TRUE(editor->GetFieldSelected().ToBool());
  editor->Doc().Select({4, 0}, {4, 3});
  site->events.clear();
  editor->ContextMenu(10, 10);
  EXPECT_EQ(site->events[0].name, "ContextMenuDesign");
  EXPECT_EQ(editor->Doc().Selection(), (std::pair<richtext::Position, richtext::Position>{{4, 0}, {4, 3}}));
}

// The table items of the menu chosen in a 2 × 2 table's first cell: each changes the table's
// shape as named, and Undo takes it back.
TEST_F(MailEditorTest, TheMenusTableCommandsEditTheTableAtTheCaret) {
  com::ClassRegistry::Instance().RegisterClass<ScriptedMenu>("QUORVANE.Flatmenu.1", com::MakeGuid("6A1F3C58-0000-4E7A-9C58-1B2D3E4F5B09"));
  struct Case {
    std::int32_t id;
    std::vector<int> cellsPerRow;
  };
  for (const Case& c : std::vector<Case>{{kMenuInsertRow, {2, 2, 2}},
                                          {kMenuInsertColumn, {3, 3}},
                                          {kMenuMergeCells, {1, 2}},
                                          {kMenuSplitCell, {3, 2}}}) {
    SCOPED_TRACE(c.id);
    editor->SetRtf("{\\rtf1\\ansi Dear \\par}");
    editor->Doc().SetCaret({0, 0});
    editor->RunCommand(kMenuInsertTable);
    ASSERT_TRUE(editor->Doc().CaretToCell({0, 0, 0}));
    const richtext::Document before = editor->Doc();
    ScriptedMenu::choice = c.id;
    editor->ContextMenu(10, 10);
    std::vector<int> shape;
    for (const auto& row : editor->Doc().TableAt(0)->rows) shape.push_back(static_cast<int>(row.cells.size()));
    EXPECT_EQ(shape, c.cellsPerRow);
    editor->RunCommand(kMenuUndo);
    EXPECT_TRUE(editor->Doc().SameContents(before));
  }
  // Outside a cell the table items run nothing.
  editor->Doc().SetCaret({editor->Doc().LineCount() - 1, 0});
  const auto version = editor->Doc().Version();
  ScriptedMenu::choice = kMenuInsertRow;
  editor->ContextMenu(10, 10);
  EXPECT_EQ(editor->Doc().Version(), version);
}

TEST_F(MailEditorTest, PicturesOverTheLimitAreRefusedAndTheHostDecidesBelowOne) {
  testing_support::TempDir dir;
  const std::string path = (dir / "dot.bmp").string();
  WriteDot(path);
  EXPECT_EQ(editors::EditorBase::PictureTooLargeMessage(102400), "Images that exceed 100 kb may not be used.");
  EXPECT_EQ(editors::EditorBase::PictureTooLargeMessage(100000), "Images that exceed 97.65625 kb may not be used.");
  editor->SetImageMaxBytes(Variant(50));
  // The box has the program's title (its main window's), not the control's name.
  win::WNDCLASS wc;
  wc.lpszClassName = "Shell";
  win::RegisterClass(wc);
  const win::HWND shell = win::CreateWindowEx(0, "Shell", "Benivo", win::WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, win::NullWindow);
  win::SetActiveWindow(shell);
  EXPECT_FALSE(editor->InsertPictureFile(path, richtext::Placement::Inline));
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], "Benivo: Images that exceed 0.048828125 kb may not be used.");
  {
    const std::string notPicture = (dir / "note.gif").string();
    std::ofstream(notPicture) << "not a picture";
    try {
      editor->InsertPictureFile(notPicture, richtext::Placement::Inline);
      ADD_FAILURE() << "inserted";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 481);
    }
    EXPECT_EQ(Messages().size(), 1u);
  }
  win::DestroyWindow(shell);
  editor->SetImageMaxBytes(Variant(0));
  site->On("ImageSizeCheck", [](std::span<Variant> a) {
    a[1].Deref() = Variant(a[0].ToInt32() < 60);
    return true;
  });
  EXPECT_FALSE(editor->InsertPictureFile(path, richtext::Placement::Inline));  // 70 bytes: the page said no
  site->On("ImageSizeCheck", [](std::span<Variant>) { return true; });
  EXPECT_TRUE(editor->InsertPictureFile(path, richtext::Placement::InFront));
  EXPECT_EQ(std::get<richtext::Picture>(editor->Doc().LineParagraph(0)->items[0]).placement, richtext::Placement::InFront);
  // The dialog: its title, and a cancelled one inserts nothing.
  EXPECT_EQ(editor->InsertPicture().IsEmpty(), true);
  ASSERT_EQ(ui->fileDialogs.size(), 1u);
  EXPECT_EQ(ui->fileDialogs[0].title, "Find Image File");
  EXPECT_EQ(ui->fileDialogs[0].filters, (std::vector<std::pair<std::string, std::string>>{{"Image Files", "*.gif;*.jpg;*.bmp"}}));
  // A file of exactly the limit goes in, without a message.
  editor->SetImageMaxBytes(Variant(static_cast<std::int32_t>(std::filesystem::file_size(path))));
  EXPECT_TRUE(editor->InsertPictureFile(path, richtext::Placement::Inline));
  EXPECT_EQ(Messages().size(), 1u);
  // The dialog's path is taken as chosen: a blank one chooses nothing, and a name that ends in
  // a blank is that file's (no "wide.bmp" exists).
  const std::string blankEnded = (dir / "wide.bmp ").string();
  std::filesystem::copy_file(path, blankEnded);
  editor->SetImageMaxBytes(Variant(0));
  std::vector<std::int32_t> sizes;
  site->On("ImageSizeCheck", [&](std::span<Variant> a) {
    sizes.push_back(a[0].ToInt32());
    return true;
  });
  for (const std::string& chosen : {std::string("   "), blankEnded}) {
    ui->fileAnswer = [chosen](const win::FileDialogRequest&) { return std::optional<std::string>(chosen); };
    EXPECT_NO_THROW(editor->InsertPicture()) << "'" << chosen << "'";
  }
  ui->fileAnswer = nullptr;
  EXPECT_EQ(sizes, std::vector<std::int32_t>{static_cast<std::int32_t>(std::filesystem::file_size(path))});
}

// The three picture members choose a file in the dialog and place it at the caret: in line,
// wrapped by the text (InsertPicture2's default) or in front of it; the result is always empty.
TEST_F(MailEditorTest, ThePictureMembersPlaceTheChosenFileInLineWrappedOrInFront) {
  testing_support::TempDir dir;
  const std::string path = (dir / "dot.bmp").string();
  WriteDot(path);
  ui->fileAnswer = [path](const win::FileDialogRequest&) { return std::optional<std::string>(path); };
  const struct {
    const char* name;
    std::function<Variant()> insert;
    richtext::Placement placement;
  } cases[] = {
      {"InsertPicture", [&] { return editor->InsertPicture(); }, richtext::Placement::Inline},
      {"InsertPicture2()", [&] { return editor->InsertPicture2(Variant::Missing()); }, richtext::Placement::Wrap},
      {"InsertPicture2(False)", [&] { return editor->InsertPicture2(Variant(false)); }, richtext::Placement::Wrap},
      {"InsertPicture2(True)", [&] { return editor->InsertPicture2(Variant(true)); }, richtext::Placement::InFront},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    editor->SetRtf("{\\rtf1\\ansi \\par}");
    editor->Doc().SetCaret({0, 0});
    EXPECT_TRUE(c.insert().IsEmpty());
    const auto& items = editor->Doc().LineParagraph(0)->items;
    ASSERT_FALSE(items.empty());
    ASSERT_TRUE(std::holds_alternative<richtext::Picture>(items[0]));
    EXPECT_EQ(std::get<richtext::Picture>(items[0]).placement, c.placement);
  }
  ui->fileAnswer = nullptr;
}

// SectionMode is True for what compares equal to True (the Boolean, -1, a text of either) and
// the caret's section for anything else.
TEST_F(MailEditorTest, SectionModeTakesWhatComparesEqualToTrue) {
  const std::pair<Variant, std::int16_t> cases[] = {
      {Variant(true), -1}, {Variant(std::int32_t{-1}), -1}, {Variant(-1.0), -1}, {Variant(" True "), -1}, {Variant("-1"), -1},
      {Variant(false), -2}, {Variant(std::int32_t{1}), -2}, {Variant("yes"), -2}, {Variant(), -2}};
  for (const auto& [value, scope] : cases) {
    editor->SetSectionMode(value);
    EXPECT_EQ(editor->SectionScope(), scope) << value.ToDisplayString();
    EXPECT_EQ(editor->GetSectionMode().ToBool(), scope == -1);
  }
}

// The page size and the plain text are the hosted control's, reached through `Control`; the
// editor itself answers neither.
TEST_F(MailEditorTest, PageSizeAndPlainTextComeThroughTheHostedControl) {
  editor->SetRtf("{\\rtf1\\ansi Dear Ann,\\par Kent\\par}");
  const Variant self(com::ComPtr<com::IDispatch>(editor.get()));
  const Variant control = com::Get(self, "Control");
  ASSERT_TRUE(control.IsObject());
  EXPECT_EQ(com::Call(control, "PlainText").ToString(), "Dear Ann,\r\nKent");
  com::Call(control, "SetPageSize", std::int32_t{11906}, std::int32_t{16838});
  EXPECT_EQ(com::Get(control, "PageWidth").ToInt32(), 11906);
  EXPECT_EQ(com::Get(control, "PageHeight").ToInt32(), 16838);
  EXPECT_EQ(editor->PageWidth(), 11906);
  EXPECT_THROW(com::Call(control, "SetPageSize", std::int32_t{100}, std::int32_t{16838}), com::ComError);
  for (const char* member : {"PlainText", "SetPageSize", "PageWidth", "PageHeight"})
    EXPECT_THROW(com::Call(self, member), com::ComError) << member;
}

TEST_F(MailEditorTest, PageSetupInTheCaretsSectionOrEverySection) {
  editor->SetRtf("{\\rtf1\\ansi One\\sect Two\\par}");
  ASSERT_EQ(editor->Doc().SectionCount(), 2);
  EXPECT_FALSE(editor->GetSectionMode().ToBool());
  EXPECT_EQ(editor->SectionScope(), 0);
  editor->SetSectionMode(Variant(false));
  EXPECT_EQ(editor->SectionScope(), -2);
  editor->Doc().SetCaret({1, 0});
  editor->SetPaperOrientation(Variant(2));
  EXPECT_FALSE(editor->Doc().PageOf(0).landscape);
  EXPECT_TRUE(editor->Doc().PageOf(1).landscape);
  EXPECT_EQ(editor->Doc().Caret().line, 1);
  editor->SetSectionMode(Variant(true));
  editor->SetPaperSize(Variant(9));
  EXPECT_EQ(editor->Doc().PageOf(0).widthTw, 11906);
  EXPECT_EQ(editor->Doc().PageOf(1).widthTw, 16838);  // A4 across
  editor->SetDistance<MailEditor::Distance::Top>(Variant(720));
  EXPECT_EQ(editor->Doc().PageOf(0).marginTopTw, 720);
  EXPECT_EQ(editor->Doc().PageOf(0).marginLeftTw, 1440);
  EXPECT_EQ(editor->GetDistance<MailEditor::Distance::Top>().ToInt32(), 720);
  EXPECT_THROW(editor->SetDistance<MailEditor::Distance::Left>(Variant("wide")), com::ComError);
}

// The page readers answer for the caret's page when the sections differ; with SectionMode True
// the orientation turns every page, and the caret stays on its line either way.
TEST_F(MailEditorTest, PageReadersFollowTheCaretAndSectionModeTurnsEveryPage) {
  editor->SetRtf("{\\rtf1\\ansi One\\sect Two\\par}");
  ASSERT_EQ(editor->Doc().SectionCount(), 2);
  editor->Doc().SetCaret({1, 0});
  editor->SetPaperSize(Variant(5));
  editor->SetDistance<MailEditor::Distance::Footer>(Variant(360));
  const struct {
    int line;
    std::int32_t size, footer;
  } readers[] = {{1, 5, 360}, {0, editor->Doc().PageOf(0).paperSize, editor->Doc().PageOf(0).footerTw}};
  EXPECT_NE(readers[1].size, 5);
  EXPECT_NE(readers[1].footer, 360);
  for (const auto& r : readers) {
    editor->Doc().SetCaret({r.line, 0});
    EXPECT_EQ(editor->GetPaperSize().ToInt32(), r.size) << r.line;
    EXPECT_EQ(editor->GetDistance<MailEditor::Distance::Footer>().ToInt32(), r.footer) << r.line;
  }
  editor->SetSectionMode(Variant(true));
  editor->Doc().SetCaret({1, 0});
  editor->SetPaperOrientation(Variant(2));
  EXPECT_TRUE(editor->Doc().PageOf(0).landscape);
  EXPECT_TRUE(editor->Doc().PageOf(1).landscape);
  EXPECT_EQ(editor->Doc().Caret().line, 1);
  EXPECT_EQ(editor->GetPaperOrientation().ToInt32(), 2);
}

TEST_F(MailEditorTest, PrintDocumentWithoutAPrinterReturnsWithoutPrintingOrAMessage) {
  ui->defaultPrinter = "";
  editor->GetPrintSettings()->SetEditorWindow();
  EXPECT_FALSE(editor->GetPrintSettings()->HasDefaultPrinter());
  EXPECT_EQ(editor->GetPrintSettings()->GetPrinterName(), "");
  editor->PrintDocument();
  EXPECT_TRUE(ui->printJobs.empty());
  EXPECT_TRUE(Messages().empty());
}

// The printer dialog: the printer chosen there is the one the print dialog starts on; a
// cancelled dialog keeps the printer and reads its name again. A name the page sets prints
// nowhere else; without a printer name the dialog is not shown.
TEST_F(MailEditorTest, ThePrinterChosenInTheDialogIsTheOnePrintingStartsOn) {
  ui->defaultPrinter = "Office";
  editor->GetPrintSettings()->SetEditorWindow();
  ui->printerAnswer = [](const std::string&) { return std::optional<std::string>(" Upstairs "); };
  editor->GetPrintSettings()->GetSettingsFromDialog();
  ASSERT_EQ(ui->printerDialogs, std::vector<std::string>{"Office"});
  EXPECT_EQ(editor->GetPrintSettings()->GetPrinterName(), "Upstairs");
  editor->GetPrintSettings()->SetPrinterName("Nowhere");
  editor->PrintDocument();
  ASSERT_EQ(ui->printJobs.size(), 1u);
  EXPECT_EQ(ui->printJobs[0].printer, "Upstairs");
  ui->printerAnswer = nullptr;  // cancelled
  editor->GetPrintSettings()->GetSettingsFromDialog();
  EXPECT_EQ(ui->printerDialogs, (std::vector<std::string>{"Office", "Upstairs"}));
  EXPECT_EQ(editor->GetPrintSettings()->GetPrinterName(), "Upstairs");
  editor->GetPrintSettings()->SetPrinterName("  ");
  editor->GetPrintSettings()->GetSettingsFromDialog();
  EXPECT_EQ(ui->printerDialogs.size(), 2u);
  editor->PrintDocument();
  EXPECT_EQ(ui->printJobs.size(), 1u);
}

// The menu's cell items, header and footer items and gridlines are the surface's: a cell item
// opens its dialog in the page for the caret's cell; "Edit" edits the caret's section's header
// in place and is checked meanwhile (again: back to the letter); "Show" and "Show Gridlines"
// are checks that start on.
TEST_F(MailEditorTest, TheMenusCellItemsOpenTheirDialogsAndEditEditsTheHeaderInPlace) {
  com::ClassRegistry::Instance().RegisterClass<ScriptedMenu>("QUORVANE.Flatmenu.1", com::MakeGuid("6A1F3C58-0000-4E7A-9C58-1B2D3E4F5B09"));
  Letter();
  editor->Doc().SetCaret({4, 4});
  editor->RunCommand(kMenuInsertTable);
  ASSERT_TRUE(editor->Doc().CaretToCell({0, 0, 0}));
  for (auto [id, title] : std::initializer_list<std::pair<std::int32_t, const char*>>{
           {kMenuRowHeight, "Row Height"}, {kMenuCellWidth, "Cell Width"}, {kMenuCellBorderWidth, "Cell Border Width"},
           {kMenuCellBorderColor, "Cell Border Color"}, {kMenuCellShading, "Cell Shading"}, {kMenuCellColor, "Cell Color"},
           {kMenuCellVAlign, "Cell Vertical Align"}, {kMenuCellRotate, "Cell Rotate Text"}}) {
    SCOPED_TRACE(title);
    ScriptedMenu::choice = id;
    editor->ContextMenu(10, 10);
    EXPECT_NE(editor->OpenDialog(), 0);
    EXPECT_NE(site->patches.back().find(std::string("\"title\":\"") + title + "\""), std::string::npos) << site->patches.back();
  }
  ScriptedMenu::items.clear();
  ScriptedMenu::choice = -1;
  editor->ContextMenu(10, 10);
  const auto& items = ScriptedMenu::items;
  EXPECT_NE(std::find(items.begin(), items.end(), "Show 676 checked"), items.end());
  EXPECT_NE(std::find(items.begin(), items.end(), "Edit 677"), items.end());
  ScriptedMenu::choice = kMenuHeaderEdit;
  editor->ContextMenu(10, 10);
  ASSERT_TRUE(editor->Doc().EditedStory());
  EXPECT_EQ(editor->Doc().EditedStory()->section, 0);
  EXPECT_NE(site->patches.back().find("bv-rt-editing"), std::string::npos);
  ScriptedMenu::items.clear();
  editor->ContextMenu(10, 10);
  EXPECT_NE(std::find(items.begin(), items.end(), "Edit 677 checked"), items.end());
  EXPECT_FALSE(editor->Doc().EditedStory());
  editor->RunCommand(kMenuHeaderShow);
  editor->RunCommand(kMenuGridlines);
  EXPECT_FALSE(editor->MenuChecked(kMenuHeaderShow));
  EXPECT_FALSE(editor->MenuChecked(kMenuGridlines));
  EXPECT_TRUE(std::any_of(site->patches.end() - 3, site->patches.end(),
                          [](const std::string& p) { return p.find("\"grid\":false") != std::string::npos; }));
}

TEST_F(MailEditorTest, OnlyWebAndMailLinksOpen) {
  testing_support::TempDir dir;
  const std::string log = (dir / "opened").string();
  const std::string script = (dir / "opener").string();
  std::ofstream(script) << "#!/bin/sh\necho \"$1\" >> " << log << "\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  const std::string before = files::ShellOpenProgram();
  files::SetShellOpenProgram(script);
  EXPECT_FALSE(editor->OpenLink("file:///bin/sh"));
  EXPECT_FALSE(editor->OpenLink("/usr/bin/xterm"));
  EXPECT_FALSE(editor->OpenLink("javascript:alert(1)"));
  EXPECT_TRUE(editor->OpenLink("https://example.org/give"));
  std::string opened;
  for (int wait = 0; wait < 40 && opened.empty(); ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream in(log);
    std::getline(in, opened);
  }
  files::SetShellOpenProgram(before);
  EXPECT_EQ(opened, "https://example.org/give");  // and nothing else was handed to the opener
}

TEST_F(MailEditorTest, FontsLinesCaretAndToolbarMembers) {
  // Start-up: the icons shown and the zoom.
  EXPECT_EQ(editor->ShownToolbarIcons(), (std::vector<std::int16_t>{25, 19, 23, 13, 31, 32, 33}));
  EXPECT_EQ(editor->Zoom(), 75);
  editor->SetText(Variant("{\\rtf1\\ansi {\\pard\\pntext\\bullet One\\par}}"));
  const std::int32_t font = editor->CreateFont(Variant("Georgia"), Variant(14)).ToInt32();
  editor->Doc().SetCaret({0, 0});
  editor->InsertText("Hello ", font);
  Variant name, size, style, row, column;
  editor->GetCurrentFontInfo(Variant(12345), name, size, style);  // the font id asked about is not consulted
  EXPECT_EQ(name.ToString(), "Georgia");
  EXPECT_EQ(size.ToInt32(), 14);
  EXPECT_EQ(style.ToInt32(), 0);
  // A size is a whole number of points, rounded to even.
  for (const auto& [points, halfPoints] : {std::pair{10.5, 20}, std::pair{11.5, 24}, std::pair{9.4, 18}})
    EXPECT_EQ(editor->Doc().FontInfoOf(editor->CreateFont(Variant("Georgia"), Variant(points)).ToInt32()).halfPoints, halfPoints) << points;
  editor->GetCursorPosition(row, column);
  EXPECT_EQ(row.ToInt32(), 0);
  EXPECT_EQ(column.ToInt32(), 6);
  EXPECT_TRUE(editor->GetRow(7).IsEmpty());
  // A line comes in its 1000-character buffer: the text, its NUL, then spaces.
  const std::u16string line = com::Utf8ToUtf16(editor->GetRow(0).ToString());
  ASSERT_EQ(line.size(), 1000u);
  EXPECT_EQ(line.substr(0, line.find(u'\0')).rfind(u"Hello ", 0), 0u);
  EXPECT_EQ(line.find_first_not_of(u' ', line.find(u'\0') + 1), std::u16string::npos);
  EXPECT_EQ(editor->Buffer().ToString(), editor->GetText().ToString());
  // Bullets become text.
  const_cast<richtext::Paragraph*>(editor->Doc().LineParagraph(0))->bullet = true;
  editor->ReplaceBullets(Variant(true), Variant(true));
  EXPECT_FALSE(editor->Doc().LineParagraph(0)->bullet);
  EXPECT_EQ(editor->GetRow(0).ToString().rfind("\xE2\x80\xA2 Hello ", 0), 0u);
  // Toolbar items a page adds, and the divider's five icons.
  editor->AddNewToolbarItem(1, 901, "/pics/sign.png", "Signature");
  editor->AddToolbarDivider(Variant(1));
  ASSERT_EQ(editor->ToolbarItems().size(), 6u);
  EXPECT_EQ(editor->ToolbarItems()[0], (editors::ToolbarItem{1, 0, 901, "/pics/sign.png", "Signature"}));
  std::vector<std::int32_t> icons;
  for (std::size_t i = 1; i < 6; ++i) icons.push_back(editor->ToolbarItems()[i].icon);
  EXPECT_EQ(icons, (std::vector<std::int32_t>{18, 18, 1, 18, 18}));
  // The limit is a 32-bit number: a text that is none fails with 13, one past 32 bits with 6.
  for (const auto& [value, number] : {std::pair{Variant("lots"), 13}, std::pair{Variant(3e10), 6}}) {
    try {
      com::Put(Variant(com::ComPtr<com::IDispatch>(editor.get())), "ImageMaxBytes", value);
      ADD_FAILURE() << value.ToDisplayString() << " was taken";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), number) << value.ToDisplayString();
    }
  }
  EXPECT_EQ(editor->ImageMaxBytes(), 0);  // nothing stored by a refused value
  // The scroll bars, each shown or hidden on the page.
  site->patches.clear();
  editor->ScrollBars(Variant(false), Variant(true));
  ASSERT_FALSE(site->patches.empty());
  EXPECT_EQ(site->patches.back(), "{\"scrollbars\":{\"horizontal\":false,\"vertical\":true}}");
  EXPECT_THROW(editor->ScrollBars(Variant("lots"), Variant(true)), com::ComError);
}

// Items a page adds reach the page's toolbar (a picture file as a data: address, the divider as
// gaps and a line) and a click on one runs its command: a menu command, or the picture button's
// event for 808.
TEST_F(MailEditorTest, ToolbarItemsAPageAddsAreDrawnAndRunTheirCommands) {
  testing_support::TempDir dir;
  const std::string icon = (dir / "sign.bmp").string();
  WriteDot(icon);
  site->patches.clear();
  editor->AddNewToolbarItem(1, kMenuPageBreak, icon, "Break");
  editor->AddNewToolbarItem(1, kMenuInsertPictureButton, (dir / "none.png").string(), "Picture <b>");
  editor->AddToolbarDivider(Variant(1));
  ASSERT_FALSE(site->patches.empty());
  const std::string& drawn = site->patches.back();
  EXPECT_EQ(drawn.rfind("{\"items\":[{\"kind\":\"button\"", 0), 0u) << drawn;
  EXPECT_NE(drawn.find("\"picture\":\"data:image/png;base64,"), std::string::npos) << drawn;
  EXPECT_NE(drawn.find("\"text\":\"Picture <b>\""), std::string::npos) << drawn;  // no picture: its tooltip shows
  EXPECT_EQ(editor->ToolbarItemsPatch(), drawn);
  std::string kinds;
  for (std::size_t at = drawn.find("\"kind\":\""); at != std::string::npos; at = drawn.find("\"kind\":\"", at + 1))
    kinds += drawn.substr(at + 8, drawn.find('"', at + 8) - at - 8) + " ";
  EXPECT_EQ(kinds, "button button gap gap line gap gap ");

  editor->SetRtf("{\\rtf1\\ansi Dear\\par}");
  editor->Doc().SetCaret({0, 2});
  editor->PageToolbarItem(0);
  const auto& blocks = editor->Doc().Sections()[0].blocks;
  EXPECT_EQ(std::count_if(blocks.begin(), blocks.end(), [](const richtext::Block& b) { return std::holds_alternative<richtext::PageBreak>(b); }), 1);
  editor->PageToolbarItem(1);
  EXPECT_EQ(site->events.back().name, "InsertPictureButtonClick");
  const auto events = site->events.size();
  const auto version = editor->Doc().Version();
  editor->PageToolbarItem(4);   // the divider's line
  editor->PageToolbarItem(99);  // no such item
  EXPECT_EQ(site->events.size(), events);
  EXPECT_EQ(editor->Doc().Version(), version);
}

TEST_F(MailEditorTest, ObjectSafetyAnswers) {
  com::ComPtr<editors::IObjectSafety> safety;
  ASSERT_EQ(editor->QueryInterface(editors::IID_IObjectSafety, reinterpret_cast<void**>(&safety)), com::S_OK);
  std::uint32_t supported = 0, enabled = 0;
  EXPECT_EQ(safety->GetInterfaceSafetyOptions(&com::IID_IDispatch, &supported, &enabled), com::S_OK);
  EXPECT_EQ(supported, 3u);
  EXPECT_EQ(enabled, 1u);
  EXPECT_EQ(safety->GetInterfaceSafetyOptions(&editors::IID_IPersistStream, &supported, &enabled), com::S_OK);
  EXPECT_EQ(enabled, 2u);
  supported = 0;
  const com::IID other = com::MakeGuid("11111111-2222-3333-4444-555555555555");
  EXPECT_EQ(safety->GetInterfaceSafetyOptions(&other, &supported, &enabled), com::E_NOINTERFACE);
  EXPECT_EQ(supported, 3u);
  EXPECT_EQ(safety->SetInterfaceSafetyOptions(&com::IID_IDispatch, 1, 1), com::S_OK);
  EXPECT_EQ(safety->SetInterfaceSafetyOptions(&com::IID_IDispatch, 2, 2), com::E_FAIL);
  EXPECT_EQ(safety->SetInterfaceSafetyOptions(nullptr, 0, 0), com::S_OK);
}

}  // namespace
}  // namespace kxmail
