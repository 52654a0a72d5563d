#include "text/cp932.h"

#include <iconv.h>

#include <cerrno>
#include <memory>

namespace txconv {

namespace {

struct IconvCloser {
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};

Conversion convert(const char* to, const char* from, std::string_view in) {
    Conversion out;
    const iconv_t raw = iconv_open(to, from);
    if (raw == reinterpret_cast<iconv_t>(-1)) return out;
    const std::unique_ptr<void, IconvCloser> cd(raw);

    std::string buffer(in.size() * 4 + 16, '\0');
    char* src = const_cast<char*>(in.data());  // iconv's interface is not const-correct
    size_t src_left = in.size();
    char* dst = buffer.data();
    size_t dst_left = buffer.size();
    while (src_left > 0) {
        if (iconv(raw, &src, &src_left, &dst, &dst_left) == static_cast<size_t>(-1)) {
            if (errno == E2BIG) {
                const size_t used = static_cast<size_t>(dst - buffer.data());
                buffer.resize(buffer.size() * 2);
                dst = buffer.data() + used;
                dst_left = buffer.size() - used;
                continue;
            }
            out.bad_offset = static_cast<size_t>(src - in.data());
            return out;
        }
    }
    buffer.resize(static_cast<size_t>(dst - buffer.data()));
    out.ok = true;
    out.text = std::move(buffer);
    return out;
}

}  // namespace

Conversion utf8_to_cp932(std::string_view utf8) { return convert("CP932", "UTF-8", utf8); }
Conversion cp932_to_utf8(std::string_view cp932) { return convert("UTF-8", "CP932", cp932); }

}  // namespace txconv
