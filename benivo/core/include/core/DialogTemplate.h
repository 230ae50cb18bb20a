// The core's dialog controllers run on the module kit's dialog template, in the variant whose
// IsChild can be set (the core and the donors module carry it): one implementation of the
// page's inputs, outputs, restore points and close for every module.
#pragma once

#include "com/variant.h"
#include "modkit/DialogController.h"
#include "modkit/DialogTemplate.h"

namespace benivo {

using DialogTemplate = modkit::CoreDialogTemplate;
using DialogTemplateEvents = modkit::DialogTemplateEvents;

// The host's dialog object (App.Shell.Dialog).
com::Variant ShellDialog();
using modkit::IsTrueReturn;

}  // namespace benivo
