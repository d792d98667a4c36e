#include "main/VTOBasic.h"
#include "main/host-info.hpp"
#include "main/main-window-services.hpp"

#include <harness/test-env.h>

#include "config-paths.hpp"
#include "frontend-api/VTOLoginUserInfo.h"
#include <host-api/host-api.h>

#include <libbasekit/basekit.h>

#include <QFile>
#include <QHostAddress>
#include <QJsonObject>
#include <QRegularExpression>

#include <sys/utsname.h>

#include <gtest/gtest.h>

namespace {

TEST(KernelRelease, ReadsTheFirstFourNumbers)
{
	struct Case {
		const char *release;
		std::array<uint32_t, 4> numbers;
	};
	const Case cases[] = {
		{"6.1.0-18-amd64", {6, 1, 0, 18}},
		{"5.15.153.1-microsoft-standard-WSL2", {5, 15, 153, 1}},
		{"6.8.0", {6, 8, 0, 0}},
		{"4.19.0-26-cloud-amd64", {4, 19, 0, 26}},
		{"", {0, 0, 0, 0}},
	};
	for (const Case &c : cases)
		EXPECT_EQ(parse_kernel_release(c.release), c.numbers) << c.release;
}

TEST(KernelRelease, TheVersionTextNamesLinuxAndTheRunningKernel)
{
	const auto v = kernel_version_numbers();
	EXPECT_GT(v[0], 0u);
	EXPECT_EQ(get_windows_version_string(),
		  QStringLiteral("Linux %1.%2.%3.%4").arg(v[0]).arg(v[1]).arg(v[2]).arg(v[3]));
}

TEST(CpuName, IsTheModelNameOfTheFirstProcessor)
{
	const QString path = vto::test::makeTempDir("proc") + "/cpuinfo";
	ASSERT_TRUE(vto::test::writeFile(path, "processor\t: 0\nvendor_id\t: GenuineIntel\n"
					       "model name\t: Intel(R) Xeon(R) CPU @ 2.20GHz\n\n"
					       "processor\t: 1\nmodel name\t: Other\n"));
	EXPECT_EQ(cpu_name_from(path), "Intel(R) Xeon(R) CPU @ 2.20GHz");

	const QString noModel = vto::test::makeTempDir("proc") + "/cpuinfo";
	ASSERT_TRUE(vto::test::writeFile(noModel, "processor\t: 0\nHardware\t: BCM2835\n"));
	EXPECT_EQ(cpu_name_from(noModel), "");
	EXPECT_EQ(cpu_name_from(noModel + ".missing"), "");
}

// Each case starts signed out with the language of its global.ini.
class ApiHeaders : public testing::Test {
protected:
	void SetUp() override
	{
		vto_set_config_path(get_config_path);
		VTOLoginUserInfo::instance()->clear();
	}
	void TearDown() override
	{
		VTOLoginUserInfo::instance()->clear();
		QFile::remove(globalIni());
	}
	static QString globalIni() { return QString::fromStdString(config_path_string("VeltoCast/global.ini")); }
	static void useLanguage(const char *tag)
	{
		ASSERT_TRUE(vto::test::writeFile(globalIni(), QByteArray("[General]\nLanguage=") + tag + "\n"));
	}
};

TEST_F(ApiHeaders, SevenWithoutTheCountryEightWithIt)
{
	const QStringList always{"X-velto-device", "X-velto-usercode", "Accept-Language", "X-velto-appversion",
				 "X-velto-ip",     "X-velto-os",       "User-Agent"};
	QVariantMap without;
	VTOBasic::getApiHeaders(without, false);
	QStringList names = always;
	names.sort();
	EXPECT_EQ(without.keys(), names);

	QVariantMap with;
	VTOBasic::getApiHeaders(with, true);
	names.append("X-velto-cc");
	names.sort();
	EXPECT_EQ(with.keys(), names);
	EXPECT_EQ(with.value("X-velto-cc").toString(), "KR") << "the country before the login stores one";

	EXPECT_EQ(with.value("X-velto-device").toString(), "Linux OS");
	EXPECT_EQ(with.value("X-velto-appversion").toString(), "4.4.2.618");
	EXPECT_FALSE(QHostAddress(with.value("X-velto-ip").toString()).isNull())
		<< with.value("X-velto-ip").toString().toStdString();
}

TEST_F(ApiHeaders, ReplaceTheirOwnNamesAndKeepEverythingElse)
{
	QVariantMap headers{{"X-velto-cc", "JP"}, {"X-velto-device", "old"}, {"Content-Type", "application/json"}};
	VTOBasic::getApiHeaders(headers, false);
	EXPECT_EQ(headers.value("X-velto-cc").toString(), "JP");
	EXPECT_EQ(headers.value("Content-Type").toString(), "application/json");
	EXPECT_EQ(headers.value("X-velto-device").toString(), "Linux OS");
	EXPECT_EQ(headers.size(), 9);

	VTOBasic::getApiHeaders(headers, true);
	EXPECT_EQ(headers.value("X-velto-cc").toString(), "KR") << "asked for, the country is the program's";
}

TEST_F(ApiHeaders, TheUserCodeIsEmptyBeforeASignInAndTheUsersAfterIt)
{
	QVariantMap before;
	VTOBasic::getApiHeaders(before, false);
	ASSERT_TRUE(before.contains("X-velto-usercode"));
	EXPECT_EQ(before.value("X-velto-usercode").toString(), "");

	VTOLoginUserInfo::instance()->setUserInfo(QJsonObject{{"userCode", "5512"}, {"hashedUserCode", "7f3a91"}});
	QVariantMap after;
	VTOBasic::getApiHeaders(after, false);
	EXPECT_EQ(after.value("X-velto-usercode").toString(), "5512") << "the code itself, not its hash";
}

TEST_F(ApiHeaders, TheUserAgentCarriesTheKernelMajorAndTheLanguageIdOfTheLocale)
{
	utsname names{};
	ASSERT_EQ(::uname(&names), 0);
	const QString release = QString::fromLatin1(names.release);
	const QString major = release.section('.', 0, 0);
	ASSERT_FALSE(major.isEmpty());

	struct Case {
		const char *language;
		const char *id;
	};
	for (const Case c : {Case{"ko-KR", "1042"}, Case{"en-US", "1033"}, Case{"ja-JP", "1033"}, Case{"ko", "1033"}}) {
		SCOPED_TRACE(c.language);
		useLanguage(c.language);
		QVariantMap headers;
		VTOBasic::getApiHeaders(headers, false);
		EXPECT_EQ(headers.value("Accept-Language").toString(), c.language);
		EXPECT_EQ(headers.value("User-Agent").toString(),
			  QStringLiteral("Velto Cast/4.4.2.618 (Linux %1 Build 0 Architecture x64 Language %2)")
				  .arg(major, c.id));
	}
}

} // namespace
