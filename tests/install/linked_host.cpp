// SPDX-License-Identifier: MIT
// linked_host: a host that links libjetter.so instead of loading it by its path, built by the
// install checks (tests/install/check) against an installed tree, through jetter::jetter and
// through pkg-config. It calls two exports whose results are fixed and prints the version
// of the headers.

#include <QString>

#include <cstdio>

#include "jetter/jetter.h"
#include "jetter/version.h"

int main()
{
    QString address = QStringLiteral("42");
    const int parsed = PLCAddressChangeIntef(0, address);
    const int finished = QueryFinishFlag();
    std::printf("linked: jetter %s, address 42 = %d, finish flag %d\n", JETTER_VERSION_STRING,
                parsed, finished);
    return parsed == 42 && finished == 1 ? 0 : 1;
}
