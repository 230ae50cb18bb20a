// Pictures for the document: a picture file read through the image layer into the form the
// model and RTF keep (PNG or JPEG bytes, its size in twips at 96 dots per inch). GIF and BMP
// pictures become PNG; PNG and JPEG keep their own bytes.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string_view>

#include "richtext/document.h"

namespace richtext {

class PictureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws PictureError for a missing, unreadable or unknown picture, or one larger than
// `maxBytes` (0: no limit), with a message for the user.
Picture PictureFromFile(std::string_view path, Placement placement = Placement::Inline, std::size_t maxBytes = 0);

}  // namespace richtext
