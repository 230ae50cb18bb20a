// The field dialogs: inputs through the host dialog's clipboard, the page opened from the core
// module's own pages at its size, the clipboard emptied afterwards and the page's return value
// handed back.
#include <gtest/gtest.h>

#include <map>

#include "com/late.h"
#include "com/strings.h"
#include "procedures/accessors.h"
#include "services/CustomFields.h"

namespace benivo {
namespace {

using com::Variant;

// The fakes below hold a pointer to one DialogState and keep nothing themselves. Shell, Dialog and
// ClipBoard hand out a new object at each read, so a value written through one clipboard object is
// found through the next only because both reach this record.
struct DialogState {
  std::map<std::string, Variant, com::NoCaseLess> clipboard;
  Variant returnValue;
  struct Opened {
    std::int32_t from;
    std::string file, title;
    Variant width, height;
    // A copy of the clipboard taken at the moment of opening. The clipboard itself is emptied
    // after a successful dialog, so a test that looked there after the call would find no inputs.
    std::map<std::string, Variant, com::NoCaseLess> inputs;
  };
  std::vector<Opened> opened;
  Variant pageAnswer;  // what the page leaves as its return value
  bool failOpen = false;  // the host cannot open the page
};

class FakeClipboard : public com::Object {
 public:
  explicit FakeClipboard(DialogState* s) : s_(s) {}
  // An absent key reads as an Empty Variant. The count comes first because at() throws for a key
  // that is not there.
  Variant Value(const std::string& key) const { return s_->clipboard.count(key) ? s_->clipboard.at(key) : Variant(); }
  void SetValue(const std::string& key, const Variant& v) { s_->clipboard[key] = v.Deref(); }
  const com::DispatchTable& Table() const override {
    // Built on the first call and then shared by all instances, which works because the table
    // names members of the class and holds nothing of a particular object.
    static const auto t = com::DispatchTable::Build<FakeClipboard>("ClipBoard")
                              .Property("Value", &FakeClipboard::Value, &FakeClipboard::SetValue).Done();
    return t;
  }
  DialogState* s_;
};

class FakeDialog : public com::Object {
 public:
  explicit FakeDialog(DialogState* s) : s_(s) {}
  com::ComPtr<FakeClipboard> ClipBoard() const { return com::MakeObject<FakeClipboard>(s_); }
  void ClearClipboard() { s_->clipboard.clear(); }
  Variant ReturnValue() const { return s_->returnValue; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<FakeDialog>("Dialog")
                              .Get("ClipBoard", &FakeDialog::ClipBoard)
                              .Method("ClearClipboard", &FakeDialog::ClearClipboard)
                              .Get("ReturnValue", &FakeDialog::ReturnValue).Done();
    return t;
  }
  DialogState* s_;
};

class FakeShell : public com::Object {
 public:
  explicit FakeShell(DialogState* s) : s_(s) {}
  com::ComPtr<FakeDialog> Dialog() const { return com::MakeObject<FakeDialog>(s_); }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<FakeShell>("Shell").Get("Dialog", &FakeShell::Dialog).Done();
    return t;
  }
  DialogState* s_;
};

class FakeApp : public com::Object {
 public:
  explicit FakeApp(DialogState* s) : s_(s) {}
  com::ComPtr<FakeShell> Shell() const { return com::MakeObject<FakeShell>(s_); }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<FakeApp>("App").Get("Shell", &FakeApp::Shell).Done();
    return t;
  }
  DialogState* s_;
};

class FakeContext : public com::Object {
 public:
  explicit FakeContext(DialogState* s) : s_(s) {}
  // Stands in for the host opening a page: it records the arguments with the inputs of that
  // moment, then puts the page's answer where Dialog.ReturnValue reads it. The last argument is
  // accepted and not recorded.
  void LoadDialog(std::int32_t from, const std::string& file, const std::string& title, const Variant& width,
                  const Variant& height, const Variant&) {
    // Raised before anything is recorded, so a failed opening adds nothing to opened and leaves
    // the return value and the clipboard as they were.
    if (s_->failOpen) com::Raise(5, "Quorvane.ModuleContext", "The dialog page could not be found.");
    s_->opened.push_back({from, file, title, width, height, s_->clipboard});
    s_->returnValue = s_->pageAnswer;  // opening clears it; the page may set one
  }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<FakeContext>("Context")
                              .Method("LoadDialog", &FakeContext::LoadDialog).Done();
    return t;
  }
  DialogState* s_;
};

class DialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    modQuorvane::SetApplication(com::MakeObject<FakeApp>(&state));
    modQuorvane::SetModuleContext(com::MakeObject<FakeContext>(&state));
  }
  // The application and the module context are set for the whole module, and the fakes behind them
  // point into this fixture's state. Left in place, they would point at a destroyed record once
  // the test object is gone.
  void TearDown() override {
    modQuorvane::SetApplication(nullptr);
    modQuorvane::SetModuleContext(nullptr);
  }
  DialogState state;
  // Made while the fixture is constructed, thus before SetUp installs the fakes. Declared after
  // state, it is also destroyed before it.
  com::ComPtr<CustomFields> fields = com::MakeObject<CustomFields>();
};

TEST_F(DialogsTest, EachDialogGetsItsInputsPageAndSize) {
  state.pageAnswer = Variant(true);
  EXPECT_TRUE(fields->EditField(Variant(2), Variant(104)).ToBool());
  EXPECT_TRUE(fields->AddField(Variant(-1)).ToBool());
  // Changed between calls: the third dialog must answer Empty although the two before it answered
  // true, so an answer left over from an earlier page would show.
  state.pageAnswer = Variant();
  EXPECT_TRUE(fields->DeleteField(Variant(2)).IsEmpty());  // the page set no return value

  // Fatal on purpose, since the lines below index opened up to 2.
  ASSERT_EQ(state.opened.size(), 3u);
  const auto& edit = state.opened[0];
  EXPECT_EQ(edit.file, "fields-dialog-edit-field.htm");
  EXPECT_EQ(edit.from, 1);
  EXPECT_EQ(edit.title, "");
  EXPECT_TRUE(edit.width.IsMissing());  // the host's default size
  EXPECT_TRUE(edit.height.IsMissing());
  EXPECT_EQ(edit.inputs.at("customtype").ToInt32(), 2);
  EXPECT_EQ(edit.inputs.at("id").ToInt32(), 104);
  // One input each shows that the clipboard was emptied between dialogs: EditField put customtype
  // and id there, and a leftover id would make the size 2.
  for (std::size_t i : {1u, 2u}) {
    const auto& d = state.opened[i];
    EXPECT_EQ(d.inputs.size(), 1u);
    EXPECT_EQ(d.width.ToInt32(), 550);
    EXPECT_EQ(d.height.ToInt32(), 468);
  }
  EXPECT_EQ(state.opened[1].file, "fields-dialog-add-field.htm");
  EXPECT_EQ(state.opened[1].inputs.at("customtype").ToInt32(), -1);
  EXPECT_EQ(state.opened[2].file, "fields-dialog-delete-field.htm");
  EXPECT_TRUE(state.clipboard.empty());
}

// A page that cannot be opened: the host's error reaches the caller as it was raised, and the
// clipboard is not emptied.
TEST_F(DialogsTest, APageThatCannotBeOpenedRaisesTheHostsErrorBeforeTheClipboardIsEmptied) {
  state.failOpen = true;
  try {
    fields->EditField(Variant(2), Variant(104));
    ADD_FAILURE() << "EditField answered";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.description(), "The dialog page could not be found.");
    EXPECT_EQ(e.source(), "Quorvane.ModuleContext");
  }
  // The two inputs EditField placed, customtype and id, are still there: the error left the call
  // before the clearing step.
  EXPECT_EQ(state.clipboard.size(), 2u);
}

}  // namespace
}  // namespace benivo
