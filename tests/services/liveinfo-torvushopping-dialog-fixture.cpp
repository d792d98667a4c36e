/*
 * Runs the shopping dialog against a fake service and lets a test wait until its traffic has
 * settled. SetUp readies the translator, network state, profile, thumbnail and a polling timer;
 * open() then builds the dialog and waits through idle(). idle() joins the fake's request log with
 * the dialog's loading flag, and the other helpers read that log, the dialog's menu entries or the
 * recorded alerts. The translator, network state and clock outlive a single test, so TearDown puts
 * them back.
 */
#include "liveinfo-torvushopping-dialog-fixture.hpp"

#include "VTOPlatformApi/VTOAPICommon.h"
#include "VTOPlatformApi/torvu-shopping-live/VTOShoppingHostChannel.h"

#include <harness/test-env.h>
#include <libbasekit/network-state.h>

#include <util/config-file.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QPushButton>
#include <QTimeZone>

using namespace std::chrono_literals;

namespace shopping_test {

ProfileMainWindow::ProfileMainWindow()
{
	profile.OpenString("");
	config_set_uint(profile, "Video", "OutputCX", 720);
	config_set_uint(profile, "Video", "OutputCY", 1280);
	config_set_string(profile, "Video", "FPSType", "0");
	config_set_string(profile, "Video", "FPSCommon", "30");
}

void ShoppingDialogTest::SetUp()
{
	ShoppingTest::SetUp();
	// A fatal assertion in the base SetUp returns from that function alone, so the failure has to
	// be checked here before platform is used.
	if (HasFatalFailure())
		return;
	ASSERT_FALSE(texts.isEmpty());
	QCoreApplication::installTranslator(&texts);
	vto::NetworkState::instance()->reportAvailability(true);
	platform->userInfo().nickname = QStringLiteral("Mina Shop");
	mainWindow = std::make_unique<ProfileMainWindow>();
	thumbnail = vto::test::makeTempDir("thumbnail") + "/cover.png";
	ASSERT_TRUE(vto::test::writeFile(thumbnail, vto::services::shopping_png()));
	// It runs a modal loop of its own while the dialog waits for it.
	QObject::connect(&hostChannelAnswerer, &QTimer::timeout, &hostChannelAnswerer, [this] {
		// The timer keeps firing inside the question's nested loop, so the click that ends that
		// loop can come from here.
		for (QWidget *widget : QApplication::topLevelWidgets()) {
			auto *question = qobject_cast<VTOShoppingHostChannel *>(widget);
			if (!question || !question->isVisible())
				continue;
			++hostChannelAsked;
			(hostChannelAgrees ? question->agreeButton() : question->declineButton())->click();
		}
	});
	hostChannelAnswerer.start(20);
}

void ShoppingDialogTest::TearDown()
{
	// Stopped first, so no tick looks for questions while the dialog is being destroyed.
	hostChannelAnswerer.stop();
	dialog.reset();
	mainWindow.reset();
	VTOAPICommon::setClockForTesting({});
	vto::NetworkState::instance()->reportAvailability(true);
	QCoreApplication::removeTranslator(&texts);
	ShoppingTest::TearDown();
}

Dialog *ShoppingDialogTest::open(int liveStatus)
{
	// Set before the dialog is built, so its constructor already runs under this status.
	api->setLiveStatusForTesting(liveStatus);
	// The new dialog is constructed before the assignment destroys a previous one, so on a second
	// open() both exist for a moment.
	dialog = std::make_unique<Dialog>(platform, QVariantMap(), nullptr);
	// An ASSERT needs a void function; with EXPECT the dialog is still returned after a timeout.
	EXPECT_TRUE(idle());
	return dialog.get();
}

Prepared ShoppingDialogTest::readyNewBroadcast() const
{
	Prepared prepared;
	prepared.title = QStringLiteral("Spring live");
	prepared.description = QStringLiteral("Fresh goods");
	prepared.thumbnailPath = thumbnail;
	prepared.standByImage = QStringLiteral("https://img.example/stand-by.png");
	prepared.shoppingProducts = {product(QStringLiteral("prod-11"))};
	return prepared;
}

VTOPlatformTorvuShoppingLIVE::ProductInfo ShoppingDialogTest::product(const QString &key, int type)
{
	VTOPlatformTorvuShoppingLIVE::ProductInfo info;
	info.key = key;
	// Skips the five characters of "prod-", so "prod-11" gives product number 11.
	info.productNo = key.mid(5).toLongLong();
	info.productName = QStringLiteral("Product ") + key;
	info.setProductType(type);
	return info;
}

// The start is written without an offset: secs 0 becomes "1970-01-01T09:00:00".
QJsonObject ShoppingDialogTest::scheduleAt(const QString &id, qint64 secs, const QString &releaseLevel, bool withImage)
{
	const QString image = withImage ? fake.addImage(id + ".png", vto::services::shopping_png()) : QString();
	QJsonObject object = schedule(id, QStringLiteral("Schedule ") + id, image, releaseLevel);
	// The service's start dates are wall-clock times of UTC+9.
	object.insert("expectedStartDate",
		      QDateTime::fromSecsSinceEpoch(secs, QTimeZone(9 * 3600)).toString("yyyy-MM-ddTHH:mm:ss"));
	object.insert("description", QStringLiteral("About ") + id);
	object.insert("searchable", true);
	object.insert("sendNotification", true);
	return object;
}

qint64 ShoppingDialogTest::nowSecs()
{
	return QDateTime::currentSecsSinceEpoch();
}

QStringList ShoppingDialogTest::journal() const
{
	QStringList lines;
	for (const auto &request : fake.seen()) {
		// Pictures are fetched, not sent.
		if (request.path.startsWith(QLatin1String("/img/")))
			continue;
		lines << request.method + QLatin1Char(' ') + request.path;
	}
	return lines;
}

// Each round notes the request count, gives a follow-up 150 ms to appear, waits for loading to end
// and compares the count again.
bool ShoppingDialogTest::idle()
{
	// Two quiet rounds: a reply may start the next request.
	for (int round = 0; round < 3; ++round) {
		const qsizetype before = fake.seen().size();
		if (!drainMainThread())
			return false;
		// The result is ignored because running into the timeout is the quiet case.
		vto::test::waitUntil([this, before] { return fake.seen().size() != before; }, 150ms);
		if (!vto::test::waitUntil([this] { return !dialog || !dialog->isLoading(); }, 10s))
			return false;
		if (!drainMainThread())
			return false;
		if (fake.seen().size() == before)
			return true;
	}
	// Reached when all three rounds saw a new request; the result is then that of one last drain.
	return drainMainThread();
}

// Alerts without the customErrName property are left out, so plain tips add no code here.
QList<int> ShoppingDialogTest::serviceCodes() const
{
	QList<int> codes;
	for (const auto &request : shownAlerts)
		if (request.properties.contains(QStringLiteral("customErrName")))
			codes << request.properties.value(QStringLiteral("errorCode")).toInt();
	return codes;
}

QStringList ShoppingDialogTest::alertMessages() const
{
	QStringList messages;
	for (const auto &request : shownAlerts)
		messages << request.message;
	return messages;
}

// The id has to be in the menu's list. The selected schedule is left out of it, so picking that
// one again waits ten seconds and returns false.
bool ShoppingDialogTest::pickSchedule(const QString &id)
{
	emit form()->scheCombox->pressed();
	if (!vto::test::waitUntil(
		    [this, id] {
			    for (const VTOScheComboxItemData &item : dialog->scheduleItems())
				    if (item.id == id && item.type == ScheduleItem)
					    return true;
			    return false;
		    },
		    10s))
		return false;
	// A click closes the menu before it is reported.
	form()->scheCombox->menu()->hide();
	emit form()->scheCombox->menuItemClicked(id);
	return idle();
}

} // namespace shopping_test
