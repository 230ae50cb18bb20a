// The editing surface on the headless engine: a page with a <bv-richtext id="Editor1">
// element is played by scripted edits sent as the element's script sends them (late-bound,
// with the selection in lines and columns); the patches the page gets, the events its
// functions hear, fields kept whole, and the context menu through a flat menu.
#include <gtest/gtest.h>

#include <functional>

#include "com/late.h"
#include "com/registry.h"
#include "richtext/surface.h"
#include "test_docs.h"
#include "web/engine.h"
#include "web/fake_control_site.h"
#include "web/headless.h"
#include "web/headless_control.h"
#include "win/desktop.h"
#include "win/window.h"

namespace richtext {
namespace {

using com::Variant;

// The flat menu as the headless engine plays it: it records what it is given and answers
// the test's choice.
class ScriptedMenu final : public com::Object {
 public:
  static inline std::vector<std::string> items;
  static inline std::int32_t choice = -1;
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<ScriptedMenu>("ScriptedMenu")
        .Method("AppendItem", &ScriptedMenu::AppendItem)
        .Method("AppendPopup", &ScriptedMenu::AppendPopup)
        .Method("Track", &ScriptedMenu::Track)
        .Done();
    return table;
  }
  void AppendItem(std::int32_t flags, const std::string& text, std::int32_t id) {
    if (flags != 2048) items.push_back(text + (flags & 1 ? " (grey)" : ""));
  }
  void AppendPopup(std::int32_t, const std::string& text, const Variant&) { items.push_back(text + " >"); }
  std::int32_t Track(std::int32_t, std::int32_t) { return choice; }
};

class SurfaceTest : public ::testing::Test {
 protected:
  win::Desktop desktop{win::DesktopOptions{.virtualClock = true}};
  web::HeadlessEngine engine{"/opt/benivo"};
  win::HWND container = win::NullWindow;
  com::ComPtr<web::IWebBrowser2> browser;
  com::ComPtr<Surface> surface = com::MakeObject<Surface>();
  std::shared_ptr<web::HeadlessControlSite> site;
  std::vector<std::string> heard;

  void SetUp() override {
    win::WNDCLASS wc;
    wc.lpszClassName = "RichtextTestContainer";
    wc.lpfnWndProc = win::DefWindowProc;
    win::RegisterClass(wc);
    container = win::CreateWindowEx(0, "RichtextTestContainer", "", win::WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, win::NullWindow);
    auto listen = [this](const char* name) {
      return std::pair<std::string, web::PageFunction>{std::string("Editor1_") + name, [this, name](web::PageCall& c) {
        std::string s = name;
        if (c.ArgCount() > 0) s += "(" + c.Arg(0).ToDisplayString() + ")";
        heard.push_back(s);
        return Variant();
      }};
    };
    engine.RegisterPage("res://richtexttest/editor", {
        .functions = {listen("Changed"), listen("FieldSelected"), listen("DeleteField"), listen("ContextMenu")},
        .elements = {{.id = "Editor1"}}});
    ASSERT_EQ(web::CreateBrowserControl(container, "res://richtexttest/editor", browser), com::S_OK);
    engine.Turn();
    auto* headless = static_cast<web::HeadlessBrowser*>(browser.get());
    ASSERT_NE(headless->Page(), nullptr);
    surface->Load(Letter({"Dear {FirstName=Ann},", "Thanks for your gift."}));
    site = web::HeadlessControlSite::Bind(*headless->Page(), *surface, "Editor1");
  }

  // An edit as the element's script makes it.
  bool Edit(const std::string& op, Variant data, Position anchor, Position caret) {
    return com::Call(surface, "Edit", op, data, anchor.line, anchor.column, caret.line, caret.column).ToBool();
  }
  const std::string& LastPatch() { return site->patches.back(); }
};

TEST_F(SurfaceTest, AttachingShowsTheWholeDocument) {
  ASSERT_EQ(site->patches.size(), 1u);
  EXPECT_NE(LastPatch().find("\"html\":"), std::string::npos);
  EXPECT_NE(LastPatch().find("data-line=\\\"1\\\""), std::string::npos);
  EXPECT_NE(LastPatch().find("contenteditable=\\\"false\\\" data-len=\\\"3\\\" data-field=\\\"FirstName\\\""), std::string::npos)
      << LastPatch();
}

TEST_F(SurfaceTest, AKeystrokeSendsOnlyItsLineAndEnterSendsTheDocument) {
  ASSERT_TRUE(Edit("text", "!", {1, 21}, {1, 21}));
  EXPECT_EQ(surface->Doc().LineText(1), u"Thanks for your gift.!");
  EXPECT_EQ(LastPatch().find("\"html\""), std::string::npos);
  EXPECT_NE(LastPatch().find("\"lines\":{\"1\":"), std::string::npos) << LastPatch();
  EXPECT_NE(LastPatch().find("\"caret\":[1,22]"), std::string::npos);
  ASSERT_TRUE(Edit("enter", "", {1, 6}, {1, 6}));
  EXPECT_NE(LastPatch().find("\"html\""), std::string::npos);
  EXPECT_NE(LastPatch().find("\"caret\":[2,0]"), std::string::npos);
  EXPECT_EQ(surface->Doc().LineCount(), 3);
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "Changed"), 2);
  ASSERT_TRUE(Edit("undo", "", {0, 0}, {0, 0}));
  ASSERT_TRUE(Edit("undo", "", {0, 0}, {0, 0}));
  EXPECT_EQ(surface->Doc().LineText(1), u"Thanks for your gift.");
  EXPECT_FALSE(Edit("undo", "", {0, 0}, {0, 0}));
  EXPECT_THROW(Edit("explode", "", {0, 0}, {0, 0}), com::ComError);
}

TEST_F(SurfaceTest, FieldsAreSelectedWholeAndTypingLandsBehindThem) {
  ASSERT_TRUE(Edit("field", "", {0, 6}, {0, 6}));  // a click inside the field
  EXPECT_EQ(heard.back(), "FieldSelected(FirstName)");
  EXPECT_EQ(surface->Doc().Selection(), (std::pair<Position, Position>{{0, 5}, {0, 8}}));
  EXPECT_NE(LastPatch().find("\"anchor\":[0,5],\"caret\":[0,8]"), std::string::npos) << LastPatch();
  // Typing on the selected field: behind it, the field kept.
  ASSERT_TRUE(Edit("text", "x", {0, 5}, {0, 8}));
  EXPECT_EQ(surface->Doc().LineText(0), u"Dear Annx,");
  ASSERT_EQ(surface->Doc().Fields().size(), 1u);
  // Backspace behind the field takes it whole and says so first.
  ASSERT_TRUE(Edit("backspace", "", {0, 9}, {0, 9}));
  ASSERT_TRUE(Edit("backspace", "", {0, 8}, {0, 8}));
  EXPECT_EQ(heard.back(), "Changed");
  EXPECT_NE(std::find(heard.begin(), heard.end(), "DeleteField(FirstName)"), heard.end());
  EXPECT_EQ(surface->Doc().LineText(0), u"Dear ,");
  EXPECT_TRUE(surface->Doc().Fields().empty());
  // Delete before a field, and either key on a selected one.
  surface->Load(Letter({"{Title=Mr}{Last=Lee}"}));
  ASSERT_TRUE(Edit("delete", "", {0, 0}, {0, 0}));
  ASSERT_TRUE(Edit("backspace", "", {0, 0}, {0, 3}));
  EXPECT_EQ(surface->Doc().LineLength(0), 0);
  EXPECT_EQ(std::count_if(heard.begin(), heard.end(), [](auto& s) { return s.rfind("DeleteField", 0) == 0; }), 3);
}

TEST_F(SurfaceTest, PastedMarkupIsWhitelisted) {
  ASSERT_TRUE(Edit("html", "<b>bold</b><script>alert(1)</script><img src=x onerror=alert(2)>", {1, 0}, {1, 0}));
  EXPECT_EQ(surface->Doc().LineText(1), u"boldThanks for your gift.");
  EXPECT_EQ(surface->Html().find("alert"), std::string::npos);
  ASSERT_TRUE(Edit("paste", "plain\ntwo", {1, 0}, {1, 0}));
  EXPECT_EQ(surface->Doc().LineText(2), u"twoboldThanks for your gift.");
}

TEST_F(SurfaceTest, CommandsToolbarRulerAndZoom) {
  ASSERT_TRUE(Edit("caret", "", {1, 0}, {1, 6}));
  EXPECT_TRUE(surface->Command(kBold));
  EXPECT_TRUE(std::get<TextRun>(surface->Doc().LineParagraph(1)->items[0]).style.bold);
  EXPECT_TRUE(surface->Command(kCopy));
  surface->Doc().SetCaret({1, 0});
  EXPECT_FALSE(surface->Command(kCut));  // nothing selected
  EXPECT_TRUE(surface->Command(kPaste));
  EXPECT_EQ(surface->Doc().LineText(1), u"ThanksThanks for your gift.");
  surface->SetZoom(1000);
  EXPECT_EQ(LastPatch(), "{\"zoom\":400}");
  surface->ShowRuler(false);
  EXPECT_EQ(LastPatch(), "{\"ruler\":false}");
  surface->ShowToolbar(false);
  EXPECT_EQ(LastPatch(), "{\"toolbar\":false}");
  surface->Doc().SetCaret({0, 0});
  surface->Doc().InsertTable(1, 1);
  EXPECT_FALSE(surface->CommandAvailable(kPageBreak));  // not inside a cell
}

// Bold, italic and underline with nothing selected: they set the style that typing at the
// caret takes (the buttons stay working and the patch says which are on there), kept while the
// caret stays and typing goes on, and gone once the caret moves away.
TEST_F(SurfaceTest, StyleButtonsWithNothingSelectedSetTheStyleOfWhatIsTypedNext) {
  const struct {
    const char* what;
    std::vector<std::int32_t> commands;  // at "Thanks| for", nothing selected
    bool moveAway;                       // the caret to another line and back before typing
    bool bold, italic, underline;        // the typed text's style
  } cases[] = {
      {"bold", {kBold}, false, true, false, false},
      {"all three", {kBold, kItalic, kUnderline}, false, true, true, true},
      {"bold twice: off again", {kBold, kBold}, false, false, false, false},
      {"italic, the caret moved away and back", {kItalic}, true, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    surface->Load(Letter({"Dear {FirstName=Ann},", "Thanks for your gift."}));
    ASSERT_TRUE(Edit("caret", "", {1, 6}, {1, 6}));
    for (std::int32_t id : c.commands) {
      EXPECT_TRUE(surface->CommandAvailable(id));
      ASSERT_TRUE(Edit("command", Variant(id), {1, 6}, {1, 6}));
    }
    const std::string pressed = std::string("\"pressed\":{\"9\":") + (c.bold ? "true" : "false") +
                                ",\"10\":" + (c.italic ? "true" : "false") + ",\"11\":" + (c.underline ? "true" : "false") + "}";
    if (!c.moveAway) EXPECT_NE(LastPatch().find(pressed), std::string::npos) << LastPatch();
    EXPECT_FALSE(surface->Doc().CanUndo());  // no edit of the letter yet
    if (c.moveAway) {
      ASSERT_TRUE(Edit("caret", "", {0, 0}, {0, 0}));
      ASSERT_TRUE(Edit("caret", "", {1, 6}, {1, 6}));
    }
    // Two keys, the second behind the first.
    ASSERT_TRUE(Edit("text", "x", {1, 6}, {1, 6}));
    ASSERT_TRUE(Edit("text", "y", {1, 7}, {1, 7}));
    EXPECT_EQ(surface->Doc().LineText(1), u"Thanksxy for your gift.");
    EXPECT_NE(LastPatch().find(pressed), std::string::npos) << LastPatch();
    const TextRun* typed = nullptr;
    for (const auto& i : surface->Doc().LineParagraph(1)->items)
      if (auto* r = std::get_if<TextRun>(&i); r && r->text == u"xy") typed = r;
    if (c.bold || c.italic || c.underline) {
      ASSERT_NE(typed, nullptr);
      EXPECT_EQ(typed->style.bold, c.bold);
      EXPECT_EQ(typed->style.italic, c.italic);
      EXPECT_EQ(typed->style.underline, c.underline);
    } else {
      EXPECT_EQ(typed, nullptr);  // part of the plain run around it
    }
  }
  // A style set and then the caret moved by a click elsewhere: the buttons show that place's.
  surface->Load(Letter({"Dear {FirstName=Ann},"}));
  ASSERT_TRUE(Edit("command", Variant(kUnderline), {0, 2}, {0, 2}));
  EXPECT_NE(LastPatch().find("\"11\":true"), std::string::npos);
  ASSERT_TRUE(Edit("caret", "", {0, 4}, {0, 4}));
  EXPECT_NE(LastPatch().find("\"11\":false"), std::string::npos);
}

TEST_F(SurfaceTest, TheContextMenuIsAFlatMenu) {
  // Without a flat menu the owner hears where the press was.
  surface->ContextMenu(30, 40);
  EXPECT_EQ(heard.back(), "ContextMenu(30)");
  com::ClassRegistry::Instance().RegisterClass<ScriptedMenu>("QUORVANE.Flatmenu.1", com::MakeGuid("5B0E7A52-0000-4F3A-9E52-2A7C1D0B5E53"));
  ScriptedMenu::choice = kPageBreak;
  ASSERT_TRUE(Edit("caret", "", {1, 6}, {1, 6}));
  surface->ContextMenu(30, 40);
  EXPECT_EQ(ScriptedMenu::items,
            (std::vector<std::string>{"Undo (grey)", "Redo (grey)", "Cut (grey)", "Copy (grey)", "Paste (grey)",
                                      "Picture (In line with text)", "Picture (Always in front of text)",
                                      "Picture (Text wraps around picture)", "Page Break", "Section Break", "Insert >",
                                      "Insert Table...", "Insert Row (grey)", "Insert Column (grey)", "Delete Row (grey)",
                                      "Delete Column (grey)", "Merge Cells (grey)", "Split Cell (grey)",
                                      "Row Height... (grey)", "Cell Width... (grey)", "Cell Border Width... (grey)",
                                      "Cell Border Color... (grey)", "Cell Shading... (grey)", "Cell Color... (grey)",
                                      "Cell Vertical Align... (grey)", "Cell Rotate Text... (grey)", "Show Gridlines",
                                      "Tables >", "Show", "Edit", "Header and Footer >"}));
  const auto& blocks = surface->Doc().Sections()[0].blocks;
  EXPECT_EQ(std::count_if(blocks.begin(), blocks.end(), [](const Block& b) { return std::holds_alternative<PageBreak>(b); }), 1);
  EXPECT_NE(std::find(heard.begin(), heard.end(), "Changed"), heard.end());
}

// The toolbar's Page and Table buttons: the patches say where the caret stands whether a page
// break and a table can go in, so that the page disables the buttons that would do nothing.
TEST_F(SurfaceTest, ThePatchesSayWhetherThePageAndTableButtonsWorkWhereTheCaretIs) {
  const struct {
    const char* where;
    std::function<void()> go;
    const char* available;
  } steps[] = {
      {"the letter's text", [&] { Edit("caret", "", {1, 6}, {1, 6}); }, "\"available\":{\"6\":true,\"8\":true}"},
      {"its header edited in place", [&] { surface->EditStory(0, false); }, "\"available\":{\"6\":false,\"8\":false}"},
      {"a key typed in the header", [&] { Edit("text", "x", {0, 0}, {0, 0}); }, "\"available\":{\"6\":false,\"8\":false}"},
      {"back in the letter", [&] { Edit("body", "", {0, 0}, {0, 0}); }, "\"available\":{\"6\":true,\"8\":true}"},
      {"a table's cell", [&] { surface->Doc().SetCaret({0, 0}); surface->Doc().InsertTable(1, 1); surface->Render(); },
       "\"available\":{\"6\":false,\"8\":false}"},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.where);
    s.go();
    EXPECT_NE(LastPatch().find(s.available), std::string::npos) << LastPatch();
  }
}

TEST_F(SurfaceTest, ThePageGoingDetachesTheSurface) {
  browser = nullptr;
  win::DestroyWindow(container);
  engine.Turn();
  EXPECT_NO_THROW(Edit("text", "x", {0, 0}, {0, 0}));
  EXPECT_EQ(surface->Doc().LineText(0), u"xDear Ann,");
}

TEST(SurfaceKeystroke, ThePatchOfAKeystrokeDoesNotGrowWithTheDocument) {
  std::vector<std::size_t> sizes;
  for (int paragraphs : {20, 2000}) {
    std::vector<std::string> lines(paragraphs, "Thank you for your gift, {Name=Margaret}.");
    com::ComPtr<Surface> surface = com::MakeObject<Surface>();
    surface->Load(Letter(lines));
    auto site = std::make_shared<web::FakeControlSite>();
    site->Load(*surface, "Editor1");
    ASSERT_TRUE(surface->Edit("text", Variant("x"), 7, 3, 7, 3));
    ASSERT_EQ(site->patches.size(), 2u);
    EXPECT_EQ(site->patches[1].find("\"html\""), std::string::npos);
    sizes.push_back(site->patches[1].size());
  }
  EXPECT_EQ(sizes[0], sizes[1]);
}

}  // namespace
}  // namespace richtext
