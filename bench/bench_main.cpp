// The main of every bench program: Google Benchmark's own, except that the program ends
// with status 1 when a benchmark stopped with an error, so that a script running the
// benches sees a dead scene rather than figures of nothing.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Notes every error its runs carry and reports them as `Base` does.
template <class Base>
class ErrorNoting final : public Base {
  public:
    using Base::Base;
    bool failed = false;
    void ReportRuns(const std::vector<benchmark::BenchmarkReporter::Run>& runs) override {
        for (const auto& run : runs) failed = failed || run.error_occurred;
        Base::ReportRuns(runs);
    }
};

// The value of flag `name` ("--name=value") among the arguments, or `otherwise`.
const char* FlagValue(int argc, char** argv, const char* name, const char* otherwise) {
    const size_t length = std::strlen(name);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], name, length) == 0 && argv[i][length] == '=')
            return argv[i] + length + 1;
    return otherwise;
}

bool IsTrue(const char* value) {
    return std::strcmp(value, "true") == 0 || std::strcmp(value, "1") == 0 ||
           std::strcmp(value, "yes") == 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The display flags, read before Initialize takes them out: JSON or the console (the
    // deprecated CSV format is not offered), the console in colour where it is a
    // terminal unless told, its counters in columns when asked.
    const bool json = std::strcmp(FlagValue(argc, argv, "--benchmark_format", ""), "json") == 0;
    const char* colour = FlagValue(argc, argv, "--benchmark_color", "auto");
    const bool coloured =
        std::strcmp(colour, "auto") == 0 ? isatty(STDOUT_FILENO) != 0 : IsTrue(colour);
    const bool tabular = IsTrue(FlagValue(argc, argv, "--benchmark_counters_tabular", "false"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    bool failed = false;
    const auto run = [&](auto reporter) {
        benchmark::RunSpecifiedBenchmarks(reporter.get());
        failed = reporter->failed;
    };
    using Console = benchmark::ConsoleReporter;
    if (json)
        run(std::make_unique<ErrorNoting<benchmark::JSONReporter>>());
    else
        run(std::make_unique<ErrorNoting<Console>>(static_cast<Console::OutputOptions>(
            (coloured ? Console::OO_Color : 0) | (tabular ? Console::OO_Tabular : 0))));
    benchmark::Shutdown();
    return failed ? 1 : 0;
}
