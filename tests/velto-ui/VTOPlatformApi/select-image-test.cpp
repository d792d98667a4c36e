// The thumbnail chooser and its crop dialog: the size checks of a chosen
// file and their alerts, the crop frame's placement, zoom and drag, the
// cropped result, the take path through the snapshot dialog, the hover
// mask and the rounded rendering, and the files a selection leaves.

#include "VTOPlatformApi/VTOTakeCameraSnapshot.h"
#include "VTOPlatformApi/common/VTOCropImage.h"
#include "VTOPlatformApi/common/VTOSelectImageButton.h"
#include "common/VTOClock.h"
#include "obs-app.hpp"
#include "shipped-texts.hpp"

#include <harness/test-env.h>
#include <host-api/alert-sink.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHoverEvent>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStandardPaths>
#include <QTimer>
#include <QTranslator>

#include <deque>
#include <ostream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// A picture file: the left half red, the right half blue.
QString write_picture(const QString &folder, int width, int height, const QString &name = QStringLiteral("pic"))
{
	// An odd width still fills completely: at 439 the red half takes 219 columns and the blue fill
	// starts at column 219 and covers the other 220.
	QImage image(width, height, QImage::Format_RGB32);
	image.fill(Qt::red);
	{
		// The inner block ends the painter before the image is saved below.
		QPainter painter(&image);
		painter.fillRect(width / 2, 0, width - width / 2, height, Qt::blue);
	}
	const QString path = folder + QStringLiteral("/%1-%2x%3.png").arg(name).arg(width).arg(height);
	// A failed save yields an empty path. Passed through the stubbed file dialog, that looks like
	// a cancelled choice, so the test fails on its later counts and not here.
	return image.save(path, "PNG") ? path : QString();
}

// In-memory counterpart of write_picture, for tests that build the crop dialog directly. A QPixmap
// needs the application object, which the fixture's SetUp provides first.
QPixmap halves_pixmap(int width, int height)
{
	QPixmap pixmap(width, height);
	pixmap.fill(Qt::red);
	QPainter painter(&pixmap);
	painter.fillRect(width / 2, 0, width - width / 2, height, Qt::blue);
	return pixmap;
}

// These lookups go by object name, so renaming a child in the dialog makes them return null at run
// time without any compile error.
QSlider *crop_slider(VTOCropImage *dialog)
{
	return dialog->findChild<QSlider *>(QStringLiteral("slider"));
}
QLabel *crop_picture(VTOCropImage *dialog)
{
	return dialog->findChild<QLabel *>(QStringLiteral("cropPicture"));
}
QWidget *crop_frame(VTOCropImage *dialog)
{
	return dialog->findChild<QWidget *>(QStringLiteral("middle"));
}
QPushButton *crop_button(VTOCropImage *dialog, const char *name)
{
	return dialog->findChild<QPushButton *>(QString::fromLatin1(name));
}

// The dialog has placed the picture over its frame.
bool crop_placed(VTOCropImage *dialog)
{
	QLabel *picture = crop_picture(dialog);
	QWidget *frame = crop_frame(dialog);
	// geometry() is relative to the parent, so the containment check compares like with like as
	// long as picture and frame share one parent. The isEmpty test rejects a frame that has not
	// been laid out yet.
	return dialog->isVisible() && picture && frame && !frame->geometry().isEmpty() &&
	       picture->geometry().contains(frame->geometry());
}

void send_mouse(QWidget *widget, QEvent::Type type, const QPoint &global)
{
	// The local position is worked out anew for each event, because the widget may have moved
	// under a fixed global point since the previous one.
	const QPointF local = widget->mapFromGlobal(QPointF(global));
	// The buttons argument is the state after the event: still held during press and move, none
	// once released. sendEvent delivers synchronously, so the effect can be checked as soon as
	// this returns.
	QMouseEvent event(type, local, local, QPointF(global), Qt::LeftButton,
			  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
	QCoreApplication::sendEvent(widget, &event);
}

// What the running crop dialogs are answered with, in order: a button's
// object name; anything the queue lacks closes the dialog.
class CropAnswers : public QObject {
public:
	// Must be constructed before the action that opens a crop dialog. That action blocks in the
	// dialog's own event loop, and the 5 ms timer fires inside that loop to answer it.
	explicit CropAnswers(std::deque<std::string> answers) : m_answers(std::move(answers))
	{
		m_timer.setInterval(5);
		connect(&m_timer, &QTimer::timeout, this, &CropAnswers::poll);
		m_timer.start();
	}

	int opened = 0;
	QSize lastCropSize;

private:
	void poll()
	{
		for (QWidget *window : QApplication::topLevelWidgets()) {
			auto *dialog = qobject_cast<VTOCropImage *>(window);
			// A dialog is left alone until its layout has settled, and is answered once even if it
			// is still listed on the next tick.
			if (!dialog || !crop_placed(dialog) || dialog == m_answered)
				continue;
			// Recorded before the click, since clicking may end the dialog and run further code
			// before it returns.
			m_answered = dialog;
			++opened;
			lastCropSize = crop_frame(dialog)->size();
			if (m_answers.empty()) {
				dialog->reject();
				return;
			}
			// Answers are used up across successive dialogs, so {"backButton", "okButton"} sends
			// the first dialog back and accepts the second.
			QPushButton *button = crop_button(dialog, m_answers.front().c_str());
			m_answers.pop_front();
			// isVisibleTo ignores whether the dialog itself is on screen and asks whether the
			// button was hidden within it. A name that matches no button, such as "none", falls
			// through to reject.
			if (button && button->isVisibleTo(dialog))
				button->click();
			else
				dialog->reject();
			// Leaves the loop after one answer: the widget list is a copy taken before the click,
			// and a window in it may no longer exist.
			return;
		}
	}

	std::deque<std::string> m_answers;
	// A QPointer turns null when its dialog is destroyed, so a later dialog allocated at the same
	// address is not mistaken for one already answered.
	QPointer<VTOCropImage> m_answered;
	QTimer m_timer;
};

class SelectImageTest : public testing::Test {
protected:
	void SetUp() override
	{
		// The application object has to exist before the translator is installed on it.
		vto::test::app();
		QCoreApplication::installTranslator(&m_texts);
		// Alerts are recorded and answered with Ok at once, so a refusal never waits for a user.
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			alerts.push_back(request);
			return int(QDialogButtonBox::Ok);
		});
		// Each call records the folder it was asked to start in and hands out the next queued
		// file. An empty queue acts like a cancelled file dialog.
		VTOSelectImageButton::setFileDialogForTesting(
			[this](QWidget *, const QString &, const QString &folder, const QString &) {
				dialogFolders << folder;
				return files.isEmpty() ? QString() : files.takeFirst();
			});
		folder = vto::test::makeTempDir("pictures");
	}
	void TearDown() override
	{
		// The handlers are global and the ones from SetUp capture this fixture, so they have to be
		// dropped before it is destroyed. The clock and the translator are put back for the same
		// reason: later tests share the process.
		VTOSelectImageButton::setFileDialogForTesting({});
		VTOTakeCameraSnapshot::setAnswerForTesting({});
		vto::alerts::clearHandler();
		vto::clock::resetForTesting();
		QCoreApplication::removeTranslator(&m_texts);
	}

	// An unknown key gives an empty string and no failure, so a caller that matches on a prefix
	// has to check for that itself.
	QString text(const char *key) const { return m_texts.texts.value(QString::fromLatin1(key)); }

	vto::test::ShippedTexts m_texts;
	std::vector<vto::alerts::AlertRequest> alerts;
	QStringList files;
	QStringList dialogFolders;
	QString folder;
};

// ---- The size checks of a chosen file ----

struct SizeCase {
	const char *name;
	int width;
	int height;
	bool ignoreMinimum;
	const char *refusal; // the alert's text key, or null when accepted
};
// googletest finds this by overload and prints the case name in failures in place of the raw bytes
// of the struct.
void PrintTo(const SizeCase &c, std::ostream *os)
{
	*os << c.name;
}

class SelectImageSizes : public SelectImageTest, public testing::WithParamInterface<SizeCase> {};

TEST_P(SelectImageSizes, ChecksThePictureBeforeTheCrop)
{
	const SizeCase &c = GetParam();
	VTOSelectImageButton chooser;
	// The accepted cases expect a saved picture of exactly this size.
	chooser.resize(440, 245);
	chooser.setIgnoreMinimumSize(c.ignoreMinimum);
	QSignalSpy selected(&chooser, &VTOSelectImageButton::imageSelected);
	files << write_picture(folder, c.width, c.height);
	CropAnswers crop({"okButton"});

	// Runs the slot by name through the meta-object, which also works if it is not public. The
	// call is synchronous: it returns after the file dialog, the checks and the crop have all
	// finished. A misspelt name would fail at run time only.
	QMetaObject::invokeMethod(&chooser, "on_selectButton_clicked");

	if (!c.refusal) {
		EXPECT_TRUE(alerts.empty()) << alerts.front().message.toStdString();
		EXPECT_EQ(crop.opened, 1);
		ASSERT_EQ(selected.size(), 1);
		const QString path = selected.front().front().toString();
		EXPECT_EQ(chooser.getImagePath(), path);
		// The saved picture has the crop size.
		EXPECT_EQ(QImage(path).size(), QSize(440, 245));
		return;
	}
	EXPECT_EQ(crop.opened, 0);
	EXPECT_EQ(selected.size(), 0);
	EXPECT_TRUE(chooser.getImagePath().isEmpty());
	ASSERT_EQ(alerts.size(), 1u);
	EXPECT_EQ(alerts.front().title, text("Alert.Title"));
	const QString message = alerts.front().message;
	const QString pattern = text(c.refusal);
	// Without this check a missing text would pass unnoticed, since every message starts with an
	// empty string. In the comparison below, a pattern without a placeholder makes indexOf return
	// -1, and left(-1) gives the whole pattern, so the full text is compared.
	ASSERT_FALSE(pattern.isEmpty()) << c.refusal;
	// The text of the key, with the image size where it asks for one.
	EXPECT_TRUE(message.startsWith(pattern.left(pattern.indexOf(QLatin1Char('%'))))) << message.toStdString();
	if (pattern.contains(QStringLiteral("%1"))) {
		EXPECT_TRUE(message.contains(QStringLiteral("440"))) << message.toStdString();
		EXPECT_TRUE(message.contains(QStringLiteral("245"))) << message.toStdString();
	}
}

// The cases sit on both sides of each limit: 440 by 245 passes while one pixel less in either
// direction is refused, and 3840 by 2160 passes while 3841 is refused. The ignore flag turns the
// two small cases into accepted ones. The names become part of the test names, so they must be
// unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
	Sizes, SelectImageSizes,
	testing::Values(SizeCase{"Exact", 440, 245, false, nullptr},
			SizeCase{"NarrowByOne", 439, 245, false, "SelectImage.Alert.Message.PhotoTooSmall"},
			SizeCase{"LowByOne", 440, 244, false, "SelectImage.Alert.Message.PhotoTooSmall"},
			SizeCase{"NarrowIgnored", 439, 245, true, nullptr},
			SizeCase{"LowIgnored", 440, 244, true, nullptr},
			SizeCase{"Largest", 3840, 2160, false, nullptr},
			SizeCase{"WiderThanLargest", 3841, 2160, false, "SelectImage.Alert.Message.PhotoTooLarge"}),
	[](const testing::TestParamInfo<SizeCase> &info) { return std::string(info.param.name); });

TEST_F(SelectImageTest, AFileThatIsNoPictureIsRefused)
{
	VTOSelectImageButton chooser;
	QSignalSpy selected(&chooser, &VTOSelectImageButton::imageSelected);
	// The name ends in .png but the content is plain text, so the refusal has to come from reading
	// the file and not from its extension.
	const QString path = folder + QStringLiteral("/notes.png");
	ASSERT_TRUE(vto::test::writeFile(path, "not a picture"));
	files << path;
	CropAnswers crop({"okButton"});

	QMetaObject::invokeMethod(&chooser, "on_selectButton_clicked");

	EXPECT_EQ(crop.opened, 0);
	EXPECT_EQ(selected.size(), 0);
	ASSERT_EQ(alerts.size(), 1u);
	EXPECT_EQ(alerts.front().message, text("SelectImage.Alert.Message.ErrorPhoto"));
}

TEST_F(SelectImageTest, ACancelledCropChangesNothing)
{
	VTOSelectImageButton chooser;
	QSignalSpy selected(&chooser, &VTOSelectImageButton::imageSelected);
	// 800 by 600 passes the size checks, so the crop dialog does open and the cancel is what stops
	// the selection.
	files << write_picture(folder, 800, 600);
	CropAnswers crop({"cancelButton"});

	QMetaObject::invokeMethod(&chooser, "on_selectButton_clicked");

	EXPECT_EQ(crop.opened, 1);
	EXPECT_EQ(selected.size(), 0);
	EXPECT_TRUE(chooser.getImagePath().isEmpty());
	EXPECT_TRUE(alerts.empty());
}

// ---- The crop dialog ----

class CropImageTest : public SelectImageTest {
protected:
	// A picture four times as wide as high against the chooser's frame.
	void open(const QPixmap &picture)
	{
		dialog = std::make_unique<VTOCropImage>(picture, QSize(440, 245));
		dialog->setButtons(VTOCropImage::Ok | VTOCropImage::Cancel);
		dialog->show();
		// show() returns before the picture is laid out, and the geometry read by the tests is
		// meaningful only once the picture covers the frame.
		ASSERT_TRUE(vto::test::waitUntil([this] { return crop_placed(dialog.get()); }, 5s));
		// These three belong to the dialog and are valid only while it lives.
		slider = crop_slider(dialog.get());
		label = crop_picture(dialog.get());
		frame = crop_frame(dialog.get());
	}
	// The point of the picture, in its own pixels, under the frame's centre.
	QPointF pictureUnderCentre(const QSize &pictureSize) const
	{
		const QRect image = label->geometry();
		// QRectF keeps the half pixel that QRect::center() would round off. With the picture
		// fitted at 980 by 245, the frame's centre is at 490, 122.5 on the label, and scaling by
		// 1600/980 and 400/245 gives 800, 200: the middle of a 1600 by 400 picture.
		const QPointF centre = QRectF(frame->geometry()).center() - QPointF(image.topLeft());
		return {centre.x() * pictureSize.width() / image.width(),
			centre.y() * pictureSize.height() / image.height()};
	}
	void drag(const QPoint &by)
	{
		// Taken once in screen coordinates, because the label moves during the drag and a point
		// mapped again later would have shifted with it.
		const QPoint start = label->mapToGlobal(label->rect().center());
		send_mouse(label, QEvent::MouseButtonPress, start);
		send_mouse(label, QEvent::MouseMove, start + by);
		send_mouse(label, QEvent::MouseButtonRelease, start + by);
	}

	std::unique_ptr<VTOCropImage> dialog;
	QSlider *slider = nullptr;
	QLabel *label = nullptr;
	QWidget *frame = nullptr;
};

TEST_F(CropImageTest, AWidePictureFillsTheFrameHeightAndZoomsToThreeTimes)
{
	// The larger of the two scale factors wins so that no part of the frame stays empty: 245/400 =
	// 0.6125 beats 440/1600 = 0.275, which makes the picture 980 wide.
	const QSize picture(1600, 400);
	open(halves_pixmap(picture.width(), picture.height()));
	ASSERT_EQ(frame->size(), QSize(440, 245));

	// Its full height fills the frame; its middle lies in the frame.
	EXPECT_EQ(label->height(), 245);
	EXPECT_NEAR(label->width(), 245.0 * 1600 / 400, 2.0);
	EXPECT_NEAR(label->geometry().center().x(), frame->geometry().center().x(), 2);
	EXPECT_EQ(slider->value(), slider->minimum());
	const QPointF before = pictureUnderCentre(picture);

	crop_button(dialog.get(), "largeButton")->click();
	// A single click goes to three times the picture's own pixels, 4800 by 1200, and not three
	// times the fitted size.
	EXPECT_EQ(label->size(), picture * 3);
	EXPECT_TRUE(label->geometry().contains(frame->geometry()));
	// Zooming keeps the point under the frame's centre there.
	const QPointF after = pictureUnderCentre(picture);
	// At the fitted size one screen pixel covers 1600/980, about 1.6, picture pixels, so rounding
	// the label's position to whole pixels can shift the point by that much.
	EXPECT_NEAR(after.x(), before.x(), 2.0);
	EXPECT_NEAR(after.y(), before.y(), 2.0);

	crop_button(dialog.get(), "smallButton")->click();
	EXPECT_EQ(slider->value(), slider->minimum());
	EXPECT_EQ(label->height(), 245);
	EXPECT_NEAR(label->width(), 245.0 * 1600 / 400, 2.0);
	EXPECT_TRUE(label->geometry().contains(frame->geometry()));
}

TEST_F(CropImageTest, ATallPictureFillsTheFrameWidth)
{
	// Here the width decides: 440/300 is about 1.47 against 245/900, about 0.27. The picture is
	// enlarged to 440 by 1320 and spills over above and below.
	open(halves_pixmap(300, 900));
	EXPECT_EQ(label->width(), 440);
	EXPECT_NEAR(label->height(), 440.0 * 900 / 300, 2.0);
	EXPECT_NEAR(label->geometry().center().y(), frame->geometry().center().y(), 2);
}

TEST_F(CropImageTest, ZoomingOutAtAnEdgePullsThePictureBackOverTheFrame)
{
	open(halves_pixmap(1600, 400));
	crop_button(dialog.get(), "largeButton")->click();
	// Dragged so that its right edge meets the frame's.
	const QRect crop = frame->geometry();
	// The distance is negative, so the picture moves left. QRect::right() is one less than the
	// true edge on both rectangles, which cancels out in the difference.
	drag(QPoint(crop.right() - label->geometry().right(), 0));
	ASSERT_EQ(label->geometry().right(), crop.right());

	// Shrinking around the frame's centre alone would expose the frame here. The centre is 220
	// pixels from the picture's right edge at three times; at the fitted scale of 0.6125 that
	// shrinks to about 45, leaving some 175 pixels uncovered unless the picture is also moved.
	slider->setValue((slider->minimum() + slider->maximum()) / 2);
	EXPECT_TRUE(label->geometry().contains(crop));
	slider->setValue(slider->minimum());
	EXPECT_TRUE(label->geometry().contains(crop));
	EXPECT_EQ(label->height(), 245);
}

struct DragCase {
	const char *name;
	QPoint by;
	// True when the whole shift is taken. A shift that would uncover the frame is dropped entirely
	// rather than shortened: 300 pixels against 270 to spare leaves the picture where it was, not
	// moved by 270.
	bool moves;
};
void PrintTo(const DragCase &c, std::ostream *os)
{
	*os << c.name;
}

class CropImageDrags : public CropImageTest, public testing::WithParamInterface<DragCase> {};

TEST_P(CropImageDrags, NeverUncoversTheFrame)
{
	const DragCase &c = GetParam();
	open(halves_pixmap(1600, 400));
	const QPoint start = label->pos();

	drag(c.by);

	EXPECT_EQ(label->pos(), c.moves ? start + c.by : start);
	EXPECT_TRUE(label->geometry().contains(frame->geometry()));
}

// At the fitting size the picture is as high as the frame and 980 pixels
// wide, its middle in the frame: 270 pixels to spare on either side.
INSTANTIATE_TEST_SUITE_P(Drags, CropImageDrags,
			 testing::Values(DragCase{"Right", QPoint(200, 0), true},
					 DragCase{"Left", QPoint(-200, 0), true},
					 DragCase{"PastTheLeftEdge", QPoint(300, 0), false},
					 DragCase{"PastTheRightEdge", QPoint(-300, 0), false},
					 DragCase{"Down", QPoint(0, 1), false}, DragCase{"Up", QPoint(0, -1), false}),
			 [](const testing::TestParamInfo<DragCase> &info) { return std::string(info.param.name); });

TEST_F(CropImageTest, OkGivesWhatTheFrameShowsAtTheCropSize)
{
	open(halves_pixmap(1600, 400));
	// A quarter of the frame to the right of the boundary: the picture
	// moves left by 110 pixels.
	drag(QPoint(-110, 0));

	// The dialog was opened with show(), so the click ends it without destroying it, and the
	// result and the cropped picture can still be read.
	crop_button(dialog.get(), "okButton")->click();

	// The result is the button's own flag, not QDialog::Accepted.
	EXPECT_EQ(dialog->result(), VTOCropImage::Ok);
	const QImage cropped = dialog->croppedImage().toImage();
	// The size is in device pixels: on a screen with a ratio of 2 the result is 880 by 490. The
	// sample points below are scaled the same way.
	EXPECT_EQ(cropped.size(), QSize(440, 245) * dialog->devicePixelRatioF());
	const int scale = int(dialog->devicePixelRatioF());
	// The red half ends a quarter into the frame.
	EXPECT_EQ(QColor(cropped.pixel(20 * scale, 120 * scale)), QColor(Qt::red));
	// The colour boundary moved from 220 to 110, so samples at 100 and 120 pin it to within ten
	// pixels on either side while staying clear of blending at the edge itself.
	EXPECT_EQ(QColor(cropped.pixel(100 * scale, 120 * scale)), QColor(Qt::red));
	EXPECT_EQ(QColor(cropped.pixel(120 * scale, 120 * scale)), QColor(Qt::blue));
	EXPECT_EQ(QColor(cropped.pixel(430 * scale, 120 * scale)), QColor(Qt::blue));
}

struct ButtonsCase {
	// Button flags combined with a bitwise or: 0x5000 is 0x4000 for back plus 0x1000 for ok, which
	// leaves out cancel at 0x2000.
	int flags;
	bool back;
	bool ok;
	bool cancel;
};
void PrintTo(const ButtonsCase &c, std::ostream *os)
{
	*os << "flags 0x" << std::hex << c.flags;
}

class CropImageButtons : public SelectImageTest, public testing::WithParamInterface<ButtonsCase> {};

TEST_P(CropImageButtons, ShowsTheFlaggedButtonsAndEndsWithTheirFlag)
{
	const ButtonsCase &c = GetParam();
	for (const char *name : {"backButton", "okButton", "cancelButton"}) {
		// A fresh dialog for each button, because a click ends the dialog and fixes its result.
		VTOCropImage dialog(halves_pixmap(800, 600), QSize(440, 245));
		dialog.setButtons(c.flags);
		dialog.show();
		ASSERT_TRUE(vto::test::waitUntil([&] { return crop_placed(&dialog); }, 5s));
		EXPECT_EQ(crop_button(&dialog, "backButton")->isVisible(), c.back);
		EXPECT_EQ(crop_button(&dialog, "okButton")->isVisible(), c.ok);
		EXPECT_EQ(crop_button(&dialog, "cancelButton")->isVisible(), c.cancel);
		QPushButton *button = crop_button(&dialog, name);
		// Visibility has been checked above; a button that is not offered has no result to test.
		if (!button->isVisible())
			continue;
		button->click();
		// Written as numbers, so a change to the values of the enum fails here even if the names
		// stay the same.
		const int expected = std::string(name) == "backButton" ? 0x4000
				     : std::string(name) == "okButton" ? 0x1000
								       : 0x2000;
		EXPECT_EQ(dialog.result(), expected) << name;
	}
}

INSTANTIATE_TEST_SUITE_P(Flags, CropImageButtons,
			 testing::Values(ButtonsCase{0x3000, false, true, true}, ButtonsCase{0x5000, true, true, false},
					 ButtonsCase{0x7000, true, true, true}));

TEST_F(SelectImageTest, ClosingTheCropDialogGivesNoPicture)
{
	QPixmap cropped;
	// Queued before the call below, which blocks in its own event loop; the zero timer fires once
	// that loop runs.
	QTimer::singleShot(0, [] {
		for (QWidget *window : QApplication::topLevelWidgets())
			if (auto *dialog = qobject_cast<VTOCropImage *>(window))
				dialog->close();
	});
	// Closing returns 0, which is none of the button flags, and leaves the output pixmap
	// untouched.
	EXPECT_EQ(VTOCropImage::cropImage(cropped, halves_pixmap(800, 600), QSize(440, 245), 0x3000), 0);
	EXPECT_TRUE(cropped.isNull());
}

TEST_F(SelectImageTest, OkWithoutAPictureGivesNoPicture)
{
	VTOCropImage dialog(QPixmap(), QSize(440, 245));
	dialog.setButtons(VTOCropImage::Ok);
	dialog.show();
	crop_button(&dialog, "okButton")->click();
	// Ok reports its flag even with nothing to crop, so the result code alone does not tell
	// whether there is a picture.
	EXPECT_EQ(dialog.result(), VTOCropImage::Ok);
	EXPECT_TRUE(dialog.croppedImage().isNull());
}

// ---- The take path ----

struct TakeCase {
	const char *name;
	std::vector<bool> snapshots; // per dialog run: a picture (true) or none
	std::deque<std::string> crops;
	bool selected;
	bool unreadable = false; // the snapshot file holds no picture
};
void PrintTo(const TakeCase &c, std::ostream *os)
{
	*os << c.name;
}

class SelectImageTake : public SelectImageTest, public testing::WithParamInterface<TakeCase> {};

TEST_P(SelectImageTake, CropsTheSnapshotAndReopensTheSameCameraOnBack)
{
	const TakeCase &c = GetParam();
	VTOSelectImageButton chooser;
	chooser.resize(440, 245);
	QSignalSpy selected(&chooser, &VTOSelectImageButton::imageSelected);
	QSignalSpy takeClicked(&chooser, &VTOSelectImageButton::takeButtonClicked);
	QString snapshot = write_picture(folder, 1280, 720, QStringLiteral("snapshot"));
	if (c.unreadable) {
		snapshot = folder + QStringLiteral("/broken.png");
		ASSERT_TRUE(vto::test::writeFile(snapshot, "no picture"));
	}
	QStringList camerasSeen;
	size_t runs = 0;
	VTOTakeCameraSnapshot::setAnswerForTesting([&](QString &cameraId) {
		camerasSeen << cameraId;
		// The dialog writes the camera it used.
		cameraId = QStringLiteral("camera-2");
		// A run beyond the listed ones gets no snapshot, which ends the loop instead of repeating
		// it for ever; the count of runs checked below then shows the surplus.
		const bool picture = runs < c.snapshots.size() && c.snapshots[runs];
		++runs;
		return picture ? snapshot : QString();
	});
	CropAnswers crop(c.crops);

	QMetaObject::invokeMethod(&chooser, "on_takeButton_clicked");

	// One signal for the click, however often the camera dialog is reopened by going back.
	EXPECT_EQ(takeClicked.size(), 1);
	EXPECT_EQ(runs, c.snapshots.size());
	// The first run starts without a camera; every later one on the last used.
	for (int i = 0; i < camerasSeen.size(); ++i)
		EXPECT_EQ(camerasSeen[i], i == 0 ? QString() : QStringLiteral("camera-2")) << i;
	if (c.unreadable) {
		// The broken snapshot is refused before the crop, so the queued okButton is never used.
		EXPECT_EQ(crop.opened, 0);
		ASSERT_EQ(alerts.size(), 1u);
		EXPECT_EQ(alerts.front().message, text("SelectImage.Alert.Message.ErrorPhoto"));
	} else {
		EXPECT_TRUE(alerts.empty());
	}
	if (c.selected) {
		ASSERT_EQ(selected.size(), 1);
		EXPECT_EQ(chooser.getImagePath(), selected.front().front().toString());
		EXPECT_EQ(QImage(chooser.getImagePath()).size(), QSize(440, 245));
	} else {
		EXPECT_EQ(selected.size(), 0);
		EXPECT_TRUE(chooser.getImagePath().isEmpty());
	}
}

// In BackThenOk the first run starts with an empty camera, its crop is answered with back, the
// second run starts on camera-2 and its crop is accepted: two runs, one selection.
// BackThenNoSnapshot shows that giving up on the second run selects nothing.
INSTANTIATE_TEST_SUITE_P(Take, SelectImageTake,
			 testing::Values(TakeCase{"Ok", {true}, {"okButton"}, true},
					 TakeCase{"NoSnapshot", {false}, {}, false},
					 TakeCase{"BackThenOk", {true, true}, {"backButton", "okButton"}, true},
					 TakeCase{"BackThenNoSnapshot", {true, false}, {"backButton"}, false},
					 TakeCase{"CropClosed", {true}, {"none"}, false},
					 TakeCase{"UnreadableSnapshot", {true}, {"okButton"}, false, true}),
			 [](const testing::TestParamInfo<TakeCase> &info) { return std::string(info.param.name); });

// ---- Hover mask and rendering ----

void hover(QWidget *widget, QEvent::Type type)
{
	// The event is handed straight to the widget, so the test does not depend on where the real
	// pointer is. The old position lies outside the widget.
	QHoverEvent event(type, QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)), QPointF(-1, -1));
	QCoreApplication::sendEvent(widget, &event);
}

struct MaskCase {
	const char *name;
	bool deleteEnabled;
	bool picture;
	bool buttonEnabled;
	bool mask;
	// Deleting is offered only when it is enabled and there is a picture to delete.
	bool deleteShown;
	// Expected value of the isBottom property: set when the select button is the last one because
	// delete is not shown.
	bool selectIsBottom;
};
void PrintTo(const MaskCase &c, std::ostream *os)
{
	*os << c.name;
}

class SelectImageMask : public SelectImageTest, public testing::WithParamInterface<MaskCase> {};

TEST_P(SelectImageMask, OffersTheButtonsThatApply)
{
	const MaskCase &c = GetParam();
	VTOSelectImageButton chooser;
	chooser.resize(440, 245);
	chooser.setDeleteButtonEnabled(c.deleteEnabled);
	chooser.setButtonEnabled(c.buttonEnabled);
	if (c.picture)
		chooser.setImagePath(write_picture(folder, 440, 245));
	chooser.show();
	auto *mask = chooser.findChild<QWidget *>(QStringLiteral("maskBgWidget"));
	auto *image = chooser.findChild<QWidget *>(QStringLiteral("imageLabel"));
	ASSERT_TRUE(mask && image);
	EXPECT_FALSE(mask->isVisible());

	hover(&chooser, QEvent::HoverEnter);
	EXPECT_EQ(mask->isVisible(), c.mask);
	// Mask and picture take turns: exactly one of them is visible at a time.
	EXPECT_EQ(image->isVisible(), !c.mask);
	// With the buttons disabled the mask never appears, so the deleteShown and selectIsBottom
	// values of that case are not checked.
	if (c.mask) {
		EXPECT_TRUE(chooser.findChild<QWidget *>(QStringLiteral("takeButton"))->isVisible());
		auto *select = chooser.findChild<QWidget *>(QStringLiteral("selectButton"));
		EXPECT_TRUE(select->isVisible());
		EXPECT_EQ(chooser.findChild<QWidget *>(QStringLiteral("deleteButton"))->isVisible(), c.deleteShown);
		EXPECT_EQ(select->property("isBottom").toBool(), c.selectIsBottom);
	}

	hover(&chooser, QEvent::HoverLeave);
	EXPECT_FALSE(mask->isVisible());
	EXPECT_TRUE(image->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Mask, SelectImageMask,
			 testing::Values(MaskCase{"DeleteWithPicture", true, true, true, true, true, false},
					 MaskCase{"DeleteWithoutPicture", true, false, true, true, false, true},
					 MaskCase{"NoDeleteWithPicture", false, true, true, true, false, true},
					 MaskCase{"ButtonsDisabled", true, true, false, false, false, true}),
			 [](const testing::TestParamInfo<MaskCase> &info) { return std::string(info.param.name); });

// The picture as the chooser shows it, in device pixels.
QImage shown_image(VTOSelectImageButton &chooser)
{
	auto *image = chooser.findChild<QLabel *>(QStringLiteral("imageLabel"));
	// ARGB32 stores colours not multiplied by alpha, so the pixel and alpha reads in the tests get
	// plain values whatever format the pixmap used.
	return image ? image->pixmap().toImage().convertToFormat(QImage::Format_ARGB32) : QImage();
}

TEST_F(SelectImageTest, ThePictureFillsTheChooserWithRoundedCorners)
{
	VTOSelectImageButton chooser;
	chooser.resize(220, 120);
	// Twice as wide as the chooser's shape: the middle half is shown.
	QPixmap wide(880, 240);
	wide.fill(Qt::green);
	{
		QPainter painter(&wide);
		// Scaled to the chooser's height of 120 the picture is 440 wide, and the middle 220 of it
		// come from source columns 220 to 660. The two red bands lie exactly outside that range.
		painter.fillRect(0, 0, 220, 240, Qt::red);
		painter.fillRect(660, 0, 220, 240, Qt::red);
	}
	chooser.updateImage(wide);
	auto *icon = chooser.findChild<QLabel *>(QStringLiteral("icon"));
	// isHidden rather than isVisible: the chooser is never shown in this test, so isVisible would
	// be false in any case.
	EXPECT_TRUE(icon->isHidden());

	const QImage shown = shown_image(chooser);
	const qreal ratio = chooser.devicePixelRatioF();
	ASSERT_EQ(shown.size(), QSize(220, 120) * ratio);
	// Cut to the middle: no red at the sides.
	EXPECT_EQ(QColor(shown.pixel(int(3 * ratio), shown.height() / 2)), QColor(Qt::green));
	// Sampled three pixels in at half height, away from the rounded corners.
	EXPECT_EQ(QColor(shown.pixel(shown.width() - int(3 * ratio), shown.height() / 2)), QColor(Qt::green));
	// The corners are cut away.
	EXPECT_EQ(qAlpha(shown.pixel(0, 0)), 0);
	EXPECT_EQ(qAlpha(shown.pixel(shown.width() - 1, shown.height() - 1)), 0);
	// The middle of the top edge is fully opaque, so the transparency is limited to the corners
	// and is not a border all round.
	EXPECT_EQ(qAlpha(shown.pixel(shown.width() / 2, 0)), 255);

	// A path that cannot be loaded brings the placeholder icon back.
	chooser.setImagePath(folder + QStringLiteral("/missing.png"));
	EXPECT_FALSE(icon->isHidden());
}

TEST_F(SelectImageTest, IgnoreHoverDrawsAtHalfOpacityAndOffersNoMask)
{
	VTOSelectImageButton chooser;
	chooser.resize(220, 120);
	chooser.setProperty("ignoreHover", true);
	chooser.setImagePath(write_picture(folder, 440, 245));
	chooser.show();

	const QImage shown = shown_image(chooser);
	ASSERT_FALSE(shown.isNull());
	// Half of 255 is 127.5, hence 128 with a small tolerance. The point is well away from the
	// rounded corners.
	EXPECT_NEAR(qAlpha(shown.pixel(shown.width() / 4, shown.height() / 2)), 128, 2);

	hover(&chooser, QEvent::HoverEnter);
	EXPECT_FALSE(chooser.findChild<QWidget *>(QStringLiteral("maskBgWidget"))->isVisible());
}

TEST_F(SelectImageTest, TheTipShowsUnderTheIconOnlyWithoutAPicture)
{
	VTOSelectImageButton chooser;
	chooser.resize(440, 245);
	// isVisible is true only if the chooser is on screen too, so it has to be shown before the tip
	// is checked.
	chooser.show();
	auto *tip = chooser.findChild<QLabel *>(QStringLiteral("tipLabel"));
	EXPECT_FALSE(tip->isVisible());

	chooser.setTipText(QStringLiteral("(1280x720)"));
	EXPECT_TRUE(tip->isVisible());
	EXPECT_EQ(tip->text(), QStringLiteral("(1280x720)"));

	chooser.setImagePath(write_picture(folder, 440, 245));
	EXPECT_FALSE(tip->isVisible());
	chooser.setImagePath(QString());
	EXPECT_TRUE(tip->isVisible());
}

} // namespace

namespace {

// ---- The files a selection leaves ----

QStringList croped_files(const QString &folder)
{
	// A folder that does not exist also gives an empty list, so a check for no files holds whether
	// the folder was emptied or removed.
	return QDir(folder).entryList({QStringLiteral("cropedImage-*")}, QDir::Files);
}

TEST_F(SelectImageTest, ClearRemovesTheFileTheChooserMadeAndKeepsOneGivenToIt)
{
	VTOSelectImageButton chooser;
	chooser.resize(440, 245);
	chooser.setDeleteButtonEnabled(true);
	QSignalSpy cleared(&chooser, &VTOSelectImageButton::deleteButtonClicked);
	files << write_picture(folder, 800, 600);
	CropAnswers crop({"okButton"});
	QMetaObject::invokeMethod(&chooser, "on_selectButton_clicked");
	const QString made = chooser.getImagePath();
	// Makes sure there is a file to remove, or the check after the delete would prove nothing.
	ASSERT_TRUE(QFileInfo::exists(made));

	QMetaObject::invokeMethod(&chooser, "on_deleteButton_clicked");
	EXPECT_EQ(cleared.size(), 1);
	EXPECT_TRUE(chooser.getImagePath().isEmpty());
	EXPECT_FALSE(QFileInfo::exists(made));

	// A dialog's own file is the dialog's to keep.
	const QString given = write_picture(folder, 440, 245, QStringLiteral("given"));
	// A path set from outside is displayed but not owned: delete clears the chooser's path and
	// leaves the file on disk, unlike the file made by the crop above.
	chooser.setImagePath(given);
	QMetaObject::invokeMethod(&chooser, "on_deleteButton_clicked");
	EXPECT_TRUE(chooser.getImagePath().isEmpty());
	EXPECT_TRUE(QFileInfo::exists(given));
}

// Runs in a process of its own: it ends the application object.
TEST(SelectImageFiles, TwoSelectionsInOneSecondGiveTwoFilesAndNoneIsLeftAtExit)
{
	// QApplication keeps a reference to argc and uses argv for as long as it lives, so both are
	// static and outlast it.
	static int argc = 1;
	static char name[] = "veltoui-select-image-test";
	static char *argv[] = {name, nullptr};
	// Qt allows one application object per process, so the shared test one has to go before OBSApp
	// is created.
	vto::test::releaseApp();
	auto app = std::make_unique<OBSApp>(argc, argv, nullptr);
	const QString configFolder = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/VeltoCast");
	QDir().mkpath(configFolder);
	ASSERT_TRUE(app->InitGlobalConfig());

	const QString pictures = vto::test::makeTempDir("pictures");
	QStringList chosen = {write_picture(pictures, 800, 600, QStringLiteral("first")),
			      write_picture(pictures, 800, 600, QStringLiteral("second"))};
	QStringList startFolders;
	// There is no fixture here, so the test installs its own handlers. They capture locals by
	// reference and are removed again before the function returns.
	VTOSelectImageButton::setFileDialogForTesting(
		[&](QWidget *, const QString &, const QString &folder, const QString &) {
			startFolders << folder;
			return chosen.isEmpty() ? QString() : chosen.takeFirst();
		});
	std::vector<QString> alerts;
	vto::alerts::setHandler([&](const vto::alerts::AlertRequest &request) {
		alerts.push_back(request.message);
		return int(QDialogButtonBox::Ok);
	});
	// Both selections in the same second.
	vto::clock::setNowForTesting([] { return qint64(1767000000); });

	QString folder;
	QStringList paths;
	{
		// The inner block destroys the chooser before the application object is deleted; a widget
		// must not outlive it.
		VTOSelectImageButton chooser;
		chooser.resize(440, 245);
		QSignalSpy selected(&chooser, &VTOSelectImageButton::imageSelected);
		// One object answers both dialogs, one queued okButton for each selection.
		CropAnswers crop({"okButton", "okButton"});
		QMetaObject::invokeMethod(&chooser, "on_selectButton_clicked");
		ASSERT_EQ(selected.size(), 1);
		const QString first = selected.back().front().toString();
		// Checked before the second selection, so that its absence later is due to being replaced.
		EXPECT_TRUE(QFileInfo::exists(first));
		QMetaObject::invokeMethod(&chooser, "on_selectButton_clicked");
		ASSERT_EQ(selected.size(), 2);
		const QString second = selected.back().front().toString();
		EXPECT_TRUE(alerts.empty());

		EXPECT_NE(first.toStdString(), second.toStdString());
		EXPECT_TRUE(QFileInfo::exists(second));
		// The replaced picture is gone.
		EXPECT_FALSE(QFileInfo::exists(first));
		EXPECT_EQ(QImage(second).size(), QSize(440, 245));

		// In a folder of the user's own, not the shared temporary one.
		folder = QFileInfo(second).absolutePath();
		EXPECT_EQ(QFileInfo(folder).fileName(), QStringLiteral("cropedImages"));
		// The trailing slash keeps a sibling folder whose name merely begins the same from
		// matching.
		EXPECT_TRUE(folder.startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR") + QLatin1Char('/')))
			<< folder.toStdString();
		struct stat info {};
		ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
		// The mask strips the file type bits; 0700 leaves access to the owner alone.
		EXPECT_EQ(info.st_mode & 0777, 0700u);
		EXPECT_EQ(info.st_uid, ::geteuid());
		EXPECT_EQ(croped_files(folder).size(), 1);

		// The first dialog opened in the picture folder, which is stored;
		// the second in the folder of the first picture, saved at once.
		ASSERT_EQ(startFolders.size(), 2);
		const QStringList pictureFolders = QStandardPaths::standardLocations(QStandardPaths::PicturesLocation);
		ASSERT_FALSE(pictureFolders.isEmpty());
		EXPECT_EQ(startFolders[0], pictureFolders.first());
		EXPECT_EQ(startFolders[1], pictures);
		// Read while the application is still running, so a value written only at shutdown would
		// not be found.
		EXPECT_TRUE(vto::test::readFile(configFolder + QStringLiteral("/global.ini"))
				    .contains(("ImageDir=" + pictures).toUtf8()));
	}
	VTOSelectImageButton::setFileDialogForTesting({});
	vto::alerts::clearHandler();
	vto::clock::resetForTesting();

	app.reset();
	// The picture in use still existed when the chooser was destroyed or the application ended;
	// after both, no cropped file may remain.
	EXPECT_TRUE(croped_files(folder).isEmpty()) << croped_files(folder).join(' ').toStdString();
}

} // namespace
