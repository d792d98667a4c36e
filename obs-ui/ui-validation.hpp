#pragma once
// Checks asked before an output starts: an empty scene, and a stream service
// that lacks the server or the key it needs.

#include <obs.h>

class QWidget;

enum class StreamSettingsAction {
	OpenSettings = 0,
	Cancel = 1,
	ContinueStream = 2,
};

class UIValidation {
public:
	// True at once when the current scene has sources, when the question was
	// answered before in this process, or when the parent is hidden;
	// otherwise whether the user answers Yes.
	static bool NoSourcesConfirmation(QWidget *parent);

	// ContinueStream when the service has what it needs to connect; otherwise
	// what the user chose in the missing-settings question.
	static StreamSettingsAction StreamSettingsConfirmation(QWidget *parent, obs_service_t *service);

	// Lets the next NoSourcesConfirmation ask again (tests start each case
	// from a fresh process state this way).
	static void ForgetNoSourcesAnswer();
};
