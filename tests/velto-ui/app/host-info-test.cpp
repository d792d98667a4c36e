#include "VTOBasic.h"
#include "host-info.hpp"
#include "main-window-services.hpp"

#include <harness/test-env.h>

#include <QRegularExpression>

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

TEST(ApiHeaders, NameLinuxAndCarryTheCountryOnlyWhenAsked)
{
	QVariantMap with;
	VTOBasic::getApiHeaders(with, true);
	QVariantMap without;
	VTOBasic::getApiHeaders(without, false);
	EXPECT_EQ(with.value("X-velto-device").toString(), "Linux OS");
	EXPECT_EQ(with.value("X-velto-appversion").toString(), "4.4.2.618");
	EXPECT_EQ(with.value("X-velto-os").toString(), get_windows_version_string());
	EXPECT_EQ(with.value("X-velto-cc").toString(), "KR");
	EXPECT_FALSE(without.contains("X-velto-cc"));
	for (const char *name : {"X-velto-usercode", "Accept-Language", "X-velto-ip", "User-Agent"})
		EXPECT_TRUE(with.contains(name)) << name;
}

} // namespace
