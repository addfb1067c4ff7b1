#pragma once
// QGIS under the program's own QApplication.
//
// The program keeps its own application object: QGIS's would catch every exception in its
// event handling and show its own box, so the program's central error handling would never see
// them. QGIS works without that object once it is initialised with an explicit profile folder
// (with its default profile it would move the program's own settings file into that profile).

// Initialises QGIS once per process, with the profile in the program's data folder, its
// settings in the program's settings file and its dialogs in Dutch.
void EnsureQgis();
// Whether the library's Dutch translation is installed (it is where Debian's qgis-common is).
bool QgisTranslationLoaded();
// Releases QGIS; every layer, canvas and project must be gone by then.
void ShutdownQgis();
