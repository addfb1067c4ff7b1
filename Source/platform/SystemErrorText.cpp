#include "SystemErrorText.h"

#include <utility>

namespace {

// The texts of the C library (and of Qt's file classes, which pass them on) for the errors that
// files, folders and memory give, with their Dutch meaning.
const std::pair<const char *, const char *> KnownErrors[] = {
    {"Permission denied", "geen toegang"},
    {"Operation not permitted", "bewerking niet toegestaan"},
    {"No such file or directory", "bestand of map bestaat niet"},
    {"No space left on device", "de schijf is vol"},
    {"Disk quota exceeded", "de schijfruimte van de gebruiker is op"},
    {"Read-only file system", "het bestandssysteem is alleen-lezen"},
    {"Is a directory", "dit is een map"},
    {"Not a directory", "een deel van het pad is geen map"},
    {"File exists", "het bestand bestaat al"},
    {"File name too long", "de bestandsnaam is te lang"},
    {"File too large", "het bestand is te groot"},
    {"Too many open files", "te veel geopende bestanden"},
    {"Input/output error", "lees- of schrijffout van het apparaat"},
    {"Device or resource busy", "het bestand of apparaat is in gebruik"},
    {"Cannot allocate memory", "onvoldoende geheugen"},
    {"std::bad_alloc", "onvoldoende geheugen"},
    {"Unknown error", "onbekende fout"},
};

} // namespace

QString WithDutchSystemErrors(const QString &message)
{
    QString text = message;
    for (const auto &[english, dutch] : KnownErrors) {
        const QString system = QString::fromLatin1(english);
        const QString lead = QString::fromUtf8(dutch) + QStringLiteral(" (");
        const QString both = lead + system + QLatin1Char(')');
        int at = text.indexOf(system);
        while (at >= 0) {
            // A text that already has its Dutch meaning in front is left as it is.
            const bool explained = at >= lead.size() && text.midRef(at - lead.size(), lead.size()) == lead;
            if (!explained)
                text.replace(at, system.size(), both);
            at = text.indexOf(system, at + (explained ? system.size() : both.size()));
        }
    }
    return text;
}
