#pragma once
// The open password of every project workbook: the same fixed six digits for all projects,
// kept as a setting so that an installation can choose its own.

#include <QString>

// The setting "Algemeen/WerkmapWachtwoord", or the built-in password when it is absent or empty.
QString WorkbookPassword();
