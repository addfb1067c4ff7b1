#pragma once
// The four lines below a map image: which project, when, with which reference database and how
// many averaging rounds, and which values the user changed for the site factor on the map.

#include <QDate>
#include <QString>
#include <QStringList>

class TProjectState;

// What the user changed for site factor `factor`, entries joined by ", ", "geen" without any.
// kind 1: indicator values ("name: value" for a species made fixed at another value, "name: -"
// when only the fixed flag changed); kind 2: weights ("name: whole weight"); kind 3: values
// entered for vegetation types ("code: value"). Species are named by their Dutch name in the
// vegetation table.
QString BuildMapSummary(const TProjectState &state, int factor, int kind);

// The date, project, database version text and rounds run, then the three kinds of changes.
QStringList MapSummaryLines(const TProjectState &state, int factor, const QString &project,
                            const QString &databaseVersion, const QDate &date);
