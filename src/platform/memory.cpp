/*
 * Obtains and releases memory through Linux calls. A memfd gives shared memory a descriptor, so a
 * child that inherits it can map the same pages; private pages have none. Creation goes from
 * descriptor to size to mapping, and a failure at one of these steps closes the descriptor and
 * throws, while the mapping helpers answer null.
 */
#include "platform/memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace pc98::platform {

namespace {

[[noreturn]] void fail_with_errno(const std::string& what, int fd) {
    // Saved first, since close may overwrite errno before the message is built.
    const int error = errno;
    if (fd >= 0) close(fd);
    throw std::runtime_error(what + ": " + std::strerror(error));
}

}  // namespace

SharedMapping create_shared_mapping(const char* name, size_t bytes) {
    const int fd = memfd_create(name, MFD_CLOEXEC);
    if (fd < 0) fail_with_errno("cannot create the machine's memory", fd);
    // A new memfd has length 0, so it must be sized before its pages can be touched.
    if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) fail_with_errno("cannot size the machine's memory", fd);
    void* p = map_shared(fd, bytes);
    if (p == nullptr) fail_with_errno("cannot map the machine's memory", fd);
    return {p, fd};
}

bool is_shared_mapping_of(int fd, size_t bytes) {
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == static_cast<off_t>(bytes);
}

void* map_shared(int fd, size_t bytes) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    // mmap reports failure as MAP_FAILED, which is not null, so it is translated for callers that
    // test for null.
    return p == MAP_FAILED ? nullptr : p;
}

void unmap(void* address, size_t bytes) {
    if (address != nullptr) munmap(address, bytes);
}

void close_descriptor(int fd) {
    if (fd >= 0) close(fd);
}

void set_inherited(int fd, bool inherited) { fcntl(fd, F_SETFD, inherited ? 0 : FD_CLOEXEC); }

void* map_pages(size_t bytes) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

}  // namespace pc98::platform
