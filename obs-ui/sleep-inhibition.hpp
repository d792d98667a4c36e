#pragma once
// Keeps the computer awake while at least one holder (an output, a
// projector) asks for it.

#include <functional>

class SleepInhibition {
public:
	// Switches the system's inhibition on or off; empty when there is no
	// inhibitor, which makes raising and lowering do nothing.
	using Switch = std::function<void(bool active)>;

	SleepInhibition() = default;
	explicit SleepInhibition(Switch setActive) : setActive(std::move(setActive)) {}

	void raise();
	// Never goes below zero.
	void lower();
	int holders() const { return count; }

private:
	Switch setActive;
	int count = 0;
};
