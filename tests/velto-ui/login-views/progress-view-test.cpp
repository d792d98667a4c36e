// The download page: the percentage, the bar and when it stops refreshing.

#include "login-views-fixture.hpp"

#include "velto-login/ui/VTOProgressView.h"

#include <libwidgetkit/VTOApngLabel.h>

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>

namespace {

using login_views_test::LoginViewsTest;

// Drives the download page through setMode, updateProgress and updateProgressAndText, and reads
// the outcome from its child widgets and from isRefreshing. setMode starts a run at 0% and turns
// the refresh on; counts above 0 move the label and the bar; reaching the maximum or hiding the
// view turns the refresh off. Each case, and each row of the table, builds its own view, so no
// progress carries over.
class ProgressView : public LoginViewsTest {
protected:
	QString percent(const VTOProgressView &view) const
	{
		return view.findChild<QLabel *>("progressNumLabel")->text();
	}
	QProgressBar *bar(const VTOProgressView &view) const { return view.findChild<QProgressBar *>("progressBar"); }
};

TEST_F(ProgressView, StartsIdleWithTheLogoPlaying)
{
	VTOProgressView view;
	EXPECT_EQ(percent(view), "0%");
	EXPECT_FALSE(view.isRefreshing());
	EXPECT_FALSE(bar(view)->isTextVisible());
	// The 17 characters are the caption with its two trailing blanks; what follows them is not
	// compared.
	EXPECT_EQ(view.findChild<QLabel *>("versionLabel")->text().left(17), "Current Version  ");
	auto *logo = view.findChild<VTOApngLabel *>("logoLabel");
	ASSERT_NE(logo, nullptr);
	EXPECT_EQ(logo->fileName(), ":/resource/images/velto-login/login-loop/2_login_loop.png");
	// More than one frame means the file was read as an animation and not as a still picture.
	EXPECT_GT(logo->frameCount(), 1);
	EXPECT_TRUE(logo->isRunning());
}

TEST_F(ProgressView, ProgressShowsTheTruncatedPercentageAndStopsWhenComplete)
{
	// The percentage is current * 100 / maximum without its fraction: 199 of 200 is 99.5 and shows
	// as 99%, so a download that is not quite done does not read 100%.
	const struct {
		int current;
		int maximum;
		const char *shown;
		int barValue;
		int barMaximum;
		bool refreshing;
	} cases[] = {
		{50, 200, "25%", 50, 200, true},
		{199, 200, "99%", 199, 200, true},
		{1, 3, "33%", 1, 3, true},
		{2, 3, "66%", 2, 3, true}, // truncated, not rounded
		{200, 200, "100%", 200, 200, false},
		// Nothing at all changes for a count or total of 0 or less.
		{0, 200, "0%", 0, 100, true},
		{50, 0, "0%", 0, 100, true},
		{-5, 10, "0%", 0, 100, true},
		{5, -10, "0%", 0, 100, true},
	};
	for (const auto &c : cases) {
		VTOProgressView view;
		// setMode comes first because it turns the refresh on; the ignored rows can then show that
		// it stays on and that the bar stays at 0 of 100.
		view.setMode("downloading", 5);
		view.updateProgress(c.current, c.maximum);
		EXPECT_EQ(percent(view), c.shown) << c.current << "/" << c.maximum;
		EXPECT_EQ(bar(view)->value(), c.barValue) << c.current << "/" << c.maximum;
		EXPECT_EQ(bar(view)->maximum(), c.barMaximum) << c.current << "/" << c.maximum;
		EXPECT_EQ(view.isRefreshing(), c.refreshing) << c.current << "/" << c.maximum;
	}
}

TEST_F(ProgressView, SetModeAfterACompletedDownloadStartsAgain)
{
	VTOProgressView view;
	view.setMode("first", 5);
	EXPECT_EQ(view.mode(), 5);
	EXPECT_TRUE(view.isRefreshing());
	view.updateProgressAndText("almost", 200, 200);
	EXPECT_EQ(view.findChild<QLabel *>("progressContent")->text(), "almost");
	EXPECT_EQ(percent(view), "100%");
	EXPECT_FALSE(view.isRefreshing());

	// The run before ended at 200 of 200 with the refresh off, so this call has to turn it on
	// again as well as clear the percentage and the bar.
	view.setMode("second", 3);
	EXPECT_EQ(view.mode(), 3);
	EXPECT_EQ(percent(view), "0%");
	EXPECT_EQ(bar(view)->value(), 0);
	EXPECT_EQ(view.findChild<QLabel *>("progressContent")->text(), "second");
	EXPECT_TRUE(view.isRefreshing());

	// The text is shown even when its counts are ignored.
	view.updateProgressAndText("ignored count", 0, 0);
	EXPECT_EQ(view.findChild<QLabel *>("progressContent")->text(), "ignored count");
	EXPECT_EQ(percent(view), "0%");
}

TEST_F(ProgressView, HidingStopsTheRefresh)
{
	VTOProgressView view;
	view.show();
	view.setMode("downloading", 5);
	// 10 of 100 is short of the maximum, so the refresh is still on and only hide() can be what
	// ends it.
	view.updateProgress(10, 100);
	ASSERT_TRUE(view.isRefreshing());
	view.hide();
	EXPECT_FALSE(view.isRefreshing());
	// Hiding ends the refresh but keeps the last percentage.
	EXPECT_EQ(percent(view), "10%");
}

} // namespace
