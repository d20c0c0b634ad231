/*
 * Request queues jobs that worker threads take from the back; a worker samples without holding the
 * lock and then adds its result to a shared list for TakeResults. One mutex guards the queue, the
 * results, the busy count and the stop flag.
 */
#include "editor/browse/ThumbnailLoader.h"

ThumbnailLoader::ThumbnailLoader(std::function<void()> onReady) : onReady_(std::move(onReady)) {}

ThumbnailLoader::~ThumbnailLoader()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        pending_.clear();
    }
    wake_.notify_all();
    // A worker in the middle of a picture finishes it before it sees stopping_, so joining can
    // take as long as that load.
    for (std::thread& worker : workers_)
        worker.join();
}

void ThumbnailLoader::Request(ThumbnailJob job)
{
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(job));
        while (workers_.size() < static_cast<std::size_t>(kWorkers))
            workers_.emplace_back([this] { Work(); });
    }
    wake_.notify_one();
}

void ThumbnailLoader::DropPending()
{
    std::lock_guard lock(mutex_);
    pending_.clear();
    // With no worker busy, nobody else would wake WaitUntilIdle.
    if (busy_ == 0)
        idle_.notify_all();
}

std::vector<ThumbnailResult> ThumbnailLoader::TakeResults()
{
    std::lock_guard lock(mutex_);
    return std::exchange(results_, {});
}

void ThumbnailLoader::WaitUntilIdle()
{
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return pending_.empty() && busy_ == 0; });
}

void ThumbnailLoader::Work()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
        if (stopping_)
            return;
        ThumbnailJob job = std::move(pending_.back());
        pending_.pop_back();
        // Counted under the same lock as the pop, so WaitUntilIdle never sees an empty queue while
        // this job is in hand but uncounted.
        ++busy_;
        lock.unlock();
        ThumbnailPicture picture = SampleThumbnail(job.key.path.c_str(), job.key.size);
        ++loads_;
        lock.lock();
        --busy_;
        const bool first = results_.empty();
        results_.push_back({std::move(job), std::move(picture)});
        if (pending_.empty() && busy_ == 0)
            idle_.notify_all();
        if (first && onReady_) {
            // The callback runs unlocked so that it may call TakeResults, which locks the same
            // mutex.
            lock.unlock();
            onReady_();
            lock.lock();
        }
    }
}
