// What a Request turns into before it is sent; no network needed.

#include "webfetch-test-support.h"

#include <QDir>
#include <QJsonObject>
#include <QUrlQuery>

namespace {

using vto::http::Request;

class DefaultHeadersTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::http::setDefaultRequestHeadersFactory([] {
			return QVariantMap{{"X-Client", "studio"}, {"X-Trace", QByteArray("t-1")}};
		});
	}
	void TearDown() override { vto::http::setDefaultRequestHeadersFactory({}); }
};

TEST_F(DefaultHeadersTest, MergedUnderTheRequestsOwnUnlessExcluded)
{
	struct Case {
		int exclusion;
		QByteArray expectedClient; // the request's own wins over the default
		bool expectTrace;
	};
	const Case cases[] = {
		{Request::ExcludeNothing, "own", true},
		{Request::ExcludeDefaultHeaders, "own", false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.exclusion);
		const QNetworkRequest built =
			Request(c.exclusion).url(QUrl("http://127.0.0.1:1/a")).rawHeader("X-Client", "own").request();
		EXPECT_EQ(built.rawHeader("X-Client"), c.expectedClient);
		EXPECT_EQ(built.hasRawHeader("X-Trace"), c.expectTrace);
		if (c.expectTrace) {
			EXPECT_EQ(built.rawHeader("X-Trace"), "t-1");
		}
	}
}

TEST(RequestBuild, CookiesJoinIntoOneHeaderInOrder)
{
	const QNetworkRequest built = Request()
					      .url(QUrl("http://127.0.0.1:1/"))
					      .cookie(QStringLiteral("a=1"))
					      .cookie(QNetworkCookie("b", "2"))
					      .request();
	EXPECT_EQ(built.rawHeader("Cookie"), "a=1; b=2");
}

TEST(RequestBuild, ContentTypeFollowsBodyUnlessSet)
{
	struct Case {
		const char *name;
		Request request;
		QString expected;
	};
	const Case cases[] = {
		{"json body", Request().body(QJsonObject{{"a", 1}}), "application/json"},
		{"json body, own type", Request().body(QJsonObject{{"a", 1}}).contentType("text/plain"), "text/plain"},
		{"bytes body", Request().body(QByteArray("raw")), ""},
		{"json type, bytes body", Request().jsonContentType().body(QByteArray("{}")), "application/json"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(c.request.request().header(QNetworkRequest::ContentTypeHeader).toString(), c.expected);
	}
}

TEST(RequestBuild, SignatureComesAfterParamsAndOriginalUrlStaysAsGiven)
{
	const QUrl given("http://127.0.0.1:1/api/list?page=2");
	const Request request = Request().url(given).urlParams({{"user", "u1"}}).hmacKey("k");

	EXPECT_EQ(request.originalUrl(), given);
	EXPECT_EQ(request.url().toString(), "http://127.0.0.1:1/api/list?page=2&user=u1");
	const QString sent = request.request().url().toString(QUrl::FullyEncoded);
	EXPECT_TRUE(sent.startsWith("http://127.0.0.1:1/api/list?page=2&user=u1&msgpad=")) << sent.toStdString();
	const QUrlQuery query(request.request().url());
	EXPECT_FALSE(query.queryItemValue("md").isEmpty());
}

TEST(RequestBuild, DownloadFilePathComesFromTheUrlInsideSaveDir)
{
	const QString dir = QStringLiteral("/srv/downloads");
	struct Case {
		const char *url;
		QString expected;
	};
	const Case cases[] = {
		{"http://127.0.0.1:1/files/report.bin?v=3", dir + "/report.bin"},
		{"http://127.0.0.1:1/", dir + "/download"},
		{"http://127.0.0.1:1/files/..", dir + "/download"},
		// An encoded slash must not lead out of the folder.
		{"http://127.0.0.1:1/files/..%2F..%2Fetc%2Fpasswd", dir + "/passwd"},
		{"http://127.0.0.1:1/files/a%5Cb.txt", dir + "/a_b.txt"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.url);
		EXPECT_EQ(Request().url(QUrl(c.url)).saveDir(dir).downloadFilePath(), c.expected);
	}
	EXPECT_EQ(Request().url(QUrl("http://127.0.0.1:1/x.bin")).saveFilePath("/tmp/y.bin").downloadFilePath(),
		  "/tmp/y.bin");
	EXPECT_TRUE(Request().url(QUrl("http://127.0.0.1:1/x.bin")).downloadFilePath().isEmpty());
}

TEST(RequestBuild, IgnoringTheCacheKeepsACacheControlOfTheRequestsOwn)
{
	const struct {
		const char *own;
		const char *sent;
	} cases[] = {{nullptr, "no-cache"}, {"no-store, max-age=0", "no-store, max-age=0"}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.sent);
		vto::http::Request request;
		request.url(QUrl("http://127.0.0.1/a.png"));
		if (c.own)
			request.rawHeader("cache-control", c.own);
		EXPECT_EQ(request.ignoreCache().request().rawHeader("Cache-Control"), c.sent);
	}
}

} // namespace
