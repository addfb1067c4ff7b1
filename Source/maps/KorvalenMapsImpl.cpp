#include "KorvalenMapsImpl.h"

#include "KorvalenMapPage.h"
#include "OgrVectorFile.h"
#include "QgisRuntime.h"

namespace {

class TKorvalenMaps : public IKorvalenMaps
{
public:
    std::unique_ptr<IMapPage> CreateMapPage(const TMapHost &host, QWidget *parent) override
    {
        EnsureQgis();
        return std::make_unique<TMapPage>(host, parent);
    }

    std::unique_ptr<IVectorReader> OpenVector(const QString &path, const TVectorOpenOptions &options) override
    {
        return OpenOgrVector(path, options);
    }

    std::unique_ptr<IVectorWriter> CreateVector(const TVectorWriterSpec &spec) override
    {
        return CreateOgrVector(spec);
    }

    void Shutdown() override { ShutdownQgis(); }
};

} // namespace

IKorvalenMaps &KorvalenMapsImplementation()
{
    static TKorvalenMaps maps;
    return maps;
}
