#include "session-test-support.hpp"

#include "frontend-api/VTOLoginUserInfo.h"

#include <harness/test-env.h>
#include <host-api/host-api.h>
#include <libbasekit/json-cbor.h>
#include <libjournal/journal.h>
#include <velto-backend/backend.h>

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>

#include <sys/stat.h>

std::unique_ptr<VTOLoginDataHandler> VTOLoginDataHandlerTestAccess::make()
{
	return std::unique_ptr<VTOLoginDataHandler>(new VTOLoginDataHandler);
}

bool VTOLoginDataHandlerTestAccess::requestPrivacy(VTOLoginDataHandler *handler, const QString &url,
						   const QByteArray &body, const QVariant &cookies)
{
	bool result = false;
	QEventLoop loop;
	QTimer::singleShot(10000, &loop, [&loop] {
		ADD_FAILURE() << "the terms request did not end its loop";
		loop.quit();
	});
	handler->requestPrivacy(url, body, cookies, result, loop);
	loop.exec();
	return result;
}

namespace login_test {

namespace {

QByteArray g_user_root;

int user_path(char *buffer, size_t size, const char *name)
{
	return std::snprintf(buffer, size, "%s/%s", g_user_root.constData(), name);
}

} // namespace

QString userCachePath()
{
	return dataRoot() + "/user/cache";
}

QJsonObject userCacheOnDisk()
{
	QJsonObject record;
	vto_read_json_cbor(record, userCachePath());
	return record;
}

int fileMode(const QString &path)
{
	struct stat st {};
	if (::stat(QFile::encodeName(path).constData(), &st) != 0)
		return -1;
	return static_cast<int>(st.st_mode & 07777);
}

void storeSession(const QJsonObject &record)
{
	ASSERT_TRUE(vto_write_json_cbor(userCachePath(), record));
	VTOLoginUserInfo::instance()->getUserInfoFromCamApp();
}

QVariant cookieList(std::initializer_list<std::pair<const char *, const char *>> cookies)
{
	QList<QNetworkCookie> list;
	for (const auto &[name, value] : cookies)
		list.append(QNetworkCookie(name, value));
	return QVariant::fromValue(list);
}

std::string journalText()
{
	std::string text;
	for (const auto &record : vto::test::journalRecords())
		text += record.dump() + "\n";
	return text;
}

void logMarker(const char *message)
{
	vto_info(false, "session-test", __FILE__, __LINE__, 0, message);
}

void SessionTest::SetUp()
{
	LoginTest::SetUp();
	// The store's paths and the data sub-folders name the same folder.
	g_user_root = QFileInfo(dataRoot()).path().toUtf8();
	vto_set_config_path(user_path);
	VTOLoginUserInfo::instance()->clear();
	handler()->resetSessionState();
	vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
		alerts.append(request);
		return request.defaultButton;
	});
	stub = std::make_unique<GatewayStub>(vto::backend::testGatewayKey());
	ASSERT_TRUE(stub->listening());
	ASSERT_GT(backend.start(), 0);
}

void SessionTest::TearDown()
{
	VTOLoginUserInfo::instance()->clear();
	handler()->resetSessionState();
	stub.reset();
	vto_set_config_path(nullptr);
	LoginTest::TearDown();
}

void SessionTest::useStub(int timeoutMs)
{
	useSettings("[backend]\nbase_url=" + stub->baseUrl().toUtf8() +
		    "\ngateway_key=" + vto::backend::testGatewayKey() +
		    "\nnet_request_timeout_ms=" + QByteArray::number(timeoutMs) + "\n");
}

void SessionTest::useBackend(int timeoutMs)
{
	startBackend(vto::backend::testGatewayKey(), vto::backend::testGatewayKey(), timeoutMs);
}

} // namespace login_test
