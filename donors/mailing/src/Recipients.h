// The recipients' merge data: the statement that reads every recipient of a mailing at once
// (RecipientStatements.cpp) and the copy of its rows into the merge items (PopulateMailingInfo
// in Recipients.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace donors::mailing {

struct RecipientContext {
  bool sqlServer = false;
  // Whether a module of that name ("grants", "memberships", "events") is loaded.
  std::function<bool(const std::string&)> loaded = [](const std::string&) { return false; };
};

// The SELECT of content type -1 (donors), 2 (payments), 4 (pledges) or 5 (soft credits) over the
// key table `keyTable` (its name with its brackets); the empty text for any other type.
std::string RecipientStatement(std::int32_t contentType, const std::string& keyTable, const RecipientContext& context);

// The statement PopulateMailingInfo (Recipients.cpp) opens for the content type: the one above
// with only the columns its copy reads (`allAddresses`: with the e-mail flag 4), the custom
// fields' as the document defines them.
std::string RecipientStatementAsRead(std::int32_t contentType, const std::string& keyTable, const RecipientContext& context,
                                     bool allAddresses);

// The names of the columns a SELECT of these statements answers, in their order: a column's
// alias, else its name without the table's (brackets and quotes taken off). Empty for a text
// that is no such SELECT.
std::vector<std::string> SelectedColumns(std::string_view statement);
// The SELECT `statement` answering only its columns whose names are among `columns` (without
// regard to case), the first column of each such name, in their order: the columns a reader
// never asks for are neither computed nor carried. Its rows are the statement's, and so is every
// column it keeps (the same expression); a name the statement does not answer stays absent. A
// text that is no such SELECT comes back as it is.
std::string SelectOnly(const std::string& statement, const std::vector<std::string>& columns);

}  // namespace donors::mailing
