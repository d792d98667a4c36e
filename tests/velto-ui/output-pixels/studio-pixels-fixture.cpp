/*
 * Drives a real studio window as a user would and compares the pixels that come out with expected
 * coloured areas. A test starts the studio, adds sources through the dialogs, records or streams,
 * then checks the file, the stream or the screen. Expected areas are given in canvas pixels and
 * scaled to the decoded frame or the widget before they are compared. Timers on the UI thread
 * answer dialogs and end pages while the test waits, and the check methods return an empty string
 * for a match or the reason for a mismatch.
 */
#include "studio-pixels-fixture.hpp"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/velto/VTOPlatformVelto.h"
#include "main/VTOAddSourceItem.h"
#include "main/VTOAddSourceView.h"
#include "main/VTOBasic.h"
#include "main/VTOMainView.h"
#include "main/VTOOutputHandler.h"
#include "window-basic-main-outputs.hpp"

#include <harness/engine.h>
#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <host-api/window-config.h>

#include <obs.hpp>

#include <QDialogButtonBox>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cstdio>

using namespace std::chrono_literals;

namespace output_pixels {

// The class is matched by its name at run time, so a dialog can be found without its header;
// subclasses match too. Hidden windows are passed over, which lets callers poll until one shows.
QWidget *visibleWindowNamed(const char *className)
{
	for (QWidget *widget : QApplication::topLevelWidgets())
		if (widget->inherits(className) && widget->isVisible())
			return widget;
	return nullptr;
}

// The click is left to the event loop because it may open a modal dialog, whose own loop would
// hold the caller until it closed. With the button as context, the click is dropped if the button
// is destroyed first.
void clickLater(QAbstractButton *button)
{
	QPointer<QAbstractButton> guarded(button);
	QTimer::singleShot(0, button, [guarded] {
		if (guarded)
			QTest::mouseClick(guarded, Qt::LeftButton);
	});
}

Script::Script(std::vector<std::pair<std::string, Step>> steps_) : steps(std::move(steps_))
{
	connect(&poll, &QTimer::timeout, this, [this] { step(); });
	poll.start(50);
}

// One step is tried at each tick. A step that returns false is tried again 50 ms later, so it must
// return false before it has clicked anything; true moves on to the next step.
void Script::step()
{
	// A step can run an event loop of its own, in which this timer fires again. Without the flag
	// the same step would be entered a second time.
	if (busy || finished())
		return;
	busy = true;
	if (steps[done].second())
		++done;
	busy = false;
}

// Where a canvas lands when it is scaled to fit and centred inside a widget with a border. A
// 660x400 widget, a 320x180 canvas and an edge of 10 leave 640x380; the scale is min(2, 2.11) = 2,
// so the result is 640x360 at (10, 20).
QRectF fittedCanvas(const QSize &widget, const QSize &canvas, int edge)
{
	const double areaCx = widget.width() - 2.0 * edge;
	const double areaCy = widget.height() - 2.0 * edge;
	if (areaCx <= 0 || areaCy <= 0 || canvas.isEmpty())
		return {};
	const double scale = std::min(areaCx / canvas.width(), areaCy / canvas.height());
	const double cx = canvas.width() * scale;
	const double cy = canvas.height() * scale;
	return {edge + (areaCx - cx) / 2.0, edge + (areaCy - cy) / 2.0, cx, cy};
}

QList<Expected> mapped(const QList<Expected> &areas, const QSize &canvas, const QRectF &shown)
{
	QList<Expected> out;
	const double sx = shown.width() / canvas.width();
	const double sy = shown.height() / canvas.height();
	for (const Expected &area : areas) {
		// Areas scale with the picture and shift by its origin. Shown at half size from (0, 0), an
		// area with x 8 and width 1904 becomes x 4 and width 952. toAlignedRect then rounds
		// outwards, so a partly covered edge pixel is included.
		const QRectF r(shown.x() + area.area.x() * sx, shown.y() + area.area.y() * sy, area.area.width() * sx,
			       area.area.height() * sy);
		out.append({r.toAlignedRect(), area.colour});
	}
	return out;
}

// Shrinks each area by the margin on all four sides: 320x180 with a margin of 16 becomes 288x148.
// The margin is in the areas' own pixels, so apply it before they are mapped.
QList<Expected> inset(const QList<Expected> &areas, int margin)
{
	QList<Expected> out;
	for (const Expected &area : areas)
		out.append({area.area.adjusted(margin, margin, -margin, -margin), area.colour});
	return out;
}

void StudioPixelsTest::SetUp()
{
	StartupTest::SetUp();
	// Alerts are answered here, so none holds up a test. Each is kept for failure messages, and an
	// answer of 0, or no answerAlert at all, counts as OK.
	vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
		alerts.push_back(request);
		++alertsAnswered;
		const int answer = answerAlert ? answerAlert(request) : 0;
		return answer ? answer : int(QDialogButtonBox::Ok);
	});
	recordDir = vto::test::makeTempDir("recordings");
	// The page a stopped recording opens waits for its OK, as the user gives it.
	endPageCloser = std::make_unique<QTimer>();
	QObject::connect(endPageCloser.get(), &QTimer::timeout, [this] {
		QWidget *page = visibleWindowNamed("VTOLiveEndDialog");
		auto *ok = page ? page->findChild<QPushButton *>(QStringLiteral("okButton")) : nullptr;
		// The timer ticks every 50 ms and may find the same page still open; remembering it keeps
		// the page from being clicked and counted twice.
		if (!ok || page == lastEndPage)
			return;
		lastEndPage = page;
		++endPagesClosed;
		QTest::mouseClick(ok, Qt::LeftButton);
	});
	endPageCloser->start(50);
}

void StudioPixelsTest::TearDown()
{
	// Outputs are brought to rest before the base class tears the studio down. The page closer
	// runs until then, since an output that ends during this wait may still open its page.
	if (VTOBasic *window = studio()) {
		if (window->StreamingActive())
			window->StopStreaming(true);
		if (window->OutputHandler())
			vto::test::waitUntil([window] { return !window->OutputHandler()->Active(); }, 20s);
	}
	endPageCloser.reset();
	// The platform object is a single shared instance, so the live number set by startStream would
	// otherwise carry over into the next test.
	VTOPlatformVelto::instance()->setLiveSeq(false, 0);
	StartupTest::TearDown();
}

// Returns once the window is loaded, visible and past its first show. Its ASSERTs only leave this
// method, so callers must check HasFatalFailure before they use studio().
void StudioPixelsTest::startStudio(const std::string &profile)
{
	ASSERT_TRUE(vto::test::storeReturningUser());
	startWindow(profile.c_str());
	if (HasFatalFailure())
		return;
	ASSERT_TRUE(vto::test::waitUntil(
		[this] {
			VTOBasic *window = studio();
			return window && frame() && frame()->isVisible() && window->isLoaded() &&
			       !window->isFirstShowPending();
		},
		30s))
		<< "the studio never came up";
}

VTOBasic *StudioPixelsTest::studio() const
{
	// Null when there is no window or it is of another class, which the polling callers treat as
	// not ready yet.
	return qobject_cast<VTOBasic *>(window());
}

VTOMainView *StudioPixelsTest::frame() const
{
	return app ? qobject_cast<VTOMainView *>(app->GetMainFrame()) : nullptr;
}

QAbstractButton *StudioPixelsTest::sideBarButton(int featureId) const
{
	VTOMainView *main = frame();
	return main ? main->findChild<QAbstractButton *>(vto_feature_id_key(featureId)) : nullptr;
}

QToolButton *StudioPixelsTest::dockButton(const char *dock, const char *button) const
{
	auto *widget = studio() ? studio()->findChild<QDockWidget *>(dock) : nullptr;
	auto *found = widget ? widget->findChild<QToolButton *>(button) : nullptr;
	// A button that exists but is hidden counts as missing, so a script step waits for it to show.
	return found && found->isVisible() ? found : nullptr;
}

QAbstractButton *StudioPixelsTest::recordButton() const
{
	VTOMainView *main = frame();
	return main ? main->findChild<QPushButton *>(QStringLiteral("Record")) : nullptr;
}

bool StudioPixelsTest::runScript(std::vector<std::pair<std::string, Script::Step>> steps,
				 std::chrono::milliseconds bound)
{
	// The script advances on its timer while waitUntil waits. It is local, so no step can fire
	// after this method returns.
	Script script(std::move(steps));
	if (vto::test::waitUntil([&] { return script.finished(); }, bound))
		return true;
	std::string shown;
	for (QWidget *widget : QApplication::topLevelWidgets())
		if (widget->isVisible())
			shown += std::string(" ") + widget->metaObject()->className();
	ADD_FAILURE() << "stuck at: " << script.current() << "; shown:" << shown;
	// A modal dialog left open would hold every later wait in its loop.
	if (QWidget *modal = QApplication::activeModalWidget())
		if (auto *dialog = qobject_cast<QDialog *>(modal))
			dialog->reject();
	return false;
}

// Each step waits for the dialog that the step before it opened. A missing type is only noted in
// typeFound; the later steps then pass straight through, so the test fails at once with a clear
// message and not after the 30 second bound.
bool StudioPixelsTest::addSourceThroughDialogs(const QString &typeId, const QString &name,
					       const std::function<void(QWidget *)> &edit)
{
	bool typeFound = true;
	const bool ran = runScript(
		{
			{"the sources dock's add button",
			 [this] {
				 QToolButton *add = dockButton("sourcesDock", "addSourceBtn");
				 if (!add)
					 return false;
				 clickLater(add);
				 return true;
			 }},
			{"the type in the add-source dialog",
			 [&] {
				 auto *view = visibleWindow<VTOAddSourceView>();
				 if (!view)
					 return false;
				 for (VTOAddSourceItem *item : view->findChildren<VTOAddSourceItem *>()) {
					 // A prefix is enough, so "color_source" also finds an id such as
					 // "color_source_v3". The first match is taken.
					 if (!item->id().startsWith(typeId))
						 continue;
					 QTest::mouseClick(item, Qt::LeftButton);
					 clickLater(view->findChild<QPushButton *>(QStringLiteral("buttonOK")));
					 return true;
				 }
				 typeFound = false;
				 view->reject();
				 return true;
			 }},
			{"the new source's name",
			 [&] {
				 if (!typeFound)
					 return true;
				 QWidget *dialog = visibleWindowNamed("OBSBasicSourceSelect");
				 if (!dialog)
					 return false;
				 // An empty name leaves the one the dialog already holds.
				 if (!name.isEmpty())
					 dialog->findChild<QLineEdit *>(QStringLiteral("sourceName"))->setText(name);
				 clickLater(dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))
						    ->button(QDialogButtonBox::Ok));
				 return true;
			 }},
			{"its properties",
			 [&] {
				 if (!typeFound)
					 return true;
				 QWidget *properties = visibleWindowNamed("OBSBasicProperties");
				 if (!properties)
					 return false;
				 // The caller's changes go in before OK is clicked. This step returns true right
				 // after, so they are made once.
				 if (edit)
					 edit(properties);
				 clickLater(properties->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))
						    ->button(QDialogButtonBox::Ok));
				 return true;
			 }},
			{"the properties closed", [] { return !visibleWindowNamed("OBSBasicProperties"); }},
		},
		30s);
	EXPECT_TRUE(typeFound) << "the add-source dialog offers no " << typeId.toStdString();
	return ran && typeFound;
}

namespace {

QSet<QString> filesIn(const QString &dir)
{
	QSet<QString> files;
	for (const QFileInfo &info : QDir(dir).entryInfoList(QDir::Files))
		files.insert(info.absoluteFilePath());
	return files;
}

} // namespace

// Makes one recording with the REC button and returns the path of its file, or an empty string.
// The file is found by comparing the folder before and after, so nothing else may write there
// meanwhile.
QString StudioPixelsTest::recordWithButton(int frames)
{
	VTOBasic *window = studio();
	QAbstractButton *rec = recordButton();
	if (!window || !rec) {
		ADD_FAILURE() << "no REC button";
		return {};
	}
	const QSet<QString> before = filesIn(recordDir);
	if (!vto::test::waitUntil([rec] { return rec->isEnabled() && rec->isVisible(); }, 10s)) {
		ADD_FAILURE() << "the REC button stays disabled";
		return {};
	}
	// Only alerts raised after this click are quoted if the recording fails to start.
	const size_t alertsBefore = alerts.size();
	QTest::mouseClick(rec, Qt::LeftButton);
	if (!vto::test::waitUntil([window] { return window->RecordingActive(); }, 20s)) {
		std::string said;
		for (size_t i = alertsBefore; i < alerts.size(); ++i)
			said += " \"" + alerts[i].message.toStdString() + "\"";
		ADD_FAILURE() << "the recording never started; alerts:" << said;
		return {};
	}
	obs_output_t *output = window->OutputHandler()->horizontalHandler()->fileOutput;
	const bool enough =
		vto::test::waitUntil([output, frames] { return obs_output_get_total_frames(output) >= frames; }, 30s);
	// A shortfall is reported without returning, so the recording is still stopped below.
	EXPECT_TRUE(enough) << "the recording took " << obs_output_get_total_frames(output) << " frames";
	// As the user waits for STOP: on a busy machine the button's state follows
	// the recording's a moment later, and a click before it is ignored.
	EXPECT_TRUE(vto::test::waitUntil([rec] { return rec->isEnabled() && rec->isChecked(); }, 10s))
		<< "the REC button never turned into STOP";
	// What a stop shows, the end page (or while live a toast), comes a moment
	// after it; shown during a later step, it closed the menu that step had
	// opened, as Qt closes an open menu when another window shows.
	QObject shownContext;
	bool endShown = false;
	// Connected before the click so that an early signal is not missed. Only a signal for a
	// recording's end counts, and once seen it stays seen. The lambda writes to a local, so
	// shownContext ends the connection when this method returns.
	QObject::connect(VTOPlatformApi::instance(), &VTOPlatformApi::liveEndPageShowComplected, &shownContext,
			 [&endShown](bool recordEnd) { endShown = endShown || recordEnd; });
	QTest::mouseClick(rec, Qt::LeftButton);
	if (!vto::test::waitUntil([window] { return !window->RecordingActive(); }, 30s)) {
		ADD_FAILURE() << "the recording never stopped";
		return {};
	}
	EXPECT_TRUE(vto::test::waitUntil([&endShown] { return endShown; }, 15s))
		<< "the stopped recording's end page or toast never came";
	QString made;
	vto::test::waitUntil(
		[&] {
			// Exactly one new file is accepted, and the wait goes on until it has content. A file
			// that stays empty is still returned after 10 seconds, for the caller's check to fail
			// on.
			const QSet<QString> now = filesIn(recordDir) - before;
			if (now.size() != 1)
				return false;
			made = *now.begin();
			return QFileInfo(made).size() > 0;
		},
		10s);
	EXPECT_FALSE(made.isEmpty()) << "no new file in " << recordDir.toStdString();
	return made;
}

namespace {

// The areas of a canvas of `canvas` pixels in frames scaled to `frames`.
std::string firstMismatchScaled(const QList<QImage> &frames, const QSize &canvas, const QList<Expected> &areas,
				int tolerance)
{
	if (frames.isEmpty())
		return "no frames";
	// The first frame's size sets the scale for them all, so a recording scaled down from the
	// canvas can be checked with the same areas.
	const QSize size = frames.front().size();
	return vto::test::firstMismatch(frames, mapped(areas, canvas, QRectF(QPointF(0, 0), QSizeF(size))), tolerance);
}

} // namespace

std::string StudioPixelsTest::checkFile(const QString &path, const QSize &canvas, const QList<Expected> &areas,
					int expectFrames, int tolerance)
{
	if (path.isEmpty())
		return "no file";
	const QList<QImage> frames = vto::test::decodeFrames(path);
	// More frames than expected are fine, and all of them are compared.
	if (frames.size() < expectFrames)
		return QStringLiteral("%1 frames, fewer than %2").arg(frames.size()).arg(expectFrames).toStdString();
	return firstMismatchScaled(frames, canvas, areas, tolerance);
}

// True only once a frame has been counted on the output, as an active stream may not have sent any
// yet. The studio must be up before this is called.
bool StudioPixelsTest::startStream(vto::test::RtmpServer &rtmp, const QString &key)
{
	VTOBasic *window = studio();
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_string(settings, "server", rtmp.url().toUtf8().constData());
	obs_data_set_string(settings, "key", key.toUtf8().constData());
	OBSServiceAutoRelease service = obs_service_create("rtmp_custom", "pixels stream", settings, nullptr);
	window->SetService(service);
	// A live of the horizontal canvas, as a channel's start hands it: in
	// dual output each canvas streams only with one.
	VTOPlatformVelto::instance()->setLiveSeq(false, 1);
	window->StartStreaming();
	if (!vto::test::waitUntil([window] { return window->StreamingActive(); }, 20s))
		return false;
	obs_output_t *output = window->OutputHandler()->horizontalHandler()->streamOutput;
	return vto::test::waitUntil([output] { return obs_output_get_total_frames(output) > 0; }, 20s);
}

void StudioPixelsTest::stopStream()
{
	VTOBasic *window = studio();
	window->StopStreaming(true);
	EXPECT_TRUE(vto::test::waitUntil([window] { return !window->StreamingActive(); }, 20s));
}

// Zero while there is no stream output, so it can be polled at any time once the studio is up.
int StudioPixelsTest::streamFramesSent() const
{
	obs_output_t *output = studio()->OutputHandler()->horizontalHandler()->streamOutput;
	return output ? obs_output_get_total_frames(output) : 0;
}

std::string StudioPixelsTest::checkStream(const vto::test::RtmpServer &rtmp, const QString &key, int first, int count,
					  const QSize &canvas, const QList<Expected> &areas, int tolerance)
{
	const QString path = rtmp.recordingPath(key);
	QList<QImage> frames;
	// nginx writes what it has received; the last frames may still be on their way.
	vto::test::waitUntil(
		[&] {
			// The file is decoded anew at each try, and the result replaces the last one. With
			// first 0 and count 60, the wait ends when frames 0 to 59 can be read.
			frames = vto::test::decodeFrames(path, 1, count, first);
			return frames.size() >= count;
		},
		15s);
	if (frames.size() < count)
		return QStringLiteral("the stream's file %1 has %2 of frames %3 to %4")
			.arg(path)
			.arg(frames.size())
			.arg(first)
			.arg(first + count)
			.toStdString();
	return firstMismatchScaled(frames, canvas, areas, tolerance);
}

std::string StudioPixelsTest::checkDisplay(QWidget *display, const QSize &canvas, const QList<Expected> &areas,
					   std::chrono::milliseconds bound, int tolerance)
{
	if (!display || !display->isVisible())
		return "the display is not shown";
	// The picture is taken to sit inside a 10 pixel border of the widget. The widget's size is
	// read once, so it must not change during the wait.
	const QList<Expected> onScreen = mapped(areas, canvas, fittedCanvas(display->size(), canvas, 10));
	std::string why;
	vto::test::waitUntil(
		[&] {
			// Other windows of the case may lie over the frame.
			if (VTOMainView *main = frame())
				main->raise();
			// The screen is grabbed again until it matches, since a change takes a few frames to
			// show. At the bound, the latest mismatch is returned.
			why = vto::test::mismatch(vto::test::grabOnScreen(display), onScreen, tolerance);
			return why.empty();
		},
		bound);
	return why;
}

bool StudioPixelsTest::waitEngineFrames(uint64_t count)
{
	// Counted from the moment of the call, so frames drawn earlier do not satisfy the wait.
	const uint64_t until = obs_get_total_frames() + count;
	return vto::test::waitUntil([until] { return obs_get_total_frames() >= until; }, 15s);
}

int StudioPixelsTest::framesPerSecond()
{
	const video_output_info *info = video_output_get_info(obs_get_video());
	// Rounds up, so a fractional rate gives a whole second of frames: 30000/1001 becomes (30000 +
	// 1000) / 1001 = 30. Without usable video info it falls back to 30.
	return info && info->fps_den ? int((info->fps_num + info->fps_den - 1) / info->fps_den) : 30;
}

QSize StudioPixelsTest::canvasSize() const
{
	obs_video_info ovi = {};
	// Without video the result is a default QSize, which isEmpty() reports as empty. The base size
	// is used, not the output size, because expected areas are in canvas pixels.
	if (!obs_get_video_info(&ovi))
		return {};
	return QSize(int(ovi.base_width), int(ovi.base_height));
}

} // namespace output_pixels
