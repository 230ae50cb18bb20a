// qbxmlrp-responder: the program in the app folder that plays the accounting package for
// the request processors. Without arguments it opens the user's default company (made from
// the shipped seed on first use) and serves; processors start it with --on-demand. Only with
// --control does it answer the control channel that tests steer it through. The package's
// published schemas are read from --schemas, by default qbxmlrp/schemas beside the program.
//
//   qbxmlrp-responder [--socket PATH] [--data FOLDER] [--seed FILE] [--company FILE] [--schemas FOLDER]
//                     [--on-demand] [--control]
//   qbxmlrp-responder --new-company FILE [--seed FILE]
#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "Responder.h"
#include "com/hresult.h"
#include "win/system.h"

int main(int argc, char** argv) {
  qbxmlrp::ResponderOptions o;
  std::string newCompany;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--socket") o.socketPath = value();
    else if (a == "--data") o.dataFolder = value();
    else if (a == "--seed") o.seedPath = value();
    else if (a == "--company") o.openCompany = value();
    else if (a == "--schemas") o.schemaFolder = value();
    else if (a == "--on-demand") o.onDemand = true;
    else if (a == "--control") o.control = true;
    else if (a == "--new-company") newCompany = value();
    else {
      std::fprintf(stderr, "qbxmlrp-responder: unknown argument %s\n", a.c_str());
      return 2;
    }
  }
  if (o.seedPath.empty()) o.seedPath = win::GetProgramFolder() + "qbxmlrp/company-seed.xml";
  if (o.schemaFolder.empty()) o.schemaFolder = win::GetProgramFolder() + "qbxmlrp/schemas";
  if (!newCompany.empty()) {
    std::string why;
    if (qbxmlrp::Responder::MakeCompany(newCompany, o.seedPath, why)) return 0;
    std::fprintf(stderr, "qbxmlrp-responder: %s\n", why.c_str());
    return 1;
  }
  if (o.socketPath.empty()) o.socketPath = qbxmlrp::DefaultSocketPath();
  if (o.dataFolder.empty()) {
    std::string data;
    if (com::Failed(win::SHGetFolderPath(win::NullWindow, win::CSIDL_APPDATA | win::CSIDL_FLAG_CREATE, data))) {
      std::fprintf(stderr, "qbxmlrp-responder: no data folder\n");
      return 1;
    }
    o.dataFolder = data + "/benivo/accounting";
  }
  if (o.socketPath.empty()) {
    std::fprintf(stderr, "qbxmlrp-responder: no private runtime folder for the socket\n");
    return 1;
  }
  // A large message's buffers (its text, its flat table, its reply) are freed once it is
  // answered. Kept in the program rather than given back to the system, they serve the next
  // message with their pages in place: a fresh page costs a fault and its zeroing, which for
  // a message of megabytes adds up to milliseconds.
  ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
  ::mallopt(M_TRIM_THRESHOLD, 256 << 20);
  qbxmlrp::Responder responder(o);
  if (!responder.Run()) {
    std::fprintf(stderr, "qbxmlrp-responder: cannot listen on %s\n", o.socketPath.c_str());
    return 1;
  }
  return 0;
}
