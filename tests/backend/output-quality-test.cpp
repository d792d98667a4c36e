// The local back end's output-quality records as a signing client posts them.

#include "velto-backend/backend.h"

#include <libwebfetch/webfetch.h>

#include <harness/test-env.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

using namespace std::chrono_literals;
using vto::backend::Backend;

namespace output_quality_test {
namespace {

std::optional<int> post(const Backend &backend, const QByteArray &body, const QByteArray &key)
{
	// Shared with the callback, so a reply that comes after the wait has given up still writes to
	// live storage and not to a dead stack frame.
	auto status = std::make_shared<std::optional<int>>();
	vto::http::Request request;
	request.method(vto::http::Request::Post)
		.url(QUrl(backend.baseUrl() + Backend::k_output_quality_path))
		.jsonContentType()
		.body(body)
		.hmacKey(key)
		.workInMainThread()
		.timeout(5000)
		.result([status](const vto::http::Reply &reply) { *status = reply.statusCode(); });
	vto::http::request(request);
	// The request's own limit of 5 s ends well inside these 10 s. If no result comes at all,
	// nullopt is returned, which equals no status in the table.
	vto::test::waitUntil([&] { return status->has_value(); }, 10s);
	return *status;
}

TEST(OutputQuality, SignedRecordsAreAnsweredAndKeptOthersRefused)
{
	vto::test::app();
	Backend backend;
	ASSERT_GT(backend.start(), 0);
	const QByteArray record = QJsonDocument(QJsonObject{{"renderFPS", 30}, {"unixTime", 1}}).toJson();
	// The first three rows use the right key, so the body alone decides between 200 and 400; the
	// last sends the good record under another key, so its 401 comes from the signature.
	const struct {
		const char *name;
		QByteArray body;
		QByteArray key;
		int status;
	} table[] = {
		{"a record", record, vto::backend::testGatewayKey(), 200},
		{"not an object", "[1, 2]", vto::backend::testGatewayKey(), 400},
		{"broken", "{\"renderFPS\":", vto::backend::testGatewayKey(), 400},
		{"another key", record, "not-the-key", 401},
	};
	for (const auto &c : table) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(post(backend, c.body, c.key), c.status);
	}
	const QList<QJsonObject> kept = backend.outputQualityRecords();
	// ASSERT, since first() needs a non-empty list. A new row answered 200 changes this count, and
	// any new row changes the 4 below.
	ASSERT_EQ(kept.size(), 1) << "only the signed record";
	EXPECT_EQ(kept.first().value("renderFPS").toInt(), 30);
	EXPECT_EQ(backend.requestsTo(Backend::k_output_quality_path).size(), 4) << "every request is recorded";
}

} // namespace
} // namespace output_quality_test
