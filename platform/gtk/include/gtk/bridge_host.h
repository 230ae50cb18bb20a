// The host half of the window.external bridge: one WebKit web context whose web processes
// load the bridge extension and connect back over a Unix socket in a private folder. Pages
// call the host objects set for them; the host calls page functions by name. The context
// serves res: addresses from the process's resource registry (web/resources.h). Panels
// (web_panel.h) create their views in this context.
//
// Nesting: a side that waits for a reply serves the other side's requests meanwhile, on the
// same stack, so a page blocked in a call to the host can run the host's calls into it and
// those calls can call the host again. While the host waits for a page, other web processes
// wait for the host.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "com/object.h"
#include "com/variant.h"

typedef struct _WebKitWebContext WebKitWebContext;

namespace gtk {

class BridgeHost {
 public:
  struct Options {
    std::string extensionFolder;  // the folder holding the bridge extension module
    std::string ownFolder;        // file: pages under this folder are the program's own
    int pageCallTimeoutMs = 20000;  // how long a page may take to answer the host
  };

  // How the failures the program's members raise reach a page (the text of the page's
  // exception): the program words them for the user; without a wording they go as raised.
  static void SetFailureWording(std::function<std::string(const std::string&)> wording);

  explicit BridgeHost(Options options);
  ~BridgeHost();
  // The listening socket and its folder go; pages already connected keep their connections.
  void RemoveSocket();
  // The page a page object the host holds belongs to; false for any other object.
  static bool PageOf(com::IDispatch* object, std::uint64_t& page);
  BridgeHost(const BridgeHost&) = delete;
  BridgeHost& operator=(const BridgeHost&) = delete;

  WebKitWebContext* Context() const noexcept;
  // Where the web processes connect to the host.
  const std::string& SocketPath() const noexcept;

  // window.external of every own frame of page `page` (null: none; calls then fail).
  void SetExternal(std::uint64_t page, com::IDispatch* external);
  void ForgetPage(std::uint64_t page);
  // The page is about to show another document: whether it has window.external is news again.
  void PageNavigates(std::uint64_t page);
  // The page's web process has ended: until the page introduces itself again (a reload in a
  // new process), calls into it fail at once instead of waiting for it. Its external stays.
  void PageProcessGone(std::uint64_t page);

  // Whether a script of the page has called the host and its process has not yet run its loop
  // again since: the script may still be running, between two of its calls.
  bool ScriptTurnOpen(std::uint64_t page) const;
  // The id of the web process the page introduced itself from last; 0 before it has.
  int PageProcess(std::uint64_t page) const;

  // Whether the page's top frame got window.external, waiting up to `waitMs` for the news.
  bool HasExternal(std::uint64_t page, int waitMs);

  // Calls the page function `name` of the page's top frame. DISP_E_UNKNOWNNAME when there is
  // none (or the page has no bridge), SCRIPT_E_RECORDED with `excep` filled when it raised an
  // error, S_OK with `result` and the by-reference arguments written back otherwise. A page
  // that does not answer in time gives E_ABORT with a description.
  com::HRESULT CallPage(std::uint64_t page, std::string_view name, std::span<com::Variant> args,
                        com::Variant* result, com::ExcepInfo* excep);
  // The same for an inner frame of the page (by the frame id its load news gave).
  com::HRESULT CallFrame(std::uint64_t page, std::uint64_t frame, std::string_view name,
                         std::span<com::Variant> args, com::Variant* result,
                         com::ExcepInfo* excep);

  // Called with each inner frame of the page that finished loading, and its final location.
  using FrameLoaded = std::function<void(std::uint64_t frame, const std::string& location)>;
  void WatchFrames(std::uint64_t page, FrameLoaded onLoaded);
  // Serves what the page's process has sent already (its frames' news come before the UI
  // process hears that the page has loaded).
  void Pump(std::uint64_t page);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace gtk
