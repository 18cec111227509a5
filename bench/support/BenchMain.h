// What every benchmark program does before and after its benchmarks: the heap told to keep what
// it frees, the machine's load printed, and the repetitions run interleaved unless the command
// line asks otherwise.
//
// The first is what the program does at start-up (KeptHeap): without it a figure times the
// kernel's page handling, and changes with whatever ran before it. Pass --default_allocator to
// time glibc's own heap.
#pragma once

#include "platform/base/KeptHeap.h"

#include <benchmark/benchmark.h>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace BenchMain {

// The command line with this program's own flag taken out and the house defaults put in.
class Arguments
{
public:
    Arguments(int argc, char** argv)
    {
        for (int i = 0; i < argc; ++i) {
            if (std::string_view(argv[i]) == "--default_allocator")
                defaultAllocator = true;
            else
                m_texts.emplace_back(argv[i]);
        }
        // Five runs of each, in a shuffled order, so that a burst of load on the machine falls
        // on some runs of every benchmark rather than on all runs of one; the console shows the
        // median and spread, a --benchmark_out file every run.
        addUnlessGiven("benchmark_repetitions", "5");
        // A fifth of a second of timed work a run: five runs of a millisecond's work still
        // time some hundreds of calls, and the suite stays within minutes.
        addUnlessGiven("benchmark_min_time", "0.2");
        addUnlessGiven("benchmark_enable_random_interleaving", "true");
        addUnlessGiven("benchmark_display_aggregates_only", "true");
        for (std::string& text : m_texts)
            m_pointers.push_back(text.data());
        m_pointers.push_back(nullptr);
        count = int(m_texts.size());
    }
    Arguments(const Arguments&) = delete;
    Arguments& operator=(const Arguments&) = delete;

    // As main() takes them; both change as Qt and the benchmark library take out their flags.
    int count = 0;
    char** values() { return m_pointers.data(); }
    bool defaultAllocator = false;

private:
    void addUnlessGiven(const char* flag, const char* value)
    {
        const std::string option = std::string("--") + flag;
        for (const std::string& text : m_texts) {
            if (text == option || text.starts_with(option + "="))
                return;
        }
        // The benchmark library reads its flags from the environment too.
        std::string variable = flag;
        for (char& c : variable)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        if (std::getenv(variable.c_str()))
            return;
        m_texts.push_back(option + "=" + value);
    }

    std::vector<std::string> m_texts;
    std::vector<char*> m_pointers;
};

inline void printLoad(const char* when)
{
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) == 3)
        std::fprintf(stderr, "Load average %s: %.2f %.2f %.2f\n", when, load[0], load[1], load[2]);
}

// Call first in main(), before anything is allocated that a benchmark will free.
inline void begin(const Arguments& arguments)
{
    if (!arguments.defaultAllocator)
        KeptHeap::keepFreedMemory();
    std::fprintf(stderr, "Allocator: %s\n",
                 arguments.defaultAllocator ? "glibc's own thresholds (--default_allocator)"
                                            : "freed memory kept, no fresh mappings below 32 MB");
    printLoad("at start");
}

inline int runSpecified(Arguments& arguments)
{
    benchmark::Initialize(&arguments.count, arguments.values());
    if (benchmark::ReportUnrecognizedArguments(arguments.count, arguments.values()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printLoad("at end");
    return 0;
}

} // namespace BenchMain

// The main() of a benchmark program that makes no windows.
inline int runBenchmarks(int argc, char** argv)
{
    BenchMain::Arguments arguments(argc, argv);
    BenchMain::begin(arguments);
    return BenchMain::runSpecified(arguments);
}
