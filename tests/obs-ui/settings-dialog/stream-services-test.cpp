// The stream destination offered by the settings dialog: the services the
// single active channel allows, their servers from the engine's list, the
// stored server and the key label and links.

#include "stream-fixture.hpp"

#include "locale.hpp"

#include <libobs-vto/vertical-canvas.h>

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace settings_dialog_test {
namespace {

struct StreamChannel {
	QString name;
	// In the rows below 1 stands for an account channel and 3 for a custom one.
	int dataType;
};

// The names the built-in policy offers for a platform, from its own file.
QStringList streamPolicyNames(const QString &platform)
{
	// The expected names are read from the source tree, so they follow an edit of the policy. A
	// missing file or an unlisted platform gives an empty list, which a caller has to rule out
	// before comparing with it.
	QFile file(vto::test::sourceDir() + "/velto-ui/VTOPlatformApi/DefaultResources/Policy_Publish.json");
	if (!file.open(QIODevice::ReadOnly))
		return {};
	const QJsonObject table = QJsonDocument::fromJson(file.readAll()).object().value("streamService").toObject();
	QStringList names;
	for (const QJsonValue &name : table.value(platform).toObject().value("name").toArray())
		names << name.toString();
	return names;
}

class StreamServicesTest : public StreamPageTest {
protected:
	// Runs before each row, since the number of active channels decides whether the page offers a
	// choice. It loops over a copy because deactivate may change the list.
	void clearChannels()
	{
		for (const QString &uuid : QStringList(channels))
			deactivate(uuid);
	}
};

TEST_F(StreamServicesTest, TheServiceListFollowsTheActiveChannels)
{
	const QStringList youtube = streamPolicyNames("YouTube");
	ASSERT_FALSE(youtube.isEmpty()) << "the built-in policy lists YouTube";
	struct Case {
		const char *what;
		std::vector<StreamChannel> active;
		bool dualOutput;
		const char *liveService; // live everywhere through this service; null: not live
		QStringList items;
	};
	// Each row sets up the whole state: channels first, then dual output and the live status, and
	// only then the dialog, which reads them while loading.
	const Case cases[] = {
		{"one account channel", {{"YouTube", 1}}, false, nullptr, youtube},
		{"a Twitch account channel", {{"Twitch", 1}}, false, nullptr, {"Twitch - RTMPS"}},
		{"a custom channel named Twitch", {{"Twitch", 3}}, false, nullptr, {"Twitch - RTMPS"}},
		{"a custom channel of another name", {{"My ingest", 3}}, false, nullptr, {}},
		{"a platform the policy does not list", {{"Nowhere TV", 1}}, false, nullptr, {}},
		{"two channels", {{"YouTube", 1}, {"Twitch", 1}}, false, nullptr, {}},
		{"no channel", {}, false, nullptr, {}},
		{"dual output", {{"YouTube", 1}}, true, nullptr, {}},
		{"live everywhere through Velto", {{"YouTube", 1}}, false, "Velto", {}},
		{"live everywhere through the service", {{"YouTube", 1}}, false, "YouTube - RTMPS", youtube},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		clearChannels();
		for (const StreamChannel &channel : c.active)
			addActiveChannel(channel.name, channel.dataType);
		if (c.dualOutput) {
			ASSERT_TRUE(vto_set_dual_output_on(true, kCy, kCx));
		}
		// Only rows with a liveService get status 4 and a service of that name. The last two rows
		// differ in nothing but that name: "Velto" empties the list, while "YouTube - RTMPS"
		// leaves the channel's names in it.
		api->setLiveStatusForTesting(c.liveService ? 4 : 0);
		if (c.liveService)
			installService(c.liveService, {}, {});

		auto dialog = makeDialog();
		Ui::OBSBasicSettings *ui = dialog->form();
		// The expected items also decide the state of the page. "two channels" expects none, so
		// both boxes must be disabled, the server row hidden and the placeholder set; "one account
		// channel" expects the policy's names, so all of that is reversed.
		const bool usable = !c.items.isEmpty();
		EXPECT_EQ(itemTexts(ui->service), c.items);
		EXPECT_EQ(ui->service->isEnabled(), usable);
		EXPECT_EQ(ui->server->isEnabled(), usable);
		EXPECT_EQ(ui->formLayout_5->isRowVisible(ui->serverLabel), usable);
		// An empty box says why it is empty.
		EXPECT_EQ(ui->service->placeholderText().isEmpty(), usable);
		if (!usable) {
			EXPECT_EQ(ui->service->placeholderText(),
				  lookup_text("Basic.Settings.Output.Service.FromChannel"));
		}
		// No stream key is asked for here: the hint says where it comes from.
		EXPECT_EQ(ui->severiceExplainLabel->text(),
			  lookup_text(usable ? "setting.service.explain" : "setting.service.explain.fromChannel"));
		// The dialog goes before the state is reset, so that the resets do not reach an open page.
		dialog.reset();

		// Both settings outlive the dialog and would leak into the next row. Dual output left on,
		// for one, would empty the list that the last row expects to be full.
		vto_set_dual_output_on(false);
		api->setLiveStatusForTesting(0);
	}
}

TEST_F(StreamServicesTest, ServersComeFromTheEngineListWithTheSpecialItems)
{
	addActiveChannel("YouTube", 1);
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	const QString autoText = lookup_text("setting.output.server.auto");

	struct Case {
		QString service;
		bool withAutomatic;
	};
	for (const Case &c : {Case{"YouTube - RTMPS", true}, Case{"YouTube - HLS", false}}) {
		SCOPED_TRACE(c.service.toStdString());
		// findText gives -1 for a name that is not there, which would clear the selection; the
		// assertion after it catches that before servers are compared.
		ui->service->setCurrentIndex(ui->service->findText(c.service));
		ASSERT_EQ(ui->service->currentText(), c.service);
		QStringList texts;
		QStringList urls;
		if (c.withAutomatic) {
			texts << autoText;
			urls << "auto";
		}
		// Names and addresses are gathered in step, so the two comparisons below check the order
		// of the items as well as their content.
		for (const QJsonValue &server : engineService(c.service).value("servers").toArray()) {
			texts << server.toObject().value("name").toString();
			urls << server.toObject().value("url").toString();
		}
		// The automatic item alone already makes one text. Asking for more than one keeps the test
		// from passing when the engine lists no servers.
		ASSERT_GT(texts.size(), 1);
		EXPECT_EQ(itemTexts(ui->server), texts);
		EXPECT_EQ(itemData(ui->server), urls);
		EXPECT_TRUE(dialog->form()->serviceCustomServer->isHidden());
	}
}

TEST_F(StreamServicesTest, OnlyTheIngestServicesOfferACustomServer)
{
	// A service the engine does not list: nothing but the two special items.
	addActiveChannel("YouTube", 1);
	usePolicyTable({{"YouTube", QJsonObject{{"name", QJsonArray{"Amazon IVS"}}}}});
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	ASSERT_EQ(itemTexts(ui->service), QStringList{"Amazon IVS"});
	// Exactly two items means that no server from the engine slipped in between the automatic item
	// and the custom one.
	ASSERT_EQ(ui->server->count(), 2);
	EXPECT_EQ(ui->server->itemData(0).toString(), "auto");
	EXPECT_EQ(ui->server->itemText(1), lookup_text("Basic.Settings.Stream.SpecifyCustomServer"));

	ui->server->setCurrentIndex(1);
	// isHidden tells whether the field itself was hidden, which holds even while the dialog is not
	// on screen; isVisible would be false then in either case.
	EXPECT_FALSE(ui->serviceCustomServer->isHidden());
	EXPECT_FALSE(ui->serviceCustomServerLabel->isHidden());
	ui->server->setCurrentIndex(0);
	EXPECT_TRUE(ui->serviceCustomServer->isHidden());
}

TEST_F(StreamServicesTest, AStoredServerOfTheRememberedServiceComesFirst)
{
	const QJsonArray listed = engineService("YouTube - RTMPS").value("servers").toArray();
	ASSERT_GE(listed.size(), 2);
	// The second server is taken so that a page falling back to the automatic item or to the first
	// listed server would fail.
	const QString secondListed = listed.at(1).toObject().value("url").toString();
	struct Case {
		const char *what;
		const char *storedService;
		QString storedServer;
		QString service; // selected after loading
		QString server;  // its data
		int inserted;    // items beyond the engine's list and the automatic one
	};
	const Case cases[] = {
		{"a server of its own", "YouTube - RTMPS", "rtmp://127.0.0.1:1935/stored", "YouTube - RTMPS",
		 "rtmp://127.0.0.1:1935/stored", 1},
		{"a listed server", "YouTube - RTMPS", secondListed, "YouTube - RTMPS", secondListed, 0},
		{"a service the channel does not offer", "Facebook Live", "rtmp://127.0.0.1:1935/other",
		 "YouTube - RTMPS", "auto", 0},
	};
	addActiveChannel("YouTube", 1);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// The service is installed before the dialog is made, as the page takes the stored server
		// and key while loading.
		installService(c.storedService, c.storedServer, "stored-key");
		auto dialog = makeDialog();
		Ui::OBSBasicSettings *ui = dialog->form();
		EXPECT_EQ(ui->service->currentText(), c.service);
		EXPECT_EQ(ui->server->currentData().toString(), c.server);
		// The one is the automatic item. With three listed servers, a stored server of its own
		// makes 3 + 1 + 1 = 5 items, and a stored server that is already listed makes 4, as it is
		// selected and not added again.
		EXPECT_EQ(ui->server->count(), listed.size() + 1 + c.inserted);
		if (c.inserted) {
			EXPECT_EQ(ui->server->currentIndex(), 0);
			EXPECT_EQ(ui->server->currentText(), c.storedServer);
		}
		// The key is shown in each row, even where the stored service is not offered and its
		// server is dropped.
		EXPECT_EQ(ui->key->text(), "stored-key");
		// Filling the fields changes them just as a user would. If that set the flag, closing the
		// dialog without an edit could overwrite the stored service.
		EXPECT_FALSE(dialog->stream1Changed) << "loading marks nothing";
	}
}

TEST_F(StreamServicesTest, TheKeyLabelAndLinksFollowTheService)
{
	addActiveChannel("YouTube", 1);
	// The replaced policy lets one YouTube channel offer Dacast too, the only one of the three
	// with a different key label.
	usePolicyTable({{"YouTube", QJsonObject{{"name", QJsonArray{"YouTube - RTMPS", "YouTube - HLS", "Dacast"}}}}});
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	for (const QString service : {"YouTube - RTMPS", "YouTube - HLS", "Dacast"}) {
		SCOPED_TRACE(service.toStdString());
		ui->service->setCurrentIndex(ui->service->findText(service));
		const QJsonObject listed = engineService(service);
		ASSERT_FALSE(listed.isEmpty());
		const QString keyLink = listed.value("stream_key_link").toString();
		const QString moreInfo = listed.value("more_info_link").toString();

		EXPECT_EQ(ui->streamKeyLabel->text(),
			  lookup_text(service == "Dacast" ? "Basic.AutoConfig.StreamPage.EncoderKey"
							  : "Basic.AutoConfig.StreamPage.StreamKey"));
		// A service without a link in the engine's list reads as an empty string here, and its
		// button must then be hidden instead of leading nowhere.
		EXPECT_EQ(ui->getStreamKeyButton->isHidden(), keyLink.isEmpty());
		if (!keyLink.isEmpty()) {
			EXPECT_EQ(ui->getStreamKeyButton->targetUrl(), QUrl(keyLink));
		}
		EXPECT_EQ(ui->moreInfoButton->isHidden(), moreInfo.isEmpty());
		if (!moreInfo.isEmpty()) {
			EXPECT_EQ(ui->moreInfoButton->targetUrl(), QUrl(moreInfo));
		}
	}
}

TEST_F(StreamServicesTest, TheYouTubeLimitsAreShown)
{
	addActiveChannel("YouTube", 1);
	installService("YouTube - RTMPS", {}, {});
	auto dialog = makeDialog();
	const QJsonObject recommended = engineService("YouTube - RTMPS").value("recommended").toObject();
	const int video = recommended.value("max video bitrate").toInt();
	const int audio = recommended.value("max audio bitrate").toInt();
	// A limit missing from the list would read as 0, and a "0" is easily found in a line of text.
	// Pinning both numbers first keeps the checks on the label meaningful.
	ASSERT_EQ(video, 51000);
	ASSERT_EQ(audio, 160);
	// The label holds one line for each limit, video before audio, so the position of a line
	// matters below.
	const QStringList lines = dialog->form()->enforceSettingsLabel->text().split("<br>");
	ASSERT_EQ(lines.size(), 2) << "no resolution nor frame rate is listed";
	EXPECT_TRUE(lines[0].contains(QString::number(video)));
	EXPECT_TRUE(lines[1].contains(QString::number(audio)));
	EXPECT_FALSE(dialog->form()->ignoreRecommended->isHidden());
}

TEST_F(StreamServicesTest, KeysStayMaskedUntilShown)
{
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	struct Case {
		QLineEdit *edit;
		QPushButton *button;
		// The slot is held as a member pointer, so the stream key and the password run through the
		// same steps without a mouse click.
		void (OBSBasicSettings::*toggle)();
	};
	for (const Case &c : {Case{ui->key, ui->show, &OBSBasicSettings::on_show_clicked},
			      Case{ui->authPw, ui->authPwShow, &OBSBasicSettings::on_authPwShow_clicked}}) {
		SCOPED_TRACE(c.edit->objectName().toStdString());
		ASSERT_EQ(c.edit->echoMode(), QLineEdit::Password);
		(dialog.get()->*c.toggle)();
		EXPECT_EQ(c.edit->echoMode(), QLineEdit::Normal);
		// The button names what the next click will do, so it reads "Hide" while the text can be
		// read.
		EXPECT_EQ(c.button->text(), lookup_text("Hide"));
		(dialog.get()->*c.toggle)();
		EXPECT_EQ(c.edit->echoMode(), QLineEdit::Password);
		EXPECT_EQ(c.button->text(), lookup_text("Show"));
	}
}

} // namespace
} // namespace settings_dialog_test
