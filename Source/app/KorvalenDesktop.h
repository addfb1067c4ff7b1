#pragma once
// The desktop program: the application, its style and number format, the interaction seam with
// real dialogs, the main window and the event loop. Started by main for a command line without a
// batch job (fewer than two parameters).

// Creates the application itself (no QCoreApplication may exist yet) and returns the exit code
// of its event loop.
int RunDesktop(int argc, char **argv);
