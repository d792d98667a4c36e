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

#include <harness/test-env.h>

#include <libbasekit/network-state.h>
#include <libwidgetkit/VTOCategoryButton.h>

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace bgm_library_test {

using bgm_dock_test::drain;

class LibraryDialog : public bgm_dock_test::BgmDock {
protected:
	void SetUp() override
	{
		// The texts the user reads are the shipped ones.
		tree.writeLocale("en-US.ini",
				 vto::test::readFile(vto::test::sourcePath("data/velto-studio/locale/en-US.ini")));
		ASSERT_TRUE(obsui_test::obsApp().InitLocale());
		ASSERT_NE(lookup_text("Bgm.library.title"), "Bgm.library.title");
		BgmDock::SetUp();
		if (HasFatalFailure())
			return;
		ASSERT_NE(vto::test::loadEngineModule("obs-ffmpeg"), nullptr);
		ASSERT_TRUE(catalogue.start());
		music = addMusic(scene, "Music");
		drain();
		view->SelectCurrentSource();
		ASSERT_EQ(view->CurrentSourceName(), "Music");
	}
	void TearDown() override
	{
		delete dialog.data();
		VTOBgmSharedStore::Instance().ClearCachePlayList();
		vto::NetworkState::instance()->reportAvailability(true);
		BgmDock::TearDown();
	}

	// A catalogue of three groups; "Hit" is recommended. Songs play for
	// `seconds`.
	void loadCatalogue(double seconds = 1.0)
	{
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
			QLayout *layout = page->widget()->layout();
			for (int i = 0; i < layout->count(); ++i)
				if (auto *r = qobject_cast<VTOBgmLibraryItem *>(layout->itemAt(i)->widget()))
					titles.append(r->GetData().title);
		}
		return titles;
	}
	void clickGroup(const QString &id)
	{
		for (VTOCategoryButton *button : dialog->findChildren<VTOCategoryButton *>())
			if (button->text() == id)
				button->click();
		drain();
	}
	void click(VTOBgmLibraryItem *r, const char *button)
	{
		ASSERT_NE(r, nullptr);
		r->findChild<QPushButton *>(button)->click();
		drain();
	}
	bool waitState(const QString &url, obs_media_state state)
	{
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
		const QStringList parts = text.split("|");
		EXPECT_EQ(parts.size(), 2) << text.toStdString();
		return parts.size() == 2 ? "<span style='color:#effc35'>" + parts[0] + "</span> " + parts[1] : text;
	}

	obsui_test::InstallTree tree;
	Catalogue catalogue;
	obs_sceneitem_t *music = nullptr;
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
	loadCatalogue(1.0);
	open();
	VTOBgmLibraryItem *hit = row("Hit");
	click(hit, "listenBtn");
	ASSERT_NE(dialog->PreviewSource(), nullptr);
	obs_source_t *player = dialog->PreviewSource();
	EXPECT_STREQ(obs_source_get_name(player), "background-music-audition");
	EXPECT_STREQ(obs_source_get_id(player), "ffmpeg_source");
	EXPECT_EQ(obs_source_get_monitoring_type(player), OBS_MONITORING_TYPE_MONITOR_ONLY);
	EXPECT_TRUE(obs_obj_is_private(player));
	{
		OBSDataAutoRelease settings = obs_source_get_settings(player);
		EXPECT_EQ(QString::fromUtf8(obs_data_get_string(settings, "local_file")), hitUrl);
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
	const vto::test::RefusingPort refusing;
	ASSERT_NE(refusing.port(), 0);
	const QString missing = catalogue.base() + "/missing.mp3";
	const QString closed = QString("http://127.0.0.1:%1/x.mp3").arg(refusing.port());
	ASSERT_TRUE(catalogue.load(
		{Catalogue::group("RETRO", {Catalogue::song("f1", "Gone", {{missing, 15}, {closed, 30}, {}, {}})})}));
	open();
	VTOBgmLibraryItem *gone = row("Gone");
	for (const char *cut : {"fifteenButton", "thirtyButton"}) {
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
	states.clear();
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
	click(hit, "fifteenButton");
	ASSERT_TRUE(waitState(hit15Url, OBS_MEDIA_STATE_PLAYING));
	EXPECT_TRUE(restedBefore(hitUrl, hit15Url));
	EXPECT_TRUE(hit->findChild<QPushButton *>("fifteenButton")->isChecked());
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
	hit->findChild<QPushButton *>("fifteenButton")->click();
	hit->onMediaStateChanged(hitUrl, OBS_MEDIA_STATE_PLAYING);
	drain();
	ASSERT_TRUE(waitState(hit15Url, OBS_MEDIA_STATE_PLAYING));
	EXPECT_EQ(dialog->CurrentPreviewUrl(), hit15Url);
	EXPECT_TRUE(hit->findChild<QPushButton *>("fifteenButton")->isChecked());
	EXPECT_EQ(hit->GetData().duration_type, 0);
}

TEST_F(LibraryDialog, WithoutANetworkListeningOnlyTellsSoEvenAfterItReturns)
{
	loadCatalogue(30.0);
	open();
	click(row("Hit"), "listenBtn");
	ASSERT_TRUE(waitState(hitUrl, OBS_MEDIA_STATE_PLAYING));
	vto::NetworkState::instance()->reportAvailability(false);
	drain();
	ASSERT_TRUE(waitRest(hitUrl));
	// The stopped player may still tell a later state of its end.
	EXPECT_TRUE(vto::test::waitUntilQuiet([&] { return qsizetype(states.size()); }, 300ms, 10s));
	vto::NetworkState::instance()->reportAvailability(true);
	drain();
	toasts.clear();
	states.clear();
	click(row("Hit"), "listenBtn");
	EXPECT_EQ(toasts, (QStringList{lookup_text("Bgm.library.no.network")}));
	EXPECT_TRUE(states.empty()) << statesOf(hitUrl);
	// Choosing cuts still works offline.
	click(row("Hit"), "addBtn");
	EXPECT_EQ(VTOBgmSharedStore::Instance().CachePlayListCount(), 1);
}

// How many connections the network state's signal has: QObject's protected
// count, reached through a class of our own.
int network_state_listeners()
{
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
	const int before = network_state_listeners();
	for (int opening = 0; opening < 3; ++opening) {
		SCOPED_TRACE(opening);
		open();
		EXPECT_EQ(network_state_listeners(), before + 1);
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
	ASSERT_TRUE(
		catalogue.load({Catalogue::group("RETRO", {Catalogue::song("f1", "File",
									   {{"file://" + file, 15},
									    {"file:" + file, 30},
									    {"ftp://127.0.0.1/x.mp3", 60},
									    {"http://example.com/x.mp3", 90}}),
							   Catalogue::song("ok", "Web", {{}, {}, {}, {song, 100}})})}));
	open();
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
	click(row("Hit"), "fifteenButton");
	// Another cut of a selected song is not selected yet.
	EXPECT_FALSE(row("Hit")->isSelectedState());
	click(row("Hit"), "addBtn");
	click(row("Apple"), "addBtn");
	ASSERT_EQ(VTOBgmSharedStore::Instance().CachePlayListCount(), 3);
	EXPECT_EQ(count(), highlighted(lookup_text("Bgm.library.selected.more").arg(3)));
	EXPECT_TRUE(count().startsWith("<span style='color:#effc35'>3 "));

	// The same title and cut from another group's row.
	clickGroup("PLAYFUL");
	toasts.clear();
	click(row("Hit"), "addBtn");
	EXPECT_EQ(toasts, (QStringList{lookup_text("Bgm.Add.Free.Music.Once")}));
	EXPECT_EQ(VTOBgmSharedStore::Instance().CachePlayListCount(), 3);
	EXPECT_FALSE(row("Hit")->isSelectedState());

	clickGroup("RETRO");
	click(row("Apple"), "checkBtn");
	EXPECT_FALSE(row("Apple")->isSelectedState());
	EXPECT_EQ(VTOBgmSharedStore::Instance().CachePlayListCount(), 2);
}

TEST_F(LibraryDialog, OkHandsOverNewestFirstWithoutCutsThePlayListHolds)
{
	loadCatalogue();
	// The play list holds the whole "Hit" already.
	obs_sceneitem_remove(music);
	music = addMusic(scene, "Music", {hitUrl});
	drain();
	view->SelectCurrentSource();
	ASSERT_TRUE(view->ExistUrl(hitUrl));
	open();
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
	ASSERT_EQ(handed.size(), 1);
	EXPECT_TRUE(handed.first().first().value<QList<VTOBgmItemData>>().isEmpty());
}

TEST_F(LibraryDialog, CancelCloseAndDestructionDropTheSelection)
{
	loadCatalogue();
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
			ASSERT_TRUE(vto::test::waitUntil([&] { return dialog.isNull(); }, 5s));
		} else {
			delete dialog.data();
		}
		drain();
		EXPECT_EQ(VTOBgmSharedStore::Instance().CachePlayListCount(), 0) << way;
		EXPECT_EQ(handed.size(), 0) << way;
		delete dialog.data();
	}
}

TEST_F(LibraryDialog, AHotSongHasOneRowAndARevisitedPageListsByTitle)
{
	loadCatalogue();
	open();
	VTOBgmLibraryItem *hit = row("Hit");
	ASSERT_NE(hit, nullptr);
	clickGroup("HOT");
	EXPECT_EQ(shownTitles(), (QStringList{"Hit"}));
	EXPECT_EQ(row("Hit"), hit);
	EXPECT_EQ(row("Hit")->GetData().group, "HOT");
	click(row("Hit"), "addBtn");
	clickGroup("RETRO");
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
	EXPECT_TRUE(row("Hit")->findChild<QPushButton *>("fifteenButton")->property("selected").toBool());
	EXPECT_FALSE(row("Hit")->findChild<QPushButton *>("fullButton")->property("selected").toBool());
	EXPECT_FALSE(row("Apple")->findChild<QPushButton *>("fullButton")->property("selected").toBool());
}

TEST_F(LibraryDialog, TheDocksLibraryButtonAddsThePickedSongsWithTheirGroupsCover)
{
	loadCatalogue();
	bool seen = false;
	QTimer::singleShot(0, [&] {
		auto *library = qobject_cast<VTOBgmLibraryView *>(QApplication::activeModalWidget());
		if (!library)
			return;
		seen = true;
		EXPECT_EQ(library->initialSize(), QSize(720, 650));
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
	EXPECT_EQ(list.first().cover_path, ":/resource/images/bgm/group-retro.svg");
	EXPECT_FALSE(QImage(list.first().cover_path).isNull());
}

} // namespace bgm_library_test
