// The hosts' options come from the environment; an empty variable counts as unset.
#pragma once

#include <cstdlib>

namespace pc98::host {

inline const char* env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

}  // namespace pc98::host
