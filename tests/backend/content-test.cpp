// The studio's own content as the local back end serves it: lists by
// category, their files and the product's pages from one folder, unsigned,
// with the back end's address in place, and nothing outside the folder.

#include "velto-backend/backend.h"
#include "velto-backend/request-reading.h"

#include "backend-process.h"

#include <libwebfetch/webfetch.h>

#include <harness/test-env.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;
using vto::backend::Backend;
using vto::backend::test::BackendProcess;

namespace {

struct Fetched {
	int status = -1;
	QByteArray body;
	QByteArray contentType;
};

std::optional<Fetched> fetch(const QString &url)
{
	auto outcome = std::make_shared<std::optional<Fetched>>();
	vto::http::Request request;
	request.url(QUrl(url, QUrl::StrictMode))
		.workInMainThread()
		.timeout(5000)
		.result([outcome](const vto::http::Reply &reply) {
			*outcome = Fetched{reply.statusCode(), reply.data(), reply.rawHeader("Content-Type")};
		});
	vto::http::request(request);
	vto::test::waitUntil([&] { return outcome->has_value(); }, 10s);
	return *outcome;
}

class ContentTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		root = vto::test::makeTempDir("content");
		ASSERT_TRUE(vto::test::writeFile(root + "/lists/stickers.json",
						 R"({"groups":[{"groupId":"Hearts","items":[{"itemId":"S_1",)"
						 R"("resourceUrl":"{{base}}/content/stickers/S_1.zip"}]}]})"));
		ASSERT_TRUE(vto::test::writeFile(root + "/files/stickers/S_1.zip", zipBytes));
		ASSERT_TRUE(vto::test::writeFile(root + "/files/stickers/page.html", "<a href=\"{{base}}/x\">x</a>"));
		ASSERT_TRUE(vto::test::writeFile(root + "/files/.hidden.png", "hidden"));
		ASSERT_TRUE(vto::test::writeFile(root + "/site/index.html", "<p>home</p>"));
		ASSERT_TRUE(vto::test::writeFile(root + "/site/blog/en/index.html", "<p>blog</p>"));
		ASSERT_TRUE(vto::test::writeFile(root + "/settings/20-pages.ini",
						 "[pages]\nproduct_site_url={{base}}/site"));
		ASSERT_TRUE(vto::test::writeFile(root + "/settings/10-resources.ini",
						 "[resources]\nlist_url={{base}}/resources/list\n"));
		outside = vto::test::makeTempDir("outside");
		ASSERT_TRUE(vto::test::writeFile(outside + "/secret.json", "{\"secret\":1}"));
		ASSERT_TRUE(QFile::link(outside + "/secret.json", root + "/files/linked.json"));
		backend.setContentRoot(root);
		ASSERT_GT(backend.start(), 0);
	}

	QString root;
	QString outside;
	const QByteArray zipBytes = QByteArray("PK\x03\x04 a zip", 12);
	Backend backend;
};

TEST_F(ContentTest, ListsFilesAndPagesAreAnsweredUnsignedWithTheBackEndsAddressInPlace)
{
	const QString base = backend.baseUrl();
	struct Case {
		const char *path;
		int status;             // 0: refused, whatever the status
		QByteArray body;        // empty: not compared
		QByteArray contentType; // empty: not compared
	};
	const Case cases[] = {
		{"/resources/list?category=stickers", 200,
		 (R"({"groups":[{"groupId":"Hearts","items":[{"itemId":"S_1","resourceUrl":")" + base +
		  R"(/content/stickers/S_1.zip"}]}]})")
			 .toUtf8(),
		 "application/json"},
		{"/content/stickers/S_1.zip", 200, zipBytes, "application/zip"},
		{"/content/stickers/page.html", 200, ("<a href=\"" + base + "/x\">x</a>").toUtf8(),
		 "text/html; charset=utf-8"},
		{"/site/", 200, "<p>home</p>", {}},
		{"/site/blog/en", 200, "<p>blog</p>", {}},
		{"/site/blog/en/", 200, "<p>blog</p>", {}},
		// Unknown and unreadable names, and anything outside the folder.
		{"/resources/list?category=music", 404, {}, {}},
		{"/resources/list?category=..%2Fsettings%2F20-pages", 404, {}, {}},
		{"/resources/list", 404, {}, {}},
		{"/content/stickers/none.zip", 404, {}, {}},
		{"/content/.hidden.png", 404, {}, {}},
		{"/content/linked.json", 404, {}, {}},
		// A client resolves the dots before it sends: what arrives lies outside.
		{"/content/stickers/%2E%2E/%2E%2E/settings/20-pages.ini", 0, {}, {}},
		{"/content/stickers", 404, {}, {}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.path);
		const std::optional<Fetched> got = fetch(base + QString::fromLatin1(c.path));
		ASSERT_TRUE(got.has_value());
		if (c.status)
			EXPECT_EQ(got->status, c.status);
		else
			EXPECT_NE(got->status, 200);
		if (!c.body.isEmpty()) {
			EXPECT_EQ(got->body, c.body);
		}
		if (!c.contentType.isEmpty()) {
			EXPECT_EQ(got->contentType, c.contentType);
		}
	}
}

// What a client sends as it stands, dots and all, never leaves the folder.
TEST_F(ContentTest, DotsAsSentDoNotLeaveTheFolder)
{
	for (const QByteArray url :
	     {QByteArray("/content/stickers/../../settings/20-pages.ini"),
	      QByteArray("/content/stickers/%2e%2e/S_1.zip"), QByteArray("/site/../lists/stickers.json"),
	      QByteArray("/content//stickers/S_1.zip")}) {
		const vto::backend::ScriptedReply reply = backend.reply(vto::backend::readRequest("GET", url, {}, {}));
		EXPECT_NE(reply.status, 200) << url.constData();
	}
	EXPECT_EQ(backend.reply(vto::backend::readRequest("GET", "/content/stickers/S_1.zip", {}, {})).body, zipBytes);
}

TEST_F(ContentTest, TheServiceSettingsNameTheContentAfterTheBackEndsOwnLines)
{
	const QString path = vto::test::makeTempDir("settings") + "/service-settings.ini";
	ASSERT_TRUE(backend.writeServiceSettings(path));
	QSettings settings(path, QSettings::IniFormat);
	EXPECT_EQ(settings.value("backend/base_url").toString(), backend.baseUrl());
	EXPECT_EQ(settings.value("resources/list_url").toString(), backend.baseUrl() + "/resources/list");
	EXPECT_EQ(settings.value("pages/product_site_url").toString(), backend.baseUrl() + "/site");

	// Without a folder there is no content and no such line.
	Backend bare;
	ASSERT_GT(bare.start(), 0);
	const QString barePath = vto::test::makeTempDir("bare") + "/service-settings.ini";
	ASSERT_TRUE(bare.writeServiceSettings(barePath));
	EXPECT_FALSE(QSettings(barePath, QSettings::IniFormat).contains("resources/list_url"));
	const std::optional<Fetched> none = fetch(bare.baseUrl() + "/site/");
	ASSERT_TRUE(none.has_value());
	EXPECT_NE(none->status, 200);
}

// A setting of the service settings file the program wrote.
static QString setting_of(const QString &file, const char *key)
{
	return QSettings(file, QSettings::IniFormat).value(QLatin1String(key)).toString();
}

// The program serves the content the build installed beside it.
TEST(BackendContentProgram, TheInstalledPagesAreServedAndNamedInTheSettings)
{
	vto::test::app();
	const QString settings = vto::test::makeTempDir("program") + "/service-settings.ini";
	BackendProcess backend;
	ASSERT_TRUE(backend.start({"--settings", settings})) << backend.stop().toStdString();
	const QString site = setting_of(settings, "pages/product_site_url");
	const std::optional<Fetched> help = fetch(site + "/en_us/faq/faq.html?app=pcapp");
	EXPECT_EQ(site, backend.base() + "/site");
	ASSERT_TRUE(help.has_value());
	EXPECT_EQ(help->status, 200);
	EXPECT_TRUE(help->body.contains("Where do my recordings go?"));
}

// The blog and Discord links the studio opens from its settings are pages of
// this back end, so that offline they do not end in the browser's network
// error. Discord is not served here: its page says so and names the invitation.
TEST(BackendContentProgram, TheBlogAndDiscordLinksArePagesOfThisBackEnd)
{
	vto::test::app();
	const QString settings = vto::test::makeTempDir("program") + "/service-settings.ini";
	BackendProcess backend;
	ASSERT_TRUE(backend.start({"--settings", settings})) << backend.stop().toStdString();
	struct Case {
		const char *key;
		QByteArrayList texts;
	};
	const Case cases[] = {
		{"pages/blog_en_url", {"VeltoCast blog"}},
		{"pages/blog_kr_url", {"VeltoCast 블로그"}},
		{"policy/discord_url", {"https://discord.gg/veltocast", "Discord is not served here"}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.key);
		const QString url = setting_of(settings, c.key);
		ASSERT_TRUE(url.startsWith(backend.base() + "/site/")) << url.toStdString();
		const std::optional<Fetched> page = fetch(url);
		ASSERT_TRUE(page.has_value());
		EXPECT_EQ(page->status, 200);
		for (const QByteArray &text : c.texts)
			EXPECT_TRUE(page->body.contains(text)) << text.constData();
	}
}

// About's update check shows the notes the reply names: in each language a
// page of this back end's own site that names the version offered; it names
// no installer, which the site does not serve.
TEST(BackendReleaseNotes, TheUpdateReplyNamesNotesThisBackEndServesInEachLanguage)
{
	vto::test::app();
	Backend backend;
	backend.setContentRoot(vto::test::runDir() + "/data/velto-backend/content");
	ASSERT_GT(backend.start(), 0);
	auto outcome = std::make_shared<std::optional<Fetched>>();
	vto::http::Request update;
	update.url(QUrl(backend.baseUrl() + Backend::updateCheckPath()))
		.hmacKey(vto::backend::testGatewayKey())
		.workInMainThread()
		.timeout(5000)
		.result([outcome](const vto::http::Reply &reply) {
			*outcome = Fetched{reply.statusCode(), reply.data()};
		});
	vto::http::request(update);
	vto::test::waitUntil([&] { return outcome->has_value(); }, 10s);
	ASSERT_TRUE(outcome->has_value());
	ASSERT_EQ((*outcome)->status, 200);
	const QJsonObject reply = QJsonDocument::fromJson((*outcome)->body).object();
	const QString version = reply.value("version").toString();
	ASSERT_FALSE(version.isEmpty());
	EXPECT_FALSE(reply.contains("fileUrl")) << (*outcome)->body.toStdString();
	const QJsonObject notes = reply.value("updateInfoUrlList").toObject();
	for (const auto &[language, heading] : {std::pair<const char *, QString>{"en", "What is new in VeltoCast"},
						{"kr", QString::fromUtf8("의 새로운 기능")}}) {
		SCOPED_TRACE(language);
		const QString url = notes.value(language).toString();
		ASSERT_TRUE(url.startsWith(backend.baseUrl() + "/site/")) << url.toStdString();
		const std::optional<Fetched> page = fetch(url);
		ASSERT_TRUE(page.has_value());
		EXPECT_EQ(page->status, 200);
		EXPECT_TRUE(page->contentType.startsWith("text/html")) << page->contentType.toStdString();
		const QString text = QString::fromUtf8(page->body);
		EXPECT_TRUE(text.contains(heading)) << text.left(400).toStdString();
		EXPECT_TRUE(text.contains(version));
	}
}

} // namespace
