// The end of every commit, shared by the lists, the field definitions and the field values:
// the message the builder holds is sent when a request was written, each response is paired
// with the object whose request carried its id, a success is read into that object and a
// failure recorded on it and on the collection; then the error mode decides whether to raise.
// A request the reply does not answer fails as a refused one does, and a response whose
// statusCode is no number fails too and makes the commit raise the platform's conversion error
// (type mismatch) whatever the error mode, once every response was applied.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/object.h"
#include "tandrel/CommitOptions.h"
#include "tandrel/qcBase.h"
#include "tandrel/qcErrors.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {


// `pending[i]` is the object of the i-th request the builder framed. Returns the count of
// errors in `errors`.
std::int32_t FinishCommit(xmlBldr& builder, bool sent, const std::vector<com::ComPtr<qcBase>>& pending,
                          qcErrors& errors, const std::string& source, CommitOptions options = {});

}  // namespace tandrel
