// GTK menus from the window layer's menus: the items of a pop-up or a window's bar as GTK
// menu items (mnemonics, grey, checked and radio marks, bold text, submenus), styled by a
// flat menu's look when it has one. Used by the pop-up tracker and by the menu bars of the
// mirrored windows.
#pragma once

#include <functional>
#include <vector>

#include "win/menu.h"
#include "win/ui.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkCssProvider GtkCssProvider;

namespace gtk {

// "&File\tCtrl+F" → "_File": the mnemonic marker GTK uses, the shortcut text dropped.
std::string MnemonicLabel(const std::string& text);

// The flat look as a style sheet (a new reference), or null for none.
GtkCssProvider* MenuLookCss(const win::MenuLook* look);

// Appends `items` to `shell` (a GtkMenu or GtkMenuBar), submenus read from the layer;
// choosing an item calls `choose` with its command. `choose` must outlive the widgets.
void FillMenuShell(GtkWidget* shell, const std::vector<win::MenuItem>& items, GtkCssProvider* css,
                   const std::function<void(win::UINT)>* choose);

// The items of a layer menu as they are now.
std::vector<win::MenuItem> MenuItemsOf(win::HMENU menu);

}  // namespace gtk
