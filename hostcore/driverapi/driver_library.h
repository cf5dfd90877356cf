// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_DRIVERAPI_DRIVER_LIBRARY_H
#define JETTER_HOSTCORE_DRIVERAPI_DRIVER_LIBRARY_H

// The driver, loaded at run time from a file path and used only through its exports, each
// found by its exact name. The function types come from the public header, so a call here
// is the call the header declares; none of the driver's code is linked into the host.

#include <QString>

#include <memory>

#include "jetter/exports.h"
#include "jetter/jetter.h"

struct DriverApi {
#define JETTER_FUNCTION_POINTER(name, result, parameters) decltype(&::name) name = nullptr;
    JETTER_EXPORTS(JETTER_FUNCTION_POINTER)
#undef JETTER_FUNCTION_POINTER
};

class DriverLibrary {
public:
    // Loads the library and resolves every export; null with `error` naming the library or
    // the first missing export.
    static std::unique_ptr<DriverLibrary> load(const QString &path, QString &error);

    // The path of a file given from this program's folder, such as ../lib/libjetter.so, the
    // library the build puts beside the program.
    static QString besideProgram(const QString &relativePath);

    ~DriverLibrary();
    DriverLibrary(const DriverLibrary &) = delete;
    DriverLibrary &operator=(const DriverLibrary &) = delete;

    const DriverApi &api() const { return api_; }
    const QString &path() const { return path_; }

private:
    DriverLibrary(void *handle, const QString &path) : handle_(handle), path_(path) {}

    void *handle_;
    QString path_;
    DriverApi api_;
};

#endif
