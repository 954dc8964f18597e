// Runs one piece of work on several threads and brings any failure back to
// the calling thread.
#pragma once

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

#if defined(__linux__)
#  include <sched.h>
#endif

// The CPUs this process may run on: its affinity mask where the system keeps
// one (taskset, a container's set of CPUs), else every hardware thread. More
// threads than that only take turns, and the last tile waits for its turn.
inline unsigned usable_cpus()
{
#if defined(__linux__)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<unsigned>(CPU_COUNT(&set));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

// Starts a std::thread; run_on_threads takes another starter only in tests,
// to make a start fail.
struct StartThread {
    template <class Body>
    std::thread operator()(const Body& body, unsigned worker) const
    {
        return std::thread(body, worker);
    }
};

// Runs work(worker) for worker = 0 .. threads - 1, worker 0 on the calling
// thread, the others on threads of their own. A thread that cannot be
// started (std::system_error, no memory for its stack) is not an error: the
// work runs on those that did start, the calling thread at least, so work
// must take its pieces from a shared counter, never by its worker number
// alone. Once all have ended, rethrows on the calling thread the first
// exception that a worker raised; work shares its own stop flag if the
// others should give up early.
template <class Work, class Start = StartThread>
void run_on_threads(unsigned threads, const Work& work, const Start& start = Start())
{
    if (threads == 0) threads = 1;
    std::vector<std::exception_ptr> failures(threads);
    std::vector<std::thread> started;
    auto guarded = [&](unsigned worker) {
        try {
            work(worker);
        } catch (...) {
            failures[worker] = std::current_exception();
        }
    };
    try {
        started.reserve(threads - 1);
        for (unsigned w = 1; w < threads; ++w) started.push_back(start(guarded, w));
    } catch (...) {
        // The threads started so far share the work with this one.
    }
    guarded(0);
    for (std::thread& t : started) t.join();
    for (const std::exception_ptr& f : failures)
        if (f) std::rethrow_exception(f);
}
