// The host half of the bridge (bridge_host.h): the web context that loads the extension, the
// listening socket its web processes connect to, and the request loop of each connection.
#include "gtk/bridge_host.h"

#include <webkit2/webkit2.h>
#include <glib-unix.h>
#include <glib/gstdio.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <vector>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "bridge_values.h"
#include "print_job.h"
#include "com/dispatch.h"
#include "com/strings.h"
#include "com/error.h"
#include "com/hresult.h"
#include "gtk/loop.h"
#include "web/resources.h"
#include "web/url.h"
#include "wire.h"

namespace gtk {
namespace {

using com::HRESULT;
using com::Variant;
using wire::Message;
using wire::Op;

struct Connection;

// What a page object needs of its connection; outlives both, and says when they are gone.
struct Link {
  BridgeHost::Impl* host = nullptr;
  Connection* connection = nullptr;
  bool alive() const { return connection != nullptr; }
};

struct Connection {
  int fd = -1;
  pid_t process = 0;  // the web process at the other end
  guint watch = 0;
  std::uint32_t nextNest = 0;
  // The host's requests waiting on this connection's stack, and answers the page gave to one
  // further down the stack before the one on top (it serves what it reads in order): each
  // waits here for its request to take it.
  std::set<std::uint32_t> waiting;
  std::map<std::uint32_t, Message> earlyAnswers;
  HandleTable handles;
  std::set<std::uint64_t> ownFrames;
  std::shared_ptr<Link> link = std::make_shared<Link>();
};

}  // namespace

struct BridgeHost::Impl {
  Options options;
  web::OriginPolicy origins{""};
  WebKitWebContext* context = nullptr;
  std::string folder;      // private (0700) folder of the socket
  std::string socketPath;
  int listenFd = -1;
  guint listenWatch = 0;
  std::vector<std::unique_ptr<Connection>> connections;
  // Each page's web process: the one that last created the page (its Hello). A page leaves a
  // process for a new one (its process ended, and the view loads it again elsewhere), and the
  // process it left may still have news of it on its way.
  std::map<std::uint64_t, Connection*> pages;
  std::map<std::uint64_t, com::ComPtr<com::IDispatch>> externals;
  std::set<std::uint64_t> pagesWithExternal;
  std::map<std::uint64_t, std::uint64_t> topFrames;  // page → its top frame, when own
  std::map<std::uint64_t, BridgeHost::FrameLoaded> frameWatchers;
  std::set<std::uint64_t> gonePages;  // pages whose process ended and that have not come back
  // Pages whose scripts have called the host and not yet given their process its loop back.
  std::set<std::uint64_t> openTurns;

  void Listen();
  void Accept();
  void Close(Connection& c);
  // Handles one message that is not the reply awaited; false when the connection failed.
  void Handle(Connection& c, Message& m);
  void ServeCall(Connection& c, const Message& m);
  // Sends a PageCall and waits for its answer, serving the page meanwhile.
  HRESULT Request(Connection& c, Message& call, std::span<Variant> args, Variant* result,
                  com::ExcepInfo* excep);
  // Values read from now on come from this frame of this page.
  void ReadFrom(Connection& c, std::uint64_t page, std::uint64_t frame);
};

namespace {

// A script object of a page held by the host: its members are the object's properties and
// methods, its default member the object itself when it is a function.
class PageObject : public com::Object {
 public:
  PageObject(std::shared_ptr<Link> link, std::uint64_t page, std::uint64_t frame,
             std::uint32_t id)
      : link_(std::move(link)), page_(page), frame_(frame), id_(id) {}

  std::uint64_t Page() const { return page_; }
  bool Is(const Link* link, std::uint64_t frame, std::uint32_t& id) const {
    if (link_.get() != link || frame_ != frame) return false;
    id = id_;
    return true;
  }

 protected:
  ~PageObject() override {
    if (!link_->alive() || link_->connection->fd < 0) return;
    Message m;
    m.op = Op::PageRelease;
    m.page = page_;
    m.frame = frame_;
    m.handle = id_;
    wire::WriteMessage(link_->connection->fd, m);
  }

  HRESULT ResolveName(std::string_view name, com::DISPID& id) override {
    for (std::size_t i = 0; i < names_.size(); ++i)
      if (com::EqualsNoCase(names_[i], name)) {
        id = static_cast<com::DISPID>(i + 1);
        return com::S_OK;
      }
    names_.emplace_back(name);
    id = static_cast<com::DISPID>(names_.size());
    return com::S_OK;
  }

  HRESULT InvokeDynamic(com::DISPID id, com::WORD flags, std::span<Variant> args,
                        Variant* result, com::ExcepInfo* excep) override {
    if (!link_->alive()) {
      if (excep) *excep = com::ExcepInfo{com::E_FAIL, "Page", "The page has gone"};
      return com::DISP_E_EXCEPTION;
    }
    if (id < 0 || static_cast<std::size_t>(id) > names_.size()) return com::DISP_E_MEMBERNOTFOUND;
    Message call;
    call.op = Op::PageCall;
    call.page = page_;
    call.frame = frame_;
    call.handle = id_;
    call.flags = flags;
    call.text = id == com::DISPID_VALUE ? std::string() : names_[static_cast<std::size_t>(id - 1)];
    com::ExcepInfo info;
    HRESULT hr = link_->host->Request(*link_->connection, call, args, result, &info);
    if (hr == com::DISP_E_UNKNOWNNAME) return com::DISP_E_MEMBERNOTFOUND;
    if (com::Failed(hr)) {
      // Late-bound callers expect the script's message as exception information.
      if (excep) *excep = com::ExcepInfo{hr, "Page", info.description};
      return com::DISP_E_EXCEPTION;
    }
    return hr;
  }

 private:
  std::shared_ptr<Link> link_;
  std::uint64_t page_, frame_;
  std::uint32_t id_;
  std::vector<std::string> names_;
};

}  // namespace

void BridgeHost::Impl::ReadFrom(Connection& c, std::uint64_t page, std::uint64_t frame) {
  std::shared_ptr<Link> link = c.link;
  c.handles.page = page;
  c.handles.pageObject = [link, page, frame](std::uint32_t id) {
    return Variant(com::ComPtr<PageObject>(com::MakeObject<PageObject>(link, page, frame, id)));
  };
  c.handles.pageObjectId = [link = link.get(), frame](com::IDispatch* d, std::uint32_t& id) {
    auto* object = dynamic_cast<PageObject*>(d);
    return object && object->Is(link, frame, id);
  };
  c.handles.external = [this, page] {
    auto it = externals.find(page);
    return it == externals.end() ? Variant::Nothing() : Variant(it->second);
  };
}

namespace {

gboolean OnListen(gint, GIOCondition, gpointer data) {
  static_cast<BridgeHost::Impl*>(data)->Accept();
  return G_SOURCE_CONTINUE;
}

struct Watch {
  BridgeHost::Impl* host;
  Connection* connection;
};

// The loop's news that the socket is ready can be older than what was read from it since: a
// call into one of the process's pages, made while serving another source of the same turn
// (or a loop nested in one), reads the socket ahead of this watch. Only the end of the
// stream, or a broken message, ends the connection; nothing to read now does not.
gboolean OnConnection(gint fd, GIOCondition, gpointer data) {
  auto* w = static_cast<Watch*>(data);
  Message m;
  bool nothingYet = false;
  if (wire::ReadMessage(fd, m, 0, &nothingYet)) {
    w->host->Handle(*w->connection, m);
    return G_SOURCE_CONTINUE;
  }
  if (nothingYet) return G_SOURCE_CONTINUE;
  w->connection->watch = 0;
  w->host->Close(*w->connection);
  return G_SOURCE_REMOVE;
}

// The MIME type of a registered resource: its declared type, else its name's extension.
const char* MimeOf(const web::Resource& r, std::string_view url) {
  static const std::pair<const char*, const char*> kTypes[] = {
      {"html", "text/html"}, {"htm", "text/html"}, {"css", "text/css"},
      {"js", "text/javascript"}, {"gif", "image/gif"}, {"png", "image/png"},
      {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"}, {"bmp", "image/bmp"},
      {"ico", "image/x-icon"}, {"svg", "image/svg+xml"}, {"xml", "text/xml"},
  };
  auto lookup = [](std::string_view key) -> const char* {
    for (const auto& [name, mime] : kTypes)
      if (g_ascii_strncasecmp(name, key.data(), key.size()) == 0 && name[key.size()] == 0)
        return mime;
    return nullptr;
  };
  if (const char* mime = lookup(r.type)) return mime;
  auto dot = url.rfind('.');
  if (dot != std::string_view::npos)
    if (const char* mime = lookup(url.substr(dot + 1))) return mime;
  return "text/html";
}

// res: addresses from the process's resource registry.
void ServeResource(WebKitURISchemeRequest* request, gpointer) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  std::optional<web::Resource> found = web::ResourceRegistry::Global().FindUrl(uri);
  if (!found) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "No resource at %s", uri);
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  const char* mime = MimeOf(*found, uri);
  GBytes* bytes = g_bytes_new(found->content.data(), found->content.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(found->content.size()),
                                   mime);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// quorvane: addresses are the program's commands. The browser hands a page's navigation to
// one to the program's navigation and never lets the engine load it, so the engine's loader
// gives a page nothing from them (a picture or script naming one fails).
void RefuseCommand(WebKitURISchemeRequest* request, gpointer) {
  GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED,
                              "%s is a command of the program, not a page or a resource",
                              webkit_uri_scheme_request_get_uri(request));
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

}  // namespace

void ServeResources(WebKitWebContext* context) {
  // The mark lives on the context itself: a later context at a freed one's address is new.
  static const char kServed[] = "quorvane-res-served";
  if (g_object_get_data(G_OBJECT(context), kServed)) return;
  g_object_set_data(G_OBJECT(context), kServed, GINT_TO_POINTER(1));
  webkit_web_context_register_uri_scheme(context, "res", ServeResource, nullptr, nullptr);
  // The program's pages link the theme's style sheets and pictures from the install tree
  // (file:), which only pages of a local scheme may load.
  webkit_security_manager_register_uri_scheme_as_local(webkit_web_context_get_security_manager(context), "res");
}

namespace {

void Fail(Message& r, HRESULT hr, std::string text, std::string source = {}) {
  r.status = wire::kFailed;
  r.hr = hr;
  r.text = text.empty() ? com::ComError(hr).description() : std::move(text);
  r.source = std::move(source);
}

std::function<std::string(const std::string&)>& FailureWording() {
  static std::function<std::string(const std::string&)> wording;
  return wording;
}

// A failure a member of the program raised, worded for the page that called it.
void MemberFailed(Message& r, HRESULT hr, std::string text, std::string source) {
  Fail(r, hr, std::move(text), std::move(source));
  if (FailureWording()) r.text = FailureWording()(r.text);
}

}  // namespace

void BridgeHost::SetFailureWording(std::function<std::string(const std::string&)> wording) {
  FailureWording() = std::move(wording);
}

void BridgeHost::Impl::Listen() {
  std::string base = g_get_user_runtime_dir();
  std::string pattern = base + "/quorvane-bridge-XXXXXX";
  if (!g_mkdtemp_full(pattern.data(), 0700))
    throw com::ComError(com::E_FAIL, "BridgeHost", "Cannot create the bridge folder in " + base);
  folder = pattern;
  socketPath = folder + "/socket";
  listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (listenFd < 0 || socketPath.size() >= sizeof addr.sun_path)
    throw com::ComError(com::E_FAIL, "BridgeHost", "Cannot open the bridge socket");
  std::strcpy(addr.sun_path, socketPath.c_str());
  if (bind(listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      listen(listenFd, 16) != 0)
    throw com::ComError(com::E_FAIL, "BridgeHost",
                        "Cannot listen on " + socketPath + ": " + std::strerror(errno));
  listenWatch = g_unix_fd_add(listenFd, G_IO_IN, OnListen, this);
}

void BridgeHost::Impl::Accept() {
  int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return;
  // Only our own processes may talk to the host, whatever the folder's mode.
  ucred peer{};
  socklen_t len = sizeof peer;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0 || peer.uid != getuid()) {
    close(fd);
    return;
  }
  auto c = std::make_unique<Connection>();
  c->fd = fd;
  c->process = peer.pid;
  c->link->host = this;
  c->link->connection = c.get();
  auto* watch = new Watch{this, c.get()};
  c->watch = g_unix_fd_add_full(G_PRIORITY_DEFAULT, fd,
                                static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                                OnConnection, watch,
                                [](gpointer p) { delete static_cast<Watch*>(p); });
  connections.push_back(std::move(c));
}

void BridgeHost::Impl::Close(Connection& c) {
  c.link->connection = nullptr;
  if (c.watch) g_source_remove(c.watch);
  c.watch = 0;
  if (c.fd >= 0) close(c.fd);
  c.fd = -1;
  // Its pages' process has gone: calls into them fail at once until they come back in another.
  for (auto it = pages.begin(); it != pages.end();) {
    if (it->second == &c) {
      pagesWithExternal.erase(it->first);
      topFrames.erase(it->first);
      openTurns.erase(it->first);
      gonePages.insert(it->first);
      it = pages.erase(it);
    } else {
      ++it;
    }
  }
}

void BridgeHost::Impl::Handle(Connection& c, Message& m) {
  // Only the page's own process speaks for it; news from one it has left (or of a page the
  // host has forgotten) changes nothing.
  const auto own = pages.find(m.page);
  const bool fromItsProcess = own != pages.end() && own->second == &c;
  switch (m.op) {
    case Op::Hello:
      pages[m.page] = &c;
      gonePages.erase(m.page);
      break;
    case Op::FrameReady:
      // A new document in the page's main frame: the scripts of the one before, its frames'
      // included, are gone with the objects they were handed (in whichever process).
      if (m.flags & 1) c.handles.DropPage(m.page);
      if (!fromItsProcess) break;
      // The extension decides, but the host holds its own view of which pages are its own.
      if (!origins.IsOwnOrigin(m.text)) break;
      c.ownFrames.insert(m.frame);
      if (m.flags & 1) {
        pagesWithExternal.insert(m.page);
        topFrames[m.page] = m.frame;
      }
      break;
    case Op::FrameLoaded: {
      if (!fromItsProcess) break;
      auto it = frameWatchers.find(m.page);
      if (it == frameWatchers.end()) break;
      BridgeHost::FrameLoaded watcher = it->second;  // it may forget the page meanwhile
      watcher(m.frame, m.text);
      break;
    }
    case Op::Call:
      if (fromItsProcess) openTurns.insert(m.page);
      ServeCall(c, m);
      break;
    case Op::TurnEnd:
      if (fromItsProcess) openTurns.erase(m.page);
      break;
    case Op::Release: c.handles.Drop(m.handle); break;
    default: break;  // a stray reply: nobody waits for it any more
  }
}

void BridgeHost::Impl::ServeCall(Connection& c, const Message& m) {
  Message r;
  r.op = Op::Return;
  r.nest = m.nest;
  // Held for the call: the call may let the page's document go (a navigation that runs the
  // events), and the objects its scripts held with it.
  com::ComPtr<com::IDispatch> target;
  if (!c.ownFrames.count(m.frame)) {
    Fail(r, com::E_ACCESSDENIED, "This page may not call the program");
  } else if (m.handle == 0) {
    auto it = externals.find(m.page);
    if (it != externals.end()) target = it->second;
    if (!target) Fail(r, com::E_NOINTERFACE, "This page has no window.external");
  } else if (!(target = com::ComPtr<com::IDispatch>(c.handles.Find(m.handle)))) {
    Fail(r, com::E_POINTER, "The object was released");
  }
  if (target) {
    try {
      com::DISPID id = com::DISPID_VALUE;
      HRESULT hr = m.text.empty() ? com::S_OK : target->GetIDsOfNames(m.text, id);
      if (com::Failed(hr)) {
        Fail(r, hr, "Object doesn't support this property or method: " + m.text);
      } else if ((m.flags & wire::kDescribe) && com::IsCalledMember(target.get(), id)) {
        r.status = com::IsParameterizedProperty(target.get(), id) ? wire::kCallableProperty : wire::kCallable;
      } else {
        ReadFrom(c, m.page, m.frame);
        const auto n = m.items.size();
        std::vector<Variant> boxes(n), args(n);
        for (std::size_t i = 0; i < n; ++i) {
          if (m.items[i].tag == wire::kRef) {
            boxes[i] = FromWire(m.items[i], c.handles);
            args[i] = Variant::ByRef(boxes[i]);
          } else {
            args[i] = FromWire(m.items[i], c.handles);
          }
        }
        const bool putRef = (m.flags & com::DISPATCH_PROPERTYPUTREF) != 0;
        const bool put = putRef || (m.flags & com::DISPATCH_PROPERTYPUT) != 0;
        const com::WORD flags = put ? (putRef ? com::DISPATCH_PROPERTYPUTREF : com::DISPATCH_PROPERTYPUT)
                                    : static_cast<com::WORD>(m.flags & 0x3 ? m.flags & 0x3 : 3);
        Variant result;
        com::ExcepInfo ex;
        hr = target->Invoke(id, flags, args, put ? nullptr : &result, &ex);
        if (hr == com::DISP_E_EXCEPTION) {
          MemberFailed(r, ex.scode ? ex.scode : hr, ex.description, ex.source);
        } else if (com::Failed(hr)) {
          Fail(r, hr, {});
        } else {
          ReadFrom(c, m.page, m.frame);  // a call served meanwhile read for its own page
          r.value = ToWire(result, c.handles);
          r.items.reserve(n);
          for (std::size_t i = 0; i < n; ++i)
            r.items.push_back(m.items[i].tag == wire::kRef ? ToWire(boxes[i], c.handles)
                                                           : wire::Value{});
        }
      }
    } catch (const com::ComError& e) {
      MemberFailed(r, e.hr(), e.description(), e.source());
    }
  }
  if (c.fd >= 0 && !wire::WriteMessage(c.fd, r)) Close(c);
}

BridgeHost::BridgeHost(Options options) : impl_(std::make_unique<Impl>()) {
  impl_->options = std::move(options);
  impl_->origins = web::OriginPolicy(impl_->options.ownFolder);
  // The web-process sandbox does not run as root; ordinary users keep it.
  if (geteuid() == 0) setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 1);
  impl_->Listen();
  WebKitWebContext* ctx = webkit_web_context_new();
  impl_->context = ctx;
  g_signal_connect(ctx, "initialize-web-extensions", G_CALLBACK(+[](WebKitWebContext* c, gpointer d) {
    auto* impl = static_cast<Impl*>(d);
    webkit_web_context_set_web_extensions_directory(c, impl->options.extensionFolder.c_str());
    webkit_web_context_set_web_extensions_initialization_user_data(
        c, g_variant_new("(ss)", impl->socketPath.c_str(), impl->options.ownFolder.c_str()));
  }), impl_.get());
  ServeResources(ctx);
  // The program's commands: only a frame that may load its local pages may even ask for one,
  // so a remote page, or a remote frame inside one of the program's pages, cannot.
  webkit_web_context_register_uri_scheme(ctx, "quorvane", RefuseCommand, nullptr, nullptr);
  webkit_security_manager_register_uri_scheme_as_local(webkit_web_context_get_security_manager(ctx), "quorvane");
  if (geteuid() != 0) {
    webkit_web_context_add_path_to_sandbox(ctx, impl_->folder.c_str(), FALSE);
    webkit_web_context_add_path_to_sandbox(ctx, impl_->options.extensionFolder.c_str(), TRUE);
    if (!impl_->options.ownFolder.empty())
      webkit_web_context_add_path_to_sandbox(ctx, impl_->options.ownFolder.c_str(), TRUE);
  }
}

void BridgeHost::RemoveSocket() {
  g_unlink(impl_->socketPath.c_str());
  g_rmdir(impl_->folder.c_str());
}

BridgeHost::~BridgeHost() {
  for (auto& c : impl_->connections) impl_->Close(*c);
  if (impl_->listenWatch) g_source_remove(impl_->listenWatch);
  if (impl_->listenFd >= 0) close(impl_->listenFd);
  g_unlink(impl_->socketPath.c_str());
  g_rmdir(impl_->folder.c_str());
  if (impl_->context) g_object_unref(impl_->context);
}

WebKitWebContext* BridgeHost::Context() const noexcept { return impl_->context; }

const std::string& BridgeHost::SocketPath() const noexcept { return impl_->socketPath; }

void BridgeHost::SetExternal(std::uint64_t page, com::IDispatch* external) {
  impl_->externals[page] = com::ComPtr<com::IDispatch>(external);
}

void BridgeHost::WatchFrames(std::uint64_t page, FrameLoaded onLoaded) {
  if (onLoaded) impl_->frameWatchers[page] = std::move(onLoaded);
  else impl_->frameWatchers.erase(page);
}

void BridgeHost::Pump(std::uint64_t page) {
  auto it = impl_->pages.find(page);
  if (it == impl_->pages.end()) return;
  Connection& c = *it->second;
  for (;;) {
    Message m;
    bool timedOut = false;
    if (c.fd < 0) return;
    if (!wire::ReadMessage(c.fd, m, 0, &timedOut)) {
      if (!timedOut) impl_->Close(c);
      return;
    }
    impl_->Handle(c, m);
  }
}

void BridgeHost::ForgetPage(std::uint64_t page) {
  if (auto it = impl_->pages.find(page); it != impl_->pages.end()) it->second->handles.DropPage(page);
  impl_->gonePages.erase(page);
  impl_->frameWatchers.erase(page);
  impl_->externals.erase(page);
  impl_->topFrames.erase(page);
  impl_->pages.erase(page);
  impl_->pagesWithExternal.erase(page);
  impl_->openTurns.erase(page);
}

void BridgeHost::PageNavigates(std::uint64_t page) {
  impl_->pagesWithExternal.erase(page);
  impl_->topFrames.erase(page);
}

void BridgeHost::PageProcessGone(std::uint64_t page) {
  Impl& h = *impl_;
  h.gonePages.insert(page);
  h.pagesWithExternal.erase(page);
  h.topFrames.erase(page);
  h.pages.erase(page);  // its connection closes on its own when the socket reports the end
  h.openTurns.erase(page);
}

bool BridgeHost::ScriptTurnOpen(std::uint64_t page) const { return impl_->openTurns.count(page) > 0; }

int BridgeHost::PageProcess(std::uint64_t page) const {
  auto it = impl_->pages.find(page);
  return it != impl_->pages.end() && it->second ? static_cast<int>(it->second->process) : 0;
}

bool BridgeHost::HasExternal(std::uint64_t page, int waitMs) {
  RunUntil([&] { return impl_->pagesWithExternal.count(page) > 0 || impl_->gonePages.count(page) > 0; }, waitMs);
  return impl_->pagesWithExternal.count(page) > 0;
}

bool BridgeHost::PageOf(com::IDispatch* object, std::uint64_t& page) {
  auto* held = dynamic_cast<PageObject*>(object);
  if (!held) return false;
  page = held->Page();
  return true;
}

HRESULT BridgeHost::CallPage(std::uint64_t page, std::string_view name,
                             std::span<Variant> args, Variant* result, com::ExcepInfo* excep) {
  return CallFrame(page, 0, name, args, result, excep);
}

HRESULT BridgeHost::CallFrame(std::uint64_t page, std::uint64_t frame, std::string_view name,
                              std::span<Variant> args, Variant* result, com::ExcepInfo* excep) {
  Impl& h = *impl_;
  // A page that has just loaded may not have introduced itself yet; one whose process has
  // ended will not until it is loaded again.
  RunUntil([&] { return h.pages.count(page) > 0 || h.gonePages.count(page) > 0; }, h.options.pageCallTimeoutMs);
  if (h.gonePages.count(page)) {
    if (excep) *excep = com::ExcepInfo{com::E_FAIL, "Page", "The page's process has gone"};
    return com::E_FAIL;
  }
  auto it = h.pages.find(page);
  if (it == h.pages.end() || it->second->fd < 0) {
    if (excep) *excep = com::ExcepInfo{com::E_FAIL, "Page", "The page is not loaded"};
    return com::E_FAIL;
  }
  Connection& c = *it->second;

  Message call;
  call.op = Op::PageCall;
  call.page = page;
  auto top = h.topFrames.find(page);
  call.frame = frame ? frame : top == h.topFrames.end() ? 0 : top->second;  // 0: the top now
  call.text = std::string(name);
  return h.Request(c, call, args, result, excep);
}

HRESULT BridgeHost::Impl::Request(Connection& c, Message& call, std::span<Variant> args,
                                  Variant* result, com::ExcepInfo* excep) {
  auto fail = [&](HRESULT hr, std::string text) {
    if (excep) *excep = com::ExcepInfo{hr, "Page", std::move(text)};
    return hr;
  };
  // A socket that takes no more, or gives nothing but its end, belongs to a process that has
  // ended: its pages are gone from now on, before the loop or the view has word of it.
  auto gone = [&] {
    Close(c);
    return fail(com::E_FAIL, "The page's process has gone");
  };
  call.nest = ++c.nextNest | 0x80000000u;  // host-side ids never meet the extension's
  try {
    ReadFrom(c, call.page, call.frame);
    for (const Variant& a : args) call.items.push_back(ToWireArg(a, c.handles));
  } catch (const com::ComError& e) {
    return fail(e.hr(), e.description());
  }
  if (!wire::WriteMessage(c.fd, call)) return gone();

  const std::uint32_t nest = call.nest;
  c.waiting.insert(nest);
  struct Done {
    Connection& c;
    std::uint32_t nest;
    ~Done() { c.waiting.erase(nest); }
  } done{c, nest};
  for (;;) {
    Message m;
    if (auto early = c.earlyAnswers.find(nest); early != c.earlyAnswers.end()) {
      m = std::move(early->second);
      c.earlyAnswers.erase(early);
    } else {
      // A call served meanwhile may have found the process gone and closed the connection.
      if (c.fd < 0) return gone();
      bool timedOut = false;
      if (!wire::ReadMessage(c.fd, m, options.pageCallTimeoutMs, &timedOut)) {
        if (timedOut) return fail(com::E_ABORT, "The page did not answer in time");
        return gone();
      }
      if (m.op == Op::PageReturn && m.nest != nest) {
        // An answer to a request further down this stack (one that gave up keeps none).
        if (c.waiting.count(m.nest)) c.earlyAnswers.emplace(m.nest, std::move(m));
        continue;
      }
      if (m.op != Op::PageReturn) {
        Handle(c, m);  // the page calling us back: served here, on this stack
        continue;
      }
    }
    if (m.status == wire::kMissing) return fail(com::DISP_E_UNKNOWNNAME, m.text);
    if (m.status != wire::kOk) return fail(com::SCRIPT_E_RECORDED, m.text);
    // Page objects in the answer belong to the frame that answered.
    ReadFrom(c, call.page, m.frame);
    if (result) *result = FromWire(m.value, c.handles);
    for (std::size_t i = 0; i < args.size() && i < m.items.size(); ++i)
      if (args[i].IsByRef()) args[i].Deref() = FromWire(m.items[i], c.handles);
    return com::S_OK;
  }
}

}  // namespace gtk
