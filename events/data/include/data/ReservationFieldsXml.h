// The reservation field documents: an activity's field definitions (fields/field[@id,@type]
// with description, defaultvalue and an optional list of listitem[@value,@visible]) and a booked
// activity's answers (fields/field[@id,@type]/value), as XML text without a declaration; an
// empty collection is the empty text. Texts travel in CDATA sections (one that holds "]]>" is
// split across sections and reads back whole); names are attributes. A text that does not parse
// is reported and reads as Nothing; a document that breaks the layout (a missing attribute or
// child, a name twice) fails the read.
#pragma once

#include <string>

#include "com/variant.h"

namespace events::data {

std::string BuildReservationFieldsXml(const com::Variant& fields);
com::Variant ReadReservationFieldsXml(const std::string& text);
std::string BuildReservationFieldValuesXml(const com::Variant& values);
com::Variant ReadReservationFieldValuesXml(const std::string& text);

}  // namespace events::data
