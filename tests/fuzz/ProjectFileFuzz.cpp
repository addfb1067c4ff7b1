// The project file: key/value lines in UTF-8 or the system code page, read by position.
#include "FuzzSupport.h"

#include "KorvalenError.h"
#include "KorvalenProjectFile.h"

KORVALEN_FUZZ_START(NoWidgets)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = FuzzSupport::InputFile(data, size, QStringLiteral("project.korvalen"));
    TKorvalenProjectFile file;
    try {
        file.Read(path);
        (void)file.PolygonShapefile(path);
        (void)TKorvalenProjectFile::WorkbookPath(path);
        // What was read can be written again, or is refused with a message.
        file.Write(path + QStringLiteral(".kopie"));
    } catch (const EKorvalenError &) {
    }
    return 0;
}
