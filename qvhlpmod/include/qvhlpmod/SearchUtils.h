// The help search's words and queries: the stop words, the stemming of searched words, the
// search text made into the search service's query, and the lookups of one help document by its
// module with its task or its file name.
#pragma once

#include <string>
#include <string_view>

namespace qvhlpmod {

// Fills the stop-word set of the thread (once; later calls change nothing).
void LoadStopWords();
// A word of at most two characters, or one on the stop-word list (any letter case).
bool IsStopWord(std::string_view word);
// "ing" taken off the end, else a final "s"; letter case counts ("ING" stays).
std::string StemWord(std::string_view word);
// The searched words, split at single spaces, without stop words, the search service's operator
// words ("near", "andnot", …) or its query characters, stemmed (a stem shorter than three letters
// is not taken: the word stays whole) and joined by single spaces.
std::string NormalizeSearchText(std::string_view text);
// The query of a normalized text: every word is required, each as the start of a word (so a stem
// finds its word's other forms: "recurr" finds "recurring", "gift" finds "gifts"), in any of the
// keywords, the title and the content, which weigh in that order. No words: a query that finds
// nothing.
std::string BuildSearchQuery(std::string_view normalized);
// The query that finds a module's help document for a task ("XXX<task>XXX" in its task field).
std::string TaskQuery(std::string_view module, std::string_view task);
// The query that finds a module's help document by file name ("YYY<name>YYY" in its filename
// field).
std::string FileQuery(std::string_view module, std::string_view fileName);
// The help's own page shown for a document that is not there.
inline constexpr const char* kMissingQuery = "task/XXXmissingXXX:3 and module/help";
inline constexpr const char* kContentsQuery = "module/table-of-contents";

}  // namespace qvhlpmod
