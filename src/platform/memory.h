// Memory straight from the operating system: a mapping a child process can share, and pages
// that go back to the system as soon as they are freed.
#pragma once

#include <cstddef>

namespace pc98::platform {

// A shared mapping and the descriptor through which another process maps it too.
struct SharedMapping {
    void* address = nullptr;
    int fd = -1;
};

// A new zero-filled shared mapping of `bytes` for the machine's memory; its descriptor is closed
// on exec unless inherited. Throws std::runtime_error naming the system's reason when refused.
SharedMapping create_shared_mapping(const char* name, size_t bytes);
// Whether `fd` is a shared mapping of exactly `bytes` (a shorter file would map, and the first
// read past its end would be a SIGBUS).
bool is_shared_mapping_of(int fd, size_t bytes);
// Maps `bytes` of the shared mapping behind `fd` (one inherited from the parent); null when
// that fails.
void* map_shared(int fd, size_t bytes);
void unmap(void* address, size_t bytes);
void close_descriptor(int fd);
// Whether `fd` stays open across the exec of a child program.
void set_inherited(int fd, bool inherited);

// `bytes` (at least 1) of private zero pages that take memory only once written; null when the
// system refuses them.
void* map_pages(size_t bytes);

}  // namespace pc98::platform
