#pragma once
// A main window in its frame after a whole start-up, the local back end the
// service settings point at, a signed-in user with the files a session
// leaves, and the relaunch going to a stand-in that records its arguments.

#include "startup-fixture.hpp"

#include "VTOBasic.h"
#include "VTOMainView.h"

#include <velto-backend/backend.h>

#include <QPointer>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace exit_test {

class ExitTest : public startup_test::StartupTest {
protected:
	void SetUp() override;
	void TearDown() override;

	// The window started and its frame on screen.
	void start();
	// A signed-in user (own login or adopted from the camera app) with a
	// stored cache, the files of the session and one channel.
	void signIn(bool own = true);
	bool frameGone(std::chrono::milliseconds bound);
	// Ends the application object, as the process end does; the relaunch is
	// arranged for that moment.
	void endApplication();
	// What the stand-in was started with ("started" first), once it ran.
	std::optional<QStringList> relaunchedWith(std::chrono::milliseconds bound);
	// The per-user configuration folder's file.
	static QString userFile(const QString &relative);

	vto::backend::Backend backend;
	QPointer<VTOMainView> frame;
	QPointer<VTOBasic> studio;
	QString argvRecord;
	QString launchedProgram;
};

} // namespace exit_test
