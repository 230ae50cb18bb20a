// The template's tests drive the host's dialog of the host double (host/FakeDialog.h) through
// its module context, whose LoadDialog runs a scripted page and then closes the dialog the
// way the host does (OnDialogClose on the handler, Handled arriving True).
#pragma once

#include "host/FakeDialog.h"

namespace modkit_test {

using ClipBoard = hostdouble::FakeClipBoard;
using Task = hostdouble::FakeTask;
using FakeDialog = hostdouble::FakeDialog;
using FakeContext = hostdouble::FakeModuleContext;

}  // namespace modkit_test
