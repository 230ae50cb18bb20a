// The headless engine: the pages tests register, control creation, and loop turns.
#include <filesystem>

#include "web/headless_dom.h"
#include "win/queue.h"
#include "win/system.h"
#include "win/window.h"

namespace web {
namespace {

// Gives tests an in-process browser engine, with pages looked up in a map instead of fetched.
// Constructing the engine makes it the current one and destroying it restores its predecessor, so
// engines must end in reverse order of creation. CreateControl attaches a browser to a container
// and remembers it weakly, and Turn then lets time and messages carry its loads forward.
std::string DefaultInstallFolder() {
  return std::filesystem::path(win::GetModuleFileName()).parent_path().string();
}

// The key a URL's page is registered under: res: by library and name, file: by path.
std::string PageKey(std::string_view url) {
  UrlParts parts = ParseUrl(url);
  if (parts.scheme == UrlScheme::Resource) return "res://" + parts.library + "/" + parts.name;
  if (parts.scheme == UrlScheme::File) return "file://" + parts.path;
  return std::string(url);
}

}  // namespace

HeadlessEngine::HeadlessEngine(std::string installFolder)
    : origins_(installFolder.empty() ? DefaultInstallFolder() : std::move(installFolder)),
      previous_(CurrentBrowserEngine()) {
  SetBrowserEngine(this);
}

HeadlessEngine::~HeadlessEngine() {
  browsers_.clear();
  SetBrowserEngine(previous_);
}

void HeadlessEngine::RegisterPage(std::string_view url, PageDefinition page) {
  pages_[PageKey(url)] = std::move(page);
}

const PageDefinition* HeadlessEngine::FindPage(std::string_view url) const {
  auto it = pages_.find(PageKey(url));
  return it == pages_.end() ? nullptr : &it->second;
}

HRESULT HeadlessEngine::CreateControl(win::HWND container, std::string_view url,
                                      ComPtr<IWebBrowser2>& out, std::string_view processGroup) {
  auto browser = com::MakeObject<HeadlessBrowser>(*this, nullptr, std::string());
  browser->SetProcessGroup(std::string(processGroup));
  // A browser whose Attach fails is never listed, and the caller's out stays as it was.
  HRESULT hr = browser->Attach(container, url);
  if (com::Failed(hr)) return hr;
  std::erase_if(browsers_, [](const com::WeakRef<HeadlessBrowser>& w) { return w.Expired(); });
  browsers_.emplace_back(browser);
  out = browser;
  return hr;
}

void HeadlessEngine::Turn(int count) {
  for (int i = 0; i < count; ++i) {
    // The sleep comes first, so a timer due within these 10 ms can be served by the pump of the
    // same turn.
    win::Sleep(10);
    win::PumpMessages();
  }
}

std::vector<ComPtr<HeadlessBrowser>> HeadlessEngine::Browsers() const {
  std::vector<ComPtr<HeadlessBrowser>> live;
  for (const auto& w : browsers_)
    if (ComPtr<HeadlessBrowser> b = w.Lock()) live.push_back(std::move(b));
  return live;
}

ComPtr<HeadlessBrowser> HeadlessEngine::BrowserIn(win::HWND container) const {
  for (ComPtr<HeadlessBrowser>& b : Browsers()) {
    win::HWND view;
    // The view is read only after S_OK, because it is uninitialised until then.
    if (b->GetInPlaceWindow(view) == com::S_OK && win::GetParent(view) == container) return b;
  }
  return nullptr;
}

}  // namespace web
