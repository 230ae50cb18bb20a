// Browser panels on WebKitWebViews (web_panel.h) and the window screenshot helper.
#include "gtk/web_panel.h"

#include <algorithm>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "gtk/bridge_host.h"
#include "gtk/loop.h"
#include "gtk/printing.h"
#include "print_job.h"
#include "win/ui.h"

namespace gtk {
namespace {

// WebKitGTK's GTK 3 view paints its page upside down from a bottom-up buffer, and the
// rectangle it fills is the draw's clip turned upside down with it: a draw of part of the view
// (an exposure, after a window or menu over it went away) fills only where that part and its
// mirror image overlap, and leaves the rest as the window's background. The view therefore
// draws the band of the part and its mirror image (which the flip maps onto itself) into a
// picture of its own, and that picture is copied under the real clip. A draw that is its own
// mirror image (the whole view, as after the page's own updates) goes straight through.
gboolean DrawWholeView(GtkWidget* view, cairo_t* cr, gpointer) {
  GdkRectangle clip;
  if (!gdk_cairo_get_clip_rectangle(cr, &clip)) return FALSE;
  const int height = gtk_widget_get_allocated_height(view);
  const int top = std::max(std::min(clip.y, height - clip.y - clip.height), 0);
  const int bottom = std::min(std::max(clip.y + clip.height, height - clip.y), height);
  if (top == clip.y && bottom == clip.y + clip.height) return FALSE;
  const int scale = gtk_widget_get_scale_factor(view);
  cairo_surface_t* picture =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, clip.width * scale, (bottom - top) * scale);
  cairo_surface_set_device_scale(picture, scale, scale);
  cairo_t* own = cairo_create(picture);
  cairo_translate(own, -clip.x, -top);  // the view's coordinates, as in the real draw
  cairo_rectangle(own, clip.x, top, clip.width, bottom - top);
  cairo_clip(own);
  GTK_WIDGET_GET_CLASS(view)->draw(view, own);
  cairo_destroy(own);
  cairo_set_source_surface(cr, picture, clip.x, top);
  cairo_paint(cr);
  cairo_surface_destroy(picture);
  return TRUE;
}

}  // namespace

struct WebPanel::State {
  BridgeHost* host = nullptr;
  GtkWidget* window = nullptr;
  GtkWidget* view = nullptr;
  bool loading = false;
  std::string error;
  guint reload = 0;  // the pending reload after the page's process ended
};

namespace {

// The page's web process ended (it crashed, or the system took its memory): calls into the page
// fail at once from now on, and the page is loaded again, in a new process, once this signal
// has returned. A process the program ended on purpose stays ended.
void OnWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer d) {
  auto* s = static_cast<WebPanel::State*>(d);
  s->host->PageProcessGone(webkit_web_view_get_page_id(view));
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API || s->reload) return;
  s->loading = true;
  s->reload = g_idle_add(+[](gpointer data) -> gboolean {
    auto* st = static_cast<WebPanel::State*>(data);
    st->reload = 0;
    webkit_web_view_reload(WEBKIT_WEB_VIEW(st->view));
    return G_SOURCE_REMOVE;
  }, s);
}

// A page's own print (window.print) comes out on the paper its program named for it just
// before, if any (win::SetNextPagePaper); WebKit's print dialog follows as ever, its file
// printer offering a file in the user's documents folder. The paper is given as printed and
// upright: WebKit prints a turned (landscape) page setup blank after its dialog. While the
// process prints into a PDF file (printing.h: for a desktop without printers, and the PDF
// printer driver's object), the page's print goes there too, without the dialog.
gboolean OnPagePrint(WebKitWebView* view, WebKitPrintOperation* op, gpointer) {
  if (const auto paper = win::TakeNextPagePaper(); paper && paper->widthTw > 0 && paper->heightTw > 0) {
    GtkPageSetup* setup = PageSetupFor(paper->widthTw, paper->heightTw, false, paper->marginLeftTw, paper->marginRightTw,
                                       paper->marginTopTw, paper->marginBottomTw);
    webkit_print_operation_set_page_setup(op, setup);
    g_object_unref(setup);
  }
  if (const std::string& pdf = PrintToPdf(); !pdf.empty()) {
    GtkPrintSettings* settings = PdfSettings(pdf);
    webkit_print_operation_set_print_settings(op, settings);
    g_object_unref(settings);
    // WebKit lets its operation go once this signal has been handled; the print holds it
    // until it has finished.
    g_object_ref(op);
    g_signal_connect(op, "finished", G_CALLBACK(+[](WebKitPrintOperation* o, gpointer) { g_object_unref(o); }), nullptr);
    webkit_print_operation_print(op);
    return TRUE;
  }
  GtkPrintSettings* given = webkit_print_operation_get_print_settings(op);
  GtkPrintSettings* settings = given ? gtk_print_settings_copy(given) : gtk_print_settings_new();
  if (!gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_URI)) {
    const gchar* title = webkit_web_view_get_title(view);
    OfferDefaultPrintFile(settings, title ? title : "");
  }
  webkit_print_operation_set_print_settings(op, settings);
  g_object_unref(settings);
  return FALSE;
}

// A drop-down list narrower than its longest entry keeps the entry's text inside its box, as
// the pages were laid out for: WebKit's list lets the text's overflow widen the page, so a
// dialog with a narrow list gained a sideways scroll bar and opened scrolled off its left edge
// when the list took the focus. A date field shows a calendar button at its right end (see
// kDateFieldScript). A user sheet, so a page's own rules still win, but for the button's room and
// picture, which a page's own background or padding would otherwise hide.
constexpr const char* kPanelStyle =
    "select { contain: paint; }\n"
    "input[type=date], input[type=datetime-local] { -webkit-appearance: none; appearance: none; "
    "border: 1px solid #c0c4c8; border-radius: 3px; background-color: #fff; padding: 3px 22px 3px 4px !important; "
    "background-image: url(\"data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' width='14' height='14' "
    "viewBox='0 0 14 14'%3E%3Crect x='1.5' y='2.5' width='11' height='10' rx='1' fill='none' stroke='%23566'/%3E"
    "%3Cpath d='M1.5 5.5h11M4.5 1v3M9.5 1v3' stroke='%23566'/%3E%3C/svg%3E\") !important; "
    "background-repeat: no-repeat !important; background-position: right 5px center !important; "
    "background-size: 14px 14px !important; }\n";

// WebKit opens a date field's calendar on any click in the field, and the calendar takes the
// keys: a user who clicked the day and typed it lost every digit. A click now puts the caret in
// the part clicked; the calendar opens from the button at the field's right end, or with F4 or
// Alt+Down, as in the desktop's own date fields.
constexpr const char* kDateFieldScript = R"((function () {
  var kinds = /^(date|datetime-local)$/;
  function dateField(t) { return t && t.tagName === 'INPUT' && kinds.test(t.type) && !t.disabled && !t.readOnly; }
  function openCalendar(t) { try { t.showPicker(); } catch (e) {} }
  document.addEventListener('click', function (e) {
    var t = e.target;
    if (!dateField(t)) return;
    e.preventDefault();
    if (e.clientX >= t.getBoundingClientRect().right - 24) openCalendar(t);
  }, true);
  document.addEventListener('keydown', function (e) {
    var t = e.target;
    if (dateField(t) && (e.key === 'F4' || (e.altKey && e.key === 'ArrowDown'))) {
      e.preventDefault();
      openCalendar(t);
    }
  }, true);
})();)";

void AddPanelStyle(WebKitWebView* view) {
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  WebKitUserStyleSheet* sheet = webkit_user_style_sheet_new(kPanelStyle, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                            WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
  webkit_user_content_manager_add_style_sheet(content, sheet);
  webkit_user_style_sheet_unref(sheet);
  WebKitUserScript* script = webkit_user_script_new(kDateFieldScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

}  // namespace

GtkWidget* NewPanelView(BridgeHost& host, GtkWidget* related) {
  GtkWidget* view = nullptr;
  if (related) {
    // The related view's settings and user content (the sheet and the date script) come with
    // its process.
    view = webkit_web_view_new_with_related_view(WEBKIT_WEB_VIEW(related));
    g_object_ref_sink(view);
    return view;
  }
  view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", host.Context(), nullptr));
  g_object_ref_sink(view);
  // The program's pages are files of its install folder, and a page calls the pages it hosts in
  // its frames (the start page's widgets, the preview tabs): file pages may reach each other.
  webkit_settings_set_allow_file_access_from_file_urls(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)), TRUE);
  AddPanelStyle(WEBKIT_WEB_VIEW(view));
  return view;
}

WebPanel::WebPanel(BridgeHost& host, GtkWidget* container, int width, int height, GtkWidget* view)
    : host_(host), state_(std::make_unique<State>()) {
  State& s = *state_;
  s.host = &host;
  s.view = view ? view : NewPanelView(host);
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
  g_signal_connect(s.view, "draw", G_CALLBACK(DrawWholeView), nullptr);
  g_signal_connect(s.view, "web-process-terminated", G_CALLBACK(OnWebProcessTerminated), &s);
  g_signal_connect(s.view, "print", G_CALLBACK(OnPagePrint), nullptr);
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
  if (state_->reload) g_source_remove(state_->reload);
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
