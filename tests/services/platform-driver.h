#pragma once
// Takes a seeded channel through going live as a user would: asks the
// channel store to go live, answers each live-information dialog that opens
// while the platforms prepare (OK, Rehearsal or Cancel), and follows the
// platform core's live statuses from preparing (1) to ended (8) and back to
// idle. Works with any main window the test set up (the real one or a fake).

#include "fake-youtube.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class VTOLiveInfoBase;

namespace vto::services {

class PlatformTestDriver {
public:
	enum class Press { Ok, Rehearsal, Cancel, Nothing };
	using DialogHook = std::function<void(VTOLiveInfoBase *dialog)>;

	// Follows the platform core from now on; the store and the platform
	// core must exist (the test's set-up made them).
	PlatformTestDriver();
	~PlatformTestDriver();

	// A signed-in YouTube channel of the fake, its token stored now with
	// `expiresIn` seconds to live, selected for going live and active.
	// False when the store did not take it.
	bool seedYoutubeChannel(const QString &uuid, const YoutubeChannel &channel, const QString &nickName = "Tester",
				int expiresIn = 3420);

	// How the dialogs opening from now on are answered. The hook runs first,
	// once the dialog is shown; it may close the dialog or remove its channel
	// itself, and the press is then skipped.
	void answerDialogs(Press press, DialogHook hook = {});
	int dialogsShown() const;
	// The last dialog shown, null once it is gone.
	VTOLiveInfoBase *lastDialog() const;
	// The names of the buttons pressed, in order.
	std::vector<QString> pressed() const;

	// Asks to go live; true once every platform is live (4), false when the
	// live fell back to idle or the bound passed.
	bool goLive(std::chrono::milliseconds bound = std::chrono::seconds(30));
	// Asks to finish; true once idle again with the store ready.
	bool endLive(std::chrono::milliseconds bound = std::chrono::seconds(30));
	// The statuses entered since the last take, in order.
	std::vector<int> takeStatuses();

private:
	struct Impl;
	std::unique_ptr<Impl> d;
};

} // namespace vto::services
