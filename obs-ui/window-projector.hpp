#pragma once
// Projector windows. None can be opened yet; what the scene list asks of
// them is kept here so that the calls are in place when they come.

class OBSProjector {
public:
	// Multiviews show the scenes in list order, so a reorder redraws them.
	static void RefreshMultiviews();
	// Every open multiview redrawn, under the graphics lock.
	static void UpdateMultiviewProjectors();
};
