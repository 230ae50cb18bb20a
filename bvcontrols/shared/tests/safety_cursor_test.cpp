// The scripting-safety policy as a table of queries and sets, and the pointer helpers.
#include <gtest/gtest.h>

#include "bvcontrols/ButtonDropdown.h"
#include "bvcontrols/Cursor.h"
#include "bvcontrols/ObjectSafety.h"
#include "win/desktop.h"
#include "win/window.h"

namespace bvcontrols {
namespace {

// Each known interface has one option bit: 1 for IDispatch, 2 for the three persistence
// interfaces. A null interface succeeds without reporting any option, and an unknown one fails or
// succeeds by the policy, again leaving the enabled value alone.
TEST(ObjectSafetyTest, QueriesAnswerTheOptionTiedToEachInterface) {
  struct Case {
    const com::IID* iid;
    SafetyPolicy policy;
    com::HRESULT result;
    std::uint32_t enabled;  // 99: left as the caller passed it
  } cases[] = {
      {nullptr, SafetyPolicy::Strict, com::S_OK, 99},
      {&com::IID_IDispatch, SafetyPolicy::Strict, com::S_OK, 1},
      {&IID_IPersistStorage, SafetyPolicy::Strict, com::S_OK, 2},
      {&IID_IPersistStream, SafetyPolicy::Strict, com::S_OK, 2},
      {&IID_IPersistPropertyBag, SafetyPolicy::Strict, com::S_OK, 2},
      {&com::IID_IUnknown, SafetyPolicy::Strict, com::E_NOINTERFACE, 99},
      {&com::IID_IUnknown, SafetyPolicy::AcceptUnknown, com::S_OK, 99},
  };
  for (const auto& c : cases) {
    // Both outputs start afresh for each case, so a leftover from the case before cannot pass for
    // an answer. The supported bits come back as 3 even when the call returns E_NOINTERFACE.
    std::uint32_t supported = 0, enabled = 99;
    EXPECT_EQ(GetSafetyOptions(c.policy, c.iid, &supported, &enabled), c.result);
    EXPECT_EQ(supported, 3u);
    EXPECT_EQ(enabled, c.enabled);
  }
}

// The mask must be the interface's own bit and that bit must be set in the options. For IDispatch,
// mask 1 with options 3 passes because 3 & 1 is 1; mask 3 fails because it also names bit 2, and
// options 0 fail because they would turn the bit off.
TEST(ObjectSafetyTest, SetsAcceptExactlyTheTiedBit) {
  struct Case {
    const com::IID* iid;
    std::uint32_t mask, options;
    com::HRESULT result;
  } cases[] = {
      {nullptr, 3, 3, com::S_OK},
      {&com::IID_IDispatch, 1, 1, com::S_OK},
      {&com::IID_IDispatch, 3, 3, com::E_FAIL},
      {&com::IID_IDispatch, 1, 0, com::E_FAIL},
      {&com::IID_IDispatch, 1, 3, com::S_OK},
      {&IID_IPersistPropertyBag, 2, 2, com::S_OK},
      {&IID_IPersistPropertyBag, 1, 1, com::E_FAIL},
      {&com::IID_IUnknown, 1, 1, com::E_NOINTERFACE},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SetSafetyOptions(SafetyPolicy::Strict, c.iid, c.mask, c.options), c.result);
  // The same call returned E_NOINTERFACE under the strict policy in the table above.
  EXPECT_EQ(SetSafetyOptions(SafetyPolicy::AcceptUnknown, &com::IID_IUnknown, 1, 1), com::S_OK);
}

TEST(ObjectSafetyTest, AControlAnswersTheInterfaceAndARefusedSetChangesNothing) {
  auto control = com::MakeObject<ButtonDropdown>();
  com::ComPtr<com::IDispatch> asDispatch(control.get());
  auto safety = asDispatch.As<IObjectSafety>();
  ASSERT_TRUE(safety);
  EXPECT_EQ(safety->SetInterfaceSafetyOptions(&com::IID_IDispatch, 3, 3), com::E_FAIL);
  std::uint32_t supported = 0, enabled = 0;
  // The answer is still 1 after the refused set of 3.
  EXPECT_EQ(safety->GetInterfaceSafetyOptions(&com::IID_IDispatch, &supported, &enabled), com::S_OK);
  EXPECT_EQ(enabled, 1u);
}

// Words are taken as unsigned 16-bit values, low word first: MakeLong(1, 2) is 2 * 65536 + 1 =
// 131073. A low word of -1 must not spread its sign into the high word, hence 65535, while a high
// word of -1 makes the whole result negative.
TEST(CursorControlTest, ValueBuilders) {
  using namespace modCursorControl;
  EXPECT_EQ(WordToLong(-1), 65535);
  EXPECT_EQ(WordToLong(-32768), 32768);
  EXPECT_EQ(MakeLong(1, 2), 131073);
  EXPECT_EQ(MakeLong(0, -1), -65536);
  EXPECT_EQ(MakeLong(-1, 0), 65535);
  EXPECT_EQ(MakeIntResource(32649), "#32649");
}

TEST(CursorControlTest, PointerPositionInScreenOrClientCoordinates) {
  win::Desktop desktop;
  win::WNDCLASS wc;
  wc.lpszClassName = "CursorTestWindow";
  ASSERT_NE(win::RegisterClass(wc), 0);
  const win::HWND w = win::CreateWindowEx(0, "CursorTestWindow", "", win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE, 100, 50,
                                          300, 200, win::NullWindow);
  win::SetCursorPos(250, 180);
  EXPECT_EQ(modCursorControl::GetCursorX(win::NullWindow), 250);
  EXPECT_EQ(modCursorControl::GetCursorY(win::NullWindow), 180);
  win::POINT client{250, 180};
  // The conversion changes the point in place. The expected position comes from it and not from
  // the window's 100, 50, because the frame shifts the client area's origin.
  win::ScreenToClient(w, client);
  EXPECT_EQ(modCursorControl::GetCursorX(w), client.x);
  EXPECT_EQ(modCursorControl::GetCursorY(w), client.y);
  win::DestroyWindow(w);
}

TEST(CursorTest, TheHandAndBack) {
  win::Desktop desktop;
  win::SetCursor(win::IDC_IBEAM);
  {
    // The inner block ends the cursor's life before the last check, so that check sees what the
    // destructor did.
    Cursor cursor;
    cursor.Revert();  // nothing shown yet: nothing to restore
    EXPECT_EQ(win::GetCursor(), win::IDC_IBEAM);
    cursor.ChangeToHand();
    EXPECT_EQ(win::GetCursor(), win::IDC_HAND);
    // The system puts its arrow back between movements; the next call shows the hand again
    // and that arrow is what a revert restores.
    win::SetCursor(win::IDC_ARROW);
    cursor.ChangeToHand();
    EXPECT_EQ(win::GetCursor(), win::IDC_HAND);
    // The second change to the hand replaces the remembered I-beam with the arrow.
    EXPECT_EQ(cursor.PreviousPointer(), win::IDC_ARROW);
    cursor.Revert();
    EXPECT_EQ(win::GetCursor(), win::IDC_ARROW);
    // Leaves the hand showing, so that the destructor has something to revert.
    cursor.ChangeToHand();
  }
  // Going away reverts.
  EXPECT_EQ(win::GetCursor(), win::IDC_ARROW);
}

}  // namespace
}  // namespace bvcontrols
