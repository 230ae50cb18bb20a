// The class extender ("QUORVANE.ClassExtender.1") and its wrapper ("Qvapui.Wrapper.1"). A
// business object (the parent) keeps one extender, sets its Parent and adds extensions, any
// automation classes created by ProgID or CLSID, under keys. Callers reach an extension as
// the extender's member of its key's name; `FireEvent(Name, [Data])` calls `On<Name>` on
// every extension that has it, in key order. Extensions get the parent through a Wrapper,
// a late-bound proxy that does not keep it alive, so parent, extender and extensions hold no
// cycle. Both the extender's Parent and the wrapper's item are weak references: once the
// parent is gone they fail cleanly (Nothing, E_UNEXPECTED) instead of pointing at freed
// memory. Extensions are reached through DISPIDs from a table (101 upwards, one per key).
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "com/dispatch.h"
#include "com/implements.h"
#include "com/object.h"

namespace qvapui {

// The two classes' dual interfaces; each class leaves error information for its own only.
constexpr com::IID IID_IClassExtender = com::MakeGuid("4A726A08-F16E-4FBF-AA8A-36E14B6EAE74");
constexpr com::IID IID_IWrapper = com::MakeGuid("454E9061-FEFF-4B74-B812-B40C780E86A9");

class Wrapper final : public com::Implements<com::ISupportErrorInfo> {
 public:
  static constexpr const char* kProgId = "Qvapui.Wrapper.1";
  static constexpr com::DISPID kItemId = 0x60020000;

  com::HRESULT InterfaceSupportsErrorInfo(const com::IID& riid) override {
    return riid == IID_IWrapper ? com::S_OK : com::S_FALSE;
  }

  // The item is set once; E_POINTER for none, E_UNEXPECTED the second time. Setting it writes
  // "OBJECT RELEASED: <n>" to the debugger sink, n being the item's reference count (the
  // wrapper holds none of its own).
  com::HRESULT PutItem(com::IDispatch* item);

  // The debugger sink: standard error unless replaced (an empty function restores it).
  using DebugSink = std::function<void(std::string_view line)>;
  static void SetDebugSink(DebugSink sink);
  // The item with a new reference; E_UNEXPECTED when there is none (or it has gone).
  com::HRESULT GetItem(com::ComPtr<com::IDispatch>& out) const;

  // Every late-bound name and call goes to the item.
  com::HRESULT GetIDsOfNames(std::string_view name, com::DISPID& id) override;
  com::HRESULT Invoke(com::DISPID id, com::WORD flags, std::span<com::Variant> args,
                      com::Variant* result, com::ExcepInfo* excep) override;

 protected:
  com::HRESULT QueryExtra(const com::IID& riid, void** out) override;

 private:
  com::WeakRef<com::Object> item_;
  bool set_ = false;
};

class ClassExtender final : public com::Implements<com::ISupportErrorInfo> {
 public:
  static constexpr const char* kProgId = "QUORVANE.ClassExtender.1";
  static constexpr com::DISPID kFirstExtensionId = 101;
  // The longest event member name FireEvent forms ("On" and the event's name).
  static constexpr std::size_t kMaxEventMember = 1023;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return kProgId; }

  com::Status AddExtension(const com::Variant& key, const com::Variant& progId);
  com::Variant GetParent() const;
  com::Status PutParent(const com::Variant& parent);
  com::Status FireEvent(const com::Variant& eventName, com::Variant& eventData);

  std::size_t ExtensionCount() const { return extensions_.size(); }
  com::HRESULT InterfaceSupportsErrorInfo(const com::IID& riid) override {
    return riid == IID_IClassExtender ? com::S_OK : com::S_FALSE;
  }

 protected:
  com::HRESULT QueryExtra(const com::IID& riid, void** out) override;
  com::HRESULT ResolveName(std::string_view name, com::DISPID& id) override;
  com::HRESULT InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args,
                             com::Variant* result, com::ExcepInfo* excep) override;

 private:
  struct Extension {
    com::ComPtr<com::IDispatch> object;
    com::DISPID id = 0;
    bool invoked = false;  // OnInvoke attempted
  };
  // Keys compare with case, in the order of their UTF-16 code units (which is not that of
  // their UTF-8 bytes once a character lies beyond U+FFFF).
  struct KeyOrder {
    bool operator()(const std::string& a, const std::string& b) const;
  };
  std::map<std::string, Extension, KeyOrder> extensions_;
  std::vector<const std::string*> byId_;  // DISPID - kFirstExtensionId → key
  com::WeakRef<com::Object> parent_;
};

}  // namespace qvapui
