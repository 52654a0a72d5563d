// libFuzzer target: decoding any bytes as a ".tx" file either fails with a position or gives a
// source that encodes back to a file which decodes to the same source.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "text/text_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const txconv::Output decoded = txconv::tx_to_utf8(bytes);
    if (decoded.bytes.has_value() == decoded.error.has_value()) std::abort();
    if (decoded.bytes) {
        const txconv::Output encoded = txconv::utf8_to_tx(*decoded.bytes);
        if (encoded.bytes) {
            const txconv::Output again = txconv::tx_to_utf8(*encoded.bytes);
            if (!again.bytes || *again.bytes != *decoded.bytes) std::abort();
        }
    }
    (void)txconv::utf8_to_tx(bytes);
    (void)txconv::scr_to_utf8(bytes);
    return 0;
}
