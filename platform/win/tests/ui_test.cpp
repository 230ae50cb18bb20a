// The desktop services through their front functions, answered by the in-process services.
#include <fstream>
#include <vector>

#include "fixture.h"
#include "win/bitmap.h"
#include "win/menu.h"
#include "win/ui.h"

namespace win::test {
namespace {

using UiTest = DesktopTest;

TEST_F(UiTest, AMessageBoxDisablesItsOwnerWhileOpenAndAnswersTheScriptedButton) {
  HWND shell = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  // Starts as true, so the test also fails if the answer function never runs.
  bool ownerEnabledDuring = true;
  // Runs inside MessageBox, the only moment at which the owner's disabled state can be seen.
  Ui().messageBoxAnswer = [&](const MessageBoxRequest&) {
    ownerEnabledDuring = IsWindowEnabled(shell);
    return IDNO;
  };
  EXPECT_EQ(MessageBox(shell, "Save changes?", "Benivo", MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_FALSE(ownerEnabledDuring);
  EXPECT_TRUE(IsWindowEnabled(shell));
  ASSERT_EQ(Ui().messageBoxes.size(), 1u);
  EXPECT_EQ(Ui().messageBoxes[0].caption, "Benivo");
  EXPECT_EQ(Ui().messageBoxes[0].type, MB_YESNO | MB_ICONQUESTION);
}

TEST_F(UiTest, WithoutAnAnswerAMessageBoxChoosesItsFirstButton) {
  struct Case {
    UINT type;
    int answer;
  };
  // The icon flag is added to each type to show that the button set is found from its own bits,
  // not by comparing the whole value.
  for (const auto& c : {Case{MB_OK, IDOK}, Case{MB_OKCANCEL, IDOK}, Case{MB_YESNOCANCEL, IDYES},
                        Case{MB_RETRYCANCEL, IDRETRY}})
    EXPECT_EQ(MessageBox(NullWindow, "t", "c", c.type | MB_ICONWARNING), c.answer);
}

TEST_F(UiTest, ADisabledOwnerStaysDisabledAfterTheBox) {
  HWND shell = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  // The box may enable its owner again only if it was the one that disabled it. Enabling it
  // regardless would undo what the program did here.
  EnableWindow(shell, false);
  MessageBox(shell, "t", "c", MB_OK);
  EXPECT_FALSE(IsWindowEnabled(shell));
}

TEST_F(UiTest, TrackingAPopupFromAMenuResourceReturnsOrPostsTheCommand) {
  HWND tray = Create(WS_POPUP);
  // Registered in lower case and loaded below in upper case: resource names are matched without
  // regard to case.
  RegisterMenuResource("quorvane", 140,
                       {{"Popup", 0, MF_POPUP, {{"Run Benivo", 32781, MF_STRING, {}}, {"", 0, MF_SEPARATOR, {}}, {"Exit", 32782, MF_STRING, {}}}}});
  HMENU bar = LoadMenu("QUORVANE", 140);
  ASSERT_TRUE(IsMenu(bar));
  // The bar holds a single entry, "Popup". Its submenu is what gets tracked, and the separator
  // counts as one of its three items.
  HMENU popup = GetSubMenu(bar, 0);
  ASSERT_EQ(GetMenuItemCount(popup), 3);
  EXPECT_EQ(GetMenuItemID(popup, 2), 32782u);
  // The false means that 32781 is a command and not a position.
  EXPECT_EQ(GetMenuItem(popup, 32781, false)->text, "Run Benivo");

  Ui().menuAnswer = [](const MenuTrackRequest& r) { return r.items[2].id; };
  // With TPM_RETURNCMD the chosen command is the return value, here "Exit" at index 2.
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD | TPM_RIGHTBUTTON, 5, 6, tray), 32782u);
  EXPECT_EQ(Ui().menus.back().pt, (POINT{5, 6}));
  EXPECT_EQ(Trace({WM_INITMENUPOPUP}).size(), 1u);

  // Without that flag the result only says that tracking worked. The command itself is posted to
  // the owner as WM_COMMAND and has to be fetched from the queue.
  EXPECT_EQ(TrackPopupMenu(popup, 0, 0, 0, tray), 1u);
  MSG m;
  ASSERT_TRUE(PeekMessage(m, tray, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(m.wParam, 32782u);

  Ui().menuAnswer = nullptr;  // dismissed
  // Zero stands for no choice, so a command with the number 0 could not be told from a dismissed
  // menu.
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 0, 0, tray), 0u);
  // Destroying the bar takes its submenu with it, so the popup handle obtained earlier is no
  // longer valid.
  EXPECT_TRUE(DestroyMenu(bar));
  EXPECT_FALSE(IsMenu(popup));
  EXPECT_TRUE(IsNull(LoadMenu("quorvane", 999)));
}

TEST_F(UiTest, TrayIconsAreAddedOnceAndChangedOnlyWhilePresent) {
  HWND hidden = Create(WS_POPUP);
  NOTIFYICONDATA data;
  data.hWnd = hidden;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = WM_USER;
  data.hIcon = IconRef{"quorvane", 109};
  data.szTip = "Benivo";
  // Changing an icon that was never added fails and does not add it.
  EXPECT_FALSE(Shell_NotifyIcon(NIM_MODIFY, data));
  EXPECT_TRUE(Shell_NotifyIcon(NIM_ADD, data));
  EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, data));
  data.szTip = "Benivo - 1 missed notification";
  EXPECT_TRUE(Shell_NotifyIcon(NIM_MODIFY, data));
  // An icon is identified by its window and its number, and the number was left at 0 here. A
  // second icon for the same window would need another one.
  EXPECT_EQ(Ui().trayIcons.at({hidden, 0}).szTip, "Benivo - 1 missed notification");
  EXPECT_TRUE(Shell_NotifyIcon(NIM_DELETE, data));
  EXPECT_TRUE(Ui().trayIcons.empty());
  // Five calls were made. The early change and the second add were refused before reaching the
  // desktop service, which leaves add, change and delete.
  EXPECT_EQ(Ui().trayCalls.size(), 3u);
}

TEST_F(UiTest, TheClipboardMustBeOpenToBeWritten) {
  HWND h = Create();
  // Refused because nobody has opened the clipboard.
  EXPECT_FALSE(SetClipboardData(CF_TEXT, "lost"));
  ASSERT_TRUE(OpenClipboard(h));
  EXPECT_TRUE(EmptyClipboard());
  EXPECT_TRUE(SetClipboardData(CF_TEXT, "selected text"));
  EXPECT_TRUE(CloseClipboard());
  EXPECT_EQ(Ui().clipboard.at(CF_TEXT), "selected text");
  OpenClipboard(NullWindow);
  EXPECT_EQ(GetClipboardData(CF_TEXT), "selected text");
  // Text is stored only in the format it was given in. Nothing converts CF_TEXT to CF_UNICODETEXT
  // on reading.
  EXPECT_FALSE(GetClipboardData(CF_UNICODETEXT).has_value());
  CloseClipboard();
}

TEST_F(UiTest, FileDialogsGetTheFilterPairsAndTheNameWithoutItsPadding) {
  OPENFILENAME ofn;
  // The length is needed because the zeros inside separate the parts, and a plain literal would
  // end at the first. The 51 bytes are the 50 written out plus the literal's own terminator.
  ofn.lpstrFilter = std::string("Database Files (*.bds)\0*.bds\0All Files (*.*)\0*.*\0\0", 51);
  // A buffer padded with blanks, as callers pass it: 10 + 245 + 2 = 257 characters, the size given
  // in nMaxFile. The dialog must be offered just "backup.bds".
  ofn.lpstrFile = "backup.bds" + std::string(245, ' ') + std::string(2, '\0');
  ofn.nMaxFile = 257;
  Ui().fileAnswer = [](const FileDialogRequest&) { return std::optional<std::string>("/home/u/backup.bds"); };
  ASSERT_TRUE(GetSaveFileName(ofn));
  EXPECT_EQ(ofn.lpstrFile, "/home/u/backup.bds");
  const auto& request = Ui().fileDialogs.back();
  EXPECT_TRUE(request.save);
  EXPECT_EQ(request.initialName, "backup.bds");
  ASSERT_EQ(request.filters.size(), 2u);
  EXPECT_EQ(request.filters[1], (std::pair<std::string, std::string>{"All Files (*.*)", "*.*"}));

  // 300 characters cannot fit into 257, so the call fails even though the user did choose a file.
  Ui().fileAnswer = [](const FileDialogRequest&) { return std::optional<std::string>(std::string(300, 'x')); };
  EXPECT_FALSE(GetOpenFileName(ofn));  // does not fit the buffer
  Ui().fileAnswer = nullptr;
  EXPECT_FALSE(GetOpenFileName(ofn));  // cancelled
}

TEST_F(UiTest, TheFolderBrowserCallbackSelectsTheInitialFolder) {
  HWND shell = Create();
  BROWSEINFO info;
  info.hwndOwner = shell;
  info.lpszTitle = "Choose the backup folder";
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  std::string initial = "/srv/backups";
  // The browser calls this once it is ready, and the callback answers with a message to the
  // browser's window. The 1 marks the last argument as a path, not an item list. It is a bare
  // pointer, so the string must live until the browser returns.
  info.lpfn = [&](HWND browser, UINT msg, LPARAM, LPARAM) {
    if (msg == BFFM_INITIALIZED)
      SendMessage(browser, BFFM_SETSELECTIONA, 1, reinterpret_cast<LPARAM>(initial.c_str()));
    return 0;
  };
  // Hands back whatever folder was preselected, so the result below proves that the callback's
  // message arrived.
  Ui().folderAnswer = [](const FolderDialogRequest& r) { return std::optional<std::string>(r.initialFolder); };
  EXPECT_EQ(SHBrowseForFolder(info), "/srv/backups");
  EXPECT_EQ(Ui().folderDialogs.back().title, "Choose the backup folder");
  Ui().folderAnswer = nullptr;
  EXPECT_FALSE(SHBrowseForFolder(info).has_value());
}

TEST(Bitmap, TheSizeComesFromTheHeaderAndOtherFilesAreRefused) {
  TempFolder folder;
  auto write = [&](const std::string& name, const std::string& bytes) {
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before its name is returned.
    std::ofstream(folder.File(name), std::ios::binary) << bytes;
    return folder.File(name);
  };
  // The low byte comes first, as bitmap headers need it: le(70, 4) gives the bytes 46 00 00 00 in
  // hex.
  auto le = [](std::uint32_t v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += char((v >> (8 * i)) & 0xFF);
    return s;
  };
  // Only the 54 header bytes are written, with no pixels after them, so the size has to come from
  // the header alone. The height of -19 marks rows stored from the top down and must be reported
  // as 19.
  std::string bmp = "BM" + le(70, 4) + le(0, 4) + le(54, 4) + le(40, 4) + le(57, 4) +
                    le(std::uint32_t(-19), 4) + le(1, 2) + le(24, 2) + std::string(24, '\0');
  HBITMAP h = LoadBitmapFile(write("splash.bmp", bmp));
  BITMAP info;
  ASSERT_TRUE(GetObject(h, info));
  EXPECT_EQ(info.bmWidth, 57);
  EXPECT_EQ(info.bmHeight, 19);
  EXPECT_EQ(info.bmBitsPixel, 24);
  EXPECT_TRUE(DeleteObject(h));
  // A deleted handle is no longer accepted.
  EXPECT_FALSE(GetObject(h, info));
  EXPECT_EQ(LoadBitmapFile(write("text.bmp", "not a bitmap at all, not at all")), NullBitmap);
  EXPECT_EQ(LoadBitmapFile(folder.File("missing.bmp")), NullBitmap);
}

// The pixels a canvas draws, top row first: a bottom-up 24-bit file (rows padded to four bytes),
// a top-down 32-bit one and an 8-bit one with its colour table; a compressed one is refused.
TEST(Bitmap, PixelsComeTopRowFirstInTheCanvasColourForm) {
  TempFolder folder;
  auto le = [](std::uint32_t v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += char((v >> (8 * i)) & 0xFF);
    return s;
  };
  // A header for a 2 x 2 picture of `depth` bits, `colours` table entries, `compression`.
  auto file = [&](int height, int depth, std::uint32_t colours, std::uint32_t compression, const std::string& rest) {
    // The pixels begin after 54 header bytes and 4 bytes for each table entry, so at 62 with two
    // colours.
    const std::uint32_t offset = 54 + colours * 4;
    return "BM" + le(offset + std::uint32_t(rest.size()), 4) + le(0, 4) + le(offset, 4) + le(40, 4) + le(2, 4) +
           le(std::uint32_t(height), 4) + le(1, 2) + le(std::uint32_t(depth), 2) + le(compression, 4) +
           std::string(12, '\0') + le(colours, 4) + le(0, 4) + rest;
  };
  // File rows hold blue, green, red; the canvas form is 0x00BBGGRR.
  const std::string bottomUp = std::string("\x00\x00\xff" "\x00\xff\x00" "\0\0", 8) +  // bottom: red, green
                               std::string("\xff\x00\x00" "\xff\xff\xff" "\0\0", 8);  // top: blue, white
  // Four bytes to a pixel, so no padding. The bytes 10 20 30 are blue, green and red, which gives
  // 0x102030.
  const std::string topDown = std::string("\x10\x20\x30\x00" "\x40\x50\x60\x00" "\x00\x00\x00\x00" "\x01\x02\x03\x00", 16);
  // The first entry is stored as 33 22 11 00, so it becomes 0x332211. The bottom row holds indexes
  // 1 and 0, the top row 0 and 1, each with two bytes of padding.
  const std::string indexed = le(0x00112233, 4) + le(0x00445566, 4) + std::string("\x01\x00\0\0" "\x00\x01\0\0", 8);
  struct Case {
    const char* name;
    std::string bytes;
    bool read;
    std::vector<std::uint32_t> pixels;
  } cases[] = {
      {"24 bits, bottom up", file(2, 24, 0, 0, bottomUp), true, {0xFF0000, 0xFFFFFF, 0x0000FF, 0x00FF00}},
      {"32 bits, top down", file(-2, 32, 0, 0, topDown), true, {0x102030, 0x405060, 0x000000, 0x010203}},
      {"8 bits with colours", file(2, 8, 2, 0, indexed), true, {0x332211, 0x665544, 0x665544, 0x332211}},
      {"compressed", file(2, 8, 2, 1, indexed), false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(folder.File("p.bmp"), std::ios::binary | std::ios::trunc) << c.bytes;
    const HBITMAP h = LoadBitmapFile(folder.File("p.bmp"));
    // The compressed file must load as well, since its header is sound. Only asking for its pixels
    // fails, and that leaves the list empty.
    ASSERT_NE(h, NullBitmap);
    std::vector<std::uint32_t> pixels;
    EXPECT_EQ(BitmapPixels(h, pixels), c.read);
    EXPECT_EQ(pixels, c.pixels);
    DeleteObject(h);
  }
}

}  // namespace
}  // namespace win::test
