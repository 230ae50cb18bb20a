// The panel view made ahead of need (spare_view.h).
#include "spare_view.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "gtk/loop.h"
#include "gtk/web_panel.h"

namespace gtk {
namespace {

// How long a control asking for the view waits for its empty page: its process comes up only
// as the loop turns, and a start-up turns it little before its first page.
constexpr int kReadyWaitMs = 150;
// A taken view is replaced this long after, so the pages of a start-up load first.
constexpr guint kReplaceAfterMs = 2000;

}  // namespace

SpareView::SpareView(BridgeHost& host) : host_(host) {}

SpareView::~SpareView() {
  if (idle_) g_source_remove(idle_);
  if (!view_) return;
  g_signal_handlers_disconnect_by_data(view_, this);
  g_object_unref(view_);
}

void SpareView::Prepare() {
  if (view_) return;
  ready_ = false;
  view_ = NewPanelView(host_);
  g_signal_connect(view_, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent e, gpointer self) {
    if (e == WEBKIT_LOAD_FINISHED) static_cast<SpareView*>(self)->ready_ = true;
  }), this);
  // A process that ends before the view is taken takes the view with it.
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason,
                                                                   gpointer self) {
    static_cast<SpareView*>(self)->Drop();
  }), this);
  // The first navigation after the empty page stays in this process (an empty page is no site
  // of its own), so the page asked for later loads here.
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view_), "about:blank");
}

GtkWidget* SpareView::Take() {
  // The empty page's events must not reach the control that takes the view: it waits for them.
  if (view_ && !ready_) RunUntil([this] { return !view_ || ready_; }, kReadyWaitMs);
  if (!view_ || !ready_) return nullptr;
  GtkWidget* view = view_;
  g_signal_handlers_disconnect_by_data(view, this);
  view_ = nullptr;
  ready_ = false;
  if (!idle_)
    idle_ = g_timeout_add_full(G_PRIORITY_LOW, kReplaceAfterMs, +[](gpointer self) -> gboolean {
      auto* spare = static_cast<SpareView*>(self);
      spare->idle_ = 0;
      spare->Prepare();
      return G_SOURCE_REMOVE;
    }, this, nullptr);
  return view;
}

void SpareView::Drop() {
  if (!view_) return;
  g_signal_handlers_disconnect_by_data(view_, this);
  // Dropped from inside its own signal: the reference goes once the signal has returned.
  GtkWidget* view = view_;
  view_ = nullptr;
  ready_ = false;
  g_idle_add(+[](gpointer v) -> gboolean {
    g_object_unref(v);
    return G_SOURCE_REMOVE;
  }, view);
}

}  // namespace gtk
