/*
 * Gives each login test its own config folder, journal and settings, and clears shared state
 * around it. SetUp puts a new temporary folder in one file-wide path; the registered path builder,
 * setLanguage and dataRoot read that path, so they agree on one place. The message helpers read
 * the journal that SetUp starts.
 */
#include "login-test-support.hpp"

#include "velto-login/VTOLoginDataHandler.h"

#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <host-api/settings.h>
#include <libbasekit/basekit.h>
#include <libwebfetch/webfetch.h>

#include <QSettings>

#include <cstdio>

namespace login_test {

namespace {

QByteArray g_root;

// Returns what snprintf returns: the length of the full path, so a result of size or more means
// the path was cut.
int build_in_root(char *buffer, size_t size, const char *name)
{
	return snprintf(buffer, size, "%s/%s", g_root.constData(), name);
}

} // namespace

void useSettings(const QByteArray &text)
{
	const QString path = vto::test::makeTempDir("settings") + "/service-settings.ini";
	ASSERT_TRUE(vto::test::writeFile(path, text));
	vto::settings::useFile(path);
}

void setLanguage(const QString &locale)
{
	// By hand: QSettings would write the group as "[%General]".
	ASSERT_TRUE(vto::test::writeFile(QString::fromUtf8(g_root) + "/VeltoCast/global.ini",
					 "[General]\nLanguage=" + locale.toUtf8() + "\n"));
}

QString dataRoot()
{
	return QString::fromUtf8(g_root) + "/VeltoCast";
}

int countMessages(const std::string &text)
{
	int count = 0;
	// The whole message must be equal; a record without one counts as empty text.
	for (const auto &record : vto::test::journalRecords())
		count += record.value("message", "") == text;
	return count;
}

bool hasMessage(const std::string &text)
{
	return countMessages(text) > 0;
}

void LoginTest::SetUp()
{
	vto::test::app();
	g_root = vto::test::makeTempDir("config").toUtf8();
	vto_set_config_path_builder(build_in_root);
	ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
	useSettings("[backend]\n");
	VTOLoginDataHandler::instance()->resetUpdateState();
	// This store is addressed by name, not through g_root, so a leftover value could outlast its
	// test.
	QSettings("TORVU Corporation", "Velto Cast").remove("UpdateSpecifyApi");
}

void LoginTest::TearDown()
{
	vto::alerts::clearHandler();
	QSettings("TORVU Corporation", "Velto Cast").remove("UpdateSpecifyApi");
	backend.stop();
	vto_set_config_path_builder(nullptr);
}

void LoginTest::startBackend(const QByteArray &gatewayKey, const QByteArray &pcKey, int timeoutMs)
{
	// The server starts first because the settings quote its address.
	ASSERT_GT(backend.start(), 0);
	useSettings("[backend]\nbase_url=" + backend.baseUrl().toUtf8() + "\ngateway_key=" + gatewayKey +
		    "\npc_hmac_key=" + pcKey + "\nnet_request_timeout_ms=" + QByteArray::number(timeoutMs) + "\n");
}

} // namespace login_test
