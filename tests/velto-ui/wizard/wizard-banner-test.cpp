// The wizard's banners against a local back end that checks the request's
// signature: the country's list or the "US" one, skipped and failed entries,
// cache files kept in their folder, the retry limits, the arrows, the
// touch-pad swipe and the click.

#include "wizard-fixture.hpp"

#include "journal-records.hpp"
#include "obs-app.hpp"
#include "session-gateway-stub.hpp"
#include "widzardView/VTOLaunchBannerList.h"

#include <harness/test-env.h>

#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <libbasekit/basekit.h>
#include <velto-backend/backend.h>

#include <util/config-file.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QCursor>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <cstdio>

using namespace std::chrono_literals;

namespace wizard_test {
namespace {

// 64 mixed-case letters and digits, as the real keys are.
const QByteArray k_banner_key = "Wz4kT9pLq2Xv7Rb1Nc8Md3Hs6Gf0Ja5YeUo2Ii9Kl4Qw7Er1Ty6Ui3Op8As5Df0Gh";
const QString k_banner_path = "/velto_pc/velto-sync-api/pc-banner";

// The buffer writes straight into bytes, so the array holds the finished PNG once save returns.
// One flat colour is enough, as the tests tell images apart by address.
QByteArray banner_png(QColor colour)
{
	QImage image(570, 210, QImage::Format_RGB32);
	image.fill(colour);
	QByteArray bytes;
	QBuffer buffer(&bytes);
	buffer.open(QIODevice::WriteOnly);
	image.save(&buffer, "PNG");
	return bytes;
}

// Each test first sets the language, the list and the images on the stub, then calls settledWith,
// which makes the wizard and lets it fetch. The order matters, because the wizard asks as soon as
// it is made. After that the tests read the strip through labels and the stub's record through
// bannerRequests.
class WizardBannerTest : public WizardTest {
protected:
	void SetUp() override
	{
		WizardTest::SetUp();
		// A failed ASSERT in the base SetUp returns only from that function, so without this check
		// the setup would go on without an application object.
		if (HasFatalFailure())
			return;
		// The journal goes to its own folder because tests look up messages in it and search it
		// for the banner key.
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
		stub = std::make_unique<login_test::GatewayStub>(k_banner_key);
		ASSERT_TRUE(stub->listening());
		const QString settings = vto::test::makeTempDir("settings") + "/service-settings.ini";
		// The stub and the settings file get the same key: the wizard signs with the one from the
		// file and the stub checks with its own. The file must name the stub's address, so it is
		// written after the stub listens.
		ASSERT_TRUE(vto::test::writeFile(settings, "[backend]\nbase_url=" + stub->baseUrl().toUtf8() +
								   "\n[banner]\nrequest_key=" + k_banner_key + "\n"));
		vto::settings::useFile(settings);
	}

	void TearDown() override
	{
		// The base goes first because it deletes the wizard, which may still be asking the stub
		// for something. The stub goes last, after the settings no longer point to it.
		WizardTest::TearDown();
		vto_set_config_path_builder(nullptr);
		vto::settings::useFile(QString());
		stub.reset();
	}

	// The language the host reads from global.ini, as the application saves it.
	void setLanguage(const char *tag)
	{
		// The builder is a plain function pointer, so the lambda captures nothing and works out
		// the folder on each call. It returns what snprintf returns, the length of the path.
		vto_set_config_path_builder([](char *buffer, size_t size, const char *name) {
			const QByteArray path = (vto_get_app_data_dir(QString()) + "/" + name).toUtf8();
			return std::snprintf(buffer, size, "%s", path.constData());
		});
		// Setting the value changes only the copy in memory; without config_save the file would
		// still name the old language.
		config_t *global = App()->GlobalConfig();
		config_set_string(global, "General", "Language", tag);
		config_save(global);
	}

	QString url(const QString &path) const { return stub->baseUrl() + path; }

	// Takes a map from country code to a list of banners and wraps it in the two outer objects
	// that the parser steps through.
	void serveList(const QJsonObject &countries)
	{
		stub->answer(
			k_banner_path,
			{200, QJsonDocument(QJsonObject{{"launcherBanner", QJsonObject{{"bannerList", countries}}}})
				      .toJson()});
	}

	// The bytes and the content type are PNG whatever the path ends in, so "/b/four.jpg" is a PNG
	// too.
	void serveImage(const QString &path, QColor colour)
	{
		stub->answer(path, {200, banner_png(colour), "image/png", {}});
	}

	// The window made, its first pass ended with banners on the strip.
	bool settledWith(int banners)
	{
		// Both conditions must hold at once: the strip has the count wanted and no pass is under
		// way. The default image counts as well, so 1 can mean no downloaded banner at all.
		view = wizard();
		return vto::test::waitUntil(
			[&] { return !view->bannersRequesting() && view->bannerLayout()->count() == banners; }, 10s);
	}

	// The labels come in the order of the layout; items that hold another kind of widget, or none,
	// are passed over.
	QList<QLabel *> labels() const
	{
		QList<QLabel *> found;
		for (int i = 0; i < view->bannerLayout()->count(); ++i)
			if (auto *label = qobject_cast<QLabel *>(view->bannerLayout()->itemAt(i)->widget()))
				found << label;
		return found;
	}

	// The match goes by the "index" property and not by the place in the layout, and the result is
	// null when no label carries the current index.
	QLabel *currentLabel() const
	{
		for (QLabel *label : labels())
			if (label->property("index").toInt() == view->currentBannerIndex())
				return label;
		return nullptr;
	}

	qsizetype bannerRequests() const { return stub->requestsTo(k_banner_path).size(); }

	std::unique_ptr<login_test::GatewayStub> stub;
	QPointer<VTOLaunchWizardView> view;
};

TEST_F(WizardBannerTest, AMissingCountryFallsBackToUsSkipsEmptyEntriesAndDropsAFailedImage)
{
	// The language gives the country KR, which the list below doesn't have, so the US entries must
	// be used. The JP entry is there to show that the fallback isn't simply the first country.
	setLanguage("ko-KR");
	ASSERT_EQ(vto_get_current_country_short_str(), "KR");
	const QString one = url("/b/one.png");
	const QString missing = url("/b/missing.png");
	// The slashes are percent-encoded, so the last part of the raw address looks like one file
	// name but decodes to four steps up and "x.png". A cache name taken from the address would
	// leave the cache folder.
	const QString climbing = url("/b/deep/..%2F..%2F..%2F..%2Fx.png");
	const QString four = url("/b/four.jpg");
	serveImage("/b/one.png", Qt::red);
	// The path is registered in decoded form, the form QUrl::path gives by default.
	serveImage(QUrl(climbing).path(), Qt::green);
	serveImage("/b/four.jpg", Qt::blue);
	// Of the five US entries the first has no address and is dropped, the other four are asked
	// for, and the one for the missing image fails. That leaves the three banners awaited below.
	serveList(
		{{"JP", QJsonArray{QJsonObject{{"bannerUrl", url("/b/jp.png")}}}},
		 {"US", QJsonArray{QJsonObject{{"bannerUrl", ""}, {"bannerClickLinkUrl", "https://example.test/none"}},
				   QJsonObject{{"bannerUrl", one}, {"bannerClickLinkUrl", "https://example.test/one"}},
				   QJsonObject{{"bannerUrl", missing}},
				   QJsonObject{{"bannerUrl", climbing}, {"bannerClickLinkUrl", "file:///etc/passwd"}},
				   QJsonObject{{"bannerUrl", four}}}}});
	ASSERT_TRUE(settledWith(3));

	const QList<login_test::StubRequest> asked = stub->requestsTo(k_banner_path);
	ASSERT_GE(asked.size(), 1);
	EXPECT_TRUE(asked[0].signatureOk) << "signed with the banner key";
	const QMap<QString, QString> images = view->bannerImages();
	// The map is sorted by address, not by place in the list: "/b/deep" comes before "/b/four" and
	// that before "/b/one".
	EXPECT_EQ(images.keys(), (QStringList{climbing, four, one}));
	// One failed image is enough to make this false, and it is what makes the hide further down
	// ask again.
	EXPECT_FALSE(view->bannersAllLoaded());
	EXPECT_EQ(view->bannerUpdateTimer()->interval(), 100) << "ten seconds, scaled";

	// Files: numbered among the entries with an address, named by digest, in the cache folder.
	const QString cache = VTOLaunchWizardView::bannerCacheFolder();
	const auto digest = [](const QString &address) {
		return QString::fromLatin1(
			QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Sha1).toHex());
	};
	// A failed image keeps its number, so the files are 1, 3 and 4 with 2 left out. The ending
	// follows the address, .jpg for the fourth, though its bytes are PNG.
	EXPECT_EQ(images.value(one), cache + "/1_" + digest(one) + ".png");
	EXPECT_EQ(images.value(climbing), cache + "/3_" + digest(climbing) + ".png");
	EXPECT_EQ(images.value(four), cache + "/4_" + digest(four) + ".jpg");
	for (const QString &path : images)
		EXPECT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
	// The search covers the whole temporary home and not only the cache folder, since a file that
	// climbed out would lie somewhere above it.
	QDirIterator all(vto::test::tempHome(), QDir::Files, QDirIterator::Subdirectories);
	while (all.hasNext()) {
		const QString file = all.next();
		EXPECT_FALSE(file.endsWith("/x.png") || file.contains("Cache/x")) << file.toStdString();
	}
	// The links are keyed by the cache file's path, not by the image address, hence the lookup
	// through images.
	EXPECT_EQ(view->bannerLinks().value(images.value(one)), "https://example.test/one");
	// The text is matched as the code logs it, spelling included; an index of 0 or more means it
	// was found.
	EXPECT_GE(vto::test::indexOfMessage(vto::test::journalRecords(),
					    "downlaod banner failed,url is " + missing.toStdString()),
		  0);

	// Labels: only the banners with a link have one, and the hand.
	int linked = 0;
	for (QLabel *label : labels())
		if (!label->property("url").toString().isEmpty()) {
			++linked;
			EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor);
		}
	// The two are "one" and the climbing address. The latter's file link still gets the hand here,
	// as the scheme is only looked at on a click; "/b/four.jpg" has no link.
	EXPECT_EQ(linked, 2);

	// At most two passes between resets; the next hide starts over.
	ASSERT_TRUE(vto::test::waitUntil([&] { return view->bannerUpdateAttempts() >= 3; }, 10s));
	const qsizetype before = bannerRequests();
	EXPECT_LE(before, 2);
	// A call made directly while the limit is reached must send nothing either.
	view->startUpdateBanner();
	EXPECT_EQ(bannerRequests(), before);
	view->hideView();
	// The hide sets the counter back and starts a pass at once, so it reads 1 and not 0.
	EXPECT_EQ(view->bannerUpdateAttempts(), 1);
	ASSERT_TRUE(vto::test::waitUntil([&] { return bannerRequests() > before; }, 10s));
	// The count is read only after the limit is reached again and no pass is running; read
	// earlier, it could miss a request still to come.
	ASSERT_TRUE(vto::test::waitUntil(
		[&] { return view->bannerUpdateAttempts() >= 3 && !view->bannersRequesting(); }, 10s));
	EXPECT_LE(bannerRequests(), before + 2);

	EXPECT_TRUE(vto::test::secretsInJournals({{"banner key", k_banner_key.toStdString()}}).empty())
		<< "the key is in no log";
}

TEST_F(WizardBannerTest, AllImagesLoadedMeansAHideAsksNothingAndAnEmptyListKeepsTheDefault)
{
	serveImage("/b/a.png", Qt::red);
	serveImage("/b/b.png", Qt::green);
	serveList({{"US", QJsonArray{QJsonObject{{"bannerUrl", url("/b/a.png")}},
				     QJsonObject{{"bannerUrl", url("/b/b.png")}}}}});
	ASSERT_TRUE(settledWith(2));
	EXPECT_TRUE(view->bannersAllLoaded());
	// Queued calls are run before the count is taken, so a request that was already on its way
	// belongs to the baseline and isn't blamed on the hide.
	drain();
	const qsizetype before = bannerRequests();
	view->hideView();
	// This gives a request queued by the hide the chance to go out; without it the unchanged count
	// would prove little.
	drain();
	EXPECT_FALSE(view->bannersRequesting());
	EXPECT_EQ(bannerRequests(), before);
	// The old wizard has to go, as there is only one and settledWith would get it back with its
	// two banners loaded.
	dropWizard();

	serveList({{"US", QJsonArray{}}});
	ASSERT_TRUE(settledWith(1));
	// One label alone could also be a downloaded banner; the empty map tells that it is the
	// default one.
	EXPECT_TRUE(view->bannerImages().isEmpty());
	EXPECT_EQ(labels().size(), 1) << "the default image";
	EXPECT_GE(vto::test::indexOfMessage(vto::test::journalRecords(), "empty for json loaded"), 0);
}

TEST_F(WizardBannerTest, ArrowsWheelAndClick)
{
	for (const char *name : {"/b/1.png", "/b/2.png", "/b/3.png"})
		serveImage(name, Qt::gray);
	serveList(
		{{"US",
		  QJsonArray{
			  QJsonObject{{"bannerUrl", url("/b/1.png")}, {"bannerClickLinkUrl", "https://example.test/1"}},
			  QJsonObject{{"bannerUrl", url("/b/2.png")}, {"bannerClickLinkUrl", "javascript:alert(1)"}},
			  QJsonObject{{"bannerUrl", url("/b/3.png")}, {"bannerClickLinkUrl", "file:///etc/hosts"}}}}});
	ASSERT_TRUE(settledWith(3));
	view->firstShow();
	ASSERT_TRUE(vto::test::waitUntil([&] { return view->isVisible(); }, 5s));
	ASSERT_TRUE(QTest::qWaitForWindowExposed(view));

	auto *frame = view->findChild<QFrame *>("bannerFrame");
	auto *left = view->findChild<QPushButton *>("leftButton");
	ASSERT_TRUE(frame && left);
	// The state depends on where the cursor is, so the window must be on screen before the cursor
	// is moved over the strip.
	QCursor::setPos(frame->mapToGlobal(frame->rect().center()));
	view->checkBannerButtonsState();
	EXPECT_TRUE(left->isEnabled());
	// Two states are kept apart: enabled says there is more than one banner to step through, while
	// "isOn" also needs the cursor over the strip.
	EXPECT_TRUE(left->property("isOn").toBool()) << "two or more banners under the cursor";
	QCursor::setPos(view->mapToGlobal(QPoint(5, view->height() - 5)));
	view->checkBannerButtonsState();
	EXPECT_FALSE(left->property("isOn").toBool()) << "the cursor left the strip";

	// The arrows and the wheel step and wrap.
	ASSERT_EQ(view->currentBannerIndex(), 0);
	// With three banners, one step back from 0 gives 2, and one step forward from 2 gives 0 again.
	left->click();
	EXPECT_EQ(view->currentBannerIndex(), 2) << "left of the first is the last";
	view->findChild<QPushButton *>("rightButton")->click();
	EXPECT_EQ(view->currentBannerIndex(), 0);
	// The label is looked up on each call because the current one changes with every step. The
	// result tells whether the label consumed the event.
	const auto wheel = [&](QPoint pixels, QPoint angle) {
		QLabel *label = currentLabel();
		const QPointF at(10, 10);
		QWheelEvent event(at, label->mapToGlobal(at), pixels, angle, Qt::NoButton, Qt::NoModifier,
				  Qt::ScrollUpdate, false);
		return QCoreApplication::sendEvent(label, &event);
	};
	// A notch of a mouse wheel has an angle but no pixels, and it is consumed without a step. A
	// touch pad's swipe gives pixels, and those move the strip.
	EXPECT_TRUE(wheel(QPoint(0, 0), QPoint(0, 120))) << "consumed";
	EXPECT_EQ(view->currentBannerIndex(), 0) << "a plain wheel notch does nothing";
	// A negative horizontal distance steps back, here from 0 round to 2, and a positive one steps
	// forward again.
	EXPECT_TRUE(wheel(QPoint(-40, 0), QPoint()));
	EXPECT_EQ(view->currentBannerIndex(), 2) << "a swipe steps";
	EXPECT_TRUE(wheel(QPoint(40, 0), QPoint()));
	EXPECT_EQ(view->currentBannerIndex(), 0);

	// A click opens only the web page.
	for (QLabel *label : labels()) {
		// Each of the three labels is clicked, the hidden ones too. The links with javascript: and
		// file: must not reach the opener, so just one address is caught.
		QTest::mousePress(label, Qt::LeftButton);
		QTest::mouseRelease(label, Qt::LeftButton);
	}
	drain();
	ASSERT_EQ(opened.size(), 1);
	EXPECT_EQ(opened[0], QUrl("https://example.test/1"));
}

// A GET answered, waited for: its status and body.
std::pair<int, QByteArray> fetch_page(const QUrl &url)
{
	// If no answer comes within the wait, the status attribute is unset and toInt gives 0, so the
	// caller's check for 200 fails.
	QNetworkAccessManager network;
	QNetworkReply *reply = network.get(QNetworkRequest(url));
	vto::test::waitUntil([&] { return reply->isFinished(); }, 10s);
	const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
	const QByteArray body = reply->readAll();
	delete reply;
	return {status, body};
}

// The local back end's own banners, as the build made them: three, in the
// user's language, asked for with the signature of the banner key the back
// end's settings name; each click opens a page that back end serves. A
// banner whose picture is gone is left out.
TEST_F(WizardBannerTest, TheLocalBackEndsBannersShowInTheLanguageAndOpenItsPages)
{
	const QString content = vto::test::runDir() + "/data/velto-backend/content";
	struct Case {
		const char *language;
		const char *suffix;
	};
	for (const Case &c : {Case{"en-US", "-en.png"}, Case{"ko-KR", "-ko.png"}}) {
		SCOPED_TRACE(c.language);
		// Each language gets its own back end. It is declared in the loop body and ends with it,
		// after dropWizard, so it outlives the wizard that asks it.
		vto::backend::Backend backend;
		backend.setContentRoot(content);
		// The back end is started before its settings are written, because the file has to lead
		// the wizard to the running server. These settings then replace the ones for the stub from
		// SetUp.
		ASSERT_GT(backend.start(), 0);
		const QString settings = vto::test::makeTempDir("backend") + "/service-settings.ini";
		ASSERT_TRUE(backend.writeServiceSettings(settings));
		vto::settings::useFile(settings);
		setLanguage(c.language);
		// The list belongs to the fixture and would otherwise still hold the three pages of the
		// first language.
		opened.clear();
		ASSERT_TRUE(settledWith(3));
		const auto asked = backend.requestsTo(vto::backend::Backend::bannerPath());
		ASSERT_FALSE(asked.isEmpty());
		EXPECT_TRUE(asked.first().signatureOk);

		// The pictures are compared by their bytes, as the cached files have other names than the
		// served ones. Three entries in the set also show that the three pictures differ from each
		// other.
		QSet<QByteArray> served;
		for (const QFileInfo &file : QDir(content + "/files/banner").entryInfoList({QString("*") + c.suffix}))
			served.insert(vto::test::readFile(file.filePath()));
		ASSERT_EQ(served.size(), 3);
		for (QLabel *label : labels()) {
			EXPECT_EQ(label->pixmap().size(), QSize(1140, 420));
			QTest::mousePress(label, Qt::LeftButton);
			QTest::mouseRelease(label, Qt::LeftButton);
		}
		QSet<QByteArray> cached;
		for (const QFileInfo &file :
		     QDir(VTOLaunchWizardView::bannerCacheFolder()).entryInfoList({"*.png"}, QDir::Files))
			cached.insert(vto::test::readFile(file.filePath()));
		// subtract takes the cached pictures out of served, so an empty rest means each served one
		// reached the cache. Extra files in the cache would not show here.
		EXPECT_TRUE(served.subtract(cached).isEmpty()) << "the pictures the back end serves";
		drain();
		ASSERT_EQ(opened.size(), 3);
		for (const QUrl &page : opened) {
			SCOPED_TRACE(page.toString().toStdString());
			EXPECT_TRUE(page.toString().startsWith(backend.baseUrl() + "/site/wizard/"));
			const auto [status, body] = fetch_page(page);
			EXPECT_EQ(status, 200);
			EXPECT_TRUE(body.contains("<h1>"));
		}
		dropWizard();
		// The cache is emptied so that the next round finds only what it fetched itself. The last
		// part needs this as well: an English picture left from here could stand in for the one
		// that is gone.
		QDir(VTOLaunchWizardView::bannerCacheFolder()).removeRecursively();
	}

	// One picture gone from the back end: the other two show.
	const QString damaged = vto::test::makeTempDir("damaged");
	ASSERT_TRUE(QDir().mkpath(damaged + "/answers") && QDir().mkpath(damaged + "/files/banner"));
	ASSERT_TRUE(QFile::copy(content + "/answers/pc-banner.json", damaged + "/answers/pc-banner.json"));
	// The damaged copy gets the full list but only two of the three English pictures; mid(1)
	// leaves out the first by name.
	const QStringList english = QDir(content + "/files/banner").entryList({"*-en.png"}, QDir::Files);
	ASSERT_EQ(english.size(), 3);
	for (const QString &name : english.mid(1))
		ASSERT_TRUE(QFile::copy(content + "/files/banner/" + name, damaged + "/files/banner/" + name));
	vto::backend::Backend backend;
	backend.setContentRoot(damaged);
	ASSERT_GT(backend.start(), 0);
	const QString settings = vto::test::makeTempDir("backend") + "/service-settings.ini";
	ASSERT_TRUE(backend.writeServiceSettings(settings));
	vto::settings::useFile(settings);
	setLanguage("en-US");
	// The list still names three banners, so the count of two comes from the failed picture.
	ASSERT_TRUE(settledWith(2));
}

TEST_F(WizardBannerTest, WithoutABackEndOneDefaultBannerAndNoArrows)
{
	// This takes away the stub's settings from SetUp, and it has to happen before the wizard is
	// made.
	vto::settings::useFile(QString());
	view = wizard();
	drain();
	ASSERT_EQ(labels().size(), 1);
	EXPECT_TRUE(view->bannerImages().isEmpty());
	// With one banner there is nothing to step to, so the arrows stay off wherever the cursor is.
	view->checkBannerButtonsState();
	EXPECT_FALSE(view->findChild<QPushButton *>("leftButton")->isEnabled());
	EXPECT_FALSE(view->findChild<QPushButton *>("rightButton")->property("isOn").toBool());
}

} // namespace
} // namespace wizard_test

// This needs no fixture or window, as the parser takes plain bytes and a country code.
TEST(WizardBannerList, ALongListIsCutAndWhatIsNoListGivesNoBanners)
{
	// Every banner is a download: a list of thousands must not become thousands.
	QJsonArray many;
	for (int i = 0; i < 1000; ++i)
		many.append(QJsonObject{{"bannerUrl", QString("https://cdn.example/%1.png").arg(i)}});
	const QByteArray list =
		QJsonDocument(QJsonObject{{"launcherBanner", QJsonObject{{"bannerList", QJsonObject{{"KR", many}}}}}})
			.toJson();
	const QList<VTOLaunchBanner> banners = parseLaunchBannerList(list, "KR");
	ASSERT_EQ(banners.size(), k_launch_banner_max);
	// The cut keeps the head of the list in its order, so the last banner kept is number
	// k_launch_banner_max - 1, counted from 0.
	EXPECT_EQ(banners.constLast().imageUrl, QString("https://cdn.example/%1.png").arg(k_launch_banner_max - 1));

	// The inputs are no bytes, an array at the top, a string where the list should be, a number
	// and an empty text as address, and JSON that breaks off. The broken lists stand under "US"
	// while "KR" is asked for, so they are met through the fallback.
	for (const QByteArray &bytes :
	     {QByteArray(), QByteArray("[1,2]"), QByteArray(R"({"launcherBanner":{"bannerList":{"US":"x"}}})"),
	      QByteArray(R"({"launcherBanner":{"bannerList":{"US":[{"bannerUrl":5},{"bannerUrl":""}]}}})"),
	      QByteArray(R"({"launcherBanner":{"bannerList":{"US":[{"bannerUr)")})
		EXPECT_TRUE(parseLaunchBannerList(bytes, "KR").isEmpty()) << bytes.constData();
}
