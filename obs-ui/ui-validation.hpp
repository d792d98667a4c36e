#pragma once
// Questions asked before an output starts: no source shows any picture, and
// a stream service lacks the server or the key it needs.

#include <obs.hpp>

class QWidget;

enum class StreamSettingsChoice {
	ShowSettings = 0,
	CancelStart = 1,
	Proceed = 2,
};

// Sources of every scene that produce video.
int count_video_sources();

class UIValidation {
public:
	// True at once when some source has video or the parent is hidden (or
	// null); otherwise whether the user answers Yes. Asked every time.
	static bool NoSourcesConfirmation(QWidget *parent);

	// Proceed when the service can try to connect; otherwise what the user
	// chose in the missing-settings box (closing it otherwise proceeds).
	static StreamSettingsChoice CheckStreamSettings(QWidget *parent, OBSService service);
};
