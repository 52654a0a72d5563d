// pc98run: runs a program on a fresh emulated PC-9801, in a window or headless with a script.
//
//   pc98run [--headless] [--script FILE] [--dump DIR] [--clock HH:MM:SS] [--no-mouse]
//           [--max-seconds N] -- PROGRAM [ARGS...]
//
// The program itself hosts the machine; this launcher only sets up its environment and hands
// back its exit status (125 when a script step failed or timed out).
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "version.h"

namespace {

[[noreturn]] void usage(const std::string& why) {
    std::fprintf(stderr,
                 "pc98run: %s\nusage: pc98run [--headless] [--script FILE] [--dump DIR] [--clock HH:MM:SS]\n"
                 "               [--no-mouse] [--max-seconds N] -- PROGRAM [ARGS...]\n",
                 why.c_str());
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    if (answered_version(argc, argv, "pc98run")) return 0;
    bool headless = false;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        const auto value = [&]() -> const char* {
            if (i + 1 >= argc) usage("missing value for " + a);
            return argv[++i];
        };
        if (a == "--") {
            ++i;
            break;
        }
        if (a == "--headless") {
            headless = true;
        } else if (a == "--script") {
            setenv("PC98_SCRIPT", value(), 1);
        } else if (a == "--dump") {
            setenv("PC98_DUMP", value(), 1);
        } else if (a == "--clock") {
            const char* v = value();
            unsigned h = 0, m = 0, s = 0;
            if (std::sscanf(v, "%u:%u:%u", &h, &m, &s) != 3 || h > 23 || m > 59 || s > 59)
                usage("--clock takes HH:MM:SS");
            setenv("PC98_CLOCK", v, 1);
        } else if (a == "--no-mouse") {
            setenv("PC98_NO_MOUSE", "1", 1);
        } else if (a == "--max-seconds") {
            const char* v = value();
            char* end = nullptr;
            const unsigned long n = std::strtoul(v, &end, 10);
            if (!*v || *end || n == 0) usage("--max-seconds takes a positive number");
            setenv("PC98_MAX_SECONDS", v, 1);
        } else {
            usage("unknown option " + a);
        }
    }
    if (i >= argc) usage("no program given");
    setenv("PC98_HOST", headless ? "headless" : "window", 1);
    if (const char* dir = std::getenv("PC98_DUMP")) {
        if (mkdir(dir, 0777) != 0 && errno != EEXIST) {
            std::fprintf(stderr, "pc98run: cannot create %s: %s\n", dir, std::strerror(errno));
            return 2;
        }
    }
    if (headless && !std::getenv("PC98_CLOCK")) setenv("PC98_CLOCK", "12:00:00", 1);
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("pc98run: fork");
        return 2;
    }
    if (pid == 0) {
        execvp(argv[i], argv + i);
        std::fprintf(stderr, "pc98run: cannot start %s: %s\n", argv[i], std::strerror(errno));
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    std::fprintf(stderr, "pc98run: %s died of signal %d\n", argv[i], WTERMSIG(status));
    return 128 + WTERMSIG(status);
}
