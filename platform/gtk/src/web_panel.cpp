// Browser panels on WebKitWebViews (web_panel.h) and the window screenshot helper.
#include "gtk/web_panel.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "gtk/bridge_host.h"
#include "gtk/loop.h"

namespace gtk {

struct WebPanel::State {
  GtkWidget* window = nullptr;
  GtkWidget* view = nullptr;
  bool loading = false;
  std::string error;
};

WebPanel::WebPanel(BridgeHost& host, GtkWidget* container, int width, int height)
    : host_(host), state_(std::make_unique<State>()) {
  State& s = *state_;
  s.view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", host.Context(), nullptr));
  g_object_ref_sink(s.view);
  // The program's pages are files of its install folder, and a page calls the pages it hosts in
  // its frames (the start page's widgets, the preview tabs): file pages may reach each other.
  webkit_settings_set_allow_file_access_from_file_urls(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(s.view)), TRUE);
  g_signal_connect(s.view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent e,
                                                          gpointer d) {
    if (e == WEBKIT_LOAD_FINISHED) static_cast<State*>(d)->loading = false;
  }), &s);
  g_signal_connect(s.view, "load-failed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent,
                                                         gchar* uri, GError* err, gpointer d) {
    auto* st = static_cast<State*>(d);
    st->error = std::string(uri ? uri : "") + ": " + (err ? err->message : "load failed");
    return FALSE;
  }), &s);
  if (container) {
    gtk_container_add(GTK_CONTAINER(container), s.view);
  } else {
    s.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(s.window), width, height);
    gtk_container_add(GTK_CONTAINER(s.window), s.view);
    gtk_widget_show_all(s.window);
  }
  gtk_widget_show(s.view);
}

WebPanel::~WebPanel() {
  host_.ForgetPage(PageId());
  if (state_->window) gtk_widget_destroy(state_->window);
  g_object_unref(state_->view);
}

void WebPanel::Navigate(const std::string& url,
                        const std::vector<std::pair<std::string, std::string>>& headers) {
  state_->loading = true;
  state_->error.clear();
  host_.PageNavigates(PageId());
  WebKitURIRequest* request = webkit_uri_request_new(url.c_str());
  // Schemes without HTTP headers (file:, res:) have none to add to.
  if (SoupMessageHeaders* sent = webkit_uri_request_get_http_headers(request))
    for (const auto& [name, value] : headers)
      soup_message_headers_append(sent, name.c_str(), value.c_str());
  webkit_web_view_load_request(WEBKIT_WEB_VIEW(state_->view), request);
  g_object_unref(request);
}

bool WebPanel::WaitLoaded(int timeoutMs) {
  if (!RunUntil([&] { return !state_->loading; }, timeoutMs)) {
    state_->error = "The page did not finish loading in time";
    return false;
  }
  return state_->error.empty();
}

const std::string& WebPanel::LoadError() const noexcept { return state_->error; }

std::string WebPanel::Uri() const {
  const char* uri = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(state_->view));
  return uri ? uri : "";
}

std::string WebPanel::Title() const {
  const char* title = webkit_web_view_get_title(WEBKIT_WEB_VIEW(state_->view));
  return title ? title : "";
}

std::uint64_t WebPanel::PageId() const {
  return webkit_web_view_get_page_id(WEBKIT_WEB_VIEW(state_->view));
}

void WebPanel::SetExternal(com::IDispatch* external) { host_.SetExternal(PageId(), external); }

bool WebPanel::HasExternal(int waitMs) { return host_.HasExternal(PageId(), waitMs); }

com::HRESULT WebPanel::CallFunction(std::string_view name, std::span<com::Variant> args,
                                    com::Variant* result, com::ExcepInfo* excep) {
  return host_.CallPage(PageId(), name, args, result, excep);
}

GtkWidget* WebPanel::View() const noexcept { return state_->view; }
GtkWidget* WebPanel::Window() const noexcept { return state_->window; }

bool SaveWindowPng(GtkWidget* window, const std::string& path) {
  GdkWindow* gdk = gtk_widget_get_window(window);
  if (!gdk) return false;
  int w = gdk_window_get_width(gdk), h = gdk_window_get_height(gdk);
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk, 0, 0, w, h);
  if (!shot) return false;
  bool ok = gdk_pixbuf_save(shot, path.c_str(), "png", nullptr, nullptr);
  g_object_unref(shot);
  return ok;
}

}  // namespace gtk
