// Writes the demo template of the QVX-tool's GeoPackage, QVX/QVX_Import_Template.gpkg, that ships
// beside the program (the real template is the maker's and is downloaded). Its layer
// "WaarnemingStandplaatsFactoren" has the fields the GeoPackage export fills and a few with
// column defaults, in RD New, for multipolygons.
//
//   korvalen_make_qvx_template [<output .gpkg>]
//
// Run by hand when the template's form changes; its output is committed, and the build copies
// it beside the program.

#include "QvxTemplateBuilder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString output = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                    : QStringLiteral(KORVALEN_SOURCE_DIR "/QVX/QVX_Import_Template.gpkg");
    try {
        QDir().mkpath(QFileInfo(output).absolutePath());
        QvxTemplateBuilder::Build(output);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("%s\n", QFile::encodeName(QDir::toNativeSeparators(output)).constData());
    return 0;
}
