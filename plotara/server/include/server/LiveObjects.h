// The count of the server's live objects, which decides whether the library may be unloaded.
#pragma once

#include <atomic>

namespace plotara::server {

std::atomic<int>& LiveObjectCount();

// A member of each server class: counted from construction to destruction.
struct LiveObject {
  LiveObject() { ++LiveObjectCount(); }
  ~LiveObject() { --LiveObjectCount(); }
  LiveObject(const LiveObject&) = delete;
  LiveObject& operator=(const LiveObject&) = delete;
};

}  // namespace plotara::server
