// SPDX-License-Identifier: MIT
#include "hostcore/driverapi/driver_library.h"

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

namespace {
// Stores whatever dlsym finds, null included. `missing` takes a name only while it is empty, so
// later misses leave the first one standing.
template <typename Function>
bool resolve(void *handle, const char *name, Function &function, QString &missing)
{
    function = reinterpret_cast<Function>(dlsym(handle, name));
    if (function == nullptr && missing.isEmpty())
        missing = QString::fromLatin1(name);
    return function != nullptr;
}

// dlerror() clears its message when read, so this must run once, straight after the failed call.
QString lastLoaderError()
{
    const char *text = dlerror();
    return text != nullptr ? QString::fromLocal8Bit(text) : QStringLiteral("unknown error");
}
} // namespace

QString DriverLibrary::besideProgram(const QString &relativePath)
{
    // The link leads to the running executable, so neither the working directory nor a symbolic
    // link used to start it changes the result.
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QDir::cleanPath(QFileInfo(program).absolutePath() + QLatin1Char('/') + relativePath);
}

std::unique_ptr<DriverLibrary> DriverLibrary::load(const QString &path, QString &error)
{
    // RTLD_NOW: a library with unresolved references fails here, not at its first call.
    void *handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        error = QStringLiteral("cannot load the driver %1: %2").arg(path, lastLoaderError());
        return nullptr;
    }
    // From here the object owns the handle: the early return below closes it through the
    // destructor.
    std::unique_ptr<DriverLibrary> library(new DriverLibrary(handle, path));
    DriverApi &api = library->api_;
    QString missing;
// The export's name serves twice: as text for dlsym and as the field of `api` to fill.
#define JETTER_RESOLVE(name, result, parameters) resolve(handle, #name, api.name, missing);
    JETTER_EXPORTS(JETTER_RESOLVE)
#undef JETTER_RESOLVE
    if (!missing.isEmpty()) {
        error = QStringLiteral("the driver %1 has no export %2").arg(path, missing);
        return nullptr;
    }
    return library;
}

// Pointers copied out of api() dangle after this.
DriverLibrary::~DriverLibrary()
{
    dlclose(handle_);
}
