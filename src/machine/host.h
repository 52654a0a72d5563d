// The seam between the emulated machine and whatever shows it: a window, the headless
// harness, or the parent program's host reached over a link. The machine calls the host only
// from the program's own thread, at its idle point and at each vertical retrace.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pc98 {

class Machine;

enum class SoundEvent : uint8_t { PlayAccepted, PlayRefused, Stop };

class Host {
public:
    virtual ~Host() = default;

    // Machine time is about to pass up to `deadline_ns` (the next retrace or timer event). On
    // the real clock the host sleeps until then, and may return earlier when input arrived; on
    // the virtual clock it returns at once and the machine jumps to the deadline.
    virtual void wait_until(Machine& m, uint64_t deadline_ns) = 0;

    // Called once per vertical retrace, after the machine counted it: present a frame, feed
    // scripted input, take screenshots.
    virtual void on_retrace(Machine& m) = 0;

    // A request the sound driver handled, for the sound log and for playback. `path` is the
    // file the driver opened (empty when refused or stopping).
    virtual void on_sound(Machine& m, SoundEvent event, std::string_view name, std::string_view path) = 0;

    // MS-DOS EXEC: starts the program `name` (a plain name, as the program gave it) with the
    // argument words of its command tail on this machine, and waits until it ends. Returns its
    // exit status, or -1 when no such program can be started. A host without programs to start
    // (a test's) starts none.
    virtual int exec(Machine& /*m*/, std::string_view /*name*/, const std::vector<std::string>& /*args*/) {
        return -1;
    }

    // A child program started by exec has said nothing for a while (it may hang): a window
    // takes its events and repaints, and sets the machine's closed flag when it was closed.
    virtual void while_child_silent(Machine& /*m*/) {}

    // The program is ending with `status`; the host writes its final dumps.
    virtual void on_exit(Machine& /*m*/, int /*status*/) {}
};

}  // namespace pc98
