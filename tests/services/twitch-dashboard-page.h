#pragma once
// A stand-in for Twitch's stream-information editor ("/popout/u/<user>/
// stream-manager/edit-stream-info") on 127.0.0.1, with the parts the
// studio's page script works on: the button row ".edit-stream-info-buttons"
// (its first button purple while ready, grey while saving), the snack-bar
// list ".snackbar-list__items" that a save adds a ".tw-snackbar" to (green
// for a success, red for a failure) and the title's error text
// "#edit-broadcast-title-formgroup-error". Each user name gets its own
// behaviour.

#include <QString>

#include <memory>

namespace vto::services {

class TwitchDashboardPage {
public:
	enum class Behaviour {
		Saves,         // a save adds one green snack-bar
		SavesTwice,    // a save adds two green snack-bars, one after the other
		SaveFails,     // a save adds a red snack-bar
		InputError,    // a save shows the title's error text instead
		NeverShowsRow, // the button row never comes
	};

	TwitchDashboardPage();
	~TwitchDashboardPage();

	bool start();
	void stop();
	QString baseUrl() const; // the dashboard host: "http://127.0.0.1:<port>"
	// Serves the editor page of that user.
	void addUser(const QString &userName, Behaviour behaviour);
	// The editor's address for a user.
	QString pageUrl(const QString &userName) const;
	// How often that user's page was fetched.
	int loads(const QString &userName) const;

private:
	struct Impl;
	std::unique_ptr<Impl> d;
};

} // namespace vto::services
