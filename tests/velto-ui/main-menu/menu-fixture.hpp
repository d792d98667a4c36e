#pragma once
// A main window in its frame after a whole start-up, its service settings
// pointing at the local back end and at test addresses, and every web page
// it opens recorded instead of reaching a browser.

#include "startup-fixture.hpp"

#include "main/VTOBasic.h"
#include "main/VTOMainView.h"

#include <velto-backend/backend.h>

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <utility>
#include <vector>

namespace menu_test {

// The settings' test addresses.
inline constexpr const char *k_site = "http://site.test";
inline constexpr const char *k_blog_kr = "https://blog.test/ko";
inline constexpr const char *k_blog_en = "https://blog.test/en";
inline constexpr const char *k_obs_help = "https://obs-help.test/help";

// Steps run one after another from a timer of the event loop, so that they
// go on inside the modal loops a step opens (menus, dialogs). A step returns
// false while what it waits for has not come.
class Script : public QObject {
public:
	using Step = std::function<bool()>;
	explicit Script(std::vector<std::pair<const char *, Step>> steps);
	bool done() const { return next >= steps.size(); }
	const char *current() const { return done() ? "(all done)" : steps[next].first; }

private:
	std::vector<std::pair<const char *, Step>> steps;
	size_t next = 0;
	bool busy = false;
	QTimer poll;
};

class MenuTest : public startup_test::StartupTest {
protected:
	void SetUp() override;
	void TearDown() override;

	// The window started and its frame on screen; extra settings lines go
	// into the service settings first.
	void start();
	// Runs the steps until the last is done; false (with the step named)
	// when the bound passes first.
	bool run(std::vector<std::pair<const char *, Script::Step>> steps, std::chrono::milliseconds bound);

	// A press or release of the left button on the frame's menu button,
	// through the frame's window as the window system gives it.
	void pressMenuButton();
	void releaseMenuButton();
	// Both, after the current event is handled: the click may open a modal menu.
	void clickMenuButtonLater();

	vto::backend::Backend backend;
	QPointer<VTOMainView> frame;
	QPointer<VTOBasic> studio;
	std::vector<QUrl> opened;
};

} // namespace menu_test
