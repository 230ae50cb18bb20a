// Telling a server's refusals apart (see ServerRefusal.h).
#include "datastore/ServerRefusal.h"

#include "ado/connection.h"
#include "com/error.h"
#include "com/strings.h"
#include "datastore/ConnectionManagerSQL.h"

namespace benivo {

namespace {

// Turns the text of a failed connection into one of three problems and words each for the user.
// AskServer makes the trial connection and passes a failure's description to
// ClassifyServerFailure; the two text functions take the resulting problem. The classification
// rests on phrases in the description, compared in lower case, so the phrases searched for must be
// written in lower case too.
bool Mentions(std::string_view text, std::string_view word) {
  return com::ToLower(std::string(text)).find(word) != std::string::npos;
}

}  // namespace

// The order of the tests decides. "FATAL: the database system is starting up" counts as an answer
// but is turned back to Unreachable before the other phrases are looked at.
ServerProblem ClassifyServerFailure(std::string_view description) {
  // The server answered (PostgreSQL's "FATAL:", SQL Server's own texts): it does not have the
  // database, or it does not take the login. Anything else never reached a server.
  const bool answered = Mentions(description, "fatal:") || Mentions(description, "login failed") ||
                        Mentions(description, "cannot open database");
  // A server starting up or shutting down answers, but is not there yet for anybody.
  if (!answered || Mentions(description, "the database system is")) return ServerProblem::Unreachable;
  // Comes before the login fallback because SQL Server's text for a database it cannot open also
  // says that the login failed. The PostgreSQL case needs both phrases: a missing role "does not
  // exist" either, and that is a matter of the login.
  if (Mentions(description, "cannot open database") ||
      (Mentions(description, "database \"") && Mentions(description, "does not exist")))
    return ServerProblem::NoDatabase;
  // Whatever else the server answered ends here, a wrong password for example.
  return ServerProblem::LoginRefused;
}

std::string ServerProblemText(ServerProblem problem, const std::string& host, const std::string& database,
                              const std::string& label, const std::string& login) {
  // Without a label the database's own name stands in for it.
  const std::string named = "the Benivo database \"" + (label.empty() ? database : label) + "\"";
  const std::string who = login.empty() ? "this computer's account" : "the login \"" + login + "\"";
  switch (problem) {
    case ServerProblem::Unreachable:
      return "The database server \"" + host + "\" could not be reached, so " + named +
             " could not be opened.\r\n\r\nCheck the server's name and port, that the server is running and that "
             "this computer can reach it, then open the database again.";
    case ServerProblem::LoginRefused:
      return "The database server \"" + host + "\" refused " + who + " for " + named +
             ".\r\n\r\nGive the server login and its password again to open the database.";
    // Leaves the switch for the return below, which also gives the function a result on every
    // path.
    case ServerProblem::NoDatabase:
      break;
  }
  return "The database server \"" + host + "\" has no database \"" + database + "\", so " + named +
         " could not be opened.\r\n\r\nOpen the database where it is now, or create a new one.";
}

// Anything but Unreachable, NoDatabase included, gets the text asking for another login, and the
// server's own words follow in both cases.
std::string CreationRefusalText(ServerProblem problem, const std::string& host, const std::string& login,
                                const std::string& why) {
  const std::string who = login.empty() ? "this computer's account" : "the login \"" + login + "\"";
  const std::string text =
      problem == ServerProblem::Unreachable
          ? "The database server \"" + host +
                "\" could not be reached. Check the server's name and port, that the server is running and that this "
                "computer can reach it."
          : "The database server \"" + host + "\" refused " + who +
                ". Give a server login that may create databases, and its password.";
  return text + "\r\n\r\nThe server said: " + why;
}

// An empty result means the connection opened, and `why` is then left as the caller passed it.
std::optional<ServerProblem> AskServer(const std::string& host, const std::string& database,
                                       const std::string& login, const std::string& password, std::string& why) {
  auto connection = com::MakeObject<ado::Connection>();
  try {
    // Login and password travel inside the connection string, so the separate arguments stay
    // blank.
    connection->Open(com::Variant(ConnectionManagerSQL::ConnectionString(host, database, login, password)),
                     com::Variant(""), com::Variant(""), com::Missing());
  } catch (const com::ComError& e) {
    why = e.description();
    return ClassifyServerFailure(why);
  }
  connection->Close();
  return std::nullopt;
}

}  // namespace benivo
