#include <libcrashscope/installed-software.h>

#include <harness/test-env.h>

#include <gtest/gtest.h>

namespace {

constexpr const char *k_status = R"(Package: fasoo-drm-client
Status: install ok installed
Priority: optional
Maintainer: Fasoo <support@fasoo.example>
Version: 3.1.4-2
Description: document security agent
 with a continuation line that says Package: markany-fake

Package: softcamp-secure
Status: deinstall ok config-files
Version: 2.0
Maintainer: SoftCamp

Package: bash
Status: install ok installed
Version: 5.2.15-2+b2
Maintainer: Matthias Klose <doko@debian.org>

Package: MarkAny-Screen
Status: install ok installed
Version: 1.0
)";

std::string write_status(const char *text)
{
	const QString path = vto::test::makeTempDir("dpkg") + "/status";
	EXPECT_TRUE(vto::test::writeFile(path, text));
	return path.toStdString();
}

TEST(InstalledSoftware, FindsInstalledBlockedPackagesOnly)
{
	const auto found = vto_installed_software_in(write_status(k_status), vto_software_block_list());
	ASSERT_EQ(found.size(), 2u);
	EXPECT_EQ(found[0].key, "fasoo");
	EXPECT_EQ(found[0].name, "fasoo-drm-client");
	EXPECT_EQ(found[0].version, "3.1.4-2");
	EXPECT_EQ(found[0].publisher, "Fasoo <support@fasoo.example>");
	// Removed but configured packages are not there; names match in any case.
	EXPECT_EQ(found[1].key, "markany");
	EXPECT_EQ(found[1].name, "MarkAny-Screen");
	EXPECT_EQ(found[1].publisher, "");
}

TEST(InstalledSoftware, AnotherBlockListAndAMissingFile)
{
	const std::vector<SoftBlockEntry> list = {{"shell", "ba?h"}};
	const auto found = vto_installed_software_in(write_status(k_status), list);
	ASSERT_EQ(found.size(), 1u);
	EXPECT_EQ(found[0].key, "shell");
	EXPECT_TRUE(vto_installed_software_in("/nonexistent/status", list).empty());
}

TEST(InstalledSoftware, TheProcessWideListReadsTheSourceItIsGiven)
{
	vto_set_installed_software_source_for_testing(write_status(k_status), nullptr);
	EXPECT_EQ(vto_installed_software().size(), 2u);
	const std::vector<SoftBlockEntry> none;
	vto_set_installed_software_source_for_testing(write_status(k_status), &none);
	EXPECT_TRUE(vto_installed_software().empty());
	vto_set_installed_software_source_for_testing({}, nullptr);
}

} // namespace
