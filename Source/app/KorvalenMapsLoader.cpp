// Loads the map module beside the program the first time a map or a GIS file is needed.
//
// The module is built against the program's own symbols (the program exports them), so it
// shares the program's project state, settings and user interaction instead of carrying copies.

#include "KorvalenMaps.h"

#include "KorvalenError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <dlfcn.h>

namespace {

const char ModuleFileName[] = "korvalen_maps.so";
const char EntryName[] = "KorvalenMapsModule";

IKorvalenMaps *Installed = nullptr;

QString ModulePath()
{
    const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                     : QDir::currentPath();
    return QDir(dir).filePath(QString::fromLatin1(ModuleFileName));
}

IKorvalenMaps *LoadModule()
{
    const QString path = ModulePath();
    if (!QFileInfo::exists(path))
        throw EKorvalenError(QStringLiteral("De kaartmodule '%1' ontbreekt; kaarten en GIS-bestanden "
                                            "zijn niet beschikbaar.").arg(QDir::toNativeSeparators(path)));
    // Local binding: the module's own symbols stay out of the program's way.
    void *handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw EKorvalenError(QStringLiteral("De kaartmodule kan niet worden geladen: %1")
                                 .arg(QString::fromLocal8Bit(dlerror())));
    using TEntry = IKorvalenMaps *(*)();
    auto entry = reinterpret_cast<TEntry>(dlsym(handle, EntryName));
    if (!entry)
        throw EKorvalenError(QStringLiteral("De kaartmodule '%1' is onvolledig.").arg(path));
    // The module stays loaded for the program's lifetime: its classes live in widgets and
    // layers that outlast any single call.
    return entry();
}

} // namespace

IKorvalenMaps &KorvalenMaps()
{
    if (!Installed)
        Installed = LoadModule();
    return *Installed;
}

bool KorvalenMapsLoaded()
{
    return Installed != nullptr;
}

void SetKorvalenMaps(IKorvalenMaps *maps)
{
    Installed = maps;
}

void ShutdownKorvalenMaps()
{
    if (Installed)
        Installed->Shutdown();
}
