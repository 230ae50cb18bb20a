// Salted, slow password hashes (yescrypt through libxcrypt) in a text form of their own.
// A stored value is in the hash form only when it carries the form's prefix and a complete,
// well-formed yescrypt string after it, so an older stored value (a plain password or the
// hexadecimal cipher text) is never taken for a hash.
#pragma once

#include <string>
#include <string_view>

namespace crypto {

// "bvhash1:" followed by the yescrypt string ("$y$…"), with a fresh random salt and the
// library's default work factor. A password holding a NUL character raises
// Invalid procedure call or argument (5): the hash would silently ignore what follows it.
std::string HashPassword(std::string_view password);

// Whether `stored` is in the hash form.
bool IsPasswordHash(std::string_view stored) noexcept;

// True when `password` hashed with the salt and parameters of `stored` gives `stored`.
// False for any value that is not in the hash form.
bool VerifyPassword(std::string_view password, std::string_view stored);

}  // namespace crypto
