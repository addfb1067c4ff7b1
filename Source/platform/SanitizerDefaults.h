#pragma once
// Include in exactly one source file of each program (its main): in the checked builds
// (KORVALEN_SANITIZED) it gives the sanitizers their defaults, so that tests, the program and the
// fuzz targets run alike without any environment setting. Elsewhere it adds nothing.
//
// The leak checker is told about memory that libraries keep for the life of the process on
// purpose (Qt's platform plugin and screens, fontconfig's caches, GLib's type system). What the
// program allocates itself is still checked.

#ifdef KORVALEN_SANITIZED

extern "C" {

const char *__asan_default_options()
{
    // Full stacks on allocation: the libraries have no frame pointers, and only a full stack
    // shows whether an allocation is a library's own.
    return "fast_unwind_on_malloc=0:malloc_context_size=40:detect_stack_use_after_return=0";
}

const char *__ubsan_default_options() { return "print_stacktrace=1"; }

const char *__lsan_default_suppressions()
{
    return "leak:libqoffscreen.so\n"
           "leak:QScreen::QScreen\n"
           "leak:QPlatformScreen::QPlatformScreen\n"
           "leak:QWindowSystemInterface::handleScreenAdded\n"
           "leak:QGuiApplicationPrivate::createPlatformIntegration\n"
           "leak:libfontconfig.so\n"
           "leak:g_type_register_static\n"
           "leak:g_type_register_fundamental\n"
           "leak:g_type_class_ref\n"
           "leak:g_type_add_interface_static\n";
}

} // extern "C"

#endif
