// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_DRIVERAPI_DEFAULT_DRIVER_H
#define JETTER_HOSTCORE_DRIVERAPI_DEFAULT_DRIVER_H

// The driver a program loads when none is named, given from the program's folder: the
// build's libjetter.so beside it, or, for the program that is installed, the installed one.
// Each executable compiles default_driver.cpp with its own JETTER_DEFAULT_DRIVER, so that the
// rest of a program is compiled once for both.
const char *defaultDriverPath();

#endif
