// The wizard's info rows on their own: the look of each kind, the texts and
// their enabled state, and the loading animation's shared frame.

#include "wizard-fixture.hpp"

#include "locale.hpp"
#include "widzardView/VTOWizardInfoView.h"

#include <harness/test-env.h>

#include <QFrame>
#include <QLabel>
#include <QRegularExpression>
#include <QTimer>

using namespace std::chrono_literals;

namespace wizard_test {
namespace {

// Adds nothing of its own; the name only groups the row tests.
class WizardRowsTest : public WizardTest {};

TEST_F(WizardRowsTest, EachKindHasItsIconHiddenPartsAndCursorProperty)
{
	// One row of the table for each kind, holding what the form must show. A null text means the
	// property must be unset, which reads as an empty string.
	struct Case {
		int kind;
		const char *icon; // "type" of the icon; null: none set
		bool timeShown, pointShown, infoFrameShown, wraps;
		const char *tipType;
		const char *cursorProperty; // set to true on the row; null: neither
	};
	// Kind 7 is none of the four named ones. It shows what a row looks like with no kind applied:
	// all parts shown, no icon type and neither cursor property.
	const Case cases[] = {
		{Alert, "alert", false, false, true, true, "alert", "notShowHandCursor"},
		{Calendar, "calendar", true, true, true, false, "calendar", "notShowHandCursor"},
		{Blog, "blog", true, true, false, true, nullptr, "showHandCursor"},
		{Discord, "que", true, true, false, true, nullptr, "showHandCursor"},
		{7, nullptr, true, true, true, true, nullptr, nullptr},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.kind);
		// The host owns the row and deletes it at the end of each round.
		QWidget host;
		auto *row = new VTOWizardInfoView(c.kind, &host);
		host.show();
		const auto *ui = row->form();
		EXPECT_EQ(row->objectName(), "VTOWizardInfoView");
		EXPECT_EQ(ui->iconLabel->property("type").toString(), c.icon ? QString(c.icon) : QString());
		// isHidden asks about the widget's own state and not its parents'. That matters for Blog
		// and Discord, where the time label isn't hidden itself though the frame checked below is.
		EXPECT_EQ(!ui->timeLabel->isHidden(), c.timeShown);
		EXPECT_EQ(!ui->pointLabel->isHidden(), c.pointShown);
		EXPECT_EQ(!ui->infoFrame->isHidden(), c.infoFrameShown);
		EXPECT_EQ(ui->infoLabel->wordWrap(), c.wraps);
		EXPECT_EQ(ui->tipLabel->property("type").toString(), c.tipType ? QString(c.tipType) : QString());
		// Both names are checked for each kind, so a row that sets the wrong one or both fails. A
		// property never set reads as false.
		for (const char *name : {"showHandCursor", "notShowHandCursor"})
			EXPECT_EQ(row->property(name).toBool(),
				  c.cursorProperty && QByteArray(name) == c.cursorProperty)
				<< name;
		EXPECT_FALSE(ui->loading->isVisibleTo(&host)) << "no spinner until loading";
		// The frame covers the row's content, so it has to let mouse events through for the row
		// itself to get them.
		EXPECT_TRUE(ui->contentFrame->testAttribute(Qt::WA_TransparentForMouseEvents));
	}
}

TEST_F(WizardRowsTest, AnEmptyTimeGreysTheTitleAndHidesTheTimeLine)
{
	QWidget host;
	auto *row = new VTOWizardInfoView(Calendar, &host);
	host.show();
	// An empty time turns the title off and hides the frame; the second call on the same row must
	// undo both, so the state can't be set one way only.
	row->setInfo("Morning show", QString(), "Twitch");
	EXPECT_EQ(row->form()->infoLabel->text(), "Morning show");
	EXPECT_FALSE(row->form()->infoLabel->isEnabled());
	// isVisible is true only when the parents are shown too, so the host has to be shown before
	// this for the later check to hold.
	EXPECT_FALSE(row->form()->infoFrame->isVisible());
	row->setInfo("Morning show", "May 03, 2024 3:07 PM", "Twitch");
	EXPECT_TRUE(row->form()->infoLabel->isEnabled());
	EXPECT_TRUE(row->form()->infoFrame->isVisible());
	EXPECT_EQ(row->form()->tipLabel->text(), "Twitch");
}

TEST_F(WizardRowsTest, LoadingShowsTheGreyTextAndTwoRowsShareOneFrameThatWrapsAfterEight)
{
	QWidget host;
	auto *first = new VTOWizardInfoView(Calendar, &host);
	auto *second = new VTOWizardInfoView(Calendar, &host);
	host.show();
	ASSERT_NE(first->loadingTimer(), nullptr) << "made by the first turn-off";
	EXPECT_FALSE(first->loadingTimer()->isActive());

	// The row is filled first, so the empty time and tip below show that loading cleared them and
	// not that they were never set.
	first->setInfo("Earlier", "today", "tip");
	first->setLoading(true);
	EXPECT_TRUE(first->form()->loading->isVisible());
	EXPECT_TRUE(first->form()->infoLabel->text().contains("color:#BABABA;"));
	EXPECT_TRUE(first->form()->infoLabel->text().contains(lookup_text("WizardView.LoadingSchedule")));
	EXPECT_TRUE(first->form()->timeLabel->text().isEmpty());
	EXPECT_TRUE(first->form()->tipLabel->text().isEmpty());

	// Each tick of each running row moves the one frame on; it never leaves 1..8.
	second->setLoading(true);
	// Reads the frame's number out of the style sheet, so "loading-3.svg" gives 3; a sheet without
	// such a name adds nothing to seen.
	static const QRegularExpression frame(R"(loading-(\d+)\.svg)");
	QList<int> seen;
	const auto record = [&](VTOWizardInfoView *row) {
		const auto match = frame.match(row->form()->loading->styleSheet());
		if (match.hasMatch())
			seen << match.captured(1).toInt();
	};
	// The connection is queued so that recording runs from the event loop, after the row's direct
	// handler for the same tick has set the new picture. A direct one would depend on the order of
	// connecting.
	for (VTOWizardInfoView *row : {first, second})
		QObject::connect(
			row->loadingTimer(), &QTimer::timeout, row, [&record, row] { record(row); },
			Qt::QueuedConnection);
	// Both rows add to the same list. Sixteen entries leave room for two rounds of eight, enough
	// to see the last frame and the first after the wrap.
	EXPECT_TRUE(vto::test::waitUntil([&] { return seen.size() >= 16; }, 10s));
	for (int value : seen) {
		EXPECT_GE(value, 1);
		EXPECT_LE(value, 8);
	}
	EXPECT_TRUE(seen.contains(8) && seen.contains(1));
	// The frame is asked of the class and not of a row, as both rows share it.
	const int before = VTOWizardInfoView::loadingFrame();
	EXPECT_GE(before, 1);
	EXPECT_LE(before, 8);

	first->setLoading(false);
	second->setLoading(false);
	EXPECT_FALSE(first->form()->loading->isVisible());
	EXPECT_TRUE(first->form()->infoLabel->text().contains(lookup_text("WizardView.LoadingSchedule")))
		<< "the loading text stays until the owner gives new information";
	// The first drain lets calls still queued from the last ticks run out before the frame is
	// read; the second would give a timer left running the chance to move it.
	drain();
	const int stopped = VTOWizardInfoView::loadingFrame();
	drain();
	EXPECT_EQ(VTOWizardInfoView::loadingFrame(), stopped) << "no timer runs";
}

} // namespace
} // namespace wizard_test
