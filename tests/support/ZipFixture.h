#pragma once
// Zip packages made part by part, for workbooks as other programs (or attackers) write them.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <zip.h>

#include <stdexcept>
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

// The same with Qt's types, replacing a file at path; throws when libzip refuses.
inline void WriteZipEntries(const QString &path, const std::vector<std::pair<QString, QByteArray>> &entries)
{
    std::vector<std::pair<std::string, std::string>> parts;
    for (const auto &[name, bytes] : entries)
        parts.emplace_back(name.toStdString(), bytes.toStdString());
    QFile::remove(path);
    if (!WriteZip(path, parts))
        throw std::runtime_error("cannot write the zip file");
}
