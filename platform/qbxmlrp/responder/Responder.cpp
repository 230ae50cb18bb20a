// The responder's connections, sessions, company file and control channel.
#include "Responder.h"

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "crypto/secret_protector.h"
#include "Budgets.h"
#include "Events.h"
#include "qbxmlrp/errors.h"

namespace qbxmlrp {
namespace {

// Each instance opens the protector's default key file, so the short-lived one in MakeCompany and
// the responder's own work from the same key file. Values protected while a company is seeded can
// therefore be masked later by the running responder.
class StoredSecrets : public Secrets {
 public:
  std::string Protect(const std::string& value) override { return protector_.Protect(value); }
  std::string Masked(const std::string& stored) override {
    // A stored value that cannot be unprotected masks to an empty string, so the protected form
    // itself does not end up in a reply.
    auto plain = protector_.Unprotect(stored);
    return plain ? MaskToLastFour(*plain) : std::string();
  }

 private:
  crypto::SecretProtector protector_{crypto::SecretProtector::DefaultKeyFile()};
};

// Builds the three-part error frame: ERR, the code as eight upper-case hex digits without a
// prefix, and a text. For example 0x8004ABCD goes out as 8004ABCD. An empty text falls back to
// ErrorText for that code, so callers pass one only when they know more than the code says.
Fields Refuse(std::uint32_t hr, std::string_view text = {}) {
  char number[16];
  std::snprintf(number, sizeof number, "%08X", hr);
  return {"ERR", number, std::string(text.empty() ? ErrorText(hr) : text)};
}

// "OK" and a text of megabytes, moved in (a braced list would copy it).
Fields Answer(std::string text) {
  Fields out;
  out.reserve(2);
  out.emplace_back("OK");
  out.push_back(std::move(text));
  return out;
}

// Keeps a message in the recorder once it has been answered or refused, taking it from its
// frame rather than copying it.
class Recording {
 public:
  Recording(std::vector<std::string>* recorder, std::string& text) : recorder_(recorder), text_(text) {}
  // Runs on each way out of Request once the object exists, a thrown Refusal included, because the
  // object is declared outside the try block. A null recorder leaves the text in its frame.
  ~Recording() {
    if (recorder_) recorder_->push_back(std::move(text_));
  }
  // A copy would push the same frame text a second time, by then already moved from.
  Recording(const Recording&) = delete;
  Recording& operator=(const Recording&) = delete;

 private:
  std::vector<std::string>* recorder_;
  std::string& text_;
};

// OpenCompany opens by this form and Begin compares against it, so two spellings of one path count
// as the same company. The weak variant accepts a path whose last parts do not exist yet; on an
// error the path comes back as given.
std::string Canonical(const std::string& path) {
  std::error_code ec;
  auto p = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
  return ec ? path : p.string();
}

// Empty parts are dropped and nothing is trimmed: "1.0,,2.0," gives 1.0 and 2.0, while a space
// after a comma would stay in the value.
std::vector<std::string> Split(const std::string& list) {
  std::vector<std::string> out;
  std::stringstream in(list);
  for (std::string v; std::getline(in, v, ',');)
    if (!v.empty()) out.push_back(v);
  return out;
}

}  // namespace

Responder::Responder(ResponderOptions options)
    : options_(std::move(options)), schemas_(options_.schemaFolder), secrets_(std::make_unique<StoredSecrets>()) {
  // The folder must exist before the store is made in it, and the store must be open before any
  // company is, because OpenCompany for the user delivers its event through subscriptions_.
  std::filesystem::create_directories(options_.dataFolder);
  const std::string store = options_.dataFolder + "/subscriptions.sqlite";
  subscriptions_ = std::filesystem::exists(store) ? CompanyFile::Open(store, clock_)
                                                  : CompanyFile::Create(store, "", clock_);
  std::uint32_t hr = 0;
  if (options_.openCompany)
    OpenCompany(*options_.openCompany, true, hr);
  else if (!options_.onDemand)
    OpenDefaultCompany(true);
}

Responder::~Responder() {
  // listen_ stays -1 until Run has taken the socket, so a responder driven through Handle alone
  // does not remove a socket path that it did not bind.
  if (listen_ >= 0) {
    ::close(listen_);
    ::unlink(options_.socketPath.c_str());
  }
}

std::string Responder::DefaultCompanyPath() const { return options_.dataFolder + "/Company.sqlite"; }

// Runs the seed as an ordinary message against a new company file, with a throwaway subscription
// store beside it. When anything throws, both files are removed; otherwise the exists check in
// OpenDefaultCompany would later take a half-made file for a finished company.
bool Responder::MakeCompany(const std::string& path, const std::string& seedPath, std::string& why) {
  try {
    ResponderClock clock;
    std::ifstream in(seedPath, std::ios::binary);
    if (!in) {
      why = "the seed " + seedPath + " cannot be read";
      return false;
    }
    std::stringstream seed;
    seed << in.rdbuf();
    auto company = CompanyFile::Create(path, std::filesystem::path(path).stem().string(), clock);
    auto store = CompanyFile::Create(path + ".seeding", "", clock);
    Session session;
    Overrides none;
    StoredSecrets secrets;
    MessageProcessor().Process(seed.str(), false, company.get(), *store, session, secrets, none, false, {"13.0"});
    // The store has to be closed before its file is removed.
    store.reset();
    std::filesystem::remove(path + ".seeding");
    return true;
  } catch (const Refusal& r) {
    why = r.text;
  } catch (const std::exception& e) {
    why = e.what();
  }
  std::filesystem::remove(path);
  std::filesystem::remove(path + ".seeding");
  return false;
}

bool Responder::OpenDefaultCompany(bool byUser) {
  std::string why;
  std::uint32_t hr = 0;
  const std::string path = DefaultCompanyPath();
  // The order matters: the seed is run only when the file is missing, and a failed seeding skips
  // the open. The reason and the code are dropped here, so callers learn just that it did not
  // work.
  return (std::filesystem::exists(path) || MakeCompany(path, options_.seedPath, why)) && OpenCompany(path, byUser, hr);
}

// byUser records who the file was opened for. A file opened for a session closes again with the
// last session, while one opened for the user stays and raises the company-file event. On failure
// hr holds the code to refuse with.
bool Responder::OpenCompany(const std::string& path, bool byUser, std::uint32_t& hr) {
  try {
    company_ = CompanyFile::Open(Canonical(path), clock_);
    company_->db().DeferCheckpoints();  // run once a message's answer is out (see Serve)
  } catch (const std::exception&) {
    hr = kErrCannotOpenFile;
    return false;
  }
  companyByUser_ = byUser;
  // A newly opened company has no user mode yet; the first session to begin sets it.
  fileMode_.clear();
  if (byUser) EventDelivery(*subscriptions_, FolderOf(options_.socketPath)).CompanyFileEvent(true, Host());
  return true;
}

// The user mode is forgotten with the last session even when the company stays open, so the next
// session may choose the other mode.
void Responder::CloseCompanyIfUnused() {
  if (!sessions_.empty()) return;
  fileMode_.clear();
  if (!companyByUser_) company_.reset();
}

HostPart Responder::Host() const {
  HostPart h;
  if (!company_) return h;
  h.companyPath = company_->path();
  h.productName = company_->Setting("ProductName");
  h.majorVersion = company_->Setting("MajorVersion");
  h.minorVersion = company_->Setting("MinorVersion");
  h.country = company_->Setting("Country");
  auto versions = Split(company_->Setting("SupportedQBXMLVersions"));
  // The version is the last one listed, not the largest by value, so the setting has to be kept in
  // ascending order: "12.0,13.0" gives 13.0.
  h.version = versions.empty() ? "1.0" : versions.back();
  return h;
}

// A ticket that belongs to another connection is treated like an unknown one, so a connection can
// neither use nor end a session it did not begin. The pointer stays valid until that session is
// erased, since map nodes do not move.
Session* Responder::FindSession(int connection, const std::string& ticket) {
  auto it = sessions_.find(ticket);
  return it == sessions_.end() || it->second.connection != connection ? nullptr : &it->second;
}

// The frame holds the path, the mode (0 single user, 1 multi user, anything else no preference),
// "1" for read-only, "1" for unattended access and "2" to withhold personal data. The session is
// stored after the last check, so a refusal leaves none behind.
Fields Responder::Begin(int connection, const Fields& in) {
  Connection& conn = connections_[connection];
  if (!conn.opened) return Refuse(kErrNoConnection);
  const std::string path = in.size() > 1 ? in[1] : "";
  const int mode = in.size() > 2 ? std::atoi(in[2].c_str()) : 2;
  bool openedHere = false;
  std::uint32_t hr = 0;
  if (path.empty()) {
    // Started for a processor, the package opens the user's default company for a session that
    // names no file, as a start by hand would have; it closes again with the last session.
    if (!company_ && options_.onDemand) {
      if (!OpenDefaultCompany(false)) return Refuse(kErrNotRunningNoPath);
      openedHere = true;
    }
    if (!company_) return Refuse(user_.role == "none" ? kErrNobodyToOpen : kErrNoCompanyOpen);
  } else if (company_) {
    if (company_->path() != Canonical(path)) return Refuse(kErrOtherFileOpen);
  } else {
    if (!OpenCompany(path, false, hr)) return Refuse(hr);
    openedHere = true;
  }
  // Undoes an open made by this very call when a later check refuses it. A company that was open
  // before the call is left alone.
  auto refuse = [&](std::uint32_t code) {
    if (openedHere) CloseCompanyIfUnused();
    return Refuse(code);
  };
  // The user mode holds while any session lasts.
  const std::string wanted = mode == 0 ? "SingleUser" : mode == 1 ? "MultiUser" : "";
  // A conflict needs two stated modes and a live session: with MultiUser held, a request for
  // SingleUser is refused, but one without a preference joins as MultiUser.
  if (!fileMode_.empty() && !wanted.empty() && wanted != fileMode_ && !sessions_.empty())
    return refuse(kErrModeConflict);
  // The first session decides. Without a preference it gets SingleUser, and later sessions keep
  // what is held.
  if (fileMode_.empty() || sessions_.empty()) fileMode_ = wanted.empty() ? (fileMode_.empty() ? "SingleUser" : fileMode_) : wanted;
  // The application's access rule.
  Database& db = company_->db();
  auto& rule = db.Prepare("SELECT allowed, allow_unattended FROM access_rules WHERE app_name = ?");
  rule.Bind(1, std::string_view(conn.appName));
  const bool hasRule = rule.Step();
  const bool allowed = hasRule && rule.Int(0) != 0, unattended = hasRule && rule.Int(1) != 0;
  // Both columns are read into locals first, because the row is gone after the reset.
  rule.Reset();
  // An application without a rule needs an admin and a prompt that allows it. The rule stored then
  // lets its later sessions in under the same name without asking again.
  if (!hasRule) {
    if (user_.role != "admin") return refuse(kErrFirstAccessNeedsAdmin);
    if (!promptAllows_) return refuse(kErrUserDenied);
    const bool wantsUnattended = in.size() > 4 && std::atoi(in[4].c_str()) == 1;
    const bool personal = !(in.size() > 5 && std::atoi(in[5].c_str()) == 2);
    db.Prepare("INSERT INTO access_rules(app_name, allowed, allow_unattended, personal_data) VALUES(?, 1, ?, ?)")
        .Bind(1, std::string_view(conn.appName)).Bind(2, std::int64_t(wantsUnattended)).Bind(3, std::int64_t(personal)).Run();
  } else if (!allowed) {
    return refuse(kErrAccessNotAllowed);
  } else if (user_.role == "none" && !unattended) {
    return refuse(kErrNoUnattendedLogin);
  }
  char ticket[64];
  // The counter alone makes a ticket unique; the low 16 bits of the connection and the clock are
  // extra. Counter 1 on connection 3 starts with {00000001-0003-. The clock could not serve alone,
  // as the control channel can set it.
  std::snprintf(ticket, sizeof ticket, "{%08X-%04X-4000-8000-%012lld}", nextTicket_++, unsigned(connection) & 0xFFFF,
                static_cast<long long>(clock_.Now()));
  Session& s = sessions_[ticket];
  s.ticket = ticket;
  s.appName = conn.appName;
  s.connection = connection;
  s.openMode = mode;
  s.readOnly = in.size() > 3 && in[3] == "1";
  s.fileMode = fileMode_;
  s.automaticLogin = user_.role == "none";
  return {"OK", ticket};
}

// A subscription frame carries its message in the second field and has no ticket, so it runs with
// a blank session that knows just the application's name, and without a company. Other messages
// have the ticket second and the message third.
Fields Responder::Request(int connection, Fields& in, bool subscription) {
  if (!connections_[connection].opened) return Refuse(kErrNoConnection);
  Session none;
  Session* session = &none;
  if (in.size() < (subscription ? 2u : 3u)) return Refuse(kErrParse);
  if (subscription) {
    none.appName = connections_[connection].appName;
  } else {
    session = FindSession(connection, in[1]);
    if (!session || !company_) return Refuse(kErrBadTicket);
  }
  std::string& text = in[subscription ? 1 : 2];  // read in place: a message may be megabytes
  Recording recording(options_.control ? &recorded_ : nullptr, text);  // only the control channel reads it
  auto supported = company_ ? Split(company_->Setting("SupportedQBXMLVersions")) : Split("1.0,2.0,3.0,4.0,5.0,6.0,7.0,8.0,9.0,10.0,11.0,12.0,13.0");
  try {
    MessageResult result = MessageProcessor(Kinds::All(), &schemas_).Process(text, subscription, subscription ? nullptr : company_.get(),
                                                      *subscriptions_, *session, *secrets_, overrides_, !user_.rights,
                                                      supported);
    if (!result.events.empty())
      EventDelivery(*subscriptions_, FolderOf(options_.socketPath)).DataEvents(result.events, Host());
    // Parking the parsed message here lets Serve send the reply before the memory is freed. When
    // Handle is driven without Serve, it stays until the connection's next message or its end.
    spent_[connection] = std::move(result.parsed);
    // Half the reply followed by "<<" cannot be well-formed XML. The message has been carried out
    // by then and its events delivered, so only the answer is spoilt. A message that is refused
    // leaves the flag set for the next one.
    if (unparsableNext_) {
      unparsableNext_ = false;
      return {"OK", result.reply.substr(0, result.reply.size() / 2) + "<<"};
    }
    return Answer(std::move(result.reply));
  } catch (const Refusal& r) {
    return Refuse(r.hr, r.text);
  }
}

Fields Responder::Control(const Fields& in) {
  const std::string verb = in.size() > 1 ? in[1] : "";
  // Arguments count from 1 after the verb, so arg(1) is the frame's third field; a missing one
  // reads as empty.
  auto arg = [&](std::size_t i) { return in.size() > i + 1 ? in[i + 1] : std::string(); };
  if (verb == "status") {
    overrides_.statuses[arg(1)] = Status{std::atoi(arg(2).c_str()), arg(3)};
  } else if (verb == "canned") {
    overrides_.canned[arg(1)] = arg(2);
  } else if (verb == "fail") {
    failNext_[arg(1)] = std::uint32_t(std::strtoul(arg(2).c_str(), nullptr, 16));
  } else if (verb == "unparsable") {
    unparsableNext_ = true;
  } else if (verb == "delay") {
    delayMs_ = std::atoi(arg(1).c_str());
  } else if (verb == "user") {
    user_.name = arg(1);
    user_.role = arg(2);
  } else if (verb == "rights") {
    user_.rights = arg(1) != "none";
  } else if (verb == "prompt") {
    promptAllows_ = arg(1) != "deny";
  } else if (verb == "rule") {
    if (!company_) return Refuse(kErrNoCompanyOpen);
    company_->db()
        .Prepare("INSERT INTO access_rules(app_name, allowed, allow_unattended) VALUES(?, ?, ?) ON CONFLICT(app_name) "
                 "DO UPDATE SET allowed = excluded.allowed, allow_unattended = excluded.allow_unattended")
        .Bind(1, std::string_view(arg(1))).Bind(2, std::int64_t(arg(2) == "1")).Bind(3, std::int64_t(arg(3) == "1")).Run();
  } else if (verb == "budget") {
    // budget ACCOUNT FISCAL-YEAR MONTH AMOUNT [CLASS] [CUSTOMER]: one month of a budget.
    if (!company_) return Refuse(kErrNoCompanyOpen);
    BudgetEntry e{arg(1), std::atoi(arg(2).c_str()), std::atoi(arg(3).c_str()), Cents(arg(4)), {}, {}};
    if (!arg(5).empty()) e.className = arg(5);
    if (!arg(6).empty()) e.customer = arg(6);
    if (auto why = SetBudget(*company_, e); !why.empty()) return Refuse(kErrParse, why);
  } else if (verb == "open") {
    // Sessions work on the open company, so it cannot be swapped under them. The closing event
    // goes out before the reset because Host reads the company, and a failed open afterwards
    // leaves no company open.
    if (!sessions_.empty()) return Refuse(kErrSessionOpen);
    if (company_) EventDelivery(*subscriptions_, FolderOf(options_.socketPath)).CompanyFileEvent(false, Host());
    company_.reset();
    std::uint32_t hr = 0;
    if (!OpenCompany(arg(1), true, hr)) return Refuse(hr);
  } else if (verb == "close") {
    if (!sessions_.empty()) return Refuse(kErrSessionOpen);
    if (company_) EventDelivery(*subscriptions_, FolderOf(options_.socketPath)).CompanyFileEvent(false, Host());
    company_.reset();
    // Without this, the next session naming no file would open the default company again.
    options_.onDemand = false;
  } else if (verb == "clock") {
    clock_.Set(std::atoll(arg(1).c_str()));
  } else if (verb == "host") {
    if (!company_) return Refuse(kErrNoCompanyOpen);
    company_->SetSetting("Country", arg(1));
    company_->SetSetting("MajorVersion", arg(2));
    company_->SetSetting("MinorVersion", arg(3));
    company_->SetSetting("SupportedQBXMLVersions", arg(4));
  } else if (verb == "recorded") {
    Fields out{"OK"};
    out.insert(out.end(), recorded_.begin(), recorded_.end());
    return out;
  } else if (verb == "forget") {
    recorded_.clear();
  } else if (verb == "displays") {
    Fields out{"OK"};
    if (company_) {
      auto& s = company_->db().Prepare("SELECT request FROM display_requests ORDER BY id");
      while (s.Step()) out.push_back(s.Text(0));
    }
    return out;
  } else if (verb == "menu") {
    EventDelivery(*subscriptions_, FolderOf(options_.socketPath)).MenuPicked(arg(1), arg(2), Host());
  } else if (verb == "pid") {
    return {"OK", std::to_string(::getpid())};
  } else if (verb == "quit") {
    quitting_ = true;  // once the answer is out
  } else {
    return Refuse(kErrUnexpected, "Unknown control verb \"" + verb + "\".");
  }
  return {"OK"};
}

Fields Responder::Handle(int connection, Fields& in) {
  if (in.empty()) return Refuse(kErrUnexpected);
  const std::string& call = in[0];
  if (call != "CONTROL") {
    // A planned failure is used up by the first call of its name and strikes before the call has
    // any effect: a failed END leaves its session alive. CONTROL is exempt so that the steering
    // itself keeps working.
    if (auto f = failNext_.find(call); f != failNext_.end()) {
      std::uint32_t hr = f->second;
      failNext_.erase(f);
      return Refuse(hr);
    }
  }
  try {
    if (call == "OPEN") {
      Connection& c = connections_[connection];
      c.opened = true;
      servedProcessor_ = true;
      c.appId = in.size() > 1 ? in[1] : "";
      c.appName = in.size() > 2 ? in[2] : "";
      return {"OK"};
    }
    if (call == "BEGIN") return Begin(connection, in);
    if (call == "END") {
      if (in.size() < 2 || !FindSession(connection, in[1])) return Refuse(kErrBadTicket);
      sessions_.erase(in[1]);
      CloseCompanyIfUnused();
      return {"OK"};
    }
    if (call == "CLOSE") {
      Disconnected(connection);
      return {"OK"};
    }
    if (call == "COMPANY" || call == "VERSIONS") {
      if (in.size() < 2 || !FindSession(connection, in[1]) || !company_) return Refuse(kErrBadTicket);
      if (call == "COMPANY") return {"OK", company_->path()};
      Fields out{"OK"};
      for (auto& v : Split(company_->Setting("SupportedQBXMLVersions"))) out.push_back(v);
      return out;
    }
    if (call == "REQUEST") return Request(connection, in, false);
    if (call == "SUBSCRIBE") return Request(connection, in, true);
    if (call == "CONTROL") return options_.control ? Control(in) : Refuse(kErrUnexpected, "The control channel is off.");
  } catch (const std::exception& e) {
    return Refuse(kErrUnexpected, e.what());
  }
  return Refuse(kErrUnexpected);
}

// Reached from a CLOSE call and again when the socket ends; the second pass finds nothing to
// remove. After a CLOSE the socket is still served and may send OPEN again.
void Responder::Disconnected(int connection) {
  for (auto it = sessions_.begin(); it != sessions_.end();)
    it = it->second.connection == connection ? sessions_.erase(it) : std::next(it);
  connections_.erase(connection);
  spent_.erase(connection);
  CloseCompanyIfUnused();
}

void Responder::Serve(int fd, int connection) {
  Fields in;
  while (ReadFrame(fd, in, -1) == IoResult::Ok) {
    Fields out;
    int delay = 0;
    {
      // The lock covers the handling but neither the delay nor the write, so a slow reader does
      // not hold up the other connections.
      std::lock_guard lock(mutex_);
      out = Handle(connection, in);
      if (!in.empty() && in[0] == "REQUEST") delay = delayMs_;
    }
    if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    if (WriteFrame(fd, out, 30'000) != IoResult::Ok) break;
    // Declared before the lock because locals are destroyed in reverse order; the other way round,
    // a large document would be freed while other connections wait.
    std::shared_ptr<void> spent;  // freed after the lock is given back
    std::lock_guard lock(mutex_);
    // The log a large message grew is copied into the company file now that its caller has
    // the answer, before the next call is taken.
    if (company_) company_->db().CheckpointIfDue();
    if (auto s = spent_.find(connection); s != spent_.end()) {
      spent = std::move(s->second);
      spent_.erase(s);
    }
    if (quitting_) Exit();
  }
  ::close(fd);
  std::lock_guard lock(mutex_);
  Disconnected(connection);
  // Started for a processor, the package ends with the last connection unless a company
  // was opened for the user meanwhile.
  if (options_.onDemand && servedProcessor_ && connections_.empty() && !companyByUser_) Exit();
}

// Called with the mutex held, so no other thread is inside Handle. _Exit runs no destructors,
// which is why the databases are closed and the socket path removed by hand first.
void Responder::Exit() {
  sessions_.clear();
  company_.reset();
  subscriptions_.reset();
  ::unlink(options_.socketPath.c_str());
  std::_Exit(0);
}

// Returns only when the folder or the socket cannot be had; once listening, the program ends
// through Exit. The detached threads use this object, which the endless loop keeps alive.
bool Responder::Run() {
  if (!MakePrivateFolder(FolderOf(options_.socketPath))) return false;
  listen_ = ListenAt(options_.socketPath);
  if (listen_ < 0) return false;
  // Each connection takes a fresh number, so the late cleanup of an ended connection cannot touch
  // a newer one.
  int next = 1;
  for (;;) {
    int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    if (!PeerIsSameUser(fd)) {  // only our own user is served
      ::close(fd);
      continue;
    }
    std::thread([this, fd, id = next++] { Serve(fd, id); }).detach();
  }
}

}  // namespace qbxmlrp
