// The program's side of the Access reader: any bytes as the reader's answer, to a list request
// and to a table request. The reader works on damaged files and may itself be damaged; whatever
// it sends, the program reads nothing past the end, reserves nothing the answer cannot hold, and
// gives either a whole answer or a reason.
#include "FuzzSupport.h"

#include "AccessExchange.h"

KORVALEN_FUZZ_START(NoWidgets)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray stream = FuzzSupport::Bytes(data, size);
    for (const bool tableRequest : {false, true}) {
        TAccessAnswer answer;
        QString error;
        if (ParseAccessAnswer(stream, tableRequest, answer, error)) {
            // A whole answer is one the checks let through: every row as wide as the table.
            for (const QVariantList &row : answer.Table.Rows)
                if (row.size() != answer.Table.Columns.size())
                    std::abort();
        } else if (error.isEmpty() || !answer.Table.Rows.empty() || !answer.Tables.isEmpty()) {
            std::abort(); // a refusal says why and keeps nothing
        }
    }
    return 0;
}
