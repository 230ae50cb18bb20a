// Why a database server would not open a database, told apart from the server's own answer to
// a connection: a server that cannot be reached, a login it refuses, a database it does not
// have. The store's validation and the start-up's message box name each one in plain words.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace benivo {

enum class ServerProblem { Unreachable, LoginRefused, NoDatabase };

// The problem a failed connection's description shows.
ServerProblem ClassifyServerFailure(std::string_view description);

// What is wrong and what to do, in two paragraphs. `label` names the database for the user
// (its display name, or its name on the server); an empty `login` is this computer's account.
std::string ServerProblemText(ServerProblem problem, const std::string& host, const std::string& database,
                              const std::string& label, const std::string& login);

// Why a new database cannot be made on the server (the move to a server, a new server
// database): the server cannot be reached, or it refuses the login; the server's own words
// follow in a paragraph of their own.
std::string CreationRefusalText(ServerProblem problem, const std::string& host, const std::string& login,
                                const std::string& why);

// Opens a connection of its own to the database; the problem when the server would not open
// it, with the server's own words in `why`.
std::optional<ServerProblem> AskServer(const std::string& host, const std::string& database,
                                       const std::string& login, const std::string& password, std::string& why);

}  // namespace benivo
