// The cloud-B2B service's configuration, its six images and the icons made
// from them, against a stub gateway.

#include "b2b-test-support.hpp"

#include "frontend-api/VTOLoginUserInfo.h"

#include <harness/test-env.h>
#include <host-api/host-api.h>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QJsonDocument>
#include <QSignalSpy>

#include <memory>
#include <optional>

namespace login_test {
namespace {

using namespace b2b_test;
using namespace std::chrono_literals;

// Encodes one plain-coloured picture entirely in memory. The same bytes are served by the stub or
// written to disk and then compared with what the handler stored, so a picture is encoded once and
// its bytes are kept.
QByteArray res_png(int width, int height, QColor colour)
{
	QImage image(width, height, QImage::Format_ARGB32);
	image.fill(colour);
	QByteArray bytes;
	// The buffer writes through to the array it points at, so that array has to outlive it.
	QBuffer buffer(&bytes);
	buffer.open(QIODevice::WriteOnly);
	image.save(&buffer, "PNG");
	return bytes;
}

QString res_folder()
{
	return dataRoot() + "/resources/library/zorp_service_res/";
}

QString policy_folder()
{
	return dataRoot() + "/resources/library/Library_Policy_PC/";
}

// What one configuration request led to. Each callback fills its own optional, while both raise
// the same counter, so a doubled callback, or one of each kind, shows as a count other than 1.
struct ConfigOutcome {
	std::optional<QJsonObject> config;
	std::optional<std::pair<QJsonObject, VTOErrorHandler::RetData>> failure;
	int calls = 0;
};

class ZRB2BResourcesTest : public SessionTest {
protected:
	void SetUp() override
	{
		SessionTest::SetUp();
		useStub();
	}

	// Turns the two-callback request into a plain return value by waiting until either callback
	// has run. The result is a copy taken at that moment, so a second callback arriving after the
	// return is not counted.
	ConfigOutcome fetchConfig()
	{
		// Each lambda holds its own reference to the outcome. A callback that comes after the wait
		// has given up therefore still writes to live memory.
		auto outcome = std::make_shared<ConfigOutcome>();
		QObject receiver;
		handler()->getZRB2BServiceResFromRemote(
			[outcome](const QJsonObject &config) {
				outcome->config = config;
				++outcome->calls;
			},
			[outcome](const QJsonObject &body, const VTOErrorHandler::RetData &record) {
				outcome->failure = std::make_pair(body, record);
				++outcome->calls;
			},
			&receiver);
		EXPECT_TRUE(vto::test::waitUntil([outcome] { return outcome->calls > 0; }, 10s));
		return *outcome;
	}
};

// Each row stores a service id and follows it to the URL, to the handler's configuration and to
// the caller. Ids that cannot stand as one path segment fail with -1 before a request is made.
TEST_F(ZRB2BResourcesTest, TheConfigurationOfTheStoredServiceOrItsFailureReachesTheCaller)
{
	struct Case {
		const char *what;
		QString storedId;
		// The id as it must look in the raw URL. Empty means that the row expects no request at
		// all.
		QByteArray sentId;
		StubAnswer answer;
		bool ok;
		int code;
	};
	const Case cases[] = {
		{"a configuration",
		 "svc-31",
		 "svc-31",
		 {200, R"({"serviceId":"svc-31","serviceSupportUrlPc":"https://s"})"},
		 true,
		 0},
		{"an id with a question mark", "a?b", "a%3Fb", {200, R"({"serviceId":"a?b"})"}, true, 0},
		{"a disabled service",
		 "svc-31",
		 "svc-31",
		 {400, R"({"code":26001,"message":"stopped"})"},
		 false,
		 26001},
		{"no stored id", QString(), {}, {}, false, -1},
		{"an id of two dots", "..", {}, {}, false, -1},
		{"an id with a slash", "../x", {}, {}, false, -1},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// Emptied for each row, so that the configuration of the row before can satisfy neither
		// the comparison on success nor the check for emptiness on failure.
		handler()->getZRB2BServiceConfig() = {};
		storeSession({{"token", "tok-1"}, {"QUIB_SES", "QUIB_SES=ses-9911"}, {"ZORP_service_id", c.storedId}});
		// The stub files answers under decoded paths, so the stored form "a?b" is used here
		// although the URL itself carries "a%3Fb".
		if (!c.sentId.isEmpty())
			stub->answer(configPath(c.storedId), c.answer);
		// The stub's request list grows over the rows. Remembering its length lets mid() pick out
		// the requests of this row alone.
		const qsizetype before = stub->requests().size();

		const ConfigOutcome outcome = fetchConfig();

		EXPECT_EQ(outcome.calls, 1);
		const QList<StubRequest> sent = stub->requests().mid(before);
		if (c.sentId.isEmpty()) {
			EXPECT_TRUE(sent.isEmpty()) << "nothing is asked";
		} else {
			// An ASSERT, because the next lines read the first element and must not run on an
			// empty list.
			ASSERT_EQ(sent.size(), 1);
			EXPECT_TRUE(sent[0].url.contains("/services/" + c.sentId + "/config?")) << sent[0].url.data();
			EXPECT_TRUE(sent[0].signatureOk);
			EXPECT_EQ(sent[0].headers.value("cookie"), "QUIB_SES=ses-9911");
		}
		// Rows without an answer have an empty body, which parses to an empty object. The failure
		// callback is thus expected to bring {} with -1 there, but the gateway's own object with
		// 26001 for the disabled service.
		const QJsonObject body = QJsonDocument::fromJson(c.answer.body).object();
		if (c.ok) {
			ASSERT_TRUE(outcome.config.has_value());
			EXPECT_EQ(*outcome.config, body);
			EXPECT_EQ(handler()->getZRB2BServiceConfig(), body);
		} else {
			ASSERT_TRUE(outcome.failure.has_value());
			EXPECT_EQ(outcome.failure->first, body);
			EXPECT_EQ(outcome.failure->second.backendCode, c.code);
			EXPECT_TRUE(handler()->getZRB2BServiceConfig().isEmpty());
		}
	}
	EXPECT_TRUE(alerts.isEmpty()) << "the callers decide what to show";
}

// Runs a whole download with one image missing. The failure must not hold up the other five files,
// the icons made from them, or the single closing signal.
TEST_F(ZRB2BResourcesTest, SixImagesAreDownloadedOneFailsAndTheIconsAreMadeFromTheOthers)
{
	// The service name's Base64 is "Pz8/": its file-name form "Pz8-".
	storeSession({{"token", "tok-1"}, {"ZORP_service_id", "svc-9"}, {"ZORP_service_name", "???"}});
	handler()->initZRB2BServiceIcons();
	struct Image {
		const char *field;
		const char *resource;
		// Empty bytes mark the image that the stub does not serve. The later checks use the same
		// mark to decide whether a file should exist.
		QByteArray png;
	};
	const Image images[] = {
		{"serviceLogoWithBackgroundPath", "service_logo", res_png(200, 200, Qt::red)},
		{"serviceLogoWithoutBackgroundPath", "service_nb_logo", {}},
		{"serviceLogoForPcColorPath", "service_big_color_logo", res_png(300, 100, Qt::green)},
		{"serviceLogoForPcWhitePath", "service_big_white_logo", res_png(300, 100, Qt::white)},
		{"serviceOutroPath", "service_outro", res_png(64, 36, Qt::black)},
		{"serviceWatermarkPath", "service_watermark", res_png(50, 50, Qt::blue)},
	};
	QJsonObject config{{"serviceId", "svc-9"}};
	for (const Image &image : images) {
		const QString path = QStringLiteral("/images/%1.png").arg(image.resource);
		config.insert(image.field, stub->baseUrl() + path);
		// The one without bytes is not served.
		if (!image.png.isEmpty())
			stub->answer(path, {200, image.png, "image/png", {}});
	}
	// Written straight into the handler through the returned reference, so the download needs no
	// configuration request first.
	handler()->getZRB2BServiceConfig() = config;
	// The spy has to exist before the download starts, or a signal sent early would be missed.
	QSignalSpy made(handler(), &VTOLoginDataHandler::updateZRB2BIcon);

	handler()->downloadZRB2BServiceRes(false);

	ASSERT_TRUE(vto::test::waitUntil([&] { return made.count() == 1; }, 15s));
	for (const Image &image : images) {
		SCOPED_TRACE(image.resource);
		const QString file = res_folder() + QStringLiteral("svc-9_%1.png").arg(image.resource);
		EXPECT_EQ(QFileInfo::exists(file), !image.png.isEmpty());
		if (!image.png.isEmpty()) {
			// Byte equality, not just an equal picture: the download is stored as received and is
			// not encoded again.
			EXPECT_EQ(vto::test::readFile(file), image.png);
		}
	}
	EXPECT_EQ(countMessages("b2b service res down failed, res = " + stub->baseUrl().toStdString() +
				"/images/service_nb_logo.png"),
		  1);

	struct Icon {
		const char *file;
		QSize size;
		int alpha; // at the centre
	};
	// The sizes 102x102, 285x99 and 510x177 are three times the 34x34, 95x33 and 170x59 used in
	// the fitting test below. An alpha of 173 is 255 x 0.68 cut down from 173.4, and 178 is 255 x
	// 0.7 cut down from 178.5.
	const Icon icons[] = {
		{"images/B2B_Pz8-_tagIcon.png", {102, 102}, 255},
		{"images/B2B_Pz8-_addch_logo.png", {285, 99}, 173},
		{"images/B2B_Pz8-_addch_logo_off.png", {345, 120}, 178},
		{"images/B2B_Pz8-_addch_logo_large.png", {510, 177}, 173},
		{"images/B2B_Pz8-_addch_logo_on.png", {345, 120}, 255},
	};
	for (const Icon &icon : icons) {
		SCOPED_TRACE(icon.file);
		const QImage made = QImageReader(policy_folder() + icon.file).read();
		ASSERT_FALSE(made.isNull());
		EXPECT_EQ(made.size(), icon.size);
		// The sources are opaque and of one colour, so the centre pixel shows the alpha factor
		// alone, away from the transparent corners of the round icon.
		EXPECT_EQ(qAlpha(made.pixel(icon.size.width() / 2, icon.size.height() / 2)), icon.alpha);
	}
	const QImage tag = QImageReader(policy_folder() + "images/B2B_Pz8-_tagIcon.png").read();
	EXPECT_EQ(qAlpha(tag.pixel(0, 0)), 0) << "outside the circle";
	// Without the logo without background, no chat icon.
	EXPECT_TRUE(QDir(policy_folder() + "images/chat").entryList(QDir::Files).isEmpty());
	EXPECT_EQ(countMessages("save tagIcon is true"), 1);
	EXPECT_EQ(countMessages("save chatIcon offNormal is true"), 0);
}

// Places only the logo without background on disk and makes the icons from there, with no download
// involved. All eight chat files must appear, while the tag icon, which needs another source, must
// not.
TEST_F(ZRB2BResourcesTest, TheChatIconsAreTheLogoWithoutBackgroundUnchanged)
{
	storeSession({{"token", "tok-1"}, {"ZORP_service_id", "svc-10"}, {"ZORP_service_name", "abc"}});
	handler()->initZRB2BServiceIcons();
	const QByteArray png = res_png(60, 40, Qt::blue);
	ASSERT_TRUE(vto::test::writeFile(res_folder() + "svc-10_service_nb_logo.png", png));
	QSignalSpy made(handler(), &VTOLoginDataHandler::updateZRB2BIcon);

	handler()->makeZRB2BIcons();

	// Checked without waiting: the signal has been sent by the time the call returns.
	EXPECT_EQ(made.count(), 1);
	// Seven states, as there is no "on-disable". The web icon added below makes the eighth file.
	const QStringList states = {"off-normal", "off-over", "off-click", "off-disable",
				    "on-normal",  "on-over",  "on-click"};
	QStringList expected;
	for (const QString &state : states)
		expected << QStringLiteral("btn-tab-YWJj-%1.png").arg(state);
	expected << "web-YWJj.png";
	// The folder is listed by name, so the expected names have to be in the same order for the
	// lists to compare equal.
	expected.sort();
	EXPECT_EQ(QDir(policy_folder() + "images/chat").entryList(QDir::Files, QDir::Name), expected);
	for (const QString &name : expected)
		EXPECT_EQ(QImageReader(policy_folder() + "images/chat/" + name).read().size(), QSize(60, 40))
			<< name.toStdString();
	EXPECT_FALSE(QFileInfo::exists(policy_folder() + "images/B2B_YWJj_tagIcon.png")) << "its source is missing";
}

// One call leads to two requests in turn: the configuration, and then the image whose URL that
// configuration gives. The signal comes after the file is in place, which is why the file can be
// read as soon as the wait ends.
TEST_F(ZRB2BResourcesTest, AMissingWatermarkIsFetchedAgainWithItsConfiguration)
{
	storeSession({{"token", "tok-1"}, {"ZORP_service_id", "svc-12"}, {"ZORP_service_name", "abc"}});
	const QByteArray png = res_png(50, 50, Qt::blue);
	stub->answer("/images/watermark.png", {200, png, "image/png", {}});
	stub->answer(
		configPath("svc-12"),
		{200, QJsonDocument(QJsonObject{{"serviceId", "svc-12"},
						{"serviceWatermarkPath", stub->baseUrl() + "/images/watermark.png"}})
			      .toJson()});
	QSignalSpy made(handler(), &VTOLoginDataHandler::updateZRB2BIcon);

	handler()->reDownloadWaterMark();

	ASSERT_TRUE(vto::test::waitUntil([&] { return made.count() == 1; }, 10s));
	EXPECT_EQ(vto::test::readFile(handler()->getZRB2BServiceWatermarkPath()), png);
	EXPECT_EQ(handler()->getZRB2BServiceWatermarkPath(), res_folder() + "svc-12_service_watermark.png");
	EXPECT_EQ(handler()->getZRB2BServiceConfig().value("serviceId").toString(), "svc-12");
}

TEST_F(ZRB2BResourcesTest, WithoutAConfigurationNothingIsDownloadedAndNoSignalComes)
{
	QSignalSpy made(handler(), &VTOLoginDataHandler::updateZRB2BIcon);
	handler()->getZRB2BServiceConfig() = {};
	handler()->downloadZRB2BServiceRes(false);
	EXPECT_TRUE(stub->requests().isEmpty());
	EXPECT_EQ(made.count(), 0);
}

// The id becomes the start of a file name, so separators, dot names and line breaks are refused.
// The download answers with one alert and no icon signal, and the path getters answer with an
// empty string.
TEST_F(ZRB2BResourcesTest, AnIdThatCannotNameAFileWritesNothingAndNamesNoPath)
{
	for (const QString &id : {QString(".."), QString("../x"), QString("a\\b"), QString("a\nb"), QString(".")}) {
		SCOPED_TRACE(id.toStdString());
		// Cleared for each id, since the wait below looks for exactly one alert.
		alerts.clear();
		QSignalSpy made(handler(), &VTOLoginDataHandler::updateZRB2BIcon);
		handler()->getZRB2BServiceConfig() = {{"serviceId", id},
						      {"serviceWatermarkPath", stub->baseUrl() + "/w.png"}};
		handler()->downloadZRB2BServiceRes(false);
		EXPECT_TRUE(vto::test::waitUntil([&] { return alerts.size() == 1; }, 5s));
		EXPECT_EQ(made.count(), 0);

		// The getters are asked with the same id stored in the session, as the download above was
		// given it through the configuration.
		storeSession({{"token", "tok-1"}, {"ZORP_service_id", id}});
		EXPECT_TRUE(handler()->getZRB2BServiceWatermarkPath().isEmpty());
		EXPECT_TRUE(handler()->getZRB2BServiceLogoPath().isEmpty());
	}
	EXPECT_TRUE(stub->requests().isEmpty());
	// Where "../x" would lead if it were simply joined to the resource folder: one level up, with
	// the image's suffix added.
	EXPECT_FALSE(QFileInfo::exists(dataRoot() + "/resources/library/x_service_watermark.png"));
	// The folder itself is absent too, so the refusal comes before any directory is made.
	EXPECT_FALSE(QFileInfo::exists(res_folder()));
}

TEST(ZRB2BIconMaths, FittingScalesToTheTargetAndCutsTheCentre)
{
	// Columns told apart by their red value, rows by their green.
	QImage located(297, 99, QImage::Format_ARGB32);
	// Red repeats after 256 columns, so blue carries the overflow. Column 290 has red 34 and blue
	// 1, which keeps it apart from column 34 with blue 0.
	for (int y = 0; y < located.height(); ++y)
		for (int x = 0; x < located.width(); ++x)
			located.setPixel(x, y, qRgba(x % 256, y, x / 256, 255));
	// The 95x33 target stands for 285x99 real pixels. The source is already 99 high, so nothing is
	// resampled and single pixels can be compared exactly.
	const QImage cut = VTOLoginDataHandler::fitZRB2BImage(located, 95, 33);
	ASSERT_EQ(cut.size(), QSize(285, 99));
	// 297 - 285 = 12 columns: 6 on each side.
	EXPECT_EQ(cut.pixel(0, 10), located.pixel(6, 10));
	EXPECT_EQ(cut.pixel(284, 50), located.pixel(290, 50));

	struct Case {
		QSize source;
		int width, height;
		QSize fitted;
	};
	// The scale is the larger of the two ratios, so the target is always covered. 300x100 becomes
	// 297x99 and loses columns, while 100x300 becomes 285x855 and loses rows.
	const Case cases[] = {
		{{300, 100}, 95, 33, {285, 99}}, {{100, 300}, 95, 33, {285, 99}},   {{285, 99}, 95, 33, {285, 99}},
		{{40, 40}, 34, 34, {102, 102}},  {{300, 100}, 170, 59, {510, 177}},
	};
	for (const Case &c : cases) {
		QImage source(c.source, QImage::Format_ARGB32);
		source.fill(Qt::white);
		EXPECT_EQ(VTOLoginDataHandler::fitZRB2BImage(source, c.width, c.height).size(), c.fitted)
			<< c.source.width() << "x" << c.source.height();
	}
}

TEST(ZRB2BIconMaths, AlphaIsScaledAndTruncatedAndTheColourKept)
{
	struct Case {
		int alpha;
		double factor;
		int scaled;
	};
	// Truncation shows at 255 x 0.7 = 178.5, where rounding up would give 179, and at 1 x 0.68,
	// which becomes 0.
	const Case cases[] = {{255, 0.68, 173}, {255, 0.7, 178}, {100, 0.68, 68}, {1, 0.68, 0}, {0, 0.7, 0}};
	for (const Case &c : cases) {
		QImage image(2, 1, QImage::Format_ARGB32);
		image.setPixel(0, 0, qRgba(10, 20, 30, c.alpha));
		image.setPixel(1, 0, qRgba(200, 100, 50, c.alpha));
		const QImage scaled = VTOLoginDataHandler::scaleZRB2BAlpha(image, c.factor);
		// This format keeps colour apart from alpha, so 200, 100, 50 must survive even where the
		// alpha drops to 0.
		EXPECT_EQ(scaled.pixel(1, 0), qRgba(200, 100, 50, c.scaled)) << c.alpha << " x " << c.factor;
		EXPECT_EQ(qAlpha(scaled.pixel(0, 0)), c.scaled);
	}
}

TEST_F(ZRB2BResourcesTest, TheIconNamesCarryTheServiceNamesFileNameForm)
{
	struct Case {
		QString name;
		QString key;
	};
	// Base64 by hand: "???" is 3F 3F 3F -> "Pz8/".
	const Case cases[] = {{"???", "Pz8-"}, {"abc", "YWJj"}, {"TORVU", "VE9SVlU="}};
	// The key is the name's Base64 with "/" turned into "-", as a slash would split the file name.
	// Padding stays: the five bytes of "TORVU" end in "=".
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name.toStdString());
		EXPECT_EQ(VTOLoginDataHandler::zrb2bIconKey(c.name), c.key);
		storeSession({{"token", "tok-1"}, {"ZORP_service_name", c.name}});
		handler()->initZRB2BServiceIcons();
		const QJsonObject icons = handler()->getZRB2BServiceIcons();
		EXPECT_EQ(icons.value("platform").toString(), "TORVU Cloud B2B");
		EXPECT_EQ(icons.value("name").toString(), c.name);
		EXPECT_EQ(icons.value("serviceName").toString(), c.name);
		EXPECT_EQ(icons.value("tagIcon").toString(), "images/B2B_" + c.key + "_tagIcon.png");
		EXPECT_EQ(icons.value("addChannelButtonConnectedIcon").toString(),
			  "images/B2B_" + c.key + "_addch_logo_on.png");
		const QJsonObject chat = icons.value("chatIcon").toObject();
		// Seven button states and the web icon.
		EXPECT_EQ(chat.size(), 8);
		EXPECT_EQ(chat.value("offDisable").toString(), "images/chat/btn-tab-" + c.key + "-off-disable.png");
		EXPECT_EQ(chat.value("webIcon").toString(), "images/chat/web-" + c.key + ".png");
		for (const char *key : {"dashboardButtonIcon", "addChannelButtonIcon", "channelSettingBigIcon"})
			EXPECT_TRUE(icons.value(QLatin1String(key)).toString().endsWith(".png")) << key;
	}
}

} // namespace
} // namespace login_test
