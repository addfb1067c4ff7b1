#pragma once
// The GeoPackage template of the QVX-tool: the maker publishes it as a zip holding one .gpkg
// whose layer "WaarnemingStandplaatsFactoren" the GeoPackage export fills. The current template
// lives in the folder "QVX" of the projects folder; when that folder holds none, one is taken
// from the folder "QVX" beside the program.
//
// A download never costs the template already there: the zip goes to a private temporary
// folder, is checked (one .gpkg, no entry name that points outside the folder, a size cap, the
// layer with the fields the export sets) and only then replaces the template.

#include <QString>
#include <QStringList>

class TQvxTemplate
{
public:
    static const QString LayerName;     // "WaarnemingStandplaatsFactoren"
    static const QString ZipName;       // "QVX_Import_Template.zip"
    // Limits of what a download may bring: the zip itself, and its entries unpacked.
    static constexpr quint64 MaxDownloadBytes = 256ull * 1024 * 1024;
    static constexpr quint64 MaxUnpackedBytes = 512ull * 1024 * 1024;

    // The fields the export sets, in the order of the site factors, then "identificatie".
    static QStringList Fields();

    // projectsFolder: the projects folder (with or without a trailing "/"); applicationPath: the
    // program folder.
    TQvxTemplate(const QString &projectsFolder, const QString &applicationPath);

    // The template folder, without a trailing delimiter; created when missing.
    QString Folder() const;

    // Downloads the template from url into the template folder. A failed download has shown the
    // HTTP module's error box; a download that is no usable template is named in a warning. In
    // both cases the folder stays as it was and the result is false. Throws EKorvalenError only
    // when there is no temporary folder to download into.
    bool Download(const QString &url);

    // The one template to use, copying the program's own into the template folder when that
    // holds none. Empty after a warning when there is none anywhere, when the template folder
    // holds more than one, or when the values in the fields the export sets are not what their
    // columns declare (naming the row, the field and the value).
    QString Find();

    // The .gpkg of a template zip, unpacked into workFolder, and checked. Throws EKorvalenError
    // saying what is wrong with it.
    static QString Unpack(const QString &zipPath, const QString &workFolder);
    // Throws EKorvalenError when the GeoPackage lacks the layer or one of its fields, or holds a
    // value in one of them that its column's declared type does not allow.
    static void Check(const QString &gpkgPath);

    // A copy of source in a new file named after pattern (QTemporaryFile's form, "...XXXXXX...")
    // whose path is returned. Throws EKorvalenError and leaves nothing when the copy fails.
    static QString CopyToTemporary(const QString &source, const QString &pattern);

private:
    QStringList Templates() const;
    QString FFolder;
    QString FApplicationPath;
};
