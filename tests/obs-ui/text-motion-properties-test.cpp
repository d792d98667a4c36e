// A text-motion source's properties window on the engine: the loading
// overlay while the catalogue is not ready, the end of a download pass, and
// what the page says when no template list came.

#include "properties-fixture.hpp"

#include "../plugins/plugin-modules.h"

#include "main/VTOBasicProperties.h"
#include "shipped-texts.hpp"
#include "virtual-template/CategoryTextTemplate.h"
#include "virtual-template/TextMotionRemoteDataHandler.h"
#include "virtual-template/TextMotionTemplateDataHelper.h"
#include "window-basic-main.hpp"

#include <harness/http-server.h>
#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <libassetkit/assetkit.h>
#include <libbasekit/basekit.h>

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <util/config-file.h>

using namespace std::chrono_literals;

namespace obsui_test {
namespace {

// The case's own user folder, where downloaded templates go.
int config_in_home(char *buffer, size_t size, const char *name)
{
	// Returns what snprintf does: the full length without the terminator, even when the buffer is
	// too small. For "/tmp/h/.config/x" that is 16, also with a buffer of 8 bytes, which then
	// holds 7 characters and the terminator. The base path has its own variable so that
	// constData() stays valid during the call.
	const QByteArray base = (vto::test::tempHome() + QStringLiteral("/.config/")).toUtf8();
	return std::snprintf(buffer, size, "%s%s", base.constData(), name);
}

// The shipped English texts, as the studio's translation hands them out.
std::map<std::string, std::string> &shipped_texts()
{
	// The translation callback is a plain function and can't carry the fixture with it, so the
	// texts live in a static map that SetUp fills.
	static std::map<std::string, std::string> texts;
	return texts;
}

const char *shipped_text(const char *key)
{
	// An unknown key comes back as its own text and never as null, so a missing text is visible on
	// the page. A text that is found points into the static map and outlives the call.
	const auto found = shipped_texts().find(key);
	return found == shipped_texts().end() ? key : found->second.c_str();
}

class TextMotionWindow : public OBSBasic {
public:
	// Gives the fixture a public way to the step that ends the window's startup.
	void endStartup() { EndStartupDeferral(); }
};

// The config, the alert handler, the path and translation callbacks and the window probe are
// shared by the whole process. TearDown takes them out again so that a later case doesn't call
// into a fixture that is gone.
class TextMotionPropertiesTest : public PropertiesTest {
protected:
	bool withVideo() const override { return true; }

	void SetUp() override
	{
		PropertiesTest::SetUp();
		if (HasFatalFailure())
			return;
		ASSERT_NE(vto::test::loadStudioModule("velto-text-template-source"), nullptr);
		configPath = (vto::test::makeTempDir("config") + "/global.ini").toStdString();
		// CONFIG_OPEN_ALWAYS also succeeds when the file doesn't exist yet, as in this new folder.
		ASSERT_EQ(config_open(&config, configPath.c_str(), CONFIG_OPEN_ALWAYS), CONFIG_SUCCESS);
		OBSBasicProperties::SetGlobalConfigForTests(config);
		vto::alerts::setHandler(
			[](const vto::alerts::AlertRequest &) { return int(QDialogButtonBox::Discard); });
		// The raw pointer keeps the derived type for endStartup(); "main" owns the window and
		// knows it only as an OBSBasic.
		auto *window = new TextMotionWindow;
		main.reset(window);
		window->InitOBSCallbacks();
		window->endStartup();
		vto_set_config_path(config_in_home);
		vto_set_config_path_builder(config_in_home);
		// As the studio's start registers it; its window is this one.
		CategoryTextTemplate::registerOnce();
		TextMotionRemoteDataHandler::setPropertiesWindowProbe([this] { return main->PropertiesWindow(); });
		for (auto it = shipped.texts.cbegin(); it != shipped.texts.cend(); ++it)
			shipped_texts()[it.key().toStdString()] = it.value().toStdString();
		vto_set_translate_cb(shipped_text);
	}
	void TearDown() override
	{
		// Null when SetUp stopped before the window was made. Otherwise the scenes are cleared
		// while the window still exists.
		if (main) {
			main->ClearSceneData();
			main.reset();
		}
		TextMotionRemoteDataHandler::setPropertiesWindowProbe({});
		vto_set_translate_cb(nullptr);
		vto_set_config_path(nullptr);
		vto_set_config_path_builder(nullptr);
		vto::settings::useFile({});
		vto::alerts::clearHandler();
		// The window code lets go of the config before it is closed, so no pointer to a closed
		// config stays behind.
		OBSBasicProperties::SetGlobalConfigForTests(nullptr);
		if (config)
			config_close(config);
		PropertiesTest::TearDown();
	}

	// The studio's settings name this list address (none when empty).
	void useListAddress(const QString &url)
	{
		// An empty address still writes the key, with nothing after the equals sign. The address
		// has to be set before the properties window is created for that window to start with it.
		const QString path = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(vto::test::writeFile(path, QStringLiteral("[resources]\nlist_url=%1\n").arg(url).toUtf8()));
		vto::settings::useFile(path);
	}

	std::unique_ptr<OBSBasic> main;
	config_t *config = nullptr;
	std::string configPath;
	vto::test::ShippedTexts shipped;
};

TEST_F(TextMotionPropertiesTest, TheOverlayShowsUntilTheCatalogueIsLoaded)
{
	// A host that takes the request and does not answer until the case ends.
	QTcpServer silent;
	ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
	// Keeping the accepted sockets open leaves the request pending instead of failed. Declared
	// after the server, the list is destroyed before it, so each socket is deleted once, by its
	// owner here, and not again as a child of the server.
	std::vector<std::unique_ptr<QTcpSocket>> held;
	bool ending = false;
	QObject::connect(&silent, &QTcpServer::newConnection, [&] {
		held.emplace_back(silent.nextPendingConnection());
		// Once the case is ending, a repeated request is cut off as soon as it connects and can't
		// hang like the first.
		if (ending)
			held.back()->abort();
	});
	useListAddress(QStringLiteral("http://127.0.0.1:%1/list").arg(silent.serverPort()));
	OBSSourceAutoRelease source = makeSource("velto_text_motion_source", "motion");
	ASSERT_NE(source, nullptr);
	main->CreatePropertiesWindow(source, 0);
	auto *dialog = qobject_cast<VTOBasicProperties *>(main->PropertiesWindow());
	ASSERT_NE(dialog, nullptr);
	// No catalogue in this process: the window waits behind its overlay,
	// over the whole content, its spinner stepping through its frames.
	auto overlay = [&] { return dialog->findChild<QWidget *>("loadingBG"); };
	// The overlay is looked up anew at each use, because it is deleted later and a kept pointer
	// would then dangle.
	ASSERT_TRUE(vto::test::waitUntil([&] { return overlay() != nullptr; }, 5s));
	EXPECT_TRUE(overlay()->isVisible());
	EXPECT_EQ(overlay()->parentWidget(), dialog->content());
	EXPECT_EQ(overlay()->geometry(), dialog->content()->rect());
	auto *spinner = overlay()->findChild<QPushButton *>("loadingBtn");
	ASSERT_NE(spinner, nullptr);
	EXPECT_TRUE(spinner->isVisible());
	// The set keeps distinct values only: readings of 1, 1, 2, 3 give three frames, while a
	// spinner that stands still never gets past one.
	QSet<int> frames;
	EXPECT_TRUE(vto::test::waitUntil(
		[&] {
			frames.insert(spinner->property("status").toInt());
			return frames.size() >= 3;
		},
		5s))
		<< "the spinner stands still";
	auto *tips = overlay()->findChild<QLabel *>("loadingTipsLabel");
	ASSERT_NE(tips, nullptr);
	EXPECT_EQ(tips->text(), QString()) << "the camera's list text is the camera's only";

	// The signal is sent by hand while the host is still silent, so the overlay has to go because
	// of the signal and not because a list came.
	emit TextMotionRemoteDataHandler::instance()->loadedTextmotionRes(true, false);
	EXPECT_TRUE(vto::test::waitUntil([&] { return overlay() == nullptr; }, 5s)) << "quit removes it";
	QMetaObject::invokeMethod(dialog, "reject");
	drain();
	// The request ends with the case (a repeat of it too).
	ending = true;
	for (const std::unique_ptr<QTcpSocket> &socket : held)
		socket->abort();
	// The resource manager is shared by the process, so the case waits until the aborted request
	// has left the Downloading state and can't run on into the next one.
	EXPECT_TRUE(vto::test::waitUntil(
		[] {
			return vto::rsm::getResourceManager()->getJsonState(CategoryTextTemplate::id()) !=
			       vto::rsm::Downloading;
		},
		10s));
}

// No template list came: the page says why and what to do, and waits for
// nothing. Retry asks again, and a list that then comes shows its templates.
TEST_F(TextMotionPropertiesTest, WithoutATemplateListThePageSaysWhyAndRetryAsksAgain)
{
	vto::test::LocalHttpServer host;
	ASSERT_GT(host.start(), 0);
	QByteArray list;
	// The handler reads "list" by reference at each request: 404 while it is empty, JSON once it
	// is filled. The same address can thus fail when the window opens and succeed after Retry.
	host.route("/list", [&](const QHttpServerRequest &) {
		return list.isEmpty() ? QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound)
				      : QHttpServerResponse("application/json", list);
	});
	host.route("/t.gif", [](const QHttpServerRequest &) { return QHttpServerResponse("image/gif", "GIF89a"); });
	const QString address = host.baseUrl().mid(QStringLiteral("http://").size());
	const struct {
		const char *name;
		QString listUrl;
		QString text;
		bool retry;
	} cases[] = {
		{"no resource host", QString(), shipped.texts.value("textmotion.templates.no.host"), false},
		{"a host that sends no list", host.baseUrl() + "/list",
		 shipped.texts.value("textmotion.templates.list.failed").arg(address), true},
	};
	OBSSourceAutoRelease source = makeSource("velto_text_motion_source", "motion");
	ASSERT_NE(source, nullptr);
	// The case without a host has to run first, because the other one ends with templates loaded.
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// A key missing from the shipped texts gives an empty string, which an empty label would
		// match.
		ASSERT_FALSE(c.text.isEmpty());
		useListAddress(c.listUrl);
		main->CreatePropertiesWindow(source, 0);
		auto *dialog = qobject_cast<VTOBasicProperties *>(main->PropertiesWindow());
		ASSERT_NE(dialog, nullptr);
		QLabel *why = nullptr;
		// The label, its text and the missing overlay are waited for together, since the page may
		// be built in steps. "why" keeps the last label found for the failure message.
		ASSERT_TRUE(vto::test::waitUntil(
			[&] {
				why = dialog->findChild<QLabel *>("TMTemplatesUnavailableText");
				return why && why->text() == c.text && !dialog->findChild<QWidget *>("loadingBG");
			},
			10s))
			<< (why ? why->text().toStdString() : "no text");
		auto *retry = dialog->findChild<QPushButton *>("TMTemplatesRetry");
		// Retry is offered only where there is an address to ask again.
		EXPECT_EQ(retry != nullptr, c.retry);
		if (!retry) {
			QMetaObject::invokeMethod(dialog, "reject");
			drain();
			continue;
		}
		const QJsonObject media{
			{"thumbnail", QJsonObject{{"en", QJsonObject{{"url", host.baseUrl() + "/t.gif"}}}}}};
		const QJsonObject item{{"itemId", "TEXTMOTION_5"},
				       {"title", "AflowingTitle"},
				       {"properties", QJsonObject{{"mediaProperties", media}}}};
		// The smallest useful list: one TITLE group with one item and its thumbnail. It has to be
		// in place before the click, as the request may follow at once.
		list = QJsonDocument(QJsonObject{{"groups", QJsonArray{QJsonObject{{"groupId", "TITLE"},
										   {"items", QJsonArray{item}}}}}})
			       .toJson(QJsonDocument::Compact);
		retry->click();
		EXPECT_TRUE(vto::test::waitUntil(
			[&] {
				return dialog->findChild<QFrame *>("TMTabTemplistFrame") &&
				       !dialog->findChild<QFrame *>("TMTemplatesUnavailable");
			},
			10s))
			<< "the templates are shown";
		QMetaObject::invokeMethod(dialog, "reject");
		drain();
	}
	// The next cases find no templates again, and the tiles no window took go.
	list = R"({"groups":[]})";
	// A list without groups is still a successful answer, unlike the empty body that gives a 404,
	// so it replaces the stored groups with none.
	vto::rsm::getResourceManager()->download(CategoryTextTemplate::id());
	EXPECT_TRUE(vto::test::waitUntil(
		[] { return vto::rsm::getResourceManager()->getGroups(CategoryTextTemplate::id()).isEmpty(); }, 10s));
	drain();
	TextMotionTemplateDataHelper &helper = TextMotionTemplateDataHelper::instance();
	// The list above had only a TITLE group, so this is the one button group to clear.
	for (const QString &name : {QStringLiteral("title")})
		if (QButtonGroup *group = helper.getButtonGroup(name))
			qDeleteAll(group->buttons());
	// Carries out pending deleteLater() calls now, for all objects, instead of leaving them to a
	// later case.
	QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
} // namespace obsui_test
