#pragma once
// Where a canvas is drawn in a display, written on the UI thread and read by
// the graphics thread. The three values go together: a corner of one layout
// with the scale of another draws the picture out of place.

#include <mutex>

class ViewSnapshot {
public:
	struct View {
		int x = 0;
		int y = 0;
		float scale = 0.0f;
	};

	void store(const View &view)
	{
		std::lock_guard lock(mutex);
		current = view;
	}
	View load() const
	{
		std::lock_guard lock(mutex);
		return current;
	}

private:
	mutable std::mutex mutex;
	View current;
};
