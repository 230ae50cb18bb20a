// SMTP sending through libcurl (see smtp.h). The server's replies are read from the library's
// trace of incoming lines only: what the program sends (the login among it) is never looked
// at or kept.
#include "mail/smtp.h"

#include <curl/curl.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace mail {
namespace {

void GlobalInit() {
  // libcurl's global setup should run once, before any handle is made. call_once also makes
  // threads that send at the same time wait until it is done.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The text is borrowed, not copied, so it must outlive the transfer that reads it.
struct Upload {
  const std::string* text;
  std::size_t at = 0;
};

size_t ReadUpload(char* buffer, size_t size, size_t count, void* user) {
  auto* up = static_cast<Upload*>(user);
  // Once everything is handed over, n is 0, which tells libcurl that the upload has ended. With 10
  // bytes left and room for 4, the calls return 4, 4, 2 and then 0.
  const std::size_t n = std::min(size * count, up->text->size() - up->at);
  std::memcpy(buffer, up->text->data() + up->at, n);
  up->at += n;
  return n;
}

// The server's replies as they arrive; `refusal` is the latest complete one (its lines
// joined) with a 4xx or 5xx code: the library may say goodbye after it.
struct Replies {
  std::string pending, refusal;
};

int OnTrace(CURL*, curl_infotype type, char* data, size_t size, void* user) {
  // Outgoing data and the library's own remarks are dropped here, before their content is touched.
  if (type != CURLINFO_HEADER_IN) return 0;
  auto* r = static_cast<Replies*>(user);
  // The data has no closing NUL, so its length must come from size.
  std::string_view line(data, size);
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  if (!r->pending.empty()) r->pending += ' ';
  r->pending += line.size() > 4 && line[3] == '-' ? line.substr(4) : line;
  if (line.size() < 4 || line[3] != '-') {  // the last line of a reply
    if (r->pending.starts_with('4') || r->pending.starts_with('5')) r->refusal = r->pending;
    r->pending.clear();
  }
  // libcurl expects 0 from this callback.
  return 0;
}

SendResult Failed(std::string text) { return SendResult{false, 0, std::move(text)}; }

// An IPv6 address needs brackets in a URL, or its colons would run into the port: "::1" becomes
// "[::1]". IsServerName refuses brackets in the setting, so they are never doubled.
std::string UrlHost(const std::string& host) {
  return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

}  // namespace

int DefaultPort(Security security) {
  switch (security) {
    case Security::None: return 25;
    case Security::StartTls: return 587;
    case Security::Tls: return 465;
  }
  // Reached only by a value outside the enumeration.
  return 25;
}

// The refused characters have a meaning in a URL or would break it: text before an '@', for
// example, would be read as a login. A colon is allowed for the sake of IPv6 addresses.
bool IsServerName(std::string_view host) {
  return !host.empty() && host.find_first_of("/@?# \t\r\n[]") == std::string_view::npos;
}

// A MailError from the assembly becomes a failed result, while other exceptions pass through.
// Recipients() includes the Bcc addresses, which the assembled headers leave out, so they appear
// in the envelope alone.
SendResult Send(const SmtpServer& server, const SmtpMessage& message) {
  std::string mime;
  try {
    mime = AssembleMime(message);
  } catch (const MailError& e) {
    return Failed(e.what());
  }
  return SendMime(server, message.from.address, message.Recipients(), mime);
}

SendResult SendMime(const SmtpServer& server, const std::string& from, const std::vector<std::string>& recipients,
                    const std::string& mime) {
  if (server.host.empty()) return Failed("No mail server is set.");
  if (!IsServerName(server.host))
    return Failed("Not a mail server name: \"" + server.host + "\".");
  // Port 0 is accepted and stands for the usual port of the chosen security.
  if (server.port < 0 || server.port > 65535) return Failed("Not a port number: " + std::to_string(server.port) + ".");
  if (recipients.empty()) return Failed("The message has no recipient.");
  // Without encryption the password would cross the network readable, so this is refused before
  // any connection is made.
  if (!server.userName.empty() && server.security == Security::None)
    return Failed("The login needs an encrypted connection: choose STARTTLS or TLS.");

  GlobalInit();
  // The smart pointer frees the handle on each of the returns below.
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) return Failed("The mail library could not start.");
  CURL* c = curl.get();
  const int port = server.port ? server.port : DefaultPort(server.security);
  const std::string url = std::string(server.security == Security::Tls ? "smtps://" : "smtp://") +
                          UrlHost(server.host) + ":" + std::to_string(port);
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  // Keeps libcurl from using signals for its timeouts, which does not go well with several
  // threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // CURLUSESSL_ALL makes the transfer fail when the server offers no STARTTLS, instead of carrying
  // on unencrypted.
  curl_easy_setopt(c, CURLOPT_USE_SSL, server.security == Security::None ? static_cast<long>(CURLUSESSL_NONE)
                                                                          : static_cast<long>(CURLUSESSL_ALL));
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  // The value 2 requires the certificate to match the server's name; the option above checks who
  // issued it.
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  // The server's own setting wins over the environment variable. If both are empty, libcurl keeps
  // its default certificates.
  std::string caFile = server.caFile;
  if (caFile.empty())
    if (const char* env = std::getenv("BENIVO_MAIL_CA_FILE")) caFile = env;
  if (!caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, caFile.c_str());
  if (!server.userName.empty()) {
    curl_easy_setopt(c, CURLOPT_USERNAME, server.userName.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, server.password.c_str());
  }
  // The count is passed on as seconds. Zero or less sets no limits here and leaves libcurl's
  // defaults.
  const long seconds = static_cast<long>(server.timeout.count());
  if (seconds > 0) {
    // A large attachment may take its time; a server that stops answering may not.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, seconds);
    // With a timeout of 30, the transfer is given up after 30 seconds below one byte per second.
    // The total time has no limit.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, seconds);
  }

  const std::string envelopeFrom = "<" + from + ">";
  curl_easy_setopt(c, CURLOPT_MAIL_FROM, envelopeFrom.c_str());
  std::unique_ptr<curl_slist, ListDeleter> rcpt;
  for (const std::string& r : recipients) {
    // These characters could end the address early or start another SMTP command.
    if (r.find_first_of("\r\n<>") != std::string::npos) return Failed("Not an e-mail address: \"" + r + "\".");
    curl_slist* next = curl_slist_append(rcpt.get(), ("<" + r + ">").c_str());
    if (!next) return Failed("Out of memory.");
    // Appending to a list that has entries returns the same head, so reset without release would
    // free the list just extended. On failure the old list is still owned and gets freed.
    rcpt.release();
    rcpt.reset(next);
  }
  // libcurl does not copy this list, so it has to live until the transfer is over.
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());

  Upload up{&mime};
  curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(c, CURLOPT_READFUNCTION, ReadUpload);
  curl_easy_setopt(c, CURLOPT_READDATA, &up);
  // Knowing the size beforehand lets libcurl announce it to a server that supports this. The cast
  // matters because the option is read as a curl_off_t.
  curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(mime.size()));

  Replies replies;
  curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, OnTrace);
  curl_easy_setopt(c, CURLOPT_DEBUGDATA, &replies);
  // The trace callback is called only while verbose mode is on.
  curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
  char error[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);

  const CURLcode code = curl_easy_perform(c);
  long reply = 0;
  // Stays 0 when no reply came, for example when the connection failed.
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply);
  SendResult result;
  result.replyCode = static_cast<int>(reply);
  if (code == CURLE_OK) {
    result.sent = true;
    return result;
  }
  // The buffer starts out empty, so an empty one means that libcurl gave no details and the
  // general text for the code is used.
  result.error = error[0] ? error : curl_easy_strerror(code);
  if (!replies.refusal.empty()) result.error += " (the server answered: " + replies.refusal + ")";
  else if (!result.error.ends_with('.')) result.error += '.';
  return result;
}

}  // namespace mail
