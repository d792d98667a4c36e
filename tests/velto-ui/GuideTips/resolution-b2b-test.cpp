// The cloud-B2B tab of the resolution guide against a local gateway: the
// service's presets as rows, their round thumbnails, applying one to the
// profile and the engine, and the messages of every failure.

#include "guide-fixture.hpp"

#include "GuideTips/ResolutionTips/B2BResolutionGuideItem.h"
#include "GuideTips/ResolutionTips/ResolutionGuidePage.h"
#include "frontend-api/VTOLoginUserInfo.h"
#include "journal-records.hpp"
#include "locale.hpp"
#include "session-gateway-stub.hpp"
#include "velto-login/VTOLoginDataHandler.h"

#include <harness/test-env.h>

#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <libbasekit/network-state.h>

#include <obs.hpp>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace guide_test {
namespace {

// SetUp starts a GatewayStub and points the settings file and the logged-in user at it, so the
// page talks to the stub as it would to its service. A case registers its answers first, since
// openPage sends a request straight away, then waits with settled() and reads the outcome from the
// widgets through rows() and errorText(). The stub and the settings share one key, which lets the
// stub check each request's signature.
const QByteArray k_key = "b2b-guide-test-gateway-key-0123456789abcdefABCDEF";
const QString k_service_id = "svc-77";
// The service id is written out again here, so this path and k_service_id must change together;
// otherwise the stub would answer a path that is never requested.
const QString k_config_path = "/velto_pc/velto-zorp-api/v1/services/svc-77/config";

QByteArray png(int width, int height, QColor colour)
{
	QImage image(width, height, QImage::Format_ARGB32);
	image.fill(colour);
	QByteArray bytes;
	QBuffer buffer(&bytes);
	buffer.open(QIODevice::WriteOnly);
	image.save(&buffer, "PNG");
	return bytes;
}

QJsonObject preset(const QString &name, const QString &thumbnail, const QString &resolution, int fps, int bitrate,
		   int keyint)
{
	// The name and thumbnail stand beside `recommended`, which holds the four values that applying
	// a preset writes.
	return {{"name", name},
		{"streamingPresetThumbnail", thumbnail},
		{"recommended",
		 QJsonObject{{"videoBitrate", bitrate}, {"keyint", keyint}, {"resolution", resolution}, {"fps", fps}}}};
}

QString label_text(QWidget *row, const char *name)
{
	auto *label = row->findChild<QLabel *>(name);
	return label ? label->text() : QString("<none>");
}

class B2BTest : public GuideTest {
protected:
	void SetUp() override
	{
		GuideTest::SetUp();
		// A failed ASSERT in the base SetUp only returns from that function; without this check
		// the set-up would go on with a half-built fixture.
		if (HasFatalFailure())
			return;
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
		stub = std::make_unique<login_test::GatewayStub>(k_key);
		ASSERT_TRUE(stub->listening());
		const QString settings = vto::test::makeTempDir("settings") + "/service-settings.ini";
		// The 5000 ms timeout is shorter than the 15 s of settled(), so a request without an
		// answer ends as the page's own failure before the wait gives up.
		ASSERT_TRUE(vto::test::writeFile(settings, "[backend]\nbase_url=" + stub->baseUrl().toUtf8() +
								   "\ngateway_key=" + k_key +
								   "\nnet_request_timeout_ms=5000\n"));
		vto::settings::useFile(settings);
		VTOLoginUserInfo::instance()->setUserInfo(QJsonObject{
			{"login_name", "bob"}, {"ZORP_service_name", "Studio B"}, {"ZORP_service_id", k_service_id}});
	}

	void TearDown() override
	{
		// The network state is shared by the whole process, and the offline case leaves it false;
		// the next case would then send no request.
		vto::NetworkState::instance()->reportAvailability(true);
		GuideTest::TearDown();
		VTOLoginUserInfo::instance()->clear();
		vto::settings::useFile(QString());
		// The stub goes last, after the window, the user and the settings that lead to it.
		stub.reset();
	}

	void answerPresets(const QJsonArray &services)
	{
		stub->answer(k_config_path, {200, QJsonDocument(QJsonObject{{"serviceId", k_service_id},
									    {"serviceStreamingPreset",
									     QJsonObject{{"services", services}}}})
							  .toJson()});
	}

	// The guide as the studio opens it for a B2B user; its first refresh runs at once.
	ResolutionGuidePage *openPage()
	{
		page = ResolutionGuidePage::createInstance(nullptr);
		// Returning true lets an apply go ahead without a question to the user.
		page->setBeforeApply([](const QString &, const QString &) { return true; });
		page->show();
		return page;
	}

	bool settled() const
	{
		// If the page has been destroyed, the condition stays false and the wait fails instead of
		// following a dead pointer.
		return vto::test::waitUntil([this] { return page && !page->b2bBusy(); }, 15s);
	}

	// Gives the rows in layout order, which is the order of the presets. Layout items without a
	// widget, such as a spacer, are left out, and a missing layout gives an empty list.
	QList<B2BResolutionGuideItem *> rows() const
	{
		QList<B2BResolutionGuideItem *> found;
		auto *layout = page->findChild<QVBoxLayout *>("B2BScrollLayout");
		for (int i = 0; layout && i < layout->count(); ++i)
			if (auto *row = qobject_cast<B2BResolutionGuideItem *>(layout->itemAt(i)->widget()))
				found << row;
		return found;
	}

	QString errorText() const
	{
		auto *label = page->findChild<QLabel *>("errorLabel");
		// Only a visible label counts as an error, as a hidden one may still hold an old text.
		return label && label->isVisible() ? label->text() : QString("<hidden>");
	}

	static QString policyFolder() { return vto_get_user_path("VeltoCast/resources/library/Library_Policy_PC/"); }

	std::unique_ptr<login_test::GatewayStub> stub;
	QPointer<ResolutionGuidePage> page;
};

TEST_F(B2BTest, PresetsBecomeRowsWithRoundIconsAndApplyingOneWritesItsFourValues)
{
	const QString base = stub->baseUrl();
	// The first URL has deep slashes, the second is not served, the third
	// tries to climb out of the thumbnail folder.
	const QString first = base + "/thumbs/a/b/c/first.png";
	const QString second = base + "/thumbs/missing.png";
	const QString third = base + "/thumbs/deep/..%2F..%2F..%2F..%2Fthird.png";
	stub->answer("/thumbs/a/b/c/first.png", {200, png(64, 64, Qt::blue), "image/png", {}});
	// path() decodes %2F to a slash, so the answer is registered under the decoded path. The 200 x
	// 100 picture is not square, which tests that a wide image still gives a round icon.
	stub->answer(QUrl(third).path(), {200, png(200, 100, Qt::red), "image/png", {}});
	// A colon in a template name must not lose the bit rate and key-frame interval.
	answerPresets({preset("Sports: HD", first, "1280x720", 60, 3000, 2),
		       preset("Talk", second, "1920x1080", 30, 4500, 4),
		       preset("Music", third, "854x480", 30, 1200, 1)});
	openPage();
	QSignalSpy finished(page.data(), &ResolutionGuidePage::downloadThumbnailFinish);
	// After this signal the first and third icons must exist already, although the second download
	// failed: one failure does not hold up the rest.
	ASSERT_TRUE(vto::test::waitUntil([&] { return finished.count() == 1; }, 15s));
	ASSERT_TRUE(settled());

	const QList<B2BResolutionGuideItem *> shown = rows();
	ASSERT_EQ(shown.size(), 3);
	EXPECT_EQ(label_text(shown[0], "templateName"), "Sports: HD");
	EXPECT_EQ(label_text(shown[0], "output_FPS"), "1280x720 / 60FPS");
	EXPECT_EQ(label_text(shown[0], "bitrate"), "3000 Kbps");
	EXPECT_EQ(label_text(shown[0], "keyframeInterval"), "2");
	EXPECT_EQ(shown[2]->itemInfo().serviceName, "Studio B");
	EXPECT_EQ(errorText(), "<hidden>");

	// Icons: made for the served thumbnails only, round with clear corners.
	const QString icons = policyFolder() + "images/";
	// Icons are numbered from 1 by the preset's place, so shown[0] has _1. The failed second
	// leaves a gap, and the third keeps its number.
	EXPECT_TRUE(QFileInfo::exists(icons + "streamingPresetThumbnail_1.png"));
	EXPECT_FALSE(QFileInfo::exists(icons + "streamingPresetThumbnail_2.png")) << "a failed thumbnail has no icon";
	const QImage round(icons + "streamingPresetThumbnail_3.png");
	ASSERT_FALSE(round.isNull());
	EXPECT_EQ(round.size(), QSize(102, 102)) << "34 x 34 at three times";
	EXPECT_EQ(round.pixelColor(0, 0).alpha(), 0);
	EXPECT_EQ(round.pixelColor(101, 101).alpha(), 0);
	EXPECT_EQ(round.pixelColor(51, 51), QColor(Qt::red));
	// value(2) gives null when there are fewer than three rows, so polling is possible while the
	// list is being filled.
	EXPECT_TRUE(vto::test::waitUntil(
		[&] { return rows().value(2) && rows()[2]->iconPath() == icons + "streamingPresetThumbnail_3.png"; },
		5s))
		<< "the row takes its icon once it is made";
	// The text must equal the logged message to the letter, spelling included; a negative index
	// means that it was not found.
	EXPECT_GE(vto::test::indexOfMessage(vto::test::journalRecords(),
					    "downlaod banner failed,url is " + second.toStdString()),
		  0);

	// Every thumbnail file lies in the thumbnail folder, named by its place and its URL's digest.
	const QString thumbs = QDir::cleanPath(policyFolder() + "../zorp_service_res");
	// The digest is 40 hex characters, so no slash or dot sequence from a URL can reach the file
	// name.
	const auto digest = [](const QString &url) {
		return QString::fromLatin1(QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha1).toHex());
	};
	EXPECT_TRUE(QFileInfo::exists(thumbs + "/1_" + digest(first) + ".png"));
	EXPECT_TRUE(QFileInfo::exists(thumbs + "/3_" + digest(third) + ".png"));
	// Searches the whole temporary home and not just the thumbnail folder, since a name that
	// climbed out would end up elsewhere.
	QDirIterator all(vto::test::tempHome(), QDir::Files, QDirIterator::Subdirectories);
	while (all.hasNext()) {
		const QString file = all.next();
		if (file.endsWith("third.png") || file.endsWith("first.png"))
			ADD_FAILURE() << "a thumbnail was written under its URL's name: " << file.toStdString();
	}

	// Applying the first preset.
	auto *apply = shown[0]->findChild<QPushButton *>("ResolutionApplyBtn");
	ASSERT_NE(apply, nullptr);
	apply->click();
	EXPECT_EQ(profileInt("Video", "BaseCX"), 1280);
	EXPECT_EQ(profileInt("Video", "BaseCY"), 720);
	EXPECT_EQ(profileInt("Video", "OutputCX"), 1280);
	EXPECT_EQ(profileInt("Video", "OutputCY"), 720);
	EXPECT_EQ(profileInt("Video", "FPSInt"), 60);
	EXPECT_EQ(profileInt("SimpleOutput", "VBitrate"), 3000);
	// The bit rate goes to two places, VBitrate and this encoder file; the key-frame interval is
	// checked in the file alone.
	const QJsonObject encoder = QJsonDocument::fromJson(profileBytes("streamEncoder.json")).object();
	EXPECT_EQ(encoder.value("bitrate").toInt(), 3000);
	EXPECT_EQ(encoder.value("keyint_sec").toInt(), 2);
	obs_video_info ovi = {};
	ASSERT_TRUE(obs_get_video_info(&ovi));
	EXPECT_EQ(ovi.base_width, 1280u);
	EXPECT_EQ(ovi.base_height, 720u);
	// The engine keeps the rate as a fraction, for example 60 / 1; std::max avoids a division by
	// zero.
	EXPECT_EQ(ovi.fps_num / std::max(ovi.fps_den, 1u), 60u);
}

TEST_F(B2BTest, TwoQuickPressesSendOneRequest)
{
	answerPresets({preset("Sports", QString(), "1280x720", 30, 2500, 2)});
	openPage();
	ASSERT_TRUE(settled());
	const qsizetype before = stub->requestsTo(k_config_path).size();
	ASSERT_EQ(before, 1) << "the tab asks once when it opens";

	auto *refresh = page->findChild<QPushButton *>("updateButton");
	ASSERT_NE(refresh, nullptr);
	// Both clicks come before the event loop can deliver an answer, so the second finds the first
	// still pending. It adds a journal line and no request, which makes two requests in all with
	// the one from opening.
	refresh->click();
	refresh->click();
	ASSERT_TRUE(settled());
	EXPECT_EQ(stub->requestsTo(k_config_path).size(), before + 1);
	EXPECT_TRUE(stub->requestsTo(k_config_path).last().signatureOk);
	const auto records = vto::test::journalRecords();
	int duplicates = 0;
	for (const auto &record : records)
		if (record.value("message", std::string()) ==
		    "The refresh serviceStreamingPreset request already exists, avoid duplicate request.")
			++duplicates;
	EXPECT_EQ(duplicates, 1);
	EXPECT_EQ(rows().size(), 1) << "the old rows go before the new ones come";
}

TEST_F(B2BTest, EachFailureShowsItsMessage)
{
	struct Case {
		const char *what;
		bool online;
		login_test::StubAnswer answer;
		QString message;
	};
	const Case cases[] = {
		{"service disabled",
		 true,
		 {400, R"({"code":26001,"message":"stopped"})"},
		 lookup_text("Zrb2b.Service.Disable.Status")},
		{"server error", true, {500, "{}"}, lookup_text("ResolutionGuide.B2BEmptyList").arg("Studio B")},
		{"no presets in the answer",
		 true,
		 {200, R"({"serviceId":"svc-77"})"},
		 lookup_text("ResolutionGuide.B2BEmptyList").arg("Studio B")},
		{"offline", false, {200, "{}"}, lookup_text("ResolutionGuide.B2BNetworkError")},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// Set before openPage, because opening the tab already sends the request or, when offline,
		// holds it back.
		vto::NetworkState::instance()->reportAvailability(c.online);
		stub->answer(k_config_path, c.answer);
		const qsizetype before = stub->requestsTo(k_config_path).size();
		openPage();
		ASSERT_TRUE(settled());
		EXPECT_TRUE(vto::test::waitUntil([&] { return errorText() == c.message; }, 5s))
			<< errorText().toStdString();
		// If a text were missing, the lookup could give back its key on both sides and the
		// comparison above would still pass; this rules that out.
		EXPECT_FALSE(c.message.startsWith("ResolutionGuide.") || c.message.startsWith("Zrb2b."))
			<< "translated";
		// Offline, the count stays the same: the 200 answer in that row is never fetched.
		EXPECT_EQ(stub->requestsTo(k_config_path).size(), before + (c.online ? 1 : 0));
		EXPECT_TRUE(rows().isEmpty());
		page->close();
		// Runs the deferred deletes, so the closed page is gone before the next row creates its
		// own.
		drainEvents();
	}
}

} // namespace
} // namespace guide_test
