#include "login-views-fixture.hpp"

#include "common/VTOWebPageOpener.h"

#include <harness/test-env.h>
#include <host-api/settings.h>
#include <libbasekit/basekit.h>

#include <cstdio>

namespace login_views_test {

namespace {

QByteArray g_root;

int build_in_root(char *buffer, size_t size, const char *name)
{
	return std::snprintf(buffer, size, "%s/%s", g_root.constData(), name);
}

} // namespace

void LoginViewsTest::SetUp()
{
	vto::test::app();
	m_configRoot = vto::test::makeTempDir("config");
	g_root = m_configRoot.toUtf8();
	vto_set_config_path_builder(build_in_root);
	ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
	useSettings("[pages]\nproduct_site_url=https://site.test/\n");
	setLanguage(QStringLiteral("en-US"));

	// <install>/bin/64bit, so that "../../data" is <install>/data.
	const QString install = vto::test::makeTempDir("install");
	m_programDir = install + "/bin/64bit";
	ASSERT_TRUE(QDir().mkpath(m_programDir));
	ASSERT_TRUE(QDir().mkpath(install + "/data/velto-studio/webpage"));
	vto_set_app_dir_override(m_programDir);

	vto::setWebPageOpener([this](const QUrl &url) {
		opened.append(url);
		return true;
	});
}

void LoginViewsTest::TearDown()
{
	vto::setWebPageOpener({});
	vto_set_app_dir_override(QString());
	vto_set_config_path_builder(nullptr);
	vto::settings::useFile({});
}

void LoginViewsTest::setLanguage(const QString &locale)
{
	// By hand: QSettings would write the group as "[%General]".
	ASSERT_TRUE(vto::test::writeFile(m_configRoot + "/VeltoCast/global.ini",
					 "[General]\nLanguage=" + locale.toUtf8() + "\n"));
}

void LoginViewsTest::useSettings(const QByteArray &text)
{
	const QString path = vto::test::makeTempDir("settings") + "/service-settings.ini";
	ASSERT_TRUE(vto::test::writeFile(path, text));
	vto::settings::useFile(path);
}

void LoginViewsTest::writePage(const QString &fileName, const QByteArray &html)
{
	ASSERT_TRUE(vto::test::writeFile(m_programDir + "/../../data/velto-studio/webpage/" + fileName, html));
}

void LoginViewsTest::removePage(const QString &fileName)
{
	ASSERT_TRUE(QFile::remove(m_programDir + "/../../data/velto-studio/webpage/" + fileName));
}

void LoginViewsTest::useShippedPages()
{
	vto_set_app_dir_override(vto::test::runDir() + "/bin/64bit");
}

int LoginViewsTest::countMessages(const std::string &text) const
{
	int count = 0;
	for (const auto &record : vto::test::journalRecords())
		count += record.value("message", "") == text;
	return count;
}

std::string LoginViewsTest::stepModule(const std::string &controls) const
{
	for (const auto &record : vto::test::journalRecords())
		if (record.contains("fields") && record["fields"].value("controls", "") == controls &&
		    record["fields"].value("action", "") == "Click")
			return record.value("module", "");
	return {};
}

bool LoginViewsTest::hasMessage(const std::string &text) const
{
	return countMessages(text) > 0;
}

} // namespace login_views_test
