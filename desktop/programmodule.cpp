#include "desktop/programmodule.h"

#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace gw {

QString programModulePath(const char *name)
{
    QString folder = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).path();
    if (QFileInfo(folder).fileName() == QLatin1String("data"))
        folder += QStringLiteral("/..");
    return folder + QStringLiteral("/modules/") + QLatin1String(name);
}

void *openModuleFunction(const QString &path, const char *symbol, const char *consequence)
{
    QString error;
    if (!QFileInfo::exists(path)) {
        error = path + QStringLiteral(": no such file");
    } else if (void *handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL)) {
        // Never closed: what it made may be in use until the program ends.
        if (void *function = ::dlsym(handle, symbol))
            return function;
        error = path + QStringLiteral(": no ") + QLatin1String(symbol);
        ::dlclose(handle);
    } else {
        error = QString::fromLocal8Bit(::dlerror());
    }
    qWarning("%s: %s", consequence, qUtf8Printable(error));
    return nullptr;
}

ModuleFunction::ModuleFunction(const char *name, const char *symbol, const char *consequence)
    : name_(name), symbol_(symbol), consequence_(consequence)
{
}

void *ModuleFunction::get()
{
    const std::lock_guard lock(mutex_);
    if (!tried_) {
        tried_ = true;
        function_ =
            openModuleFunction(path_.isEmpty() ? programModulePath(name_) : path_, symbol_, consequence_);
    }
    return function_;
}

void ModuleFunction::setPath(const QString &path)
{
    const std::lock_guard lock(mutex_);
    path_ = path;
    tried_ = false;
    function_ = nullptr;
}

void ModuleFunction::setLinked(void *function)
{
    const std::lock_guard lock(mutex_);
    tried_ = true;
    function_ = function;
}

} // namespace gw
