#include "torvushopping-api-fixture.hpp"

#include "journal-records.hpp"
#include "shipped-texts.hpp"

#include <harness/test-env.h>
#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <libbasekit/basekit.h>

#include <QCoreApplication>

#include <cstdio>

using namespace std::chrono_literals;

namespace torvushopping_test {

namespace {

const char *shipped_text(const char *key)
{
	static vto::test::ShippedTexts texts;
	static QMap<QString, QByteArray> kept;
	const QString text = texts.texts.value(QString::fromUtf8(key));
	if (text.isEmpty())
		return key;
	QByteArray &stored = kept[QString::fromUtf8(key)];
	stored = text.toUtf8();
	return stored.constData();
}

QString &config_folder()
{
	static QString folder;
	return folder;
}

// The case's own configuration folder, where the shopping data and its images go.
int config_in_case_folder(char *buffer, size_t size, const char *name)
{
	return std::snprintf(buffer, size, "%s/%s", config_folder().toUtf8().constData(), name);
}

} // namespace

void TorvuShoppingApiTest::SetUp()
{
	vto::test::app();
	config_folder() = vto::test::makeTempDir("config");
	vto_set_config_path(config_in_case_folder);
	vto_set_translate_cb(shipped_text);
	ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
	ASSERT_TRUE(fake.start());
	const QString settingsPath = vto::test::makeTempDir("settings") + "/service-settings.ini";
	// A wrong gateway key shows that the client signs with the studio's own key.
	const QByteArray settings = "[backend]\nbase_url=" + fake.baseUrl().toUtf8() +
				    "\ngateway_key=not-the-key\npc_hmac_key=" + k_key +
				    "\n[torvushopping]\nrouting_key=" + k_routing_key + "\n";
	ASSERT_TRUE(vto::test::writeFile(settingsPath, settings));
	vto::settings::useFile(settingsPath);
	vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
		alerts.push_back(request);
		return 0x00000400; // OK
	});
	platform = makePlatform();
}

void TorvuShoppingApiTest::TearDown()
{
	platform.reset();
	// Answers still queued for this case's objects find them gone.
	drainMainThread();
	vto::alerts::clearHandler();
	vto_set_translate_cb(nullptr);
	vto::settings::useFile({});
	vto_set_config_path(nullptr);
	fake.stop();
}

std::unique_ptr<RecordingPlatform> TorvuShoppingApiTest::makePlatform(const QString &token, const QString &cookie)
{
	QVariantMap channel;
	if (!token.isEmpty())
		channel.insert(QStringLiteral("access_token"), token);
	if (!cookie.isEmpty())
		channel.insert(QStringLiteral("cookie"), cookie);
	return std::make_unique<RecordingPlatform>(channel, &events);
}

VTOTorvuShoppingLIVEAPI::OkCallback TorvuShoppingApiTest::okInto(const std::shared_ptr<FrameOutcome> &outcome)
{
	return [this, outcome](const QJsonDocument &document) {
		++outcome->oks;
		outcome->document = document;
		events.push_back("ok");
	};
}

VTOTorvuShoppingLIVEAPI::FailCallback TorvuShoppingApiTest::failInto(const std::shared_ptr<FrameOutcome> &outcome)
{
	return [this, outcome](VTOAPITorvuShoppingType kind, const QByteArray &body) {
		++outcome->fails;
		outcome->kind = kind;
		outcome->body = body;
		events.push_back("fail");
	};
}

bool TorvuShoppingApiTest::waitFor(const std::function<bool()> &done, std::chrono::milliseconds timeout)
{
	const bool reached = vto::test::waitUntil(done, timeout);
	// A second answer would be queued behind the first.
	drainMainThread();
	return reached;
}

bool TorvuShoppingApiTest::drainMainThread()
{
	bool reached = false;
	vto_async_invoke(QCoreApplication::instance(), [&reached] { reached = true; });
	return vto::test::waitUntil([&reached] { return reached; }, 5s);
}

vto::services::TorvuShoppingSeenRequest TorvuShoppingApiTest::lastRequest() const
{
	const QList<vto::services::TorvuShoppingSeenRequest> seen = fake.requests();
	return seen.isEmpty() ? vto::services::TorvuShoppingSeenRequest() : seen.last();
}

} // namespace torvushopping_test
