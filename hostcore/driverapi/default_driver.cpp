// SPDX-License-Identifier: MIT
#include "hostcore/driverapi/default_driver.h"

// Hands back the path fixed when this source was compiled.
const char *defaultDriverPath()
{
    return JETTER_DEFAULT_DRIVER;
}
