// The flat menu engine, shared by the page's flat menu control and the host's application
// menu: an ordered list of item records (text, flags, command or submenu engine), the
// pop-up or bar it builds in the window layer, the shared drawing style (seven colours and a
// font), the measured size, and the two ways a menu is shown — tracked as a pop-up (the
// desktop back end runs a real menu in a nested loop; in process a test scripts the choice)
// or attached to a window as its menu bar.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

namespace win {
struct MenuLook;
}

namespace qvapui {

// The item flags the engine reads (the window layer's menu flags).
constexpr win::UINT kMenuGrayed = 0x0001, kMenuDisabled = 0x0002, kMenuChecked = 0x0008,
                    kMenuPopup = 0x0010, kMenuEndOfLevel = 0x0080, kMenuRadio = 0x0200,
                    kMenuSeparator = 0x0800, kMenuBold = 0x2000;
constexpr std::size_t kMenuTextLimit = 255;  // bytes stored and drawn per item

// Colour slots of a style (0x00BBGGRR).
enum MenuSlot { kSlotBorder, kSlotBackground, kSlotText, kSlotGrayed, kSlotHighlightText,
                kSlotHighlight, kSlotHighlightFrame, kSlotCount };

struct MenuStyle {
  MenuStyle();  // the desktop's menu colours, "Tahoma" 8 points
  std::uint32_t colors[kSlotCount];
  std::string face = "Tahoma";
  int points = 8;
  win::MenuLook Look() const;
};

// The width and height in pixels of a text in a style's normal or bold font.
struct TextExtent {
  int width = 0, height = 0;
};
using TextMeasurer = std::function<TextExtent(const MenuStyle&, std::string_view text, bool bold)>;
// The measurer every engine uses; the default is the font's average metrics (a desktop back
// end may install its font library's).
void SetTextMeasurer(TextMeasurer measurer);
TextExtent MeasureMenuText(const MenuStyle& style, std::string_view text, bool bold);

class MenuEngine;

struct MenuItemRecord {
  std::string text;      // at most kMenuTextLimit bytes
  win::UINT flags = 0;   // as inserted into the menu
  win::UINT id = 0;      // the command; 0 for a pop-up item
  std::shared_ptr<MenuEngine> submenu;
};

class MenuEngine : public std::enable_shared_from_this<MenuEngine> {
 public:
  // A pop-up engine with a style of its own (or a shared one).
  explicit MenuEngine(std::shared_ptr<MenuStyle> style = nullptr);
  ~MenuEngine();
  MenuEngine(const MenuEngine&) = delete;
  MenuEngine& operator=(const MenuEngine&) = delete;

  // Appends an item (an empty text is a separator); answers whether the menu took it.
  bool Append(win::UINT flags, std::string_view text, win::UINT id);
  // Appends a pop-up item opening `submenu`, which takes this engine's style (and hands it on).
  bool AppendPopup(win::UINT flags, std::string_view text, std::shared_ptr<MenuEngine> submenu);
  // Empties the engine (items, size) and gives it a new empty pop-up menu.
  void Reset();
  // The same for a control's reset: a window the menu was attached to loses its bar but stays
  // the engine's owner (it takes no other menu, and goes with the control).
  void ResetKeepingOwner();
  // Empties the engine and leaves it without a menu: attached to a window, it shows no bar.
  void Clear();

  // Loads menu template `resourceId` (its low 16 bits) of `module` as this engine's items,
  // with submenus as engines sharing the style, and makes the menu a bar. False when the
  // module has no such template.
  bool LoadTemplate(std::string_view module, std::uint32_t resourceId);

  // Shows the menu as a pop-up at the screen point and answers the chosen command, 0 when
  // dismissed (or when `owner` is not a window).
  win::UINT Track(int x, int y, win::UINT flags, win::HWND owner);

  // Makes the menu `window`'s menu bar (none when the engine has no menu); false without a
  // window or while attached already.
  bool AttachToWindow(win::HWND window);
  // Takes the menu off its window (nothing when not attached).
  void DetachFromWindow();
  win::HWND Owner() const { return owner_; }

  MenuStyle& Style() { return *style_; }
  const std::shared_ptr<MenuStyle>& SharedStyle() const { return style_; }
  void ShareStyle(std::shared_ptr<MenuStyle> style);

  const std::vector<MenuItemRecord>& Items() const { return items_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  win::HMENU Menu() const { return menu_; }
  MenuEngine* Parent() const { return parent_; }

 private:
  bool Insert(win::UINT flags, std::string_view text, win::UINT id,
              std::shared_ptr<MenuEngine> submenu);
  void ReleaseMenu();

  std::shared_ptr<MenuStyle> style_;
  std::vector<MenuItemRecord> items_;
  win::HMENU menu_ = win::NullMenu;
  win::HWND owner_ = win::NullWindow;
  MenuEngine* parent_ = nullptr;
  int width_ = 0, height_ = 0;
};

}  // namespace qvapui
