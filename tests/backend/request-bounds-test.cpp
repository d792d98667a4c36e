// The back end bounds what it takes: a body over its route's limit is refused
// 413 from its stated length, before it is read, and the program's memory
// stays where it was after many such requests; a body of no stated length, a
// head too long and a request for another host are refused too; requests
// within the limits, one after another on a connection, are answered as
// before; an account keeps a bounded number of destinations.

#include "velto-backend/backend.h"
#include "velto-backend/destinations.h"

#include "backend-process.h"

#include <libwebfetch/webfetch.h>

#include <harness/test-env.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkCookie>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <optional>

using namespace std::chrono_literals;
using vto::backend::Backend;
using vto::backend::Destinations;
using vto::backend::test::BackendProcess;

namespace {

// The limits are tested on a back end run as a program of its own, whose memory can be measured,
// and on one inside the test process, whose stored state can be looked at. Requests take two ways:
// bounds_statuses writes raw bytes to a socket, for lengths and framings that an HTTP client would
// not produce, and bounds_send goes through the web client and returns the whole reply. Both back
// ends need a session before their routes are tried: the program's comes from a sign-up, the
// other's is set in SetUp.
constexpr qint64 k_bounds_big = 50LL * 1024 * 1024;

// The status lines of the answers to bytes written on one connection, once
// count of them have come or the back end has closed it (within a bound).
QList<int> bounds_statuses(int port, const QByteArray &bytes, int count)
{
	QTcpSocket socket;
	socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
	// The empty list equals no expected list of statuses, so a failed connection fails the
	// caller's check.
	if (!socket.waitForConnected(5000))
		return {};
	socket.write(bytes);
	QByteArray received;
	QList<int> statuses;
	vto::test::waitUntil(
		[&] {
			received += socket.readAll();
			statuses.clear();
			// Each poll parses all the bytes received so far from the start, so an answer that
			// arrives in pieces needs no state kept between polls.
			qsizetype at = 0;
			while (true) {
				const qsizetype headEnd = received.indexOf("\r\n\r\n", at);
				if (headEnd < 0)
					break;
				// An answer without a Content-Length is taken to have no body, and the next one is
				// looked for right after its head.
				qint64 length = 0;
				for (const QByteArray &line : received.mid(at, headEnd - at).split('\n'))
					if (line.trimmed().toLower().startsWith("content-length:"))
						length = line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
				// An answer counts once its body is complete. Otherwise the search for the next
				// head could begin inside a body that is still arriving.
				if (received.size() < headEnd + 4 + length)
					break;
				// "HTTP/1.1 " is nine characters long, so the three after it are the status:
				// "HTTP/1.1 413 ..." gives 413.
				statuses.append(received.mid(at + 9, 3).toInt());
				// The 4 is the blank line's CRLF pair. With the head's end found at 100 and a
				// length of 20, the next answer starts at 124.
				at = headEnd + 4 + length;
			}
			return statuses.size() >= count || socket.state() != QAbstractSocket::ConnectedState;
		},
		15s);
	return statuses;
}

QByteArray bounds_head(const QByteArray &method, const QString &target, int port, const QByteArray &extra)
{
	const QUrl url =
		vto::http::buildHmacUrl(QUrl(Backend::baseUrlOf(port) + target), vto::backend::testGatewayKey());
	// Without scheme and authority the signed address leaves the path and query that a request
	// line takes. The extra headers must each end in CRLF, because the CRLF that closes the head
	// follows them directly. A body is for the caller to append.
	return method + ' ' + url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority) +
	       " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\n" + extra + "\r\n";
}

qint64 bounds_resident_kib(qint64 pid)
{
	QFile status(QStringLiteral("/proc/%1/status").arg(pid));
	if (!status.open(QIODevice::ReadOnly))
		return -1;
	for (const QByteArray &line : status.readAll().split('\n'))
		if (line.startsWith("VmRSS:"))
			return line.mid(6).trimmed().split(' ').value(0).toLongLong();
	return -1;
}

struct BoundsAnswer {
	int status = -1;
	QByteArray body;
	QByteArray session;
};

BoundsAnswer bounds_send(int method, const QString &url, const QByteArray &cookie, const QByteArray &body)
{
	vto::http::Request request;
	request.method(method)
		.hmacUrl(QUrl(url), vto::backend::testGatewayKey())
		.additional([](QNetworkRequest &sent) {
			// With both set to Manual, Qt neither adds cookies from its jar nor stores those of a
			// reply. A request thus carries just the cookie passed in, and one account's session
			// cannot slip into another's request.
			sent.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
			sent.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
		})
		.workInMainThread()
		.timeout(60000);
	if (!cookie.isEmpty())
		request.rawHeader("Cookie", cookie);
	if (!body.isEmpty())
		request.body(body).jsonContentType();
	// Shared with the callback, so a reply that comes after the wait has ended still has somewhere
	// valid to go.
	auto answer = std::make_shared<std::optional<BoundsAnswer>>();
	request.result([answer](const vto::http::Reply &reply) {
		BoundsAnswer got{reply.statusCode(), reply.data(), {}};
		for (const QNetworkCookie &cookie :
		     reply.header(QNetworkRequest::SetCookieHeader).value<QList<QNetworkCookie>>())
			if (cookie.name() == "QUIB_SES")
				got.session = cookie.value();
		*answer = got;
	});
	vto::http::request(request);
	vto::test::waitUntil([&] { return answer->has_value(); }, 90s);
	return answer->value_or(BoundsAnswer{});
}

QByteArray bounds_sign_up(const QString &base, const QString &email)
{
	const BoundsAnswer joined = bounds_send(vto::http::Request::Post, base + Backend::emailSignupPath(), {},
						QJsonDocument(QJsonObject{{"email", email},
									  {"password", "Bounded#2024"},
									  {"nickname", "B"},
									  {"agreement", true}})
							.toJson(QJsonDocument::Compact));
	EXPECT_EQ(joined.status, 200) << joined.body.toStdString();
	// After a failed sign-up this is the bare name with no value, and the test goes on with it,
	// since EXPECT does not stop.
	return "QUIB_SES=" + joined.session;
}

QByteArray bounds_channel(int n)
{
	// The number goes into both the name and the key, so two channels with different numbers
	// differ in both.
	return QJsonDocument(
		       QJsonObject{{"customData", QJsonObject{{"platform", "Custom RTMP"},
							      {"displayLine1", QStringLiteral("Channel %1").arg(n)},
							      {"streamKey", QStringLiteral("key-%1").arg(n)}}}})
		.toJson(QJsonDocument::Compact);
}

TEST(RequestBoundsProgram, TenBodiesOf50MbAreRefusedAndTheMemoryStaysWhereItWas)
{
	vto::test::app();
	const QString data = vto::test::makeTempDir("data") + "/local-backend";
	BackendProcess backend;
	// The text after << is evaluated only if the check fails, so stop() does not end a program
	// that has started well.
	ASSERT_TRUE(backend.start({"--data", data})) << backend.stop().toStdString();
	const QByteArray session = bounds_sign_up(backend.base(), "big@example.com");
	const int port = QUrl(backend.base()).port();

	// Refused from the head alone: no byte of the body is sent.
	const QList<int> headOnly = bounds_statuses(
		port,
		bounds_head("POST", Destinations::v2Path(), port,
			    "Cookie: " + session + "\r\nContent-Type: application/json\r\nContent-Length: " +
				    QByteArray::number(k_bounds_big) + "\r\n"),
		1);
	EXPECT_EQ(headOnly, QList<int>{413});

	// Measured after a sign-up and one refused request, so what the program allocates for its
	// first requests is already part of the figure.
	const qint64 before = bounds_resident_kib(backend.pid());
	// The reader returns -1 on failure, which must not pass for a measurement.
	ASSERT_GT(before, 0);
	// Sent whole, as a client that does not wait for an early answer does.
	const QByteArray big = "{\"customData\":{\"notes\":\"" + QByteArray(k_bounds_big, 'n') + "\"}}";
	for (int i = 0; i < 10; ++i) {
		SCOPED_TRACE(i);
		const BoundsAnswer answer =
			bounds_send(vto::http::Request::Post, backend.base() + Destinations::v2Path(), session, big);
		EXPECT_EQ(answer.status, 413) << answer.body.left(200).toStdString();
		EXPECT_EQ(QJsonDocument::fromJson(answer.body).object().value("code").toInt(), 413);
	}
	const qint64 after = bounds_resident_kib(backend.pid());
	std::cout << "velto-backend resident memory: " << before << " KiB before, " << after
		  << " KiB after ten 50 MB requests\n";
	// The bound is 4096 KiB, that is 4 MiB, while a single body of 50 MiB is 51200 KiB. Keeping
	// even one of the ten would go far over it.
	EXPECT_LT(after - before, 4096) << before << " KiB before, " << after << " KiB after";

	const BoundsAnswer listed =
		bounds_send(vto::http::Request::Get, backend.base() + Destinations::v2Path(), session, {});
	EXPECT_EQ(listed.status, 200) << "still serving";
	EXPECT_TRUE(QJsonDocument::fromJson(listed.body).array().isEmpty());
	EXPECT_LT(QFileInfo(data + "/destinations.json").size(), 4096);
	// stop() also returns what the program printed, so the log can be searched only after the last
	// request has been answered.
	const QByteArray printed = backend.stop();
	EXPECT_TRUE(printed.contains("refused with 413")) << printed.right(600).toStdString();
}

class RequestBounds : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		backend.setPasswordIterations(2);
		port = backend.start();
		ASSERT_GT(port, 0);
		// Sets up an account with a session of a known value, so the tests can write the cookie
		// themselves without signing up first.
		ASSERT_TRUE(backend.signInAs("bounds@example.com", "ses-bounds"));
	}
	Backend backend;
	int port = 0;
};

TEST_F(RequestBounds, WhatWouldBeTooMuchIsRefusedFromItsHeadWithItsStatus)
{
	const QByteArray session = "Cookie: QUIB_SES=ses-bounds\r\n";
	const QByteArray json = "Content-Type: application/json\r\n";
	const auto length = [](qint64 n) { return "Content-Length: " + QByteArray::number(n) + "\r\n"; };
	// Several cases state a length and send no body, so their answer must come from the head. The
	// case of two lengths sends "{}", which fits the first length of 2 but not the second. The
	// unsigned form is twice the JSON limit, and its 401 instead of 413 shows that the contact
	// route measures by its own, larger limit.
	const struct {
		const char *what;
		QByteArray bytes;
		int status;
	} cases[] = {
		{"a JSON body just over its limit",
		 bounds_head("POST", Destinations::v2Path(), port,
			     session + json + length(Backend::k_json_body_limit + 1)),
		 413},
		{"a contact form over the upload limit",
		 bounds_head("POST", Backend::contactPath(), port, session + length(Backend::k_upload_body_limit + 1)),
		 413},
		{"a chunked body",
		 bounds_head("POST", Destinations::v2Path(), port, session + json + "Transfer-Encoding: chunked\r\n") +
			 "5\r\nhello\r\n0\r\n\r\n",
		 411},
		{"two lengths that differ",
		 bounds_head("POST", Destinations::v2Path(), port, session + json + length(2) + length(3000000)) + "{}",
		 400},
		{"a head over 64 KiB",
		 bounds_head("GET", Destinations::v2Path(), port, "X-Filler: " + QByteArray(70 * 1024, 'f') + "\r\n"),
		 431},
		// Its route's own limit without a query too; refused then for its signature.
		{"an unsigned contact form over the JSON limit",
		 "POST " + Backend::contactPath().toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
			 length(Backend::k_json_body_limit * 2) + "\r\n" +
			 QByteArray(Backend::k_json_body_limit * 2, 'f'),
		 401},
		{"a tunnel to another host",
		 "CONNECT outside.example:443 HTTP/1.1\r\nHost: outside.example:443\r\n\r\n", 403},
		{"a request for another host", "GET http://outside.example/ HTTP/1.1\r\nHost: outside.example\r\n\r\n",
		 403},
	};
	// Each case opens a connection of its own, so bytes left unread after one refusal cannot be
	// taken for the start of the next request.
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		EXPECT_EQ(bounds_statuses(port, c.bytes, 1), QList<int>{c.status});
	}
	EXPECT_TRUE(backend.destinations().v2Items("bounds@example.com").isEmpty());
	// Only the unsigned form reached an answer.
	ASSERT_EQ(backend.requests().size(), 1);
	EXPECT_EQ(backend.requests()[0].path, Backend::contactPath());
}

TEST_F(RequestBounds, RequestsWithinTheLimitsAreAnsweredOneAfterAnotherOnAConnection)
{
	const QByteArray session = "Cookie: QUIB_SES=ses-bounds\r\n";
	const QByteArray json = "Content-Type: application/json\r\n";
	// The largest body a JSON request may have, and a form with 20 MiB of
	// attachments, as the contact-us dialog allows.
	const QByteArray prefix = R"({"customData":{"displayLine1":"Largest","notes":")", suffix = R"("}})";
	// The filler makes up what prefix and suffix leave, so the body is exactly at the limit. One
	// byte more is the case that the test above expects to be refused.
	const QByteArray largest =
		prefix + QByteArray(Backend::k_json_body_limit - prefix.size() - suffix.size(), 'n') + suffix;
	// Two files of 10 MiB less one byte each, with the multipart lines around them, so the whole
	// form comes to about 20 MiB.
	QByteArray form = "--B\r\nContent-Disposition: form-data; name=\"replyEmailAddress\"\r\n\r\nme@example.com\r\n";
	for (int i = 0; i < 2; ++i)
		form += "--B\r\nContent-Disposition: form-data; name=\"attachedFiles\"; filename=\"shot" +
			QByteArray::number(i) + ".png\"\r\nContent-Type: image/png\r\n\r\n" +
			QByteArray(10 * 1024 * 1024 - 1, 'p') + "\r\n";
	form += "--B--\r\n";
	// All three requests are written in one go, so the back end has to find where each begins from
	// the stated length of the one before. The CRLF after the form is not part of its length: it
	// is a stray empty line that must be skipped before the GET.
	const QByteArray bytes =
		bounds_head("POST", Destinations::v2Path(), port,
			    session + json + "Content-Length: " + QByteArray::number(largest.size()) + "\r\n") +
		largest +
		bounds_head("POST", Backend::contactPath(), port,
			    session + "Content-Type: multipart/form-data; boundary=B\r\nContent-Length: " +
				    QByteArray::number(form.size()) + "\r\n") +
		form + "\r\n" + bounds_head("GET", Destinations::v2Path(), port, session);
	// Three answers are needed: if the end of one body were misjudged, the request after it would
	// not be understood.
	EXPECT_EQ(bounds_statuses(port, bytes, 3), (QList<int>{200, 200, 200}));
	ASSERT_EQ(backend.destinations().v2Items("bounds@example.com").size(), 1);
}

TEST_F(RequestBounds, AnAccountKeepsAtMostItsNumberOfDestinations)
{
	const QString url = backend.baseUrl() + Destinations::v2Path();
	// The loop fills the account exactly to its limit, and each of these must be accepted, so the
	// refusal that follows is for the first one beyond it.
	for (int i = 0; i < Destinations::k_max_per_account; ++i)
		ASSERT_EQ(bounds_send(vto::http::Request::Post, url, "QUIB_SES=ses-bounds", bounds_channel(i)).status,
			  200)
			<< i;
	// The number -1 was not used in the loop, so this channel repeats none of the stored ones and
	// is refused for the count alone.
	const BoundsAnswer over = bounds_send(vto::http::Request::Post, url, "QUIB_SES=ses-bounds", bounds_channel(-1));
	EXPECT_EQ(over.status, 400);
	EXPECT_TRUE(over.body.contains("at most")) << over.body.toStdString();
	EXPECT_EQ(backend.destinations().v2Items("bounds@example.com").size(), Destinations::k_max_per_account);
	// Another account is not held by this one's count.
	ASSERT_TRUE(backend.signInAs("other@example.com", "ses-other"));
	// The same channel 0 that the first account already holds is accepted here.
	EXPECT_EQ(bounds_send(vto::http::Request::Post, url, "QUIB_SES=ses-other", bounds_channel(0)).status, 200);
}

} // namespace
