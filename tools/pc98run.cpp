// pc98run: runs a program on a fresh emulated PC-9801, in a window or headless with a script.
//
//   pc98run [--headless] [--script FILE] [--dump DIR] [--clock HH:MM:SS] [--no-mouse]
//           [--max-seconds N] -- PROGRAM [ARGS...]
//
// The program itself hosts the machine; this launcher only sets up its environment and hands
// back its exit status (125 when a script step failed or timed out). The program ends with it:
// termination signals are passed on, and it gets the parent-death signal.
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "version.h"

namespace {

// Bounded: a year of machine time. Larger counts overflowed the nanoseconds the host counts in.
constexpr unsigned long long kMaxSeconds = 365ULL * 24 * 60 * 60;
// How long a program has to end after a termination signal is passed on to it.
constexpr time_t kGraceSeconds = 5;

[[noreturn]] void usage(const std::string& why) {
    std::fprintf(stderr,
                 "pc98run: %s\nusage: pc98run [--headless] [--script FILE] [--dump DIR] [--clock HH:MM:SS]\n"
                 "               [--no-mouse] [--max-seconds N] -- PROGRAM [ARGS...]\n",
                 why.c_str());
    std::exit(2);
}

[[noreturn]] void refuse(const std::string& why) {
    std::fprintf(stderr, "pc98run: %s\n", why.c_str());
    std::exit(2);
}

// A whole number of seconds, 1 to kMaxSeconds: no sign, no blanks, no suffix.
bool parse_seconds(const char* v, unsigned long long& seconds) {
    if (*v < '0' || *v > '9') return false;
    errno = 0;
    char* end = nullptr;
    seconds = std::strtoull(v, &end, 10);
    return errno == 0 && *end == 0 && seconds >= 1 && seconds <= kMaxSeconds;
}

// The script must be a file that can be read (a pipe will do); a directory read as an empty script.
void check_script(const char* path) {
    struct stat st {};
    if (stat(path, &st) != 0) refuse(std::string("cannot read the script ") + path + ": " + std::strerror(errno));
    if (S_ISDIR(st.st_mode)) refuse(std::string("the script ") + path + " is a directory");
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) refuse(std::string("cannot read the script ") + path + ": " + std::strerror(errno));
    close(fd);
}

// The dump directory is made if missing (not its parents), and must take a new file now rather
// than at the first `shot`.
void check_dump(const char* dir) {
    if (mkdir(dir, 0777) != 0 && errno != EEXIST) refuse(std::string("cannot create ") + dir + ": " + std::strerror(errno));
    struct stat st {};
    if (stat(dir, &st) != 0 || !S_ISDIR(st.st_mode)) refuse(std::string("the dump directory ") + dir + " is not a directory");
    std::string probe = std::string(dir) + "/.pc98run.XXXXXX";
    const int fd = mkstemp(probe.data());
    if (fd < 0) refuse(std::string("cannot write in the dump directory ") + dir + ": " + std::strerror(errno));
    close(fd);
    unlink(probe.c_str());
}

// Runs the program and hands back its status. A termination signal to pc98run goes on to the
// program, which gets kGraceSeconds to end before it is killed; the program is reaped either
// way. Should pc98run itself be killed outright, the program gets the parent-death signal.
int run_child(char** program) {
    sigset_t forwarded, old_mask;
    sigemptyset(&forwarded);
    sigaddset(&forwarded, SIGCHLD);
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        // One started ignoring it (nohup, a shell's background job) stays ignored, program included.
        struct sigaction old {};
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler != SIG_IGN) sigaddset(&forwarded, sig);
    }
    sigprocmask(SIG_BLOCK, &forwarded, &old_mask);  // taken with sigtimedwait, none lost
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("pc98run: fork");
        return 2;
    }
    if (pid == 0) {
        sigprocmask(SIG_SETMASK, &old_mask, nullptr);
        // The parent may have died before the death signal was asked for: then it never comes.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(127);
        execvp(program[0], program);
        std::fprintf(stderr, "pc98run: cannot start %s: %s\n", program[0], std::strerror(errno));
        _exit(127);
    }
    int forwarded_signal = 0;
    timespec grace{kGraceSeconds, 0};
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            if (WIFEXITED(status)) return WEXITSTATUS(status);
            if (WTERMSIG(status) != forwarded_signal)
                std::fprintf(stderr, "pc98run: %s died of signal %d\n", program[0], WTERMSIG(status));
            return 128 + WTERMSIG(status);
        }
        if (done < 0 && errno != EINTR) {
            std::perror("pc98run: waitpid");
            return 2;
        }
        const int sig = sigtimedwait(&forwarded, nullptr, forwarded_signal ? &grace : nullptr);
        if (sig < 0 && errno == EAGAIN) {
            std::fprintf(stderr, "pc98run: %s did not end %ld s after signal %d; killed\n", program[0],
                         static_cast<long>(kGraceSeconds), forwarded_signal);
            kill(pid, SIGKILL);
            forwarded_signal = SIGKILL;
        } else if (sig > 0 && sig != SIGCHLD) {
            kill(pid, sig);
            if (!forwarded_signal) forwarded_signal = sig;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (answered_version(argc, argv, "pc98run")) return 0;
    bool headless = false;
    const char* headless_only = nullptr;  // the first option that needs --headless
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
            const char* v = value();
            check_script(v);
            setenv("PC98_SCRIPT", v, 1);
            if (!headless_only) headless_only = "--script";
        } else if (a == "--dump") {
            setenv("PC98_DUMP", value(), 1);
            if (!headless_only) headless_only = "--dump";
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
            unsigned long long seconds = 0;
            if (!parse_seconds(v, seconds))
                usage("--max-seconds takes a whole number of seconds from 1 to " + std::to_string(kMaxSeconds) +
                      " (a year), not '" + v + "'");
            setenv("PC98_MAX_SECONDS", std::to_string(seconds).c_str(), 1);
            if (!headless_only) headless_only = "--max-seconds";
        } else {
            usage("unknown option " + a);
        }
    }
    if (i >= argc) usage("no program given");
    // A window is driven by its player: no script, no dumps, no time limit there.
    if (!headless && headless_only) usage(std::string(headless_only) + " needs --headless");
    setenv("PC98_HOST", headless ? "headless" : "window", 1);
    if (const char* dir = std::getenv("PC98_DUMP")) check_dump(dir);
    if (headless && !std::getenv("PC98_CLOCK")) setenv("PC98_CLOCK", "12:00:00", 1);
    return run_child(argv + i);
}
