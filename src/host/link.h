// A program started by another program runs on its parent's machine: the machine state is a
// shared mapping, and the parent's host (window or harness) serves the child's idle points and
// retraces over a socket, so the child draws in the same window and follows the same script.
#pragma once

#include <string>
#include <vector>

#include "machine/host.h"
#include "machine/machine.h"

namespace pc98::host {

// The child's side: every host call becomes a request to the parent.
class LinkHost : public Host {
public:
    explicit LinkHost(int socket_fd) : fd_(socket_fd) {}
    void wait_until(Machine& m, uint64_t deadline_ns) override;
    void on_retrace(Machine& m) override;
    void on_sound(Machine& m, SoundEvent event, std::string_view name, std::string_view path) override;
    int exec(Machine& m, std::string_view name, const std::vector<std::string>& args) override;

private:
    void call(const struct LinkRequest& request);
    int fd_;
};

// The parent's side: starts `program` with `args` on machine `m` and serves it until it ends.
// Returns its exit status (128 + signal when killed), or -1 when it could not be started.
int run_linked_child(Machine& m, const std::string& program, const std::vector<std::string>& args,
                     uint8_t child_depth);

// MS-DOS EXEC as every host carries it out: `name` is taken only as a plain program name (no
// path, ".exe" or ".com" dropped, any case), from the directory of this executable; it runs
// linked to machine `m` one level deeper, and this waits for it. Returns its exit status, or -1.
int exec_program(Machine& m, std::string_view name, const std::vector<std::string>& args);

// Environment variable through which a child finds the state mapping, its socket and depth.
inline constexpr const char* kLinkVariable = "PC98_LINK";

}  // namespace pc98::host
