// Times whole processes from the outside: runs two commands in turn, RUNS times each, and prints
// for each the median wall time in seconds and the median peak resident memory in KiB:
//
//   furrowquill-bench-run RUNS COMMAND... -- FLOOR_COMMAND...
//   → <seconds> <KiB> <floor seconds> <floor KiB>
//
// Their standard output goes to /dev/null; a command that fails ends the run with its status.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Sample {
    double seconds;
    long kib;
};

Sample runOnce(char* const* command)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        std::exit(1);
    }
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        execvp(command[0], command);
        std::perror(command[0]);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed (status %d)\n", command[0], status);
        std::exit(1);
    }
    return {seconds, usage.ru_maxrss};
}

template <typename Value> Value median(std::vector<Value> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    int split = 0;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            split = i;
    }
    const int runs = argc > 1 ? std::atoi(argv[1]) : 0;
    if (runs < 1 || split <= 2 || split == argc - 1) {
        std::fprintf(stderr, "Usage: furrowquill-bench-run RUNS COMMAND... -- FLOOR_COMMAND...\n");
        return 2;
    }
    argv[split] = nullptr;
    char* const* commands[2] = {argv + 2, argv + split + 1};
    std::vector<double> seconds[2];
    std::vector<long> kib[2];
    for (int run = 0; run < runs; ++run) {
        for (int which = 0; which < 2; ++which) {
            const Sample sample = runOnce(commands[which]);
            seconds[which].push_back(sample.seconds);
            kib[which].push_back(sample.kib);
        }
    }
    std::printf("%.6f %ld %.6f %ld\n", median(seconds[0]), median(kib[0]), median(seconds[1]), median(kib[1]));
    return 0;
}
