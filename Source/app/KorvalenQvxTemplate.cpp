/*
 * Keeps one QVX GeoPackage template in the folder "QVX" of the projects folder. Download fetches
 * the zip into a temporary folder and Unpack extracts its single .gpkg. Check then confirms the
 * layer, its fields and their values. Only after that is the file copied beside the template under
 * a temporary name and moved over the target name by ReplaceFile, after which the other .gpkg
 * files of the folder go. Find returns the one template, first seeding an empty folder from the
 * program's own "QVX" folder. Folder() is called freshly each time, so the folder is recreated
 * whenever it is found missing.
 */
#include "KorvalenQvxTemplate.h"

#include "GeneralFunctions.h"
#include "HttpResponseModule.h"
#include "KorvalenError.h"
#include "KorvalenMaps.h"
#include "ReplaceFile.h"
#include "ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>


const QString TQvxTemplate::LayerName = QStringLiteral("WaarnemingStandplaatsFactoren");
const QString TQvxTemplate::ZipName = QStringLiteral("QVX_Import_Template.zip");

namespace {

QString Native(const QString &path) { return QDir::toNativeSeparators(path); }

const QString GpkgSuffix = QStringLiteral("gpkg");

// Only the text after the last dot counts, in any case: "T.GPKG" matches, "T.gpkg.zip" does not.
bool IsGeoPackageName(const QString &name)
{
    return QFileInfo(name).suffix().compare(GpkgSuffix, Qt::CaseInsensitive) == 0;
}

// Lists plain files only, not subfolders, sorted by name and given as absolute paths.
QStringList GeoPackagesIn(const QString &folder)
{
    QStringList files;
    const QDir dir(folder);
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files, QDir::Name))
        if (IsGeoPackageName(info.fileName()))
            files << info.absoluteFilePath();
    return files;
}

// The folder "QVX" beside the program, whatever the case of its name.
QString ProgramTemplateFolder(const QString &applicationPath)
{
    // The first entry whose name matches case-insensitively wins; empty when the program folder
    // has no such subfolder.
    const QDir program(applicationPath);
    for (const QString &name : program.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (name.compare(QLatin1String("QVX"), Qt::CaseInsensitive) == 0)
            return program.filePath(name);
    return QString();
}

// The values already in the template's layer, in the fields the export sets: they stay beside
// the exported features, so they must be what their columns declare.
void CheckValues(const QString &gpkgPath)
{
    // Pairs every export field with LayerName, so each column the export writes is checked against
    // its declared type.
    TGeoPackageColumns columns;
    for (const QString &field : TQvxTemplate::Fields())
        columns.push_back({TQvxTemplate::LayerName, field, TGeoPackageValueUse::AsDeclared});
    KorvalenMaps().CheckGeoPackageValues(gpkgPath, columns);
}

} // namespace

QStringList TQvxTemplate::Fields()
{
    // The order is relied on by position: the export takes the first four as the site-factor
    // columns and the fifth as "identificatie".
    return {QStringLiteral("ph"), QStringLiteral("trofie"), QStringLiteral("gemiddeldeVoorjaarsGrondwaterstand"),
            QStringLiteral("gemiddeldeLaagsteGrondwaterstand"), QStringLiteral("identificatie")};
}

// cleanPath makes "P/" and "P" both give "P/QVX".
TQvxTemplate::TQvxTemplate(const QString &projectsFolder, const QString &applicationPath)
    : FFolder(QDir::cleanPath(QDir(projectsFolder).filePath(QStringLiteral("QVX")))), FApplicationPath(applicationPath)
{
}

QString TQvxTemplate::Folder() const
{
    QDir().mkpath(FFolder);
    return FFolder;
}

QStringList TQvxTemplate::Templates() const
{
    return GeoPackagesIn(Folder());
}

QString TQvxTemplate::CopyToTemporary(const QString &source, const QString &pattern)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw EKorvalenError(
            QStringLiteral("Bestand '%1' kan niet worden gelezen: %2").arg(Native(source), in.errorString()));
    // QTemporaryFile swaps the "XXXXXX" of pattern for unique characters and removes its file when
    // destroyed, so every throw below leaves no partial copy.
    QTemporaryFile out(pattern);
    if (!out.open())
        throw EKorvalenError(
            QStringLiteral("In '%1' kan niet worden geschreven: %2").arg(Native(QFileInfo(pattern).absolutePath()), out.errorString()));
    char buffer[1 << 16];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        // n < 0 is a read error and a short write a write error; n == 0 is the end of the source.
        if (n < 0 || (n > 0 && out.write(buffer, n) != n))
            throw EKorvalenError(QStringLiteral("'%1' kan niet worden gekopieerd naar '%2'.")
                                     .arg(Native(source), Native(out.fileName())));
        if (n == 0)
            break;
    }
    if (!out.flush())
        throw EKorvalenError(
            QStringLiteral("'%1' kan niet worden gekopieerd naar '%2'.").arg(Native(source), Native(out.fileName())));
    // Only a complete, flushed copy is kept past the destruction of out; from here the caller owns
    // the file.
    out.setAutoRemove(false);
    return out.fileName();
}

QString TQvxTemplate::Unpack(const QString &zipPath, const QString &workFolder)
{
    const TZipArchive zip(zipPath, MaxUnpackedBytes);
    int found = -1;
    // Folder entries and names not ending in .gpkg are skipped; a second GeoPackage throws, so
    // exactly one is accepted.
    for (int i = 0; i < int(zip.Entries().size()); ++i) {
        const TZipEntry &entry = zip.Entries()[size_t(i)];
        if (entry.IsFolder() || !IsGeoPackageName(entry.Name))
            continue;
        if (found >= 0)
            throw EKorvalenError(QStringLiteral("Het zip-bestand bevat meer dan één GeoPackage."));
        found = i;
    }
    if (found < 0)
        throw EKorvalenError(QStringLiteral("Het zip-bestand bevat geen GeoPackage."));
    // Only the last path component is kept, e.g. "data/T.gpkg" gives "T.gpkg", so the target
    // always lies directly in "uitgepakt".
    const QString name = zip.Entries()[size_t(found)].Name.section(QLatin1Char('/'), -1);
    const QString folder = QDir(workFolder).filePath(QStringLiteral("uitgepakt"));
    if (!QDir().mkpath(folder))
        throw EKorvalenError(QStringLiteral("De map '%1' kan niet worden gemaakt.").arg(Native(folder)));
    const QString target = QDir(folder).filePath(name);
    zip.Extract(found, target);
    // A message names the GeoPackage as the zip file holds it, not the folder it was unpacked to.
    try {
        Check(target);
    } catch (const EKorvalenError &e) {
        // Swaps the unpacked path in the message for the entry name, e.g. "data/T.gpkg".
        throw EKorvalenError(QString(e.Message()).replace(Native(target), zip.Entries()[size_t(found)].Name));
    }
    return target;
}

void TQvxTemplate::Check(const QString &gpkgPath)
{
    TVectorOpenOptions options;
    options.Layer = LayerName;
    options.TargetEpsg = 0;
    const auto layer = KorvalenMaps().OpenVector(gpkgPath, options);
    QStringList missing;
    // Every absent field is gathered first, so one message names them all, e.g. "ph, trofie".
    for (const QString &field : Fields())
        if (layer->FieldIndex(field) < 0)
            missing << field;
    if (!missing.isEmpty())
        throw EKorvalenError(QStringLiteral("De kaartlaag '%1' mist het veld of de velden: %2")
                                 .arg(LayerName, missing.join(QStringLiteral(", "))));
    // Values are checked only once every field is known to exist.
    CheckValues(gpkgPath);
}

bool TQvxTemplate::Download(const QString &url)
{
    // The folder and everything in it, zip and unpacked file included, are deleted when work goes
    // out of scope. That is why the result is copied into the template folder below.
    QTemporaryDir work;
    if (!work.isValid())
        throw EKorvalenError(QStringLiteral("De template kan niet worden gedownload: er is geen tijdelijke map (%1).")
                                 .arg(work.errorString()));
    const QString zipPath = work.filePath(ZipName);
    TModHttpResponse http;
    http.SetMaxBytes(qint64(MaxDownloadBytes));
    if (!http.DownloadFile(url, zipPath))
        return false;
    QString downloaded;
    try {
        // Any failure of Unpack or Check ends here, so a bad download never reaches the template
        // folder.
        downloaded = Unpack(zipPath, work.path());
    } catch (const std::exception &e) {
        ShowWarning(QStringLiteral("De gedownloade template is niet bruikbaar en is niet overgenomen: %1\n"
                                   "De template die er al was, blijft in gebruik.")
                        .arg(ErrorText(e)));
        return false;
    }

    // In place under its own name first (replacing a template of the same name in one step), and
    // only then the older ones away: at no moment is the folder without a template.
    const QString folder = Folder();
    const QString target = QDir(folder).filePath(QFileInfo(downloaded).fileName());
    try {
        // The copy is made inside the template folder itself, so ReplaceFile only renames within
        // one folder.
        const QString part = CopyToTemporary(downloaded, QDir(folder).filePath(QStringLiteral(".download-XXXXXX")));
        if (!ReplaceFile(part, target)) {
            QFile::remove(part);
            throw EKorvalenError(QStringLiteral("'%1' kan niet worden geschreven.").arg(Native(target)));
        }
    } catch (const std::exception &e) {
        ShowWarning(QStringLiteral("De gedownloade template kon niet worden opgeslagen: %1").arg(ErrorText(e)));
        return false;
    }
    // E.g. a folder holding "A.gpkg" and the new "B.gpkg" keeps only "B.gpkg".
    for (const QString &old : GeoPackagesIn(folder))
        if (QFileInfo(old).fileName() != QFileInfo(target).fileName())
            QFile::remove(old);
    return true;
}

QString TQvxTemplate::Find()
{
    QStringList templates = Templates();
    if (templates.isEmpty()) {
        const QString programFolder = ProgramTemplateFolder(FApplicationPath);
        // When the program folder holds several GeoPackages, the first by name is taken.
        const QStringList own = programFolder.isEmpty() ? QStringList() : GeoPackagesIn(programFolder);
        if (own.isEmpty()) {
            ShowWarning(QStringLiteral("Een template voor het GeoPackage is niet voorhanden."));
            return QString();
        }
        const QString target = QDir(Folder()).filePath(QFileInfo(own.first()).fileName());
        // Unlike in Download, a failed copy here throws out of Find to the caller.
        const QString part = CopyToTemporary(own.first(), QDir(Folder()).filePath(QStringLiteral(".kopie-XXXXXX")));
        if (!ReplaceFile(part, target)) {
            QFile::remove(part);
            throw EKorvalenError(QStringLiteral("'%1' kan niet worden geschreven.").arg(Native(target)));
        }
        // Listed again, so the checks below see what the folder really holds now.
        templates = Templates();
    }
    const QString folder = Native(Folder());
    if (templates.isEmpty()) {
        ShowWarning(QStringLiteral("In ") + folder + QStringLiteral(" is geen template aangetroffen."));
        return QString();
    }
    // More than one template is refused rather than guessed at: the user must remove the older
    // ones.
    if (templates.size() > 1) {
        ShowWarning(QStringLiteral("In ") + folder + QStringLiteral(" is meer dan een template aangetroffen,")
                    + QLatin1Char('\n') + QStringLiteral("verwijder eerst de oudere versie(s)."));
        return QString();
    }
    // Whatever its source (a download, the program's own, one the user put there): a template
    // whose rows hold values their columns cannot would pass them on to the export.
    try {
        // Only the values are checked here; the layer and its fields are left to whoever opens the
        // template.
        CheckValues(templates.first());
    } catch (const EKorvalenError &e) {
        ShowWarning(QStringLiteral("De template kan niet worden gebruikt. ") + e.Message());
        return QString();
    }
    return templates.first();
}
