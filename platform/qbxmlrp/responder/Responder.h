// The responder: our program's stand-in for the accounting package. It listens on the
// private socket, serves each processor connection on a thread of its own, holds at most
// one open company file (as the package does) with the sessions on it and their user mode,
// checks each application's access rule, runs messages, delivers events, and answers the
// control channel that tests use to steer it (statuses, errors, an unparsable reply, a
// delay, the user and their rights, canned replies, the clock) and its request recorder.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "CompanyFile.h"
#include "Events.h"
#include "MessageProcessor.h"
#include "PublishedSchemas.h"
#include "qbxmlrp/channel.h"

namespace qbxmlrp {

struct ResponderOptions {
  std::string socketPath;
  std::string dataFolder;                  // the subscription store and the default company
  std::string seedPath;                    // the shipped seed company's message
  std::optional<std::string> openCompany;  // the company the package opens at start
  bool onDemand = false;                   // started by a processor: nothing open until a session asks
  bool control = false;                    // answers the control channel (tests and tools only)
  std::string schemaFolder;                // the package's published schemas; "" for none
};

class Responder {
 public:
  explicit Responder(ResponderOptions options);
  ~Responder();

  // Listens and serves until told to quit; false when the socket cannot be taken.
  bool Run();

  // One frame of a connection (public for the tests that drive it without a socket). A
  // message's text is taken from the frame when the recorder keeps it.
  Fields Handle(int connection, Fields& in);
  void Disconnected(int connection);

  // The default company in the data folder, made from the seed when missing.
  std::string DefaultCompanyPath() const;
  // Makes a company file from the seed message; false (with why) when it cannot.
  static bool MakeCompany(const std::string& path, const std::string& seedPath, std::string& why);

 private:
  struct Connection {
    bool opened = false;
    std::string appId, appName;
  };
  struct User {
    std::string name = "Admin";
    std::string role = "admin";  // admin, plain, none (nobody logged in)
    bool rights = true;
  };

  Fields Begin(int connection, const Fields& in);
  Fields Request(int connection, Fields& in, bool subscription);
  Fields Control(const Fields& in);
  Session* FindSession(int connection, const std::string& ticket);
  void CloseCompanyIfUnused();
  bool OpenCompany(const std::string& path, bool byUser, std::uint32_t& hr);
  // The default company, made from the seed when missing; false when it cannot be opened.
  bool OpenDefaultCompany(bool byUser);
  HostPart Host() const;
  void Serve(int fd, int connection);
  // Closes the files and the socket and ends the program (the other threads with it).
  [[noreturn]] void Exit();

  ResponderOptions options_;
  PublishedSchemas schemas_;
  std::mutex mutex_;
  ResponderClock clock_;
  std::unique_ptr<CompanyFile> company_;
  bool companyByUser_ = false;
  std::string fileMode_;  // "", "SingleUser", "MultiUser"
  std::unique_ptr<CompanyFile> subscriptions_;
  std::unique_ptr<Secrets> secrets_;
  std::map<std::string, Session> sessions_;
  std::map<int, Connection> connections_;
  User user_;
  bool promptAllows_ = true;
  Overrides overrides_;
  std::map<std::string, std::uint32_t> failNext_;  // call name -> HRESULT, once
  bool unparsableNext_ = false;
  int delayMs_ = 0;
  bool quitting_ = false;
  bool servedProcessor_ = false;  // a processor has opened a connection
  std::vector<std::string> recorded_;
  // Each connection's last parsed message, freed once its reply is written.
  std::map<int, std::shared_ptr<void>> spent_;
  int nextTicket_ = 1;
  int listen_ = -1;
};

}  // namespace qbxmlrp
