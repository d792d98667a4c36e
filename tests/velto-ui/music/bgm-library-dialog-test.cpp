// The free-music library dialog over the dock, with the catalogue and its
// songs on 127.0.0.1 and the preview played by the engine's media source.

#include "bgm-dock-fixture.hpp"
#include "bgm-library-fixture.hpp"
#include "install-tree.hpp"
#include "obs-app.hpp"

#include "music/VTOBgmLibraryItem.h"
#include "music/VTOBgmLibraryView.h"
#include "music/VTOBgmSharedStore.h"

#include "locale.hpp"

#include <harness/ffprobe.h>
#include <harness/test-env.h>
#include <velto-backend/backend.h>

#include <libbasekit/network-state.h>
#include <libwidgetkit/VTOCategoryButton.h>

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSet>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace bgm_library_test {

using bgm_dock_test::drain;

// Fixture that puts the library dialog over the music dock, feeds it a catalogue from a local
// server, and records what the dialog tells. open() connects two signals, so media states land in
// `states` and messages in `toasts`, both in order of arrival. The row helpers see only the page
// on show, so a test must switch group before it asks for a row of another one. Neither record is
// emptied between openings; a test clears them itself when older entries would count.
class LibraryDialog : public bgm_dock_test::BgmDock {
protected:
	void SetUp() override
	{
		// The texts the user reads are the shipped ones.
		tree.writeLocale("en-US.ini",
				 vto::test::readFile(vto::test::sourcePath("data/velto-studio/locale/en-US.ini")));
		// The locale file has to be in the tree before this call reads it. The next check makes
		// sure that a lookup gives a text and not its own key, since later expectations compare
		// against lookup_text() and would otherwise match key with key.
		ASSERT_TRUE(obsui_test::obsApp().InitLocale());
		ASSERT_NE(lookup_text("Bgm.library.title"), "Bgm.library.title");
		BgmDock::SetUp();
		// A fatal assertion in the base SetUp() only leaves that function, so without this check
		// the set-up would go on with a dock that is half made.
		if (HasFatalFailure())
			return;
		// The preview player is an "ffmpeg_source", which this module registers.
		ASSERT_NE(vto::test::loadEngineModule("obs-ffmpeg"), nullptr);
		ASSERT_TRUE(catalogue.start());
		music = addMusic(scene, "Music");
		drain();
		view->SelectCurrentSource();
		ASSERT_EQ(view->CurrentSourceName(), "Music");
	}
	void TearDown() override
	{
		// The dialog goes before the shared store is emptied and before the base class takes the
		// dock away. The pointer is null when a test has already deleted the dialog, and deleting
		// null does nothing.
		delete dialog.data();
		VTOBgmSharedStore::Instance().ClearCachePlayList();
		// The network state is one object for the whole process. A test that fails while it is
		// reported offline would otherwise leave the next tests offline.
		vto::NetworkState::instance()->reportAvailability(true);
		BgmDock::TearDown();
	}

	// A catalogue of three groups; "Hit" is recommended. Songs play for
	// `seconds`.
	void loadCatalogue(double seconds = 1.0)
	{
		// Only these three addresses are given a song to serve. The other songs below have
		// addresses but no audio behind them, so they suit selecting and listing, not listening.
		// The lengths in the catalogue, such as 200, are only what it claims; the audio lasts
		// `seconds`.
		hitUrl = catalogue.serveSong("/hit.mp3", seconds);
		hit15Url = catalogue.serveSong("/hit-15.mp3", seconds);
		calmUrl = catalogue.serveSong("/calm.mp3", seconds);
		ASSERT_FALSE(hitUrl.isEmpty());
		const QString base = catalogue.base();
		ASSERT_TRUE(catalogue.load(
			{Catalogue::group("RETRO",
					  {Catalogue::song("r2", "Zebra", {{}, {}, {}, {base + "/z.mp3", 90}}),
					   Catalogue::song("r1", "Hit", {{hit15Url, 15}, {}, {}, {hitUrl, 200}}, true),
					   Catalogue::song("r3", "Apple", {{}, {}, {}, {base + "/a.mp3", 80}})}),
			 Catalogue::group("ACTION", {Catalogue::song("a1", "Calm", {{}, {}, {}, {calmUrl, 120}})}),
			 Catalogue::group("PLAYFUL",
					  {Catalogue::song("p1", "Hit", {{}, {}, {}, {base + "/p1.mp3", 60}})})}));
	}
	VTOBgmLibraryView *open()
	{
		dialog = new VTOBgmLibraryView(view);
		dialog->resize(720, 650);
		dialog->show();
		// The dialog is both sender and context, so the connection ends with it and a later open()
		// does not record a state twice.
		QObject::connect(
			dialog, &VTOBgmLibraryView::signal_meida_state_changed, dialog,
			[this](const QString &url, obs_media_state state) { states.emplace_back(url, state); });
		QObject::connect(dialog, &VTOBgmLibraryView::ToastShown, dialog,
				 [this](const QString &text) { toasts.append(text); });
		drain();
		return dialog;
	}
	// The row of that title on the page shown.
	VTOBgmLibraryItem *row(const QString &title) const
	{
		// Two songs are titled "Hit", one in RETRO and one in PLAYFUL, and rows of hidden pages
		// remain children of the dialog. The visibility test picks the one the user sees; with no
		// such row the result is null.
		for (VTOBgmLibraryItem *candidate : dialog->findChildren<VTOBgmLibraryItem *>())
			if (candidate->GetData().title == title && candidate->isVisible())
				return candidate;
		return nullptr;
	}
	QStringList shownTitles() const
	{
		QStringList titles;
		for (QScrollArea *page : dialog->findChildren<QScrollArea *>("musicLibraryList")) {
			if (!page->isVisible())
				continue;
			// The order is read from the layout, because findChildren() follows the object tree
			// and not the position on the page. Layout entries that are no rows, such as spacers,
			// are passed over.
			QLayout *layout = page->widget()->layout();
			for (int i = 0; i < layout->count(); ++i)
				if (auto *r = qobject_cast<VTOBgmLibraryItem *>(layout->itemAt(i)->widget()))
					titles.append(r->GetData().title);
		}
		return titles;
	}
	void clickGroup(const QString &id)
	{
		// The buttons carry the group id as their text. An id that no button has changes nothing.
		for (VTOCategoryButton *button : dialog->findChildren<VTOCategoryButton *>())
			if (button->text() == id)
				button->click();
		drain();
	}
	void click(VTOBgmLibraryItem *r, const char *button)
	{
		// In a helper a fatal assertion returns from the helper alone, so the test goes on after a
		// missing row with the failure recorded. The button name must be one the row has, as the
		// found button is used directly.
		ASSERT_NE(r, nullptr);
		r->findChild<QPushButton *>(button)->click();
		drain();
	}
	bool waitState(const QString &url, obs_media_state state)
	{
		// The whole record is searched, not just its newest entry, so a state that has come and
		// gone still counts. That lets a test ask for OPENING after PLAYING has already arrived.
		// To wait for a fresh occurrence, clear `states` first.
		return vto::test::waitUntil(
			[&] {
				for (const auto &[u, s] : states)
					if (u == url && s == state)
						return true;
				return false;
			},
			10s);
	}
	bool atRest(const QString &url) const
	{
		// Walks from the newest entry back and judges by the first one for `url`. With OPENING,
		// PLAYING, STOPPED recorded the answer is true; one more OPENING makes it false. An
		// address with no entry is not at rest.
		for (auto it = states.rbegin(); it != states.rend(); ++it)
			if (it->first == url)
				return it->second == OBS_MEDIA_STATE_STOPPED || it->second == OBS_MEDIA_STATE_ENDED ||
				       it->second == OBS_MEDIA_STATE_NONE || it->second == OBS_MEDIA_STATE_ERROR;
		return false;
	}
	bool waitRest(const QString &url)
	{
		return vto::test::waitUntil([&] { return atRest(url); }, 10s);
	}
	// The states the dialog told for `url`, in order, and the player's own now.
	std::string statesOf(const QString &url) const
	{
		// Text for failure messages, with states as their enum numbers. Opening, then playing,
		// with the player still playing reads "told: 2 1 ; the player is in 1". The last number is
		// -1 when there is no dialog or no player yet.
		std::string told;
		for (const auto &[u, s] : states)
			if (u == url)
				told += std::to_string(int(s)) + " ";
		obs_source_t *player = dialog ? dialog->PreviewSource() : nullptr;
		return "told: " + told + "; the player is in " +
		       std::to_string(player ? int(obs_source_media_get_state(player)) : -1);
	}
	// Where the first state of `second` comes after the last one of `first`
	// at rest.
	bool restedBefore(const QString &first, const QString &second) const
	{
		// SIZE_MAX stands for "not found", and both must be found. Only STOPPED counts as rest
		// here, and the earliest one is taken. With Hit STOPPED, Calm OPENING, Calm PLAYING the
		// indexes are 0 and 1, so the answer is true. Clear `states` before the switch, or a
		// STOPPED from an earlier listen is the one found.
		size_t rest = SIZE_MAX, opening = SIZE_MAX;
		for (size_t i = 0; i < states.size(); ++i) {
			if (states[i].first == first && states[i].second == OBS_MEDIA_STATE_STOPPED && rest == SIZE_MAX)
				rest = i;
			if (states[i].first == second && opening == SIZE_MAX)
				opening = i;
		}
		return rest != SIZE_MAX && opening != SIZE_MAX && rest < opening;
	}
	QString count() const { return dialog->findChild<QLabel *>("countLabel")->text(); }
	// A count text as the label shows it: the part before "|" in yellow.
	static QString highlighted(const QString &text)
	{
		// The text must hold exactly one "|". "a|b" becomes "a" inside the span, a space, then
		// "b"; any other text fails the check and comes back unchanged.
		const QStringList parts = text.split("|");
		EXPECT_EQ(parts.size(), 2) << text.toStdString();
		return parts.size() == 2 ? "<span style='color:#effc35'>" + parts[0] + "</span> " + parts[1] : text;
	}

	obsui_test::InstallTree tree;
	Catalogue catalogue;
	// The scene item of the dock's current music source. Tests that need a filled play list remove
	// it and put a new one in its place.
	obs_sceneitem_t *music = nullptr;
	// Turns null by itself when the dialog is deleted, whoever deletes it. Tests rely on that to
	// see that a closed dialog is gone.
	QPointer<VTOBgmLibraryView> dialog;
	std::vector<std::pair<QString, obs_media_state>> states;
	QStringList toasts;
	QString hitUrl, hit15Url, calmUrl;
};

TEST_F(LibraryDialog, GroupsComeInTheLibrarysOrderAndTheFirstIsShown)
{
	loadCatalogue();
	open();
	QStringList buttons;
	// A "*" after the text marks the checked button, so one comparison covers the order and the
	// choice. "HOT" is in no group of the document; it comes from the recommended song and stands
	// last.
	for (VTOCategoryButton *button : dialog->findChildren<VTOCategoryButton *>())
		buttons.append(button->text() + (button->isChecked() ? "*" : ""));
	EXPECT_EQ(buttons, (QStringList{"RETRO*", "ACTION", "PLAYFUL", "HOT"}));
	EXPECT_EQ(dialog->CurrentGroup(), "RETRO");
	// First built in document order.
	EXPECT_EQ(shownTitles(), (QStringList{"Zebra", "Hit", "Apple"}));
	EXPECT_EQ(dialog->windowTitle(), lookup_text("Bgm.library.title"));
}

TEST_F(LibraryDialog, ListeningPlaysTheCutFromTheLoopbackServerUntilItsEnd)
{
	// One second of audio lets the song reach its own end within the wait below, with no click to
	// stop it.
	loadCatalogue(1.0);
	open();
	VTOBgmLibraryItem *hit = row("Hit");
	click(hit, "listenBtn");
	ASSERT_NE(dialog->PreviewSource(), nullptr);
	obs_source_t *player = dialog->PreviewSource();
	EXPECT_STREQ(obs_source_get_name(player), "background-music-audition");
	EXPECT_STREQ(obs_source_get_id(player), "ffmpeg_source");
	// Monitor-only sound goes to the user's monitoring device and stays out of the output mix, so
	// a preview is not streamed or recorded.
	EXPECT_EQ(obs_source_get_monitoring_type(player), OBS_MONITORING_TYPE_MONITOR_ONLY);
	// A private source is kept out of the engine's public list of sources, so the preview does not
	// turn up among the user's own.
	EXPECT_TRUE(obs_obj_is_private(player));
	{
		OBSDataAutoRelease settings = obs_source_get_settings(player);
		EXPECT_EQ(QString::fromUtf8(obs_data_get_string(settings, "local_file")), hitUrl);
		// With looping on, the player would start over and the row would not come to rest by
		// itself.
		EXPECT_FALSE(obs_data_get_bool(settings, "looping"));
	}
	ASSERT_TRUE(waitState(hitUrl, OBS_MEDIA_STATE_OPENING));
	ASSERT_TRUE(waitState(hitUrl, OBS_MEDIA_STATE_PLAYING));
	EXPECT_TRUE(hit->findChild<QPushButton *>("listenBtn")->property("play").toBool());
	EXPECT_EQ(dialog->CurrentPreviewUrl(), hitUrl);
	ASSERT_TRUE(waitRest(hitUrl));
	EXPECT_FALSE(hit->findChild<QPushButton *>("listenBtn")->property("play").toBool());
	EXPECT_TRUE(dialog->CurrentPreviewUrl().isEmpty());
	EXPECT_TRUE(catalogue.requestedPaths().contains("/hit.mp3"));
	EXPECT_EQ(toasts, (QStringList{lookup_text("Bgm.Preview.Played")}));
}

TEST_F(LibraryDialog, ACutThatCannotBeOpenedReturnsItsRowToRest)
{
	// Two ways to fail are tried: a path the running server has no song for, and a port that
	// refuses the connection. The object stays alive for the whole test because the second address
	// depends on its port.
	const vto::test::RefusingPort refusing;
	ASSERT_NE(refusing.port(), 0);
	const QString missing = catalogue.base() + "/missing.mp3";
	const QString closed = QString("http://127.0.0.1:%1/x.mp3").arg(refusing.port());
	ASSERT_TRUE(catalogue.load(
		{Catalogue::group("RETRO", {Catalogue::song("f1", "Gone", {{missing, 15}, {closed, 30}, {}, {}})})}));
	open();
	VTOBgmLibraryItem *gone = row("Gone");
	for (const char *cut : {"fifteenButton", "thirtyButton"}) {
		// Cut numbers follow the order of the addresses in the catalogue: 0 is the fifteen-second
		// cut, 1 the thirty-second one. The second round also shows that a failure leaves the row
		// able to try again.
		const QString url = gone->url(QString(cut) == "fifteenButton" ? 0 : 1);
		click(gone, cut);
		ASSERT_TRUE(waitState(url, OBS_MEDIA_STATE_OPENING)) << cut;
		ASSERT_TRUE(waitRest(url)) << cut << ", " << statesOf(url);
		EXPECT_FALSE(gone->findChild<QPushButton *>("loadingBtn")->isVisible()) << cut;
		EXPECT_FALSE(gone->findChild<QPushButton *>("listenBtn")->property("play").toBool()) << cut;
		EXPECT_TRUE(dialog->CurrentPreviewUrl().isEmpty()) << cut;
	}
}

TEST_F(LibraryDialog, ASecondClickStopsAndAnotherSongPutsTheFirstRowToRestFirst)
{
	// Thirty seconds keep the song from ending on its own, so a rest seen below comes from the
	// click.
	loadCatalogue(30.0);
	open();
	click(row("Hit"), "listenBtn");
	ASSERT_TRUE(waitState(hitUrl, OBS_MEDIA_STATE_PLAYING));
	click(row("Hit"), "listenBtn");
	ASSERT_TRUE(waitRest(hitUrl));
	EXPECT_TRUE(dialog->CurrentPreviewUrl().isEmpty());
	EXPECT_NE(obs_source_media_get_state(dialog->PreviewSource()), OBS_MEDIA_STATE_PLAYING);

	click(row("Hit"), "listenBtn");
	ASSERT_TRUE(waitState(hitUrl, OBS_MEDIA_STATE_PLAYING));
	// Drops the STOPPED of the earlier second click. Otherwise restedBefore() would find that one
	// and pass without the switch having stopped anything.
	states.clear();
	// The playing row is now on a hidden page. Its song must still be put to rest when a row on
	// another page starts.
	clickGroup("ACTION");
	click(row("Calm"), "listenBtn");
	ASSERT_TRUE(waitState(calmUrl, OBS_MEDIA_STATE_PLAYING));
	EXPECT_TRUE(restedBefore(hitUrl, calmUrl));
	EXPECT_EQ(dialog->CurrentPreviewUrl(), calmUrl);
	// Only the first listen told that the preview is heard by the user alone.
	EXPECT_EQ(toasts.count(lookup_text("Bgm.Preview.Played")), 1);
}

TEST_F(LibraryDialog, OnThePreviewedRowItsCheckedCutStopsAndAnotherCutSwitches)
{
	loadCatalogue(30.0);
	open();
	VTOBgmLibraryItem *hit = row("Hit");
	click(hit, "listenBtn");
	ASSERT_TRUE(waitState(hitUrl, OBS_MEDIA_STATE_PLAYING));
	states.clear();
	// While its row is being previewed, a click on another cut starts that cut at once, with no
	// click on the listen button. The old address must rest before the new one opens.
	click(hit, "fifteenButton");
	ASSERT_TRUE(waitState(hit15Url, OBS_MEDIA_STATE_PLAYING));
	EXPECT_TRUE(restedBefore(hitUrl, hit15Url));
	EXPECT_TRUE(hit->findChild<QPushButton *>("fifteenButton")->isChecked());
	// The same button again: the cut is now both checked and heard, so this click stops it.
	click(hit, "fifteenButton");
	ASSERT_TRUE(waitRest(hit15Url));
	EXPECT_TRUE(dialog->CurrentPreviewUrl().isEmpty());
}

// The heard cut's own state can reach the row between the click on another
// cut and its handling; the choice still stands.
TEST_F(LibraryDialog, AStateOfTheHeardCutArrivingWithAChoiceOfAnotherLeavesTheChoice)
{
	loadCatalogue(30.0);
	open();
	VTOBgmLibraryItem *hit = row("Hit");
	click(hit, "listenBtn");
	ASSERT_TRUE(waitState(hitUrl, OBS_MEDIA_STATE_PLAYING));
	states.clear();
	// Clicked directly and not through click(), which would drain the events. The state is handed
	// to the row by hand before drain() lets the pending work run, which gives the order the test
	// is about.
	hit->findChild<QPushButton *>("fifteenButton")->click();
	hit->onMediaStateChanged(hitUrl, OBS_MEDIA_STATE_PLAYING);
	drain();
	ASSERT_TRUE(waitState(hit15Url, OBS_MEDIA_STATE_PLAYING));
	EXPECT_EQ(dialog->CurrentPreviewUrl(), hit15Url);
	EXPECT_TRUE(hit->findChild<QPushButton *>("fifteenButton")->isChecked());
	// Type 0 is the fifteen-second cut, so the row's own record followed the choice as well as the
	// button.
	EXPECT_EQ(hit->GetData().duration_type, 0);
}

TEST_F(LibraryDialog, OfflineASongOfThisMachinePlaysOnAndOneFromElsewhereIsOnlyToldOf)
{
	hitUrl = catalogue.serveSong("/hit.mp3", 30.0);
	ASSERT_FALSE(hitUrl.isEmpty());
	const QString away = "https://music.example/far.mp3";
	ASSERT_TRUE(
		catalogue.load({Catalogue::group("RETRO", {Catalogue::song("r1", "Hit", {{}, {}, {}, {hitUrl, 30}}),
							   Catalogue::song("r2", "Far", {{}, {}, {}, {away, 30}})})}));
	open();
	click(row("Hit"), "listenBtn");
	ASSERT_TRUE(waitState(hitUrl, OBS_MEDIA_STATE_PLAYING));
	// The system says the network went: what this machine serves still plays.
	vto::NetworkState::instance()->reportAvailability(false);
	drain();
	EXPECT_FALSE(atRest(hitUrl)) << statesOf(hitUrl);
	EXPECT_EQ(dialog->CurrentPreviewUrl(), hitUrl);
	click(row("Hit"), "listenBtn");
	ASSERT_TRUE(waitRest(hitUrl));
	// Late states of the stopped song must have arrived before `states` is cleared. One that came
	// after would mix with those of the next listen.
	EXPECT_TRUE(vto::test::waitUntilQuiet([&] { return qsizetype(states.size()); }, 300ms, 10s));
	toasts.clear();
	states.clear();
	click(row("Hit"), "listenBtn");
	EXPECT_TRUE(waitState(hitUrl, OBS_MEDIA_STATE_PLAYING)) << "offline, a song of this machine plays";
	EXPECT_FALSE(toasts.contains(lookup_text("Bgm.library.no.network")));

	// A song from elsewhere is not fetched while offline, even after the network returns.
	toasts.clear();
	click(row("Far"), "listenBtn");
	EXPECT_EQ(toasts, (QStringList{lookup_text("Bgm.library.no.network")}));
	EXPECT_NE(dialog->CurrentPreviewUrl(), away);
	vto::NetworkState::instance()->reportAvailability(true);
	drain();
	toasts.clear();
	click(row("Far"), "listenBtn");
	EXPECT_EQ(toasts, (QStringList{lookup_text("Bgm.library.no.network")}));
	// Choosing cuts still works offline.
	click(row("Far"), "addBtn");
	EXPECT_EQ(VTOBgmSharedStore::Instance().CachePlayListCount(), 1);
}

// How many connections the network state's signal has: QObject's protected
// count, reached through a class of our own.
int network_state_listeners()
{
	// A protected member may be named only through the deriving class, but `&Listeners::receivers`
	// has the type of a pointer to a QObject member. It can therefore be called on an object that
	// is no Listeners at all. No Listeners object is ever made.
	struct Listeners : QObject {
		static int of(const QObject *object)
		{
			return (object->*(&Listeners::receivers))(SIGNAL(stateChanged(bool)));
		}
	};
	return Listeners::of(vto::NetworkState::instance());
}

TEST_F(LibraryDialog, EachOpeningListensToTheNetworkOnlyWhileItsDialogLives)
{
	loadCatalogue();
	// Other listeners may exist already, so the test compares with this count and not with zero.
	const int before = network_state_listeners();
	for (int opening = 0; opening < 3; ++opening) {
		SCOPED_TRACE(opening);
		open();
		EXPECT_EQ(network_state_listeners(), before + 1);
		// The count must fall back after each deletion. A connection that stayed would add one per
		// round, and three rounds would show it growing.
		delete dialog.data();
		drain();
		EXPECT_EQ(network_state_listeners(), before) << "the dialog's listener outlived it";
	}
}

TEST_F(LibraryDialog, ASongAddressThatIsNoWebAddressIsNeverPlayed)
{
	const QString song = catalogue.serveSong("/real.mp3", 30.0);
	// A real song on disk: FFmpeg would play it if it were handed over.
	const QString file = Catalogue::makeSong(30.0);
	ASSERT_FALSE(file.isEmpty());
	// One cut for each kind of address to refuse: a file URL with and without the slashes, an ftp
	// address on this very machine, and plain http to another host. The song "Web" is the one that
	// may play.
	ASSERT_TRUE(
		catalogue.load({Catalogue::group("RETRO", {Catalogue::song("f1", "File",
									   {{"file://" + file, 15},
									    {"file:" + file, 30},
									    {"ftp://127.0.0.1/x.mp3", 60},
									    {"http://example.com/x.mp3", 90}}),
							   Catalogue::song("ok", "Web", {{}, {}, {}, {song, 100}})})}));
	open();
	// A permitted song plays first, so the player exists and its "local_file" holds a known value.
	// Each refused click below must leave that value as it is.
	click(row("Web"), "listenBtn");
	ASSERT_TRUE(waitState(song, OBS_MEDIA_STATE_PLAYING));
	obs_source_t *player = dialog->PreviewSource();
	const char *cuts[] = {"fifteenButton", "thirtyButton", "sixtyButton", "fullButton"};
	for (const char *cut : cuts) {
		toasts.clear();
		click(row("File"), cut);
		OBSDataAutoRelease settings = obs_source_get_settings(player);
		EXPECT_EQ(QString::fromUtf8(obs_data_get_string(settings, "local_file")), song) << cut;
		EXPECT_EQ(toasts, (QStringList{lookup_text("Bgm.library.preview.refused")})) << cut;
	}
	// What was playing stopped, and nothing else started.
	EXPECT_TRUE(waitRest(song));
	EXPECT_TRUE(dialog->CurrentPreviewUrl().isEmpty());
	// No state was told for the file or for the other host, so neither got as far as being opened.
	for (const auto &[url, state] : states)
		EXPECT_FALSE(url.contains(file) || url.contains("example.com")) << url.toStdString();
}

TEST_F(LibraryDialog, TheSelectionCountsCutsAndRefusesTheSameCutTwice)
{
	loadCatalogue();
	open();
	click(row("Hit"), "addBtn");
	EXPECT_TRUE(row("Hit")->isSelectedState());
	EXPECT_EQ(count(), highlighted(lookup_text("Bgm.library.selected.one")));
	// Selection belongs to a cut, not to a song. The whole "Hit" stays in the store while the row,
	// now showing its fifteen-second cut, reads as not selected.
	click(row("Hit"), "fifteenButton");
	// Another cut of a selected song is not selected yet.
	EXPECT_FALSE(row("Hit")->isSelectedState());
	click(row("Hit"), "addBtn");
	click(row("Apple"), "addBtn");
	// Three entries from two songs: the whole "Hit", its fifteen-second cut, and "Apple".
	ASSERT_EQ(VTOBgmSharedStore::Instance().CachePlayListCount(), 3);
	EXPECT_EQ(count(), highlighted(lookup_text("Bgm.library.selected.more").arg(3)));
	EXPECT_TRUE(count().startsWith("<span style='color:#effc35'>3 "));

	// The same title and cut from another group's row.
	clickGroup("PLAYFUL");
	toasts.clear();
	// This "Hit" has another id and another address than the one selected in RETRO. It is refused
	// all the same, since title and cut are alike, and the count stays at 3.
	click(row("Hit"), "addBtn");
	EXPECT_EQ(toasts, (QStringList{lookup_text("Bgm.Add.Free.Music.Once")}));
	EXPECT_EQ(VTOBgmSharedStore::Instance().CachePlayListCount(), 3);
	EXPECT_FALSE(row("Hit")->isSelectedState());

	clickGroup("RETRO");
	// The check button takes the shown cut out again, so the count goes from 3 to 2.
	click(row("Apple"), "checkBtn");
	EXPECT_FALSE(row("Apple")->isSelectedState());
	EXPECT_EQ(VTOBgmSharedStore::Instance().CachePlayListCount(), 2);
}

TEST_F(LibraryDialog, OkHandsOverNewestFirstWithoutCutsThePlayListHolds)
{
	loadCatalogue();
	// The play list holds the whole "Hit" already.
	obs_sceneitem_remove(music);
	// The source is made anew with the address already in its play list, then selected again so
	// that the dock reads that list.
	music = addMusic(scene, "Music", {hitUrl});
	drain();
	view->SelectCurrentSource();
	ASSERT_TRUE(view->ExistUrl(hitUrl));
	open();
	// The spies must exist before the click on OK, as they record only what is emitted after they
	// are made.
	QSignalSpy handed(dialog.data(), &VTOBgmLibraryView::AddCachePlayList);
	QSignalSpy accepted(dialog.data(), &QDialog::accepted);
	click(row("Apple"), "addBtn");
	click(row("Hit"), "addBtn");
	click(row("Zebra"), "addBtn");
	dialog->findChild<QPushButton *>("Ok")->click();
	drain();
	ASSERT_EQ(handed.size(), 1);
	QStringList titles;
	for (const VTOBgmItemData &song : handed.first().first().value<QList<VTOBgmItemData>>())
		titles.append(song.title);
	// Picked in the order Apple, Hit, Zebra. "Hit" drops out because the play list has its
	// address, and the rest is turned round, which leaves Zebra, Apple.
	EXPECT_EQ(titles, (QStringList{"Zebra", "Apple"}));
	EXPECT_EQ(accepted.size(), 1);
	EXPECT_EQ(VTOBgmSharedStore::Instance().CachePlayListCount(), 0);
	EXPECT_TRUE(count().isEmpty());
}

TEST_F(LibraryDialog, OkWithOnlyCutsThePlayListHoldsHandsOverAnEmptyList)
{
	loadCatalogue();
	obs_sceneitem_remove(music);
	music = addMusic(scene, "Music", {hitUrl});
	drain();
	view->SelectCurrentSource();
	open();
	QSignalSpy handed(dialog.data(), &VTOBgmLibraryView::AddCachePlayList);
	click(row("Hit"), "addBtn");
	dialog->findChild<QPushButton *>("Ok")->click();
	drain();
	// The signal still comes once, with an empty list, so a receiver has to cope with having
	// nothing to add.
	ASSERT_EQ(handed.size(), 1);
	EXPECT_TRUE(handed.first().first().value<QList<VTOBgmItemData>>().isEmpty());
}

TEST_F(LibraryDialog, CancelCloseAndDestructionDropTheSelection)
{
	loadCatalogue();
	// Way 0 is the Cancel button, way 1 the window's close, way 2 plain deletion. Each must empty
	// the shared store, which outlives the dialog, or the next opening would start with old picks.
	for (int way = 0; way < 3; ++way) {
		open();
		QSignalSpy handed(dialog.data(), &VTOBgmLibraryView::AddCachePlayList);
		click(row("Apple"), "addBtn");
		ASSERT_EQ(VTOBgmSharedStore::Instance().CachePlayListCount(), 1);
		if (way == 0) {
			dialog->findChild<QPushButton *>("Cancel")->click();
		} else if (way == 1) {
			// The window's close button, on a dialog that goes when closed as the dock's does.
			dialog->setAttribute(Qt::WA_DeleteOnClose);
			dialog->close();
			// The deletion on close is deferred, so the test waits for the guarded pointer to turn
			// null.
			ASSERT_TRUE(vto::test::waitUntil([&] { return dialog.isNull(); }, 5s));
		} else {
			delete dialog.data();
		}
		drain();
		EXPECT_EQ(VTOBgmSharedStore::Instance().CachePlayListCount(), 0) << way;
		EXPECT_EQ(handed.size(), 0) << way;
		// Needed after Cancel, which leaves the dialog object alive. In the other two ways the
		// pointer is null here.
		delete dialog.data();
	}
}

TEST_F(LibraryDialog, AHotSongHasOneRowAndARevisitedPageListsByTitle)
{
	loadCatalogue();
	open();
	// Kept to compare identity: the very same widget has to appear on both pages, so its selection
	// and preview state go with it.
	VTOBgmLibraryItem *hit = row("Hit");
	ASSERT_NE(hit, nullptr);
	clickGroup("HOT");
	EXPECT_EQ(shownTitles(), (QStringList{"Hit"}));
	EXPECT_EQ(row("Hit"), hit);
	EXPECT_EQ(row("Hit")->GetData().group, "HOT");
	click(row("Hit"), "addBtn");
	clickGroup("RETRO");
	// The first build kept the document order Zebra, Hit, Apple. Coming back lists by title, with
	// the shared row returned to its place.
	EXPECT_EQ(shownTitles(), (QStringList{"Apple", "Hit", "Zebra"}));
	EXPECT_EQ(row("Hit"), hit);
	EXPECT_TRUE(hit->isSelectedState());
	// Another song of the same title is not the recommended one.
	clickGroup("PLAYFUL");
	ASSERT_NE(row("Hit"), nullptr);
	EXPECT_NE(row("Hit"), hit);
	EXPECT_EQ(row("Hit")->url(3), catalogue.base() + "/p1.mp3");
	clickGroup("RETRO");
	EXPECT_EQ(row("Hit"), hit);

	// Rows that moved between pages leave nothing behind once the dialog is gone.
	delete dialog.data();
	// Showing another window makes the event loop run layout and painting after the deletion, when
	// anything still referring to a moved row would be used.
	QWidget after;
	after.resize(100, 100);
	after.show();
	EXPECT_TRUE(vto::test::waitUntil([&] { return after.isVisible() && !after.visibleRegion().isEmpty(); }, 5s));
	drain();
}

TEST_F(LibraryDialog, TheCutsThePlayListHoldsAreMarked)
{
	loadCatalogue();
	obs_sceneitem_remove(music);
	music = addMusic(scene, "Music", {hit15Url});
	drain();
	view->SelectCurrentSource();
	open();
	// The mark goes by the address of the cut. Only the fifteen-second address is in the play
	// list, so the whole cut of the same song stays unmarked.
	EXPECT_TRUE(row("Hit")->findChild<QPushButton *>("fifteenButton")->property("selected").toBool());
	EXPECT_FALSE(row("Hit")->findChild<QPushButton *>("fullButton")->property("selected").toBool());
	EXPECT_FALSE(row("Apple")->findChild<QPushButton *>("fullButton")->property("selected").toBool());
}

TEST_F(LibraryDialog, TheDocksLibraryButtonAddsThePickedSongsWithTheirGroupsCover)
{
	loadCatalogue();
	bool seen = false;
	// Has to be queued before the library button is pressed. That call runs the modal dialog and
	// returns only once it closes, so this code runs inside the dialog's own event loop.
	QTimer::singleShot(0, [&] {
		auto *library = qobject_cast<VTOBgmLibraryView *>(QApplication::activeModalWidget());
		if (!library)
			return;
		seen = true;
		EXPECT_EQ(library->initialSize(), QSize(720, 650));
		// Kept in the guarded pointer so that the test can see below that the closed dialog was
		// deleted.
		dialog = library;
		for (VTOBgmLibraryItem *r : library->findChildren<VTOBgmLibraryItem *>())
			if (r->GetData().title == "Apple")
				r->findChild<QPushButton *>("addBtn")->click();
		drain();
		library->findChild<QPushButton *>("Ok")->click();
	});
	view->OnLibraryBtnClicked();
	drain();
	ASSERT_TRUE(seen);
	// Gone once closed.
	EXPECT_TRUE(dialog.isNull());
	const QList<VTOBgmItemData> list = view->PlayList()->GetData();
	ASSERT_EQ(list.size(), 1);
	EXPECT_EQ(list.first().title, "Apple");
	// The path is made from the group id in lower case: RETRO gives group-retro.svg.
	EXPECT_EQ(list.first().cover_path, ":/resource/images/bgm/group-retro.svg");
	EXPECT_FALSE(QImage(list.first().cover_path).isNull());
}

// The local back end on a thread of its own: the engine's media thread
// reads its songs while the test's thread may wait on the engine.
class BackendThread {
public:
	explicit BackendThread(const QString &content)
	{
		// Work invoked on `context` runs in this thread's event loop. The back end is made,
		// changed and destroyed through it, so it lives on one thread for its whole life.
		context.moveToThread(&thread);
		thread.start();
		// Blocking makes `port` valid when the constructor returns and keeps the captured
		// references alive while they are used. Such a call must come from another thread, as it
		// would wait on itself from this one.
		QMetaObject::invokeMethod(
			&context,
			[&] {
				backend = std::make_unique<vto::backend::Backend>();
				backend->setContentRoot(content);
				port = backend->start();
			},
			Qt::BlockingQueuedConnection);
	}
	~BackendThread()
	{
		// The back end goes while the event loop still runs. After quit() nothing would handle the
		// call, and the blocking wait would not end.
		QMetaObject::invokeMethod(
			&context, [&] { backend.reset(); }, Qt::BlockingQueuedConnection);
		thread.quit();
		thread.wait();
	}
	// Points the studio's service settings at it.
	bool use()
	{
		const QString settings = vto::test::makeTempDir("backend") + "/service-settings.ini";
		// A port of 0 or less counts as a failed start, and then the studio's settings are left
		// alone.
		if (port <= 0 || !backend->writeServiceSettings(settings))
			return false;
		vto::settings::useFile(settings);
		return true;
	}

	QThread thread;
	QObject context;
	std::unique_ptr<vto::backend::Backend> backend;
	int port = 0;
};

QString local_content()
{
	return vto::test::runDir() + "/data/velto-backend/content";
}

// The category's document loaded anew; true once it is Ready.
bool load_music()
{
	// The callback holds its own share of the flag. If the wait times out and this function
	// returns, a late answer still writes to living memory.
	auto loaded = std::make_shared<std::atomic<bool>>(false);
	CategoryMusic::instance().download();
	vto::rsm::getResourceManager()->getGroups(CategoryMusic::id(),
						  [loaded](const QList<vto::rsm::Group> &) { *loaded = true; });
	// An answer alone is not taken as success; the document's state must be Ready too.
	return vto::test::waitUntil([&] { return loaded->load(); }, 10s) &&
	       vto::rsm::getResourceManager()->getJsonState(CategoryMusic::id()) == vto::rsm::Ready;
}

// The loudest sample of a file's or an address's audio, in dB, from ffmpeg's meter.
double max_volume(const QString &input)
{
	// The null output decodes everything and keeps nothing. The meter reports on the error stream
	// at info level, so a quieter log level would hide the line read below.
	const auto run = vto::test::runProcess(
		"ffmpeg", {"-v", "info", "-i", input, "-af", "volumedetect", "-f", "null", "-"}, 30s);
	const QRegularExpressionMatch match =
		QRegularExpression("max_volume: (-?[0-9.]+) dB").match(QString::fromUtf8(run.err));
	// A line with "max_volume: -7.0 dB" gives -7.0. When no such line is found, -1000 lies below
	// every threshold used here, so a failed run cannot pass for audible sound.
	return match.hasMatch() ? match.captured(1).toDouble() : -1000.0;
}

// The back end's free-music library as the build made it: its groups as
// the studio reads them, "HOT" made of the recommended songs, a picture for
// every group, and every cut an MP3 of the length it claims that plays.
TEST_F(LibraryDialog, TheLocalBackEndsLibraryListsItsGroupsAndEveryCutIsTheSongItNames)
{
	BackendThread local(local_content());
	ASSERT_TRUE(local.use());
	ASSERT_TRUE(load_music());
	// The list is read straight from disk, so the expected groups and songs do not come through
	// the code under test.
	const QJsonObject document =
		QJsonDocument::fromJson(vto::test::readFile(local_content() + "/lists/music.json")).object();
	QStringList listed;
	QStringList recommended;
	int songs = 0;
	for (const QJsonValue &group : document.value("groups").toArray()) {
		listed.append(group.toObject().value("groupId").toString());
		for (const QJsonValue &item : group.toObject().value("items").toArray()) {
			++songs;
			if (item.toObject().value("recommendFlag").toBool())
				recommended.append(item.toObject().value("title").toString());
		}
	}
	EXPECT_GE(listed.size(), 2);
	EXPECT_GE(songs, 6);
	QStringList shown = groupIds();
	// "HOT" is made by the library and is not in the document. Taking it out proves it was there
	// and leaves two sets to compare, with order disregarded.
	EXPECT_TRUE(shown.removeOne(CategoryMusic::hotGroupId()));
	EXPECT_EQ(QSet<QString>(shown.begin(), shown.end()), QSet<QString>(listed.begin(), listed.end()));
	QStringList hot = titlesOf(CategoryMusic::hotGroupId());
	hot.sort();
	recommended.sort();
	EXPECT_FALSE(hot.isEmpty());
	// Both lists are sorted, since order is not the point. Being lists and not sets, they would
	// also show a song listed twice.
	EXPECT_EQ(hot, recommended);

	int cuts = 0;
	for (const QString &group : groupIds()) {
		SCOPED_TRACE(group.toStdString());
		EXPECT_FALSE(QImage(":/resource/images/bgm/group-" + group.toLower() + ".svg").isNull())
			<< "a picture for the group's songs in the dock";
		for (const vto::rsm::Item &item : CategoryMusic::instance().getGroup(group).items) {
			const VTOBgmItemData song(group, item);
			// The four types are fifteen, thirty and sixty seconds and the whole song. An empty
			// address means that the song lacks that cut, which is allowed.
			for (int type = 0; type < 4; ++type) {
				const QString url = song.url(type);
				if (url.isEmpty())
					continue;
				SCOPED_TRACE(url.toStdString());
				++cuts;
				EXPECT_TRUE(VTOBgmLibraryView::IsPlayableUrl(url));
				const auto probe = vto::test::ffprobe(url);
				ASSERT_TRUE(probe.has_value());
				ASSERT_NE(probe->firstOf("audio"), nullptr);
				EXPECT_EQ(probe->firstOf("audio")->codec, "mp3");
				EXPECT_NEAR(probe->duration, song.duration(type), 1.0);
				EXPECT_GE(probe->duration, 10.0);
				EXPECT_LE(probe->duration, 30.5);
				EXPECT_GT(max_volume(url), -20.0) << "the cut is heard";
			}
		}
	}
	// Without a lower bound, a library with no addresses would skip every check above and pass.
	// Recommended songs are counted twice, once in their group and once in "HOT".
	EXPECT_GE(cuts, 6);
}

// A list the back end serves damaged keeps the library loaded before; a
// song gone from it answers not found, and the list still loads.
TEST_F(LibraryDialog, ADamagedLocalListKeepsTheLoadedLibraryAndAMissingSongIsNotFound)
{
	BackendThread local(local_content());
	ASSERT_TRUE(local.use());
	ASSERT_TRUE(load_music());
	const QStringList before = groupIds();
	const QString damaged = vto::test::makeTempDir("damaged");
	ASSERT_TRUE(vto::test::writeFile(damaged + "/lists/music.json", "{\"groups\": [ cut short"));
	// The root is changed on the back end's own thread, and the call waits, so the download below
	// already meets the damaged list.
	QMetaObject::invokeMethod(
		&local.context, [&] { local.backend->setContentRoot(damaged); }, Qt::BlockingQueuedConnection);
	CategoryMusic::instance().download();
	// load_music() is no use here, as it succeeds only on Ready. This wait is for Failed.
	ASSERT_TRUE(vto::test::waitUntil(
		[] { return vto::rsm::getResourceManager()->getJsonState(CategoryMusic::id()) == vto::rsm::Failed; },
		10s));
	EXPECT_EQ(groupIds(), before) << "the songs the user saw stay";

	// The list as it was, its songs gone.
	const QString missing = vto::test::makeTempDir("missing");
	// QFile::copy() makes no folders, so this one has to exist first. Only the list is copied, so
	// its addresses lead to songs that are not there.
	ASSERT_TRUE(QDir().mkpath(missing + "/lists"));
	ASSERT_TRUE(QFile::copy(local_content() + "/lists/music.json", missing + "/lists/music.json"));
	QMetaObject::invokeMethod(
		&local.context, [&] { local.backend->setContentRoot(missing); }, Qt::BlockingQueuedConnection);
	ASSERT_TRUE(load_music());
	EXPECT_EQ(groupIds(), before);
	const VTOBgmItemData first(before.last(), CategoryMusic::instance().getGroup(before.last()).items.front());
	EXPECT_FALSE(vto::test::ffprobe(first.url(3)).has_value()) << "not served, so not playable";
}

// The user's path: the library dialog over the dock shows the local back
// end's songs, a cut is heard in the preview, and the cut added to the
// music source's play list is heard in a recording.
TEST_F(LibraryDialog, ASongOfTheLocalLibraryIsPreviewedAddedAndHeardInARecording)
{
	BackendThread local(local_content());
	ASSERT_TRUE(local.use());
	ASSERT_TRUE(load_music());
	open();
	QStringList buttons;
	for (VTOCategoryButton *button : dialog->findChildren<VTOCategoryButton *>())
		buttons.append(button->text());
	EXPECT_TRUE(buttons.contains(CategoryMusic::hotGroupId()));
	const QStringList titles = shownTitles();
	ASSERT_FALSE(titles.isEmpty());
	VTOBgmLibraryItem *song = row(titles.first());
	ASSERT_NE(song, nullptr);
	click(song, "listenBtn");
	const QString previewed = dialog->CurrentPreviewUrl();
	// The prefix with the port shows that the song comes from this test's back end.
	ASSERT_TRUE(previewed.startsWith(QStringLiteral("http://127.0.0.1:%1/content/music/").arg(local.port)))
		<< previewed.toStdString();
	ASSERT_TRUE(waitState(previewed, OBS_MEDIA_STATE_PLAYING));
	click(song, "listenBtn");
	ASSERT_TRUE(waitRest(previewed));

	const QString title = song->GetData().title;
	const QString cut = song->url(0);
	ASSERT_FALSE(cut.isEmpty()) << "a fifteen-second cut";
	// The first dialog has to go, so that the one the dock opens next is the only library dialog
	// around.
	delete dialog.data();

	// Added from the dock's library button, as the user does.
	bool picked = false;
	QTimer::singleShot(0, [&] {
		auto *library = qobject_cast<VTOBgmLibraryView *>(QApplication::activeModalWidget());
		if (!library)
			return;
		for (VTOBgmLibraryItem *r : library->findChildren<VTOBgmLibraryItem *>()) {
			if (r->GetData().title != title || !r->isVisible())
				continue;
			// The cut is chosen before it is added, because adding takes the cut the row shows.
			// `cut` above is the address of this same type.
			r->findChild<QPushButton *>("fifteenButton")->click();
			drain();
			r->findChild<QPushButton *>("addBtn")->click();
			drain();
			picked = true;
			break;
		}
		// Pressed even when no row matched. The modal loop then ends and the check on `picked`
		// reports the failure, where the test would otherwise hang.
		library->findChild<QPushButton *>("Ok")->click();
	});
	view->OnLibraryBtnClicked();
	drain();
	ASSERT_TRUE(picked);
	ASSERT_TRUE(vto::test::waitUntil([&] { return view->ExistUrl(cut); }, 5s)) << "in the music source's play list";
	EXPECT_EQ(view->PlayList()->GetData().first().cover_path,
		  ":/resource/images/bgm/group-" + view->PlayList()->GetData().first().group.toLower() + ".svg");

	obs_source_t *source = obs_sceneitem_get_source(music);
	// The source is told what to play through its private data: the method, the address, the cut
	// type as text and the title. The restart that follows begins the song.
	OBSDataAutoRelease play = obs_data_create();
	obs_data_set_string(play, "method", "bgm_play");
	obs_data_set_string(play, "music", cut.toUtf8().constData());
	obs_data_set_string(play, "duration_type", "0");
	obs_data_set_string(play, "title", title.toUtf8().constData());
	vto_source_set_private_data(source, play);
	obs_source_media_restart(source);
	ASSERT_TRUE(vto::test::waitUntil([&] { return obs_source_media_get_state(source) == OBS_MEDIA_STATE_PLAYING; },
					 10s));

	ASSERT_NE(vto::test::loadEngineModule("obs-x264"), nullptr);
	// The scene is what goes out.
	obs_set_output_source(0, obs_scene_get_source(scene));
	// Registered at once, so the output channel is emptied even when an assertion below leaves the
	// test early.
	vto::test::atCaseEnd([] { obs_set_output_source(0, nullptr); });
	OBSEncoderAutoRelease aac = obs_audio_encoder_create("ffmpeg_aac", "aac", nullptr, 0, nullptr);
	ASSERT_TRUE(aac);
	obs_encoder_set_audio(aac, obs_get_audio());
	OBSDataAutoRelease x264Settings = obs_data_create();
	obs_data_set_string(x264Settings, "preset", "ultrafast");
	OBSEncoderAutoRelease x264 = obs_video_encoder_create("obs_x264", "video", x264Settings, nullptr);
	ASSERT_TRUE(x264);
	obs_encoder_set_video(x264, obs_get_video());
	const QString path = vto::test::makeTempDir("recording") + "/with-music.mkv";
	OBSDataAutoRelease outSettings = obs_data_create();
	obs_data_set_string(outSettings, "path", path.toUtf8().constData());
	// The muxer comes from the module loaded in SetUp(), and it records whatever the scene on
	// channel 0 gives out, picture and sound.
	OBSOutputAutoRelease output = obs_output_create("ffmpeg_muxer", "recording", outSettings, nullptr);
	obs_output_set_video_encoder(output, x264);
	obs_output_set_audio_encoder(output, aac, 0);
	ASSERT_TRUE(obs_output_start(output));
	const int64_t started = obs_source_media_get_time(source);
	// Media time is in milliseconds, so at least two seconds of the song pass while the recording
	// runs. Measuring by the song and not by the clock also proves that it moves on.
	ASSERT_TRUE(vto::test::waitUntil([&] { return obs_source_media_get_time(source) > started + 2000; }, 10s));
	obs_output_stop(output);
	// Stopping is asynchronous. The file is complete only when the output is no longer active, so
	// it must not be probed earlier.
	ASSERT_TRUE(vto::test::waitUntil([&] { return !obs_output_active(output); }, 15s));
	const auto probe = vto::test::ffprobe(path);
	ASSERT_TRUE(probe.has_value());
	ASSERT_NE(probe->firstOf("audio"), nullptr);
	// The song peaks near -7 dBFS; a silent recording reads about -91.
	EXPECT_GT(max_volume(path), -25.0) << "the song is heard in the recording";
	obs_source_media_stop(source);
}

} // namespace bgm_library_test
