// The request object's encoding of a call and decoding of its answer against libxml2's parse
// of the same answer alone: a sign-in's answer (one struct of five strings) and a listing's
// (an array of 2000 such structs). Prints each time and the ratio.
#include <libxml/parser.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "com/late.h"
#include "xmlrpc/request.h"

namespace {

// Gives the mean seconds per call of the fastest of five runs. Taking the minimum leaves out runs
// slowed by a cold cache or by other work on the machine.
template <class F>
double PerCall(F&& f, int calls) {
  double best = 1e30;
  for (int run = 0; run < 5; ++run) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) f();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / calls);
  }
  return best;
}

// Builds one struct in which only Value, the name starting with V, carries the text passed in.
// That text is inserted unescaped, so it must hold no markup characters.
std::string Answer(const std::string& value) {
  std::string out = "<struct>";
  for (const char* name : {"Value", "Service", "ErrorSource", "ErrorCode", "ErrorMessage"})
    out += std::string("<member><name>") + name + "</name><value><string>" + (name[0] == 'V' ? value : "") +
           "</string></value></member>";
  return out + "</struct>";
}

// Both timings use the same reply bytes. The two parameters are added once, outside the timed
// part, so the codec figure covers encoding the call, creating a Response and decoding.
void Measure(const char* what, const std::string& reply, int calls) {
  auto request = com::MakeObject<xmlrpc::Request>();
  com::Call(request->Params(), "AddString", "ada");
  com::Call(request->Params(), "AddString", "a password");
  const double parse = PerCall([&] {
    xmlDoc* doc = xmlReadMemory(reply.data(), static_cast<int>(reply.size()), nullptr, "UTF-8", XML_PARSE_NONET);
    xmlFreeDoc(doc);
  }, calls);
  const double codec = PerCall([&] {
    const std::string call = request->RequestXml("Authenticate");
    auto response = com::MakeObject<xmlrpc::Response>();
    response->Decode(reply);
    // Using both results keeps the work from being optimised away and stops the run when the reply
    // does not decode.
    if (call.empty() || response->Status() != xmlrpc::rsResponse) std::abort();
  }, calls);
  // A ratio of 2.00 means that encoding and decoding together take twice as long as libxml2's
  // parse.
  std::printf("%s (%zu bytes): encode+decode %.1f us, libxml2 parse %.1f us, ratio %.2f\n", what, reply.size(),
              codec * 1e6, parse * 1e6, codec / parse);
}

}  // namespace

int main() {
  const std::string head = "<?xml version=\"1.0\"?>\n<methodResponse><params><param><value>";
  const std::string tail = "</value></param></params></methodResponse>\n";
  // The small reply needs many calls to rise above the clock's resolution; the large one gets 50
  // to keep the run short.
  Measure("sign-in answer", head + Answer("TOKEN-0123456789abcdef") + tail, 20000);
  std::string list = head + "<array><data>";
  for (int i = 0; i < 2000; ++i) list += "<value>" + Answer("item " + std::to_string(i)) + "</value>";
  list += "</data></array>" + tail;
  Measure("2000-struct answer", list, 50);
}
