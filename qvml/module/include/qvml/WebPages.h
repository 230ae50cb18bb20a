// Fetching add-in files from web servers: a file written to disk, a text, and a parsed XML
// document, each answering a code (0 for success) and an English error text for the user;
// plus the bounded wait for an object's readyState.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "com/object.h"

namespace xml {
class Document;
}

namespace qvml {
namespace WebPages {

// How long a transfer may take to connect, and how long it may stay silent; how long the
// XML fetch waits for its answer.
struct Limits {
  std::chrono::milliseconds connect{4000};
  std::chrono::milliseconds silence{30000};
  double xmlWaitSeconds = 10;
};
Limits& DownloadLimits();

// Writes the body of `url` (with "?" + `query` when the query is not empty) to `localPath`.
// Succeeds only on a complete answer with a status below 300; on any failure no partial file
// is left. The file is made new for the user alone: nothing found at its name is written through.
int DownloadFile(const std::string& url, const std::string& localPath, std::string& errText,
                 const std::string& query = {});
// The same, into `content`.
int DownloadText(const std::string& url, std::string& content, std::string& errText,
                 const std::string& query = {});
// Fetches and parses an XML document; errors of the request itself (no connection) are raised.
int DownloadXml(const std::string& url, com::ComPtr<xml::Document>& document, std::string& errText);
// Waits until `readyState` answers 4, letting the host's messages through between polls;
// 0 when it got there, else the state read once more after `timeoutSeconds`.
int WaitForReadyState(const std::function<int()>& readyState, double timeoutSeconds);

}  // namespace WebPages
}  // namespace qvml
