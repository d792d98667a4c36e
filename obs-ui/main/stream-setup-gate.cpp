#include "stream-setup-gate.hpp"

#include <optional>

struct StreamSetupGate::Attempt {
	bool asked[2] = {false, false};
	std::optional<bool> answers[2];
	std::function<void(bool)> done;
	bool superseded = false;

	void answer(int index, bool ok)
	{
		if (superseded || !asked[index] || answers[index] || !done)
			return;
		answers[index] = ok;
		for (int i = 0; i < 2; i++)
			if (asked[i] && !answers[i])
				return;
		auto finish = std::move(done);
		done = nullptr;
		finish((!asked[0] || *answers[0]) && (!asked[1] || *answers[1]));
	}
};

std::pair<StreamSetupGate::Answer, StreamSetupGate::Answer> StreamSetupGate::begin(bool horizontal, bool vertical,
										   std::function<void(bool)> done)
{
	if (current)
		current->superseded = true;
	current = std::make_shared<Attempt>();
	current->asked[0] = horizontal;
	current->asked[1] = vertical;
	current->done = std::move(done);
	std::shared_ptr<Attempt> attempt = current;
	return {[attempt](bool ok) { attempt->answer(0, ok); }, [attempt](bool ok) { attempt->answer(1, ok); }};
}
