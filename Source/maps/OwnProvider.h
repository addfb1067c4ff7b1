#pragma once
// The data providers of the program's own layers. QGIS makes a layer's provider itself, from the
// provider key the layer names, so each kind of own layer registers its key, with a function that
// makes its provider, before its first layer is made.

#include <qgsdataprovider.h>

#include <QString>

#include <functional>

using TMakeProvider =
    std::function<QgsDataProvider *(const QString &uri, const QgsDataProvider::ProviderOptions &options,
                                    QgsDataProvider::ReadFlags flags)>;

// Registers the provider key with QGIS unless the registry knows it: the first time, and again
// after QGIS was brought down and up, which leaves a registry that forgot it.
void EnsureOwnProvider(const QString &key, const QString &description, TMakeProvider create);
