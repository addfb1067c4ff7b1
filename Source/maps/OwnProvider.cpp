/*
 * Lets the program's own layer kinds act as QGIS providers: a metadata object keeps the caller's
 * make function and answers each createProvider call with it, and the registry gets one such
 * object per key.
 */
#include "OwnProvider.h"

#include <qgsprovidermetadata.h>
#include <qgsproviderregistry.h>

#include <utility>

namespace {

class TOwnProviderMetadata : public QgsProviderMetadata
{
public:
    TOwnProviderMetadata(const QString &key, const QString &description, TMakeProvider create)
        : QgsProviderMetadata(key, description), FCreate(std::move(create))
    {
    }

    QgsDataProvider *createProvider(const QString &uri, const QgsDataProvider::ProviderOptions &options,
                                    QgsDataProvider::ReadFlags flags) override
    {
        return FCreate(uri, options, flags);
    }

private:
    TMakeProvider FCreate;
};

} // namespace

void EnsureOwnProvider(const QString &key, const QString &description, TMakeProvider create)
{
    QgsProviderRegistry *registry = QgsProviderRegistry::instance();
    // A key the registry already holds keeps its first make function, and the create passed this
    // time is dropped.
    if (!registry->providerMetadata(key))
        registry->registerProvider(new TOwnProviderMetadata(key, description, std::move(create)));
}
