// The events add-in's dialog controllers: one table of their definitions (key, window size,
// inputs with their names on the page, outputs with their conversions, typed properties, what a
// child page's completion does), read by the kit's one controller `kit::AddinDialog`. The factory
// `NewEventsDialog` makes a controller by its key (any case, blanks around it); the state dialog,
// which chooses between two pages, is a class of its own that pages create by name.
#pragma once

#include <span>
#include <string>

#include "com/variant.h"
#include "kit/Dialogs.h"

namespace events::workflow {

// The factory's definitions in the order it compares their keys.
std::span<const kit::DialogDefinition* const> EventsDialogDefinitions();
// A new controller for `key`; an unknown key is reported ("A valid dialog key must be
// provided.") and answers Empty.
com::Variant NewEventsDialog(const std::string& key);

const kit::DialogDefinition& HandleEventsStateDialogDefinition();

// "handleeventstate", or "screenprofileinline" when `Unscreened` is True.
class HandleEventsStateDialog : public kit::AddinDialog {
 public:
  HandleEventsStateDialog() : AddinDialog(HandleEventsStateDialogDefinition()) { Template().OpenWithMissingInput(); }
  void OnInitialize(const com::Variant&) {}
};

}  // namespace events::workflow
