// Menu handles and their items, menu templates registered as module resources, and popup
// tracking through the desktop's menu service.
#include "win/menu.h"

#include "state.h"
#include "win/queue.h"
#include "win/ui.h"
#include "win/window.h"

namespace win {
using namespace detail;

namespace {

using Lock = std::unique_lock<std::mutex>;

MenuData* FindMenu(HMENU menu) {
  auto it = S().menus.find(HandleValue(menu));
  return it == S().menus.end() ? nullptr : &it->second;
}

HMENU NewMenu(bool popup) {
  auto& s = S();
  HMENU h{s.nextMenu++};
  s.menus[HandleValue(h)].popup = popup;
  return h;
}

// Index of an item by position or by command (searching pop-ups too); -1 when absent.
MenuData* Locate(HMENU menu, UINT item, bool byPosition, int& index) {
  MenuData* m = FindMenu(menu);
  if (!m) return nullptr;
  if (byPosition) {
    index = item < m->items.size() ? int(item) : -1;
    return index < 0 ? nullptr : m;
  }
  for (std::size_t i = 0; i < m->items.size(); ++i) {
    const auto& it = m->items[i];
    if (!(it.flags & MF_POPUP) && it.id == item) {
      index = int(i);
      return m;
    }
    if (it.flags & MF_POPUP) {
      if (MenuData* sub = Locate(it.submenu, item, false, index)) return sub;
    }
  }
  return nullptr;
}

MenuItem MakeItem(UINT flags, std::uintptr_t idOrSubmenu, std::string_view text) {
  MenuItem item;
  item.flags = flags & ~MF_BYPOSITION;
  item.text = std::string(text);
  if (flags & MF_POPUP) {
    item.submenu = HMENU{std::uint32_t(idOrSubmenu)};
  } else {
    item.id = UINT(idOrSubmenu);
  }
  return item;
}

void DestroyTree(HMENU menu) {
  MenuData* m = FindMenu(menu);
  if (!m) return;
  std::vector<HMENU> subs;
  for (const auto& item : m->items)
    if (item.flags & MF_POPUP) subs.push_back(item.submenu);
  S().menus.erase(HandleValue(menu));
  for (HMENU sub : subs) DestroyTree(sub);
}

void Build(HMENU target, const std::vector<MenuTemplateItem>& items) {
  for (const auto& t : items) {
    if (!t.children.empty() || (t.flags & MF_POPUP)) {
      HMENU sub = NewMenu(true);
      Build(sub, t.children);
      FindMenu(target)->items.push_back(MakeItem(t.flags | MF_POPUP, HandleValue(sub), t.text));
    } else {
      FindMenu(target)->items.push_back(MakeItem(t.flags, t.id, t.text));
    }
  }
}

// Runs fn(menu data, index) on an item under the lock; `failure` when there is no such item.
template <typename R, typename Fn>
R WithItem(HMENU menu, UINT item, bool byPosition, R failure, Fn&& fn) {
  Lock lk(Mutex());
  int index = -1;
  MenuData* m = Locate(menu, item, byPosition, index);
  if (!m) return failure;
  return fn(*m, std::size_t(index));
}

}  // namespace

HMENU CreateMenu() {
  Lock lk(Mutex());
  return NewMenu(false);
}

HMENU CreatePopupMenu() {
  Lock lk(Mutex());
  return NewMenu(true);
}

bool IsMenu(HMENU menu) {
  Lock lk(Mutex());
  return FindMenu(menu) != nullptr;
}

bool DestroyMenu(HMENU menu) {
  Lock lk(Mutex());
  if (!FindMenu(menu)) return false;
  DestroyTree(menu);
  return true;
}

bool AppendMenu(HMENU menu, UINT flags, std::uintptr_t idOrSubmenu, std::string_view text) {
  Lock lk(Mutex());
  MenuData* m = FindMenu(menu);
  if (!m) return false;
  if ((flags & MF_POPUP) && !FindMenu(HMENU{std::uint32_t(idOrSubmenu)})) return false;
  m->items.push_back(MakeItem(flags, idOrSubmenu, text));
  return true;
}

bool InsertMenu(HMENU menu, UINT position, UINT flags, std::uintptr_t idOrSubmenu,
                std::string_view text) {
  Lock lk(Mutex());
  MenuData* m = FindMenu(menu);
  if (!m) return false;
  std::size_t at = m->items.size();
  if (flags & MF_BYPOSITION) {
    at = std::min<std::size_t>(position, m->items.size());
  } else {
    int index = -1;
    MenuData* holder = Locate(menu, position, false, index);
    if (holder) {
      m = holder;
      at = std::size_t(index);
    }
  }
  m->items.insert(m->items.begin() + std::ptrdiff_t(at), MakeItem(flags, idOrSubmenu, text));
  return true;
}

bool RemoveMenu(HMENU menu, UINT position, UINT flags) {
  return WithItem(menu, position, flags & MF_BYPOSITION, false, [](MenuData& m, std::size_t i) {
    m.items.erase(m.items.begin() + std::ptrdiff_t(i));
    return true;
  });
}

bool DeleteMenu(HMENU menu, UINT position, UINT flags) {
  return WithItem(menu, position, flags & MF_BYPOSITION, false, [](MenuData& m, std::size_t i) {
    MenuItem item = m.items[i];
    m.items.erase(m.items.begin() + std::ptrdiff_t(i));
    if (item.flags & MF_POPUP) DestroyTree(item.submenu);
    return true;
  });
}

int GetMenuItemCount(HMENU menu) {
  Lock lk(Mutex());
  MenuData* m = FindMenu(menu);
  return m ? int(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  if (position < 0) return 0xFFFFFFFFu;
  return WithItem(menu, UINT(position), true, 0xFFFFFFFFu, [](MenuData& m, std::size_t i) {
    return (m.items[i].flags & MF_POPUP) ? 0xFFFFFFFFu : m.items[i].id;
  });
}

HMENU GetSubMenu(HMENU menu, int position) {
  if (position < 0) return NullMenu;
  return WithItem(menu, UINT(position), true, NullMenu, [](MenuData& m, std::size_t i) {
    return (m.items[i].flags & MF_POPUP) ? m.items[i].submenu : NullMenu;
  });
}

std::optional<MenuItem> GetMenuItem(HMENU menu, UINT item, bool byPosition) {
  return WithItem(menu, item, byPosition, std::optional<MenuItem>{},
                  [](MenuData& m, std::size_t i) { return std::optional<MenuItem>(m.items[i]); });
}

bool SetMenuItemData(HMENU menu, UINT item, bool byPosition, std::uintptr_t data) {
  return WithItem(menu, item, byPosition, false, [&](MenuData& m, std::size_t i) {
    m.items[i].data = data;
    return true;
  });
}

UINT CheckMenuItem(HMENU menu, UINT item, UINT flags) {
  return WithItem(menu, item, flags & MF_BYPOSITION, 0xFFFFFFFFu, [&](MenuData& m, std::size_t i) {
    UINT& f = m.items[i].flags;
    UINT old = f & MF_CHECKED;
    f = (f & ~MF_CHECKED) | (flags & MF_CHECKED);
    return old;
  });
}

bool EnableMenuItem(HMENU menu, UINT item, UINT flags) {
  return WithItem(menu, item, flags & MF_BYPOSITION, false, [&](MenuData& m, std::size_t i) {
    UINT& f = m.items[i].flags;
    f = (f & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return true;
  });
}

bool SetMenuLook(HMENU menu, const MenuLook& look) {
  Lock lk(Mutex());
  MenuData* m = FindMenu(menu);
  if (!m) return false;
  m->look = std::make_shared<const MenuLook>(look);
  return true;
}

bool GetMenuLook(HMENU menu, MenuLook& out) {
  Lock lk(Mutex());
  MenuData* m = FindMenu(menu);
  if (!m || !m->look) return false;
  out = *m->look;
  return true;
}

void RegisterMenuResource(std::string_view module, int resourceId,
                          std::vector<MenuTemplateItem> items) {
  Lock lk(Mutex());
  S().menuResources[{Lower(module), resourceId}] = std::move(items);
}

HMENU LoadMenu(std::string_view module, int resourceId) {
  Lock lk(Mutex());
  auto it = S().menuResources.find({Lower(module), resourceId});
  if (it == S().menuResources.end()) return SetLastError(ERROR_FILE_NOT_FOUND), NullMenu;
  HMENU bar = NewMenu(false);
  Build(bar, it->second);
  return bar;
}

namespace {

UINT Track(HMENU menu, UINT flags, int x, int y, HWND owner, const MenuLook* look) {
  MenuTrackRequest request;
  if (look) request.look = *look;
  {
    Lock lk(Mutex());
    MenuData* m = FindMenu(menu);
    if (!m || !Find(owner)) return SetLastError(ERROR_INVALID_PARAMETER), 0;
    request.items = m->items;
  }
  request.menu = menu;
  request.flags = flags;
  request.pt = POINT{x, y};
  request.owner = owner;
  if (!(flags & TPM_NONOTIFY)) SendMessage(owner, WM_INITMENUPOPUP, WPARAM(HandleValue(menu)), 0);
  UINT chosen = Desktop::Current().Services().Menus().Track(request);
  if (flags & TPM_RETURNCMD) return chosen;
  if (chosen != 0) PostMessage(owner, WM_COMMAND, chosen, 0);
  return chosen != 0 ? 1 : 0;
}

}  // namespace

UINT TrackPopupMenu(HMENU menu, UINT flags, int x, int y, HWND owner) {
  return Track(menu, flags, x, y, owner, nullptr);
}

UINT TrackPopupMenu(HMENU menu, UINT flags, int x, int y, HWND owner, const MenuLook& look) {
  return Track(menu, flags, x, y, owner, &look);
}

}  // namespace win
