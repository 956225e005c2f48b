// The Windows CE API as the head unit's programs use it, implemented on Linux by the platform
// layer.
#pragma once

#include "win/types.h"
#include "win/wcrt.h"
#include "win/kernel.h"
#include "win/gdi.h"
#include "win/user.h"
#include "win/resource.h"
