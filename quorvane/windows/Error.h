// QuorvaneError, Shell.LastError: the last error the shell reported, with its message, the
// page and line it came from, a code, a type and a hash that names the error independently of
// the folder the program is installed in. Shell.Error and its kin fill it for modules and
// pages, the page handler's RecordError for script errors; pages read it to show or send a
// report. One per process.
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"
#include "shell/LastErrorRecord.h"

namespace quorvane {

enum ErrorTypeEnum : std::int32_t {
  errortypeNone = -1,
  errortypeUser = 0,
  errortypeSystem = 1,
  errortypeUnexpected = 2
};

class Error : public com::Object, public LastErrorRecord {
 public:
  // A message that, with its location, is this many UTF-16 units or more is kept as "toolong".
  static constexpr std::size_t kTooLongText = 4090;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Quorvane.Error"; }

  std::string Message() const { return message_; }
  std::int32_t Line() const { return line_; }
  void SetLine(std::int32_t line) { line_ = line; }
  std::string Url() const { return url_; }
  com::Status SetUrl(const com::Variant& url);
  bool Reported() const { return reported_; }
  void SetReported(bool reported) { reported_ = reported; }
  std::int32_t Code() const { return code_; }
  void SetCodeMember(std::int32_t code) { code_ = code; }
  void Clear();
  std::int32_t Type() const { return type_; }
  void SetTypeMember(std::int32_t type) { type_ = type; }
  std::string Hash() const { return hash_; }

  // Host-internal (the shell and the page handler): stores the three fields, then computes the
  // hash.
  com::Status Set(const std::string& message, std::int32_t line, const std::string& url) override;
  void SetCode(std::int32_t code, std::int32_t type) override {
    code_ = code;
    type_ = type;
  }

  // The location the hash uses: the URL after its "://", without the application folder.
  static std::string HashLocation(const std::string& url, const std::string& appDir);

 private:
  std::string message_, url_, hash_;
  std::int32_t line_ = -1;
  bool reported_ = false;
  std::int32_t code_ = -1;
  std::int32_t type_ = errortypeUnexpected;
};

}  // namespace quorvane
