// The interpreter's and the raster outputs' own failures, each with the message a caller
// shows. Conversion and index errors of the list's values are the automation runtime's
// (com::ComError).
#pragma once

#include <stdexcept>

namespace plotara {

class DrainError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The DRAWBEGIN of a raster output names no file.
class EFilenameError : public DrainError {
 public:
  using DrainError::DrainError;
};

}  // namespace plotara
