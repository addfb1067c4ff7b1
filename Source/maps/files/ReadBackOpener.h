#pragma once
// How the read-back of a save opens the finished file. The caller of a save passes one in: the
// disk as it is (DiskReadBackOpener()), or in a test one that damages the file first, as a
// failing driver or disk would leave it.

#include <QString>

#include <memory>

class GDALDataset;
class QIODevice;

class IReadBackOpener
{
public:
    virtual ~IReadBackOpener() = default;
    // The file at path as a vector data set, read-only, by one of the drivers named (the list
    // ends in nullptr); nullptr when it cannot be opened. The caller closes it. Asked once per
    // file: the read-back of a large shapefile reads its further parts on handles of its own on
    // the file as this one found it.
    virtual GDALDataset *OpenDataset(const QString &path, const char *const *drivers) = 0;
    // The file at path opened for reading its bytes, for a format the program reads back itself
    // (KML); not open (its errorString says why) when it cannot be opened.
    virtual std::unique_ptr<QIODevice> OpenFile(const QString &path) = 0;
};

// The files as they stand on the disk.
IReadBackOpener &DiskReadBackOpener();
