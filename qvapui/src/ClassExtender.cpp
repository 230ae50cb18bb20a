// The class extender and wrapper (ClassExtender.h).
#include "ClassExtender.h"

#include <cstdio>
#include <initializer_list>

#include "com/error.h"
#include "com/late.h"
#include "com/registry.h"
#include "com/strings.h"

namespace qvapui {
namespace {

// The message formats with their "%s" and "%x" filled in order ("%x" takes a code's digits).
std::string Format(std::string_view format, std::initializer_list<std::string> parts) {
  std::string out;
  auto part = parts.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() && (format[i + 1] == 's' || format[i + 1] == 'x') &&
        part != parts.end()) {
      out += *part++;
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

// The error's 16-bit code in lower-case hexadecimal digits.
std::string Code(const com::ComError& e) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%x", static_cast<unsigned>(e.hr()) & 0xFFFFu);
  return buf;
}

[[noreturn]] void Report(com::HRESULT hr, std::string text) {
  throw com::ComError(hr, ClassExtender::kProgId, std::move(text));
}

com::Object* AsObject(com::IDispatch* p) { return dynamic_cast<com::Object*>(p); }

// Calls `name` as a method; answers the error when it failed.
std::optional<com::ComError> CallMethod(com::IDispatch* target, std::string_view name,
                                        std::span<com::Variant> args) {
  try {
    com::InvokeByName(target, name, com::DISPATCH_METHOD, args);
    return std::nullopt;
  } catch (const com::ComError& e) {
    return e;
  }
}

// A raised error (an exception with a text) rather than a plain failure.
bool Raised(const com::ComError& e) { return !e.source().empty() || e.hr() == com::DISP_E_EXCEPTION; }

}  // namespace

// --- Wrapper -----------------------------------------------------------------------------

namespace {
Wrapper::DebugSink& Sink() {
  static Wrapper::DebugSink sink;
  return sink;
}
}  // namespace

void Wrapper::SetDebugSink(DebugSink sink) { Sink() = std::move(sink); }

com::HRESULT Wrapper::PutItem(com::IDispatch* item) {
  if (!item) return com::E_POINTER;
  if (set_) return com::E_UNEXPECTED;
  com::Object* o = AsObject(item);
  if (!o) return com::E_INVALIDARG;  // only this program's objects can be held weakly
  item_ = com::WeakRef<com::Object>(o);
  set_ = true;
  const std::string line = "OBJECT RELEASED: " + std::to_string(static_cast<int>(o->RefCount()));
  if (Sink()) Sink()(line);
  else std::fprintf(stderr, "%s\n", line.c_str());
  return com::S_OK;
}

namespace {
// The dual interface is the object's dispatch interface.
template <class T>
com::HRESULT AnswerDual(T* self, const com::IID& dual, const com::IID& riid, void** out) {
  if (riid != dual) return com::E_NOINTERFACE;
  self->AddRef();
  *out = static_cast<com::IDispatch*>(self);
  return com::S_OK;
}
}  // namespace

com::HRESULT Wrapper::QueryExtra(const com::IID& riid, void** out) {
  if (AnswerDual(this, IID_IWrapper, riid, out) == com::S_OK) return com::S_OK;
  return Implements::QueryExtra(riid, out);
}

com::HRESULT Wrapper::GetItem(com::ComPtr<com::IDispatch>& out) const {
  com::ComPtr<com::Object> o = item_.Lock();
  if (!o) return com::E_UNEXPECTED;
  out = com::ComPtr<com::IDispatch>(o.get());
  return com::S_OK;
}

com::HRESULT Wrapper::GetIDsOfNames(std::string_view name, com::DISPID& id) {
  com::ComPtr<com::Object> o = item_.Lock();
  return o ? o->GetIDsOfNames(name, id) : com::E_UNEXPECTED;
}

com::HRESULT Wrapper::Invoke(com::DISPID id, com::WORD flags, std::span<com::Variant> args,
                             com::Variant* result, com::ExcepInfo* excep) {
  com::ComPtr<com::Object> o = item_.Lock();
  return o ? o->Invoke(id, flags, args, result, excep) : com::E_UNEXPECTED;
}

// --- ClassExtender -----------------------------------------------------------------------

bool ClassExtender::KeyOrder::operator()(const std::string& a, const std::string& b) const {
  return com::Utf8ToUtf16(a) < com::Utf8ToUtf16(b);
}

com::Status ClassExtender::AddExtension(const com::Variant& key, const com::Variant& progId) {
  if (key.IsMissing() || progId.IsMissing() || key.IsNull() || progId.IsNull()) return com::E_POINTER;
  const std::string k = key.ToString(), id = progId.ToString();
  // "{…}" is a CLSID, anything else a ProgID (without regard to case).
  com::ComPtr<com::IUnknown> unk;
  com::HRESULT hr = com::ClassRegistry::Instance().CreateInstance(id, unk);
  com::ComPtr<com::IDispatch> ext;
  if (com::Succeeded(hr)) {
    void* p = nullptr;
    hr = unk->QueryInterface(com::IID_IDispatch, &p);
    if (com::Succeeded(hr)) ext = com::ComPtr<com::IDispatch>::Adopt(static_cast<com::IDispatch*>(p));
  }
  if (com::Failed(hr) || !ext)
    Report(com::Failed(hr) ? hr : com::E_NOINTERFACE,
           Format("Could not create extension class '%s'. Extension will be ignored.", {id}));
  if (com::HasMember(ext.get(), "OnNew")) {
    com::ComPtr<Wrapper> wrapper = com::MakeObject<Wrapper>();
    if (com::ComPtr<com::Object> parent = parent_.Lock()) wrapper->PutItem(parent.get());
    com::Variant arg(wrapper);
    if (auto e = CallMethod(ext.get(), "OnNew", std::span<com::Variant>(&arg, 1))) {
      if (Raised(*e))
        Report(com::DISP_E_EXCEPTION,
               Format("Failed calling 'OnNew(Parent)' event in extension class '%s'. Error=%s, "
                      "Source=%s, Code=0x%x. Extension class will be ignored.",
                      {id, e->description(), e->source(), Code(*e)}));
      Report(e->hr(), Format("Could not create extension class '%s'. Extension will be ignored.", {id}));
    }
  }
  // The first extension under a key stays.
  auto [it, added] = extensions_.try_emplace(k);
  if (added) {
    it->second.object = std::move(ext);
    it->second.id = kFirstExtensionId + static_cast<com::DISPID>(byId_.size());
    byId_.push_back(&it->first);
  }
  return com::S_OK;
}

com::HRESULT ClassExtender::QueryExtra(const com::IID& riid, void** out) {
  if (AnswerDual(this, IID_IClassExtender, riid, out) == com::S_OK) return com::S_OK;
  return Implements::QueryExtra(riid, out);
}

com::Variant ClassExtender::GetParent() const {
  com::ComPtr<com::Object> p = parent_.Lock();
  return p ? com::Variant(static_cast<com::IDispatch*>(p.get())) : com::Variant::Nothing();
}

com::Status ClassExtender::PutParent(const com::Variant& parent) {
  if (!parent.IsObject() || parent.IsNothing()) return com::E_POINTER;
  com::Object* o = AsObject(parent.RawDispatch());
  if (!o) return com::E_INVALIDARG;
  parent_ = com::WeakRef<com::Object>(o);
  return com::S_OK;
}

com::Status ClassExtender::FireEvent(const com::Variant& eventName, com::Variant& eventData) {
  // The member's name is cut to its first 1023 UTF-16 code units; a character beyond U+FFFF
  // takes two, and one that would be split goes whole.
  std::string method = "On" + eventName.ToString();
  std::size_t units = 0;
  for (std::size_t i = 0; i < method.size(); ++i) {
    const auto lead = static_cast<unsigned char>(method[i]);
    if ((lead & 0xC0u) == 0x80u) continue;  // within a character
    units += lead >= 0xF0u ? 2 : 1;
    if (units > kMaxEventMember) {
      method.resize(i);
      break;
    }
  }
  const bool withData = !eventData.IsMissing();
  // A snapshot: an event handler may add extensions.
  std::vector<std::pair<std::string, com::ComPtr<com::IDispatch>>> targets;
  for (const auto& [key, ext] : extensions_) targets.emplace_back(key, ext.object);
  for (const auto& [key, ext] : targets) {
    if (!com::HasMember(ext.get(), method)) continue;
    com::Variant arg = com::Ref(eventData);
    auto e = CallMethod(ext.get(), method, std::span<com::Variant>(&arg, withData ? 1 : 0));
    if (!e) continue;
    if (Raised(*e))
      Report(com::DISP_E_EXCEPTION,
             Format("Failed calling '%s()' event in extension class '%s'. Error=%s, Source=%s, Code=0x%x.",
                    {method, key, e->description(), e->source(), Code(*e)}));
    Report(e->hr(), Format("Failed calling '%s()' event in extension class '%s'.", {method, key}));
  }
  return com::S_OK;
}

com::HRESULT ClassExtender::ResolveName(std::string_view name, com::DISPID& id) {
  auto it = extensions_.find(std::string(name));
  if (it == extensions_.end()) {
    id = 0;
    return com::DISP_E_UNKNOWNNAME;
  }
  Extension& ext = it->second;
  if (!ext.invoked) {
    ext.invoked = true;  // tried once, whatever comes of it
    if (com::HasMember(ext.object.get(), "OnInvoke")) {
      if (auto e = CallMethod(ext.object.get(), "OnInvoke", {})) {
        const bool raised = Raised(*e);
        const com::HRESULT hr = raised ? com::DISP_E_EXCEPTION : e->hr();
        com::SetErrorInfo({hr, kProgId,
                           raised ? Format("Failed calling 'OnInvoke' event in extension class '%s'. "
                                           "Error=%s, Source=%s, Code=0x%x.",
                                           {it->first, e->description(), e->source(), Code(*e)})
                                  : Format("Failed calling 'OnInvoke' event in extension class '%s'.",
                                           {it->first})});
        return hr;
      }
    }
  }
  id = ext.id;
  return com::S_OK;
}

com::HRESULT ClassExtender::InvokeDynamic(com::DISPID id, com::WORD, std::span<com::Variant>,
                                          com::Variant* result, com::ExcepInfo*) {
  const auto slot = static_cast<std::size_t>(id - kFirstExtensionId);
  if (id < kFirstExtensionId || slot >= byId_.size()) return com::DISP_E_MEMBERNOTFOUND;
  if (result) *result = com::Variant(extensions_.at(*byId_[slot]).object);
  return com::S_OK;
}

const com::DispatchTable& ClassExtender::Table() const {
  static const auto table = com::DispatchTable::Build<ClassExtender>("ClassExtender")
      .Method("AddExtension", &ClassExtender::AddExtension, 1)
      .Property("Parent", &ClassExtender::GetParent, &ClassExtender::PutParent, 2)
      .Method("FireEvent", &ClassExtender::FireEvent, 3)
      .Done();
  return table;
}

}  // namespace qvapui
