// The error object's fields and its hash. The hash is the one the program has always given an
// error, so an error reported from any installation is known by it: MD5 over the first half of
// the text's bytes in UTF-16LE (its length in characters, counted in bytes), with a message too
// long for the text replaced by "toolong".
#include "windows/Error.h"

#include "state/HostState.h"
#include "com/error.h"
#include "com/strings.h"
#include "crypto/hash.h"

namespace quorvane {

const com::DispatchTable& Error::Table() const {
  static const auto table = com::DispatchTable::Build<Error>("QuorvaneError")
      .Get("Message", &Error::Message, 0)
      .Property("Line", &Error::Line, &Error::SetLine, 1)
      .Property("Url", &Error::Url, &Error::SetUrl, 2)
      .Property("Reported", &Error::Reported, &Error::SetReported, 3)
      .Property("Code", &Error::Code, &Error::SetCodeMember, 4)
      .Method("Clear", &Error::Clear, 5)
      .Property("Type", &Error::Type, &Error::SetTypeMember, 6)
      .Get("Hash", &Error::Hash, 7)
      .Done();
  return table;
}

com::Status Error::SetUrl(const com::Variant& url) {
  if (url.IsNull() || url.IsMissing()) return com::E_POINTER;
  try {
    url_ = url.ToString();
  } catch (const com::ComError& e) {
    return e.hr();
  }
  return com::S_OK;
}

void Error::Clear() {
  message_.clear();
  url_.clear();
  hash_.clear();
  line_ = -1;
  reported_ = false;
  code_ = 0;
  type_ = errortypeUnexpected;
}

std::string Error::HashLocation(const std::string& url, const std::string& appDir) {
  std::string location = url;
  if (const auto scheme = location.find("://"); scheme != std::string::npos) location.erase(0, scheme + 3);
  if (!appDir.empty() && location.size() >= appDir.size() &&
      com::EqualsNoCase(std::string_view(location).substr(0, appDir.size()), appDir))
    location.erase(0, appDir.size());
  return location;
}

com::Status Error::Set(const std::string& message, std::int32_t line, const std::string& url) {
  message_ = message;
  line_ = line;
  url_ = url;
  hash_.clear();
  const std::string location = HashLocation(url, Host().appDirectory);
  if (com::Utf16Length(message_) + com::Utf16Length(location) >= kTooLongText) message_ = "toolong";
  const std::string text = location + "-" + message_ + "-" + std::to_string(line);
  std::string bytes = com::Utf8ToUtf16LeBytes(text);
  bytes.resize(bytes.size() / 2);
  try {
    hash_ = crypto::LowerHex(crypto::Md5(bytes));
  } catch (const com::ComError&) {
    throw com::ComError(com::DISP_E_EXCEPTION, "", "Error hashing data");
  }
  return com::S_OK;
}

}  // namespace quorvane
