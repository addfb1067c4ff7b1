// The proxy setting: a proxy list, and the same text as the http_proxy environment variable.
#include "FuzzSupport.h"

#include "GeneralFunctions.h"

#include <cstdlib>

KORVALEN_FUZZ_START(NoWidgets)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    QString server;
    int port = 0;
    if (ParseProxyList(text, server, port) && (server.isEmpty() || port < 0 || port > 65535))
        std::abort();
    // An environment variable cannot hold a NUL; setenv takes the text up to it.
    qputenv("http_proxy", text.toLocal8Bit());
    const TProxy proxy = SystemProxy();
    if (proxy.Port < 0 || proxy.Port > 65535 || proxy.Server.contains(QLatin1Char('@'))
        || proxy.Server.contains(QLatin1Char('/')))
        std::abort();
    return 0;
}
