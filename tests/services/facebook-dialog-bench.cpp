// Hand-run (under xvfb-run): the Facebook live-information dialog's OK on
// the timeline while going live, from the press to the accept, against the
// floor measured in the same run at the same fake Graph API: the requests
// such a start sends (permissions, start, privacy, the user's name), one
// after the other as bare libwebfetch requests, then the picture's
// download. Median of the runs, taken in turns; prints both and the ratio.
// "--shot <file.png>" instead shows the dialog with the shipped texts and
// takes a picture of the whole screen with ImageMagick's import; with
// "--no-pages" too, on the page kind of a user who manages no page, with
// the page drop-down open.

#include "fake-facebook.h"
#include "shipped-texts.hpp"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/facebook/VTOLiveInfoFacebook.h"
#include "VTOPlatformApi/facebook/VTOPlatformFacebook.h"

#include <harness/test-env.h>
#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <libbasekit/basekit.h>
#include <libwebfetch/webfetch.h>
#include <libwidgetkit/VTOStyle.h>

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

using Clock = std::chrono::steady_clock;
using vto::services::FacebookUser;
using vto::services::FakeFacebook;

namespace {

constexpr int k_runs = 9;

double median(std::vector<double> values)
{
	std::sort(values.begin(), values.end());
	return values.empty() ? 0.0 : values[values.size() / 2];
}

double ms_since(Clock::time_point start)
{
	return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool spin_until(const std::function<bool()> &done)
{
	const auto deadline = Clock::now() + std::chrono::seconds(30);
	while (!done() && Clock::now() < deadline)
		QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
	return done();
}

void choose_timeline(VTOPlatformFacebook *platform)
{
	FacebookLivingInfo info = platform->getLivingInfoRef();
	info.firstObjectName = VTOPlatformFacebook::timelineTypeName();
	info.secondObjectId = QString::fromLatin1(FacebookPrivacyEveryone);
	info.secondObjectName =
		platform->getItemName(info.secondObjectId, QString::fromLatin1(FacebookPrivacyItemType));
	info.title = QStringLiteral("Bench run");
	platform->setLivingInfo(info);
}

// The press of OK to the dialog's accept; 0 when it never came.
double time_dialog(VTOPlatformFacebook *platform)
{
	choose_timeline(platform);
	VTOLiveInfoFacebook dialog(platform, nullptr);
	dialog.show();
	auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("okButton"));
	const auto start = Clock::now();
	ok->click();
	if (!spin_until([&] { return !dialog.isVisible(); }) || dialog.result() != QDialog::Accepted)
		return 0;
	return ms_since(start);
}

void send(vto::http::Request request, bool &done, bool &ok)
{
	done = false;
	request.timeout(10000).workInMainThread().result([&](const vto::http::Reply &reply) {
		ok = reply.isSuccess();
		done = true;
	});
	vto::http::request(request);
	spin_until([&] { return done; });
}

// The same four requests and the download, bare, in sequence.
double time_floor(const FakeFacebook &fake)
{
	const QString graph = fake.graphBaseUrl();
	const QString token = fake.user().longToken;
	const auto start = Clock::now();
	bool done = false;
	bool ok = true;
	bool all = true;
	vto::http::Request permissions;
	permissions.url(QUrl(graph + "me/permissions")).urlParams({{"access_token", token}});
	send(permissions, done, ok);
	all = all && ok;
	vto::http::Request create;
	create.method(vto::http::Request::Post)
		.url(QUrl(graph + "me/live_videos"))
		.urlParams({{"access_token", token}})
		.form(QVariantMap{
			{"title", "Bench run"}, {"status", "LIVE_NOW"}, {"privacy", FacebookPrivacyEveryone}});
	send(create, done, ok);
	all = all && ok;
	const QList<vto::services::FacebookLiveVideo> videos = fake.liveVideos();
	const QString videoId = videos.isEmpty() ? QString() : videos.back().videoId;
	vto::http::Request privacy;
	privacy.url(QUrl(graph + videoId)).urlParams({{"access_token", token}, {"fields", "privacy"}});
	send(privacy, done, ok);
	all = all && ok;
	vto::http::Request item;
	item.url(QUrl(graph + "me")).urlParams({{"access_token", token}, {"fields", "name,picture"}});
	send(item, done, ok);
	all = all && ok;
	vto::http::Request picture;
	picture.url(QUrl(fake.pictureUrl(fake.user().id))).forDownload(true);
	send(picture, done, ok);
	all = all && ok;
	return all ? ms_since(start) : 0;
}

// pagePrompt: the page kind with its prompt, the drop-down opened on the page list.
int take_shot(VTOPlatformFacebook *platform, const QString &file, bool pagePrompt)
{
	choose_timeline(platform);
	if (pagePrompt) {
		FacebookLivingInfo info = platform->getLivingInfoRef();
		info.firstObjectName = VTOPlatformFacebook::pageTypeName();
		info.secondObjectName =
			QCoreApplication::translate("VTOLiveInfoFacebook", "facebook.liveinfo.Select.Page");
		info.secondObjectId.clear();
		platform->setLivingInfo(info);
	}
	VTOLiveInfoFacebook dialog(platform, nullptr);
	int code = 1;
	QTimer::singleShot(1500, &dialog, [&] {
		if (pagePrompt) {
			// The drop-down runs its own loop until it closes.
			QTimer::singleShot(1500, &dialog, [&] {
				code = QProcess::execute(QStringLiteral("import"),
							 {QStringLiteral("-window"), QStringLiteral("root"), file});
				for (QWidget *popup = QApplication::activePopupWidget(); popup;
				     popup = QApplication::activePopupWidget())
					popup->close();
			});
			dialog.findChild<QPushButton *>(QStringLiteral("shareSecondObject"))->click();
		} else {
			code = QProcess::execute(QStringLiteral("import"),
						 {QStringLiteral("-window"), QStringLiteral("root"), file});
		}
		dialog.reject();
	});
	dialog.exec();
	return code == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
	QString shot;
	bool pagePrompt = false;
	for (int i = 1; i < argc; ++i) {
		if (std::strcmp(argv[i], "--shot") == 0 && i + 1 < argc)
			shot = QString::fromLocal8Bit(argv[i + 1]);
		else if (std::strcmp(argv[i], "--no-pages") == 0)
			pagePrompt = true;
	}
	QApplication app(argc, argv);
	// The texts a user sees, as they ship.
	static vto::test::ShippedTexts texts;
	app.installTranslator(&texts);
	static QTemporaryDir folder;
	vto_set_config_path([](char *buffer, size_t size, const char *name) {
		return std::snprintf(buffer, size, "%s/%s", folder.path().toUtf8().constData(), name);
	});
	QDir().mkpath(folder.path() + "/VeltoCast");

	FakeFacebook fake;
	if (!fake.start()) {
		std::fprintf(stderr, "the fake Graph API did not start\n");
		return 1;
	}
	FacebookUser user;
	if (!pagePrompt)
		user.pages = {{"77701", "Mina Plays", "EAApage-one-4m8w"}};
	fake.setUser(user);
	const QString settings = folder.path() + "/service-settings.ini";
	fake.writeSettings(settings);
	vto::settings::useFile(settings);

	auto *platform = qobject_cast<VTOPlatformFacebook *>(VTOPlatformApi::instance()->buildPlatform(3));
	if (!platform) {
		std::fprintf(stderr, "no Facebook platform\n");
		return 1;
	}
	platform->initChannelInfo({{"access_token", fake.user().longToken}});
	VTOPlatformApi::instance()->setLiveStatusForTesting(VTOPlatformApi::PrepareLive);

	int code = 0;
	if (!shot.isEmpty()) {
		// The studio's own look, as its application object applies it.
		vto_add_global_css({QStringLiteral("VTOApp")});
		code = take_shot(platform, shot, pagePrompt);
	} else {
		// Warm: the first connection and the first dialog.
		time_floor(fake);
		if (time_dialog(platform) <= 0) {
			std::fprintf(stderr, "the dialog's OK never ended in its accept\n");
			code = 1;
		} else {
			std::vector<double> dialogs;
			std::vector<double> floors;
			for (int run = 0; run < k_runs; ++run) {
				dialogs.push_back(time_dialog(platform));
				floors.push_back(time_floor(fake));
			}
			const double dialog = median(dialogs);
			const double floor = median(floors);
			std::printf("Facebook dialog, timeline OK to accept: %.2f ms (median of %d)\n", dialog, k_runs);
			std::printf("bare requests (permissions, start, privacy, item) and the picture: %.2f ms "
				    "(median of %d)\n",
				    floor, k_runs);
			std::printf("ratio: %.2f\n", floor > 0 ? dialog / floor : 0.0);
		}
	}
	VTOPlatformApi::instance()->setLiveStatusForTesting(VTOPlatformApi::Normal);
	VTOPlatformApi::instance()->onClearChannel();
	vto::settings::useFile({});
	fake.stop();
	return code;
}
