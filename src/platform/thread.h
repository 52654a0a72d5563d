// A thread's standing with the operating system's scheduler.
#pragma once

namespace pc98::platform {

// Makes the calling thread a named background worker that yields to the program's own thread
// and the audio device's on a busy machine.
void make_background_thread(const char* name);

}  // namespace pc98::platform
