#pragma once
// Gathers the set-up answers of the stream outputs of one start attempt.

#include <functional>
#include <memory>
#include <utility>

class StreamSetupGate {
public:
	using Answer = std::function<void(bool)>;

	// A new attempt that asks the horizontal and/or the vertical output.
	// `done` runs once, when every output asked has answered, with true only
	// when all of them can start. The answers of an earlier attempt that
	// come in afterwards count for nothing. Used on the UI thread.
	std::pair<Answer, Answer> begin(bool horizontal, bool vertical, std::function<void(bool)> done);

private:
	struct Attempt;
	std::shared_ptr<Attempt> current;
};
