// A browser panel on the desktop: one WebKitWebView in the bridge host's web context, either
// placed in a container the host lays out or in a top-level window of its own. Its pages
// reach the external object set here as window.external (own pages only), and the host calls
// their functions by name through it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "com/object.h"
#include "com/variant.h"

typedef struct _GtkWidget GtkWidget;

namespace gtk {

class BridgeHost;

class WebPanel {
 public:
  // `container` null: the panel gets a top-level window of `width` × `height`. `view`: one
  // NewPanelView made (the panel takes its reference); null: a new one in a process of its own.
  explicit WebPanel(BridgeHost& host, GtkWidget* container = nullptr, int width = 640,
                    int height = 480, GtkWidget* view = nullptr);
  ~WebPanel();
  WebPanel(const WebPanel&) = delete;
  WebPanel& operator=(const WebPanel&) = delete;

  // `headers`: extra request headers (name, value) sent with this navigation only.
  void Navigate(const std::string& url,
                const std::vector<std::pair<std::string, std::string>>& headers = {});
  // Waits for the current navigation to finish; false on time-out or a failed load
  // (LoadError says why).
  bool WaitLoaded(int timeoutMs);
  const std::string& LoadError() const noexcept;
  std::string Uri() const;
  std::string Title() const;
  std::uint64_t PageId() const;

  void SetExternal(com::IDispatch* external);
  // Whether the current page got window.external (waits up to `waitMs`).
  bool HasExternal(int waitMs);
  // A page function by name; see BridgeHost::CallPage for the outcomes.
  com::HRESULT CallFunction(std::string_view name, std::span<com::Variant> args,
                            com::Variant* result, com::ExcepInfo* excep = nullptr);

  GtkWidget* View() const noexcept;
  GtkWidget* Window() const noexcept;  // the panel's own window, or null

  struct State;

 private:
  BridgeHost& host_;
  std::unique_ptr<State> state_;
};

// A view in the host's web context as every panel has it: file pages reach each other, and the
// panels' style sheet and date script apply. With `related`, its page shares that view's web
// process, settings and user content. The caller owns the one reference.
GtkWidget* NewPanelView(BridgeHost& host, GtkWidget* related = nullptr);

// Saves what the window shows on screen as a PNG; false when it cannot be read.
bool SaveWindowPng(GtkWidget* window, const std::string& path);

}  // namespace gtk
