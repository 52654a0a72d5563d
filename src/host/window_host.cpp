#include "host/window_host.h"

#include <SDL.h>

#include <cstdio>
#include <vector>

#include "machine/cp932.h"
#include "machine/machine.h"
#include "machine/renderer.h"

namespace pc98::host {

struct WindowHost::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    std::vector<uint32_t> frame = std::vector<uint32_t>(kFramePixels);

    ~Impl() {
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }

    void handle(Machine& m, const SDL_Event& e);
    void present(Machine& m);
};

std::unique_ptr<WindowHost> WindowHost::open() {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "pc98: %s\n", SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<WindowHost> host(new WindowHost());  // private constructor
    host->impl_ = std::make_unique<Impl>();
    Impl& w = *host->impl_;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    w.window = SDL_CreateWindow("PC-9801", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 2 * kScreenWidth,
                                2 * kScreenHeight, SDL_WINDOW_RESIZABLE);
    if (!w.window) return nullptr;
    w.renderer = SDL_CreateRenderer(w.window, -1, 0);
    if (!w.renderer) return nullptr;
    SDL_RenderSetLogicalSize(w.renderer, kScreenWidth, kScreenHeight);
    SDL_RenderSetIntegerScale(w.renderer, SDL_TRUE);
    w.texture = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kScreenWidth,
                                  kScreenHeight);
    if (!w.texture) return nullptr;
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StartTextInput();
    return host;
}

WindowHost::~WindowHost() = default;

void WindowHost::Impl::handle(Machine& m, const SDL_Event& e) {
    using K = Machine::Key;
    switch (e.type) {
        case SDL_QUIT: m.state().closed = 1; break;
        case SDL_MOUSEMOTION: {
            float lx = 0, ly = 0;
            SDL_RenderWindowToLogical(renderer, e.motion.x, e.motion.y, &lx, &ly);
            m.mouse_move(static_cast<int>(lx), static_cast<int>(ly));
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT || e.button.button == SDL_BUTTON_RIGHT)
                m.mouse_button(e.button.button == SDL_BUTTON_RIGHT ? 1 : 0, e.type == SDL_MOUSEBUTTONDOWN);
            break;
        case SDL_TEXTINPUT: {
            if (const auto sjis = utf8_to_cp932(e.text.text))
                m.key_bytes(std::span(reinterpret_cast<const uint8_t*>(sjis->data()), sjis->size()));
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const SDL_Keymod mod = SDL_GetModState();
            m.set_modifiers(mod & KMOD_SHIFT, mod & KMOD_CTRL);
            if (e.type != SDL_KEYDOWN) break;
            const bool shift = mod & KMOD_SHIFT, ctrl = mod & KMOD_CTRL;
            if ((mod & KMOD_ALT) && e.key.keysym.sym == SDLK_RETURN) {
                const bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
                SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                break;
            }
            K k;
            switch (e.key.keysym.sym) {
                case SDLK_ESCAPE: k = K::Esc; break;
                case SDLK_RETURN: case SDLK_KP_ENTER: k = K::Return; break;
                case SDLK_BACKSPACE: k = K::Bs; break;
                case SDLK_TAB: k = K::Tab; break;
                case SDLK_UP: k = K::Up; break;
                case SDLK_DOWN: k = K::Down; break;
                case SDLK_LEFT: k = K::Left; break;
                case SDLK_RIGHT: k = K::Right; break;
                case SDLK_INSERT: k = K::Ins; break;
                case SDLK_DELETE: k = K::Del; break;
                case SDLK_HOME: k = K::Home; break;
                case SDLK_END: k = K::Help; break;
                case SDLK_PAGEDOWN: k = K::RollUp; break;
                case SDLK_PAGEUP: k = K::RollDown; break;
                default: {
                    const SDL_Keycode s = e.key.keysym.sym;
                    if (s >= SDLK_F1 && s <= SDLK_F10) { k = static_cast<K>(static_cast<int>(K::F1) + (s - SDLK_F1)); break; }
                    if (s >= SDLK_F11 && s <= SDLK_F12) { k = static_cast<K>(static_cast<int>(K::Vf1) + (s - SDLK_F11)); break; }
                    if (ctrl && s >= SDLK_a && s <= SDLK_z) {
                        const uint8_t c = static_cast<uint8_t>((s - SDLK_a) + 1);
                        m.key_bytes(std::span(&c, 1));
                    }
                    return;
                }
            }
            m.key_press(k, shift, ctrl);
            break;
        }
        default: break;
    }
}

void WindowHost::Impl::present(Machine& m) {
    render_frame(m.state(), FrameSpan(frame.data(), kFramePixels));
    SDL_UpdateTexture(texture, nullptr, frame.data(), kScreenWidth * 4);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
}

void WindowHost::wait_until(Machine& m, uint64_t deadline_ns) {
    // Sleep in the event queue until the deadline or the next event.
    const uint64_t now = m.wall_ns();
    const int ms = deadline_ns > now ? static_cast<int>((deadline_ns - now + 999'999) / 1'000'000) : 0;
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, ms)) {
        impl_->handle(m, e);
        while (SDL_PollEvent(&e)) impl_->handle(m, e);
    }
}

void WindowHost::on_retrace(Machine& m) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) impl_->handle(m, e);
    impl_->present(m);
}

void WindowHost::on_sound(Machine&, SoundEvent, std::string_view, std::string_view) {}

}  // namespace pc98::host
