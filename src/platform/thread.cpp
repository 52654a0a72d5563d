/*
 * Lowers the calling thread's claim on the processor, then names it. Results are ignored, so a
 * refused setting leaves the thread running without it.
 */
#include "platform/thread.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace pc98::platform {

void make_background_thread(const char* name) {
    const sched_param batch{};
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &batch);
    // Linux keeps niceness per thread, so the thread id limits the change to the caller.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
    pthread_setname_np(pthread_self(), name);  // last: named, it is settled
}

}  // namespace pc98::platform
