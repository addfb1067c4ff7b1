#pragma once
// Include in exactly one source file of each program (its main): in the checked builds
// (KORVALEN_SANITIZED) it gives the sanitizers their defaults, so that tests, the program and the
// fuzz targets run alike without any environment setting. Elsewhere it adds nothing.
//
// The leak checker is told about memory that libraries keep for the life of the process on
// purpose (Qt's platform plugin and screens, fontconfig's caches, GLib's type system). What the
// program allocates itself is still checked: a leaked object of ours shows our own code as the
// place of its allocation, and none of the names below. (The libraries have no frame pointers,
// so their allocations show only their innermost functions.)

#ifdef KORVALEN_SANITIZED

// Programs that feed damaged files to the .xls readers ask for full stacks too
// (KORVALEN_SANITIZED_FULL_STACKS), so that those libraries' own losses are recognised below.
//
// The programs that hold the GIS libraries (the map tests) are told about those libraries' own
// memory too (QGIS's authentication set-up keeps OpenSSL state through QCA until the end). Their
// allocations are recognised only with full stacks, which cost time: only those programs take them.
// QtWebKit comes in with the GIS library's raster properties (their metadata page is a web view)
// and keeps a 4 KB block that nothing frees, allocated and held inside QtWebKit alone: every frame
// of its stack is the library's, none is ours or QGIS's.
#ifdef KORVALEN_SANITIZED_GIS
#define KORVALEN_GIS_SUPPRESSIONS                                                                  \
    "leak:libqgis_core.so\n"                                                                       \
    "leak:libqgis_gui.so\n"                                                                        \
    "leak:libqca-qt5.so\n"                                                                         \
    "leak:libqca-ossl.so\n"                                                                        \
    "leak:libgdal.so\n"                                                                            \
    "leak:libproj.so\n"                                                                            \
    "leak:libQt5WebKit.so\n"
#else
#define KORVALEN_GIS_SUPPRESSIONS ""
#endif

extern "C" {

#if defined(KORVALEN_SANITIZED_ACCESS_READER)
// The Access reader watches its own resident memory under AddressSanitizer (its address space
// cannot be limited there); the sanitizer's own limit is the last net. libmdb's losses are
// recognised by their full stacks. A crash of libmdb ends the reader by its signal, as it does
// outside the checked build, instead of by the sanitizer's exit code.
const char *__asan_default_options() { return "fast_unwind_on_malloc=0:hard_rss_limit_mb=2048:handle_segv=0"; }
#elif defined(KORVALEN_SANITIZED_GIS) || defined(KORVALEN_SANITIZED_FULL_STACKS)
const char *__asan_default_options() { return "fast_unwind_on_malloc=0"; }
#endif

const char *__ubsan_default_options() { return "print_stacktrace=1"; }

const char *__lsan_default_suppressions()
{
    return "leak:libqoffscreen.so\n"
           "leak:QScreen::QScreen\n"
           "leak:QPlatformScreen::QPlatformScreen\n"
           "leak:QWindowSystemInterface::handleScreenAdded\n"
           "leak:QObject::QObject\n"
           "leak:QtSharedPointer::ExternalRefCountData::getAndRef\n"
           "leak:QGuiApplicationPrivate::createPlatformIntegration\n"
           "leak:libfontconfig.so\n"
           "leak:g_type_register_static\n"
           "leak:g_type_register_fundamental\n"
           "leak:g_type_class_ref\n"
           "leak:g_type_add_interface_static\n"
           // libgsf loses memory of its own on compound files it refuses (a few hundred bytes
           // per container); nothing we can call frees it.
           "leak:libgsf-1.so\n"
           // libmdb, likewise, on the Access databases it gives up on.
           "leak:libmdb.so\n" KORVALEN_GIS_SUPPRESSIONS;
}

} // extern "C"

#endif
