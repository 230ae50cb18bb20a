// `LogFile`: a plain-text log of status lines (time, status, source, description, tab
// separated), started afresh as "<path>-old" is kept when it grows past `MaxKB` thousand bytes.
// The library keeps one for the database export (`QBConnection.DBLog`); clients may make more.
#pragma once

#include <cstdint>
#include <string>

#include "com/object.h"
#include "com/variant.h"

namespace tandrel {

class LogFile : public com::Object {
 public:
  std::int16_t MaxKB = 100;
  std::string Source;

  // Makes the file's folder (the last one only) and the file when missing; the path splits at
  // "/" or "\". A path without a folder raises 9 and changes nothing.
  void SetLogPath(const std::string& path);
  std::string LogPath() const { return logPath_; }
  // Creates the file when missing; entries stay. Never raises.
  com::Variant Clear();
  // Appends one entry and rotates a file grown too large. Never raises.
  void LogEntry(std::int32_t StatusCode, const std::string& Description);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Tandrel50.LogFile"; }

 private:
  std::int16_t GetMaxKB() const { return MaxKB; }
  void PutMaxKB(std::int16_t v) { MaxKB = v; }
  std::string GetSource() const { return Source; }
  void PutSource(const std::string& v) { Source = v; }
  std::string logPath_;
};

}  // namespace tandrel
