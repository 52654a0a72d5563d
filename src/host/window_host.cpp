#include "host/window_host.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "host/env.h"
#include "host/fit.h"
#include "host/gamepad.h"
#include "host/input_queue.h"
#include "host/recorder.h"
#include "host/screenshot.h"
#include "host/frame_inputs.h"
#include "host/keys.h"
#include "host/link.h"
#include "host/mixer.h"
#include "machine/cp932.h"
#include "machine/machine.h"
#include "machine/renderer.h"

namespace pc98::host {

namespace {

constexpr int kVolumeStep = 10;
// When retraces come faster than frames can be shown, one is still shown every so often.
constexpr int kMaxSkippedFrames = 4;
constexpr int kAudioFrames = 1024;
// Fast-forward: the machine's clock this many times as fast, frames shown at the display's rate
// (60 a second when the display does not say).
constexpr unsigned kFastSpeed = 8;
constexpr uint64_t kDefaultRefreshNs = 16'666'667;
constexpr uint64_t kStatusNs = 4'000'000'000;  // a message in the title stays this long

uint64_t real_ns() { return SDL_GetTicks64() * 1'000'000; }

bool env_int(const char* name, int lo, int hi, int& out) {
    const char* v = env(name);
    if (!v) return false;
    char* end = nullptr;
    const long n = std::strtol(v, &end, 10);
    if (*end || n < lo || n > hi) {
        std::fprintf(stderr, "pc98: %s=%s ignored (takes %d to %d)\n", name, v, lo, hi);
        return false;
    }
    out = static_cast<int>(n);
    return true;
}

bool env_flag(const char* name) {
    const char* v = env(name);
    return v && std::string_view(v) != "0";
}

// A GPU shows itself as a DRM render node (or NVIDIA's control device) the program may open.
bool gpu_present() {
    if (env_flag("LIBGL_ALWAYS_SOFTWARE")) return false;
    for (int node = 128; node < 192; ++node)
        if (access(("/dev/dri/renderD" + std::to_string(node)).c_str(), R_OK | W_OK) == 0) return true;
    return access("/dev/nvidiactl", R_OK | W_OK) == 0;
}

// Without a GPU, SDL's OpenGL renderer runs on Mesa's software rasteriser, which loads LLVM
// (over 50 MB, five times the rest of the program) to scale one picture; SDL's own software
// renderer does that in a few MB. Frames keep their pace either way: the machine's clock, not
// the display's refresh, times them. SDL_RENDER_DRIVER, when set, chooses instead.
bool choose_software_renderer() {
    if (env("SDL_RENDER_DRIVER") || gpu_present()) return false;
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // the window's surface, not a GL texture
    return true;
}

SDL_Renderer* create_renderer(SDL_Window* window) {
    // Shown in step with the display's refresh where the renderer can, so a smooth scroll never tears.
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!r) r = SDL_CreateRenderer(window, -1, 0);
    return r;
}

// The UTF-8 text of a text-input event as Shift-JIS, leaving out what Shift-JIS cannot hold.
std::string text_to_sjis(std::string_view utf8) {
    std::string out;
    size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<uint8_t>(utf8[i]);
        const size_t len = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (const auto sjis = utf8_to_cp932(utf8.substr(i, len))) out += *sjis;
        i += len;
    }
    return out;
}

// Standard error closed for a while: the sound libraries below SDL report every device they
// fail to open there, and a machine without one should say so in a single line.
class QuietStderr {
public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~QuietStderr() {
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

// The window manager's frame around a window.
struct Decorations {
    int top = 0, left = 0, bottom = 0, right = 0;
};

}  // namespace

WindowOptions window_options_from_env() {
    WindowOptions o;
    env_int("PC98_SCALE", 1, kMaxPreset, o.scale);
    if (const char* v = env("PC98_ASPECT")) {
        const std::string_view a(v);
        if (a == "4:3") o.aspect = Aspect::Monitor;
        else if (a != "1:1") std::fprintf(stderr, "pc98: PC98_ASPECT=%s ignored (takes 4:3 or 1:1)\n", v);
    }
    o.fullscreen = env_flag("PC98_FULLSCREEN");
    env_int("PC98_VOLUME", 0, 100, o.volume);
    o.muted = env_flag("PC98_MUTE");
    if (const char* v = env("PC98_RECORD")) o.record = v;
    return o;
}

struct WindowHost::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    SDL_AudioDeviceID audio = 0;
    std::unique_ptr<Mixer> mixer;
    Aspect aspect = Aspect::Square;
    std::vector<uint32_t> frame = std::vector<uint32_t>(kFramePixels);
    std::vector<uint32_t> shown = std::vector<uint32_t>(kFramePixels);  // the frame on screen
    std::unique_ptr<FrameInputs> inputs = std::make_unique<FrameInputs>();  // of the frame on screen
    bool repaint = true;         // the window needs drawing even if the frame did not change
    bool cursor_hidden = false;  // the system pointer, over the picture
    bool swallow_text = false;   // the text event of a host key that was just handled
    int skipped = 0;
    std::string program;         // named in the title
    int display = -1;            // the display the window is on
    int fit_checks = 60;         // retraces in which the window manager may still frame the window
    InputQueue input;            // for the next retrace
    std::unique_ptr<Gamepads> pads;
    std::unique_ptr<Recorder> recorder;
    bool recording_started = false;
    bool shot_asked = false;     // Alt+S, taken at the next retrace
    bool close_asked = false;    // the window was closed: the program ends at the next retrace
    bool fast = false;           // fast-forward held
    uint64_t last_shown = 0;     // real time of the last frame shown
    uint64_t refresh_ns = kDefaultRefreshNs;  // the display's frame period
    std::string status;          // a message in the title, until status_until (real time)
    uint64_t status_until = 0;
    bool attached = false;       // the mixer plays the machine's music
    bool exited = false;         // the program is ending: its machine is about to go

    ~Impl() {
        if (audio) SDL_CloseAudioDevice(audio);  // stops the callback before the mixer goes
        pads.reset();
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }

    bool open_audio();
    void handle(Machine& m, const SDL_Event& e);
    void key_down(Machine& m, const SDL_Keysym& key, bool repeat);
    void act(HostAction a);
    // The frame pixel under window point (wx, wy); shows or hides the system pointer there.
    Point mouse_at(int wx, int wy);
    Rect picture() const;
    void set_scale(int scale);
    std::optional<SDL_Rect> usable_area() const;
    Decorations decorations() const;
    int scale_that_fits(int scale) const;
    void resize(Size s);
    void fit();
    void update_title();
    void present(Machine& m);
    void set_fast(Machine& m, bool on);
    Recorder* recording(Machine& m);
    void take_screenshot(Machine& m);
    void say(std::string text);
    void retrace_inputs(Machine& m);
    // The pointer as the machine will have it after the input waiting for the next retrace.
    Point pointer(const Machine& m) const {
        return input.pending_pointer().value_or(Point{m.state().mouse.x, m.state().mouse.y});
    }
    // The audio device plays this machine's music and buzzer.
    void attach(Machine& m) {
        if (!mixer || exited) return;
        mixer->set_buzzer(m.state().clock.buzzer_on != 0);
        if (attached) return;
        m.music().set_sample_rate(mixer->sample_rate());
        mixer->set_music(&m.music());
        attached = true;
    }
};

bool WindowHost::Impl::open_audio() {
    const auto fail = [](const std::string& why) {
        std::fprintf(stderr, "pc98: no audio device (%s); running without sound\n", why.c_str());
        return false;
    };
    std::optional<QuietStderr> quiet(std::in_place);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        const std::string why = SDL_GetError();
        quiet.reset();
        return fail(why);
    }
    SDL_AudioSpec want{}, have{};
    want.freq = MusicPlayer::kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kAudioFrames;
    want.userdata = this;
    want.callback = [](void* self, Uint8* stream, int len) {
        auto& impl = *static_cast<Impl*>(self);
        impl.mixer->render(std::span(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(len) / 2));
    };
    // 44.1 kHz whatever the device's own rate (SDL converts), so that music the program asks
    // for before the device is attached plays at the right pitch.
    audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!audio) {
        const std::string why = SDL_GetError();
        quiet.reset();
        return fail(why);
    }
    quiet.reset();
    mixer = std::make_unique<Mixer>(have.freq);
    SDL_PauseAudioDevice(audio, 0);
    return true;
}

std::unique_ptr<WindowHost> WindowHost::open(const WindowOptions& options) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    // A window among others: the desktop's compositor stays on (and keeps frames in step).
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "pc98: %s\n", SDL_GetError());
        return nullptr;
    }
    // Without a display SDL falls back to a driver that shows nothing: the game would run for
    // ever with no window anywhere. Such a driver only when it is asked for by name.
    const std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const auto asked_for = [&] {  // SDL_VIDEODRIVER may list several, separated by commas
        const char* v = std::getenv("SDL_VIDEODRIVER");
        for (std::string_view rest = v ? v : ""; !rest.empty();) {
            const size_t comma = rest.find(',');
            if (rest.substr(0, comma) == driver) return true;
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        }
        return false;
    };
    if ((driver == "offscreen" || driver == "dummy") && !asked_for()) {
        SDL_Quit();
        return nullptr;
    }
    auto host = std::make_unique<WindowHost>(Passkey{});
    host->impl_ = std::make_unique<Impl>();
    Impl& w = *host->impl_;
    w.aspect = options.aspect;
    w.program = options.program;
    if (!options.record.empty()) w.recorder = Recorder::open(options.record, w.program);

    // The asked-for scale, or the largest below it that fits the desktop; once the window
    // manager has framed the window, fit() takes its frame into account too.
    SDL_Rect usable{};
    const int scale = SDL_GetDisplayUsableBounds(0, &usable) == 0
                          ? fitting_scale(options.scale, w.aspect, {usable.w, usable.h}, {})
                          : options.scale;
    const Size size = picture_size(scale, w.aspect);
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w.window = SDL_CreateWindow(w.program.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w, size.h,
                                flags);
    if (!w.window) {
        std::fprintf(stderr, "pc98: %s\n", SDL_GetError());
        return nullptr;
    }
    const Size one = picture_size(1, w.aspect);
    SDL_SetWindowMinimumSize(w.window, one.w, one.h);
    const bool software = choose_software_renderer();
    w.renderer = create_renderer(w.window);
    if (!w.renderer && software) {
        // A video driver without a surface of its own (Wayland) needs a GL renderer after all.
        SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
        SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
        w.renderer = create_renderer(w.window);
    }
    if (!w.renderer) {
        std::fprintf(stderr, "pc98: %s\n", SDL_GetError());
        return nullptr;
    }
    w.texture = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kScreenWidth,
                                  kScreenHeight);
    if (!w.texture) {
        std::fprintf(stderr, "pc98: %s\n", SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureScaleMode(w.texture, SDL_ScaleModeNearest);
    SDL_StartTextInput();
    w.pads = std::make_unique<Gamepads>();
    if (w.open_audio()) {
        w.mixer->set_volume(options.volume);
        w.mixer->set_muted(options.muted);
    }
    w.update_title();
    return host;
}

WindowHost::WindowHost(Passkey) {}
WindowHost::~WindowHost() = default;

Rect WindowHost::Impl::picture() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    return picture_rect({w, h}, aspect);
}

Point WindowHost::Impl::mouse_at(int wx, int wy) {
    // Window points to output pixels (they differ on high-density displays).
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GetRendererOutputSize(renderer, &ow, &oh);
    if (ww > 0 && wh > 0) {
        wx = static_cast<int>(int64_t{wx} * ow / ww);
        wy = static_cast<int>(int64_t{wy} * oh / wh);
    }
    const Rect r = picture_rect({ow, oh}, aspect);
    const Point p = frame_pixel(r, wx, wy);
    // The program draws its own pointer; the system's shows only over the letterbox.
    const bool over = r.contains(wx, wy);
    if (over != cursor_hidden) {
        SDL_ShowCursor(over ? SDL_DISABLE : SDL_ENABLE);
        cursor_hidden = over;
    }
    return p;
}

void WindowHost::Impl::set_scale(int scale) {
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) SDL_SetWindowFullscreen(window, 0);
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED) SDL_RestoreWindow(window);
    resize(picture_size(scale_that_fits(scale), aspect));
    repaint = true;
}

std::optional<SDL_Rect> WindowHost::Impl::usable_area() const {
    const int index = SDL_GetWindowDisplayIndex(window);
    SDL_Rect r{};
    if (index < 0 || SDL_GetDisplayUsableBounds(index, &r) != 0 || r.w <= 0 || r.h <= 0) return std::nullopt;
    return r;
}

// The window manager's decorations; none known before it has framed the window.
Decorations WindowHost::Impl::decorations() const {
    Decorations f;
    if (SDL_GetWindowBordersSize(window, &f.top, &f.left, &f.bottom, &f.right) != 0) return {};
    return f;
}

int WindowHost::Impl::scale_that_fits(int scale) const {
    const auto u = usable_area();
    if (!u) return scale;
    const Decorations f = decorations();
    return fitting_scale(scale, aspect, {u->w, u->h}, {f.left + f.right, f.top + f.bottom});
}

// Sets the window's size and moves it, frame and all, inside the usable area where it ran past.
void WindowHost::Impl::resize(Size s) {
    SDL_SetWindowSize(window, s.w, s.h);
    const auto u = usable_area();
    if (!u) return;
    const Decorations f = decorations();
    int x = 0, y = 0;
    SDL_GetWindowPosition(window, &x, &y);
    const auto inside = [](int v, int lo, int hi) { return hi < lo ? lo : std::clamp(v, lo, hi); };
    const int nx = inside(x, u->x + f.left, u->x + u->w - s.w - f.right);
    const int ny = inside(y, u->y + f.top, u->y + u->h - s.h - f.bottom);
    if (nx != x || ny != y) SDL_SetWindowPosition(window, nx, ny);
}

// A window (not fullscreen, not maximized) that runs past its display's usable area takes the
// largest whole scale that fits: once its frame is known, and on another display.
void WindowHost::Impl::fit() {
    display = SDL_GetWindowDisplayIndex(window);
    if (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED)) return;
    const auto u = usable_area();
    if (!u) return;
    const Decorations f = decorations();
    int x = 0, y = 0, ww = 0, wh = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &ww, &wh);
    if (x - f.left >= u->x && y - f.top >= u->y && x + ww + f.right <= u->x + u->w && y + wh + f.bottom <= u->y + u->h)
        return;
    const int scale = std::max(1, picture_scale(picture_rect({ww, wh}, aspect)));
    const Size s = picture_size(scale_that_fits(scale), aspect);
    resize(s.w < ww || s.h < wh ? s : Size{ww, wh});
    repaint = true;
}

void WindowHost::Impl::update_title() {
    std::string title = program;
    if (fast) title += " - " + std::to_string(kFastSpeed) + "x";
    if (mixer && mixer->muted()) title += " - muted";
    else if (mixer && mixer->volume() != 100) title += " - volume " + std::to_string(mixer->volume()) + "%";
    if (!status.empty()) title += " - " + status;
    SDL_SetWindowTitle(window, title.c_str());
}

void WindowHost::Impl::act(HostAction a) {
    switch (a) {
        case HostAction::ToggleFullscreen: {
            const bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN;
            SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
            break;
        }
        case HostAction::Scale1: set_scale(1); break;
        case HostAction::Scale2: set_scale(2); break;
        case HostAction::Scale3: set_scale(3); break;
        case HostAction::Scale4: set_scale(4); break;
        case HostAction::ToggleAspect: {
            const int scale = std::max(1, picture_scale(picture()));
            aspect = aspect == Aspect::Square ? Aspect::Monitor : Aspect::Square;
            const Size one = picture_size(1, aspect);
            SDL_SetWindowMinimumSize(window, one.w, one.h);
            // A window keeps its scale where it fits; a fullscreen or maximized one keeps its size.
            if (!(SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED))) {
                resize(picture_size(scale_that_fits(scale), aspect));
            }
            break;
        }
        case HostAction::ToggleMute:
            if (mixer) mixer->set_muted(!mixer->muted());
            break;
        case HostAction::FastForward: break;  // held: key_down and key_up see to it
        case HostAction::Screenshot: shot_asked = true; break;
        case HostAction::VolumeDown:
        case HostAction::VolumeUp:
            if (mixer) {
                mixer->set_muted(false);
                mixer->set_volume(mixer->volume() + (a == HostAction::VolumeUp ? kVolumeStep : -kVolumeStep));
            }
            break;
    }
    update_title();
    repaint = true;
}

void WindowHost::Impl::key_down(Machine& m, const SDL_Keysym& key, bool repeat) {
    swallow_text = false;
    if (const auto a = host_action(key)) {
        if (a == HostAction::FastForward) set_fast(m, true);
        // A held key repeats only the volume steps: a held Alt+Enter toggles once.
        else if (!repeat || a == HostAction::VolumeDown || a == HostAction::VolumeUp) act(*a);
        swallow_text = true;  // Alt+1 would otherwise also type "1"
        return;
    }
    const bool shift = key.mod & KMOD_SHIFT, ctrl = key.mod & KMOD_CTRL;
    if (const auto k = pc98_key(key.sym)) {
        input.key(*k, shift, ctrl);
    } else if (const auto c = control_code(key)) {
        input.text(std::string_view(reinterpret_cast<const char*>(&*c), 1));
    }
}

void WindowHost::Impl::set_fast(Machine& m, bool on) {
    if (on == fast) return;
    fast = on;
    SDL_DisplayMode mode{};
    const int index = SDL_GetWindowDisplayIndex(window);
    refresh_ns = index >= 0 && SDL_GetCurrentDisplayMode(index, &mode) == 0 && mode.refresh_rate > 0
                     ? 1'000'000'000ULL / static_cast<uint64_t>(mode.refresh_rate)
                     : kDefaultRefreshNs;
    m.set_speed(on ? kFastSpeed : 1);
    update_title();
}

// The recording starts with the machine's time of day, known once the machine runs.
Recorder* WindowHost::Impl::recording(Machine& m) {
    if (recorder && !recording_started) {
        recorder->start(m.state().clock.start_centis);
        recording_started = true;
    }
    return recorder.get();
}

void WindowHost::Impl::say(std::string text) {
    status = std::move(text);
    status_until = real_ns() + kStatusNs;
    update_title();
}

void WindowHost::Impl::take_screenshot(Machine& m) {
    std::vector<uint32_t> pixels(kFramePixels);
    render_frame(m.state(), FrameSpan(pixels.data(), kFramePixels));
    const ShotResult r = save_screenshot(pixels, pictures_dir(), program, std::time(nullptr));
    if (!r.ok) {
        std::fprintf(stderr, "pc98: no screenshot: %s\n", r.error.c_str());
        say("no screenshot: " + r.error);
        return;
    }
    say("saved " + r.path);
    if (Recorder* rec = recording(m)) rec->shot(m.retraces(), std::filesystem::path(r.path).stem().string());
}

// Input reaches the machine at retraces only, at the point of the retrace where a script's does.
void WindowHost::Impl::retrace_inputs(Machine& m) {
    Recorder* rec = recording(m);
    if (const auto p = pads->move(pointer(m), real_ns())) input.pointer(*p);
    input.apply(m, rec);
    if (shot_asked) {
        shot_asked = false;
        take_screenshot(m);
    }
    if (close_asked && !m.state().closed) {
        if (rec) rec->close(m.retraces());
        m.state().closed = 1;
    }
    if (!status.empty() && real_ns() >= status_until) {
        status.clear();
        update_title();
    }
}

void WindowHost::Impl::handle(Machine& m, const SDL_Event& e) {
    if (pads->handle(e, input, pointer(m))) return;
    switch (e.type) {
        case SDL_QUIT: close_asked = true; break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    input.modifiers(false, false);
                    set_fast(m, false);
                    break;
                case SDL_WINDOWEVENT_LEAVE:
                    if (cursor_hidden) SDL_ShowCursor(SDL_ENABLE);
                    cursor_hidden = false;
                    break;
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_DISPLAY_CHANGED: fit(); break;
                case SDL_WINDOWEVENT_MOVED:
                    if (SDL_GetWindowDisplayIndex(window) != display) fit();
                    repaint = true;
                    break;
                default: repaint = true; break;  // exposed, resized, restored, ...
            }
            break;
        case SDL_MOUSEMOTION: input.pointer(mouse_at(e.motion.x, e.motion.y)); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT || e.button.button == SDL_BUTTON_RIGHT) {
                input.button(e.button.button == SDL_BUTTON_RIGHT ? 1 : 0, e.type == SDL_MOUSEBUTTONDOWN,
                             mouse_at(e.button.x, e.button.y));
            }
            break;
        case SDL_TEXTINPUT: {
            if (swallow_text) {
                swallow_text = false;
                break;
            }
            input.text(text_to_sjis(e.text.text));
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const auto mod = e.key.keysym.mod;
            input.modifiers(mod & KMOD_SHIFT, mod & KMOD_CTRL);
            if (e.type == SDL_KEYDOWN) key_down(m, e.key.keysym, e.key.repeat != 0);
            // Fast-forward lasts while Alt+F is held.
            else if (fast && (e.key.keysym.sym == SDLK_f || !(mod & KMOD_ALT))) set_fast(m, false);
            break;
        }
        default: break;
    }
}

void WindowHost::Impl::present(Machine& m) {
    // A frame like the one on screen is not shown again: at a prompt the host then sleeps.
    if (!repaint && inputs->same(m.state())) return;
    inputs->take(m.state());
    render_frame(m.state(), FrameSpan(frame.data(), kFramePixels));
    if (!repaint && frame == shown) return;
    SDL_UpdateTexture(texture, nullptr, frame.data(), kScreenWidth * 4);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    const Rect r = picture();
    const SDL_Rect dst{r.x, r.y, r.w, r.h};
    SDL_RenderCopy(renderer, texture, nullptr, &dst);
    SDL_RenderPresent(renderer);
    last_shown = real_ns();
    std::swap(frame, shown);
    repaint = false;
}

void WindowHost::wait_until(Machine& m, uint64_t deadline_ns) {
    Impl& w = *impl_;
    w.attach(m);
    // Sleep in the event queue until the deadline, taking events as they come: they reach the
    // machine at the retrace.
    for (;;) {
        const uint64_t left = m.real_ns_until(deadline_ns);
        const int ms = static_cast<int>(std::min<uint64_t>((left + 999'999) / 1'000'000, 1000));
        SDL_Event e;
        if (ms > 0 ? SDL_WaitEventTimeout(&e, ms) : SDL_PollEvent(&e)) {
            w.handle(m, e);
            while (SDL_PollEvent(&e)) w.handle(m, e);
        }
        if (ms == 0 || m.real_ns_until(deadline_ns) == 0) return;
    }
}

void WindowHost::on_retrace(Machine& m) {
    Impl& w = *impl_;
    SDL_Event e;
    while (SDL_PollEvent(&e)) w.handle(m, e);
    if (w.fit_checks > 0) {
        --w.fit_checks;
        w.fit();
    }
    w.retrace_inputs(m);
    w.attach(m);
    // Behind the clock, only the latest of the retraces due is shown; fast-forwarding, frames at
    // about the display's rate.
    const ClockState& c = m.state().clock;
    if (w.fast && real_ns() - w.last_shown < w.refresh_ns) return;
    if (c.realtime && m.wall_ns() >= retrace_time_ns(c.retraces + 1) && w.skipped < kMaxSkippedFrames) {
        ++w.skipped;
        return;
    }
    w.skipped = 0;
    w.present(m);
}

void WindowHost::on_sound(Machine& m, SoundEvent event, std::string_view name, std::string_view) {
    // The machine's music player has taken the request already; the device plays from it.
    impl_->attach(m);
    if (Recorder* rec = impl_->recording(m)) rec->sound(m.retraces(), event, name);
}

int WindowHost::exec(Machine& m, std::string_view name, const std::vector<std::string>& args) {
    return exec_program(m, name, args);
}

void WindowHost::while_child_silent(Machine& m) {
    Impl& w = *impl_;
    SDL_Event e;
    while (SDL_PollEvent(&e)) w.handle(m, e);
    if (w.close_asked && !m.state().closed) {
        if (Recorder* rec = w.recording(m)) rec->close(m.retraces());
        m.state().closed = 1;  // the link ends the child; the program ends at its next service
    }
    if (w.repaint) w.present(m);
}

void WindowHost::on_exit(Machine&, int) {
    // The machine goes before this host does: the device must let go of its music first.
    if (impl_->mixer) impl_->mixer->set_music(nullptr);
    impl_->exited = true;
}

}  // namespace pc98::host
