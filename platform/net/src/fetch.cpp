// Whole transfers: a request run to its end, a download into a file, an upload.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "easy.h"

namespace net {
namespace {

size_t AppendTo(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

size_t WriteToFile(char* data, size_t size, size_t count, void* user) {
  auto* out = static_cast<std::ofstream*>(user);
  out->write(data, static_cast<std::streamsize>(size * count));
  return out->good() ? size * count : 0;  // 0 makes the library stop with a write error
}

struct Source {
  std::string_view data;
  std::size_t offset = 0;
};

size_t ReadFrom(char* buffer, size_t size, size_t count, void* user) {
  auto* src = static_cast<Source*>(user);
  std::size_t n = std::min(size * count, src->data.size() - src->offset);
  std::copy_n(src->data.data() + src->offset, n, buffer);
  src->offset += n;
  return n;
}

}  // namespace

Response Fetch(const Request& request, const TransferOptions& options) {
  detail::Easy easy(request.url, options, request.headers);
  CURL* c = easy.get();
  std::string body;
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &AppendTo);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
  if (request.method == "GET") {
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  } else if (request.method == "HEAD") {
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
  } else {
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  if (request.body) {
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body->data());
  }
  easy.Check(curl_easy_perform(c));
  Response r = easy.TakeResponse();
  r.body = std::move(body);
  return r;
}

long DownloadToFile(const std::string& url, const std::filesystem::path& file,
                    const TransferOptions& options) {
  detail::Easy easy(url, options, {});
  CURL* c = easy.get();
  std::filesystem::path partial = file;
  partial += ".part";
  long status = 0;
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (!out) throw NetError(CURLE_WRITE_ERROR, "Cannot write the file " + partial.string());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &WriteToFile);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &out);
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);  // an error page is not the file
    CURLcode code = curl_easy_perform(c);
    out.close();
    status = easy.ResponseCode();
    if (code != CURLE_OK) {
      std::error_code ignored;
      std::filesystem::remove(partial, ignored);
      if (code == CURLE_HTTP_RETURNED_ERROR) return status;
      easy.Check(code);
    }
  }
  std::error_code ec;
  std::filesystem::rename(partial, file, ec);
  if (ec) throw NetError(CURLE_WRITE_ERROR, "Cannot write the file " + file.string() + ": " + ec.message());
  return status;
}

long Upload(const std::string& url, std::string_view data, const TransferOptions& options) {
  detail::Easy easy(url, options, {});
  CURL* c = easy.get();
  Source src{data};
  std::string ignored;
  curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(c, CURLOPT_READFUNCTION, &ReadFrom);
  curl_easy_setopt(c, CURLOPT_READDATA, &src);
  curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(data.size()));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &AppendTo);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &ignored);
  easy.Check(curl_easy_perform(c));
  return easy.ResponseCode();
}

}  // namespace net
