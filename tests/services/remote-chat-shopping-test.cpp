// The remote chat during a shopping live, with a page joined to the relay of
// the opened remote chat: the live's status it gets carries the live's
// platform and sequence, and its "veltoChatMessageSend" reaches the live's
// service as a notice with the text, its platform and the living's id,
// nothing else; a refused text posts nothing.
#include "torvushopping-platform-fixture.hpp"

#include "journal-records.hpp"
#include "lab-fixture.hpp"
#include "laboratory/RemoteChat/VTORemoteChatPageServer.h"
#include "laboratory/RemoteChat/VTORemoteChatView.h"
#include "laboratory/RemoteChat/VTORemoteChatWebSocketServer.h"
#include "laboratory/VTOLaboratoryManage.h"
#include "laboratory/VTORemoteChatManage.h"

#include "VTOPlatformApi/velto/VTOPlatformVelto.h"

#include <harness/http-server.h>
#include <harness/test-env.h>
#include <host-api/cancel.h>
#include <host-api/settings.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QWebSocket>

#include <memory>

using namespace std::chrono_literals;

namespace shopping_test {
namespace {

class RemoteChatShoppingTest : public ShoppingTest {
protected:
	void SetUp() override
	{
		ShoppingTest::SetUp();
		if (HasFatalFailure())
			return;
		ASSERT_GT(labHost.start(), 0);
		const QByteArray package = lab_test::makeZip({{"remoteChat/guidePage.html", "<html>guide</html>"},
							      {"remoteChat/index.html", "<html>chat</html>"}});
		labHost.route("/pkg/remoteChat.zip", [package](const QHttpServerRequest &) {
			return QHttpServerResponse("application/zip", package);
		});
		ASSERT_TRUE(vto::test::writeFile(settingsPath, fake.settingsText() + "[laboratory]\nhost=127.0.0.1:" +
								       QByteArray::number(labHost.port()) + "\n"));
		vto::settings::useFile(settingsPath);
		lab()->resetForTesting();
		const QJsonObject remoteChat{
			{"id", 1096},
			{"type", "ZIPType"},
			{"version", "1.0.0"},
			{"needInstall", true},
			{"title", QJsonObject{{"en", "Remote Message"}}},
			{"settings", QJsonObject{{"downloadUrl", labHost.baseUrl() + "/pkg/remoteChat.zip"}}}};
		ASSERT_TRUE(vto::test::writeFile(lab()->getLabUserFilePath("Laboratory.json"),
						 QJsonDocument(QJsonArray{remoteChat}).toJson()));
		lab()->initLaboratoryData();
		lab()->initDownloadData();
		auto installed = std::make_shared<std::optional<bool>>();
		VTOCancel cancel;
		QObject receiver;
		lab()->downloadLabZipFile(cancel, &receiver, "1096",
					  [installed](bool ok, DownloadZipErrorType) { *installed = ok; });
		ASSERT_TRUE(vto::test::waitUntil([installed] { return installed->has_value(); }, 20s));
		lab()->waitForUnzipTasks();
		QCoreApplication::processEvents();
		ASSERT_TRUE(**installed);

		VTORemoteChatView::setPageFactory([](const QString &, QWidget *parent) { return new QWidget(parent); });
		chat()->setAddressesForTesting({QHostAddress("127.0.0.2")});
	}
	void TearDown() override
	{
		page.reset();
		chat()->closeRemoteChat();
		QCoreApplication::processEvents();
		chat()->setAddressesForTesting({});
		VTORemoteChatView::setPageFactory({});
		lab()->waitForUnzipTasks();
		lab()->resetForTesting();
		labHost.stop();
		ShoppingTest::TearDown();
	}
	static VTOLaboratoryManage *lab() { return VTOLaboratoryManage::instance(); }
	static VTORemoteChatManage *chat() { return VTORemoteChatManage::instance(); }

	// A page of the opened remote chat, joined to its relay as the
	// package's pages join: the page server's cookie and origin.
	bool joinPage()
	{
		VTORemoteChatPageServer *pages = chat()->pageServer();
		VTORemoteChatWebSocketServer *relay = chat()->relay();
		if (!pages || !relay)
			return false;
		page = std::make_unique<QWebSocket>();
		QObject::connect(page.get(), &QWebSocket::textMessageReceived, [this](const QString &text) {
			received.append(QJsonDocument::fromJson(text.toUtf8()).object());
		});
		QNetworkRequest request(QUrl(QStringLiteral("ws://%1:%2/").arg(relay->ip()).arg(relay->port())));
		request.setRawHeader("Cookie", "veltoRemoteChatToken=" + pages->token().toUtf8());
		request.setRawHeader(
			"Origin",
			QStringLiteral("http://%1:%2").arg(pages->address().toString()).arg(pages->port()).toUtf8());
		page->open(request);
		return vto::test::waitUntil(
			[this] {
				return page->state() == QAbstractSocket::ConnectedState &&
				       chat()->relay()->clientCount() == 1;
			},
			5s);
	}
	void send(const QJsonObject &data)
	{
		page->sendTextMessage(QString::fromUtf8(
			QJsonDocument(QJsonObject{{"type", "veltoChatMessageSend"}, {"data", data}}).toJson()));
	}

	vto::test::LocalHttpServer labHost;
	std::unique_ptr<QWebSocket> page;
	QList<QJsonObject> received;
};

TEST_F(RemoteChatShoppingTest, APagesTextBecomesTheLivesNoticeWithOnlyItsWhitelistedFields)
{
	VTOTorvuShoppingLIVEAPI::TorvuShoppingLivingInfo living;
	living.id = "7301";
	platform->setLivingInfo(living);
	chat()->openRemoteChat();
	ASSERT_NE(chat()->view(), nullptr);
	ASSERT_TRUE(joinPage());

	// Too long: refused here, so the service hears only the next one.
	send(QJsonObject{{"message", QString(501, 'x')}, {"platform", "TORVU_SHOPPING_LIVE"}});
	send(QJsonObject{{"message", "Free shipping today"},
			 {"platform", "TORVU_SHOPPING_LIVE"},
			 {"broadcastId", "9999"},
			 {"isAdmin", true},
			 {"userName", "someone else"}});
	ASSERT_TRUE(
		vto::test::waitUntil([this] { return !fake.seenOf("POST", "/v1/broadcasts/notice").isEmpty(); }, 10s));
	const auto notices = fake.seenOf("POST", "/v1/broadcasts/notice");
	ASSERT_EQ(notices.size(), 1);
	EXPECT_EQ(notices[0].json, (QJsonObject{{"message", "Free shipping today"},
						{"platform", "TORVU_SHOPPING_LIVE"},
						{"broadcastId", "7301"}}));
}

TEST_F(RemoteChatShoppingTest, AJoiningPageGetsTheLivesPlatformAndSequenceWithTheStatus)
{
	VTOTorvuShoppingLIVEAPI::TorvuShoppingLivingInfo living;
	living.id = "7302";
	platform->setLivingInfo(living);
	platform->onLiveStarted();
	VTOPlatformVelto::instance()->setLiveSeq(false, 4242);
	chat()->openRemoteChat();
	ASSERT_TRUE(joinPage());
	ASSERT_TRUE(vto::test::waitUntil([this] { return received.size() >= 2; }, 5s));
	VTOPlatformVelto::instance()->setLiveSeq(false, 0);

	EXPECT_EQ(received[0].value("type").toString(), "storageData");
	ASSERT_EQ(received[1].value("type").toString(), "liveStatus");
	const QJsonObject data = received[1].value("data").toObject();
	EXPECT_FALSE(data.value("isLiving").toBool()) << "the store is not live";
	EXPECT_FALSE(data.value("hasRtmp").toBool(true));
	EXPECT_EQ(data.value("videoSeq").toInt(), 4242);
	EXPECT_EQ(data.value("videoSeqs").toArray(), QJsonArray{4242});
	const QJsonArray platforms = data.value("platforms").toArray();
	ASSERT_EQ(platforms.size(), 1);
	const QJsonObject shop = platforms[0].toObject();
	EXPECT_EQ(shop.value("name").toString(), "torvushopping");
	EXPECT_EQ(shop.value("broadcastId").toString(), "7302");
	EXPECT_EQ(shop.value("videoSeq").toInt(), 4242);
}

} // namespace
} // namespace shopping_test
