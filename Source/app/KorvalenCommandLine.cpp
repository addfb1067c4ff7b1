#include "KorvalenCommandLine.h"

#include "GeneralFunctions.h"
#include "NumberFormat.h"

#include <algorithm>

const char *const ParametersNotCorrect = "Parameters zijn niet correct!";

namespace {

// Landscape numbers as the command line counts them: one per pH table.
constexpr int FirstLandscape = 1;
constexpr int LastLandscape = 7;

} // namespace

TCommandLine::TCommandLine(const QStringList &args) : FArgs(args)
{
    if (!args.isEmpty())
        FParams = (args.value(0) + args.value(1) + args.value(2) + args.value(3)).toLower();
    if (args.size() < 2)
        return;

    FBatch.Active = true;
    FBatch.Vegtable = args.at(0);
    if (args.size() > 2)
        FBatch.AddVegtable = args.at(2);
    if (args.size() > 3)
        FBatch.Exclude = args.at(3);

    // A landscape outside the seven pH tables has no indicator table to load, and 0 would
    // silently select none: refuse both at once rather than half-way through the run.
    int landscape = 0;
    if (!NumberFormat::ParseInt(args.at(1), landscape) || landscape < FirstLandscape
        || landscape > LastLandscape) {
        FValid = false;
    } else {
        FBatch.LandscapeIdx = uint8_t(landscape);
    }
    if (!IsBatchTableName(FBatch.Vegtable))
        FValid = false;
}

bool TCommandLine::DoNotCheckForUpdate() const
{
    return FParams.contains(QLatin1String("donotcheckforupdate"));
}

bool TCommandLine::DoNotLoadSvg() const
{
    return FParams.contains(QLatin1String("donotloadsvg"));
}

bool TCommandLine::GeenBeheer() const
{
    return FParams.contains(QLatin1String("geenbeheer"));
}

bool TCommandLine::Cursus() const
{
    return FArgs.value(0).toUpper() == QLatin1String("CURSUS");
}

bool TCommandLine::Localhost() const
{
    return FArgs.value(0) == QLatin1String("localhost");
}

bool TCommandLine::DeveloperMode() const
{
    return IsDeveloperMode(FArgs);
}

bool TCommandLine::ManagementMode() const
{
    return IsManagerUser(FArgs);
}

QString TCommandLine::WebBaseUrl() const
{
    return GetWebBaseUrl(FArgs);
}

bool TCommandLine::IsBatchTableName(const QString &path)
{
    static const QLatin1String Extension(".csv");
    // ".csv" alone names no file: its output names would start in the folder itself.
    const int slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const int nameLength = path.size() - slash - 1;
    return path.endsWith(Extension, Qt::CaseInsensitive) && nameLength > Extension.size();
}
