#pragma once
// The program's side of the exchange with the Access reader (format in AccessExchangeFormat.h).
// The reader works on files nobody vouches for, so its answer is taken apart with every length,
// count, tag and value kind checked against what the request allows; nothing in it can make the
// program read past its end, reserve more than the answer could hold, or take a half answer for
// a whole one.

#include "AccessDatabase.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

struct TAccessAnswer
{
    // 0 when the reader answered in full; otherwise its failure kind (AccessExchange::TFailureKind)
    // and its own words.
    int Failure = 0;
    QString FailureText;
    // A list request: the user tables.
    QStringList Tables;
    // A table request: the table as far as it came (its rows are whole only without failure)
    // and the number of rows its definition states.
    TAccessTable Table;
    quint32 StatedRows = 0;
};

// Parses a whole answer. False, with a short Dutch description in error, when the stream breaks
// the format: it ends early, carries a record the request does not allow, a value of a kind its
// column cannot have, a length beyond the bounds, a count that does not match, or bytes after
// its end.
bool ParseAccessAnswer(const QByteArray &stream, bool tableRequest, TAccessAnswer &answer, QString &error);
