// When the stream destination offers multitrack video and what of it is
// usable, and the network options only RTMP destinations take. Debian's
// service list names no multitrack configuration address; the cases ask a
// list of their own that does.

#include "stream-fixture.hpp"

#include "rtmp-services-answers.hpp"

#include <harness/test-env.h>
#include <libobs-vto/vertical-canvas.h>

#include <QDir>
#include <QFileInfo>
#include <optional>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>

namespace settings_dialog_test {
namespace {

// The case's own service list: Twitch carries the address, YouTube does not.
bool mt_list_carries(const QString &service)
{
	static const QJsonArray list = QJsonDocument::fromJson(R"([
		{"name": "Twitch", "multitrack_video_configuration_url": "https://127.0.0.1:9/config"},
		{"name": "YouTube - RTMPS"}
	])")
					       .array();
	for (const QJsonValue &entry : list)
		if (entry.toObject().value("name").toString() == service)
			return entry.toObject().contains("multitrack_video_configuration_url");
	return false;
}

// The destination as the stream page left it: the main window's service
// name and the protocol the page remembered.
void mt_destination(OBSBasicSettings &dialog, const char *service, const char *protocol)
{
	VTOBasic::instance()->setServiceName(QString::fromLatin1(service));
	dialog.protocol = QString::fromLatin1(protocol);
	dialog.UpdateMultitrackVideo();
	dialog.refreshNetworkOptions();
}

class StreamMultitrackTest : public StreamPageTest {};

TEST_F(StreamMultitrackTest, OfferFollowsTheProtocolTheServiceAndDualOutput)
{
	auto dialog = makeDialog();
	dialog->multitrackServiceQuery = mt_list_carries;
	Ui::OBSBasicSettings *ui = dialog->form();
	const struct {
		const char *service;
		const char *protocol;
		bool offered;
		bool network;
	} cases[] = {
		{"Twitch", "RTMP", true, true},
		{"Twitch", "RTMPS", true, true},
		{"Twitch", "SRT", false, false},
		{"Twitch", "rtmp", false, false},
		{"YouTube - RTMPS", "RTMPS", false, true},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.service) + " " + c.protocol);
		mt_destination(*dialog, c.service, c.protocol);
		EXPECT_EQ(ui->multitrackVideoGroupBox->isHidden(), !c.offered);
		EXPECT_TRUE(ui->multitrackVideoNoticeBox->isHidden());
		EXPECT_EQ(ui->advNetworkDisabled->isHidden(), c.network);
		for (QWidget *option : {static_cast<QWidget *>(ui->bindToIP), static_cast<QWidget *>(ui->dynBitrate),
					static_cast<QWidget *>(ui->enableLowLatencyMode)})
			EXPECT_EQ(option->isHidden(), !c.network) << option->objectName().toStdString();
		// The IP family only where the engine offers one.
		EXPECT_EQ(ui->ipFamily->isHidden(), !(c.network && ui->ipFamily->count() > 0));
		// Without the developer switch on the command line these never show.
		EXPECT_TRUE(ui->multitrackVideoStreamDumpEnable->isHidden());
		EXPECT_TRUE(ui->multitrackVideoConfigOverride->isHidden());
	}

	// The texts name the feature and the service.
	mt_destination(*dialog, "Twitch", "RTMP");
	EXPECT_EQ(ui->multitrackVideoInfo->text(),
		  lookup_text("MultitrackVideo.Info")
			  .arg(lookup_text("Basic.Settings.Stream.MultitrackVideoLabel"), QStringLiteral("Twitch")));

	// A choice the destination no longer offers is taken back.
	mt_destination(*dialog, "Twitch", "RTMP");
	ui->enableMultitrackVideo->setChecked(true);
	mt_destination(*dialog, "YouTube - RTMPS", "RTMPS");
	EXPECT_FALSE(ui->enableMultitrackVideo->isChecked());

	// One active custom channel named Twitch offers it over any protocol,
	// but dual output takes it away.
	addActiveChannel(QStringLiteral("Twitch"), 3, QStringLiteral("srt://127.0.0.1:9"));
	mt_destination(*dialog, "Twitch", "SRT");
	EXPECT_FALSE(ui->multitrackVideoGroupBox->isHidden());
	vto_set_dual_output_on(true);
	dialog->UpdateMultitrackVideo();
	EXPECT_TRUE(ui->multitrackVideoGroupBox->isHidden());
	vto_set_dual_output_on(false);
}

class MultitrackLockTest : public SettingsDialogTest {};

TEST_F(MultitrackLockTest, WhileAnOutputRunsTheOfferedGroupIsLocked)
{
	auto dialog = makeDialog();
	dialog->multitrackServiceQuery = mt_list_carries;
	Ui::OBSBasicSettings *ui = dialog->form();
	mt_destination(*dialog, "Twitch", "RTMP");
	ui->enableMultitrackVideo->setChecked(true);
	ui->multitrackVideoMaximumAggregateBitrateAuto->setChecked(false);
	dialog->UpdateMultitrackVideo();
	EXPECT_TRUE(ui->enableMultitrackVideo->isEnabled());
	EXPECT_TRUE(ui->multitrackVideoMaximumAggregateBitrate->isEnabled());
	ui->multitrackVideoMaximumAggregateBitrateAuto->setChecked(true);
	dialog->UpdateMultitrackVideo();
	EXPECT_FALSE(ui->multitrackVideoMaximumAggregateBitrate->isEnabled()) << "the automatic rate decides";

	// Outputs start only while no settings dialog is open.
	dialog.reset();
	window->SetScene(scene);
	window->ResetOutputs();
	window->StartRecording();
	ASSERT_TRUE(vto::test::waitUntil([&] { return window->RecordingActive(); }, std::chrono::seconds(10)));
	dialog = makeDialog();
	dialog->multitrackServiceQuery = mt_list_carries;
	ui = dialog->form();
	ui->enableMultitrackVideo->setChecked(true);
	mt_destination(*dialog, "Twitch", "RTMP");
	EXPECT_FALSE(ui->multitrackVideoGroupBox->isHidden());
	for (QWidget *control : {static_cast<QWidget *>(ui->enableMultitrackVideo),
				 static_cast<QWidget *>(ui->multitrackVideoMaximumAggregateBitrateAuto),
				 static_cast<QWidget *>(ui->multitrackVideoMaximumVideoTracksAuto),
				 static_cast<QWidget *>(ui->multitrackVideoMaximumVideoTracks)})
		EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
}

// The answers kept from the engine's service list: a list the module
// rewrites is asked again. (Debian's module reads no multitrack address from
// its list, so the capped rates show it.)
class ServiceListAnswersTest : public SettingsDialogTest {
protected:
	void TearDown() override
	{
		if (!listFile.isEmpty()) {
			if (listBefore)
				vto::test::writeFile(listFile, *listBefore);
			else
				QFile::remove(listFile);
		}
		SettingsDialogTest::TearDown();
	}

	// The user's copy of the list, which the module reads before its own.
	bool writeList(const QJsonObject &service)
	{
		if (listFile.isEmpty()) {
			obs_module_t *module = obs_get_module("rtmp-services");
			if (!module)
				return false;
			char *path = obs_module_get_config_path(module, "services.json");
			listFile = QString::fromUtf8(path);
			bfree(path);
			QFile old(listFile);
			listBefore =
				old.open(QIODevice::ReadOnly) ? std::optional<QByteArray>(old.readAll()) : std::nullopt;
		}
		const QJsonObject server{{"name", "Default"}, {"url", "rtmp://127.0.0.1:9/live"}};
		QJsonObject entry = service;
		entry.insert("common", true);
		entry.insert("servers", QJsonArray{server});
		const QJsonObject list{{"format_version", 4}, {"services", QJsonArray{entry}}};
		return QDir().mkpath(QFileInfo(listFile).absolutePath()) &&
		       vto::test::writeFile(listFile, QJsonDocument(list).toJson());
	}

	QString listFile;
	std::optional<QByteArray> listBefore;
};

TEST_F(ServiceListAnswersTest, ARewrittenListIsAskedAgain)
{
	const QString name = QStringLiteral("Answers Test Service");
	ASSERT_TRUE(writeList({{"name", name},
			       {"recommended", QJsonObject{{"max video bitrate", 1000}, {"max audio bitrate", 96}}}}));
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_string(settings, "service", name.toUtf8().constData());
	OBSServiceAutoRelease service = obs_service_create_private("rtmp_common", "answers test", settings);
	ASSERT_NE(service.Get(), nullptr);
	EXPECT_EQ(rtmp_services::capped_bitrates(service, 2500, 160), std::make_pair(1000, 96));
	EXPECT_EQ(rtmp_services::capped_bitrates(service, 800, 64), std::make_pair(800, 64)) << "under the caps";

	ASSERT_TRUE(writeList({{"name", name},
			       {"recommended", QJsonObject{{"max video bitrate", 3000}, {"max audio bitrate", 128}}}}));
	EXPECT_EQ(rtmp_services::capped_bitrates(service, 2500, 160), std::make_pair(2500, 128));
}

} // namespace
} // namespace settings_dialog_test
