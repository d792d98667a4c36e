#pragma once
// Plug-in callbacks keyed by (function, private data), called newest first,
// as plug-ins written for the front-end API expect. A dispatch runs over a
// copy taken when it begins, so callbacks may add or remove others (or
// themselves) meanwhile: one removed is not called any more, one added
// waits for the next dispatch, and none is called twice.

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace vto::hostapi {

template<typename Callback> class CallbackList {
public:
	// The same pair twice would fire twice per event and need two removals.
	void add(Callback callback, void *data)
	{
		if (!callback)
			return;
		std::lock_guard lock(mutex_);
		if (find(callback, data) != entries_.end())
			return;
		entries_.push_back(std::make_shared<Entry>(callback, data));
	}

	void remove(Callback callback, void *data)
	{
		std::lock_guard lock(mutex_);
		auto it = find(callback, data);
		if (it == entries_.end())
			return;
		(*it)->removed = true;
		entries_.erase(it);
	}

	template<typename... Args> void dispatch(Args... args)
	{
		std::vector<std::shared_ptr<Entry>> snapshot;
		{
			std::lock_guard lock(mutex_);
			snapshot = entries_;
		}
		for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
			const Entry &entry = **it;
			if (!entry.removed)
				entry.callback(args..., entry.data);
		}
	}

private:
	struct Entry {
		Entry(Callback cb, void *d) : callback(cb), data(d) {}
		Callback callback;
		void *data;
		std::atomic<bool> removed = false;
	};

	typename std::vector<std::shared_ptr<Entry>>::iterator find(Callback callback, void *data)
	{
		return std::find_if(entries_.begin(), entries_.end(), [&](const auto &entry) {
			return entry->callback == callback && entry->data == data;
		});
	}

	std::mutex mutex_;
	std::vector<std::shared_ptr<Entry>> entries_;
};

} // namespace vto::hostapi
