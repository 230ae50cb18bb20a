// The libcurl handle shared by whole transfers and streams: options applied once from
// TransferOptions, the answer's status line and headers collected as they arrive, and the
// error text of a failed transfer. Private to the layer.
#pragma once

#include <curl/curl.h>

#include <string>

#include "net/transfer.h"

namespace net::detail {

struct HeaderSink {
  long status = 0;
  std::string statusText;
  Headers headers;
  bool blockEnded = false;  // the blank line after a header block arrived
};

class Easy {
 public:
  // A handle for `url` with every option of `options` applied.
  Easy(const std::string& url, const TransferOptions& options, const Headers& headers);
  ~Easy();
  Easy(const Easy&) = delete;
  Easy& operator=(const Easy&) = delete;

  CURL* get() const noexcept { return curl_; }
  HeaderSink& sink() noexcept { return sink_; }
  // The status from the library once the transfer is under way (FTP replies too).
  long ResponseCode() const;
  // Throws NetError for `code` unless it is CURLE_OK.
  void Check(CURLcode code) const;
  // Fills in status and status text after a finished transfer.
  Response TakeResponse();

 private:
  CURL* curl_ = nullptr;
  curl_slist* headerList_ = nullptr;
  const std::atomic<bool>* cancel_ = nullptr;
  HeaderSink sink_;
  char error_[CURL_ERROR_SIZE] = {};
  std::string agent_;
};

}  // namespace net::detail
