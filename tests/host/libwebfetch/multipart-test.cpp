// A multipart body of one file part, as a local server receives it: the
// boundary its content type names, the part's name, file name and type, and
// the bytes unchanged.

#include "webfetch-test-support.h"

#include <QList>
#include <QRegularExpression>

namespace webfetch_test {
namespace {

using vto::http::Request;

struct ReceivedPart {
	QMap<QString, QString> headers; // lower-case names
	QByteArray data;
};

// The parts of a multipart body, split at the boundary the content type
// names (quoted or not), as a form parser on a server does.
QList<ReceivedPart> parse_multipart(const QByteArray &contentType, const QByteArray &body, QString *why)
{
	static const QRegularExpression boundaryParam(QStringLiteral("boundary=\"?([^\";]+)\"?"));
	const QRegularExpressionMatch match = boundaryParam.match(QString::fromLatin1(contentType));
	if (!contentType.startsWith("multipart/form-data") || !match.hasMatch()) {
		*why = "not a multipart/form-data type: " + QString::fromLatin1(contentType);
		return {};
	}
	const QByteArray delimiter = "--" + match.captured(1).toLatin1();
	QList<ReceivedPart> parts;
	qsizetype at = body.indexOf(delimiter);
	if (at < 0) {
		*why = "no boundary in the body";
		return {};
	}
	while (true) {
		at += delimiter.size();
		if (body.mid(at, 2) == "--")
			return parts; // the closing delimiter
		if (body.mid(at, 2) != "\r\n") {
			*why = "a boundary not followed by a line break";
			return {};
		}
		at += 2;
		const qsizetype headEnd = body.indexOf("\r\n\r\n", at);
		const qsizetype next = body.indexOf("\r\n" + delimiter, at);
		if (headEnd < 0 || next < 0 || headEnd > next) {
			*why = "a part without its head or its end";
			return {};
		}
		ReceivedPart part;
		for (const QByteArray &line : body.mid(at, headEnd - at).split('\n')) {
			const QByteArray trimmed = line.trimmed();
			const qsizetype colon = trimmed.indexOf(':');
			if (colon > 0)
				part.headers.insert(QString::fromLatin1(trimmed.left(colon)).toLower(),
						    QString::fromUtf8(trimmed.mid(colon + 1).trimmed()));
		}
		part.data = body.mid(headEnd + 4, next - headEnd - 4);
		parts << part;
		at = next + 2;
	}
}

TEST_F(WebfetchTest, MultipartFileArrivesAsOnePartWithItsNameTypeAndBytes)
{
	server.route("/upload", [](const QHttpServerRequest &) { return QHttpServerResponse("stored"); });
	// Bytes a careless writer would damage: a NUL, line breaks, a dash run
	// like a boundary's, and high bytes.
	QByteArray bytes("\x89PNG\r\n\x1a\n", 8);
	bytes += QByteArray("\0\r\n--\r\n--x", 10) + QByteArray(300, '\xff') + "\r\n";
	struct Case {
		const char *name;
		int method;
		QString fileName;
		QString contentType; // given to the request; empty: from the name
		QString disposition;
		QString expectedType;
	};
	const Case cases[] = {
		{"png by its name",
		 Request::Post,
		 "{0f3c}.png",
		 {},
		 R"(form-data; name="name"; filename="{0f3c}.png")",
		 "image/png"},
		{"type given", Request::Put, "thumb.bin", "image/jpeg",
		 R"(form-data; name="name"; filename="thumb.bin")", "image/jpeg"},
		{"unknown kind",
		 Request::Post,
		 "thumb",
		 {},
		 R"(form-data; name="name"; filename="thumb")",
		 "application/octet-stream"},
		// A quote or a line break in the name cannot end the header early.
		{"unsafe name",
		 Request::Post,
		 "a\"b\r\nX-Injected: 1.png",
		 {},
		 R"(form-data; name="name"; filename="a_b__X-Injected: 1.png")",
		 "image/png"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const qsizetype before = server.requests().size();
		auto calls = Calls::make();
		vto::http::request(
			Calls::track(calls, Request()
						    .method(c.method)
						    .url(url("/upload"))
						    .contentType("application/json")
						    .multipartFile("name", c.fileName, bytes, c.contentType)));
		ASSERT_TRUE(calls->waitFinished());
		ASSERT_EQ(calls->ok().size(), 1);
		EXPECT_EQ(calls->ok().first().data(), "stored");

		ASSERT_EQ(server.requests().size(), before + 1);
		const vto::test::RecordedRequest recorded = server.requests().last();
		EXPECT_EQ(recorded.method, c.method == Request::Put ? "PUT" : "POST");
		QString why;
		const QList<ReceivedPart> parts =
			parse_multipart(recorded.headers.value("content-type"), recorded.body, &why);
		ASSERT_EQ(parts.size(), 1) << why.toStdString();
		EXPECT_EQ(parts[0].headers.value("content-disposition"), c.disposition);
		EXPECT_EQ(parts[0].headers.value("content-type"), c.expectedType);
		EXPECT_FALSE(parts[0].headers.contains("x-injected"));
		EXPECT_EQ(parts[0].data, bytes);
	}
}

TEST_F(WebfetchTest, BodySetAfterAMultipartFileReplacesIt)
{
	server.route("/upload", [](const QHttpServerRequest &) { return QHttpServerResponse("stored"); });
	auto calls = Calls::make();
	const Request request = Request()
					.method(Request::Post)
					.url(url("/upload"))
					.multipartFile("name", "a.png", "picture")
					.body(QJsonObject{{"plain", true}});
	EXPECT_FALSE(request.isMultipart());
	vto::http::request(Calls::track(calls, request));
	ASSERT_TRUE(calls->waitFinished());
	ASSERT_EQ(server.requests().size(), 1);
	EXPECT_EQ(server.requests().last().headers.value("content-type"), "application/json");
	EXPECT_EQ(server.requests().last().body, R"({"plain":true})");
}

TEST_F(WebfetchTest, FormPartsGoInOrderWithTheFileReadWhenSent)
{
	server.route("/thumb", [](const QHttpServerRequest &) { return QHttpServerResponse("stored"); });
	const QString dir = vto::test::makeTempDir("form-parts");
	const QString picture = dir + "/cover.jpg";
	ASSERT_TRUE(vto::test::writeFile(picture, "old"));
	const Request request = Request()
					.method(QByteArray("patch"))
					.url(url("/thumb"))
					.form("title", "Caf\u00e9 \"live\"", false)
					.form("thumbnailFile", picture, true);
	EXPECT_EQ(request.method(), "PATCH");
	// The file as it is when the request goes out, not when it was described.
	ASSERT_TRUE(vto::test::writeFile(picture, QByteArray("\xff\xd8jpeg\0bytes", 12)));
	auto calls = Calls::make();
	vto::http::request(Calls::track(calls, request));
	ASSERT_TRUE(calls->waitFinished());
	ASSERT_EQ(calls->ok().size(), 1);

	ASSERT_EQ(server.requests().size(), 1);
	const vto::test::RecordedRequest recorded = server.requests().last();
	EXPECT_EQ(recorded.method, "PATCH");
	QString why;
	const QList<ReceivedPart> parts = parse_multipart(recorded.headers.value("content-type"), recorded.body, &why);
	ASSERT_EQ(parts.size(), 2) << why.toStdString();
	EXPECT_EQ(parts[0].headers.value("content-disposition"), R"(form-data; name="title")");
	EXPECT_EQ(parts[0].data, QString("Caf\u00e9 \"live\"").toUtf8());
	EXPECT_EQ(parts[1].headers.value("content-disposition"),
		  R"(form-data; name="thumbnailFile"; filename="cover.jpg")");
	EXPECT_EQ(parts[1].headers.value("content-type"), "image/jpeg");
	EXPECT_EQ(parts[1].data, QByteArray("\xff\xd8jpeg\0bytes", 12));
}

TEST_F(WebfetchTest, AFormFileThatCannotBeReadFailsWithoutSending)
{
	server.route("/thumb", [](const QHttpServerRequest &) { return QHttpServerResponse("stored"); });
	const QString missing = vto::test::makeTempDir("form-missing") + "/gone.png";
	auto calls = Calls::make();
	vto::http::request(Calls::track(
		calls, Request().method(Request::Post).url(url("/thumb")).form("imageFile", missing, true)));
	ASSERT_TRUE(calls->waitFinished());
	EXPECT_EQ(calls->ok().size(), 0);
	ASSERT_EQ(calls->fail().size(), 1);
	EXPECT_FALSE(calls->fail().first().isOk());
	EXPECT_TRUE(calls->fail().first().errors().join(' ').contains("gone.png"));
	EXPECT_EQ(server.requests().size(), 0);
}

} // namespace
} // namespace webfetch_test
