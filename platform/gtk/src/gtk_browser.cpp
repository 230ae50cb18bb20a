// The WebKitWebView control (gtk_browser.h).
#include "gtk_browser.h"

#include <algorithm>
#include <utility>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "com/dispatch.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "gtk/bridge_host.h"
#include "gtk/web_panel.h"
#include "gtk_document.h"
#include "gtk_frame.h"
#include "print_job.h"
#include "web/url.h"
#include "win/input.h"
#include "win/queue.h"
#include "win/ui.h"
#include "win/window.h"

namespace gtk {
namespace {

std::string ToText(const Variant& v) {
  return v.IsMissing() || v.IsEmpty() ? std::string() : v.ToString();
}

// "Name: value" lines separated by CR LF (or LF alone); lines without a colon are dropped.
std::vector<std::pair<std::string, std::string>> HeaderLines(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> out;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) continue;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    out.emplace_back(std::string(line.substr(0, colon)), std::string(value));
  }
  return out;
}

// The virtual key of a GDK key value; 0 for keys the window layer has no name for.
unsigned VirtualKey(guint keyval) {
  guint upper = gdk_keyval_to_upper(keyval);
  if ((upper >= GDK_KEY_A && upper <= GDK_KEY_Z) || (upper >= GDK_KEY_0 && upper <= GDK_KEY_9))
    return upper;  // the virtual keys of letters and digits are their upper-case codes
  if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F12) return win::VK_F1 + (keyval - GDK_KEY_F1);
  switch (keyval) {
    case GDK_KEY_BackSpace: return win::VK_BACK;
    case GDK_KEY_Tab: case GDK_KEY_ISO_Left_Tab: return win::VK_TAB;
    case GDK_KEY_Return: case GDK_KEY_KP_Enter: return win::VK_RETURN;
    case GDK_KEY_Escape: return win::VK_ESCAPE;
    case GDK_KEY_space: return win::VK_SPACE;
    case GDK_KEY_Page_Up: return 0x21;
    case GDK_KEY_Page_Down: return 0x22;
    case GDK_KEY_End: return 0x23;
    case GDK_KEY_Home: return 0x24;
    case GDK_KEY_Left: return win::VK_LEFT;
    case GDK_KEY_Up: return win::VK_UP;
    case GDK_KEY_Right: return win::VK_RIGHT;
    case GDK_KEY_Down: return win::VK_DOWN;
    case GDK_KEY_Insert: return 0x2D;
    case GDK_KEY_Delete: return win::VK_DELETE;
    default: return 0;
  }
}

// The layer's modifier keys follow the display's, so GetKeyState answers for the key message
// built from this event. GDK reports the state before the event: a modifier's own press or
// release is applied on top.
void MirrorModifiers(const GdkEventKey& key, bool press) {
  struct Modifier {
    unsigned vk;
    GdkModifierType mask;
    guint left, right;
  };
  static const Modifier kModifiers[] = {
      {win::VK_SHIFT, GDK_SHIFT_MASK, GDK_KEY_Shift_L, GDK_KEY_Shift_R},
      {win::VK_CONTROL, GDK_CONTROL_MASK, GDK_KEY_Control_L, GDK_KEY_Control_R},
      {win::VK_MENU, GDK_MOD1_MASK, GDK_KEY_Alt_L, GDK_KEY_Alt_R},
  };
  for (const Modifier& m : kModifiers) {
    bool down = (key.state & m.mask) != 0;
    if (key.keyval == m.left || key.keyval == m.right) down = press;
    win::input::SetKeyState(m.vk, down);
  }
}

HRESULT Fail(HRESULT hr, std::string description) {
  com::SetErrorInfo({.hr = hr, .source = "WebBrowser", .description = std::move(description)});
  return hr;
}

}  // namespace

GtkBrowser::GtkBrowser(BridgeHost& host, win::HWND container, win::HWND root, std::string processGroup)
    : host_(host), container_(container), root_(root), processGroup_(std::move(processGroup)) {}

GtkBrowser::~GtkBrowser() { Detach(); }

void GtkBrowser::Attach(GtkWidget* layout, GtkWidget* view) {
  layout_ = layout;
  panel_ = std::make_unique<WebPanel>(host_, layout, 640, 480, view);
  g_signal_connect(panel_->View(), "load-changed", G_CALLBACK(&GtkBrowser::OnLoadChanged), this);
  g_signal_connect(panel_->View(), "decide-policy", G_CALLBACK(&GtkBrowser::OnDecidePolicy), this);
  g_signal_connect(panel_->View(), "load-failed", G_CALLBACK(&GtkBrowser::OnLoadFailed), this);
  g_signal_connect(panel_->View(), "create", G_CALLBACK(&GtkBrowser::OnCreate), this);
  // Connected before WebKit's own handler runs, so a key the host takes never reaches the page.
  g_signal_connect(panel_->View(), "key-press-event", G_CALLBACK(&GtkBrowser::OnKeyPress), this);
  g_signal_connect(panel_->View(), "key-release-event", G_CALLBACK(&GtkBrowser::OnKeyRelease), this);
  g_signal_connect(panel_->View(), "notify::title", G_CALLBACK(&GtkBrowser::OnTitle), this);
  g_signal_connect(panel_->View(), "script-dialog", G_CALLBACK(&GtkBrowser::OnScriptDialog), this);
  // Modifiers released while another window had the keyboard would otherwise stay held.
  g_signal_connect(panel_->View(), "focus-out-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer) {
    for (unsigned vk : {win::VK_SHIFT, win::VK_CONTROL, win::VK_MENU}) win::input::SetKeyState(vk, false);
    return FALSE;
  }), nullptr);
  com::WeakRef<GtkBrowser> self(this);
  host_.WatchFrames(panel_->PageId(), [self](std::uint64_t frame, const std::string& location) {
    if (ComPtr<GtkBrowser> b = self.Lock()) b->OnFrameLoaded(frame, location);
  });
  g_signal_connect(panel_->View(), "context-menu", G_CALLBACK(&GtkBrowser::OnContextMenu), this);
  // A new control shows an empty document at once, as the browser layer promises: hosts ask
  // for its script object before the first page has committed.
  if (!document_) document_ = com::MakeObject<GtkDocument>(*this, 0, kBlankGeneration, "about:blank");
  Place();
}

void GtkBrowser::Detach() {
  if (!panel_) return;
  g_signal_handlers_disconnect_by_data(panel_->View(), this);
  host_.WatchFrames(panel_->PageId(), nullptr);
  frames_.clear();
  if (layout_ && gtk_widget_get_parent(panel_->View()) == layout_)
    gtk_container_remove(GTK_CONTAINER(layout_), panel_->View());
  panel_.reset();
  layout_ = nullptr;
}

GtkWidget* GtkBrowser::View() const noexcept { return panel_ ? panel_->View() : nullptr; }

void GtkBrowser::GrabFocus() {
  if (!panel_) return;
  // Only into a window where nothing has the keyboard yet: a view the user clicked keeps it.
  GtkWidget* top = gtk_widget_get_toplevel(panel_->View());
  if (GTK_IS_WINDOW(top) && gtk_window_get_focus(GTK_WINDOW(top))) return;
  gtk_widget_grab_focus(panel_->View());
}

// The view is the only window of the layer's control, so the layer's focus cannot reach it in
// a main window (whose views keep the keyboard the user gave them). The host asks for it here:
// from nobody, or from another view of the window (the toolbar whose button loaded this page),
// never from a widget of another kind. WebKit keeps the page's focused element, so typing goes
// on where the page put its caret.
bool GtkBrowser::ScriptRunning() const {
  const std::uint64_t page = PageId();
  return page != 0 && host_.ScriptTurnOpen(page);
}

HRESULT GtkBrowser::TakeKeyboardFromOtherControls() {
  if (!panel_) return com::S_FALSE;
  GtkWidget* view = panel_->View();
  GtkWidget* top = gtk_widget_get_toplevel(view);
  if (!GTK_IS_WINDOW(top)) return com::S_FALSE;
  GtkWidget* holder = gtk_window_get_focus(GTK_WINDOW(top));
  if (holder == view || (holder && !WEBKIT_IS_WEB_VIEW(holder))) return com::S_FALSE;
  // A view hidden while its page lays out takes it once it shows.
  if (!gtk_widget_get_visible(view)) {
    takeOnShow_ = true;
    return com::S_OK;
  }
  gtk_widget_grab_focus(view);
  return gtk_window_get_focus(GTK_WINDOW(top)) == view ? com::S_OK : com::S_FALSE;
}

void GtkBrowser::Place() {
  if (!panel_ || !win::IsWindow(container_)) return;
  win::POINT origin, rootOrigin;
  win::ClientToScreen(container_, origin);
  win::ClientToScreen(root_, rootOrigin);
  win::RECT r;
  win::GetClientRect(container_, r);
  gtk_fixed_move(GTK_FIXED(layout_), panel_->View(), origin.x - rootOrigin.x,
                 origin.y - rootOrigin.y);
  const int width = std::max(r.Width(), 1), height = std::max(r.Height(), 1);
  gtk_widget_set_size_request(panel_->View(), width, height);
  // A flat pane (a navigation bar the page has none of) shows nothing: a view kept at one
  // pixel drew a white line across the bottom of the page above it.
  if (win::IsWindowVisible(container_) && r.Width() > 0 && r.Height() > 0) {
    gtk_widget_show(panel_->View());
    // A size asked for while the view was hidden is not taken when it is shown again (a bar
    // loaded while its pane was flat kept a one-pixel viewport): such a view is laid out anew.
    GtkAllocation given;
    gtk_widget_get_allocation(panel_->View(), &given);
    if (given.width != width || given.height != height) gtk_widget_queue_resize(panel_->View());
    if (std::exchange(refocus_, false)) GrabFocus();
    if (std::exchange(takeOnShow_, false)) TakeKeyboardFromOtherControls();
  } else {
    // Hiding the view that has the keyboard leaves its window with none: it takes it back
    // when it shows again (a pane hidden while its next page lays out).
    if (gtk_widget_has_focus(panel_->View())) refocus_ = true;
    gtk_widget_hide(panel_->View());
  }
}

const com::DispatchTable& GtkBrowser::Table() const {
  static const auto table = com::DispatchTable::Build<GtkBrowser>("WebBrowser")
                                .Get("Document", &GtkBrowser::DocumentProp)
                                .Get("LocationURL", &GtkBrowser::LocationProp)
                                .Method("Navigate2", &GtkBrowser::Navigate2Late)
                                .Done();
  return table;
}

Variant GtkBrowser::DocumentProp() {
  return document_ ? Variant(ComPtr<IDispatch>(document_)) : Variant::Nothing();
}

std::string GtkBrowser::LocationProp() {
  std::string url;
  GetLocationURL(url);
  return url;
}

com::Status GtkBrowser::Navigate2Late(const Variant& url, const Variant& flags,
                                      const Variant& targetFrame, const Variant& postData,
                                      const Variant& headers) {
  return Navigate2(url, flags, targetFrame, postData, headers);
}

bool GtkBrowser::FireBeforeNavigate(const std::string& url, const std::string& headers) {
  Variant cancel(false);
  Variant args[] = {Variant(ComPtr<IDispatch>(this)), Variant(url), Variant(std::int32_t(0)),
                    Variant(std::string()), Variant(), Variant(headers), Variant::ByRef(cancel)};
  events_.FireWith(web::DISPID_BEFORENAVIGATE2, args);
  return !cancel.ToBool();
}

HRESULT GtkBrowser::Navigate2(const Variant& url, const Variant&, const Variant& targetFrame,
                              const Variant& postData, const Variant& headers) {
  std::string target = ToText(url);
  if (target.empty()) return Fail(com::E_INVALIDARG, "Navigate2 needs a URL");
  // Neither is asked for by the program: its panels navigate their own page with no body.
  if (!ToText(targetFrame).empty())
    return Fail(com::E_INVALIDARG, "This browser does not navigate the frame \"" +
                                       ToText(targetFrame) + "\": a frame navigates from its page");
  if (!ToText(postData).empty())
    return Fail(com::E_NOTIMPL, "This browser does not post data with a navigation: a page "
                                "posts its own forms");
  if (!panel_) return Fail(com::E_FAIL, "The browser's window is gone");
  if (handler_) {
    std::string translated;
    if (handler_->TranslateUrl(0, target, translated) == com::S_OK && !translated.empty())
      target = translated;
  }
  std::string extra = ToText(headers);
  ComPtr<GtkBrowser> keep(this);
  if (!FireBeforeNavigate(target, extra)) return com::S_OK;
  if (web::ParseUrl(target).scheme == web::UrlScheme::Application)
    return web::INET_E_UNKNOWN_PROTOCOL;
  announced_ = true;
  state_ = web::ReadyState::Loading;
  panel_->Navigate(target, HeaderLines(extra));
  return com::S_OK;
}

// Navigations the page starts itself (links, location.href) are announced here; the UI
// process cannot tell an inner frame's from the top's, so both come with the top browser.
// A quorvane: address is never the engine's to load, whatever asked for it (a link, a
// location change, a form, window.open, a frame's src): it goes to the host's navigation.
int GtkBrowser::OnDecidePolicy(void*, void* decision, int type, void* self) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  auto* b = static_cast<GtkBrowser*>(self);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  if (const char* target = webkit_uri_request_get_uri(request);
      target && web::ParseUrl(target).scheme == web::UrlScheme::Application) {
    webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
    ComPtr<GtkBrowser> keep(b);
    const char* method = webkit_uri_request_get_http_method(request);
    b->OpenInHost(target, !webkit_navigation_action_is_redirect(action) &&
                              (!method || g_ascii_strcasecmp(method, "GET") == 0));
    return TRUE;
  }
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  // The engine may rewrite the address it was given (dots resolved), so the host's own
  // navigation is known by order, not by URL.
  if (b->announced_) {
    b->announced_ = false;
    return FALSE;
  }
  const char* uri = webkit_uri_request_get_uri(request);
  std::string url = uri ? uri : "";
  ComPtr<GtkBrowser> keep(b);
  if (!b->FireBeforeNavigate(url, {})) {
    webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
    return TRUE;
  }
  return FALSE;
}

// The host's navigation takes the address as it takes a page's own call to it
// (`window.external.Shell.Navigate`), so its route, the user's rights and its history apply.
// Only a page of the program's own, which has window.external, hands it one. A redirect or a
// request with a body hands it nothing: the host's navigation is an address the page asked for,
// without a body (the bridge's page script stops a form that would post to one).
void GtkBrowser::OpenInHost(const std::string& url, bool plainRequest) {
  if (!plainRequest) {
    g_message("%s is opened by the program's navigation, which takes no redirect or posted form",
              url.c_str());
    return;
  }
  if (!FireBeforeNavigate(url, {})) return;
  ComPtr<IDispatch> external;
  if (!panel_ || !handler_ || handler_->GetExternal(external) != com::S_OK || !external ||
      !host_.HasExternal(panel_->PageId(), 0)) {
    g_message("Only the program's own pages open %s", url.c_str());
    return;
  }
  // Later, not inside the engine's decision: the host's navigation loads pages, waits for them
  // and may show a message box.
  struct Pending {
    com::WeakRef<GtkBrowser> browser;
    ComPtr<IDispatch> external;
    std::string url;
  };
  g_idle_add_full(G_PRIORITY_DEFAULT, +[](gpointer data) -> gboolean {
    auto* pending = static_cast<Pending*>(data);
    if (!pending->browser.Lock()) return G_SOURCE_REMOVE;  // the page's window went meanwhile
    try {
      com::Call(com::Get(pending->external, "Shell"), "Navigate", pending->url);
    } catch (const com::ComError& e) {
      // The host has told the user whatever it wanted to (a refused route, say).
      g_message("The program's navigation to %s answered %s", pending->url.c_str(),
                e.description().c_str());
    }
    return G_SOURCE_REMOVE;
  }, new Pending{com::WeakRef<GtkBrowser>(this), external, url},
                  +[](gpointer data) { delete static_cast<Pending*>(data); });
}

// window.open asks for a new view, not a navigation policy. The control opens no window of
// its own; a command's address goes to the program's navigation like any other.
void* GtkBrowser::OnCreate(void*, void* action, void* self) {
  auto* b = static_cast<GtkBrowser*>(self);
  auto* navigation = static_cast<WebKitNavigationAction*>(action);
  const char* target = webkit_uri_request_get_uri(webkit_navigation_action_get_request(navigation));
  if (target && web::ParseUrl(target).scheme == web::UrlScheme::Application) {
    ComPtr<GtkBrowser> keep(b);
    b->OpenInHost(target, true);
  }
  return nullptr;
}

void GtkBrowser::OnLoadChanged(void* view, int event, void* self) {
  auto* b = static_cast<GtkBrowser*>(self);
  ComPtr<GtkBrowser> keep(b);
  const char* uri = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(view));
  std::string url = uri ? uri : "";
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      b->state_ = web::ReadyState::Loading;
      b->noCompletion_ = false;
      // The frames of the page being left are gone once the next one commits; news of the
      // next page's frames may arrive before the UI process hears of the commit. Only the top
      // frame's loads come here (frames navigating pass decide-policy too).
      b->frames_.clear();
      if (b->panel_) b->host_.PageNavigates(b->panel_->PageId());
      break;
    case WEBKIT_LOAD_COMMITTED:
      ++b->generation_;
      b->document_ = com::MakeObject<GtkDocument>(*b, 0, b->generation_, url);
      b->state_ = web::ReadyState::Interactive;
      b->events_.Fire(web::DISPID_NAVIGATECOMPLETE2, ComPtr<IDispatch>(b), url);
      break;
    case WEBKIT_LOAD_FINISHED:
      if (std::exchange(b->noCompletion_, false)) break;  // see OnLoadFailed
      // The frames complete before the page that holds them.
      if (b->panel_) b->host_.Pump(b->panel_->PageId());
      b->state_ = web::ReadyState::Complete;
      // Redirects and a failed load end elsewhere than they started: the final address.
      if (b->document_) b->document_->SetLocation(url);
      b->events_.Fire(web::DISPID_DOCUMENTCOMPLETE, ComPtr<IDispatch>(b), url);
      break;
    default:
      break;
  }
}

// A load cut short by the next navigation (or a stop) completes nothing: the document shown
// stays and the next load brings its own completion. For most other failures WebKit goes on
// to load its error page under the failed address, whose own load completes; only a load
// the engine handed elsewhere (a download, say) ends with no page to follow.
int GtkBrowser::OnLoadFailed(void*, int, const char*, void* error, void* self) {
  auto* e = static_cast<GError*>(error);
  const bool handedOver =
      e && (g_error_matches(e, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) ||
            g_error_matches(e, WEBKIT_PLUGIN_ERROR, WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD));
  if (!handedOver) static_cast<GtkBrowser*>(self)->noCompletion_ = true;
  return FALSE;  // WebKit's own handler shows the error page
}

// A frame's document answers for whatever the frame shows now; its own load news follow.
void GtkBrowser::OnFrameLoaded(std::uint64_t frame, const std::string& location) {
  ComPtr<GtkBrowser> keep(this);
  ComPtr<GtkFrame>& slot = frames_[frame];
  if (!slot) slot = com::MakeObject<GtkFrame>(*this, frame);
  ComPtr<GtkFrame> f = slot;
  f->Loaded(location);
  events_.Fire(web::DISPID_NAVIGATECOMPLETE2, ComPtr<IDispatch>(f), location);
  events_.Fire(web::DISPID_DOCUMENTCOMPLETE, ComPtr<IDispatch>(f), location);
}

void GtkBrowser::OnTitle(void*, void*, void* self) {
  auto* b = static_cast<GtkBrowser*>(self);
  ComPtr<GtkBrowser> keep(b);
  b->events_.Fire(web::DISPID_TITLECHANGE, b->Title());
}

// A page's alert and confirm are the program's own message boxes, titled with its window's
// caption; WebKit's own would be titled with the page's address and drawn inside the view.
// Prompts and leave-page questions keep WebKit's.
int GtkBrowser::OnScriptDialog(void*, void* dialog, void* self) {
  auto* b = static_cast<GtkBrowser*>(self);
  auto* d = static_cast<WebKitScriptDialog*>(dialog);
  const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(d);
  if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;
  ComPtr<GtkBrowser> keep(b);
  std::string caption = win::IsWindow(b->root_) ? win::GetWindowText(b->root_) : std::string();
  if (caption.empty() && g_get_application_name()) caption = g_get_application_name();
  const char* message = webkit_script_dialog_get_message(d);
  if (type == WEBKIT_SCRIPT_DIALOG_ALERT) {
    win::MessageBox(b->root_, message ? message : "", caption, win::MB_OK | win::MB_ICONWARNING);
  } else {
    const int answer = win::MessageBox(b->root_, message ? message : "", caption,
                                       win::MB_OKCANCEL | win::MB_ICONQUESTION);
    webkit_script_dialog_confirm_set_confirmed(d, answer == win::IDOK);
  }
  return TRUE;
}

std::uint64_t GtkBrowser::PageId() const { return panel_ ? panel_->PageId() : 0; }

HRESULT GtkBrowser::CallPage(std::uint64_t generation, std::uint64_t frame, std::string_view name,
                             std::span<Variant> args, Variant* result, com::ExcepInfo* excep) {
  // The empty document before the first page has no functions; the view's next page must not
  // answer for it.
  if (!panel_ || (frame == 0 && (generation == kBlankGeneration || generation != generation_)))
    return com::DISP_E_UNKNOWNNAME;
  if (frame != 0) return host_.CallFrame(panel_->PageId(), frame, name, args, result, excep);
  return panel_->CallFunction(name, args, result, excep);
}

std::string GtkBrowser::Title() const { return panel_ ? panel_->Title() : std::string(); }

// WebKit prints no header or footer lines, so the ones the caller passes are not used; the
// preview's template shows them from the document's title.
HRESULT GtkBrowser::Print(bool preview, bool prompt, const std::string& previewTemplate) {
  if (!panel_) return Fail(com::E_FAIL, "The browser's window is gone");
  ComPtr<GtkBrowser> keep(this);
  GtkWindow* parent = GTK_WINDOW(gtk_widget_get_toplevel(panel_->View()));
  std::string error;
  WebKitWebView* view = WEBKIT_WEB_VIEW(panel_->View());
  PrintOutcome outcome = preview ? PreviewView(view, parent, previewTemplate, error)
                                 : PrintView(view, parent, prompt, error);
  return outcome == PrintOutcome::Failed ? Fail(com::E_FAIL, error) : com::S_OK;
}

HRESULT GtkBrowser::Exec(const com::GUID* group, std::uint32_t command, std::uint32_t option,
                         Variant* in, Variant* out) {
  if (!group) return ExecWB(command, option, in, out);
  // The preview shows the template page the caller names, with the document in it.
  if (*group == web::CGID_MSHTML && command == web::IDM_PRINTPREVIEW)
    return Print(true, true, in && in->IsString() ? in->ToString() : std::string());
  return web::OLECMDERR_E_NOTSUPPORTED;
}

HRESULT GtkBrowser::ExecWB(std::uint32_t command, std::uint32_t option, Variant*, Variant*) {
  if (!panel_) return com::E_FAIL;
  if (command == web::OLECMDID_PRINT)
    return Print(false, option != web::OLECMDEXECOPT_DONTPROMPTUSER);
  if (command == web::OLECMDID_PRINTPREVIEW) return Print(true, true);
  const char* editing = command == web::OLECMDID_COPY        ? WEBKIT_EDITING_COMMAND_COPY
                        : command == web::OLECMDID_SELECTALL ? WEBKIT_EDITING_COMMAND_SELECT_ALL
                                                             : nullptr;
  if (!editing) return web::OLECMDERR_E_NOTSUPPORTED;
  webkit_web_view_execute_editing_command(WEBKIT_WEB_VIEW(panel_->View()), editing);
  return com::S_OK;
}

HRESULT GtkBrowser::GetDocument(ComPtr<IDispatch>& out) {
  out = document_ ? ComPtr<IDispatch>(document_) : nullptr;
  return document_ ? com::S_OK : com::S_FALSE;
}

HRESULT GtkBrowser::GetLocationURL(std::string& out) {
  out = panel_ ? panel_->Uri() : std::string();
  return com::S_OK;
}

HRESULT GtkBrowser::GetReadyState(web::ReadyState& out) { out = state_; return com::S_OK; }

HRESULT GtkBrowser::Advise(IDispatch* sink, std::uint32_t& cookie) {
  return events_.Advise(sink, cookie);
}

HRESULT GtkBrowser::Unadvise(std::uint32_t cookie) { return events_.Unadvise(cookie); }

HRESULT GtkBrowser::SetExternalUIHandler(web::IDocHostUIHandlerDispatch* handler) {
  handler_ = ComPtr<web::IDocHostUIHandlerDispatch>(handler);
  ComPtr<IDispatch> external;
  if (handler) handler->GetExternal(external);
  if (panel_) panel_->SetExternal(external.get());
  return com::S_OK;
}

HRESULT GtkBrowser::GetInPlaceWindow(win::HWND& out) { out = container_; return com::S_OK; }

// The host's UI handler sees each key before the page, as the layer's key message.
int GtkBrowser::OnKeyPress(void*, void* event, void* self) {
  auto* b = static_cast<GtkBrowser*>(self);
  auto* key = static_cast<GdkEventKey*>(event);
  MirrorModifiers(*key, true);
  unsigned vk = VirtualKey(key->keyval);
  if (!vk) return FALSE;
  bool alt = (key->state & GDK_MOD1_MASK) != 0;
  win::LPARAM lParam = 1;
  if (alt) lParam |= win::LPARAM(1) << 29;  // the context bit of a key with Alt held
  win::MSG msg{.hwnd = b->container_, .message = alt ? win::WM_SYSKEYDOWN : win::WM_KEYDOWN,
               .wParam = vk, .lParam = lParam, .time = key->time, .pt = {}};
  // WebKit hands a key the page did not use (no default action, not cancelled) to the view
  // once more: that one becomes the layer's key message for the container, as keys arrive on
  // the platform the layer models, so the host's message loops see it (a dialog's Enter and
  // Escape, the shell's keys). Answers come in order: keys sent before it were used.
  const SentKey sent{key->time, key->keyval, key->hardware_keycode};
  auto same = [&](const SentKey& k) { return k.time == sent.time && k.keyval == sent.keyval && k.code == sent.code; };
  if (auto it = std::find_if(b->sentKeys_.begin(), b->sentKeys_.end(), same); it != b->sentKeys_.end()) {
    b->sentKeys_.erase(b->sentKeys_.begin(), it + 1);
    win::PostMessage(b->container_, msg.message, msg.wParam, msg.lParam);
    return FALSE;
  }
  ComPtr<GtkBrowser> keep(b);
  if (b->TranslateAccelerator(msg) == com::S_OK) return TRUE;
  constexpr std::size_t kUnanswered = 64;  // used keys never come back; keep the list short
  if (b->sentKeys_.size() == kUnanswered) b->sentKeys_.erase(b->sentKeys_.begin());
  b->sentKeys_.push_back(sent);
  return FALSE;
}

int GtkBrowser::OnKeyRelease(void*, void* event, void*) {
  MirrorModifiers(*static_cast<GdkEventKey*>(event), false);
  return FALSE;
}

// The host's UI handler decides on each context menu, told what is under the mouse; the
// browser's own menu shows only when the host leaves it.
int GtkBrowser::OnContextMenu(void*, void*, void* event, void* hit, void* self) {
  auto* b = static_cast<GtkBrowser*>(self);
  if (!b->handler_) return FALSE;
  ComPtr<GtkBrowser> keep(b);
  guint context = webkit_hit_test_result_get_context(WEBKIT_HIT_TEST_RESULT(hit));
  std::uint32_t kind = (context & WEBKIT_HIT_TEST_RESULT_CONTEXT_LINK)       ? web::CONTEXT_MENU_ANCHOR
                       : (context & WEBKIT_HIT_TEST_RESULT_CONTEXT_EDITABLE) ? web::CONTEXT_MENU_CONTROL
                       : (context & WEBKIT_HIT_TEST_RESULT_CONTEXT_SELECTION)
                           ? web::CONTEXT_MENU_TEXTSELECT
                           : web::CONTEXT_MENU_DEFAULT;
  gdouble x = 0, y = 0;
  if (event) gdk_event_get_coords(static_cast<GdkEvent*>(event), &x, &y);
  Variant args[] = {Variant(std::int32_t(x)), Variant(std::int32_t(y))};
  Variant element;
  ComPtr<IDispatch> under;
  if (b->CallPage(b->generation_, 0, "__quorvane_elementAt", args, &element, nullptr) == com::S_OK &&
      element.IsObject())
    under = element.ToDispatch();
  win::POINT screen{int(x), int(y)};
  win::ClientToScreen(b->container_, screen);
  HRESULT result = com::S_FALSE;
  ComPtr<web::IDocHostUIHandlerDispatch> handler = b->handler_;
  if (handler->ShowContextMenu(kind, screen.x, screen.y, nullptr, under.get(), result) != com::S_OK)
    return FALSE;
  return result == com::S_OK;
}

HRESULT GtkBrowser::TranslateAccelerator(const win::MSG& msg) {
  if (!handler_) return com::S_FALSE;
  ComPtr<web::IDocHostUIHandlerDispatch> handler = handler_;
  HRESULT result = com::S_FALSE;
  if (handler->TranslateAccelerator(msg, {}, 0, result) != com::S_OK) return com::S_FALSE;
  return result == com::S_OK ? com::S_OK : com::S_FALSE;
}

}  // namespace gtk
