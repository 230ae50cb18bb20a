// The flat menu engine (MenuEngine.h).
#include "qvapui/MenuEngine.h"

#include <algorithm>
#include <mutex>

#include "win/desktop.h"
#include "win/menu.h"
#include "win/ui.h"
#include "win/window.h"

namespace qvapui {
namespace {

constexpr int kColorMenuText = 7, kColorMenuHighlight = 29;

std::mutex& MeasurerMutex() {
  static std::mutex m;
  return m;
}
TextMeasurer& Measurer() {
  static TextMeasurer m;
  return m;
}

// Code points, not bytes: an accented letter is one character wide.
int Characters(std::string_view text) {
  int n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

std::string Cut(std::string_view text) {
  if (text.size() <= kMenuTextLimit) return std::string(text);
  std::size_t n = kMenuTextLimit;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;  // whole characters
  return std::string(text.substr(0, n));
}

}  // namespace

MenuStyle::MenuStyle()
    : colors{win::GetSysColor(win::COLOR_BTNSHADOW), win::GetSysColor(win::COLOR_MENU),
             win::GetSysColor(kColorMenuText),       win::GetSysColor(win::COLOR_GRAYTEXT),
             win::GetSysColor(win::COLOR_HIGHLIGHTTEXT), win::GetSysColor(kColorMenuHighlight),
             win::GetSysColor(win::COLOR_HIGHLIGHT)} {}

win::MenuLook MenuStyle::Look() const {
  win::MenuLook look;
  std::copy(std::begin(colors), std::end(colors), look.colors);
  look.face = face;
  look.points = points;
  return look;
}

void SetTextMeasurer(TextMeasurer measurer) {
  std::lock_guard lk(MeasurerMutex());
  Measurer() = std::move(measurer);
}

TextExtent MeasureMenuText(const MenuStyle& style, std::string_view text, bool bold) {
  {
    std::lock_guard lk(MeasurerMutex());
    if (Measurer()) return Measurer()(style, text, bold);
  }
  // Average metrics of an 8-point face at 96 dots per inch, scaled by the style's size.
  const int perChar = (bold ? 6 : 5) * style.points / 8;
  return TextExtent{Characters(text) * std::max(perChar, 1), (13 * style.points + 4) / 8};
}

MenuEngine::MenuEngine(std::shared_ptr<MenuStyle> style)
    : style_(style ? std::move(style) : std::make_shared<MenuStyle>()),
      menu_(win::CreatePopupMenu()) {}

MenuEngine::~MenuEngine() {
  DetachFromWindow();
  ReleaseMenu();
}

void MenuEngine::ReleaseMenu() {
  if (win::IsNull(menu_)) return;
  // Submenus belong to their own engines: take them out before the menu goes.
  for (int i = win::GetMenuItemCount(menu_) - 1; i >= 0; --i)
    if (!win::IsNull(win::GetSubMenu(menu_, i))) win::RemoveMenu(menu_, static_cast<win::UINT>(i), win::MF_BYPOSITION);
  win::DestroyMenu(menu_);
  menu_ = win::NullMenu;
}

void MenuEngine::ShareStyle(std::shared_ptr<MenuStyle> style) {
  style_ = std::move(style);
  for (MenuItemRecord& r : items_)
    if (r.submenu) r.submenu->ShareStyle(style_);
}

bool MenuEngine::Insert(win::UINT flags, std::string_view text, win::UINT id,
                        std::shared_ptr<MenuEngine> submenu) {
  MenuItemRecord record;
  if (text.empty() || (flags & kMenuSeparator)) {
    flags |= kMenuSeparator;
    height_ += 5;
  } else {
    // The full text is measured; what is stored and shown is cut.
    TextExtent e = MeasureMenuText(*style_, text, (flags & kMenuBold) != 0);
    width_ = std::max(width_, e.width);
    height_ += e.height + 4;
  }
  record.text = Cut(text);
  record.flags = flags;
  record.id = submenu ? 0 : id;
  if (submenu) {
    submenu->parent_ = this;
    submenu->ShareStyle(style_);
  }
  const std::uintptr_t target = submenu ? win::HandleValue(submenu->menu_) : id;
  record.submenu = std::move(submenu);
  items_.push_back(std::move(record));
  // Items are appended by position; the flags the window layer does not know pass through.
  return win::AppendMenu(menu_, flags | win::MF_BYPOSITION, target, items_.back().text);
}

bool MenuEngine::Append(win::UINT flags, std::string_view text, win::UINT id) {
  return Insert(flags & ~kMenuPopup, text, id, nullptr);
}

bool MenuEngine::AppendPopup(win::UINT flags, std::string_view text,
                             std::shared_ptr<MenuEngine> submenu) {
  if (!submenu || submenu.get() == this) return false;
  return Insert(flags | kMenuPopup, text, 0, std::move(submenu));
}

void MenuEngine::Reset() {
  Clear();
  menu_ = win::CreatePopupMenu();
}

void MenuEngine::ResetKeepingOwner() {
  const win::HWND owner = owner_;
  Reset();
  owner_ = owner;
}

void MenuEngine::Clear() {
  DetachFromWindow();
  ReleaseMenu();
  items_.clear();
  width_ = height_ = 0;
}

bool MenuEngine::LoadTemplate(std::string_view module, std::uint32_t resourceId) {
  win::HMENU loaded = win::LoadMenu(module, static_cast<int>(resourceId & 0xFFFF));
  if (win::IsNull(loaded)) return false;
  // The template's items take the place of the earlier ones: items left in the list would be
  // counted and measured though no menu shows them.
  Reset();
  ReleaseMenu();
  menu_ = win::CreateMenu();
  // Walks the loaded tree into engines; the layer's template has already resolved the
  // levels that the end-of-level flag marks.
  struct Walk {
    static void Into(MenuEngine& engine, win::HMENU from) {
      const int n = win::GetMenuItemCount(from);
      for (int i = 0; i < n; ++i) {
        auto item = win::GetMenuItem(from, static_cast<win::UINT>(i), true);
        if (!item) continue;
        const win::UINT flags = item->flags & ~(kMenuEndOfLevel | win::MF_BYPOSITION);
        if (!win::IsNull(item->submenu)) {
          auto sub = std::make_shared<MenuEngine>(engine.style_);
          Into(*sub, item->submenu);
          engine.AppendPopup(flags, item->text, sub);
        } else {
          engine.Append(flags, item->text, item->id);
        }
      }
    }
  };
  Walk::Into(*this, loaded);
  win::DestroyMenu(loaded);
  return true;
}

win::UINT MenuEngine::Track(int x, int y, win::UINT flags, win::HWND owner) {
  if (!win::IsWindow(owner)) return 0;
  return win::TrackPopupMenu(menu_, flags | win::TPM_RETURNCMD | win::TPM_RIGHTBUTTON, x, y, owner,
                             style_->Look());
}

bool MenuEngine::AttachToWindow(win::HWND window) {
  if (win::IsNull(window) || !win::IsNull(owner_) || !win::IsWindow(window)) return false;
  // The desktop shows the bar in the engine's look (its submenus take it from the bar).
  if (!win::IsNull(menu_)) win::SetMenuLook(menu_, style_->Look());
  if (!win::SetMenu(window, menu_)) return false;
  owner_ = window;
  win::DrawMenuBar(window);
  return true;
}

void MenuEngine::DetachFromWindow() {
  if (win::IsNull(owner_)) return;
  if (win::IsWindow(owner_) && win::GetMenu(owner_) == menu_) {
    win::SetMenu(owner_, win::NullMenu);
    win::DrawMenuBar(owner_);
  }
  owner_ = win::NullWindow;
}

}  // namespace qvapui
