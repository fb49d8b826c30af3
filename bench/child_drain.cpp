// How fast QAppExec drains a child that writes 100 MB to its terminal, with a
// consumer that discards the blocks, against a plain forkpty + read loop in
// the same run. Each repetition is one child; the last line gives the ratio of
// the median rates. Run:
//   bench_child_drain --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true

#include "child/QAppExec.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <benchmark/benchmark.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr long long total = 100LL << 20;
const std::string totalText = std::to_string(total);
char* writer[] = {const_cast<char*>("head"), const_cast<char*>("-c"),
                  const_cast<char*>(totalText.c_str()), const_cast<char*>("/dev/zero"), nullptr};
winsize screen{24, 80, 0, 0};

void plainForkptyRead(benchmark::State& state) {
    for (auto _ : state) {
        int master = -1;
        const pid_t pid = forkpty(&master, nullptr, nullptr, &screen);
        if (pid == 0) {
            execvp(writer[0], writer);
            _exit(1);
        }
        char block[4096];
        long long got = 0;
        for (;;) {
            const ssize_t n = read(master, block, sizeof block);
            if (n > 0)
                got += n;
            else if (!(n < 0 && errno == EINTR))
                break;
        }
        close(master);
        waitpid(pid, nullptr, 0); // QAppExec's SIGCHLD handler may have reaped it already
        if (got != total)
            state.SkipWithError("the child's output is incomplete");
    }
    state.SetBytesProcessed(state.iterations() * total);
}

void appExecDrain(benchmark::State& state) {
    for (auto _ : state) {
        QAppExec exec("head", writer);
        long long got = 0;
        bool ended = false;
        QEventLoop loop; // the output is announced on this thread
        const auto take = [&] {
            QByteArray block;
            exec.takeOutput(block);
            got += block.size();
        };
        QObject::connect(&exec, &QAppExec::readyRead, &exec, take);
        QObject::connect(&exec, &QAppExec::stopped, &exec, [&] {
            take();
            ended = true;
            loop.quit();
        });
        exec.setSize(&screen);
        exec.start();
        if (!ended)
            loop.exec();
        if (got != total)
            state.SkipWithError("the child's output is incomplete");
    }
    state.SetBytesProcessed(state.iterations() * total);
}

// The console report, then the ratio of the median rates of the two loops.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto rate = run.counters.find("bytes_per_second");
            if (run.run_type == Run::RT_Iteration && !run.error_occurred &&
                rate != run.counters.end())
                rates[run.run_name.function_name].push_back(rate->second.value);
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        const double plain = median("plainForkptyRead");
        const double drained = median("appExecDrain");
        if (plain > 0 && drained > 0)
            std::printf("QAppExec %.1f MB/s, plain loop %.1f MB/s: ratio %.3f (medians)\n",
                        drained / 1e6, plain / 1e6, drained / plain);
    }

private:
    double median(const std::string& name) {
        std::vector<double>& v = rates[name];
        if (v.empty())
            return 0;
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    }

    std::map<std::string, std::vector<double>> rates;
};

} // namespace

BENCHMARK(plainForkptyRead)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(appExecDrain)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::clog.rdbuf(nullptr); // the terminal size lines would clutter the report
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
