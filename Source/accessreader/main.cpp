// korvalen_access_reader <memory MB> <cpu seconds> <database> [<table>]
//
// The table's name comes as hexadecimal UTF-8, so that it arrives byte for byte as the database
// spells it.
// Reads one Access database for the program (see AccessReader.h) and writes the answer to its
// standard output. It limits itself before it touches the file: a damaged file that drives
// libmdb to allocate without end or to loop ends this process, and the program says so.
// Whatever libmdb prints, on either stream, goes to standard error, which the program reads.
#include "AccessReader.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#ifdef KORVALEN_SANITIZED
#include <chrono>
#include <thread>
#endif
#include <sys/resource.h>
#include <unistd.h>

#define KORVALEN_SANITIZED_ACCESS_READER 1
#include "SanitizerDefaults.h"

namespace {

bool Limit(int resource, rlim_t soft, rlim_t hard)
{
    const rlimit limit{soft, hard};
    return setrlimit(resource, &limit) == 0;
}

bool FromHex(const char *hex, std::string &text)
{
    auto digit = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    text.clear();
    for (; hex[0] && hex[1]; hex += 2) {
        const int high = digit(hex[0]), low = digit(hex[1]);
        if (high < 0 || low < 0)
            return false;
        text.push_back(char(high * 16 + low));
    }
    return hex[0] == '\0' && !text.empty() && text.find('\0') == std::string::npos;
}

#ifdef KORVALEN_SANITIZED
// Under AddressSanitizer the address space cannot be limited (its shadow memory alone is larger):
// the resident memory is watched instead, and the reader ends as it would on a failed allocation.
void WatchResidentMemory(unsigned long memoryMb)
{
    const long page = sysconf(_SC_PAGESIZE);
    std::thread([memoryMb, page] {
        for (;;) {
            unsigned long size = 0, resident = 0;
            if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
                if (std::fscanf(statm, "%lu %lu", &size, &resident) != 2)
                    resident = 0;
                std::fclose(statm);
            }
            if (resident * (unsigned long)page > memoryMb * 1024 * 1024) {
                std::fputs("korvalen_access_reader: onvoldoende geheugen\n", stderr);
                _exit(4);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }).detach();
}
#endif

bool ParseCount(const char *text, unsigned long &value)
{
    char *end = nullptr;
    errno = 0;
    value = std::strtoul(text, &end, 10);
    return end != text && *end == '\0' && errno == 0 && value > 0;
}

} // namespace

int main(int argc, char **argv)
{
    unsigned long memoryMb = 0, cpuSeconds = 0;
    std::string table;
    if (argc < 4 || argc > 5 || !ParseCount(argv[1], memoryMb) || !ParseCount(argv[2], cpuSeconds)
        || (argc == 5 && !FromHex(argv[4], table))) {
        std::fputs("gebruik: korvalen_access_reader <geheugen MB> <processortijd s> <database> [<tabelnaam, hexadecimaal UTF-8>]\n", stderr);
        return 2;
    }
    // A crash of the reader is expected on some damaged files: no core file for each.
    Limit(RLIMIT_CORE, 0, 0);
    // Past the soft limit the kernel sends SIGXCPU, which ends the process.
    if (!Limit(RLIMIT_CPU, cpuSeconds, cpuSeconds + 1)) {
        std::perror("setrlimit(RLIMIT_CPU)");
        return 2;
    }
#ifndef KORVALEN_SANITIZED
    const rlim_t bytes = rlim_t(memoryMb) * 1024 * 1024;
    if (!Limit(RLIMIT_AS, bytes, bytes)) {
        std::perror("setrlimit(RLIMIT_AS)");
        return 2;
    }
#else
    WatchResidentMemory(memoryMb);
#endif

    // The answer keeps the real standard output; libmdb's own printing goes to standard error.
    const int answer = dup(STDOUT_FILENO);
    if (answer < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        std::perror("dup");
        return 2;
    }
    AccessExchange::TWriter out([answer](const char *data, size_t size) {
        while (size > 0) {
            const ssize_t written = write(answer, data, size);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                _exit(3); // the program has gone or stopped listening
            data += written;
            size -= size_t(written);
        }
    });
    try {
        ReadAccessDatabase(argv[3], argc == 5 ? table.c_str() : nullptr, out);
    } catch (const std::bad_alloc &) {
        std::fputs("korvalen_access_reader: onvoldoende geheugen\n", stderr);
        return 4;
    }
    std::fflush(stdout);
    return 0;
}
