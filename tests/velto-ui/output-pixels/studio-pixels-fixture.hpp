#pragma once
// The whole studio of a signed-in user, driven through its own controls,
// and what goes out of it read back in pixels: recordings made with the REC
// button, the stream nginx recorded, and the preview as the screen shows it.

#include "startup-fixture.hpp"

#include <harness/frames.h>
#include <harness/rtmp-server.h>

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QToolButton;
class VTOBasic;
class VTOMainView;

namespace output_pixels {

using vto::test::Expected;

template<typename T> T *visibleWindow()
{
	for (QWidget *widget : QApplication::topLevelWidgets())
		if (auto *found = qobject_cast<T *>(widget); found && found->isVisible())
			return found;
	return nullptr;
}
QWidget *visibleWindowNamed(const char *className);
// A click that may open a modal dialog: from the event loop, not inside the
// step that asks for it.
void clickLater(QAbstractButton *button);

// Steps run in turn from a timer, each until it says it is done, inside
// whatever loop runs (a modal dialog's too).
class Script : public QObject {
public:
	using Step = std::function<bool()>;
	explicit Script(std::vector<std::pair<std::string, Step>> steps);
	bool finished() const { return done >= steps.size(); }
	std::string current() const { return finished() ? "(all done)" : steps[done].first; }

private:
	void step();
	std::vector<std::pair<std::string, Step>> steps;
	size_t done = 0;
	bool busy = false;
	QTimer poll;
};

// Where a canvas of `canvas` shows in a display of `widget` fitted with the
// preview's edge of 10 pixels, and an area of the canvas mapped there.
QRectF fittedCanvas(const QSize &widget, const QSize &canvas, int edge);
QList<Expected> mapped(const QList<Expected> &areas, const QSize &canvas, const QRectF &shown);
// The areas shrunk by `margin` pixels on each side: what an encoder's
// smoothing at an edge and a scaler's leave exact.
QList<Expected> inset(const QList<Expected> &areas, int margin);

class StudioPixelsTest : public startup_test::StartupTest {
protected:
	void SetUp() override;
	void TearDown() override;

	// A signed-in user's studio on this profile text, up and shown; the
	// profile's recordings go to recordDir.
	void startStudio(const std::string &profile);
	VTOBasic *studio() const;
	VTOMainView *frame() const;

	QAbstractButton *sideBarButton(int featureId) const;
	QToolButton *dockButton(const char *dock, const char *button) const;
	QAbstractButton *recordButton() const;

	// Runs the steps within `bound`; false (and why) when one never ends.
	bool runScript(std::vector<std::pair<std::string, Script::Step>> steps, std::chrono::milliseconds bound);

	// Sources "+", the type, its name dialog and its properties, as a user
	// adds a source; false when a step never came.
	bool addSourceThroughDialogs(const QString &typeId, const QString &name,
				     const std::function<void(QWidget *properties)> &edit = {});

	// REC, `frames` frames of the recording, REC again; the new file, or
	// empty (and a failure) when it never came.
	QString recordWithButton(int frames);
	// The frames of a file from its first, held against the areas (in
	// pixels of a canvas of `canvas`, scaled to the frames); empty when
	// every one matches.
	std::string checkFile(const QString &path, const QSize &canvas, const QList<Expected> &areas, int expectFrames,
			      int tolerance = 16);

	// A live stream of the horizontal canvas to `rtmp` with this key.
	bool startStream(vto::test::RtmpServer &rtmp, const QString &key);
	void stopStream();
	// Frames the stream output has sent so far.
	int streamFramesSent() const;
	// The stream's frames [first, first + count) as nginx recorded them,
	// once it has them, held against the areas.
	std::string checkStream(const vto::test::RtmpServer &rtmp, const QString &key, int first, int count,
				const QSize &canvas, const QList<Expected> &areas, int tolerance = 16);

	// The part of a display the canvas shows, grabbed from the screen (the
	// frame on top), held against the areas (in canvas pixels) until it
	// matches or the bound passes.
	std::string checkDisplay(QWidget *display, const QSize &canvas, const QList<Expected> &areas,
				 std::chrono::milliseconds bound = std::chrono::seconds(5), int tolerance = 16);

	// `count` more frames of the engine's canvas.
	bool waitEngineFrames(uint64_t count);
	static int framesPerSecond();
	QSize canvasSize() const;

	QString recordDir;
	std::unique_ptr<QTimer> endPageCloser;
	QPointer<QWidget> lastEndPage;
	int endPagesClosed = 0;
	int alertsAnswered = 0;
	// The answer to an alert, by its text; Ok when it returns 0.
	std::function<int(const vto::alerts::AlertRequest &)> answerAlert;
};

} // namespace output_pixels
