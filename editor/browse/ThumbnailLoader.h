#pragma once
#include "editor/browse/ThumbnailCache.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// One picture to sample for an entry of the list (or the preview).
struct ThumbnailJob {
    int entry = 0;
    std::uint64_t generation = 0; // the fill it belongs to
    ThumbnailKey key;             // absolute path and sample size
    bool preview = false;         // for the preview area, not a row
};

struct ThumbnailResult {
    ThumbnailJob job;
    ThumbnailPicture picture;
};

// Samples pictures on a few worker threads, newest request first, so the
// rows just scrolled into view come before the ones scrolled past. Results
// wait until the UI thread takes them; `onReady` is called (on a worker)
// when the first result of a batch is waiting.
class ThumbnailLoader {
public:
    static constexpr int kWorkers = 4;

    explicit ThumbnailLoader(std::function<void()> onReady);
    ~ThumbnailLoader();
    ThumbnailLoader(const ThumbnailLoader&) = delete;
    ThumbnailLoader& operator=(const ThumbnailLoader&) = delete;

    void Request(ThumbnailJob job);
    // Forgets the requests no worker has started; results already made stay.
    void DropPending();
    std::vector<ThumbnailResult> TakeResults();
    // Blocks until no request is queued or being sampled.
    void WaitUntilIdle();
    // Files sampled since construction.
    int LoadCount() const { return loads_.load(); }

private:
    void Work();

    std::function<void()> onReady_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::vector<ThumbnailJob> pending_; // the back is taken first
    std::vector<ThumbnailResult> results_;
    int busy_ = 0;
    bool stopping_ = false;
    std::atomic<int> loads_{0};
    std::vector<std::thread> workers_; // started by the first request
};
