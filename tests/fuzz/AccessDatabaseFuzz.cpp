// An Access database as the reader process reads it, run here in one process: any bytes as the
// database file, the list of its tables and then the tables the program reads and the first two.
// Every answer the reader writes must pass the program's own checks of it: a refusal would mean
// the two sides disagree on the format, and is a finding like a crash.
//
// libmdb is not made for damaged files and has faults of its own (a property block that loops,
// another that allocates without end, reads past its buffers); these surface here as timeouts,
// out-of-memory reports and crashes inside libmdb, which is why the program runs it in a process
// of its own. libmdb's printing is silenced while it reads; set KORVALEN_FUZZ_VERBOSE to see it.
#include "FuzzSupport.h"

#include "AccessExchange.h"
#include "AccessReader.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

KORVALEN_FUZZ_START(NoWidgets)

namespace {

// What libmdb prints goes to /dev/null for the length of one read.
class TQuiet
{
public:
    TQuiet()
    {
        if (qEnvironmentVariableIsSet("KORVALEN_FUZZ_VERBOSE"))
            return;
        FNull = open("/dev/null", O_WRONLY);
        FOut = dup(STDOUT_FILENO);
        FErr = dup(STDERR_FILENO);
        dup2(FNull, STDOUT_FILENO);
        dup2(FNull, STDERR_FILENO);
    }
    ~TQuiet()
    {
        if (FNull < 0)
            return;
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(FOut, STDOUT_FILENO);
        dup2(FErr, STDERR_FILENO);
        close(FOut);
        close(FErr);
        close(FNull);
    }

private:
    int FNull = -1, FOut = -1, FErr = -1;
};

QByteArray Read(const QString &path, const QByteArray &table)
{
    std::string stream;
    {
        TQuiet quiet;
        AccessExchange::TWriter out([&stream](const char *data, size_t size) { stream.append(data, size); });
        ReadAccessDatabase(QFile::encodeName(path).constData(), table.isEmpty() ? nullptr : table.constData(), out);
    }
    return QByteArray::fromStdString(stream);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = FuzzSupport::InputFile(data, size, QStringLiteral("kaart.mdb"));
    TAccessAnswer tables;
    QString error;
    if (!ParseAccessAnswer(Read(path, QByteArray()), false, tables, error)) {
        std::fprintf(stderr, "the program refuses the reader's list of tables: %s\n", qPrintable(error));
        std::abort();
    }
    // The tables the program reads, and two others.
    QStringList names;
    for (const QString &name : tables.Tables)
        if (QStringList{"Element", "KarteringVegetatietype", "VegetatieType", "DornType"}.contains(name, Qt::CaseInsensitive))
            names << name;
    names << tables.Tables.mid(0, 2);
    names.removeDuplicates();
    for (const QString &wanted : names) {
        const QByteArray name = wanted.toUtf8();
        if (name.isEmpty() || name.contains('\0'))
            continue;
        TAccessAnswer table;
        if (!ParseAccessAnswer(Read(path, name), true, table, error)) {
            std::fprintf(stderr, "the program refuses the reader's table '%s': %s\n", name.constData(), qPrintable(error));
            std::abort();
        }
    }
    return 0;
}
