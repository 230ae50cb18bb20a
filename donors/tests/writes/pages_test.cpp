// The SmartEntry dialog pages' shared script on JavaScriptCore, against the real saved-entry
// manager and a stand-in for the host dialog: the entries a user may open, the outputs each
// choice leaves (all of them, before closing with True) and the refusals of empty choices.
#if BV_DONORS_SCRIPT
#include <fstream>
#include <sstream>

#include "donors/SmartEntry.h"
#include "procedures/ListItems.h"
#include "script/ScriptControl.h"
#include "write_fixture.h"

namespace donors::writetest {
namespace {

class PagesTest : public WriteFixture {
 protected:
  void SetUp() override {
    WriteFixture::SetUp();
    OpenJetDatabase();
    std::ifstream in(std::string(BV_DONORS_PAGES) + "/smartentry-dialogs.js");
    std::stringstream script;
    script << in.rdbuf();
    control->SetLanguage("JavaScript");
    control->AddObject("saves", saves.get(), std::nullopt);
    // clip, closed and user are globals, so a later Run can replace them and the functions here
    // see the new value. Close copies ReturnValue from the Dialog it is called on, so closed stays
    // null until a page closes, and a page must set ReturnValue first.
    control->AddCode(
        "var clip = {}, closed = null, user = 7;"
        "var window = { external: { Modules: { donor: { SmartEntrySaveManage: saves } },"
        "  Security: { CurrentUser: { get id() { return user; } } },"
        "  Shell: { Dialog: { ClipBoard: { Value: function (k) { return clip[k]; },"
        "                                  'put:Value': function (k, v) { clip[k] = v; } },"
        "                     Close: function () { closed = this.ReturnValue; } } } } };");
    control->AddCode(script.str());
  }
  std::string Run(const std::string& expression) { return control->Eval(expression).ToDisplayString(); }
  // Sets no owner: the entry belongs to whichever user the fixture has current at the insert. The
  // returned id is read after the insert. A failed insert is reported but does not stop the test.
  std::int32_t Saved(const std::string& name, std::int32_t design, bool shared) {
    auto save = com::ComPtr<SmartEntrySave>(dynamic_cast<SmartEntrySave*>(saves->GetNewSmartEntrySave().RawDispatch()));
    save->SetName(name);
    save->SetSmartEntryId(design);
    save->SetSharedFlag(shared);
    EXPECT_TRUE(saves->InsertSmartEntrySave(com::Variant(static_cast<com::IDispatch*>(save.get()))).ToBool());
    return save->id();
  }
  std::int32_t Design(const std::string& name) {
    auto item = com::MakeObject<benivo::ListItem>();
    item->SetInfo(com::Variant("Name"), com::Variant(name));
    return manage->InsertSmartEntryDefinition(com::Variant(static_cast<com::IDispatch*>(item.get())));
  }
  com::ComPtr<script::ScriptControl> control = com::MakeObject<script::ScriptControl>();
  com::ComPtr<SmartEntrySaveManage> saves = com::MakeObject<SmartEntrySaveManage>();
};

TEST_F(PagesTest, TheOpenPageListsOwnAndSharedEntriesAndHandsBackTheChoice) {
  const std::int32_t design = Design("Gifts");
  const std::int32_t mine = Saved("mine", design, false);
  // Only the C++ side changes user here; the script's own user variable stays 7. Switching back
  // below makes user 8's private entry the one that must be missing from the list.
  user->userId = 8;
  Saved("theirs, shared", design, true);
  Saved("theirs, private", design, false);
  user->userId = 7;
  // The order is checked too: the shared entry comes first although it was inserted after "mine".
  EXPECT_EQ(Run("SmartEntryDialogs.savedEntries().map(function (r) { return r.name + '/' + r.page; }).join('|')"),
            "theirs, shared/Gifts|mine/Gifts");
  EXPECT_EQ(Run("SmartEntryDialogs.pick(0, 0)"), "Please choose a saved SmartEntry to open.");
  EXPECT_EQ(Run("String(closed)"), "null");
  EXPECT_EQ(Run("SmartEntryDialogs.pick(" + std::to_string(mine) + ", " + std::to_string(design) + ")"), "");
  // Concatenation happens in JavaScript, hence the lower-case "true"; a bare closed is turned into
  // text by the Variant and reads "True".
  EXPECT_EQ(Run("closed + ' ' + clip.savedsmartentryid + ' ' + clip.smartentryid"),
            "true " + std::to_string(mine) + " " + std::to_string(design));
}

struct Choice {
  const char* inputs;  // JavaScript setting clip's inputs
  const char* call;
  const char* outputs;  // id|name|shared|allowEdit|userId|action, or the error text
};

TEST_F(PagesTest, TheSaveAndLeavePagesSetEveryOutputOfTheirChoice) {
  // The script's user is 7, so entryuserid 7 is an own entry and 8 someone else's. In the second
  // case the call asks for shared true and allowEdit false, yet the outputs keep the inputs' false
  // and true.
  const Choice cases[] = {
      {"clip = {entrysaveid: 4, entrysavename: 'old', entryshared: false, entryallowedit: false, entryuserid: 7}",
       "SmartEntryDialogs.choose(SmartEntryDialogs.SAVE, ' Friday ', true, true)", "4|Friday|true|true|7|1"},
      // Someone else's entry: saved over, but its sharing stays the owner's.
      {"clip = {entrysaveid: 4, entrysavename: 'old', entryshared: false, entryallowedit: true, entryuserid: 8}",
       "SmartEntryDialogs.choose(SmartEntryDialogs.SAVE, 'Mine now', true, false)", "4|Mine now|false|true|8|1"},
      // A new copy is the user's own.
      {"clip = {entrysaveid: 4, entrysavename: 'old', entryshared: false, entryallowedit: true, entryuserid: 8}",
       "SmartEntryDialogs.choose(SmartEntryDialogs.SAVE_AS_NEW, 'Copy', true, false)", "0|Copy|true|false|7|2"},
      {"clip = {entrysaveid: 0, entrysavename: '', entryshared: false, entryallowedit: false, entryuserid: 0}",
       "SmartEntryDialogs.choose(SmartEntryDialogs.DONT_SAVE, '', false, false)", "0||false|false|0|3"},
      {"clip = {entrysaveid: 0, entrysavename: '', entryshared: false, entryallowedit: false, entryuserid: 0}",
       "SmartEntryDialogs.choose(SmartEntryDialogs.SAVE, '   ', false, false)", "Please enter a name for this SmartEntry."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    // Replacing clip whole drops the previous case's saveaction, and resetting closed keeps an
    // earlier close from passing for this one.
    Run(std::string(c.inputs) + "; closed = null; 0");
    const std::string error = Run(c.call);
    // Text returned by the call means a refusal, which must also leave the dialog open. A case
    // that wrongly succeeds or is wrongly refused fails either way, since outputs then holds the
    // other kind of text.
    if (!error.empty()) {
      EXPECT_EQ(error, c.outputs);
      EXPECT_EQ(Run("String(closed)"), "null");
      continue;
    }
    EXPECT_EQ(Run("closed"), "True");
    EXPECT_EQ(Run("[clip.entrysaveid, clip.entrysavename, clip.entryshared, clip.entryallowedit, clip.entryuserid, "
                  "clip.saveaction].join('|')"),
              c.outputs);
  }
  // closed is still True from the DONT_SAVE case or null from the refusal, so it is cleared to
  // show that cancel itself sets False.
  EXPECT_EQ(Run("closed = null; SmartEntryDialogs.cancel(); closed"), "False");
}

}  // namespace
}  // namespace donors::writetest
#endif
