// Files whose every page this program has read and found sound, remembered for the run by
// their size and time of last change, so that the whole-file check of a large database runs
// once per opening rather than at each of the validations an opening goes through.
#pragma once

#include <string>

namespace benivo::datastore {

// Whether `file` is as it was when this program last found it sound: same size, same time of
// last change. A file changed since, by this program or another, is not.
bool KnownSound(const std::string& file);
// Remembers `file` as sound as it is now, after its check.
void RememberSound(const std::string& file);

}  // namespace benivo::datastore
