// URL splitting for tasks: the system cracker's split for absolute URLs, and resolution of
// a bare name against the folder of the caller's path.
#include "tasks/TaskRecord.h"

#include <algorithm>
#include <optional>

#include "tasks/Task.h"
#include "com/strings.h"
#include "net/url.h"

namespace quorvane {
namespace {

constexpr std::size_t kHostLimit = 255;

// The cracker's split, failing as it does when a part does not fit its buffer. The text as a
// whole has no limit of its own: a long query is still the query of an absolute URL.
std::optional<net::UrlParts> Split(std::string_view url) {
  auto parts = net::CrackUrl(url);
  if (!parts) return std::nullopt;
  if (parts->scheme.size() > 128 || parts->host.size() > kHostLimit || parts->path.size() > 4096 ||
      parts->extra.size() > 4096)
    return std::nullopt;
  return parts;
}

}  // namespace

com::HRESULT TaskRecord::Parse(std::string_view url, const TaskPtr& caller) {
  type_ = taskGeneral;
  if (caller) caller_ = caller;
  std::string extra;
  if (auto parts = Split(url)) {
    url_ = std::string(url);
    scheme_ = parts->scheme;
    host_ = parts->host;
    path_ = parts->path;
    extra = parts->extra;
    if (com::EqualsNoCase(host_, "help")) type_ = taskHelp;
  } else if (url.empty()) {
    return com::S_FALSE;
  } else if (!caller) {
    host_.clear();
    scheme_.clear();
    url_ = std::string(url);
    path_ = std::string(url);
    std::replace(url_.begin(), url_.end(), '\\', '/');
    return com::S_OK;  // no query string; the actions exist from construction
  } else {
    host_ = caller->host_;
    scheme_ = caller->scheme_;
    const std::string& base = caller->path_;
    std::size_t sep = base.find_last_of("/\\");
    path_ = sep == std::string::npos ? std::string(url) : base.substr(0, sep + 1) + std::string(url);
    url_ = host_.empty() ? scheme_ + "://" + path_ : scheme_ + "://" + host_ + path_;
    type_ = caller->type_;
  }
  std::replace(url_.begin(), url_.end(), '\\', '/');
  if (path_.size() > 1) helpKey_ = path_.substr(1);
  queryString_ = com::MakeObject<QueryString>();
  queryString_->Parse(extra);
  return com::S_OK;
}

void TaskRecord::CopyFrom(const TaskRecord& other) {
  url_ = other.url_;
  path_ = other.path_;
  host_ = other.host_;
  scheme_ = other.scheme_;
  type_ = other.type_;
  userData_ = other.userData_;
  helpKey_ = other.helpKey_;
  queryString_ = other.queryString_;
  actions_ = other.actions_;
  caller_ = other.caller_;
}

com::ComPtr<com::IDispatch> TaskRecord::CreateWrapper(const TaskPtr& self) const {
  return com::MakeObject<Task>(self);
}

TaskTypeEnum TaskTypeOfUrl(const std::string* url, const TaskRecord* caller) {
  if (!url) return taskNone;
  // Only the host name is asked for, so only the host has to fit.
  auto parts = net::CrackUrl(*url);
  if (parts && parts->host.size() <= kHostLimit) return com::EqualsNoCase(parts->host, "help") ? taskHelp : taskGeneral;
  return caller ? caller->type() : taskNone;
}

}  // namespace quorvane
