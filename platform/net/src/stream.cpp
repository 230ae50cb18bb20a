// A GET read piece by piece over libcurl's multi interface, driven only while the caller
// waits in Open or Read: no thread of its own, and the body never piles up beyond what one
// turn of the library delivers.
#include <algorithm>

#include "text.h"
#include "easy.h"

namespace net {

struct Stream::State {
  State(const std::string& url, const TransferOptions& options, const Headers& headers)
      : easy(url, options, headers) {}
  ~State() {
    if (multi) {
      curl_multi_remove_handle(multi, easy.get());
      curl_multi_cleanup(multi);
    }
  }

  detail::Easy easy;
  CURLM* multi = nullptr;
  std::string buffer;
  std::size_t offset = 0;
  bool done = false;
  CURLcode result = CURLE_OK;
  long status = 0;
  std::string statusText;

  // One turn: lets the library move data, then notes whether the transfer ended.
  void Turn() {
    int running = 0;
    CURLMcode mc = curl_multi_perform(multi, &running);
    if (mc == CURLM_OK && running) mc = curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    if (mc != CURLM_OK) throw NetError(CURLE_FAILED_INIT, curl_multi_strerror(mc));
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left))
      if (msg->msg == CURLMSG_DONE) {
        done = true;
        result = msg->data.result;
      }
  }

  // The answer to a redirect that will be followed is not the answer.
  bool FinalHeadersArrived() {
    auto& sink = easy.sink();
    if (!sink.blockEnded) return false;
    long code = easy.ResponseCode();
    if (code < 200) return false;
    bool redirect = code >= 300 && code < 400;
    for (const auto& h : sink.headers)
      if (redirect && detail::AsciiEqualsNoCase(h.first, "location"))
        return false;
    return true;
  }
};

size_t OnStreamData(char* data, size_t size, size_t count, void* user) {
  auto* s = static_cast<Stream::State*>(user);
  if (s->offset == s->buffer.size()) {
    s->buffer.clear();
    s->offset = 0;
  }
  s->buffer.append(data, size * count);
  return size * count;
}

Stream::Stream(std::unique_ptr<State> state) : state_(std::move(state)) {}
Stream::~Stream() = default;

std::unique_ptr<Stream> Stream::Open(const std::string& url, const TransferOptions& options,
                                     const Headers& headers) {
  auto s = std::make_unique<State>(url, options, headers);
  CURL* c = s->easy.get();
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &OnStreamData);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, s.get());
  s->multi = curl_multi_init();
  if (!s->multi) throw NetError(CURLE_FAILED_INIT, "The transfer library could not start a request");
  curl_multi_add_handle(s->multi, c);
  while (!s->done && s->buffer.empty() && !s->FinalHeadersArrived()) s->Turn();
  // A failure before any answer (refused, unknown host, time-out) fails the open.
  if (s->done && s->result != CURLE_OK && s->easy.ResponseCode() == 0) s->easy.Check(s->result);
  s->status = s->easy.ResponseCode();
  s->statusText = s->easy.sink().statusText;
  return std::unique_ptr<Stream>(new Stream(std::move(s)));
}

long Stream::Status() const noexcept { return state_->status; }
const std::string& Stream::StatusText() const noexcept { return state_->statusText; }

std::optional<std::string> Stream::Header(std::string_view name) const {
  for (const auto& [key, value] : state_->easy.sink().headers)
    if (detail::AsciiEqualsNoCase(key, name))
      return value;
  return std::nullopt;
}

std::size_t Stream::Read(std::span<char> out) {
  State& s = *state_;
  while (s.offset == s.buffer.size() && !s.done) s.Turn();
  if (s.offset == s.buffer.size()) {
    s.easy.Check(s.result);  // what arrived was handed out; now the break shows
    return 0;
  }
  std::size_t n = std::min(out.size(), s.buffer.size() - s.offset);
  std::copy_n(s.buffer.data() + s.offset, n, out.data());
  s.offset += n;
  return n;
}

}  // namespace net
