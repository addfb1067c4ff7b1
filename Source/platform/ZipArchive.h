#pragma once
// Reading zip archives from outside (downloads, packages a user brings) with libzip. Opening
// refuses an archive with an entry name that could point outside the folder it is unpacked in
// (absolute, a drive, or a ".." part), and one whose entries together would unpack to more than
// a given size; extracting counts the bytes that really come out, since the sizes an archive
// states may lie.

#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

struct TZipEntry
{
    QString Name;      // as stored, "/" between folders
    quint64 Size = 0;  // unpacked, as the archive states it
    bool IsFolder() const { return Name.endsWith(QLatin1Char('/')); }
};

class TZipArchive
{
public:
    // Throws EKorvalenError naming the file when it is no readable zip archive, holds an unsafe
    // entry name, or states more than maxTotalBytes unpacked.
    TZipArchive(const QString &path, quint64 maxTotalBytes);
    ~TZipArchive();
    TZipArchive(const TZipArchive &) = delete;
    TZipArchive &operator=(const TZipArchive &) = delete;

    const std::vector<TZipEntry> &Entries() const { return FEntries; }

    // Unpacks entry index into the file target, written beside it first and renamed into place.
    // Throws, leaving no file, when the entry cannot be read or gives more bytes than it states.
    void Extract(int index, const QString &target) const;

    // False for a name that is absolute, starts with a drive or holds a ".." part.
    static bool SafeEntryName(const QString &name);

    struct TImpl;

private:
    QString FPath;
    std::unique_ptr<TImpl> FImpl;
    std::vector<TZipEntry> FEntries;
};
