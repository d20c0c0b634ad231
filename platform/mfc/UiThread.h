#pragma once
#include <functional>

// Queues `task` to run on the UI thread after the events queued before it;
// callable from any thread. Tasks still queued when the application ends
// are dropped.
void PostToUiThread(std::function<void()> task);
