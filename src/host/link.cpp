#include "host/link.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "host/headless_host.h"

namespace pc98::host {

enum class LinkKind : uint32_t { Wait = 1, Retrace = 2, Sound = 3 };

// How long a child may say nothing before the parent's host looks after its window.
constexpr int kChildSilenceMs = 50;

struct LinkRequest {
    LinkKind kind{};
    uint32_t event = 0;
    uint64_t deadline = 0;
    char name[128] = {};
    char path[1024] = {};
};

namespace {

template <size_t N>
void copy_field(char (&dst)[N], std::string_view s) {
    const size_t n = std::min(s.size(), N - 1);
    std::memcpy(dst, s.data(), n);
    dst[n] = 0;
}

}  // namespace

void LinkHost::call(const LinkRequest& request) {
    // A parent that went away (it failed a script step, or was closed) ends the child too.
    if (send(fd_, &request, sizeof request, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof request))
        throw ProgramTerminated{1};
    uint32_t reply = 0;
    ssize_t n;
    do n = recv(fd_, &reply, sizeof reply, 0);
    while (n < 0 && errno == EINTR);
    if (n != static_cast<ssize_t>(sizeof reply)) throw ProgramTerminated{1};
}

int LinkHost::exec(Machine& m, std::string_view name, const std::vector<std::string>& args) {
    return exec_program(m, name, args);
}

namespace {

std::string self_directory() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : exe.parent_path().string();
}

}  // namespace

int exec_program(Machine& m, std::string_view name, const std::vector<std::string>& args) {
    // Only a plain program name is taken, from the game's own directory: never a path, never a shell.
    if (name.empty() || name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos)
        return -1;
    std::string program(name);
    for (char& c : program) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (program.size() > 4 && (program.ends_with(".exe") || program.ends_with(".com"))) program.resize(program.size() - 4);
    const std::string path = self_directory() + "/" + program;
    // The program's own report ("Bad command or file name") is overwritten at once by the next
    // screen: the host says it where it stays.
    if (access(path.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "pc98: cannot start %s: %s\n", path.c_str(), std::strerror(errno));
        return -1;
    }
    const int status = run_linked_child(m, path, args, static_cast<uint8_t>(m.depth() + 1));
    if (status > 128 && status < 128 + NSIG && !m.state().closed)  // not the one a closed window ended
        std::fprintf(stderr, "pc98: %s ended by signal %d (%s)\n", path.c_str(), status - 128, strsignal(status - 128));
    return status;
}

void LinkHost::wait_until(Machine&, uint64_t deadline_ns) {
    LinkRequest r;
    r.kind = LinkKind::Wait;
    r.deadline = deadline_ns;
    call(r);
}

void LinkHost::on_retrace(Machine&) {
    LinkRequest r;
    r.kind = LinkKind::Retrace;
    call(r);
}

void LinkHost::on_sound(Machine&, SoundEvent event, std::string_view name, std::string_view path) {
    LinkRequest r;
    r.kind = LinkKind::Sound;
    r.event = static_cast<uint32_t>(event);
    copy_field(r.name, name);
    copy_field(r.path, path);
    call(r);
}

int run_linked_child(Machine& m, const std::string& program, const std::vector<std::string>& args,
                     uint8_t child_depth) {
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sv) != 0) return -1;
    std::vector<std::string> argv_store{program};
    argv_store.insert(argv_store.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argv_store) argv.push_back(a.data());
    argv.push_back(nullptr);
    char link[64];
    std::snprintf(link, sizeof link, "%d,%d,%d", m.state_fd(), sv[1], child_depth);

    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        close(sv[0]);
        close(sv[1]);
        return -1;
    }
    if (pid == 0) {
        // The child dies with its parent, however that ends (a parent that died before the
        // death signal was asked for never sends it: hence the check).
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(127);
        // Only the state mapping and the child's end of the socket cross the exec.
        fcntl(m.state_fd(), F_SETFD, 0);
        fcntl(sv[1], F_SETFD, 0);
        setenv(kLinkVariable, link, 1);
        execv(program.c_str(), argv.data());
        // Not a program (truncated, another machine's): said here, where errno is known.
        // No stdio after fork (the parent has threads): one write of a formatted buffer.
        char message[1200];
        const int n = std::snprintf(message, sizeof message, "pc98: cannot start %s: %s\n", program.c_str(),
                                    std::strerror(errno));
        if (n > 0) (void)!write(STDERR_FILENO, message, std::min(static_cast<size_t>(n), sizeof message - 1));
        _exit(127);
    }
    close(sv[1]);
    auto* headless = dynamic_cast<HeadlessHost*>(&m.host());
    if (headless) headless->set_child(pid);

    LinkRequest r;
    for (;;) {
        // A child that says nothing for a while (hung, or blocked in an open) leaves the host
        // to keep its window: events, repaints, and a close that ends the child too.
        pollfd ready{sv[0], POLLIN, 0};
        const int polled = poll(&ready, 1, kChildSilenceMs);
        if (polled < 0 && errno == EINTR) continue;
        if (polled == 0) {
            m.host().while_child_silent(m);
            if (m.state().closed) {
                kill(pid, SIGKILL);
                break;
            }
            continue;
        }
        const ssize_t n = recv(sv[0], &r, sizeof r, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n != static_cast<ssize_t>(sizeof r)) break;  // the child ended
        switch (r.kind) {
            case LinkKind::Wait: m.host().wait_until(m, r.deadline); break;
            case LinkKind::Retrace: m.host().on_retrace(m); break;
            case LinkKind::Sound: {
                r.name[sizeof r.name - 1] = 0;
                r.path[sizeof r.path - 1] = 0;
                // One resident sound driver for the whole machine: what the child's driver took
                // plays in place of the parent's music, on the device the parent's host feeds.
                const auto event = static_cast<SoundEvent>(r.event);
                if (event == SoundEvent::PlayAccepted) m.music().play(read_music_file(r.path));
                if (event == SoundEvent::Stop) m.music().stop();
                m.host().on_sound(m, event, r.name, r.path);
                break;
            }
        }
        const uint32_t ok = 1;
        if (send(sv[0], &ok, sizeof ok, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof ok)) break;
    }
    // The guard that ended the child is ending the process: nothing more happens here.
    while (headless && headless->ending()) pause();
    close(sv[0]);
    if (headless) headless->set_child(0);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    if (WIFEXITED(status)) return WEXITSTATUS(status) == 127 ? -1 : WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace pc98::host
