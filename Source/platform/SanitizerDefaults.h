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

extern "C" {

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
           "leak:g_type_add_interface_static\n";
}

} // extern "C"

#endif
