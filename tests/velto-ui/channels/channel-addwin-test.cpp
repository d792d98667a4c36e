// The two views a channel is added from: the pop-up grid of services with
// its custom RTMP button, and the strip of default services; and the
// two-part button of the custom RTMP entry. Offscreen, on the real store and
// policy manager; a click is seen through the journal records it leaves.

#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"
#include "channels/ChannelsDataApi/ChannelsAddWin.h"
#include "channels/ChannelsDataApi/ComplexButton.h"
#include "channels/ChannelsDataApi/DefaultPlatformsAddList.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"

#include "VTOPlatformApi/VTOSyncServerManager.h"
#include "frontend-api/VTOGpopData.h"
#include "velto-login/VTOLoginDataHandler.h"

#include <harness/test-env.h>

#include <host-api/host-api.h>
#include <host-api/login-info.h>
#include <host-api/settings.h>
#include <libjournal/journal.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QIcon>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace channel_data;

// Marks every text that went through Qt's translation.
class MarkingTranslator : public QTranslator {
public:
	// Without this override the translator would count as empty, because no file was loaded into
	// it.
	bool isEmpty() const override { return false; }
	QString translate(const char *, const char *sourceText, const char *, int) const override
	{
		// The mark separates the two translation paths: a text with "T:" came through Qt, while a
		// platform name without it came through translate_key().
		return QStringLiteral("T:") + QString::fromUtf8(sourceText);
	}
};

// The platform names as the studio's own translation table gives them.
const char *translate_key(const char *key)
{
	// The table is static because callers receive a pointer into its strings, which has to stay
	// valid after the function returns.
	static const std::map<std::string, std::string> table = {
		{"Channels.twitch", "Twitch TV"},
		{"Channels.youtube", "YouTube Live"},
		{"Channels.facebook", "Facebook Live"},
		{"Channels.zibbo", "Zibbo"},
		{"Channels.gavo", "Gavo"},
		{"Channels.torvu_shopping_live", "Shopping LIVE"},
		{"Channels.SignIn.MissingSettings",
		 "%1 cannot be signed in to here: the service settings lack %2 (see the README)."},
		{"Channels.SignIn.ModuleNotLoaded",
		 "%1 cannot be signed in to here: its sign-in module (%2) did not load. The log says why."},
	};
	const auto it = table.find(key);
	// An unknown key is returned unchanged, so a missing entry shows up as the raw key in a failed
	// comparison.
	return it == table.end() ? key : it->second.c_str();
}

// What a login plug-in module registers once it has loaded.
class ModuleLogin final : public VTOLoginInfo {
public:
	// The service name is all that differs between instances. The other overrides return fixed
	// neutral values, and loginWithAccount() reports failure every time.
	explicit ModuleLogin(QString service) : service(std::move(service)) {}
	~ModuleLogin() override = default;
	int loginType() const override { return 0; }
	int loginId() const override { return 0; }
	QString name() const override { return service; }
	QString icon(int) const override { return {}; }
	int loginMode() const override { return 0; }
	bool loginWithAccount(QHash<QString, QVariant> &, UseFor, QWidget *) const override { return false; }
	QString description() const override { return {}; }

private:
	QString service;
};

// configPath() is handed over as a plain function and can carry no state of its own, so the folder
// lives in a static that SetUp() sets anew for each test.
QString &addWinConfigFolder()
{
	static QString folder;
	return folder;
}

int configPath(char *buffer, size_t size, const char *name)
{
	// snprintf() returns the length the full path needs, without the terminating null, even when
	// the buffer was too small for it.
	return std::snprintf(buffer, size, "%s/%s", addWinConfigFolder().toUtf8().constData(), name);
}

// The journal's records as "module|message", in the order written.
class Records {
public:
	// The handler is set for the whole process and holds this object's address, so the object must
	// stay in place and the destructor has to take the handler out again.
	Records() { vto_set_log_handler(&Records::handle, this); }
	~Records() { vto_reset_log_handler(); }

	// Returns a copy, so callers can walk the list without the lock while other threads go on
	// writing records.
	std::vector<std::string> all() const
	{
		std::lock_guard lock(mutex);
		return entries;
	}
	// Finds the first record that matches in full, or -1. Tests compare two such positions to show
	// which record was written earlier.
	int indexOf(const std::string &entry) const
	{
		const std::vector<std::string> list = all();
		for (size_t i = 0; i < list.size(); ++i)
			if (list[i] == entry)
				return static_cast<int>(i);
		return -1;
	}

private:
	static bool handle(bool, vto_log_level_t, const char *module, const vto_datetime_t &, unsigned, const char *,
			   int, const char *message, void *param)
	{
		auto *self = static_cast<Records *>(param);
		// Records can come from any thread, as the journal calls the handler where the message is
		// logged, so each access to the list takes the lock.
		std::lock_guard lock(self->mutex);
		// A null module or message is stored as empty text, since building a std::string from a
		// null pointer is not allowed.
		self->entries.push_back(std::string(module ? module : "") + "|" + (message ? message : ""));
		return true;
	}

	mutable std::mutex mutex;
	std::vector<std::string> entries;
};

// The services of the built-in channel list the policy keeps: each one it
// names with a service of another sign-in is left out, the others stay in
// the built-in order (Twitch, YouTube, Facebook, Torvu Shopping LIVE,
// ZIBBO, TORVU TV, GAVO, afreecaTV, Custom RTMP). Written as a downloaded
// policy newer than the built-in one, since the manager reads its files
// again whenever one of its sections is empty.
void setPolicyChannels(const QJsonObject &channels)
{
	VTOSyncServerManager *manager = VTOSyncServerManager::instance();
	QJsonObject publish;
	int version = 0;
	// The built-in document is the starting point, and only its "channel" part and version are
	// replaced. The other sections stay filled, so the manager finds none of them empty.
	ASSERT_TRUE(manager->readDefaultPolicyFile(QStringLiteral("Policy_Publish.json"), publish, version));
	QJsonObject section = publish.value("supportedPlatforms").toObject();
	section.insert("channel", channels);
	publish.insert("supportedPlatforms", section);
	publish.insert("version", version + 1);
	ASSERT_TRUE(vto::test::writeFile(VTOSyncServerManager::libraryPolicyFolder() + "/Policy_Publish.json",
					 QJsonDocument(publish).toJson()));
	// The reset has to come after the file is written. It drops what the manager holds, and the
	// update then loads the new document.
	manager->resetForTesting();
	manager->updateJsonObjectData();
}

const QJsonObject k_elsewhere{{"platform", "TORVU Cloud B2B"}, {"serviceName", "another sign-in"}};

// Twitch, YouTube, Facebook, ZIBBO, GAVO and Custom RTMP.
void setFiveServicesAndRtmp(QJsonObject extra = {})
{
	QJsonObject channels{
		{"Torvu Shopping LIVE", k_elsewhere}, {"TORVU TV", k_elsewhere}, {"afreecaTV", k_elsewhere}};
	// An entry in extra with the same name as a default one replaces it, so a caller can also
	// bring back one of the three services left out here.
	for (auto it = extra.begin(); it != extra.end(); ++it)
		channels.insert(it.key(), it.value());
	setPolicyChannels(channels);
	// Nine built-in services less the three signed in elsewhere leaves six. The check stands here
	// so that a policy that did not take effect is reported as such and not as a wrong view.
	ASSERT_EQ(getDefaultPlatforms(),
		  (QStringList{"Twitch", "YouTube", "Facebook", "ZIBBO", "GAVO", "Custom RTMP"}));
}

QImage iconImage(const QIcon &icon, QIcon::Mode mode)
{
	// One fixed size and one format make the images comparable, because QImage treats two images
	// of different formats as unequal.
	return icon.pixmap(QSize(115, 40), mode, QIcon::Off).toImage().convertToFormat(QImage::Format_ARGB32);
}

class AddChannelViewsTest : public testing::Test {
protected:
	void SetUp() override
	{
		// The application object has to exist before the translator is installed and before any
		// widget is made.
		vto::test::app();
		addWinConfigFolder() = vto::test::makeTempDir("config");
		// The folder is set first, because configPath() reads it at each call.
		vto_set_config_path(configPath);
		vto_set_translate_cb(translate_key);
		QCoreApplication::installTranslator(&translator);
		store = VTOChannelDataAPI::instance();
		records = std::make_unique<Records>();
		// Every service has what its sign-in needs, the modules of the
		// plug-ins' sign-ins loaded.
		useSettings(k_all_set_up);
		// The modules are registered by address and are members of the fixture, so TearDown()
		// takes them out again before they are destroyed.
		for (ModuleLogin *login : {&facebookModule, &gavoModule, &shoppingModule})
			vto_register_login_info(login);
	}
	// Holds the entries the sign-ins are checked for, apart from the shopping live's login page,
	// which has a test of its own.
	static constexpr const char *k_all_set_up =
		"[twitch]\nclient_id=twitch-app\n[facebook]\nclient_id=facebook-app\n"
		"[gavo]\nclient_id=gavo-app\nauthorize_url=https://gavo.example/oauth/authorize\n"
		"redirect_url=https://gavo.example/done\n"
		"[youtube]\nclient_id=youtube-app\n[backend]\napi_base=http://127.0.0.1:9/api\n";
	// The text replaces the whole file. A case that passes its own settings therefore has just the
	// entries it names and nothing left from k_all_set_up.
	void useSettings(const QByteArray &text)
	{
		const QString path = addWinConfigFolder() + QStringLiteral("/service-settings.ini");
		ASSERT_TRUE(vto::test::writeFile(path, text));
		vto::settings::useFile(path);
	}
	void TearDown() override
	{
		for (ModuleLogin *login : {&facebookModule, &gavoModule, &shoppingModule})
			vto_unregister_login_info(login);
		vto::settings::useFile({});
		// The log handler goes before the store is cleared, so the records of the cleanup are not
		// collected.
		records.reset();
		store->clearAll();
		store->endTransactions();
		QCoreApplication::removeTranslator(&translator);
		vto_set_translate_cb(nullptr);
		// The folder is removed before the manager is reset, so that a later read finds the
		// built-in policy and not the one this test wrote.
		QDir(VTOSyncServerManager::libraryPolicyFolder()).removeRecursively();
		VTOSyncServerManager::instance()->resetForTesting();
		// Views deleted later go before the next case.
		QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
	}

	// The channel type matters as much as the name: only a record of ChannelType counts as a
	// sign-in, while one of RTMPType with the same name does not.
	void link(const QString &service)
	{
		store->addChannelInfo(QVariantMap{{g_channelUUID, createUUID()},
						  {g_data_type, ChannelType},
						  {"channel_name", service}},
				      false);
	}

	// A hover button's click reaches the view queued; its command is
	// handed on when the journal shows it.
	bool waitForCommand(const std::string &cmd)
	{
		// Only the start of the command is waited for. What the command does afterwards needs a
		// wait of its own.
		return vto::test::waitUntil([&] { return records->indexOf("channel|begin runcmd " + cmd) >= 0; }, 5s);
	}

	MarkingTranslator translator;
	ModuleLogin facebookModule{QStringLiteral("Facebook")};
	ModuleLogin gavoModule{QStringLiteral("GAVO")};
	ModuleLogin shoppingModule{QStringLiteral("Torvu Shopping LIVE")};
	VTOChannelDataAPI *store = nullptr;
	std::unique_ptr<Records> records;
};

QToolButton *gridButton(QWidget *window, const char *name)
{
	// The buttons carry the service name as their object name. A missing one is reported here
	// without ending the test and is returned as null, so callers still have to check before using
	// it.
	auto *button = window->findChild<QToolButton *>(QString::fromUtf8(name));
	EXPECT_NE(button, nullptr) << name;
	return button;
}

QToolButton *hoverOf(QWidget *button)
{
	// A null button is accepted and gives null, so the result of a failed lookup can be passed
	// straight on.
	return button ? button->findChild<QToolButton *>(QStringLiteral("hoverBtn")) : nullptr;
}

void sendEnter(QWidget *widget)
{
	// The event is sent straight to the widget and handled before the call returns, so the tests
	// need neither a real pointer nor a wait.
	QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
	QCoreApplication::sendEvent(widget, &enter);
}

void sendLeave(QWidget *widget)
{
	QEvent leave(QEvent::Leave);
	QCoreApplication::sendEvent(widget, &leave);
}

// ---- The add window ----

TEST_F(AddChannelViewsTest, FiveServicesFillARowOfFourAndOneAndCustomRtmpOnlyConfiguresTheWideButton)
{
	setFiveServicesAndRtmp();
	// A fatal assertion inside the helper ends only the helper. Without this check the test would
	// go on with the wrong list of services.
	if (HasFatalFailure())
		return;
	// Declared before the window, so it is destroyed after it. The other order would have the
	// parent delete a child that lives on the stack.
	QWidget area;
	ChannelsAddWin window(&area);
	auto *grid = window.findChild<QGridLayout *>(QStringLiteral("ItemGridLayout"));
	ASSERT_NE(grid, nullptr);
	ASSERT_EQ(grid->count(), 5) << "Custom RTMP is no grid button";
	// Buttons fill rows of four from the left: GAVO has index 4, so it stands in row 4 / 4 = 1 and
	// column 4 % 4 = 0.
	const struct {
		const char *name;
		const char *text;
		int row;
		int column;
	} expected[] = {
		{"Twitch", "Twitch TV", 0, 0},
		{"YouTube", "YouTube Live", 0, 1},
		{"Facebook", "Facebook Live", 0, 2},
		{"ZIBBO", "Zibbo", 0, 3},
		{"GAVO", "Gavo", 1, 0},
	};
	for (const auto &e : expected) {
		QToolButton *button = gridButton(&window, e.name);
		ASSERT_NE(button, nullptr);
		// The values start outside the valid range, so a button that is not in the grid cannot
		// pass for one at row 0, column 0.
		int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
		grid->getItemPosition(grid->indexOf(button), &row, &column, &rowSpan, &columnSpan);
		EXPECT_EQ(std::make_pair(row, column), std::make_pair(e.row, e.column)) << e.name;
		EXPECT_EQ(button->text(), e.text);
		EXPECT_EQ(button->property(g_nickName.toUtf8().constData()).toString(), e.text);
		// The display name and the service name are kept apart: the text and nickname show the
		// translated "Twitch TV", while the command uses the untranslated "Twitch".
		EXPECT_EQ(button->property("channel_name").toString(), e.name);
		EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
		EXPECT_TRUE(button->isEnabled());
		QToolButton *hover = hoverOf(button);
		ASSERT_NE(hover, nullptr) << e.name;
		EXPECT_TRUE(hover->isHidden());
		// The overlay, not the tile, receives the click, so it has to carry the service name as
		// well.
		EXPECT_EQ(hover->property("channel_name").toString(), e.name);
	}
	EXPECT_EQ(window.findChild<QToolButton *>(QStringLiteral("Custom RTMP")), nullptr);
	auto *rtmp = window.findChild<ComplexButton *>(QStringLiteral("AddRTMPBtn"));
	ASSERT_NE(rtmp, nullptr);
	EXPECT_EQ(rtmp->property("channel_name").toString(), "Custom RTMP");
	EXPECT_TRUE(rtmp->property("showHandCursor").toBool());
	EXPECT_EQ(rtmp->text(), "T:Channels.AddRTMP");

	// Without the service in the policy the wide button carries no command.
	setPolicyChannels({{"Custom RTMP", k_elsewhere}});
	ChannelsAddWin without(&area);
	auto *plain = without.findChild<ComplexButton *>(QStringLiteral("AddRTMPBtn"));
	ASSERT_NE(plain, nullptr);
	EXPECT_FALSE(plain->property("channel_name").isValid());
	// This policy leaves out Custom RTMP alone. The eight other built-in services are all grid
	// buttons, including the three that the first policy had removed.
	EXPECT_EQ(without.findChild<QGridLayout *>(QStringLiteral("ItemGridLayout"))->count(), 8);
}

TEST_F(AddChannelViewsTest, AServiceWithASignedInChannelShowsLinkedDisabledWithItsConnectedIcon)
{
	setFiveServicesAndRtmp();
	if (HasFatalFailure())
		return;
	link(QStringLiteral("YouTube"));
	// An address channel of the same name is no sign-in of the service.
	store->addChannelInfo(QVariantMap{{g_channelUUID, createUUID()},
					  {g_data_type, RTMPType},
					  {"channel_name", QStringLiteral("Twitch")}},
			      false);
	QWidget area;
	ChannelsAddWin window(&area);
	EXPECT_EQ(window.findChild<QGridLayout *>(QStringLiteral("ItemGridLayout"))->count(), 5);

	QToolButton *youtube = gridButton(&window, "YouTube");
	QToolButton *twitch = gridButton(&window, "Twitch");
	ASSERT_TRUE(youtube && twitch);
	// The service is still listed, but its tile can no longer be used, and its text changes from
	// the name to the linked state.
	EXPECT_FALSE(youtube->isEnabled());
	EXPECT_EQ(youtube->text(), "T:Channels.Linked");
	EXPECT_TRUE(twitch->isEnabled());
	EXPECT_EQ(twitch->text(), "Twitch TV");

	// The disabled button draws the service's connected picture.
	const QImage connected = iconImage(
		QIcon(QStringLiteral(":/channels/resource/images/ChannelsSource/addwin/btn-addch-youtube-on.svg")),
		QIcon::Normal);
	// A wrong resource path would give a null image, and a comparison of two null images would
	// pass without proving anything.
	ASSERT_FALSE(connected.isNull());
	// The tile's icon holds the connected picture as its disabled variant, so Qt draws it as soon
	// as the button is disabled. The checks below show that the normal variant remains the
	// ordinary picture.
	EXPECT_EQ(iconImage(youtube->icon(), QIcon::Disabled), connected);
	EXPECT_NE(iconImage(youtube->icon(), QIcon::Normal), connected);
	const QImage normal = iconImage(
		QIcon(QStringLiteral(":/channels/resource/images/ChannelsSource/addwin/btn-addch-youtube.svg")),
		QIcon::Normal);
	EXPECT_EQ(iconImage(youtube->icon(), QIcon::Normal), normal);
}

TEST_F(AddChannelViewsTest, AServiceThatCannotSignInSaysWhatIsMissingOnItsDisabledTile)
{
	setFiveServicesAndRtmp();
	if (HasFatalFailure())
		return;
	QWidget area;
	// The same sentence as in translate_key()'s table. The first place takes the display name, the
	// second the section and key that are lacking.
	const char *lack = "%1 cannot be signed in to here: the service settings lack %2 (see the README).";
	const struct {
		const char *what;
		const char *settings;
		bool facebookLoaded;
		const char *name;
		QString said; // empty: it can be signed in
	} cases[] = {
		{"no client id", "", true, "Twitch", QString(lack).arg("Twitch TV", "[twitch] client_id")},
		{"no app at all", "", true, "Facebook", QString(lack).arg("Facebook Live", "[facebook] client_id")},
		{"no app at all", "", true, "YouTube", QString(lack).arg("YouTube Live", "[youtube] client_id")},
		// Its page would never end without the address it returns to.
		{"no redirect", "[gavo]\nclient_id=gavo-app\nauthorize_url=https://gavo.example/oauth/authorize\n",
		 true, "GAVO", QString(lack).arg("Gavo", "[gavo] redirect_url")},
		{"no sign-in address", "[gavo]\nclient_id=gavo-app\nredirect_url=https://gavo.example/done\n", true,
		 "GAVO", QString(lack).arg("Gavo", "[gavo] authorize_url")},
		// ZIBBO signs in at the studio's API, whatever its pages' host.
		{"the pages' host alone", "[pages]\nzibbo_api_host=https://zibbo.example\n", true, "ZIBBO",
		 QString(lack).arg("Zibbo", "[backend] api_base")},
		{"the studio's API", "[backend]\napi_base=http://127.0.0.1:9/api\n", true, "ZIBBO", QString()},
		{"its module did not load", k_all_set_up, false, "Facebook",
		 "Facebook Live cannot be signed in to here: its sign-in module (facebook-signin) did not load. The "
		 "log "
		 "says why."},
		{"all there", k_all_set_up, true, "Facebook", QString()},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.name) + ": " + c.what);
		// The settings are changed first and a new window is built for each case, so each tile is
		// judged by that case's settings alone.
		useSettings(c.settings);
		// The settings are complete in this case, so the absent module is the only possible reason
		// and the message has to name it.
		if (!c.facebookLoaded)
			vto_unregister_login_info(&facebookModule);
		ChannelsAddWin window(&area);
		QToolButton *tile = gridButton(&window, c.name);
		ASSERT_TRUE(tile);
		EXPECT_EQ(tile->isEnabled(), c.said.isEmpty());
		EXPECT_EQ(tile->toolTip(), c.said);
		// The reason is given twice, once for the pointer and once for screen readers, and both
		// are empty when the service can be used.
		EXPECT_EQ(tile->accessibleDescription(), c.said);
		if (!c.said.isEmpty()) {
			// The gist fits the tile; the whole reason is its tooltip.
			EXPECT_EQ(tile->text(), "T:Channels.SignIn.NotSetUp");
			// Greyed, without the tick a linked service shows.
			const QImage linked = iconImage(
				QIcon(QStringLiteral(
					      ":/channels/resource/images/ChannelsSource/addwin/btn-addch-%1-on.svg")
					      .arg(QString::fromLatin1(c.name).toLower())),
				QIcon::Normal);
			// A linked service and one that is not set up are both disabled, so the picture has to
			// tell them apart.
			EXPECT_NE(iconImage(tile->icon(), QIcon::Disabled), linked);
			EXPECT_FALSE(iconImage(tile->icon(), QIcon::Disabled).isNull());
			sendEnter(tile);
			EXPECT_TRUE(hoverOf(tile)->isHidden()) << "no add is offered";
			sendLeave(tile);
		}
		vto_register_login_info(&facebookModule);
	}

	// Google's own addresses are the default: YouTube's client id is all it needs.
	useSettings("[youtube]\nclient_id=youtube-app.apps.googleusercontent.com\n");
	ChannelsAddWin registered(&area);
	QToolButton *youtube = gridButton(&registered, "YouTube");
	ASSERT_TRUE(youtube);
	EXPECT_TRUE(youtube->isEnabled());
	EXPECT_EQ(youtube->toolTip(), "");
}

// The shopping live signs in through its login plug-in on the account's
// login page: that page is all it needs.
TEST_F(AddChannelViewsTest, TheShoppingLiveTileNeedsOnlyItsAccountLoginPage)
{
	// Shopping LIVE is not in this object and so stays in the list, unlike in the policy most
	// other tests here use.
	setPolicyChannels({{"TORVU TV", k_elsewhere}, {"afreecaTV", k_elsewhere}});
	QWidget area;
	const struct {
		const char *settings;
		const char *said; // empty: it can be signed in
	} cases[] = {
		{"", "Shopping LIVE cannot be signed in to here: the service settings lack [torvushopping] "
		     "torvu_login_url (see the README)."},
		{"[torvushopping]\nquill_bay_login_url=https://store.shop.example/%1\n",
		 "Shopping LIVE cannot be signed in to here: the service settings lack [torvushopping] "
		 "torvu_login_url (see the README)."},
		{"[torvushopping]\ntorvu_login_url=https://login.shop.example/\n", ""},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.settings);
		useSettings(c.settings);
		ChannelsAddWin window(&area);
		QToolButton *tile = gridButton(&window, "Torvu Shopping LIVE");
		ASSERT_TRUE(tile);
		// Tests the first character: an empty text means no reason is given, and the tile must
		// then be enabled.
		EXPECT_EQ(tile->isEnabled(), *c.said == 0);
		EXPECT_EQ(tile->toolTip(), QString::fromUtf8(c.said));
	}
}

TEST_F(AddChannelViewsTest, TheHoverOverlayOfTheGridShowsOnlyOverEnabledServices)
{
	setFiveServicesAndRtmp();
	if (HasFatalFailure())
		return;
	link(QStringLiteral("Facebook"));
	QWidget area;
	ChannelsAddWin window(&area);
	QToolButton *facebook = gridButton(&window, "Facebook");
	QToolButton *gavo = gridButton(&window, "GAVO");
	ASSERT_TRUE(facebook && gavo);

	// The enter event is sent to the disabled tile as well, so it is the view's own check of the
	// state that keeps the overlay hidden.
	sendEnter(facebook);
	EXPECT_TRUE(hoverOf(facebook)->isHidden()) << "a linked service offers no add";
	sendEnter(gavo);
	EXPECT_FALSE(hoverOf(gavo)->isHidden());
	sendLeave(gavo);
	EXPECT_TRUE(hoverOf(gavo)->isHidden());
}

TEST_F(AddChannelViewsTest, AClickOnAServiceRecordsTheStepClosesTheWindowAndRunsItsCommand)
{
	setFiveServicesAndRtmp();
	if (HasFatalFailure())
		return;
	QWidget area;
	// The window lives on the heap and deletes itself on close. The guarded pointer turns null at
	// that moment, which is how the test sees it go.
	QPointer<ChannelsAddWin> window = new ChannelsAddWin(&area);
	window->setAttribute(Qt::WA_DeleteOnClose);
	window->show();
	QToolButton *zibbo = gridButton(window, "ZIBBO");
	ASSERT_NE(zibbo, nullptr);
	sendEnter(zibbo);
	// The overlay is clicked, since it covers the tile while the pointer is over it.
	hoverOf(zibbo)->click();

	ASSERT_TRUE(waitForCommand("ZIBBO"));
	const int step = records->indexOf("Channels|ADD ZIBBO: Clicked");
	ASSERT_GE(step, 0);
	// The user's step has to be recorded before the command starts, so the journal reads in the
	// order in which things happened.
	EXPECT_LT(step, records->indexOf("channel|begin runcmd ZIBBO"));
	EXPECT_TRUE(vto::test::waitUntil([&] { return window.isNull(); }, 5s)) << "closed and deleted";
}

TEST_F(AddChannelViewsTest, TheWindowGoesWhenAnotherWindowIsActivatedOrItsCloseButtonIsPressed)
{
	setFiveServicesAndRtmp();
	if (HasFatalFailure())
		return;
	QWidget area;
	// Both top-level windows are shown, because activation can only move to a window that is
	// visible.
	area.show();
	QWidget elsewhere;
	elsewhere.show();

	QPointer<ChannelsAddWin> window = new ChannelsAddWin(&area);
	window->setAttribute(Qt::WA_DeleteOnClose);
	window->show();
	window->activateWindow();
	// The window must have been active first; otherwise it has no activation to lose, and the next
	// step would prove nothing.
	ASSERT_TRUE(vto::test::waitUntil([&] { return window && window->isActiveWindow(); }, 5s));
	elsewhere.activateWindow();
	EXPECT_TRUE(vto::test::waitUntil([&] { return window.isNull(); }, 5s));

	// The same pointer is used again for a second window, now closed by its button and not by
	// losing activation.
	window = new ChannelsAddWin(&area);
	window->setAttribute(Qt::WA_DeleteOnClose);
	window->show();
	auto *close = window->findChild<QPushButton *>(QStringLiteral("ClosePtn"));
	ASSERT_NE(close, nullptr);
	close->click();
	EXPECT_TRUE(vto::test::waitUntil([&] { return window.isNull(); }, 5s));
	// Closing is no choice of a service. The loop below widens this check from one service to any
	// command at all.
	EXPECT_EQ(records->indexOf("channel|begin runcmd ZIBBO"), -1);
	for (const std::string &record : records->all())
		EXPECT_EQ(record.find("begin runcmd"), std::string::npos) << record;
}

// ---- The strip of default services ----

class DefaultPlatformsTest : public AddChannelViewsTest {
protected:
	void SetUp() override
	{
		AddChannelViewsTest::SetUp();
		const QString policy =
			vto_get_user_path(QStringLiteral("VeltoCast/resources/library/Library_Policy_PC"));
		// The odd size of 50 by 20 fits none of the built-in pictures, so it shows later whether
		// the file was drawn at its own size.
		QImage picture(50, 20, QImage::Format_ARGB32);
		picture.fill(Qt::green);
		ASSERT_TRUE(QDir().mkpath(policy));
		// The picture is saved before the policy that names it is loaded, so the file is there
		// whenever the manager looks for it.
		ASSERT_TRUE(picture.save(policy + QStringLiteral("/strip-zibbo.png")));
		// GAVO stands in for a cloud-B2B service; ZIBBO's picture comes
		// from the policy as a plain image.
		setFiveServicesAndRtmp({{"GAVO", QJsonObject{{"platform", "TORVU Cloud B2B"}}},
					{"ZIBBO", QJsonObject{{"dashboardButtonIcon", "strip-zibbo.png"}}}});
	}

	static QToolButton *stripButton(DefaultPlatformsAddList &list, const char *name)
	{
		auto *button = list.findChild<QToolButton *>(QString::fromUtf8(name));
		EXPECT_NE(button, nullptr) << name;
		return button;
	}
};

TEST_F(DefaultPlatformsTest, TheStripListsTheServicesInOrderWithIconsDrawnAtFourTimesTheirSize)
{
	if (HasFatalFailure())
		return;
	DefaultPlatformsAddList list(nullptr);
	auto *layout = list.findChild<QLayout *>(QStringLiteral("DefaultPlatformsLayout"));
	ASSERT_NE(layout, nullptr);
	// The names are read from the layout and not by lookup, because the order is part of the
	// check. An item without a widget gives an empty name and so breaks the comparison.
	QStringList names;
	for (int i = 0; i < layout->count(); ++i)
		names << (layout->itemAt(i)->widget() ? layout->itemAt(i)->widget()->objectName() : QString());
	// GAVO appears under the object name "ZRB2B" since its policy entry names the cloud platform,
	// and a spacer label closes the strip.
	EXPECT_EQ(names, (QStringList{"Twitch", "YouTube", "Facebook", "ZIBBO", "ZRB2B", "Custom RTMP", "spaceLabel"}));
	EXPECT_NE(qobject_cast<QLabel *>(layout->itemAt(layout->count() - 1)->widget()), nullptr);

	// 360 by 132 is four times 90 by 33, and 380 by 132 is four times 95 by 33. ZIBBO's picture is
	// a PNG and keeps its 50 by 20.
	const struct {
		const char *name;
		QSize pixels;
		const char *fixPlatformName;
	} cases[] = {
		{"Twitch", {360, 132}, nullptr},
		{"Custom RTMP", {360, 132}, nullptr},
		{"ZRB2B", {380, 132}, "ZRB2B"},
		// Not an SVG: the file at its own size.
		{"ZIBBO", {50, 20}, nullptr},
	};
	for (const auto &c : cases) {
		QToolButton *button = stripButton(list, c.name);
		ASSERT_NE(button, nullptr);
		EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
		EXPECT_EQ(button->icon().availableSizes(QIcon::Normal, QIcon::Off), QList<QSize>{c.pixels}) << c.name;
		sendEnter(button);
		QToolButton *hover = hoverOf(button);
		ASSERT_NE(hover, nullptr);
		EXPECT_FALSE(hover->isHidden());
		// For the null entries fromUtf8() gives a null string, which equals the empty text of a
		// property that was never set, so those cases check that the property is absent or empty.
		EXPECT_EQ(hover->property("fix_platform_name").toString(), QString::fromUtf8(c.fixPlatformName))
			<< c.name;
		sendLeave(button);
		EXPECT_TRUE(hover->isHidden());
	}
	// The button is named after the platform, but its command still goes to the service itself,
	// which is GAVO here.
	EXPECT_EQ(hoverOf(stripButton(list, "ZRB2B"))->property("channel_name").toString(), "GAVO");
	// The RTMP entry draws the built-in picture.
	EXPECT_EQ(stripButton(list, "Custom RTMP")->icon().pixmap(QSize(360, 132)).toImage(),
		  QIcon(g_defaultRTMPAddButtonIcon).pixmap(QSize(360, 132)).toImage());
}

TEST_F(DefaultPlatformsTest, AnEnabledServiceShowsItsOverlayAndAClickRunsItsCommand)
{
	if (HasFatalFailure())
		return;
	DefaultPlatformsAddList list(nullptr);
	QToolButton *twitch = stripButton(list, "Twitch");
	QToolButton *youtube = stripButton(list, "YouTube");
	ASSERT_TRUE(twitch && youtube);

	// Disabled by the test after the strip was built, so the overlay has to follow the state at
	// the time of the enter event and not the one at creation.
	youtube->setEnabled(false);
	sendEnter(youtube);
	EXPECT_TRUE(hoverOf(youtube)->isHidden());
	sendEnter(twitch);
	EXPECT_FALSE(hoverOf(twitch)->isHidden());
	sendLeave(twitch);
	EXPECT_TRUE(hoverOf(twitch)->isHidden());

	sendEnter(twitch);
	hoverOf(twitch)->click();
	ASSERT_TRUE(waitForCommand("Twitch"));
	// The record is matched in full, with no space between the prefix and the service name.
	const int step = records->indexOf("Channels|Default PlatformTwitch: clicked");
	ASSERT_GE(step, 0);
	EXPECT_LT(step, records->indexOf("channel|begin runcmd Twitch"));
	// The click itself hides the overlay, as no leave event was sent.
	EXPECT_TRUE(hoverOf(twitch)->isHidden());

	// A sender without a command asks for the plain add.
	QPushButton bare;
	// The slot takes its command from the sender. This button has no service name, so the command
	// falls back to "add".
	QObject::connect(&bare, &QPushButton::clicked, &list, &DefaultPlatformsAddList::runBtnCMD);
	bare.click();
	EXPECT_TRUE(waitForCommand("add"));
	EXPECT_GE(records->indexOf("Channels|Default Platformadd: clicked"), 0);
}

// The services that only take an address and key: the shipped lists name
// them, and a click opens the RTMP editor on the service with its ingest
// address filled, waiting for the user's key.
TEST_F(DefaultPlatformsTest, AnAddressOnlyServiceOpensTheRtmpEditorOnItsPresetAndSavesTheChannel)
{
	if (HasFatalFailure())
		return;
	// The shipped documents, as a studio with no answer from a back end has them.
	QDir(VTOSyncServerManager::libraryPolicyFolder()).removeRecursively();
	// SetUp() has already loaded a policy of its own. With its folder removed, an empty back-end
	// answer and then the reset make the manager start again from the shipped lists.
	VTOGpopData::instance()->initGpopData(QByteArray());
	VTOSyncServerManager::instance()->resetForTesting();
	QFile shipped(vto::test::sourceDir() + "/velto-ui/VTOPlatformApi/DefaultResources/Policy_Publish.json");
	ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
	// The expected addresses are read from the shipped document, so the test follows a change of
	// address there without being edited.
	QMap<QString, QString> ingest;
	for (const QJsonValue &entry :
	     QJsonDocument::fromJson(shipped.readAll()).object().value("rtmpDestination").toArray())
		ingest.insert(entry["streamName"].toString(), entry["rtmpUrl"].toString());

	DefaultPlatformsAddList list(nullptr);
	for (const char *service : {"Kick", "Instagram", "Trovo"}) {
		SCOPED_TRACE(service);
		ASSERT_FALSE(ingest.value(service).isEmpty());
		QToolButton *button = stripButton(list, service);
		ASSERT_NE(button, nullptr);
		EXPECT_TRUE(button->isEnabled());
		const std::string key = std::string("key-of-") + service;
		struct Seen {
			QString platform;
			QString url;
			bool urlEditable = true;
		};
		// Holds nothing until the editor has been seen. That marks the end of the wait and keeps
		// the timer from handling the same dialog twice.
		auto seen = std::make_shared<std::optional<Seen>>();
		// The editor is modal and may hold the code that opened it in an event loop of its own. A
		// timer still fires inside that loop, so it can read the fields, type the key and save.
		QTimer driver;
		QObject::connect(&driver, &QTimer::timeout, [&, seen] {
			auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
			// Another modal window is left alone, as is a tick that comes after the editor was
			// dealt with.
			if (!dialog || seen->has_value() || !dialog->inherits("VTORtmpChannelView"))
				return;
			auto *platform = dialog->findChild<QComboBox *>("PlatformCombbox");
			auto *url = dialog->findChild<QLineEdit *>("RTMPUrlEdit");
			auto *streamKey = dialog->findChild<QLineEdit *>("StreamKeyEdit");
			auto *save = dialog->findChild<QPushButton *>("SaveBtn");
			// If a field is not found, the dialog is rejected and an empty result stored. The
			// comparisons below then fail at once, instead of the wait running out with the dialog
			// open.
			if (!platform || !url || !streamKey || !save) {
				*seen = Seen{};
				dialog->reject();
				return;
			}
			*seen = Seen{platform->currentData().toString(), url->text(), url->isEnabled()};
			// The platform and address were read before this point, so they are what the editor
			// offered by itself and not a result of the typing.
			streamKey->setFocus();
			QTest::keyClicks(streamKey, QString::fromStdString(key));
			save->click();
			// A dialog that refused to save is closed here, so the test goes on and fails at the
			// missing channel instead of hanging.
			if (dialog->isVisible())
				dialog->reject();
		});
		driver.start(10);
		sendEnter(button);
		ASSERT_NE(hoverOf(button), nullptr);
		hoverOf(button)->click();
		ASSERT_TRUE(vto::test::waitUntil([&] { return seen->has_value(); }, 10s));
		driver.stop();
		EXPECT_EQ((*seen)->platform, QString::fromUtf8(service));
		EXPECT_EQ((*seen)->url, ingest.value(service));
		EXPECT_FALSE((*seen)->urlEditable) << "a preset's address is the service's";
		QVariantMap added;
		ASSERT_TRUE(vto::test::waitUntil(
			[&] {
				// The channels of earlier rounds stay in the store, so the new one is looked up by
				// its service name and not by its position.
				for (const QVariantMap &record : store->getAllChannelInfo())
					if (record.value("channel_name").toString() == QString::fromUtf8(service))
						added = record;
				return !added.isEmpty();
			},
			5s));
		EXPECT_EQ(added.value(g_data_type).toInt(), int(RTMPType));
		// The saved address equals the preset, which the user could not edit, and the key equals
		// what was typed.
		EXPECT_EQ(added.value(g_channelRtmpUrl).toString(), ingest.value(service));
		EXPECT_EQ(added.value(g_streamKey).toString(), QString::fromStdString(key));
	}
}

// A service the list names that has no picture of its own: the strip draws
// its name in the capsule style, not the bare "+" of the generic picture.
TEST_F(DefaultPlatformsTest, AServiceWithoutAPictureIsDrawnByName)
{
	if (HasFatalFailure())
		return;
	// The list comes as a back-end answer with one name that belongs to no known service.
	const QJsonObject gpop{
		{"optional",
		 QJsonObject{{"supportedPlatforms",
			      QJsonObject{{"channel", QJsonArray{"Twitch", "Nowhere TV", "Custom RTMP"}}}}}}};
	VTOGpopData::instance()->initGpopData(QJsonDocument(gpop).toJson());
	VTOSyncServerManager::instance()->resetForTesting();
	// TearDown() does not clear the back-end answer, so the guard does, and it also runs when an
	// assertion ends the test early.
	const auto restore = qScopeGuard([] {
		VTOGpopData::instance()->initGpopData(QByteArray());
		VTOSyncServerManager::instance()->resetForTesting();
	});
	ASSERT_TRUE(getDefaultPlatforms().contains("Nowhere TV")) << getDefaultPlatforms().join(',').toStdString();

	DefaultPlatformsAddList list(nullptr);
	QToolButton *unknown = stripButton(list, "Nowhere TV");
	QToolButton *twitch = stripButton(list, "Twitch");
	ASSERT_TRUE(unknown && twitch);
	const QSize pixels(360, 132);
	const QImage drawn = unknown->icon().pixmap(pixels).toImage().convertToFormat(QImage::Format_ARGB32);
	QImage generic(pixels, QImage::Format_ARGB32);
	// A new QImage holds undefined pixels, so it is cleared before the picture is drawn on it.
	generic.fill(Qt::transparent);
	{
		QPainter painter(&generic);
		// The inner block ends the painter before the image is compared.
		QSvgRenderer(QStringLiteral(":/channels/resource/images/dashboard-default.svg")).render(&painter);
	}
	ASSERT_EQ(drawn.size(), pixels);
	EXPECT_NE(drawn, generic) << "the bare + picture";
	// The name's light grey lies right of the initial's circle and of the
	// middle, where the generic picture draws only its border.
	int text = 0;
	// For the 360 by 132 image this covers the middle half of the rows, 33 to 98, and the columns
	// 223 to 341.
	for (int y = drawn.height() / 4; y < drawn.height() * 3 / 4; ++y)
		for (int x = drawn.width() * 62 / 100; x < drawn.width() * 95 / 100; ++x) {
			const QColor c = drawn.pixelColor(x, y);
			// A pixel counts when it is nearly opaque, bright and close to neutral, with red and
			// blue less than 12 apart. The comparison adds 0 or 1 to the sum.
			text += c.alpha() > 200 && c.red() > 150 && std::abs(c.red() - c.blue()) < 12;
		}
	EXPECT_GT(text, 200) << "no name drawn";
	EXPECT_EQ(unknown->accessibleName(), "Nowhere TV");
	EXPECT_EQ(unknown->icon().availableSizes(QIcon::Normal, QIcon::Off), QList<QSize>{pixels});
}

// A service the strip names whose sign-in has no handler here (none is
// registered in this program) is logged and adds nothing.
TEST_F(DefaultPlatformsTest, AClickOnAServiceWithoutAHandlerAddsNothingAndOpensNoWindow)
{
	if (HasFatalFailure())
		return;
	// States the premise: with a handler registered, the clicks below could open a real sign-in.
	ASSERT_FALSE(store->hasHandlers());
	DefaultPlatformsAddList list(nullptr);
	for (const char *service : {"Twitch", "ZIBBO", "ZRB2B"}) {
		SCOPED_TRACE(service);
		QToolButton *button = stripButton(list, service);
		ASSERT_NE(button, nullptr);
		bool modal = false;
		QTimer watch;
		QObject::connect(&watch, &QTimer::timeout, [&] {
			// A modal window that opens against expectation is noted and closed at once, so the
			// test fails at the check and does not hang in the window's loop.
			if (QWidget *window = QApplication::activeModalWidget()) {
				modal = true;
				window->close();
			}
		});
		watch.start(5);
		sendEnter(button);
		hoverOf(button)->click();
		// The command carries the service name and not the button's object name: for "ZRB2B" that
		// is "GAVO".
		const std::string name = button->property("channel_name").toString().toStdString();
		ASSERT_TRUE(waitForCommand(name));
		EXPECT_TRUE(vto::test::waitUntil(
			[&] { return records->indexOf("channel|no channel handler for " + name) >= 0; }, 5s));
		watch.stop();
		EXPECT_FALSE(modal);
		EXPECT_TRUE(store->getAllChannelInfo().isEmpty());
	}
}

TEST_F(DefaultPlatformsTest, IconRefreshesSignalledFromAnotherThreadRunOnTheGuiThread)
{
	if (HasFatalFailure())
		return;
	DefaultPlatformsAddList list(nullptr);
	const struct {
		const char *button;
		std::function<void()> emitter;
	} cases[] = {
		{"ZRB2B", [] { emit VTOLoginDataHandler::instance()->updateZRB2BIcon(); }},
		{"Custom RTMP", [] { emit VTOSyncServerManager::instance()->libraryNeedUpdate(true); }},
	};
	for (const auto &c : cases) {
		QToolButton *button = stripButton(list, c.button);
		QToolButton *other = stripButton(list, "Twitch");
		ASSERT_TRUE(button && other);
		// An icon's cache key changes when the icon is replaced, so comparing keys shows a refresh
		// even if the new picture looks the same.
		const qint64 before = button->icon().cacheKey();
		const qint64 untouched = other->icon().cacheKey();
		// After join() the signal has been emitted, but this thread has not returned to its event
		// loop. A queued refresh cannot have run yet, so a key changed by now would mean the icon
		// was touched from the other thread.
		std::thread(c.emitter).join();
		EXPECT_EQ(button->icon().cacheKey(), before) << c.button << ": nothing changes off the GUI thread";
		EXPECT_TRUE(vto::test::waitUntil([&] { return button->icon().cacheKey() != before; }, 5s)) << c.button;
		// Twitch's icon must stay the same object: each of the two signals is expected to renew
		// its own button only.
		EXPECT_EQ(other->icon().cacheKey(), untouched);
		EXPECT_FALSE(button->icon().availableSizes().isEmpty());
	}
}

// ---- The two-part button ----

class ComplexButtonTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		button = std::make_unique<ComplexButton>();
		button->setText(QStringLiteral("Add"));
		button->setAlignment(Qt::AlignCenter, 5);
		// Much wider than the icon and text need, so centring them leaves an empty stretch on the
		// left where a press hits the frame itself.
		button->resize(400, 30);
		button->show();
		// The children only have their final places once the window is exposed, and the tests
		// press at positions taken from them.
		ASSERT_TRUE(QTest::qWaitForWindowExposed(button.get()));
		icon = button->findChild<QPushButton *>(QStringLiteral("IconButton"));
		text = button->findChild<QPushButton *>(QStringLiteral("TextButton"));
		ASSERT_TRUE(icon && text);
	}

	QStringList states() const
	{
		// The order is icon, text, whole button. The three carry the state separately, so
		// comparing them together shows that they change as one.
		return {icon->property("state").toString(), text->property("state").toString(),
			button->property("state").toString()};
	}
	static QStringList all(const QString &state) { return {state, state, state}; }

	std::unique_ptr<ComplexButton> button;
	QPushButton *icon = nullptr;
	QPushButton *text = nullptr;
};

TEST_F(ComplexButtonTest, EveryReleaseAfterAPressOnAnyPartClicksOnceWhereverThePointerWent)
{
	EXPECT_EQ(text->text(), "Add");
	QSignalSpy clicked(button.get(), &ComplexButton::clicked);
	const struct {
		const char *part;
		QWidget *widget;
		QPoint at;
	} cases[] = {
		// The left stretch of the centred content.
		{"frame", button.get(), QPoint(3, 15)},
		{"icon", icon, icon->rect().center()},
		{"text", text, text->rect().center()},
	};
	// Confirms that the point used for the frame lies on no child; otherwise that case would only
	// repeat the icon or text case.
	ASSERT_EQ(button->childAt(3, 15), nullptr);
	int expected = 0;
	for (const auto &c : cases) {
		// The second round shows that the first release left no state behind that would swallow or
		// double the next click.
		for (int round = 0; round < 2; ++round) {
			QTest::mousePress(c.widget, Qt::LeftButton, {}, c.at);
			EXPECT_EQ(states(), all("pressed")) << c.part;
			// Released far outside: no hit test decides.
			QTest::mouseRelease(c.widget, Qt::LeftButton, {}, QPoint(-200, 300));
			// The count runs on over all parts and rounds, up to six, so an extra click in one
			// round also breaks the next comparison.
			++expected;
			EXPECT_EQ(clicked.count(), expected) << c.part << " round " << round;
			EXPECT_EQ(states(), all("normal")) << c.part;
		}
	}
}

TEST_F(ComplexButtonTest, TheStateFollowsHoverLeaveAndDisabling)
{
	sendEnter(button.get());
	EXPECT_EQ(states(), all("hover"));
	// Moving from the icon to another part of the button gives the icon a leave event, which must
	// not end the hover of the whole.
	sendLeave(icon);
	EXPECT_EQ(states(), all("hover")) << "leaving a part stays on the button";
	sendLeave(button.get());
	EXPECT_EQ(states(), all("normal"));
	button->setEnabled(false);
	EXPECT_EQ(states(), all("disbaled"));
}

TEST_F(ComplexButtonTest, ADisabledButtonReportsNoClick)
{
	QSignalSpy clicked(button.get(), &ComplexButton::clicked);
	button->setEnabled(false);
	for (QWidget *part : {static_cast<QWidget *>(icon), static_cast<QWidget *>(button.get())}) {
		// The icon is pressed at its centre and the button at the free spot on its left, so both
		// the child's and the frame's way of reporting a click are covered.
		const QPoint at = part == icon ? icon->rect().center() : QPoint(3, 15);
		QTest::mousePress(part, Qt::LeftButton, {}, at);
		QTest::mouseRelease(part, Qt::LeftButton, {}, at);
	}
	EXPECT_EQ(clicked.count(), 0);
}

TEST_F(DefaultPlatformsTest, AServiceWithoutItsAppRegistrationSaysSoOnItsDisabledButton)
{
	if (HasFatalFailure())
		return;
	// Replaces the complete settings from SetUp() and has to come before the strip is built, so
	// that its buttons start from the empty ones.
	useSettings("");
	DefaultPlatformsAddList list(nullptr);
	const struct {
		const char *name;
		const char *said; // empty: it can be signed in
	} cases[] = {
		{"Twitch",
		 "Twitch TV cannot be signed in to here: the service settings lack [twitch] client_id (see the "
		 "README)."},
		{"Facebook",
		 "Facebook Live cannot be signed in to here: the service settings lack [facebook] client_id "
		 "(see the README)."},
		{"YouTube", "YouTube Live cannot be signed in to here: the service settings lack [youtube] client_id "
			    "(see the README)."},
		{"ZIBBO", "Zibbo cannot be signed in to here: the service settings lack [backend] api_base (see the "
			  "README)."},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		const QString said = QString::fromUtf8(c.said);
		QToolButton *button = stripButton(list, c.name);
		ASSERT_NE(button, nullptr);
		EXPECT_EQ(button->isEnabled(), said.isEmpty());
		EXPECT_EQ(button->toolTip(), said);
		sendEnter(button);
		// An overlay that does not exist counts the same as a hidden one, since either way no add
		// is offered.
		EXPECT_EQ(hoverOf(button) && !hoverOf(button)->isHidden(), said.isEmpty())
			<< "an add only where it can";
		sendLeave(button);
	}
}

} // namespace
