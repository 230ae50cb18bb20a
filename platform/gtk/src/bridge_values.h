// Automation values on the bridge's wire, host side: objects travel as handles into a
// per-connection table, so a page's proxy names the host object it stands for.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>

#include "com/object.h"
#include "com/variant.h"
#include "wire.h"

namespace gtk {

class HandleTable {
 public:
  // A handle for `object`, held for the page `page` names (the page whose values are being
  // written) until that page lets it go or its document is replaced.
  std::uint32_t Add(com::IDispatch* object);
  com::IDispatch* Find(std::uint32_t handle) const;
  void Drop(std::uint32_t handle) { objects_.erase(handle); }
  // Lets go of every object a page's documents held: its document was replaced or the page
  // closed, so no script there can name them again (its proxies die with their document,
  // without telling). The objects are released after the table no longer lists them.
  void DropPage(std::uint64_t page);
  std::size_t size() const noexcept { return objects_.size(); }
  std::uint64_t page = 0;

  // Makes the host's object for a page object id; set by the connection for the frame whose
  // values are being read.
  std::function<com::Variant(std::uint32_t)> pageObject;
  // The id of `object` when it is one of those page objects (it goes back as itself).
  std::function<bool(com::IDispatch* object, std::uint32_t& id)> pageObjectId;
  // The page's window.external (handle 0), which a page hands back as itself; set with the
  // two above.
  std::function<com::Variant()> external;

 private:
  struct Held {
    com::ComPtr<com::IDispatch> object;
    std::uint64_t page;
  };
  std::unordered_map<std::uint32_t, Held> objects_;
  std::uint32_t next_ = 1;  // 0 is the page's window.external
};

// Throws ComError for a value a page cannot hold (an object without IDispatch, a
// multi-dimensional array).
wire::Value ToWire(const com::Variant& v, HandleTable& handles);
// A by-reference Variant travels as a Ref box around its target's value.
wire::Value ToWireArg(const com::Variant& v, HandleTable& handles);
com::Variant FromWire(const wire::Value& v, const HandleTable& handles);

}  // namespace gtk
