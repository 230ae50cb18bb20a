// A browser control on a WebKitWebView (the engine in browser_engine.h makes them): navigation
// with extra headers, the load events with the final location (for the page and each of its
// frames, gtk_frame.h), the current document (gtk_document.h), keys with their modifiers
// before the page, printing and its preview, and the view's placement at its container's
// rectangle.
#pragma once

#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "com/connection.h"
#include "com/dispatch.h"
#include "web/browser.h"
#include "web/implements.h"

typedef struct _GtkWidget GtkWidget;

namespace gtk {

using com::ComPtr;
using com::DISPID;
using com::HRESULT;
using com::IDispatch;
using com::Variant;

class BridgeHost;
class WebPanel;
class GtkDocument;
class GtkFrame;

class GtkBrowser final : public web::Implements<web::IWebBrowser2, web::IOleCommandTarget> {
 public:
  // `processGroup`: the controls of one non-empty group show their pages in one web process.
  GtkBrowser(BridgeHost& host, win::HWND container, win::HWND root, std::string processGroup = {});
  ~GtkBrowser() override;

  const com::DispatchTable& Table() const override;

  HRESULT Navigate2(const Variant& url, const Variant& flags, const Variant& targetFrame,
                    const Variant& postData, const Variant& headers) override;
  HRESULT ExecWB(std::uint32_t command, std::uint32_t option, Variant* in, Variant* out) override;
  HRESULT GetDocument(ComPtr<IDispatch>& out) override;
  HRESULT GetLocationURL(std::string& out) override;
  HRESULT GetReadyState(web::ReadyState& out) override;
  HRESULT PutToolBar(bool) override { return com::S_OK; }
  HRESULT PutAddressBar(bool) override { return com::S_OK; }
  HRESULT PutStatusBar(bool) override { return com::S_OK; }
  HRESULT PutMenuBar(bool) override { return com::S_OK; }
  HRESULT Advise(IDispatch* sink, std::uint32_t& cookie) override;
  HRESULT Unadvise(std::uint32_t cookie) override;
  HRESULT SetExternalUIHandler(web::IDocHostUIHandlerDispatch* handler) override;
  HRESULT GetInPlaceWindow(win::HWND& out) override;
  HRESULT TranslateAccelerator(const win::MSG& msg) override;
  HRESULT TakeKeyboardFromOtherControls() override;
  bool ScriptRunning() const override;
  HRESULT Exec(const com::GUID* group, std::uint32_t command, std::uint32_t option, Variant* in,
               Variant* out) override;

  // Puts `view` (NewPanelView's; null: a new one) into `layout` (a GtkFixed of the root's GTK
  // window) at the container's place.
  void Attach(GtkWidget* layout, GtkWidget* view = nullptr);
  const std::string& ProcessGroup() const noexcept { return processGroup_; }
  // The WebKitWebView while the control is attached, else null.
  GtkWidget* View() const noexcept;
  void Place();
  // The view takes the keyboard within its window, unless another widget there has it.
  void GrabFocus();
  // The container or its root is gone: the view goes with it.
  void Detach();
  win::HWND Container() const noexcept { return container_; }
  // The bridge's id of the page the view shows (0 before it has one).
  std::uint64_t PageId() const;
  win::HWND Root() const noexcept { return root_; }

  // Used by the documents: a page function of the top document `generation` (frame 0) or of
  // an inner frame; fails for a top document no longer shown.
  HRESULT CallPage(std::uint64_t generation, std::uint64_t frame, std::string_view name,
                   std::span<Variant> args, Variant* result, com::ExcepInfo* excep);
  std::string Title() const;
  // The name hosts give the browser's window before its first page (see gtk_document.h).
  const std::string& FrameName() const noexcept { return frameName_; }
  void SetFrameName(std::string name) { frameName_ = std::move(name); }
  // The generation of the empty document a control shows before its first page commits.
  static constexpr std::uint64_t kBlankGeneration = 0;

 private:
  static void OnLoadChanged(void* view, int event, void* self);
  static int OnDecidePolicy(void* view, void* decision, int type, void* self);
  static void* OnCreate(void* view, void* action, void* self);
  static int OnLoadFailed(void* view, int event, const char* uri, void* error, void* self);
  static int OnKeyPress(void* view, void* event, void* self);
  static int OnKeyRelease(void* view, void* event, void* self);
  static int OnContextMenu(void* view, void* menu, void* event, void* hit, void* self);
  static void OnTitle(void* view, void* spec, void* self);
  static int OnScriptDialog(void* view, void* dialog, void* self);
  void OnFrameLoaded(std::uint64_t frame, const std::string& location);
  // `previewTemplate`: the print-preview page (a res: address) the preview shows, when given.
  HRESULT Print(bool preview, bool prompt, const std::string& previewTemplate = {});
  bool FireBeforeNavigate(const std::string& url, const std::string& headers);
  // A quorvane: address the page asked for goes to the host's navigation (never the engine's).
  void OpenInHost(const std::string& url, bool plainRequest);
  Variant DocumentProp();
  std::string LocationProp();
  com::Status Navigate2Late(const Variant& url, const Variant& flags, const Variant& targetFrame,
                            const Variant& postData, const Variant& headers);

  BridgeHost& host_;
  win::HWND container_, root_;
  std::unique_ptr<WebPanel> panel_;
  GtkWidget* layout_ = nullptr;
  ComPtr<web::IDocHostUIHandlerDispatch> handler_;
  com::ConnectionPoint events_;
  ComPtr<GtkDocument> document_;
  std::map<std::uint64_t, ComPtr<GtkFrame>> frames_;  // the current page's, by frame id
  std::uint64_t generation_ = kBlankGeneration;
  std::string frameName_;
  const std::string processGroup_;
  web::ReadyState state_ = web::ReadyState::Uninitialized;
  bool announced_ = false;  // the host's Navigate2 already fired the next BeforeNavigate2
  bool noCompletion_ = false;  // the load under way failed without a page of its own
  bool refocus_ = false;  // hidden while it had the keyboard: takes it back when shown
  bool takeOnShow_ = false;  // asked for the keyboard while hidden: takes it when shown
  // Keys handed to the page and not yet answered, oldest first: the view hands back the ones
  // the page did not use, and those go on to the window layer.
  struct SentKey {
    std::uint32_t time, keyval;
    std::uint16_t code;
  };
  std::vector<SentKey> sentKeys_;
};

}  // namespace gtk
