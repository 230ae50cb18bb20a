// GTK menus from the window layer's menus (menu_widgets.h).
#include "menu_widgets.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <string>

namespace gtk {
namespace {

std::string CssColour(std::uint32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  return buf;
}

void Style(GtkWidget* w, GtkCssProvider* css) {
  if (css) gtk_style_context_add_provider(gtk_widget_get_style_context(w), GTK_STYLE_PROVIDER(css),
                                          GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace

std::string MnemonicLabel(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size() && text[i] != '\t'; ++i) {
    char c = text[i];
    if (c == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') {
        out += '&';
        ++i;
      } else {
        out += '_';
      }
    } else if (c == '_') {
      out += "__";
    } else {
      out += c;
    }
  }
  return out;
}

GtkCssProvider* MenuLookCss(const win::MenuLook* look) {
  if (!look) return nullptr;
  const win::MenuLook& l = *look;
  const std::string border = CssColour(l.colors[0]), back = CssColour(l.colors[1]),
                    text = CssColour(l.colors[2]), gray = CssColour(l.colors[3]),
                    hiText = CssColour(l.colors[4]), hiFill = CssColour(l.colors[5]),
                    hiFrame = CssColour(l.colors[6]);
  // One-pixel border, framed highlight, the caller's font; bar and pop-up alike.
  const std::string sheet =
      "menu, .menu, menubar { background: " + back + "; font-family: \"" + l.face +
      "\", sans-serif; font-size: " + std::to_string(l.points) + "pt; }\n"
      // A pop-up's own flat frame, whatever the menu's colours: a black outline and two magenta
      // rings inside it (the inset shadow starts under the border; the items start inside the
      // padding).
      "menu, .menu { border: 1px solid #000000; box-shadow: inset 0 0 0 3px #ff00ff; padding: 3px; }\n"
      "menubar { border: 0; padding: 0; min-height: 0; box-shadow: none; }\n"
      "menuitem { color: " + text + "; background: " + back + "; border: 1px solid " + back +
      "; padding: 3px 15px 3px 15px; min-height: 0; }\n"
      "menubar > menuitem { padding: 2px 6px 2px 6px; }\n"
      // A bar item whose menu is open is a tab joined to it; an inactive window's bar shows
      // its captions alone, grey.
      "menubar > menuitem:hover { border-bottom-color: " + hiFill + "; }\n"
      "menubar > menuitem:backdrop, menubar > menuitem:backdrop label { color: " + gray +
      "; background: " + back + "; border-color: " + back + "; }\n"
      "menuitem:hover { color: " + hiText + "; background: " + hiFill + "; border: 1px solid " +
      hiFrame + "; }\n"
      "menuitem:disabled, menuitem:disabled label { color: " + gray + "; }\n"
      // Disabled without grayed: not selectable, but drawn as a normal item.
      "menuitem.quorvane-disabled:disabled, menuitem.quorvane-disabled:disabled label { color: " + text +
      "; }\n"
      "menuitem check, menuitem radio { color: inherit; }\n"
      "menu separator { background: " + border + "; min-height: 1px; margin: 2px 5px; }\n";
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, sheet.c_str(), -1, nullptr);
  return css;
}

std::vector<win::MenuItem> MenuItemsOf(win::HMENU menu) {
  std::vector<win::MenuItem> items;
  const int n = win::GetMenuItemCount(menu);
  for (int i = 0; i < n; ++i)
    if (auto item = win::GetMenuItem(menu, static_cast<win::UINT>(i), true)) items.push_back(*item);
  return items;
}

void FillMenuShell(GtkWidget* shell, const std::vector<win::MenuItem>& items, GtkCssProvider* css,
                   const std::function<void(win::UINT)>* choose) {
  Style(shell, css);
  for (const win::MenuItem& item : items) {
    GtkWidget* entry;
    if (item.flags & win::MF_SEPARATOR) {
      entry = gtk_separator_menu_item_new();
    } else if (item.flags & win::MF_CHECKED) {
      entry = gtk_check_menu_item_new_with_mnemonic(MnemonicLabel(item.text).c_str());
      gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(entry), TRUE);
      if (item.flags & win::MF_RADIO_MARK) gtk_check_menu_item_set_draw_as_radio(GTK_CHECK_MENU_ITEM(entry), TRUE);
    } else {
      entry = gtk_menu_item_new_with_mnemonic(MnemonicLabel(item.text).c_str());
    }
    Style(entry, css);
    if (GtkWidget* label = gtk_bin_get_child(GTK_BIN(entry)); label && GTK_IS_LABEL(label)) {
      Style(label, css);
      if (item.flags & win::MF_BOLD_TEXT) {
        PangoAttrList* attrs = pango_attr_list_new();
        pango_attr_list_insert(attrs, pango_attr_weight_new(PANGO_WEIGHT_BOLD));
        gtk_label_set_attributes(GTK_LABEL(label), attrs);
        pango_attr_list_unref(attrs);
      }
    }
    if (item.flags & (win::MF_GRAYED | win::MF_DISABLED)) gtk_widget_set_sensitive(entry, FALSE);
    if ((item.flags & win::MF_DISABLED) && !(item.flags & win::MF_GRAYED))
      gtk_style_context_add_class(gtk_widget_get_style_context(entry), "quorvane-disabled");
    if ((item.flags & win::MF_POPUP) && item.submenu != win::NullMenu) {
      GtkWidget* sub = gtk_menu_new();
      FillMenuShell(sub, MenuItemsOf(item.submenu), css, choose);
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(entry), sub);
    } else if (!(item.flags & win::MF_SEPARATOR) && choose) {
      g_object_set_data(G_OBJECT(entry), "quorvane-command", GUINT_TO_POINTER(item.id));
      g_signal_connect(entry, "activate", G_CALLBACK(+[](GtkMenuItem* self, gpointer d) {
        (*static_cast<const std::function<void(win::UINT)>*>(d))(
            GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(self), "quorvane-command")));
      }), const_cast<std::function<void(win::UINT)>*>(choose));
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(shell), entry);
  }
  // A bar item without a pop-up (a command of its own) is chosen by a click: the bar would
  // take a quick press and release for the start of a drag and only select it.
  if (GTK_IS_MENU_BAR(shell) && choose) {
    g_signal_connect(shell, "button-release-event", G_CALLBACK(+[](GtkWidget* bar, GdkEventButton*, gpointer d) -> gboolean {
      GtkWidget* item = gtk_menu_shell_get_selected_item(GTK_MENU_SHELL(bar));
      if (!item || gtk_menu_item_get_submenu(GTK_MENU_ITEM(item)) || !gtk_widget_is_sensitive(item)) return FALSE;
      const win::UINT id = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(item), "quorvane-command"));
      if (id == 0) return FALSE;
      gtk_menu_shell_deactivate(GTK_MENU_SHELL(bar));
      (*static_cast<const std::function<void(win::UINT)>*>(d))(id);
      return TRUE;
    }), const_cast<std::function<void(win::UINT)>*>(choose));
  }
  gtk_widget_show_all(shell);
}

}  // namespace gtk
