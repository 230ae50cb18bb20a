// Menus as data: bars and pop-ups built item by item or loaded from a menu template that a
// module registered under its resource number, attached to windows, and tracked as pop-ups.
// Tracking is what a desktop does for real; it goes to the back end's menu service, which
// answers the chosen command (in process: the answer a test scripted).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

namespace win {

struct MenuLook;

constexpr UINT MF_STRING = 0x0000, MF_BYCOMMAND = 0x0000, MF_GRAYED = 0x0001,
               MF_DISABLED = 0x0002, MF_CHECKED = 0x0008, MF_POPUP = 0x0010,
               MF_OWNERDRAW = 0x0100, MF_BYPOSITION = 0x0400, MF_SEPARATOR = 0x0800;
constexpr UINT TPM_LEFTALIGN = 0x0000, TPM_RIGHTBUTTON = 0x0002, TPM_RIGHTALIGN = 0x0008,
               TPM_NONOTIFY = 0x0080, TPM_RETURNCMD = 0x0100;

struct MenuItem {
  UINT flags = MF_STRING;
  UINT id = 0;
  std::string text;
  HMENU submenu = NullMenu;
  std::uintptr_t data = 0;
};

// A template item: a pop-up when children is not empty.
struct MenuTemplateItem {
  std::string text;
  UINT id = 0;
  UINT flags = MF_STRING;
  std::vector<MenuTemplateItem> children;
};

HMENU CreateMenu();
HMENU CreatePopupMenu();
bool IsMenu(HMENU menu);
bool DestroyMenu(HMENU menu);  // with its pop-ups
// For MF_POPUP, idOrSubmenu is the pop-up's handle value.
bool AppendMenu(HMENU menu, UINT flags, std::uintptr_t idOrSubmenu, std::string_view text = {});
bool InsertMenu(HMENU menu, UINT position, UINT flags, std::uintptr_t idOrSubmenu,
                std::string_view text = {});
bool DeleteMenu(HMENU menu, UINT position, UINT flags);  // destroys a pop-up it removes
bool RemoveMenu(HMENU menu, UINT position, UINT flags);  // keeps the pop-up alive
int GetMenuItemCount(HMENU menu);                        // -1 for an invalid menu
UINT GetMenuItemID(HMENU menu, int position);            // 0xFFFFFFFF for a pop-up
HMENU GetSubMenu(HMENU menu, int position);
std::optional<MenuItem> GetMenuItem(HMENU menu, UINT item, bool byPosition);
bool SetMenuItemData(HMENU menu, UINT item, bool byPosition, std::uintptr_t data);
UINT CheckMenuItem(HMENU menu, UINT item, UINT flags);
bool EnableMenuItem(HMENU menu, UINT item, UINT flags);

// A look kept with a menu, which the desktop uses when it shows the menu as a window's bar.
bool SetMenuLook(HMENU menu, const MenuLook& look);
// False (and `out` unchanged) for a menu without a look of its own.
bool GetMenuLook(HMENU menu, MenuLook& out);

// Menu resources: a module (by name, such as the host program's) registers its templates.
void RegisterMenuResource(std::string_view module, int resourceId,
                          std::vector<MenuTemplateItem> items);
// A new menu bar built from the template, or NullMenu (last error ERROR_FILE_NOT_FOUND).
HMENU LoadMenu(std::string_view module, int resourceId);

// Sends WM_INITMENUPOPUP to the owner, asks the menu service, and with TPM_RETURNCMD answers
// the chosen command (0 for none); without it posts WM_COMMAND to the owner and answers
// whether something was chosen.
UINT TrackPopupMenu(HMENU menu, UINT flags, int x, int y, HWND owner);
// The same for a menu styled by its caller (ui.h's MenuLook).
UINT TrackPopupMenu(HMENU menu, UINT flags, int x, int y, HWND owner, const MenuLook& look);

}  // namespace win
