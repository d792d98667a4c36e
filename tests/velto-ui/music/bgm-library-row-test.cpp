// One song of the free-music library: the cuts it offers, its lengths, and
// how it shows the preview states the dialog relays.

#include "music/VTOBgmLibraryItem.h"

#include <harness/test-env.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace bgm_library_row_test {

using namespace std::chrono_literals;

// A song with the given addresses (15 s, 30 s, 60 s, whole) and lengths.
VTOBgmItemData librarySong(const QString (&urls)[4], const int (&seconds)[4])
{
	// The row under test copies its cuts, lengths and texts out of this one record, so each test
	// describes a song only through the two arrays.
	VTOBgmItemData song;
	song.title = "Title";
	song.producer = "Producer";
	// Type 3 is the whole song, the cut that a fresh row is expected to have checked. It is set
	// even when the whole song has no address.
	song.duration_type = 3;
	// The type is also the index into both arrays: 0 is 15 s, 1 is 30 s, 2 is 60 s, 3 the whole
	// song. A record remembers the type an address first came with, so this order would matter
	// only if two cuts shared an address.
	for (int type : {2, 0, 1, 3}) {
		song.setUrl(urls[type], type);
		song.setDuration(type, seconds[type]);
	}
	return song;
}

// The tests reach the row's buttons and labels by object name and drive it as the dialog would:
// clicks on one side, media states on the other.
class LibraryRow : public testing::Test {
protected:
	// A QApplication has to exist before the first widget is built.
	void SetUp() override { vto::test::app(); }
	static QPushButton *button(const VTOBgmLibraryItem &row, const char *name)
	{
		// The name must be that of a real child: findChild answers null for an unknown one, and
		// the callers dereference the result at once.
		return row.findChild<QPushButton *>(name);
	}
	static QString label(const VTOBgmLibraryItem &row, const char *name)
	{
		return row.findChild<QLabel *>(name)->text();
	}
};

TEST_F(LibraryRow, AFreshRowShowsTheWholeSongsLengthAndOnlyTheCutsItHas)
{
	// Entry i of each array belongs to cut type i. The length is the whole song's: 200 s is 3 * 60
	// + 20, so "03:20"; 3725 s is 3600 + 2 * 60 + 5, so "01:02:05", with hours only when there are
	// some.
	struct Case {
		QString urls[4];
		int seconds[4];
		const char *length;
		bool shown[4];
	} cases[] = {
		{{"", "", "", "https://h/full.mp3"}, {0, 0, 0, 200}, "03:20", {false, false, false, true}},
		{{"https://h/15.mp3", "https://h/30.mp3", "", "https://h/full.mp3"},
		 {15, 30, 0, 3725},
		 "01:02:05",
		 {true, true, false, true}},
		// No whole song: its button is hidden but checked, and the length is 0.
		{{"", "https://h/30.mp3", "", ""}, {0, 30, 0, 0}, "00:00", {false, true, false, false}},
	};
	// In the order of the cut types, so that names[i] matches c.shown[i].
	const char *names[] = {"fifteenButton", "thirtyButton", "sixtyButton", "fullButton"};
	for (const Case &c : cases) {
		VTOBgmLibraryItem row(librarySong(c.urls, c.seconds));
		// isVisible() is false for each child of a window that is not shown, so the visibility
		// checks below need this call first.
		row.show();
		EXPECT_EQ(label(row, "itemDurationLabel"), c.length);
		for (int i = 0; i < 4; ++i)
			EXPECT_EQ(button(row, names[i])->isVisible(), c.shown[i]) << names[i] << " " << c.length;
		EXPECT_TRUE(button(row, "fullButton")->isChecked());
		// The chosen type stays 3 in the third case too, where only the 30 s cut has an address.
		EXPECT_EQ(row.GetData().duration_type, 3);
		EXPECT_TRUE(button(row, "addBtn")->isVisible());
		EXPECT_FALSE(button(row, "checkBtn")->isVisible());
	}
}

TEST_F(LibraryRow, PreviewStatesOfItsOwnUrlsChangeTheListenButtonAndTexts)
{
	const QString urls[4] = {"https://h/15.mp3", "https://h/30.mp3", "https://h/60.mp3", "https://h/full.mp3"};
	// The address picks the cut the state belongs to; the two flags are what the row must look
	// like after the step.
	struct Step {
		QString url;
		obs_media_state state;
		bool loading; // the animation runs, the listen button is hidden
		bool playing; // "play" on the listen button, "selected" on the texts
	} steps[] = {
		{urls[1], OBS_MEDIA_STATE_OPENING, true, false},
		{urls[1], OBS_MEDIA_STATE_BUFFERING, true, false},
		{urls[1], OBS_MEDIA_STATE_PLAYING, false, true},
		{urls[1], OBS_MEDIA_STATE_PAUSED, false, true},
		{"https://h/other.mp3", OBS_MEDIA_STATE_STOPPED, false, true},
		{urls[1], OBS_MEDIA_STATE_ENDED, false, false},
		{urls[2], OBS_MEDIA_STATE_OPENING, true, false},
		{urls[2], OBS_MEDIA_STATE_ERROR, false, false},
		{urls[0], OBS_MEDIA_STATE_PLAYING, false, true},
		{urls[0], OBS_MEDIA_STATE_STOPPED, false, false},
	};
	VTOBgmLibraryItem row(librarySong(urls, {15, 30, 60, 240}));
	row.show();
	QPushButton *listen = button(row, "listenBtn");
	QPushButton *loading = button(row, "loadingBtn");
	// One row goes through all the steps, so each starts from what the last one left. The step
	// with the foreign address relies on this: the row was paused, and a STOPPED that is not its
	// own must leave it looking as if it plays.
	for (const Step &s : steps) {
		row.onMediaStateChanged(s.url, s.state);
		const std::string at = s.url.toStdString() + " state " + std::to_string(int(s.state));
		EXPECT_EQ(loading->isVisible(), s.loading) << at;
		EXPECT_EQ(listen->isVisible(), !s.loading) << at;
		if (s.loading) {
			// The animation steps "status" on the loading button.
			const QVariant before = loading->property("status");
			// Only a change from the value read just before shows that the animation runs; the
			// value alone could be left over from an earlier step.
			EXPECT_TRUE(vto::test::waitUntil([&] { return loading->property("status") != before; }, 2s))
				<< at;
		}
		// A property that was never set reads as an invalid QVariant, whose toBool() is false, so
		// it counts as not playing.
		EXPECT_EQ(listen->property("play").toBool(), s.playing) << at;
		for (const char *name : {"nameLabel", "itemPointLabel", "itemProducerLabel", "itemDurationLabel"})
			EXPECT_EQ(row.findChild<QLabel *>(name)->property("selected").toBool(), s.playing)
				<< at << " " << name;
	}
	// The state of a cut checks that cut's button, whatever was chosen before.
	EXPECT_TRUE(button(row, "fifteenButton")->isChecked());
}

TEST_F(LibraryRow, ThePlayingThirtySecondCutChecksItsButtonAndShowsItsLength)
{
	const QString urls[4] = {"https://h/15.mp3", "https://h/30.mp3", "", "https://h/full.mp3"};
	// The 30 s cut is given 31 s so that the label proves it shows the record's length and not the
	// cut's nominal one.
	VTOBgmLibraryItem row(librarySong(urls, {15, 31, 0, 240}));
	// Another cut is chosen first, so that the media state below has a choice to move: type 0
	// becomes type 1.
	button(row, "fifteenButton")->click();
	ASSERT_EQ(row.GetData().duration_type, 0);
	row.onMediaStateChanged(urls[1], OBS_MEDIA_STATE_PLAYING);
	EXPECT_TRUE(button(row, "thirtyButton")->isChecked());
	EXPECT_FALSE(button(row, "fifteenButton")->isChecked());
	EXPECT_EQ(row.GetData().duration_type, 1);
	EXPECT_EQ(label(row, "itemDurationLabel"), "00:31");
}

TEST_F(LibraryRow, ClicksAreReportedAndACutChosenAgainIsReportedAgain)
{
	const QString urls[4] = {"https://h/15.mp3", "", "", "https://h/full.mp3"};
	VTOBgmLibraryItem row(librarySong(urls, {15, 0, 0, 240}));
	// The spies are attached before any click and count the whole sequence; the totals are
	// compared at the end.
	QSignalSpy listen(&row, &VTOBgmLibraryItem::ListenButtonClickedSignal);
	QSignalSpy add(&row, &VTOBgmLibraryItem::AddButtonClickedSignal);
	QSignalSpy checked(&row, &VTOBgmLibraryItem::CheckedButtonClickedSignal);
	QSignalSpy cut(&row, &VTOBgmLibraryItem::DurationTypeChangeSignal);
	row.show();
	button(row, "listenBtn")->click();
	button(row, "addBtn")->click();
	// Selecting the row hides the add button, after which the click goes to the check button.
	row.setSelectedState(true);
	EXPECT_FALSE(button(row, "addBtn")->isVisible());
	button(row, "checkBtn")->click();
	button(row, "fifteenButton")->click();
	EXPECT_EQ(label(row, "itemDurationLabel"), "00:15");
	// The button is already checked, yet this click has to be reported as well: two clicks, two
	// DurationTypeChangeSignal.
	button(row, "fifteenButton")->click();
	EXPECT_EQ(listen.size(), 1);
	EXPECT_EQ(add.size(), 1);
	EXPECT_EQ(checked.size(), 1);
	EXPECT_EQ(cut.size(), 2);
	// The signal carries the row itself as its first argument, which tells a receiver with many
	// rows which one changed.
	EXPECT_EQ(cut.first().first().value<VTOBgmLibraryItem *>(), &row);
}

TEST_F(LibraryRow, ACutInThePlayListIsMarkedOnItsButtonOnly)
{
	const QString urls[4] = {"https://h/15.mp3", "https://h/30.mp3", "https://h/60.mp3", "https://h/full.mp3"};
	VTOBgmLibraryItem row(librarySong(urls, {15, 30, 60, 240}));
	row.markInPlayList(urls[2]);
	// An address of no cut of this song must change nothing, so the mark on the 60 s button stays
	// the only one.
	row.markInPlayList("https://h/not-this-song.mp3");
	EXPECT_TRUE(button(row, "sixtyButton")->property("selected").toBool());
	for (const char *other : {"fifteenButton", "thirtyButton", "fullButton"})
		EXPECT_FALSE(button(row, other)->property("selected").toBool()) << other;
	EXPECT_TRUE(row.hasUrl(urls[2]));
	EXPECT_FALSE(row.hasUrl("https://h/not-this-song.mp3"));
}

TEST_F(LibraryRow, ALongTitleIsElidedAfterAResizeAndAShortOneShownWhole)
{
	const QString urls[4] = {"", "", "", "https://h/full.mp3"};
	VTOBgmItemData song = librarySong(urls, {0, 0, 0, 240});
	// 28 characters repeated six times make 168, far more than 120 pixels can hold.
	song.title = QString("A very long title of a song ").repeated(6);
	VTOBgmLibraryItem row(song);
	row.resize(490, 70);
	row.show();
	auto *name = row.findChild<QLabel *>("nameLabel");
	// Narrowing the label, not the row, is what has to trigger the eliding.
	name->setFixedWidth(120);
	// The text need not change within setFixedWidth itself, so the test waits for it, up to 2 s.
	EXPECT_TRUE(vto::test::waitUntil([&] { return name->text() != song.title; }, 2s));
	EXPECT_TRUE(name->text().endsWith(QChar(0x2026)));
	// Measured with the label's own font, since another font would give another width.
	EXPECT_LE(QFontMetrics(name->font()).horizontalAdvance(name->text()), 120);
	// With room enough the full title has to come back, so the row must keep it apart from the
	// label, whose text was cut.
	name->setFixedWidth(4000);
	EXPECT_TRUE(vto::test::waitUntil([&] { return name->text() == song.title; }, 2s));
}

} // namespace bgm_library_row_test
