// Runs one piece of work on several threads and brings any failure back to
// the calling thread.
#pragma once

#include <exception>
#include <thread>
#include <vector>

// Runs work(worker) for worker = 0 .. threads - 1, worker 0 on the calling
// thread, the others on threads of their own. Once all have ended, rethrows
// on the calling thread the first exception that a worker raised, or that
// starting a thread raised (std::system_error); the workers still run then.
// work shares its own stop flag if the others should give up early.
template <class Work>
void run_on_threads(unsigned threads, const Work& work)
{
    if (threads == 0) threads = 1;
    std::vector<std::exception_ptr> failures(threads);
    std::vector<std::thread> started;
    std::exception_ptr start_failure;
    auto guarded = [&](unsigned worker) {
        try {
            work(worker);
        } catch (...) {
            failures[worker] = std::current_exception();
        }
    };
    try {
        started.reserve(threads - 1);
        for (unsigned w = 1; w < threads; ++w) started.emplace_back(guarded, w);
    } catch (...) {
        start_failure = std::current_exception();
    }
    guarded(0);
    for (std::thread& t : started) t.join();
    if (start_failure) std::rethrow_exception(start_failure);
    for (const std::exception_ptr& f : failures)
        if (f) std::rethrow_exception(f);
}
