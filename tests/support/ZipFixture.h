#pragma once
// Zip packages made part by part, for workbooks as other programs (or attackers) write them.

#include <QFile>
#include <QString>

#include <zip.h>

#include <string>
#include <utility>
#include <vector>

// Writes the parts (name, bytes) as a zip file; false when libzip refuses.
inline bool WriteZip(const QString &path, const std::vector<std::pair<std::string, std::string>> &parts)
{
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        return false;
    for (const auto &part : parts) {
        zip_source_t *source = zip_source_buffer(zip, part.second.data(), part.second.size(), 0);
        if (!source || zip_file_add(zip, part.first.c_str(), source, ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(source);
            zip_discard(zip);
            return false;
        }
    }
    return zip_close(zip) == 0;
}
