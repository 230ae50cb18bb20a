// Hands the list-item manager and the sound-alike key to the utilities object
// (App.Provider.Utils.ListItemManage and .Soundex), which the utilities library cannot make itself.
#pragma once

namespace benivo {

void InstallUtilityMakers();

}  // namespace benivo
