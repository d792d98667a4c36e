// The notice laid over a view: when it hides, where its close button sits,
// how its text wraps, and that a toast destroyed early is left alone.

#include "common/VTOToastMsgFrame.h"

#include <harness/test-env.h>
#include <libjournal/journal.h>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

class ToastTest : public testing::Test {
protected:
	void SetUp() override
	{
		view.resize(600, 400);
		view.show();
		toast = new VTOToastMsgFrame(&view);
	}

	QPushButton *closeButton() const { return toast->findChild<QPushButton *>("toastMsgCloseBtn"); }

	// Shown and sized, as the owner sees it after the current event.
	void showWith(const QString &message, int width)
	{
		toast->SetShowWidth(width);
		toast->SetMessage(message);
		QSignalSpy resized(toast, &VTOToastMsgFrame::resizeFinished);
		toast->ShowToast();
		ASSERT_TRUE(vto::test::waitUntil([&] { return toast->isVisible() && !resized.isEmpty(); }, 5s));
		QCoreApplication::processEvents();
	}

	// Before any widget.
	QApplication &app = vto::test::app();
	QWidget view;
	QPointer<VTOToastMsgFrame> toast;
};

TEST_F(ToastTest, HidesTheDelayAfterTheLastShow)
{
	EXPECT_EQ(VTOToastMsgFrame::default_hide_delay, 5000ms);
	// Long beside the first wait, so that a stalled machine overshooting it
	// does not reach the hide.
	constexpr auto delay = 1500ms;
	toast->SetHideDelay(delay);
	showWith("Sticker added", 200);

	QElapsedTimer sinceFirst;
	sinceFirst.start();
	// Shown again most of a delay later, the toast must stay for a whole
	// delay from then.
	ASSERT_TRUE(vto::test::waitUntil([&] { return sinceFirst.elapsed() >= 300; }, 5s));
	ASSERT_TRUE(toast->isVisible());
	toast->ShowToast();
	QElapsedTimer sinceLast;
	sinceLast.start();

	ASSERT_TRUE(vto::test::waitUntil([&] { return !toast->isVisible(); }, 5s));
	// A coarse timer may fire up to 5% early; without the restart it would
	// have fired some 1200 ms after the second show.
	EXPECT_GE(sinceLast.elapsed(), delay.count() * 9 / 10);
}

TEST_F(ToastTest, TheCloseButtonHidesItAndStaysInTheCorner)
{
	for (int width : {60, 200, 517}) {
		SCOPED_TRACE(width);
		showWith("Background music is playing", width);
		EXPECT_EQ(toast->width(), width);
		const QRect button = closeButton()->geometry();
		EXPECT_EQ(toast->width() - (button.x() + button.width()), 7);
		EXPECT_EQ(button.y(), 7);
	}

	struct Steps {
		std::mutex mutex;
		std::vector<std::string> seen;
		static bool handle(bool, vto_log_level_t, const char *module, const vto_datetime_t &, unsigned,
				   const char *, int, const char *message, void *param)
		{
			auto *self = static_cast<Steps *>(param);
			std::lock_guard lock(self->mutex);
			self->seen.push_back(std::string(module ? module : "") + " " + (message ? message : ""));
			return true;
		}
	} steps;
	vto_set_log_handler(&Steps::handle, &steps);
	closeButton()->click();
	vto_reset_log_handler();
	EXPECT_FALSE(toast->isVisible());
	EXPECT_EQ(closeButton()->focusPolicy(), Qt::NoFocus);
	std::lock_guard lock(steps.mutex);
	EXPECT_NE(std::find(steps.seen.begin(), steps.seen.end(), "main/giphy-sticker close toast button: Click"),
		  steps.seen.end());
}

TEST_F(ToastTest, AWidthOfZeroGivesAZeroWideToast)
{
	toast->SetMessage("No width yet");
	QSignalSpy resized(toast, &VTOToastMsgFrame::resizeFinished);
	ASSERT_TRUE(resized.wait(5000));
	EXPECT_EQ(toast->width(), 0);
}

TEST_F(ToastTest, ALongWordWrapsInsteadOfWidening)
{
	showWith("short", 160);
	const int oneLine = toast->height();
	showWith(QString(300, QChar('w')), 160);
	EXPECT_EQ(toast->width(), 160);
	EXPECT_GT(toast->height(), 2 * oneLine) << "the word should have broken over several lines";
	EXPECT_EQ(toast->GetMessage(), QString(300, QChar('w')));

	auto *edit = toast->findChild<QTextEdit *>("toastMsgEdit");
	ASSERT_TRUE(edit);
	EXPECT_TRUE(edit->isReadOnly());
	EXPECT_EQ(edit->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(ToastTest, RichLookingTextShowsAsText)
{
	showWith("<b>Bold</b> news", 300);
	EXPECT_EQ(toast->GetMessage(), "Bold news");
}

TEST_F(ToastTest, DestroyedRightAfterASetMessageIsLeftAlone)
{
	int resizes = 0;
	QObject::connect(toast, &VTOToastMsgFrame::resizeFinished, &view, [&] { ++resizes; });
	toast->SetShowWidth(200);
	toast->SetMessage("gone soon");
	toast->ShowToast();
	delete toast.data();
	QCoreApplication::processEvents();
	QCoreApplication::processEvents();
	EXPECT_EQ(resizes, 0);
}

} // namespace
