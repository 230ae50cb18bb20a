// The utilities' makers for the services' classes (see UtilityMakers.h).
#include "services/UtilityMakers.h"

#include "com/object.h"
#include "services/Codes.h"
#include "services/SoundEx.h"
#include "utilities/Utils.h"

namespace benivo {

void InstallUtilityMakers() {
  Utils::SetListItemManageFactory([] { return com::ComPtr<com::IDispatch>(com::MakeObject<ListItemManage>()); });
  Utils::SetSoundexFactory([] { return com::ComPtr<com::IDispatch>(com::MakeObject<SoundEx>()); });
}

}  // namespace benivo
