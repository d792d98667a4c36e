#pragma once
// One hold of the engine's (recursive) graphics lock over a batch of tile
// displays made or destroyed. Each one alone waits for the graphics thread,
// whose frame presents every tile display there is: a batch of N one by one
// costs N frames of up to N displays.

#include <obs.h>

class VTOGraphicsHold {
public:
	explicit VTOGraphicsHold(bool wanted) : held(wanted && obs_initialized() && obs_get_video())
	{
		if (held)
			obs_enter_graphics();
	}
	~VTOGraphicsHold()
	{
		if (held)
			obs_leave_graphics();
	}
	VTOGraphicsHold(const VTOGraphicsHold &) = delete;
	VTOGraphicsHold &operator=(const VTOGraphicsHold &) = delete;

private:
	const bool held;
};
