// The frame every member body runs in: a failing engine call passes with its own HRESULT, any
// other failure becomes E_UNEXPECTED with its text, both with the server's source.
#pragma once

#include <exception>
#include <utility>

#include "com/error.h"
#include "server/engine.h"

namespace plotara::server {

template <class F>
auto InFrame(F&& body) -> decltype(body()) {
  try {
    return body();
  } catch (const EngineCallError&) {
    throw;
  } catch (const com::ComError& e) {
    throw com::ComError(com::E_UNEXPECTED, kEngineProgId, e.description());
  } catch (const std::exception& e) {
    throw com::ComError(com::E_UNEXPECTED, kEngineProgId, e.what());
  }
}

}  // namespace plotara::server
