#pragma once
// The messages the main window logs under "main/main-frame" while a capture
// exists: the requests it can only record so far show up there.

#include <libjournal/journal.h>

#include <mutex>
#include <string>
#include <vector>

namespace vto::test {

class FrameLogCapture {
public:
	FrameLogCapture() { vto_set_log_handler(&FrameLogCapture::handle, this); }
	~FrameLogCapture() { vto_reset_log_handler(); }
	FrameLogCapture(const FrameLogCapture &) = delete;
	FrameLogCapture &operator=(const FrameLogCapture &) = delete;

	// A message that begins with the text was logged.
	bool has(const std::string &prefix) const
	{
		std::lock_guard lock(mutex);
		for (const std::string &m : messages)
			if (m.rfind(prefix, 0) == 0)
				return true;
		return false;
	}
	void clear()
	{
		std::lock_guard lock(mutex);
		messages.clear();
	}

private:
	static bool handle(bool, vto_log_level_t, const char *module, const vto_datetime_t &, unsigned, const char *,
			   int, const char *message, void *param)
	{
		auto *self = static_cast<FrameLogCapture *>(param);
		if (module && std::string(module) == "main/main-frame") {
			std::lock_guard lock(self->mutex);
			self->messages.emplace_back(message ? message : "");
		}
		return true;
	}

	mutable std::mutex mutex;
	std::vector<std::string> messages;
};

} // namespace vto::test
