// The core's security provider lives in the security library; the core's classes include it
// from here.
#pragma once

#include "security/SecurityProvider.h"
