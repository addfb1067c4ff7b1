#pragma once
// Sheet 2 of a "Vrij formaat" project: the map elements of a polygon shapefile of free layout.
// When a workbook stands beside the shapefile (same path, extension ".xlsx") it holds the map
// elements in the layout of sheet 2 and is copied; otherwise they come from the shapefile's
// attribute table, one numeric field per local vegetation type holding its cover.
//
// The shapefile's attributes arrive through the GIS files' plain records (VectorFile.h): the
// caller opens the file through the map module, so nothing here needs a GIS library.

#include "VectorFile.h"
#include "Workbook.h"

#include <QString>

class TFreeFormatMap
{
public:
    // The workbook that may stand beside the shapefile: its path with the extension ".xlsx".
    static QString WorkbookBeside(const QString &shapefile);

    // ImportShapefileMapElements: sheet 2 (emptied first) from the attribute table. The key
    // field is "elmid", else "vlaknr" (any case); the user chooses the first type field, and
    // every numeric field from there on (the key field excepted) whose value rounds to 1..100
    // gives a row. The survey date comes from a date field or a numeric field "jaar". Throws
    // EKorvalenError when there is no key field, no type is chosen, a key is no whole number in
    // the range of the element ids, a key, cover, date or "jaar" of a polygon is not whole in the
    // file (named by record, field and text), or the shapefile is damaged otherwise (a record's
    // shape, named by record): a project is not made on a map with polygons or rows missing.
    // Fields the import does not use are no reason to refuse. Polygons without a key value give
    // no rows (one warning counts them).
    static void ImportShapefile(IVectorReader &reader, TSheet &sheet);

    // Throws when the workbook beside the shapefile is the project's own workbook (the file being
    // made, whether it exists yet or not): it would be read as the map source and overwritten.
    static void RefuseProjectWorkbook(const QString &shapefile, const QString &projectWorkbook);

    // ImportMapElementsWorkbook: copies the active sheet of the workbook beside the shapefile
    // into sheet 2 as displayed texts: a cell formatted as a date as "yyyy/mm/dd", any other
    // number as its number (2019 stays "2019"). Wholly empty rows are left out; a row whose
    // first cell is no whole number, or whose cover (column C) is no number, fails. Rows
    // without a date give one warning, and so do dates that are no date in the form yyyy/mm/dd
    // (named by row and text): the project opens without them, but the QVX export stops at them.
    static void ImportWorkbook(const QString &path, TSheet &sheet);

    // The row (from 2) of the workbook at path whose key and date texts are these, as
    // ImportWorkbook copied them; 0 when there is none. Throws when the workbook cannot be read.
    static int WorkbookRow(const QString &path, const QString &key, const QString &date);
};
