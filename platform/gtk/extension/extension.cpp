// The web-process half of the bridge, loaded by WebKit into every web process of the host's
// web context. In frames of the program's own pages it installs window.external (glue_js.h)
// over two native functions; a call to the host writes a request on the host's socket and
// blocks reading, serving the host's calls into pages of this process while it waits.
#include <glib-unix.h>
#include <webkit2/webkit-web-extension.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

#include "glue_js.h"
#include "wire.h"

namespace {

using gtk::wire::Message;
using gtk::wire::Op;
using gtk::wire::Value;
namespace wire = gtk::wire;

struct FrameBridge {
  JSCContext* context = nullptr;
  JSCValue* pageCall = nullptr;  // the glue's function serving the host's calls
};

struct State {
  WebKitWebExtension* extension = nullptr;
  int fd = -1;
  std::string ownFolder;
  std::uint32_t nextNest = 0;
  // The calls to the host waiting on this process's stack, and answers the host gave to one
  // further down the stack while a call of the host into a page was served on top of it (the
  // two requests crossed on the socket): each waits here for its call to take it.
  std::set<std::uint32_t> waiting;
  std::map<std::uint32_t, Message> earlyAnswers;
  std::map<std::uint64_t, FrameBridge> frames;
  std::map<std::uint64_t, std::uint64_t> mainFrames;  // page → its top frame
  // Pages whose scripts have called the host since the loop last ran here, and whether the
  // loop is to tell the host that they are done.
  std::set<std::uint64_t> openTurns;
  bool turnEndQueued = false;
};
State g;

struct CallSite {
  std::uint64_t page;
  std::uint64_t frame;
};

void Drop(FrameBridge& f) {
  if (f.pageCall) g_object_unref(f.pageCall);
  if (f.context) g_object_unref(f.context);
  f = {};
}

// ---- texts: whole both ways ----

// A page's text as UTF-8, NUL characters included: the C string of jsc_value_to_string would
// end at the first one, handing on a shorter text than the page gave (a search for "a\0b"
// would become one for "a").
std::string TextOf(JSCValue* value) {
  GBytes* bytes = jsc_value_to_string_as_bytes(value);
  if (!bytes) return {};
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  std::string out(data ? data : "", data ? size : 0);
  g_bytes_unref(bytes);
  return out;
}

JSCValue* NewText(JSCContext* ctx, const std::string& text) {
  GBytes* bytes = g_bytes_new(text.data(), text.size());
  JSCValue* v = jsc_value_new_string_from_bytes(ctx, bytes);
  g_bytes_unref(bytes);
  return v;
}

// ---- values: wire ↔ the glue's [tag, payload] pairs ----

JSCValue* Pair(JSCContext* ctx, std::uint16_t tag, JSCValue* payload) {
  GPtrArray* a = g_ptr_array_new_with_free_func(g_object_unref);
  g_ptr_array_add(a, jsc_value_new_number(ctx, tag));
  g_ptr_array_add(a, payload);
  JSCValue* v = jsc_value_new_array_from_garray(ctx, a);
  g_ptr_array_unref(a);
  return v;
}

JSCValue* ToJs(JSCContext* ctx, const Value& v);

JSCValue* ListToJs(JSCContext* ctx, const std::vector<Value>& items) {
  GPtrArray* a = g_ptr_array_new_with_free_func(g_object_unref);
  for (const Value& item : items) g_ptr_array_add(a, ToJs(ctx, item));
  JSCValue* v = jsc_value_new_array_from_garray(ctx, a);
  g_ptr_array_unref(a);
  return v;
}

JSCValue* ToJs(JSCContext* ctx, const Value& v) {
  switch (v.tag) {
    case wire::kEmpty: case wire::kNull: return Pair(ctx, v.tag, jsc_value_new_number(ctx, 0));
    case wire::kBool: return Pair(ctx, v.tag, jsc_value_new_boolean(ctx, v.i != 0));
    case wire::kR4: case wire::kR8: case wire::kDate:
      return Pair(ctx, v.tag, jsc_value_new_number(ctx, v.d));
    case wire::kCurrency:
      return Pair(ctx, v.tag, jsc_value_new_number(ctx, static_cast<double>(v.i) / 10000.0));
    case wire::kString: return Pair(ctx, v.tag, NewText(ctx, v.s));
    case wire::kArray: return Pair(ctx, v.tag, ListToJs(ctx, v.items));
    case wire::kRef:
      return Pair(ctx, v.tag, v.items.empty() ? Pair(ctx, wire::kEmpty, jsc_value_new_number(ctx, 0))
                                              : ToJs(ctx, v.items[0]));
    default:  // integers, errors, object handles
      return Pair(ctx, v.tag, jsc_value_new_number(ctx, static_cast<double>(v.i)));
  }
}

JSCValue* At(JSCValue* array, unsigned i) { return jsc_value_object_get_property_at_index(array, i); }

unsigned Length(JSCValue* array) {
  if (!jsc_value_is_array(array)) return 0;
  JSCValue* n = jsc_value_object_get_property(array, "length");
  auto len = static_cast<unsigned>(jsc_value_to_int32(n));
  g_object_unref(n);
  return len;
}

Value FromJs(JSCValue* pair);

std::vector<Value> ListFromJs(JSCValue* array) {
  std::vector<Value> out;
  unsigned n = Length(array);
  out.reserve(n);
  for (unsigned i = 0; i < n; ++i) {
    JSCValue* item = At(array, i);
    out.push_back(FromJs(item));
    g_object_unref(item);
  }
  return out;
}

Value FromJs(JSCValue* pair) {
  Value v;
  if (Length(pair) < 2) return v;  // null placeholders of by-reference lists
  JSCValue* t = At(pair, 0);
  JSCValue* x = At(pair, 1);
  v.tag = static_cast<std::uint16_t>(jsc_value_to_int32(t));
  switch (v.tag) {
    case wire::kBool: v.i = jsc_value_to_boolean(x) ? 1 : 0; break;
    case wire::kR8: case wire::kDate: v.d = jsc_value_to_double(x); break;
    case wire::kString: v.s = TextOf(x); break;
    case wire::kArray: v.items = ListFromJs(x); break;
    case wire::kRef: v.items.push_back(FromJs(x)); break;
    default: v.i = static_cast<std::int64_t>(jsc_value_to_double(x)); break;
  }
  g_object_unref(t);
  g_object_unref(x);
  return v;
}

// ---- serving the host ----

void Reply(const Message& m) {
  if (g.fd >= 0) wire::WriteMessage(g.fd, m);
}

void ServePageCall(const Message& call) {
  Message r;
  r.op = call.op == Op::PageRelease ? Op::PageRelease : Op::PageReturn;
  r.nest = call.nest;
  std::uint64_t frame = call.frame;
  if (frame == 0) {
    auto main = g.mainFrames.find(call.page);
    if (main != g.mainFrames.end()) frame = main->second;
  }
  r.frame = frame;
  auto it = g.frames.find(frame);
  if (it == g.frames.end()) {
    if (r.op == Op::PageRelease) return;
    r.status = wire::kMissing;
    r.text = "The page offers no functions to the host";
    Reply(r);
    return;
  }
  JSCContext* ctx = it->second.context;
  JSCValue* fn = g_object_ref(it->second.pageCall);
  g_object_ref(ctx);
  const std::uint32_t flags = call.op == Op::PageRelease ? 0x8000 : call.flags;
  JSCValue* params[4] = {NewText(ctx, call.text), ListToJs(ctx, call.items),
                         jsc_value_new_number(ctx, call.handle), jsc_value_new_number(ctx, flags)};
  JSCValue* res = jsc_value_function_callv(fn, 4, params);
  for (JSCValue* p : params) g_object_unref(p);
  if (JSCException* ex = jsc_context_get_exception(ctx)) {
    r.status = wire::kFailed;
    r.text = jsc_exception_get_message(ex);
    jsc_context_clear_exception(ctx);
  } else if (res && Length(res) >= 4) {
    JSCValue* st = At(res, 0);
    JSCValue* val = At(res, 1);
    JSCValue* refs = At(res, 2);
    JSCValue* text = At(res, 3);
    r.status = jsc_value_to_int32(st);
    r.value = FromJs(val);
    r.items = ListFromJs(refs);
    r.text = TextOf(text);
    for (JSCValue* v : {st, val, refs, text}) g_object_unref(v);
  } else {
    r.status = wire::kFailed;
    r.text = "The page's bridge gave no answer";
  }
  if (res) g_object_unref(res);
  g_object_unref(fn);
  g_object_unref(ctx);
  if (r.op != Op::PageRelease) Reply(r);
}

// Reads until the reply to request `nest`, serving the host's requests meanwhile. The host may
// call a page while this process's own call is already on its way to the host: the host then
// answers that call while the page serves the host's, so the answer can come up further up
// this stack, where it is kept for the call it belongs to.
bool AwaitReply(std::uint32_t nest, Message& reply) {
  g.waiting.insert(nest);
  struct Done {
    std::uint32_t nest;
    ~Done() { g.waiting.erase(nest); }
  } done{nest};
  while (g.fd >= 0) {
    if (auto early = g.earlyAnswers.find(nest); early != g.earlyAnswers.end()) {
      reply = std::move(early->second);
      g.earlyAnswers.erase(early);
      return true;
    }
    Message m;
    if (!wire::ReadMessage(g.fd, m, -1)) {
      close(g.fd);
      g.fd = -1;
      return false;
    }
    if (m.op == Op::PageCall || m.op == Op::PageRelease) {
      ServePageCall(m);
    } else if (m.op == Op::Return && m.nest == nest) {
      reply = std::move(m);
      return true;
    } else if (m.op == Op::Return && g.waiting.count(m.nest)) {
      g.earlyAnswers.emplace(m.nest, std::move(m));
    }
  }
  return false;
}

// A script that calls the host runs on in this process after each answer: the host cannot
// tell where one script's run ends, yet a step it keeps from running between two calls of
// one script (a page update between a save and the navigation after it) must wait for the
// script to finish. The loop runs again only once the script has returned: that is when the
// host is told.
gboolean SendTurnEnds(gpointer) {
  g.turnEndQueued = false;
  for (std::uint64_t page : std::exchange(g.openTurns, {})) {
    Message m;
    m.op = Op::TurnEnd;
    m.page = page;
    if (g.fd >= 0) wire::WriteMessage(g.fd, m);
  }
  return G_SOURCE_REMOVE;
}

void OpenTurn(std::uint64_t page) {
  g.openTurns.insert(page);
  if (std::exchange(g.turnEndQueued, true)) return;
  g_idle_add_full(G_PRIORITY_DEFAULT, SendTurnEnds, nullptr, nullptr);
}

JSCValue* NativeInvoke(GPtrArray* args, gpointer data) {
  auto* site = static_cast<CallSite*>(data);
  JSCContext* ctx = jsc_context_get_current();
  Message call;
  call.op = Op::Call;
  call.nest = ++g.nextNest;
  call.page = site->page;
  call.frame = site->frame;
  OpenTurn(site->page);
  if (args->len >= 4) {
    auto arg = [&](unsigned i) { return static_cast<JSCValue*>(g_ptr_array_index(args, i)); };
    call.handle = static_cast<std::uint32_t>(jsc_value_to_double(arg(0)));
    call.text = TextOf(arg(1));
    call.flags = static_cast<std::uint32_t>(jsc_value_to_int32(arg(2)));
    call.items = ListFromJs(arg(3));
  }
  Message reply;
  if (g.fd < 0 || !wire::WriteMessage(g.fd, call) || !AwaitReply(call.nest, reply)) {
    reply = {};
    reply.status = wire::kFailed;
    reply.hr = static_cast<std::int32_t>(0x80004005u);
    reply.text = "The program is no longer answering this page";
  }
  GPtrArray* out = g_ptr_array_new_with_free_func(g_object_unref);
  g_ptr_array_add(out, jsc_value_new_number(ctx, reply.status));
  g_ptr_array_add(out, ToJs(ctx, reply.value));
  g_ptr_array_add(out, ListToJs(ctx, reply.items));
  g_ptr_array_add(out, jsc_value_new_number(ctx, reply.hr));
  g_ptr_array_add(out, NewText(ctx, reply.text));
  g_ptr_array_add(out, NewText(ctx, reply.source));
  JSCValue* result = jsc_value_new_array_from_garray(ctx, out);
  g_ptr_array_unref(out);
  return result;
}

void NativeRelease(GPtrArray* args, gpointer) {
  if (args->len < 1 || g.fd < 0) return;
  Message m;
  m.op = Op::Release;
  m.handle = static_cast<std::uint32_t>(
      jsc_value_to_double(static_cast<JSCValue*>(g_ptr_array_index(args, 0))));
  wire::WriteMessage(g.fd, m);
}

// As on the host's side, the loop's news can be stale: a call to the host made by a script
// of the same turn waits for its answer reading this socket, and serves whatever the host
// sent meanwhile. Nothing to read now leaves the connection open.
gboolean OnSocket(gint fd, GIOCondition, gpointer) {
  Message m;
  bool nothingYet = false;
  if (wire::ReadMessage(fd, m, 0, &nothingYet)) {
    if (m.op == Op::PageCall || m.op == Op::PageRelease) ServePageCall(m);
    return G_SOURCE_CONTINUE;
  }
  if (nothingYet) return G_SOURCE_CONTINUE;
  close(fd);
  g.fd = -1;
  return G_SOURCE_REMOVE;
}

bool IsOwnFile(const char* uri) {
  if (g.ownFolder.empty() || !g_str_has_prefix(uri, "file:")) return false;
  char* path = g_filename_from_uri(uri, nullptr, nullptr);
  if (!path) return false;
  char* canonical = g_canonicalize_filename(path, nullptr);
  bool own = g_str_has_prefix(canonical, (g.ownFolder + "/").c_str());
  g_free(canonical);
  g_free(path);
  return own;
}

void NativeLoaded(GPtrArray* args, gpointer data) {
  auto* site = static_cast<CallSite*>(data);
  if (g.fd < 0 || args->len < 1) return;
  // Only the engine's own load event counts, not one a page script dispatches.
  JSCValue* trusted =
      jsc_value_object_get_property(static_cast<JSCValue*>(g_ptr_array_index(args, 0)), "isTrusted");
  bool real = trusted && jsc_value_to_boolean(trusted);
  if (trusted) g_object_unref(trusted);
  if (!real) return;
  JSCValue* href = jsc_context_evaluate(jsc_context_get_current(), "location.href", -1);
  char* text = href ? jsc_value_to_string(href) : nullptr;
  Message m;
  m.op = Op::FrameLoaded;
  m.page = site->page;
  m.frame = site->frame;
  m.text = text ? text : "";
  g_free(text);
  if (href) g_object_unref(href);
  wire::WriteMessage(g.fd, m);
}

// The host learns when each inner frame's document has loaded, and where it ended up; the top
// frame's load the UI process reports itself. The listener is no global, so pages (remote
// ones too) cannot reach it.
void WatchFrameLoad(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame) {
  JSCContext* ctx = webkit_frame_get_js_context_for_script_world(frame, world);
  auto* site = new CallSite{webkit_web_page_get_id(page), webkit_frame_get_id(frame)};
  JSCValue* listener = jsc_value_new_function_variadic(
      ctx, nullptr, G_CALLBACK(NativeLoaded), site,
      [](gpointer p) { delete static_cast<CallSite*>(p); }, G_TYPE_NONE);
  JSCValue* global = jsc_context_get_global_object(ctx);
  JSCValue* done = jsc_value_object_invoke_method(global, "addEventListener", G_TYPE_STRING,
                                                  "load", JSC_TYPE_VALUE, listener, G_TYPE_NONE);
  if (jsc_context_get_exception(ctx)) jsc_context_clear_exception(ctx);
  for (JSCValue* v : {done, global, listener})
    if (v) g_object_unref(v);
  g_object_unref(ctx);
}

void OnWindowObjectCleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame,
                           gpointer) {
  std::uint64_t frameId = webkit_frame_get_id(frame);
  auto old = g.frames.find(frameId);
  if (old != g.frames.end()) {
    Drop(old->second);
    g.frames.erase(old);
  }
  if (webkit_frame_is_main_frame(frame)) g.mainFrames[webkit_web_page_get_id(page)] = frameId;
  else WatchFrameLoad(world, page, frame);
  const char* uri = webkit_frame_get_uri(frame);
  if (!uri || !(g_str_has_prefix(uri, "res:") || IsOwnFile(uri))) {
    // A page of elsewhere gets no bridge, but the program learns that the page's document
    // changed: what the document before held from it can go.
    if (webkit_frame_is_main_frame(frame)) {
      Message ready;
      ready.op = Op::FrameReady;
      ready.page = webkit_web_page_get_id(page);
      ready.frame = frameId;
      ready.flags = 1;
      ready.text = uri ? uri : "";
      Reply(ready);
    }
    return;
  }

  JSCContext* ctx = webkit_frame_get_js_context_for_script_world(frame, world);
  auto* site = new CallSite{webkit_web_page_get_id(page), frameId};
  JSCValue* native = jsc_value_new_object(ctx, nullptr, nullptr);
  JSCValue* invoke = jsc_value_new_function_variadic(
      ctx, "invoke", G_CALLBACK(NativeInvoke), site,
      [](gpointer p) { delete static_cast<CallSite*>(p); }, JSC_TYPE_VALUE);
  JSCValue* release = jsc_value_new_function_variadic(ctx, "release", G_CALLBACK(NativeRelease),
                                                      nullptr, nullptr, G_TYPE_NONE);
  jsc_value_object_set_property(native, "invoke", invoke);
  jsc_value_object_set_property(native, "release", release);
  JSCValue* glue = jsc_context_evaluate(ctx, gtk::ext::kGlue, -1);
  JSCValue* pageCall = glue && jsc_value_is_function(glue)
                           ? jsc_value_function_call(glue, JSC_TYPE_VALUE, native, G_TYPE_NONE)
                           : nullptr;
  if (JSCException* ex = jsc_context_get_exception(ctx)) {
    g_warning("window.external could not be installed: %s", jsc_exception_get_message(ex));
    jsc_context_clear_exception(ctx);
  }
  for (JSCValue* v : {native, invoke, release, glue})
    if (v) g_object_unref(v);
  if (!pageCall || !jsc_value_is_function(pageCall)) {
    if (pageCall) g_object_unref(pageCall);
    g_object_unref(ctx);
    return;
  }
  g.frames[frameId] = FrameBridge{ctx, pageCall};
  g_object_weak_ref(G_OBJECT(frame), [](gpointer id, GObject*) {
    auto it = g.frames.find(reinterpret_cast<std::uintptr_t>(id));
    if (it == g.frames.end()) return;
    Drop(it->second);
    g.frames.erase(it);
  }, reinterpret_cast<gpointer>(static_cast<std::uintptr_t>(frameId)));

  Message ready;
  ready.op = Op::FrameReady;
  ready.page = site->page;
  ready.frame = frameId;
  ready.flags = webkit_frame_is_main_frame(frame) ? 1 : 0;
  ready.text = uri;
  Reply(ready);
}

void OnPageCreated(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  Message hello;
  hello.op = Op::Hello;
  hello.page = webkit_web_page_get_id(page);
  Reply(hello);
}

int Connect(const char* path) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (std::strlen(path) >= sizeof addr.sun_path) {
    close(fd);
    return -1;
  }
  std::strcpy(addr.sun_path, path);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(
    WebKitWebExtension* extension, const GVariant* data) {
  const char* socketPath = nullptr;
  const char* folder = nullptr;
  if (!data || !g_variant_is_of_type(const_cast<GVariant*>(data), G_VARIANT_TYPE("(ss)"))) return;
  g_variant_get(const_cast<GVariant*>(data), "(&s&s)", &socketPath, &folder);
  g.extension = extension;
  if (folder && *folder) {
    char* canonical = g_canonicalize_filename(folder, nullptr);
    g.ownFolder = canonical;
    g_free(canonical);
  }
  g.fd = Connect(socketPath);
  if (g.fd < 0) {
    g_warning("The bridge cannot reach the program at %s", socketPath);
    return;
  }
  g_unix_fd_add(g.fd, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), OnSocket, nullptr);
  g_signal_connect(extension, "page-created", G_CALLBACK(OnPageCreated), nullptr);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(OnWindowObjectCleared), nullptr);
}
