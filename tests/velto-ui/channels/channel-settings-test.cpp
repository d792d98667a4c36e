// The channel settings dialog on the real channel store: tile order, the
// platform filter and its guide page, what OK, Cancel and a frame close
// write back, and a store change while the user is choosing.

#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "channels/ChannelsSetting/ChannelItem.h"
#include "channels/ChannelsSetting/ChannelsSettingsWidget.h"
#include "journal-records.hpp"

#include <harness/events.h>
#include <harness/test-env.h>

#include <host-api/alert-sink.h>
#include <host-api/host-api.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QResource>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using namespace channel_data;

namespace channel_settings_test {
namespace {

using Records = QMap<QString, QVariantMap>;

// The dialog's own texts come back marked, so a test sees which key it shows.
class MarkingTranslator : public QTranslator {
public:
	// A QTranslator without a loaded file counts as empty; this one makes its texts up in
	// translate(), so it has to say that it has some.
	bool isEmpty() const override { return false; }
	QString translate(const char *context, const char *sourceText, const char *, int) const override
	{
		// A null string means "not translated here", so Qt goes on to other translators and at
		// last to the source text. Only the dialog's own context gets the mark.
		if (qstrcmp(context, "ChannelsSettingsWidget") != 0)
			return {};
		return QStringLiteral("T:") + QString::fromUtf8(sourceText);
	}
};

// Builds the text the translator gives for a key: "Channels.ALL" becomes "T:Channels.ALL". The
// prefix here and in translate() must stay the same, or the text checks fail.
QString t(const char *key)
{
	return QStringLiteral("T:") + QString::fromUtf8(key);
}

// Shared state for configPath, which is a plain function and has no fixture object to ask for the
// folder.
QString &settingsConfigFolder()
{
	static QString folder;
	return folder;
}

// Returns what snprintf returns: the full path length without the terminator, even if the buffer
// was too short. Folder "/tmp/x" and name "a.json" give "/tmp/x/a.json" and 13.
int configPath(char *buffer, size_t size, const char *name)
{
	return std::snprintf(buffer, size, "%s/%s", settingsConfigFolder().toUtf8().constData(), name);
}

// A working, displayed channel by default. The nickname comes from the UUID ("ok" gives "ok
// nick"), and no display order is set, so a test that depends on order passes one in extra.
QVariantMap record(const QString &uuid, int type, const QString &name, const QVariantMap &extra = {})
{
	QVariantMap r{{g_channelUUID, uuid},
		      {g_data_type, type},
		      {QStringLiteral("channel_name"), name},
		      {g_channelStatus, 7},
		      {g_nickName, uuid + QStringLiteral(" nick")},
		      {g_displayPlatformName, name},
		      {g_displayState, true}};
	// Runs last because insert replaces an existing key, so a value in extra wins over the
	// default, as with a display state of false for a hidden channel.
	for (auto it = extra.cbegin(); it != extra.cend(); ++it)
		r.insert(it.key(), it.value());
	return r;
}

// Standard strings, unlike QString, are printed as readable text by a failing gtest comparison.
std::vector<std::string> strings(const QStringList &list)
{
	std::vector<std::string> out;
	for (const QString &s : list)
		out.push_back(s.toStdString());
	return out;
}

// Gives each test an emptied store, a fresh config folder and recorded alerts. The store is one
// shared instance, so it is cleared both before and after a test.
class ChannelSettingsTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		QCoreApplication::installTranslator(&translator);
		// The folder is set before the callback is registered, since configPath reads it at each
		// call.
		settingsConfigFolder() = vto::test::makeTempDir("config");
		vto_set_config_path(configPath);
		store = VTOChannelDataAPI::instance();
		store->clearAll();
		// Alerts are recorded and answered with their default button, so none waits for a person.
		// The handler captures this fixture, so TearDown has to remove it.
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			alerts.push_back(request);
			return request.defaultButton;
		});
		// Both spies start after clearAll, so nothing the clearing emits is counted.
		written = std::make_unique<QSignalSpy>(store, &VTOChannelDataAPI::addChannelForDashBord);
		holds = std::make_unique<QSignalSpy>(store, &VTOChannelDataAPI::holdOnChannelArea);
	}
	void TearDown() override
	{
		// The dialog goes first, while the store, the alert handler, the config path and the
		// translator it may use are still in place.
		dialog.reset();
		written.reset();
		holds.reset();
		vto::alerts::clearHandler();
		store->clearAll();
		vto_set_config_path(nullptr);
		QCoreApplication::removeTranslator(&translator);
	}

	// Stores the records and hands the same records to a new dialog.
	Records stored(const QList<QVariantMap> &list)
	{
		// Returns the records as the store holds them, not as they were passed in; the caller
		// gives them to open(). The map sorts by UUID, so the order of the list is lost.
		Records records;
		for (const QVariantMap &r : list) {
			store->addChannelInfo(r, false);
			records.insert(r.value(g_channelUUID).toString(),
				       store->getChannelInfo(r.value(g_channelUUID).toString()));
		}
		return records;
	}
	// Filter is either an index or a platform name, and picks the setChannelsInfo overload. Tests
	// that call exec() themselves pass false for show. A failed ASSERT here ends open() only, not
	// the test that called it.
	template<typename Filter> void open(const Records &records, const Filter &filter, bool show = true)
	{
		// An earlier dialog is destroyed only once the new one has been built, so pointers to its
		// children do not survive a second open().
		dialog = std::make_unique<ChannelsSettingsWidget>();
		dialog->setChannelsInfo(records, filter);
		if (show) {
			dialog->show();
			ASSERT_TRUE(vto::test::drainEvents());
		}
	}

	// Gives null for an unknown object name, and most callers use the result at once, so the names
	// must match those in the dialog.
	template<typename T> T *child(const char *name) const
	{
		return dialog->findChild<T *>(QString::fromLatin1(name));
	}
	QListWidget *list() const { return child<QListWidget>("channelsListWidget"); }
	// Looks at all tiles, also those in rows hidden by the filter, and gives null for an unknown
	// UUID.
	ChannelItem *tile(const QString &uuid) const
	{
		for (ChannelItem *item : dialog->findChildren<ChannelItem *>())
			if (item->uuid() == uuid)
				return item;
		return nullptr;
	}
	// A click on the check mark as the window receives it, once the list has
	// put the tile in its cell.
	void clickCheckMark(const QString &uuid)
	{
		ChannelItem *item = tile(uuid);
		ASSERT_NE(item, nullptr) << uuid.toStdString();
		auto *mark = item->findChild<QCheckBox *>(QStringLiteral("checkBox"));
		ASSERT_NE(mark, nullptr);
		// The list maps a row to its widget but not back, so the row of the tile is found by
		// trying each one.
		QListWidgetItem *cell = nullptr;
		for (int row = 0; row < list()->count(); ++row)
			if (list()->itemWidget(list()->item(row)) == item)
				cell = list()->item(row);
		ASSERT_NE(cell, nullptr);
		// The list places its row widgets in a later layout pass. A click sent before that would
		// use an outdated position and could miss the check mark. A tile hidden by the filter
		// never becomes visible, so the wait would run out.
		ASSERT_TRUE(vto::test::waitUntil(
			[&] {
				return item->isVisible() &&
				       item->geometry().center() == list()->visualItemRect(cell).center();
			},
			5s));
		QWidget *window = item->window();
		// Goes to the native window rather than to the check box, so Qt itself finds the widget
		// under the point. The position must therefore be in window coordinates.
		QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
				  mark->mapTo(window, mark->rect().center()));
	}
	// The tile must exist. The two states are compared with EXPECT because ASSERT cannot be used
	// in a function that returns a value.
	bool isMarked(const QString &uuid) const
	{
		ChannelItem *item = tile(uuid);
		auto *mark = item->findChild<QCheckBox *>(QStringLiteral("checkBox"));
		EXPECT_EQ(item->isChecked(), mark->isChecked()) << "tile and check mark agree";
		return item->isChecked();
	}
	// The UUIDs of the shown tiles, top to bottom.
	std::vector<std::string> shownTiles() const
	{
		std::vector<std::string> out;
		for (int row = 0; row < list()->count(); ++row) {
			QListWidgetItem *item = list()->item(row);
			if (item->isHidden())
				continue;
			auto *widget = qobject_cast<ChannelItem *>(list()->itemWidget(item));
			// A row without a tile is listed as "?", so it shows up as a mismatch instead of a
			// null access.
			out.push_back(widget ? widget->uuid().toStdString() : std::string("?"));
		}
		return out;
	}
	// The platform name is kept under Qt::UserRole + 1, apart from the visible text. With the
	// built-in list "YouTube" gives 2; an unknown name gives -1, which as a current index would
	// clear the selection.
	int filterIndexOf(const QString &platform) const
	{
		auto *combo = child<QComboBox>("ChannelsListCombox");
		for (int i = 0; i < combo->count(); ++i)
			if (combo->itemData(i, Qt::UserRole + 1).toString() == platform)
				return i;
		return -1;
	}
	// One entry per signal in the order of emission, so a channel written twice would appear
	// twice.
	std::vector<std::string> writtenUuids() const
	{
		std::vector<std::string> out;
		for (const QList<QVariant> &args : *written)
			out.push_back(args.at(0).toString().toStdString());
		return out;
	}
	QVariantMap inStore(const QString &uuid) const { return store->getChannelInfo(uuid); }

	MarkingTranslator translator;
	// Not owned; this is the shared instance.
	VTOChannelDataAPI *store = nullptr;
	std::unique_ptr<ChannelsSettingsWidget> dialog;
	std::unique_ptr<QSignalSpy> written;
	std::unique_ptr<QSignalSpy> holds;
	std::vector<vto::alerts::AlertRequest> alerts;
};

TEST_F(ChannelSettingsTest, TilesFollowTheDisplayOrderAndSitCentredInTheirCells)
{
	// UUID order differs from display order on purpose.
	const Records records = stored(
		{record("a", 1, "Twitch", {{g_displayOrder, 2}}), record("b", 1, "YouTube", {{g_displayOrder, 10}}),
		 record("c", 1, "Facebook", {{g_displayOrder, 1}}), record("d", 3, "Custom RTMP")});
	// The map arrives as a, b, c, d with orders 2, 10, 1 and none. Sorting by number gives d, c,
	// a, b; sorting as text would put 10 before 2.
	open(records, 0);

	EXPECT_EQ(shownTiles(), (std::vector<std::string>{"d", "c", "a", "b"})) << "missing order counts as 0";
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			const int first = tile("d")->geometry().top();
			return first < tile("c")->geometry().top() &&
			       tile("c")->geometry().top() < tile("a")->geometry().top() &&
			       tile("a")->geometry().top() < tile("b")->geometry().top();
		},
		5s))
		<< "the tiles are laid out top to bottom in that order";
	for (int row = 0; row < list()->count(); ++row) {
		QListWidgetItem *item = list()->item(row);
		// Centres are compared, not whole rectangles, so a tile may be smaller than its cell.
		EXPECT_EQ(list()->itemWidget(item)->geometry().center(), list()->visualItemRect(item).center()) << row;
	}
}

TEST_F(ChannelSettingsTest, TheFilterListEndsWithTheCustomDestinations)
{
	// No channels are needed, as the entries come from the policy and not from the records.
	open({}, 0, false);
	auto *combo = child<QComboBox>("ChannelsListCombox");
	QStringList data;
	for (int i = 0; i < combo->count(); ++i)
		data << combo->itemData(i, Qt::UserRole + 1).toString();
	// The built-in policy's channel list.
	EXPECT_EQ(strings(data),
		  (std::vector<std::string>{"T:Channels.ALL", "Twitch", "YouTube", "Facebook", "Torvu Shopping LIVE",
					    "ZIBBO", "TORVU TV", "GAVO", "afreecaTV", "Custom RTMP"}));
	EXPECT_EQ(combo->itemText(0), t("Channels.ALL"));
	// The button inside the combo box shows the current filter in its place, so its text has to
	// follow the selection.
	auto *cover = combo->findChild<QPushButton *>();
	ASSERT_NE(cover, nullptr);
	EXPECT_EQ(cover->text(), combo->currentText());
}

TEST_F(ChannelSettingsTest, FilterShowsMatchingPlatformChannelsOrCustomDestinations)
{
	const Records records = stored({
		record("tw", 1, "Twitch", {{g_displayOrder, 1}}),
		record("yt", 1, "YouTube", {{g_displayOrder, 2}}),
		// A platform channel whose name only contains the platform, in other case.
		record("yt-rtmps", 1, "youtube - rtmps", {{g_displayOrder, 3}}),
		// Custom destinations never match a platform, whatever they are called.
		record("c-yt", 3, "YouTube", {{g_displayOrder, 4}}),
		record("c-srt", 4, "Custom RTMP", {{g_displayOrder, 5}}),
		record("c-rist", 5, "Custom RTMP", {{g_displayOrder, 6}}),
	});
	open(records, 0);
	auto *combo = child<QComboBox>("ChannelsListCombox");
	auto *stack = child<QStackedWidget>("CenterStack");

	struct Case {
		const char *filter;
		std::vector<std::string> shown;
	};
	// "YouTube" also finds "youtube - rtmps", by containment without regard to case, but not c-yt,
	// whose type is 3. "Custom RTMP" collects types 3, 4 and 5 whatever their names. Going back to
	// all at the end proves that hidden tiles return.
	const Case cases[] = {
		{"YouTube", {"yt", "yt-rtmps"}},
		{"Twitch", {"tw"}},
		{"Custom RTMP", {"c-yt", "c-srt", "c-rist"}},
		{"T:Channels.ALL", {"tw", "yt", "yt-rtmps", "c-yt", "c-srt", "c-rist"}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.filter);
		const int index = filterIndexOf(QString::fromUtf8(c.filter));
		ASSERT_GE(index, 0);
		combo->setCurrentIndex(index);
		EXPECT_EQ(shownTiles(), c.shown);
		// Page 0 holds the list; page 1 is the guide for a filter without channels.
		EXPECT_EQ(stack->currentIndex(), 0);
	}
}

TEST_F(ChannelSettingsTest, OpeningWithAPlatformNameSelectsItsFilter)
{
	const Records records = stored(
		{record("tw", 1, "Twitch", {{g_displayOrder, 1}}), record("yt", 1, "YouTube", {{g_displayOrder, 2}})});
	struct Case {
		const char *platform;
		const char *filter;
		std::vector<std::string> shown;
	};
	// The opening name is matched more strictly than the tiles are: "youtube" selects no platform
	// and falls back to the first entry, which shows all.
	const Case cases[] = {
		{"YouTube", "YouTube", {"yt"}},
		{"youtube", "T:Channels.ALL", {"tw", "yt"}}, // exact names only
		{"Nowhere", "T:Channels.ALL", {"tw", "yt"}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.platform);
		open(records, QString::fromUtf8(c.platform));
		EXPECT_EQ(child<QComboBox>("ChannelsListCombox")->currentData(Qt::UserRole + 1).toString(),
			  QString::fromUtf8(c.filter));
		EXPECT_EQ(shownTiles(), c.shown);
	}
}

TEST_F(ChannelSettingsTest, AFilterWithoutChannelsShowsItsGuidePage)
{
	const QString bundle = QCoreApplication::applicationDirPath() + "/channel-settings-logo.rcc";
	ASSERT_TRUE(QFileInfo::exists(bundle)) << bundle.toStdString();
	const QString root = "/channels/resource/channel-settings-logo";
	ASSERT_TRUE(QResource::registerResource(bundle, root));
	// The destructor also runs when an ASSERT leaves the test early, so the bundle does not stay
	// registered for later tests. File and root must be the same as at registration.
	struct Unregister {
		QString bundle, root;
		~Unregister() { QResource::unregisterResource(bundle, root); }
	} unregister{bundle, root};

	// Only a Twitch channel: neither Facebook nor custom destinations have one.
	open(stored({record("tw", 1, "Twitch")}), 0);
	auto *combo = child<QComboBox>("ChannelsListCombox");
	auto *stack = child<QStackedWidget>("CenterStack");
	auto *guide = child<QLabel>("GuideLabel");
	auto *login = child<QPushButton>("GotoLoginBtn");
	auto *logo = child<QLabel>("LogoLabel");

	combo->setCurrentIndex(filterIndexOf("Facebook"));
	EXPECT_EQ(stack->currentIndex(), 1);
	EXPECT_EQ(guide->text(), t("Channels.GuideInfos"));
	EXPECT_EQ(login->text(), t("Channels.GotoLogin"));
	// The fixture's Facebook picture is plain green.
	const QImage facebook = logo->pixmap().toImage();
	ASSERT_FALSE(facebook.isNull());
	// The middle pixel tells the platform's own picture from any other that might have been
	// loaded.
	EXPECT_EQ(facebook.pixelColor(facebook.width() / 2, facebook.height() / 2), QColor(0x20, 0xc0, 0x40));

	// The custom destinations are the last entry and have their own guide and button texts.
	combo->setCurrentIndex(combo->count() - 1);
	EXPECT_EQ(stack->currentIndex(), 1);
	EXPECT_EQ(guide->text(), t("Channels.GuideRTM"));
	EXPECT_EQ(login->text(), t("Channels.GotoLoginRTMP"));
	EXPECT_FALSE(logo->pixmap().isNull()) << "the default settings picture";

	combo->setCurrentIndex(filterIndexOf("Twitch"));
	EXPECT_EQ(stack->currentIndex(), 0);
	EXPECT_EQ(shownTiles(), (std::vector<std::string>{"tw"}));
}

TEST_F(ChannelSettingsTest, NoChannelLeftShownKeepsTheDialogOpenAndWritesNothing)
{
	struct Case {
		const char *button;
		const char *message;
	};
	const Case cases[] = {
		{"ApplySettingsBtn", "Channels.NoChannelSelected"},
		{"GotoLoginBtn", "Channels.AtLeastOneSelected"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.button);
		open(stored({record("a", 1, "Twitch"), record("b", 3, "Custom RTMP")}), 0);
		// Cleared after the dialog is filled, so that only what the clicks and the button cause is
		// counted in this pass.
		alerts.clear();
		written->clear();
		clickCheckMark("a");
		clickCheckMark("b");
		// Made anew in each pass, because open() has replaced the dialog.
		QSignalSpy finished(dialog.get(), &QDialog::finished);

		// click() works on a button that is not visible, so the login button can be pressed while
		// the list page is in front.
		child<QPushButton>(c.button)->click();

		ASSERT_EQ(alerts.size(), 1u);
		EXPECT_EQ(alerts[0].kind, QStringLiteral("warning"));
		EXPECT_EQ(alerts[0].title, t("Alert.Title"));
		EXPECT_EQ(alerts[0].message, t(c.message));
		EXPECT_TRUE(dialog->isVisible());
		EXPECT_EQ(finished.count(), 0);
		EXPECT_EQ(written->count(), 0);
		EXPECT_TRUE(inStore("a").value(g_displayState).toBool());
		EXPECT_TRUE(inStore("b").value(g_displayState).toBool());
	}
}

// OK writes the display states that differ from the opening ones, and
// switching a channel off also drops its live selection and output side.
TEST_F(ChannelSettingsTest, OkWritesOnlyTheChangedDisplayStates)
{
	struct Case {
		const char *name;
		std::vector<QString> clicks;
		std::vector<std::string> written;
	};
	// Writes follow the UUID order, not the click order: clicking c and then a still gives a, c.
	// Two clicks on a bring back its opening state, so nothing is written.
	const Case cases[] = {
		{"switch one off", {"a"}, {"a"}},
		{"toggled twice", {"a", "a"}, {}},
		{"switch a hidden one on", {"c"}, {"c"}},
		{"both ways", {"c", "a"}, {"a", "c"}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		store->clearAll();
		open(stored({record("a", 1, "Twitch", {{g_channelUserStatus, 1}, {g_channelDualOutput, 2}}),
			     record("b", 1, "YouTube", {{g_channelUserStatus, 1}, {g_channelDualOutput, 1}}),
			     record("c", 3, "Custom RTMP", {{g_displayState, false}, {g_channelUserStatus, 1}})}),
		     0, false);
		// Storing the records may emit these signals too, so both spies start again from zero
		// here.
		written->clear();
		holds->clear();
		int result = -1;
		// exec() blocks until the dialog ends, so the clicks are queued first and run inside its
		// event loop, when the dialog is already shown.
		QTimer::singleShot(0, dialog.get(), [&] {
			for (const QString &uuid : c.clicks)
				clickCheckMark(uuid);
			child<QPushButton>("ApplySettingsBtn")->click();
		});
		result = dialog->exec();

		EXPECT_EQ(result, QDialog::Accepted);
		EXPECT_EQ(writtenUuids(), c.written);
		// The channel area is held once and then released, also in the case where nothing is
		// written.
		ASSERT_EQ(holds->count(), 2);
		EXPECT_TRUE(holds->at(0).at(0).toBool());
		EXPECT_FALSE(holds->at(1).at(0).toBool());

		// The expected values follow from the written list. If a is in it, a was switched off, and
		// its user status goes from 1 to 0 and its dual output from 2 to 0; otherwise both stay.
		const bool aOff = std::find(c.written.begin(), c.written.end(), "a") != c.written.end();
		EXPECT_EQ(inStore("a").value(g_displayState).toBool(), !aOff);
		EXPECT_EQ(inStore("a").value(g_channelUserStatus).toInt(), aOff ? 0 : 1);
		EXPECT_EQ(inStore("a").value(g_channelDualOutput).toInt(), aOff ? 0 : 2);
		const bool cOn = std::find(c.written.begin(), c.written.end(), "c") != c.written.end();
		EXPECT_EQ(inStore("c").value(g_displayState).toBool(), cOn);
		EXPECT_EQ(inStore("c").value(g_channelUserStatus).toInt(), 1) << "switching on keeps the selection";
		EXPECT_EQ(inStore("b").value(g_channelDualOutput).toInt(), 1) << "an untouched channel stays as it was";
	}
}

// Cancel and the frame's close button both leave the store as it was.
TEST_F(ChannelSettingsTest, CancelAndFrameCloseWriteNothing)
{
	struct Case {
		const char *name;
		bool frameClose;
	};
	const Case cases[] = {{"Cancel", false}, {"frame close", true}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		store->clearAll();
		open(stored({record("a", 1, "Twitch", {{g_channelUserStatus, 1}}), record("b", 1, "YouTube")}), 0,
		     false);
		written->clear();
		bool stayedOpen = false;
		QTimer::singleShot(0, dialog.get(), [&] {
			clickCheckMark("a");
			// close() sends the dialog a close event, as the frame's button does, while Cancel
			// goes through its own button.
			if (c.frameClose)
				dialog->close();
			else
				child<QPushButton>("Cancel")->click();
			stayedOpen = dialog->isVisible();
			// Ends the run should the close have been refused.
			if (stayedOpen)
				dialog->done(-1);
		});
		const int result = dialog->exec();

		EXPECT_FALSE(stayedOpen);
		EXPECT_EQ(result, QDialog::Rejected);
		EXPECT_EQ(written->count(), 0);
		EXPECT_TRUE(inStore("a").value(g_displayState).toBool());
		EXPECT_EQ(inStore("a").value(g_channelUserStatus).toInt(), 1);
	}
}

TEST_F(ChannelSettingsTest, AFrameCloseWithoutChannelsCloses)
{
	// With no tiles at all no channel is left shown, yet a frame close must not be held back for
	// that.
	open({}, 0);
	dialog->close();
	EXPECT_FALSE(dialog->isVisible());
	EXPECT_EQ(dialog->result(), QDialog::Rejected);
	EXPECT_EQ(written->count(), 0);
}

// A channel changed in the store while the dialog is open shows its new
// data, and the user's choices so far survive it.
TEST_F(ChannelSettingsTest, AStoreChangeKeepsTheUsersChoices)
{
	struct Case {
		const char *name;
		QString modified;
	};
	const Case cases[] = {{"another channel changes", "b"}, {"the switched-off channel changes", "a"}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		store->clearAll();
		open(stored({record("a", 1, "Twitch", {{g_channelUserStatus, 1}, {g_channelDualOutput, 2}}),
			     record("b", 1, "YouTube"), record("c", 3, "Custom RTMP")}),
		     0);
		written->clear();
		clickCheckMark("a");
		ASSERT_FALSE(isMarked("a"));

		// The click has not been written yet, so the store's record of a still says displayed.
		// When a is the changed channel, its new data therefore contradicts the user's choice, and
		// the choice has to win.
		QVariantMap changed = inStore(c.modified);
		changed.insert(g_nickName, QStringLiteral("renamed"));
		// Gives the changed channel a live selection, so the 0 expected for a after OK can only
		// come from switching it off.
		changed.insert(g_channelUserStatus, 1);
		store->setChannelInfo(changed);
		auto *name = tile(c.modified)->findChild<QLabel *>(QStringLiteral("NameLabel"));
		// The name is the sign that the tile has taken the new record; checking the marks earlier
		// could pass before the update arrived.
		ASSERT_TRUE(vto::test::waitUntil([&] { return name->text() == QStringLiteral("renamed"); }, 5s))
			<< "the tile shows the store's new data";

		EXPECT_FALSE(isMarked("a")) << "the tile still shows the user's choice";
		EXPECT_TRUE(isMarked("b"));
		child<QPushButton>("ApplySettingsBtn")->click();

		EXPECT_EQ(dialog->result(), QDialog::Accepted);
		// In the first case b was changed too, but its display state is the opening one, so OK
		// leaves it alone.
		EXPECT_EQ(writtenUuids(), (std::vector<std::string>{"a"}));
		EXPECT_FALSE(inStore("a").value(g_displayState).toBool());
		EXPECT_EQ(inStore("a").value(g_channelUserStatus).toInt(), 0);
		EXPECT_EQ(inStore("a").value(g_channelDualOutput).toInt(), 0);
		// The new nickname must outlast OK, even for a, whose record OK itself writes.
		EXPECT_EQ(inStore(c.modified).value(g_nickName).toString(), QStringLiteral("renamed"));
		EXPECT_TRUE(inStore("b").value(g_displayState).toBool());
	}
}

TEST_F(ChannelSettingsTest, TheLoginButtonWritesTheChoicesThenRunsTheLogin)
{
	// The journal has to run before the button is pressed, since the login request is looked up in
	// it afterwards.
	ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
	open(stored({record("a", 1, "Twitch"), record("b", 1, "YouTube")}), QStringLiteral("Facebook"), false);
	int result = -1;
	QTimer::singleShot(0, dialog.get(), [&] {
		EXPECT_EQ(child<QStackedWidget>("CenterStack")->currentIndex(), 1) << "no Facebook channel";
		// Tile a is hidden under the Facebook filter and cannot be clicked, so the filter goes to
		// all channels first and then back, because the login is for the platform selected when
		// the button is pressed.
		child<QComboBox>("ChannelsListCombox")->setCurrentIndex(0);
		clickCheckMark("a");
		child<QComboBox>("ChannelsListCombox")->setCurrentIndex(filterIndexOf("Facebook"));
		child<QPushButton>("GotoLoginBtn")->click();
	});
	result = dialog->exec();

	EXPECT_EQ(result, QDialog::Accepted);
	EXPECT_EQ(writtenUuids(), (std::vector<std::string>{"a"}));
	EXPECT_FALSE(inStore("a").value(g_displayState).toBool());
	EXPECT_GE(vto::test::indexOfMessage(vto::test::journalRecords(), "begin runcmd Facebook"), 0)
		<< "the login of the filter's platform was asked for";
}

TEST_F(ChannelSettingsTest, ATileShowsTheNameOfAWorkingChannelElseItsError)
{
	// Far wider than the label, so the tile has to shorten it.
	const QString longName = QString(200, QLatin1Char('n'));
	// The status decides the text: the first two have the default 7 and show their nickname, while
	// the third has 3 and shows its error string.
	open(stored({record("ok", 1, "Twitch", {{g_displayOrder, 1}}),
		     record("long", 1, "YouTube", {{g_displayOrder, 2}, {g_nickName, longName}}),
		     record("broken", 1, "Facebook",
			    {{g_displayOrder, 3},
			     {g_channelStatus, 3},
			     {g_errorString, QStringLiteral("Log in again")}})}),
	     0);
	const auto name = [&](const char *uuid) {
		return tile(QString::fromLatin1(uuid))->findChild<QLabel *>(QStringLiteral("NameLabel"));
	};
	EXPECT_EQ(name("ok")->text(), QStringLiteral("ok nick"));
	EXPECT_EQ(name("broken")->text(), QStringLiteral("Log in again"));
	EXPECT_TRUE(name("broken")->wordWrap());
	const QString shown = name("long")->text();
	EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
	// Measured with the label's own font, so the check holds for any font size: the shortened
	// text, ellipsis included, must fit the label.
	EXPECT_LE(name("long")->fontMetrics().horizontalAdvance(shown), name("long")->contentsRect().width());
}

TEST_F(ChannelSettingsTest, TheFilterButtonIsCheckedWhileTheListIsOpen)
{
	open({}, 0);
	auto *combo = child<QComboBox>("ChannelsListCombox");
	auto *cover = combo->findChild<QPushButton *>();
	ASSERT_NE(cover, nullptr);

	QTest::mouseClick(cover, Qt::LeftButton);
	ASSERT_TRUE(vto::test::waitUntil([&] { return combo->view()->isVisible(); }, 5s)) << "the click opens the list";
	EXPECT_TRUE(cover->isChecked());

	// The button is released within hidePopup() itself, so no wait is needed before the check.
	combo->hidePopup();
	EXPECT_FALSE(cover->isChecked());
	combo->setCurrentIndex(filterIndexOf("YouTube"));
	EXPECT_EQ(cover->text(), combo->currentText());
}

// A value the store takes without announcing a change (here a downloaded
// avatar) is not overwritten by the dialog's older copy of the record.
TEST_F(ChannelSettingsTest, OkKeepsWhatTheStoreLearntMeanwhile)
{
	open(stored({record("a", 1, "Twitch", {{g_channelUserStatus, 1}}), record("b", 1, "YouTube")}), 0);
	clickCheckMark("a");
	// Set after the dialog took its copy and after the click, so the copy lacks the path at the
	// moment OK writes a. Writing back the whole copy would lose it.
	ASSERT_TRUE(store->setChannelInfoValue(QStringLiteral("a"), g_userIconCachePath,
					       QStringLiteral("/new/avatar.png")));

	child<QPushButton>("ApplySettingsBtn")->click();

	EXPECT_EQ(dialog->result(), QDialog::Accepted);
	EXPECT_EQ(writtenUuids(), (std::vector<std::string>{"a"}));
	EXPECT_FALSE(inStore("a").value(g_displayState).toBool());
	EXPECT_EQ(inStore("a").value(g_channelUserStatus).toInt(), 0);
	EXPECT_EQ(inStore("a").value(g_userIconCachePath).toString(), QStringLiteral("/new/avatar.png"));
}

} // namespace
} // namespace channel_settings_test
