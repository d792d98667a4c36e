#pragma once
// A main window in its frame after a whole start-up, the local back end the
// service settings point at, a signed-in user with the files a session
// leaves, and the relaunch going to a stand-in that records its arguments.

#include "startup-fixture.hpp"

#include "main/VTOBasic.h"
#include "main/VTOMainView.h"

#include <host-api/alert-sink.h>
#include <velto-backend/backend.h>

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

namespace exit_test {

// Answers the modal dialogs of one class as they open: the answer function
// gets each one and ends it (or not, to answer later).
class ModalAnswerer {
public:
	ModalAnswerer(const char *className, std::function<void(QDialog *)> answer);
	~ModalAnswerer();
	int seen() const { return count; }

private:
	QTimer timer;
	QByteArray name;
	std::function<void(QDialog *)> answer;
	QPointer<QDialog> current;
	int count = 0;
};

class ExitTest : public startup_test::StartupTest {
protected:
	void SetUp() override;
	void TearDown() override;

	// The window started and its frame on screen.
	void start();
	void showLaunchWizard();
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
	std::vector<vto::alerts::AlertRequest> alertsSeen;
	// Records every alert and answers it.
	void answerAlerts(int answer);
	// The back end offers 4.4.3 (newer than the build), mandatory or not.
	void offerUpdate(bool forced);
};

} // namespace exit_test
