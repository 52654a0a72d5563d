/*
 * Runs windowed-program tests on a private X server and checks what appears on its screen.
 * VirtualDisplay::start must succeed first: it brings up the server, connects to it, then starts a
 * window manager and waits until that manager reacts. The window queries, captures and key mapping
 * all go through that one connection. Probe runs the program under test and turns its standard
 * error into lines, which next and wait_exit pull in as they wait. pattern_rgb defines the picture
 * expected of the program, and check_picture compares a capture against it.
 */
#include "x_session.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

extern char** environ;

namespace pc98::test {

namespace {

using Clock = std::chrono::steady_clock;

// Rounds down and stops at zero, so the last fraction of a millisecond counts as expired and the
// result is a valid poll timeout, never the negative value that would wait forever.
int remaining_ms(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

std::optional<std::string> find_in_path(const char* program) {
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "/usr/bin:/bin";
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        const std::string dir(rest.substr(0, colon));
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        // An empty entry stands for the current directory: with "/a::/b" the middle piece gives
        // "./" plus the program name.
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

// Starts `argv` with `env` added to this process's environment, in `cwd`, with its standard
// error on `err_fd` (or /dev/null) and standard output on /dev/null.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int err_fd,
            const std::string& cwd = {}, const std::vector<int>& keep = {}) {
    // Every string and pointer array is built before fork, so the child only makes system calls
    // and cannot hang on an allocator lock that another thread held at the fork.
    std::vector<std::string> env_store;
    // Names are compared up to and including the equals sign, so "DISPLAY=:99" replaces an
    // inherited "DISPLAY=:0" but leaves "DISPLAY_X=1" alone. Dropping the old entry matters
    // because duplicates would leave the choice to the program's own lookup.
    for (char** e = environ; *e; ++e) {
        const std::string_view kv(*e);
        bool replaced = false;
        for (const std::string& add : env)
            if (kv.substr(0, kv.find('=') + 1) == add.substr(0, add.find('=') + 1)) replaced = true;
        if (!replaced) env_store.emplace_back(kv);
    }
    env_store.insert(env_store.end(), env.begin(), env.end());
    std::vector<std::string> argv_store = argv;
    std::vector<char*> cargv, cenv;
    for (std::string& a : argv_store) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    for (std::string& e : env_store) cenv.push_back(e.data());
    cenv.push_back(nullptr);

    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // A test that dies leaves no display server or probe behind.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The parent may have died before prctl took effect, in which case no signal would ever come;
    // a changed parent id reveals that.
    if (getppid() != parent) _exit(126);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(err_fd >= 0 ? err_fd : null, STDERR_FILENO);
    // Clears close-on-exec, so these descriptors stay open under the same numbers in the new
    // program.
    for (int fd : keep) fcntl(fd, F_SETFD, 0);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    // execve does no PATH search, so argv[0] must be a path, and a relative one is resolved after
    // the chdir above. Exit code 127 reports a failed exec, 126 a failure in the steps before it.
    execve(cargv[0], cargv.data(), cenv.data());
    _exit(127);
}

// Asks politely, polls for about a second (100 rounds of 10 ms), then kills. Each path that
// signals also reaps the child and sets pid to -1, which makes a second call harmless.
void stop(pid_t& pid) {
    // Also covers a failed fork: kill with -1 would signal every process this user may signal, and
    // with 0 the whole process group.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

Atom atom(Display* x, const char* name) { return XInternAtom(x, name, False); }

// Reads a property holding exactly one 32-bit item; a missing property, another format or a
// vanished window gives nullopt.
std::optional<long> cardinal_property(Display* x, Window w, Atom prop) {
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(x, w, prop, 0, 1, False, AnyPropertyType, &type, &format, &n, &after, &data) != Success)
        return std::nullopt;
    std::optional<long> v;
    // Xlib hands out format 32 items as longs, even where a long has 64 bits, so the data must be
    // read as long.
    if (data && n == 1 && format == 32) v = *reinterpret_cast<long*>(data);
    if (data) XFree(data);
    return v;
}

int ignore_errors(Display*, XErrorEvent*) { return 0; }  // windows may vanish while we look

}  // namespace

bool xvfb_installed() { return find_in_path("Xvfb").has_value(); }

VirtualDisplay::~VirtualDisplay() {
    // The connection goes first and the server last: closing a connection whose server is already
    // gone makes Xlib's I/O error handler end the whole test process.
    if (x_) XCloseDisplay(x_);
    stop(wm_);
    stop(xvfb_);
}

// On failure the reason goes to *error, and whatever was already started stays in the members for
// the destructor to clean up. One ten-second deadline covers both the server and the window
// manager.
bool VirtualDisplay::start(int w, int h, std::string* error) {
    const auto xvfb = find_in_path("Xvfb");
    if (!xvfb) {
        *error = "Xvfb is not installed";
        return false;
    }
    // Xvfb picks a free display number itself and writes it to the descriptor.
    int fds[2];
    if (pipe(fds) != 0) {
        *error = "pipe failed";
        return false;
    }
    const std::string screen = std::to_string(w) + "x" + std::to_string(h) + "x24";
    // Without -noreset the server would reset itself whenever its last client disconnected. Depth
    // 24 is what lets capture take the low 24 bits of a pixel as its colour.
    xvfb_ = spawn({*xvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp",
                   "-noreset"},
                  {}, -1, {}, {fds[1]});
    ::close(fds[1]);
    std::string number;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, remaining_ms(deadline)) <= 0) break;
        char c = 0;
        // Reads up to the newline, so "99\n" gives display ":99". Since our copy of the write end
        // is closed, a server that dies early shows up as end of file instead of using up the
        // deadline.
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        number.push_back(c);
    }
    ::close(fds[0]);
    if (number.empty()) {
        *error = "Xvfb did not start";
        return false;
    }
    name_ = ":" + number;
    width_ = w;
    height_ = h;
    x_ = XOpenDisplay(name_.c_str());
    if (!x_) {
        *error = "cannot connect to Xvfb at " + name_;
        return false;
    }
    // Xlib's default handler exits the process on any protocol error. This setting applies to the
    // whole process, not just to this connection.
    XSetErrorHandler(ignore_errors);

    const auto wm = find_in_path("openbox");
    if (!wm) {
        *error = "openbox is not installed (scripts/deps installs it)";
        return false;
    }
    // Its own empty configuration directory: the system's defaults, never a user's.
    const std::string config = (std::filesystem::temp_directory_path() / ("wm-config" + number)).string();
    wm_ = spawn({*wm, "--sm-disable"}, {"DISPLAY=" + name_, "XDG_CONFIG_HOME=" + config}, -1);
    // Ready when it manages windows: a window of ours mapped now gets put into a frame.
    const Window root = DefaultRootWindow(x_);
    // Works whichever comes first: a running manager intercepts the map request, and one that
    // starts later adopts windows already mapped. Either way the probe's parent stops being the
    // root.
    const Window probe = XCreateSimpleWindow(x_, root, 0, 0, 16, 16, 0, 0, 0);
    XMapWindow(x_, probe);
    for (;;) {
        Window r = 0, parent = 0, *children = nullptr;
        unsigned n = 0;
        if (XQueryTree(x_, probe, &r, &parent, &children, &n) && children) XFree(children);
        if (parent != 0 && parent != root) break;
        if (remaining_ms(deadline) == 0) {
            *error = "the window manager did not start";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The sync makes sure the server has handled the destruction before start returns.
    XDestroyWindow(x_, probe);
    XSync(x_, False);
    return true;
}

// Returns a viewable window whose pid property equals pid and whose title begins with the given
// text; an empty title accepts any. The tree is scanned at least once, even with a timeout of
// zero.
std::optional<Window> VirtualDisplay::find_window(pid_t pid, std::string_view title, int timeout_ms) {
    const Atom pid_atom = atom(x_, "_NET_WM_PID");
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        // Breadth-first through the tree: the manager puts clients inside frames of its own.
        std::vector<Window> todo{DefaultRootWindow(x_)};
        while (!todo.empty()) {
            // XQueryTree lists children from bottom to top, so taking from the back looks at the
            // topmost sibling first, and at its descendants before the other siblings.
            const Window w = todo.back();
            todo.pop_back();
            const auto p = cardinal_property(x_, w, pid_atom);
            XWindowAttributes a{};
            if (p && *p == pid && this->title(w).starts_with(title) && XGetWindowAttributes(x_, w, &a) &&
                a.map_state == IsViewable)
                return w;
            Window root = 0, parent = 0, *children = nullptr;
            unsigned n = 0;
            if (XQueryTree(x_, w, &root, &parent, &children, &n)) {
                todo.insert(todo.end(), children, children + n);
                if (children) XFree(children);
            }
        }
        if (remaining_ms(deadline) == 0) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Gives the client area in screen coordinates, without the frame; a window that has vanished
// yields a value-initialised Geometry.
Geometry VirtualDisplay::geometry(Window w) {
    XSync(x_, False);
    XWindowAttributes a{};
    if (!XGetWindowAttributes(x_, w, &a)) return {};
    int rx = 0, ry = 0;
    Window child = 0;
    // The x and y in the attributes are relative to the parent, which is the manager's frame, so
    // the window's origin is translated to the root instead.
    XTranslateCoordinates(x_, w, DefaultRootWindow(x_), 0, 0, &rx, &ry, &child);
    return {rx, ry, a.width, a.height};
}

// Grows the client rectangle by the manager's published border widths. A 640x400 client at 100,120
// with extents 1, 1, 20, 5 becomes 642x425 at 99,100. Without the property the client rectangle is
// returned unchanged.
Geometry VirtualDisplay::frame(Window w) {
    Geometry g = geometry(w);
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, left = 0;
    unsigned char* data = nullptr;
    const Atom extents = XInternAtom(x_, "_NET_FRAME_EXTENTS", False);
    if (XGetWindowProperty(x_, w, extents, 0, 4, False, XA_CARDINAL, &type, &format, &n, &left, &data) == Success &&
        data && n == 4 && format == 32) {
        const auto* e = reinterpret_cast<const long*>(data);  // left, right, top, bottom
        g = {g.x - static_cast<int>(e[0]), g.y - static_cast<int>(e[2]), g.w + static_cast<int>(e[0] + e[1]),
             g.h + static_cast<int>(e[2] + e[3])};
    }
    if (data) XFree(data);
    return g;
}

std::string VirtualDisplay::title(Window w) {
    char* name = nullptr;
    std::string t;
    if (XFetchName(x_, w, &name) && name) t = name;
    if (name) XFree(name);
    return t;
}

// Because the screen is read, anything covering the window is captured too.
Image VirtualDisplay::capture(Window w) {
    const Geometry g = geometry(w);
    // The part of the window on the screen, read from the screen itself.
    const int x0 = std::max(g.x, 0), y0 = std::max(g.y, 0);
    // Clipping is needed because XGetImage fails for areas beyond the root. A 640-wide window at x
    // = -10 gives columns 0 to 629 of the screen, so image column 0 is then window column 10.
    const int x1 = std::min(g.x + g.w, width_), y1 = std::min(g.y + g.h, height_);
    Image img;
    if (x1 <= x0 || y1 <= y0) return img;
    XImage* xi = XGetImage(x_, DefaultRootWindow(x_), x0, y0, static_cast<unsigned>(x1 - x0),
                           static_cast<unsigned>(y1 - y0), AllPlanes, ZPixmap);
    if (!xi) return img;
    img.w = x1 - x0;
    img.h = y1 - y0;
    img.rgb.resize(static_cast<size_t>(img.w) * static_cast<size_t>(img.h));
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x)
            img.rgb[static_cast<size_t>(y) * static_cast<size_t>(img.w) + static_cast<size_t>(x)] =
                static_cast<uint32_t>(XGetPixel(xi, x, y) & 0xFFFFFF);
    XDestroyImage(xi);
    return img;
}

// Judges by the current cursor image: one pixel with non-zero alpha in the top byte of its ARGB
// value is enough, and a fully transparent cursor counts as hidden.
bool VirtualDisplay::pointer_visible() {
    XFixesCursorImage* c = XFixesGetCursorImage(x_);
    if (!c) return false;
    bool visible = false;
    for (size_t i = 0; i < size_t{c->width} * c->height; ++i)
        if ((c->pixels[i] >> 24) & 0xFF) visible = true;
    XFree(c);
    return visible;
}

// Sends the standard request a close button makes; the client decides how to react, and this does
// not wait for it. The member hides the system call of the same name, hence ::close elsewhere in
// this class.
void VirtualDisplay::close(Window w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = atom(x_, "WM_PROTOCOLS");
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(atom(x_, "WM_DELETE_WINDOW"));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(x_, w, False, NoEventMask, &e);
    XFlush(x_);
}

// All or nothing: the keyboard is changed only once enough unused key codes are found for every
// keysym. Codes assigned by an earlier call are no longer empty, so they are not reused.
bool VirtualDisplay::map_keysyms(const std::vector<unsigned long>& keysyms) {
    int lo = 0, hi = 0, per = 0;
    XDisplayKeycodes(x_, &lo, &hi);
    KeySym* map = XGetKeyboardMapping(x_, static_cast<KeyCode>(lo), hi - lo + 1, &per);
    if (!map) return false;
    // Spare key codes: those with no symbol at all, from the top.
    std::vector<int> spare;
    for (int k = hi; k >= lo && spare.size() < keysyms.size(); --k) {
        bool empty = true;
        for (int i = 0; i < per; ++i)
            if (map[(k - lo) * per + i] != NoSymbol) empty = false;
        if (empty) spare.push_back(k);
    }
    XFree(map);
    if (spare.size() < keysyms.size()) return false;
    for (size_t i = 0; i < keysyms.size(); ++i) {
        // The same symbol fills the plain and the shifted position, so the Shift state does not
        // change what the key produces.
        KeySym sym[2] = {keysyms[i], keysyms[i]};
        XChangeKeyboardMapping(x_, spare[i], 2, sym, 1);
    }
    XSync(x_, False);
    return true;
}

bool VirtualDisplay::xdotool(const std::vector<std::string>& args) {
    // Looked up once per process, so later changes to PATH have no effect here.
    static const std::optional<std::string> tool = find_in_path("xdotool");
    if (!tool) return false;
    std::vector<std::string> argv{*tool};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_t pid = spawn(argv, {"DISPLAY=" + name_}, -1);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    // Success needs a normal exit with code 0; death by a signal counts as failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// --- Probe --------------------------------------------------------------------------------------

Probe::Probe(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& cwd,
             const std::vector<std::string>& wrapper, const std::string& program) {
    int fds[2];
    // Close-on-exec keeps the pipe out of other children, which could otherwise hold it open and
    // delay end of file. The copy that dup2 puts on the probe's standard error does not inherit
    // the flag.
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    // A wrapper comes first on the command line and receives the program and its arguments as its
    // own, so its first element must be a path too.
    std::vector<std::string> argv = wrapper;
    argv.push_back(program.empty() ? std::string(PROBE_PATH) : program);
    argv.insert(argv.end(), args.begin(), args.end());
    pid_ = spawn(argv, env, fds[1], cwd);
    ::close(fds[1]);
    fd_ = fds[0];
}

Probe::~Probe() {
    // Once the status is known the process has been reaped and its pid may belong to another
    // process, so it must not be signalled.
    if (!status_) stop(pid_);
    if (fd_ >= 0) close(fd_);
}

// True means bytes arrived, not that a line is complete. False means timeout, end of file or
// error; the last two also set fd_ to -1, which callers use to tell them from a timeout.
bool Probe::read_some(int timeout_ms) {
    pollfd p{fd_, POLLIN, 0};
    if (fd_ < 0 || poll(&p, 1, timeout_ms) <= 0) return false;
    std::array<char, 4096> buf;
    const ssize_t n = read(fd_, buf.data(), buf.size());
    if (n <= 0) {
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    partial_.append(buf.data(), static_cast<size_t>(n));
    // Moves complete lines out and keeps the rest: "ab\ncd" yields the line "ab" and leaves "cd"
    // until its newline arrives.
    for (size_t nl; (nl = partial_.find('\n')) != std::string::npos;) {
        lines_.push_back(partial_.substr(0, nl));
        partial_.erase(0, nl + 1);
    }
    return true;
}

// Buffered lines are searched before the deadline is checked, so even a timeout of zero finds a
// line that was already read.
std::optional<std::string> Probe::next(std::string_view prefix, int timeout_ms) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        while (taken_ < lines_.size()) {
            // Lines that do not match are consumed as well: after A, B, C, asking for B passes
            // over A, and a later request for A sees only C and what follows.
            const std::string& l = lines_[taken_++];
            if (l.starts_with(prefix)) return l;
        }
        if (fd_ < 0) return std::nullopt;
        const int left = remaining_ms(deadline);
        if (left == 0) return std::nullopt;
        read_some(left);
    }
}

// Keeps reading while it waits, because a probe blocked on a full pipe would never exit. The
// status is stored, so later calls return it without waiting again.
std::optional<int> Probe::wait_exit(int timeout_ms) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!status_) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // Death by a signal is reported as shells do: signal 11 gives 139.
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        const int left = remaining_ms(deadline);
        if (left == 0) return std::nullopt;
        // Slices of at most 20 ms let the exit be noticed soon. The sleep keeps the loop from
        // spinning once the pipe is closed and read_some returns at once.
        if (!read_some(std::min(left, 20))) std::this_thread::sleep_for(std::chrono::milliseconds(std::min(left, 20)));
    }
    // Collects output still in the pipe after the exit, so that next can find the probe's last
    // lines.
    while (read_some(0)) {}
    return status_;
}

// --- Pictures -----------------------------------------------------------------------------------

uint32_t pattern_rgb(int x, int y, int k) {
    // The machine's palette at power-on, 0GRB with 4 bits each.
    static constexpr std::array<uint16_t, 16> kPalette = {0x000, 0x00F, 0x0F0, 0x0FF, 0xF00, 0xF0F, 0xFF0, 0xFFF,
                                                          0x000, 0x007, 0x070, 0x077, 0x700, 0x707, 0x770, 0x777};
    // At x = 1, y = 2, k = 0 the index is 13 and the entry 0x707: green 7, red 0, blue 7.
    // Multiplying by 17 stretches 0..15 to 0..255, giving 0x007777.
    const uint16_t c = kPalette[static_cast<size_t>((7 * x + 3 * y + k) & 15)];
    const uint32_t g = (c >> 8) & 15, r = (c >> 4) & 15, b = c & 15;
    return (r * 17) << 16 | (g * 17) << 8 | b * 17;
}

// Returns an empty string on a match, otherwise a description of the first wrong pixel in row
// order. The picture rectangle is in image coordinates, and everything outside it must be black.
std::string check_picture(const Image& img, int px, int py, int pw, int ph, int k) {
    if (img.w == 0) return "nothing captured";
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            const bool inside = x >= px && y >= py && x < px + pw && y < py + ph;
            uint32_t want = 0;
            int sx = -1, sy = -1;
            if (inside) {
                // The frame pixel nearest-neighbour sampling takes at this pixel's centre.
                sx = static_cast<int>((2 * int64_t{x - px} + 1) * 640 / (2 * int64_t{pw}));
                sy = static_cast<int>((2 * int64_t{y - py} + 1) * 400 / (2 * int64_t{ph}));
                want = pattern_rgb(sx, sy, k);
            }
            if (img.at(x, y) != want) {
                char msg[160];
                std::snprintf(msg, sizeof msg, "pixel %d,%d is %06X, want %06X (%s %d,%d)", x, y, img.at(x, y), want,
                              inside ? "frame pixel" : "letterbox", sx, sy);
                return msg;
            }
        }
    return {};
}

}  // namespace pc98::test
