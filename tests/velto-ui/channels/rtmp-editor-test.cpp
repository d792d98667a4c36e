// The RTMP channel editor on the real store, with the presets of a policy
// of the test's own and Debian's RTMP service list: which addresses may be
// saved, how a typed address picks its kind or preset, the servers of
// Twitch and YouTube, the name rule, and the add and edit commands.

#include "channel-store-fixture.hpp"
#include "debian-rtmp-services.hpp"

#include "../journal-records.hpp"
#include "../shipped-texts.hpp"

#include "GuideTips/ResolutionTips/ResolutionGuidePage.h"
#include "VTOPlatformApi/VTOSyncServerManager.h"
#include "VTOPlatformApi/common/VTOLiveInfoDualWidget.h"
#include "channels/ChannelsDataApi/ChannelCommands.h"
#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"
#include "channels/ChannelsDataApi/VTORtmpChannelView.h"
#include "common/VTOWebPageOpener.h"
#include "locale.hpp"

#include <host-api/alert-sink.h>
#include <host-api/settings.h>
#include <libwidgetkit/VTOComboBox.h>
#include <libwidgetkit/VTOLineEdit.h>
#include <libwidgetkit/VTOStyle.h>

#include <harness/window-check.h>

#include <obs.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QUuid>
#include <QtTest/QTest>

#include <optional>

// A namespace of its own: the test programs build several files as one.
namespace rtmp_editor_test {
using namespace channel_test;
namespace {

// These addresses serve twice: SetUp puts them into the policy and the cases type them or compare
// against them, so a changed value moves both sides together.
const QString k_kick_url = "rtmps://ingest.kick.example:443/app";
const QString k_gavo_url = "rtmp://live.gavo.example/app";
const QString k_twitch_preset_url = "rtmp://live.twitch.example/app";
const QString k_youtube_preset_url = "rtmp://a.rtmp.youtube.example/live2";

// Builds one entry of the rtmpDestination list. The order sets the place in the platform box, and
// an entry with exposure false is left out of it and takes no place.
QJsonObject destination(const char *name, const QString &url, int order, bool exposure = true)
{
	return {{"streamName", name}, {"rtmpUrl", url}, {"exposure", exposure}, {"order", order}};
}

// A destination that takes 1920x1080 at 30 frames only.
QJsonObject limited(QJsonObject entry)
{
	// The id is the name in lower case, so "Kick" becomes "kick", while the box's own data keeps
	// the name as written.
	entry.insert("id", entry.value("streamName").toString().toLower());
	entry.insert("hasResolutionLimit", true);
	// The map goes from a size written as WIDTHxHEIGHT to its permitted frame rates, which are
	// strings and not numbers. With this single key, any other size or rate breaks the limit and
	// brings up the warning.
	entry.insert("resolutionFps", QJsonObject{{"1920x1080", QJsonArray{"30"}}});
	return entry;
}

// The form of one editor, by the object names the style sheet uses.
struct Form {
	// In the initialisers view is the parameter, so the lookups do not depend on the member.
	// findChild gives null for a name that is not there, which complete() is meant to catch before
	// a case uses the pointers. The form borrows the widgets and owns none, so it must not be used
	// once its editor is gone.
	explicit Form(VTORtmpChannelView *view)
		: view(view), platform(view->findChild<VTOComboBox *>("PlatformCombbox")),
		  server(view->findChild<VTOComboBox *>("ServerComboBox")),
		  url(view->findChild<VTOLineEdit *>("RTMPUrlEdit")),
		  key(view->findChild<VTOLineEdit *>("StreamKeyEdit")),
		  name(view->findChild<VTOLineEdit *>("NameEdit")), user(view->findChild<VTOLineEdit *>("UserIDEdit")),
		  password(view->findChild<VTOLineEdit *>("UserPasswordEdit")),
		  save(view->findChild<QPushButton *>("SaveBtn")), cancel(view->findChild<QPushButton *>("CancelBtn")),
		  openLink(view->findChild<QPushButton *>("OpenLink")),
		  keyStar(view->findChild<QWidget *>("MustBeLabelStreamKey")),
		  editArea(view->findChild<QWidget *>("EditAreaFrame")),
		  serverFrame(view->findChild<QWidget *>("ServerFrame"))
	{
	}
	bool complete() const
	{
		return platform && server && url && key && name && user && password && save && cancel && openLink &&
		       keyStar && editArea && serverFrame;
	}
	// Looks an entry up by its data and not by the text on screen: "afreecaTV" is found although
	// the box shows "SOOP". The match is exact and case-sensitive, and a missing entry gives -1.
	int indexOf(const QString &data) const { return platform->findData(data); }
	// For an unknown entry the index is -1, which clears the selection instead of failing here.
	// The case then fails at its next check of the form.
	void choose(const QString &data) const { platform->setCurrentIndex(indexOf(data)); }
	QString platformData() const { return platform->currentData().toString(); }
	// Replaces the field's whole content the way a user does, one key at a time, so the editor
	// reacts to each prefix of the text as well as to the finished address.
	static void type(QLineEdit *edit, const QString &text)
	{
		edit->setFocus();
		edit->selectAll();
		// keyClicks sends nothing for an empty text, so without the Delete key the old content
		// would stay in the field, merely selected.
		if (text.isEmpty())
			QTest::keyClick(edit, Qt::Key_Delete);
		else
			QTest::keyClicks(edit, text);
	}
	QStringList serverTexts() const
	{
		QStringList texts;
		for (int i = 0; i < server->count(); ++i)
			texts << server->itemText(i);
		return texts;
	}
	// Gives the rows as pairs of text and address, the shape debianServers returns, so that two
	// lists compare with a plain ==. Passing 1 for from leaves out a leading automatic entry.
	RtmpServerList serverItems(int from = 0) const
	{
		RtmpServerList items;
		for (int i = from; i < server->count(); ++i)
			items.emplace_back(server->itemText(i), server->itemData(i).toString());
		return items;
	}

	VTORtmpChannelView *view;
	VTOComboBox *platform;
	VTOComboBox *server;
	VTOLineEdit *url;
	VTOLineEdit *key;
	VTOLineEdit *name;
	VTOLineEdit *user;
	VTOLineEdit *password;
	QPushButton *save;
	QPushButton *cancel;
	QPushButton *openLink;
	QWidget *keyStar;
	QWidget *editArea;
	QWidget *serverFrame;
};

// The fixture of the editor cases: the channel store of its base, the installed service list
// module, a fresh journal and a known set of presets. Alerts, web pages and the policy are global
// to the process, so what a case puts there has to be taken back in TearDown. Derived fixtures
// call this SetUp first and this TearDown last.
class RtmpEditorTest : public ChannelStoreTest {
protected:
	void SetUp() override
	{
		ChannelStoreTest::SetUp();
		// A failed ASSERT in the base only returns from the base's own SetUp, so the failure has
		// to be asked for here before going on with a half-built store.
		if (HasFatalFailure())
			return;
		obs_module_t *module = nullptr;
		// The module is loaded from the path of Debian's 64-bit package, with its data folder
		// given separately. Opening only loads the library; obs_init_module then runs its load
		// function, which registers the services. On a machine with another layout each case stops
		// at this assertion.
		ASSERT_EQ(obs_open_module(&module, "/usr/lib/x86_64-linux-gnu/obs-plugins/rtmp-services.so",
					  "/usr/share/obs/obs-plugins/rtmp-services"),
			  MODULE_SUCCESS);
		ASSERT_TRUE(obs_init_module(module));
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
		// Kick, YouTube and Twitch are offered; the shopping live is not
		// exposed; GAVO is one of the maker's own services.
		usePresets({limited(destination("Kick", k_kick_url, 1)),
			    destination("YouTube", k_youtube_preset_url, 2),
			    destination("Twitch", k_twitch_preset_url, 3),
			    destination("afreecaTV", "rtmp://soop.example/app", 4), destination("GAVO", k_gavo_url, 5),
			    destination("Torvu Shopping LIVE", "rtmp://shop.example/live", 0, false)});
		// An alert nobody expects is answered, so that it cannot hang the case.
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			// The message is only noted here, as the handler may run deep inside a dialog's call;
			// TearDown turns it into a failure of the case. A case that expects alerts installs
			// its own handler over this one.
			strayAlerts << request.message;
			return int(QDialogButtonBox::Ok);
		});
	}
	void TearDown() override
	{
		EXPECT_TRUE(strayAlerts.isEmpty()) << strayAlerts.join("; ").toStdString();
		// The handler holds a pointer to this fixture, or references to locals of a case that have
		// already gone, so it must be removed before anything else can raise an alert. The same
		// holds for the page opener below.
		vto::alerts::clearHandler();
		vto::setWebPageOpener({});
		VTOSyncServerManager::instance()->resetForTesting();
		ChannelStoreTest::TearDown();
	}
	// The built-in policy first: a section found empty later reads every
	// section again, presets included.
	QStringList strayAlerts;

	// Replaces the whole preset list, not just single entries. A case may call it again to narrow
	// the offer, but has to do so before it opens its editor.
	static void usePresets(const QJsonArray &list)
	{
		VTOSyncServerManager *policy = VTOSyncServerManager::instance();
		policy->updateJsonObjectData();
		policy->initRtmpDestination(QJsonObject{{"rtmpDestination", list}});
	}
	static QVariantMap addRecord()
	{
		// The record for adding a channel. "Select" names no platform, so the editor opens with
		// nothing chosen, its address field disabled and Save off until an entry is picked.
		QVariantMap record = createDefaultChannelInfo("Select", RTMPType);
		record.insert("channel_name", "Select");
		record.insert(g_isUpdated, false);
		return record;
	}
	static QVariantMap storedRecord(const QString &uuid, const QString &platform, int type, const QString &nick,
					const QString &url, QVariantMap extra = {})
	{
		// A complete record with usable defaults, so a case names only what matters to it. The
		// entries of extra go in last and replace a default of the same key: passing g_streamKey
		// there overrides "key-1".
		QVariantMap r{{g_channelUUID, uuid},     {g_data_type, type},     {"channel_name", platform},
			      {g_nickName, nick},        {g_channelRtmpUrl, url}, {g_streamKey, "key-1"},
			      {g_rtmpUserID, QString()}, {g_password, QString()}, {g_isUpdated, true},
			      {g_channelStatus, Valid}};
		for (auto it = extra.cbegin(); it != extra.cend(); ++it)
			r.insert(it.key(), it.value());
		return r;
	}
	std::unique_ptr<VTORtmpChannelView> open(const QVariantMap &record)
	{
		// The editor is shown with show() and not run modally, so the case goes on and can type
		// into it. It has to be shown at all because isVisible() is false for the children of a
		// hidden window. After Save it is closed but still owned by the caller, so result() and
		// getChannelData() can be read.
		auto view = std::make_unique<VTORtmpChannelView>(record);
		view->show();
		return view;
	}
	// The warnings of the resolution check shown in the editor.
	static QList<QFrame *> resolutionTips(QWidget *view)
	{
		// The search goes through all levels below the view and finds hidden frames too, so an
		// empty list means that no warning was created, not just that none is on screen.
		return view->findChildren<QFrame *>("CheckInvalidTipFrame");
	}
};

TEST_F(RtmpEditorTest, AnAddressIsSavedOnlyWithTheSchemeOfItsEntry)
{
	struct Case {
		const char *entry;
		const char *url;
		const char *key;
		bool saveEnabled;
	};
	const Case cases[] = {
		{"Channels.UserInputRTMP", "rtmps://a", "k", true},
		{"Channels.UserInputRTMP", "RTMP://x", "k", true},
		{"Channels.UserInputRTMP", "  rtmp://x/live  ", "k", true},
		{"Channels.UserInputRTMP", "rtmp://", "k", false},
		{"Channels.UserInputRTMP", "rtmp:// x", "k", false},
		{"Channels.UserInputRTMP", "http://x", "k", false},
		{"Channels.UserInputRTMP", "rtmpx://x", "k", false},
		{"Channels.UserInputRTMP", "rtmp://x", "", false},
		{"Channels.UserInputSRT", "srt://x", "", true},
		{"Channels.UserInputSRT", "sr://x", "", true},
		{"Channels.UserInputSRT", "srt://", "", false},
		{"Channels.UserInputSRT", "rist://x", "", false},
		{"Channels.UserInputRIST", "rist://x", "", true},
		{"Channels.UserInputRIST", "ris://x", "", true},
		{"Channels.UserInputRIST", "srt://x", "", false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.entry << " \"" << c.url << "\" key \"" << c.key << "\"");
		// Each row gets an editor of its own, so that neither the entry nor a name filled in by an
		// earlier row can influence the result.
		auto view = open(addRecord());
		Form form(view.get());
		ASSERT_TRUE(form.complete());
		EXPECT_FALSE(form.save->isEnabled());
		EXPECT_FALSE(form.url->isEnabled()) << "nothing chosen yet";
		// The entry has to be chosen before typing: the address field is disabled until then and
		// would take no keys.
		form.choose(c.entry);
		ASSERT_TRUE(form.url->isEnabled());
		Form::type(form.url, c.url);
		Form::type(form.key, c.key);
		EXPECT_EQ(form.save->isEnabled(), c.saveEnabled);
	}
}

TEST_F(RtmpEditorTest, ATypedSrtOrRistAddressSwitchesTheRtmpEntryToItsKind)
{
	struct Case {
		const char *url;
		const char *entry;
		VTORtmpChannelView::EditKind kind;
		const char *name;
		bool userArea;
		bool keyRequired;
	};
	const Case cases[] = {
		{"srt://127.0.0.1:9000", "Channels.UserInputSRT", VTORtmpChannelView::CustomSrt, "Custom SRT", true,
		 false},
		{"RIST://host:5000", "Channels.UserInputRIST", VTORtmpChannelView::CustomRist, "Custom RIST", true,
		 false},
		{"rtmp://127.0.0.1/live", "Channels.UserInputRTMP", VTORtmpChannelView::CustomRtmp, "Custom RTMP", true,
		 true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.url);
		auto view = open(addRecord());
		Form form(view.get());
		form.choose("Channels.UserInputRTMP");
		EXPECT_EQ(form.name->text(), "Custom RTMP");
		Form::type(form.url, c.url);

		EXPECT_EQ(form.platformData(), c.entry);
		EXPECT_EQ(view->editKind(), c.kind);
		EXPECT_EQ(form.name->text(), c.name);
		EXPECT_EQ(form.url->text(), c.url) << "the address stays as typed";
		EXPECT_EQ(form.editArea->isVisible(), c.userArea);
		EXPECT_EQ(form.keyStar->isVisible(), c.keyRequired);
		EXPECT_EQ(form.openLink->isVisible(), c.keyRequired);
	}

	// A name of the user's own survives the switch.
	auto view = open(addRecord());
	Form form(view.get());
	form.choose("Channels.UserInputRTMP");
	// The name is typed before the address on purpose: the switch to SRT happens while the address
	// is typed and would replace a name the editor had filled in itself.
	Form::type(form.name, "My relay");
	Form::type(form.url, "srt://relay");
	EXPECT_EQ(form.platformData(), "Channels.UserInputSRT");
	EXPECT_EQ(form.name->text(), "My relay");
	EXPECT_TRUE(form.save->isEnabled());

	// getChannelData reads the form as it stands, without a Save. The type and channel_name come
	// from the entry the address switched to, not from the RTMP entry chosen at first, while the
	// nickname is the user's.
	QVariantMap data = view->getChannelData();
	EXPECT_EQ(data.value(g_data_type).toInt(), int(SRTType));
	EXPECT_EQ(data.value("channel_name").toString(), "Custom SRT");
	EXPECT_EQ(data.value(g_channelRtmpUrl).toString(), "srt://relay");
	EXPECT_EQ(data.value(g_nickName).toString(), "My relay");
}

TEST_F(RtmpEditorTest, APresetsAddressSelectsThePresetAndOwnServicesStayCustom)
{
	auto view = open(addRecord());
	Form form(view.get());
	form.choose("Channels.UserInputRTMP");
	// Choosing Kick in the box brings up a resolution warning, so the number of warnings before
	// and after typing tells whether the selection went through the box's normal handling.
	const qsizetype tipsBefore = resolutionTips(view.get()).size();

	// Upper case throughout, so the preset is only found if the addresses are compared without
	// regard to case.
	Form::type(form.url, k_kick_url.toUpper());
	EXPECT_EQ(form.platformData(), "Kick");
	EXPECT_EQ(view->editKind(), VTORtmpChannelView::PresetService);
	EXPECT_EQ(form.name->text(), "Kick");
	EXPECT_TRUE(form.url->isEnabled()) << "the user is still typing";
	EXPECT_EQ(form.url->text(), k_kick_url.toUpper());
	EXPECT_FALSE(form.editArea->isVisible());
	EXPECT_EQ(resolutionTips(view.get()).size(), tipsBefore) << "the platform handler did not run";
	Form::type(form.key, "k");
	EXPECT_TRUE(form.save->isEnabled());
	EXPECT_EQ(view->getChannelData().value("channel_name").toString(), "Kick");

	// Back to an address of the user's own.
	Form::type(form.url, "rtmp://127.0.0.1/live");
	// Leaving the preset's address undoes the selection completely: the entry, the kind and the
	// filled-in name all return to custom RTMP. The name can change because "Kick" came from the
	// editor and not from the user.
	EXPECT_EQ(form.platformData(), "Channels.UserInputRTMP");
	EXPECT_EQ(view->editKind(), VTORtmpChannelView::CustomRtmp);
	EXPECT_EQ(form.name->text(), "Custom RTMP");

	// The maker's own service is no preset of this editor.
	Form::type(form.url, k_gavo_url);
	// GAVO does have an entry in the platform box, so this is not a matter of a missing entry: its
	// address is recognised and deliberately leaves the RTMP entry selected.
	EXPECT_EQ(form.platformData(), "Channels.UserInputRTMP");
	EXPECT_EQ(view->editKind(), VTORtmpChannelView::CustomRtmp);
	EXPECT_EQ(view->getChannelData().value("channel_name").toString(), "Custom RTMP");

	// A preset shown under another name is found by its own.
	Form::type(form.url, "rtmp://soop.example/app");
	EXPECT_EQ(form.platformData(), "afreecaTV");
	EXPECT_EQ(form.platform->currentText(), "SOOP");
	EXPECT_EQ(view->editKind(), VTORtmpChannelView::PresetService);
}

TEST_F(RtmpEditorTest, AServiceAddressThePolicyDoesNotOfferStaysAnAddressOfTheUsers)
{
	const RtmpServerList twitch = debianServers("Twitch");
	ASSERT_FALSE(twitch.empty());
	// Now the policy offers Kick alone, while the address typed below is still one of Twitch's in
	// the installed service list. Knowing the address is therefore not enough; without an entry in
	// the box there is nothing to switch to.
	usePresets({destination("Kick", k_kick_url, 1)});
	auto view = open(addRecord());
	Form form(view.get());
	form.choose("Channels.UserInputRTMP");
	Form::type(form.url, twitch.back().second);
	EXPECT_EQ(form.platformData(), "Channels.UserInputRTMP");
	EXPECT_EQ(view->editKind(), VTORtmpChannelView::CustomRtmp);
	EXPECT_TRUE(form.editArea->isVisible());
	EXPECT_EQ(form.name->text(), "Custom RTMP");
	EXPECT_EQ(view->getChannelData().value("channel_name").toString(), "Custom RTMP");
}

TEST_F(RtmpEditorTest, ChoosingAPresetFillsAndLocksItsAddress)
{
	auto view = open(addRecord());
	Form form(view.get());
	ASSERT_EQ(form.platform->itemText(form.indexOf("afreecaTV")), "SOOP");
	// The index shows two things at once. One other entry comes first at 0, then Kick at 1,
	// YouTube at 2, Twitch at 3 and afreecaTV at 4. If the unexposed entry with order 0 took a
	// row, GAVO would be at 6.
	EXPECT_EQ(form.indexOf("GAVO"), 5) << "listed in the policy's order after Kick, YouTube, Twitch, afreecaTV";
	EXPECT_EQ(form.indexOf("Torvu Shopping LIVE"), -1) << "not exposed";

	view->setPlatform("Kick");
	EXPECT_EQ(form.platformData(), "Kick");
	EXPECT_EQ(form.url->text(), k_kick_url);
	// A preset chosen in the box locks its address, unlike one reached by typing, where the field
	// stays open.
	EXPECT_FALSE(form.url->isEnabled());
	EXPECT_EQ(form.name->text(), "Kick");
	EXPECT_FALSE(form.serverFrame->isVisible());
	EXPECT_FALSE(form.editArea->isVisible());
	// Kick's limits hold no output of this profile-less case: the check warns.
	const QList<QFrame *> tips = resolutionTips(view.get());
	// The warning is there as soon as setPlatform returns, so there is nothing to wait for. An
	// editor opened on a stored record posts the check instead, and a case has to wait for it.
	ASSERT_EQ(tips.size(), 1);
	// Over none of the editor's fields, inside it.
	const QRect tip = tips.first()->geometry();
	// The tip's geometry is given in its parent's coordinates and read here as the editor's own.
	// The fields may sit deeper in the layout, so each is mapped to the editor before the two
	// rectangles are compared; hidden fields are skipped because their place means nothing.
	EXPECT_TRUE(view->rect().contains(tip));
	for (QWidget *field : view->findChildren<QWidget *>())
		if (field->isVisibleTo(view.get()) &&
		    (qobject_cast<QLineEdit *>(field) || qobject_cast<QComboBox *>(field)))
			EXPECT_FALSE(tip.intersects(QRect(field->mapTo(view.get(), QPoint(0, 0)), field->size())))
				<< field->objectName().toStdString();
	auto *tipText = tips.first()->findChild<QLabel *>("CheckInvalidTip");
	ASSERT_NE(tipText, nullptr);
	EXPECT_EQ(tipText->text(), lookup_text("ResolutionGuide.InvalidResolution").arg(translatePlatformName("Kick")));

	view->setPlatform("afreecaTV");
	EXPECT_EQ(form.name->text(), "SOOP") << "the shown name";
	Form::type(form.name, "Mine");
	view->setPlatform("Kick");
	EXPECT_EQ(form.name->text(), "Mine") << "a typed name is kept";
	// An unknown name leaves the selection as it was: "kick" finds no entry, so Kick from the call
	// before stays chosen.
	view->setPlatform("kick");
	EXPECT_EQ(form.platformData(), "Kick") << "names are matched exactly";
}

TEST_F(RtmpEditorTest, TwitchAndYouTubeOfferTheServersOfDebiansServiceList)
{
	// The preset is called "YouTube" but its servers are listed under "YouTube - RTMPS", so the
	// two names must not be mixed up when asking for the list.
	const RtmpServerList youtube = debianServers("YouTube - RTMPS");
	const RtmpServerList twitch = debianServers("Twitch");
	ASSERT_FALSE(youtube.empty());
	ASSERT_FALSE(twitch.empty());

	auto view = open(addRecord());
	Form form(view.get());
	view->setPlatform("YouTube");
	EXPECT_TRUE(form.serverFrame->isVisible());
	EXPECT_TRUE(form.server->isVisible());
	EXPECT_EQ(form.serverItems(), youtube);
	EXPECT_EQ(form.url->text(), youtube.front().second) << "the server's address, not the preset's";
	if (youtube.size() > 1) {
		form.server->setCurrentIndex(1);
		EXPECT_EQ(form.url->text(), youtube[1].second);
	}

	view->setPlatform("Twitch");
	// The engine may put its automatic entry first: it carries the preset's address.
	const bool automatic = form.server->count() == int(twitch.size()) + 1;
	EXPECT_EQ(form.serverItems(automatic ? 1 : 0), twitch);
	EXPECT_EQ(form.url->text(), k_twitch_preset_url);
	if (automatic) {
		EXPECT_EQ(form.server->itemText(0), "setting.output.server.auto");
		EXPECT_EQ(form.server->itemData(0).toString(), k_twitch_preset_url);
	}
	Form::type(form.key, "k");
	EXPECT_EQ(view->getChannelData().value(g_isTwitchRtmpServerAuto).toBool(), automatic);
	// Picking a server by hand takes the automatic mark away again. The last row is used because
	// it is a real server whether or not the automatic entry is there.
	form.server->setCurrentIndex(form.server->count() - 1);
	EXPECT_EQ(form.url->text(), twitch.back().second);
	EXPECT_FALSE(view->getChannelData().value(g_isTwitchRtmpServerAuto).toBool());

	view->setPlatform("Kick");
	EXPECT_FALSE(form.serverFrame->isVisible());
	EXPECT_FALSE(form.server->isVisible());
}

TEST_F(RtmpEditorTest, AStoredTwitchChannelShowsItsServerByTheAutomaticMark)
{
	// Without the engine's automatic entry the list starts with the editor's own.
	const RtmpServerList servers = getTwitchServerList();
	ASSERT_GE(servers.size(), 2u);
	struct Case {
		const char *name;
		QString url;
		bool automatic;
		int index;
	};
	// The first two rows store the same address and differ only in the mark, which alone decides
	// between index 0 and index 1. The third uses the server at index 2, or the one at index 1
	// when the list has only two. An address that belongs to no server falls back to index 0.
	const Case cases[] = {
		{"automatic, first server's address", servers[0].second, true, 0},
		{"not automatic, first server's address", servers[0].second, false, 1},
		{"not automatic, third server's address", servers.size() > 2 ? servers[2].second : servers[1].second,
		 false, servers.size() > 2 ? 2 : 1},
		{"an address of no server", "rtmp://elsewhere.example/app", false, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		auto view = open(storedRecord("{tw}", "Twitch", RTMPType, "tw", c.url,
					      {{g_isTwitchRtmpServerAuto, c.automatic}}));
		Form form(view.get());
		EXPECT_EQ(form.platformData(), "Twitch");
		EXPECT_FALSE(form.platform->isEnabled());
		EXPECT_EQ(form.server->currentIndex(), c.index);
		EXPECT_TRUE(form.server->isVisible());
	}
}

// Takes the two keys out altogether. storedRecord sets them to empty strings, which is a different
// input: the editor must also open a record that lacks them, and still show the user ID and
// password fields.
QVariantMap withoutUserArea(QVariantMap record)
{
	record.remove(g_rtmpUserID);
	record.remove(g_password);
	return record;
}

TEST_F(RtmpEditorTest, EditingOpensTheStoredRecordAndUnchangedSaveIsRejected)
{
	struct Case {
		const char *name;
		QVariantMap record;
		const char *entry;
		VTORtmpChannelView::EditKind kind;
		bool userArea;
	};
	// The preset row differs from adding: a stored Kick channel selects the Kick entry, yet its
	// kind is CustomRtmp and its user area is shown, whereas choosing Kick for a new channel gives
	// PresetService and hides that area.
	const Case cases[] = {
		{"custom RTMP", storedRecord("{a}", "Custom RTMP", RTMPType, "A", "rtmp://127.0.0.1/live"),
		 "Channels.UserInputRTMP", VTORtmpChannelView::CustomRtmp, true},
		{"custom SRT", storedRecord("{b}", "Custom SRT", SRTType, "B", "srt://127.0.0.1:9000"),
		 "Channels.UserInputSRT", VTORtmpChannelView::CustomSrt, true},
		{"custom RIST", storedRecord("{c}", "Custom RIST", RISTType, "C", "rist://127.0.0.1:5000"),
		 "Channels.UserInputRIST", VTORtmpChannelView::CustomRist, true},
		{"preset", storedRecord("{d}", "Kick", RTMPType, "D", k_kick_url), "Kick",
		 VTORtmpChannelView::CustomRtmp, true},
		{"without user ID and password keys",
		 withoutUserArea(storedRecord("{e}", "Custom RTMP", RTMPType, "E", "rtmp://127.0.0.1/e")),
		 "Channels.UserInputRTMP", VTORtmpChannelView::CustomRtmp, true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		QVariantMap record = c.record;
		// A key the editor knows nothing about. It has to come back from getChannelData, which
		// shows that the result is built on the opened record and not made anew from the fields.
		record.insert("carried", "untouched");
		store->addChannelInfo(record, false);
		ASSERT_TRUE(drain());

		auto view = open(record);
		Form form(view.get());
		EXPECT_EQ(view->windowTitle(), "Channels.RTMPEdit");
		EXPECT_EQ(form.platformData(), c.entry);
		EXPECT_EQ(view->editKind(), c.kind);
		EXPECT_FALSE(form.platform->isEnabled());
		EXPECT_FALSE(form.url->isEnabled());
		EXPECT_EQ(form.url->text(), record.value(g_channelRtmpUrl).toString());
		EXPECT_EQ(form.key->text(), "key-1");
		EXPECT_EQ(form.name->text(), record.value(g_nickName).toString());
		EXPECT_EQ(form.editArea->isVisible(), c.userArea);
		EXPECT_TRUE(form.save->isEnabled());
		// The check is posted; only Kick has limits that the output misses.
		if (record.value("channel_name") == "Kick") {
			EXPECT_TRUE(vto::test::waitUntil([&] { return !resolutionTips(view.get()).isEmpty(); }, 5s))
				<< "the resolution check is posted";
		}

		// Saving without a change ends as a rejection, so a caller that acts on Accepted does not
		// replace the record with an equal one.
		form.save->click();
		EXPECT_EQ(view->result(), int(QDialog::Rejected)) << "nothing changed";

		// The first editor is finished, so the same record is opened a second time, and now one
		// changed field is enough for Save to be accepted.
		auto again = open(record);
		Form edited(again.get());
		Form::type(edited.key, "key-2");
		edited.save->click();
		EXPECT_EQ(again->result(), int(QDialog::Accepted));
		const QVariantMap data = again->getChannelData();
		EXPECT_EQ(data.value(g_streamKey).toString(), "key-2");
		EXPECT_EQ(data.value("carried").toString(), "untouched");
		EXPECT_EQ(data.value(g_data_type), record.value(g_data_type));
		EXPECT_EQ(data.value("channel_name"), record.value("channel_name"));
	}
}

TEST_F(RtmpEditorTest, ANameOfAnotherChannelIsRefusedAndTheInputKept)
{
	store->addChannelInfo(storedRecord("{mine}", "Custom RTMP", RTMPType, "Mine", "rtmp://127.0.0.1/a"), false);
	store->addChannelInfo(storedRecord("{svc}", "Twitch", ChannelType, "Other", QString()), false);
	ASSERT_TRUE(drain());
	std::vector<vto::alerts::AlertRequest> alerts;
	// Takes the place of the fixture's handler, so the expected alerts are counted here and not
	// reported as stray ones in TearDown. It has to answer, or the alert would wait for a user.
	vto::alerts::setHandler([&](const vto::alerts::AlertRequest &request) {
		alerts.push_back(request);
		return int(QDialogButtonBox::Ok);
	});

	struct Case {
		const char *name;
		bool edit;
		const char *nick;
		bool refused;
	};
	// Names are compared exactly: "other" differs from "Other", and "Mine " with its blank differs
	// from "Mine". All stored channels count, whatever their type, except the one being edited.
	const Case cases[] = {
		{"edit keeps its own name", true, "Mine", false},
		{"edit takes a service channel's name", true, "Other", true},
		{"edit differs in case only", true, "other", false},
		{"add takes a stored name", false, "Mine", true},
		{"add with a trailing blank", false, "Mine ", false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		alerts.clear();
		// The dialogs only return data and do not write to the store. The third row is accepted
		// with the name "other", yet the store still has "Mine" for the fourth row to collide
		// with.
		const QVariantMap record = c.edit ? store->getChannelInfo("{mine}") : addRecord();
		auto view = open(record);
		Form form(view.get());
		if (!c.edit) {
			form.choose("Channels.UserInputRTMP");
			Form::type(form.url, "rtmp://127.0.0.1/b");
		}
		// The key changes in each row because an edit without any change is rejected. Without it
		// the first row, which keeps its own name, would end as Rejected for the wrong reason.
		Form::type(form.key, "changed-key");
		Form::type(form.name, c.nick);
		ASSERT_TRUE(form.save->isEnabled());
		form.save->click();
		if (c.refused) {
			ASSERT_EQ(alerts.size(), 1u);
			EXPECT_EQ(alerts[0].kind, "warning");
			EXPECT_EQ(alerts[0].title, "Alert.Title");
			EXPECT_EQ(alerts[0].message, "setting.channel.rtmp.existname");
			EXPECT_TRUE(view->isVisible()) << "the dialog stays open";
			EXPECT_EQ(form.name->text(), c.nick);
			EXPECT_EQ(form.key->text(), "changed-key");
		} else {
			EXPECT_TRUE(alerts.empty());
			EXPECT_EQ(view->result(), int(QDialog::Accepted));
		}
	}
}

TEST_F(RtmpEditorTest, PastedLineBreaksLeaveTheNameAndTheCursorStays)
{
	auto view = open(addRecord());
	Form form(view.get());
	form.choose("Channels.UserInputRTMP");
	Form::type(form.url, "rtmp://127.0.0.1/live");
	Form::type(form.key, "k");
	Form::type(form.name, "abcd");
	// The cursor is between b and c. Five characters are pasted and the three line break
	// characters among them are dropped, leaving "12", so the text is "ab12cd" and the cursor
	// moves from 2 to 4. Setting a cleaned text with setText alone would leave the cursor at the
	// end, at 6.
	form.name->setCursorPosition(2);
	QApplication::clipboard()->setText("1\r\n2\n");
	form.name->paste();

	EXPECT_EQ(form.name->text(), "ab12cd");
	EXPECT_EQ(form.name->cursorPosition(), 4) << "right after the pasted text";
	EXPECT_TRUE(form.save->isEnabled());

	// Still the user's name: choosing another entry keeps it.
	form.choose("Channels.UserInputSRT");
	EXPECT_EQ(form.name->text(), "ab12cd");
}

TEST_F(RtmpEditorTest, TheFieldsStartMaskedAndTheFocusFrameFollowsTheField)
{
	auto view = open(addRecord());
	Form form(view.get());
	auto *keyVisible = view->findChild<QPushButton *>("StreamKeyVisible");
	auto *passwordVisible = view->findChild<QPushButton *>("PasswordVisible");
	ASSERT_NE(keyVisible, nullptr);
	ASSERT_NE(passwordVisible, nullptr);
	const std::pair<QPushButton *, QLineEdit *> pairs[] = {{keyVisible, form.key},
							       {passwordVisible, form.password}};
	// Two clicks for each button, so that the way back to the masked state is checked as well; the
	// two fields must not share one switch.
	for (const auto &[button, field] : pairs) {
		SCOPED_TRACE(button->objectName().toStdString());
		EXPECT_EQ(field->echoMode(), QLineEdit::Password);
		button->click();
		EXPECT_EQ(field->echoMode(), QLineEdit::Normal);
		button->click();
		EXPECT_EQ(field->echoMode(), QLineEdit::Password);
	}

	// Keyboard focus only arrives in an active window, so without this wait the focus checks below
	// would depend on timing.
	view->activateWindow();
	ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
	for (const auto &[button, field] : pairs) {
		// The mark is a property on the field's parent widget and not on the field. Moving the
		// focus to the name field is what takes it away again.
		QWidget *frame = field->parentWidget();
		EXPECT_FALSE(frame->property("isFocus").toBool());
		field->setFocus();
		ASSERT_TRUE(vto::test::waitUntil([&] { return frame->property("isFocus").toBool(); }, 5s));
		form.name->setFocus();
		ASSERT_TRUE(vto::test::waitUntil([&] { return !frame->property("isFocus").toBool(); }, 5s));
	}
}

TEST_F(RtmpEditorTest, TheStreamKeyHelpOpensThePageOfTheUsersCountry)
{
	const QString settings = vto::test::makeTempDir("settings") + "/service-settings.ini";
	QFile file(settings);
	ASSERT_TRUE(file.open(QIODevice::WriteOnly));
	file.write("[pages]\nstream_key_help_kr_url=https://127.0.0.1/kr-help\n"
		   "stream_key_help_en_url=https://127.0.0.1/en-help\n");
	file.close();
	vto::settings::useFile(settings);
	std::vector<QUrl> opened;
	// The URL is caught here and reported as opened, so no browser starts. The callback refers to
	// a local vector, which is why TearDown sets the opener back.
	vto::setWebPageOpener([&](const QUrl &url) {
		opened.push_back(url);
		return true;
	});
	// Opening a file for writing does not create its folder, so the folder has to exist before
	// setLanguage first runs.
	ASSERT_TRUE(QDir().mkpath(configFolder() + "/VeltoCast"));
	const auto setLanguage = [](const char *language) {
		QFile ini(configFolder() + "/VeltoCast/global.ini");
		ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
		ini.write(QByteArray("[General]\nLanguage=") + language + "\n");
	};

	// One editor is used for both languages. The second click follows the rewritten file, so the
	// language has to be read at each click and not kept from when the editor opened.
	auto view = open(addRecord());
	Form form(view.get());
	const std::pair<const char *, const char *> cases[] = {{"ko-KR", "https://127.0.0.1/kr-help"},
							       {"en-US", "https://127.0.0.1/en-help"}};
	for (const auto &[language, page] : cases) {
		SCOPED_TRACE(language);
		setLanguage(language);
		opened.clear();
		form.openLink->click();
		ASSERT_EQ(opened.size(), 1u);
		EXPECT_EQ(opened[0], QUrl(page));
	}

	// No page set: nothing opens and the log says which.
	vto::settings::useFile({});
	opened.clear();
	form.openLink->click();
	EXPECT_TRUE(opened.empty());
	EXPECT_FALSE(vto::test::findMessage(vto::test::journalRecords(), "Channels : error open url  ").is_null());
}

TEST_F(RtmpEditorTest, NoLogOfAnEditingSessionCarriesTheKeyOrThePassword)
{
	const QString key = "sekret-stream-key-5150";
	const QString password = "pa55-w0rd-7731";
	store->addChannelInfo(storedRecord("{tw}", "Twitch", RTMPType, "tw", k_twitch_preset_url,
					   {{g_streamKey, key}, {g_password, password}}),
			      false);
	ASSERT_TRUE(drain());
	{
		// The block destroys the editor before the journal is read, so anything logged while it
		// closes is searched too. The session touches the places where the values might slip out:
		// typing, both visibility buttons, the switch from RTMP to SRT and Save.
		auto view = open(addRecord());
		Form form(view.get());
		form.choose("Channels.UserInputRTMP");
		Form::type(form.url, "rtmp://127.0.0.1/live");
		Form::type(form.key, key);
		Form::type(form.password, password);
		view->findChild<QPushButton *>("StreamKeyVisible")->click();
		view->findChild<QPushButton *>("PasswordVisible")->click();
		Form::type(form.url, "srt://127.0.0.1:9000");
		form.save->click();
		ASSERT_EQ(view->result(), int(QDialog::Accepted));
	}
	{
		QVariantMap record = store->getChannelInfo("{tw}");
		auto view = open(record);
		Form form(view.get());
		// Changing the server makes the editor log the address it now uses. The search further
		// down relies on that line.
		form.server->setCurrentIndex(form.server->count() - 1);
		form.cancel->click();
	}
	const std::vector<vto::test::Record> records = vto::test::journalRecords();
	// Without this check an empty journal would pass the loop below, as there would be nothing in
	// which to find the key or the password.
	ASSERT_NE(vto::test::indexOfMessage(records,
					    "current server is " + debianServers("Twitch").back().second.toStdString()),
		  -1)
		<< "the session was logged";
	for (const vto::test::Record &record : records) {
		const std::string text = record.dump();
		EXPECT_EQ(text.find(key.toStdString()), std::string::npos) << text;
		EXPECT_EQ(text.find(password.toStdString()), std::string::npos) << text;
	}
}

TEST_F(RtmpEditorTest, TheResolutionLinkAndTheOutputSideBadge)
{
	auto view = open(addRecord());
	auto *link = view->findChild<QAbstractButton *>("ToResolutionBtn");
	ASSERT_NE(link, nullptr);
	EXPECT_EQ(link->text(), "ResolutionGuide.MainTitle");
	ASSERT_NE(view->findChild<QFrame *>("ResolutionFrame"), nullptr);
	// The guide opens modally over the editor; closing it changes nothing.
	QPointer<QWidget> guideParent;
	// The timer is set before the click because the click does not return while the guide is open;
	// the timer then fires inside the guide's own event loop. If no guide has opened, guideParent
	// stays null and the comparison after the click fails.
	QTimer::singleShot(0, [&guideParent] {
		if (ResolutionGuidePage *guide = ResolutionGuidePage::current()) {
			guideParent = guide->parentWidget();
			guide->close();
		}
	});
	link->click();
	EXPECT_EQ(guideParent.data(), static_cast<QWidget *>(view.get()));
	EXPECT_TRUE(view->isVisible()) << "the editor stays after a close without a change";

	store->addChannelInfo(storedRecord("{v}", "Custom RTMP", RTMPType, "v", "rtmp://127.0.0.1/v",
					   {{g_channelDualOutput, int(VerticalOutput)}}),
			      false);
	store->addChannelInfo(storedRecord("{h}", "Custom RTMP", RTMPType, "h", "rtmp://127.0.0.1/h",
					   {{g_channelDualOutput, int(HorizontalOutput)}}),
			      false);
	ASSERT_TRUE(drain());
	struct Case {
		bool dualOutput;
		const char *uuid;
		const char *model;
	};
	// The badge shows a side only when dual output is on and the store knows the channel. An
	// unknown uuid gives "no", and so does the vertical channel once dual output is off. The last
	// row also leaves dual output switched off at the end of the case.
	const Case cases[] = {{true, "{v}", "v"}, {true, "{h}", "h"}, {true, "{none}", "no"}, {false, "{v}", "no"}};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.dualOutput << " " << c.uuid);
		ASSERT_TRUE(vto_set_dual_output_on(c.dualOutput, 720, 1280));
		VTOLiveInfoDualWidget badge;
		EXPECT_EQ(badge.setText("Title")->setUUID(c.uuid)->property("dualModel").toString(), c.model);
		EXPECT_EQ(badge.text(), "Title");
		EXPECT_EQ(badge.uuid(), c.uuid);
	}
}

// With the shipped English texts and the studio's sheets, as a user sees it.
class RtmpEditorLookTest : public RtmpEditorTest {
protected:
	void SetUp() override
	{
		RtmpEditorTest::SetUp();
		if (HasFatalFailure())
			return;
		qApp->installTranslator(&shipped);
		// The sheet is kept before the studio's styles are added, so that TearDown can put back
		// exactly what was there.
		sheet = qApp->styleSheet();
		vto_add_global_css({QStringLiteral("VTOApp")});
	}
	void TearDown() override
	{
		// The sheet and the translator belong to the application and not to the editor. Left in
		// place, they would break the cases that compare untranslated keys such as
		// "Channels.RTMPEdit".
		qApp->setStyleSheet(sheet);
		qApp->removeTranslator(&shipped);
		RtmpEditorTest::TearDown();
	}
	vto::test::ShippedTexts shipped;
	QString sheet;
};

TEST_F(RtmpEditorLookTest, TheStreamKeyLabelAndItsHelpLinkShowWholeAndApart)
{
	auto view = open(addRecord());
	// Positions and sizes are only final once the window has been laid out and exposed, so
	// measuring waits for that.
	ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
	Form form(view.get());
	ASSERT_TRUE(form.complete());
	ASSERT_EQ(form.openLink->text(), shipped.texts.value("Channels.Open"));
	EXPECT_EQ(vto::test::checkWindow(view.get()), QStringList());
	// The link stays within the label column, left of the key's field.
	auto *keyField = view->findChild<QWidget *>("StreamKeyComplexEditor");
	ASSERT_NE(keyField, nullptr);
	// Both rectangles are asked for in the editor's coordinates, so the two edges can be compared
	// although the widgets have different parents.
	EXPECT_LE(vto::test::shownRect(form.openLink, view.get()).right(),
		  vto::test::shownRect(keyField, view.get()).left());
}

// What is wrong with a typed or pasted address or name shows under its field,
// in the shipped words, with Save off; nothing is cut.
TEST_F(RtmpEditorLookTest, TheFormSaysWhatIsWrongWithTheAddressAndKeepsItWhole)
{
	// The part before the filler has 9 characters, and 9 + 3991 gives the 4000 that the message is
	// expected to name next to the limit of 1000.
	const QString longAddress = "rtmp://x/" + QString(3991, QLatin1Char('a'));
	const auto text = [&](const char *key) { return shipped.texts.value(key); };
	struct Case {
		const char *what;
		const char *entry;
		QString address;
		QString name;
		QString addressSays;
		QString nameSays;
	};
	// Each row gets at most one thing wrong, so that the message can only come from that. The
	// expected texts fill their places in order, first the actual length and then the limit: the
	// long name has 25 characters where 20 are allowed.
	const Case cases[] = {
		{"an address of 4,000 characters pasted",
		 "Channels.UserInputRTMP",
		 longAddress,
		 "Relay",
		 text("Channels.RTMP.Address.TooLong").arg(4000).arg(1000),
		 {}},
		{"a space in the address",
		 "Channels.UserInputRTMP",
		 "rtmp://127.0.0.1/my live",
		 "Relay",
		 text("Channels.RTMP.Address.Blank"),
		 {}},
		{"the scheme alone",
		 "Channels.UserInputRTMP",
		 "rtmp://",
		 "Relay",
		 text("Channels.RTMP.Address.NoServer").arg("rtmp://"),
		 {}},
		{"another scheme",
		 "Channels.UserInputRTMP",
		 "http://127.0.0.1/live",
		 "Relay",
		 text("Channels.RTMP.Address.SchemeRtmp"),
		 {}},
		{"an RTMP address for SRT",
		 "Channels.UserInputSRT",
		 "udp://127.0.0.1:9000",
		 "Relay",
		 text("Channels.RTMP.Address.SchemeSrt"),
		 {}},
		{"a name of 25 characters pasted",
		 "Channels.UserInputRTMP",
		 "rtmp://127.0.0.1/live",
		 "A name of twenty-five chr",
		 {},
		 text("Channels.RTMP.Name.TooLong").arg(25).arg(20)},
		{"a good address and name", "Channels.UserInputRTMP", "rtmp://127.0.0.1/live", "Relay", {}, {}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		auto view = open(addRecord());
		ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
		Form form(view.get());
		ASSERT_TRUE(form.complete());
		// The data of the custom entries is their translated text. With the translator installed
		// the entry is found under its shipped words; in the cases without one the bare key is
		// enough.
		form.choose(shipped.texts.value(c.entry));
		ASSERT_TRUE(form.url->isEnabled());
		// Pasting puts the text in as one change. A length limit set on the field would cut a
		// paste without a word, which the comparisons with the full text below would show.
		for (const auto &[field, typed] : {std::pair{form.url, c.address}, std::pair{form.name, c.name}}) {
			QApplication::clipboard()->setText(typed);
			field->setFocus();
			field->selectAll();
			field->paste();
		}
		// The key is filled in so that a missing one cannot be the reason for Save being off.
		Form::type(form.key, "k");
		EXPECT_EQ(form.url->text(), c.address) << "kept whole";
		EXPECT_EQ(form.name->text(), c.name) << "kept whole";
		auto *addressLine = view->findChild<QLabel *>("AddressProblemLabel");
		auto *nameLine = view->findChild<QLabel *>("NameProblemLabel");
		ASSERT_TRUE(addressLine && nameLine);
		EXPECT_EQ(addressLine->isVisible(), !c.addressSays.isEmpty());
		EXPECT_EQ(nameLine->isVisible(), !c.nameSays.isEmpty());
		if (!c.addressSays.isEmpty()) {
			EXPECT_EQ(addressLine->text(), c.addressSays);
		}
		if (!c.nameSays.isEmpty()) {
			EXPECT_EQ(nameLine->text(), c.nameSays);
		}
		EXPECT_EQ(form.save->isEnabled(), c.addressSays.isEmpty() && c.nameSays.isEmpty());
		EXPECT_EQ(vto::test::checkWindow(view.get()), QStringList());
	}
}

TEST_F(RtmpEditorLookTest, TheStreamUrlListIsDrawnInTheBoxsTextAndTheStudiosRows)
{
	auto view = open(addRecord());
	ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
	Form form(view.get());
	ASSERT_TRUE(form.complete());
	form.platform->showPopup();
	QAbstractItemView *list = form.platform->view();
	ASSERT_TRUE(vto::test::waitUntil([&] { return list->isVisible(); }, 5s));
	drain();
	// Despite its name this is the row at index 1, the one after the top entry.
	const QModelIndex first = list->model()->index(1, 0);
	// The box's own 14-pixel text, rows a finger can hit, on the lists' grey.
	EXPECT_EQ(QFontInfo(list->font()).pixelSize(), QFontInfo(form.platform->font()).pixelSize());
	EXPECT_EQ(QFontInfo(form.platform->font()).pixelSize(), 14);
	EXPECT_GE(list->visualRect(first).height(), 32);
	const QImage picture = list->viewport()->grab().toImage();
	// visualRect is in the viewport's coordinates and the picture is a grab of that viewport, so
	// the pixel can be taken straight from the row's rectangle. This holds at a device pixel ratio
	// of 1.
	const QRect row = list->visualRect(list->model()->index(2, 0));
	EXPECT_EQ(QColor(picture.pixel(row.right() - 2, row.center().y())), QColor(0x2d, 0x2d, 0x2d));
	form.platform->hidePopup();
}

// The add command runs the editor modally over the main window; the user's
// part is played from inside its loop.
class RtmpCommandTest : public RtmpEditorTest {
protected:
	// Runs fill on the editor once it is the modal window, then ends it.
	void whenEditorOpens(std::function<void(Form &)> fill)
	{
		// A case may call this more than once. The flag is reset and the earlier connection
		// dropped, or the previous fill would run again on the next editor.
		seen = false;
		driver.disconnect();
		// Call this before the command that opens the editor, since that command blocks until the
		// editor closes; the timer goes on firing inside the dialog's event loop. The function is
		// captured by value because this call has returned long before the first tick.
		QObject::connect(&driver, &QTimer::timeout, [this, fill] {
			auto *view = qobject_cast<VTORtmpChannelView *>(QApplication::activeModalWidget());
			if (!view || seen)
				return;
			// The flag is set and the timer stopped before fill runs, because fill may open a
			// further event loop, such as an alert's, in which another tick would start it a
			// second time.
			seen = true;
			driver.stop();
			Form form(view);
			fill(form);
			// If fill leaves the editor open, for example because one of its assertions returned
			// early, closing it here is what lets the blocked command come back.
			if (view->isVisible())
				view->reject();
		});
		driver.start(10);
	}
	void SetUp() override
	{
		RtmpEditorTest::SetUp();
		if (HasFatalFailure())
			return;
		// The store's own wiring, as the channels area makes it once.
		// Wired for each case: the store is unwired as each case starts.
		store->connectUIsignals();
	}
	void TearDown() override
	{
		driver.stop();
		driver.disconnect();
		RtmpEditorTest::TearDown();
	}
	QTimer driver;
	bool seen = false;
};

TEST_F(RtmpCommandTest, TheAddCommandStoresWhatTheUserSaved)
{
	whenEditorOpens([](Form &form) {
		EXPECT_EQ(form.view->windowTitle(), "Channels.RTMPadd.titlebar");
		form.choose("Channels.UserInputRTMP");
		Form::type(form.url, "rtmp://127.0.0.1:1935/live");
		Form::type(form.key, "added-key");
		Form::type(form.name, "Relay");
		form.save->click();
	});
	// Returns only after the editor has closed, so the steps above have already been played by
	// then.
	runCMD("Custom RTMP");
	// The checks inside the callback say nothing if it never ran; this makes a missing editor a
	// failure.
	ASSERT_TRUE(seen);
	ASSERT_TRUE(vto::test::waitUntil([&] { return log->count("channelAdded") == 1; }, 5s));

	const QMap<QString, QVariantMap> all = store->getAllChannelInfo();
	ASSERT_EQ(all.size(), 1);
	const QVariantMap record = all.first();
	EXPECT_EQ(record.value(g_data_type).toInt(), int(RTMPType));
	EXPECT_EQ(record.value("channel_name").toString(), "Custom RTMP");
	EXPECT_EQ(record.value(g_channelRtmpUrl).toString(), "rtmp://127.0.0.1:1935/live");
	EXPECT_EQ(record.value(g_streamKey).toString(), "added-key");
	EXPECT_EQ(record.value(g_nickName).toString(), "Relay");
	EXPECT_EQ(record.value(g_displayLine1).toString(), "Relay");
	EXPECT_EQ(record.value(g_channelStatus).toInt(), int(Valid));
	// fromString gives a null id for text that is not a well-formed UUID, so this covers a missing
	// id as well as a malformed one.
	EXPECT_FALSE(QUuid::fromString(record.value(g_channelUUID).toString()).isNull());

	// Cancel stores nothing.
	whenEditorOpens([](Form &form) { form.cancel->click(); });
	runCMD("Custom RTMP");
	ASSERT_TRUE(seen);
	// Work still waiting in the queues is let through first. Counting right after the cancel could
	// pass simply because a wrongly added channel had not arrived yet.
	ASSERT_TRUE(drainTwice());
	EXPECT_EQ(store->getAllChannelInfo().size(), 1);
}

TEST_F(RtmpCommandTest, TheEditCommandReplacesTheChangedRecord)
{
	// The record is stored with g_isUpdated false, the value that addRecord uses for a new
	// channel. The editor must still open for editing, which the title check shows.
	store->addChannelInfo(
		storedRecord("{e}", "Custom RTMP", RTMPType, "Before", "rtmp://127.0.0.1/live", {{g_isUpdated, false}}),
		false);
	ASSERT_TRUE(drain());
	whenEditorOpens([](Form &form) {
		EXPECT_EQ(form.view->windowTitle(), "Channels.RTMPEdit") << "a stored record is edited";
		EXPECT_FALSE(form.url->isEnabled());
		Form::type(form.name, "After");
		form.save->click();
	});
	editRtmpChannel("{e}");
	ASSERT_TRUE(seen);
	ASSERT_TRUE(drainTwice());
	// The record is read back under the same uuid: the new name has to reach both the nickname and
	// the line shown for the channel, while the locked address stays as it was.
	const QVariantMap record = store->getChannelInfo("{e}");
	EXPECT_EQ(record.value(g_nickName).toString(), "After");
	EXPECT_EQ(record.value(g_displayLine1).toString(), "After");
	EXPECT_EQ(record.value(g_channelRtmpUrl).toString(), "rtmp://127.0.0.1/live");
}

} // namespace
} // namespace rtmp_editor_test

namespace rtmp_editor_test {
namespace {

// A saved channel's address changes where the editor lets it: a stored
// YouTube or Twitch channel takes another server of its service.
TEST_F(RtmpCommandTest, TheEditCommandStoresTheServerTheUserChose)
{
	for (const char *service : {"YouTube", "Twitch"}) {
		SCOPED_TRACE(service);
		const RtmpServerList servers =
			debianServers(QString(service) == "YouTube" ? "YouTube - RTMPS" : "Twitch");
		// At least two servers are needed so that the last differs from the first. With a single
		// one the choice would change nothing, and an unchanged Save is rejected.
		ASSERT_GE(servers.size(), 2u);
		const QString uuid = QString("{%1}").arg(service);
		store->addChannelInfo(storedRecord(uuid, service, RTMPType, service, servers.front().second), false);
		ASSERT_TRUE(drain());
		// Capturing by reference is fine here, as the callback runs inside editRtmpChannel while
		// servers still exists. A failed ASSERT in it leaves only the callback; the driver then
		// closes the editor and the loop goes on to the checks below.
		whenEditorOpens([&](Form &form) {
			EXPECT_FALSE(form.url->isEnabled()) << "the address is the server's";
			ASSERT_TRUE(form.server->isVisible() && form.server->isEnabled());
			// The row is found by its address and not by its number, so an automatic entry at the
			// top of the list does not shift the choice.
			form.server->setCurrentIndex(form.server->findData(servers.back().second));
			EXPECT_EQ(form.url->text(), servers.back().second);
			EXPECT_TRUE(form.save->isEnabled());
			form.save->click();
		});
		editRtmpChannel(uuid);
		ASSERT_TRUE(seen);
		ASSERT_TRUE(drainTwice());
		EXPECT_EQ(store->getChannelInfo(uuid).value(g_channelRtmpUrl).toString(), servers.back().second);
	}
}

} // namespace
} // namespace rtmp_editor_test
