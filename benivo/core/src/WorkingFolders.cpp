// The working-folder, file-name, row-count and file-store rules of the provider handler.
#include "core/WorkingFolders.h"

#include <cctype>

#include "com/error.h"
#include "procedures/text.h"

namespace benivo::core {

// Works out working directories from folder texts that may hold a %token%, and applies the rules
// for data store names, page sizes and file-store folders. ChooseWorkingDirectory expands tokens
// through ResolveFolderToken, then looks in the flags text for a replacement under the key that
// OverrideKey gives. Nothing is kept between calls; a result depends on the arguments and, for
// folders, on what the resolver answers.
std::optional<std::string> ResolveFolderToken(std::string_view path, const TokenResolver& resolve) {
  const auto p1 = path.find('%');
  if (p1 == std::string_view::npos) return std::nullopt;
  const auto p2 = path.find('%', p1 + 1);
  // "%%" encloses no name, so it counts as no token, just like a single "%".
  if (p2 == std::string_view::npos || p2 == p1 + 1) return std::nullopt;
  const std::string token = TrimBlanks(path.substr(p1 + 1, p2 - p1 - 1));
  const std::string before = TrimBlanks(path.substr(0, p1));
  const std::string after = TrimBlanks(path.substr(p2 + 1));
  // Blanks around the token vanish: "%temp% \data" with "C:\T" for temp gives "C:\T\data". Text
  // after the second "%" is kept as it is, so a second token stays unexpanded.
  return TrimBlanks(before + TrimBlanks(resolve(token)) + after);
}

// The leading bar and the "=" are part of the key, so only a whole flag name matches. An empty key
// means the type has no override.
std::string_view OverrideKey(std::int32_t directoryType) {
  switch (directoryType) {
    case 1: return "|programdata=";
    case 2: return "|usersettings=";
    case 3: return "|usertemp=";
    case 4: return "|userstorage=";
    default: return {};
  }
}

std::string ChooseWorkingDirectory(std::int32_t directoryType, std::string_view defaultFolder,
                                   std::string_view relativePath, std::string_view flags,
                                   const TokenResolver& resolve) {
  const std::string trimmedDefault = TrimBlanks(defaultFolder);
  std::string folder;
  if (auto resolved = ResolveFolderToken(trimmedDefault, resolve))
    folder = TrimBlanks(*resolved + std::string(relativePath));
  else
    folder = trimmedDefault;

  const std::string_view key = OverrideKey(directoryType);
  if (key.empty()) return folder;
  const auto at = flags.find(key);
  if (at == std::string_view::npos) return folder;
  const auto start = at + key.size();
  const auto end = flags.find('|', start);
  // A value counts only when a bar closes it: type 3 with "|usertemp=D:\T|" and relative path "\x"
  // gives "D:\T\x".
  if (end == std::string_view::npos) return folder;
  const std::string value = TrimBlanks(flags.substr(start, end - start));
  std::string overrideFolder;
  if (auto resolved = ResolveFolderToken(value, resolve))
    overrideFolder = TrimBlanks(*resolved + std::string(relativePath));
  else
    overrideFolder = TrimBlanks(value + std::string(relativePath));
  return overrideFolder.empty() ? folder : overrideFolder;
}

// For type 0, "My File?" becomes "my-file.bds"; other types get no extension.
std::string FixDataStoreName(std::string_view name, std::int32_t documentType) {
  std::string out;
  out.reserve(name.size() + 4);
  for (char c : name) {
    if (std::string_view("|><:\"?*;/\\").find(c) != std::string_view::npos) continue;
    // tolower is undefined for negative char values, hence the cast.
    out += c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (documentType == 0) out += ".bds";
  return out;
}

namespace {

// A number text as a whole number, converted (and rounded) the way every value of the program
// is; the conversion error (13) for text that is no number, overflow (6) beyond 32 bits.
std::int32_t ToCount(std::string_view text) {
  const std::string t = TrimBlanks(text);
  if (t.empty()) return 0;
  return com::Variant(t).ToInt32();
}

}  // namespace

std::int32_t CalculateRowsPerPage(std::string_view currentPreference, std::string_view defaultRows,
                                  std::string_view maximumRows) {
  std::int32_t maximum = TrimBlanks(maximumRows).empty() ? 5000 : ToCount(maximumRows);
  std::int32_t count = currentPreference.empty() ? ToCount(defaultRows) : ToCount(currentPreference);
  // Zero turns into 100 before the cap, so a maximum of 50 still wins.
  if (count == 0) count = 100;
  if (count > maximum) count = maximum;
  // A negative preference or maximum would give a list no rows at all.
  return count < 1 ? 1 : count;
}

bool IsFileStoreId(std::string_view id) {
  if (id.size() != 32) return false;
  for (char c : id)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// Root "C:\store" and an id starting "a1b2" give "C:\store\a\1\b\2\". The id needs at least four
// characters, as they are read without a length check.
std::string FileStoreFolder(const std::string& root, std::string_view id) {
  const char sep = root.find('\\') != std::string::npos && root.find('/') == std::string::npos ? '\\' : '/';
  std::string folder = root;
  folder += sep;
  for (int i = 0; i < 4; ++i) {
    folder += id[static_cast<std::size_t>(i)];
    folder += sep;
  }
  return folder;
}

}  // namespace benivo::core
