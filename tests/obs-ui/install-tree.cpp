#include "install-tree.hpp"

#include "obs-app.hpp"

#include <harness/test-env.h>
#include <libbasekit/basekit.h>

#include <gtest/gtest.h>

#include <QDir>

#include <sys/stat.h>

namespace obsui_test {

namespace {

OBSApp *g_app = nullptr;

// Destroys the application object inside the test run, not in the static
// destructors after main, where Qt is already half gone.
class AppEnvironment : public testing::Environment {
public:
	void TearDown() override
	{
		delete g_app;
		g_app = nullptr;
	}
};

[[maybe_unused]] testing::Environment *const g_environment = testing::AddGlobalTestEnvironment(new AppEnvironment);

} // namespace

InstallTree::InstallTree() : rootDir(vto::test::makeTempDir("install"))
{
	EXPECT_FALSE(rootDir.isEmpty());
	EXPECT_TRUE(QDir().mkpath(binDir()));
	EXPECT_TRUE(QDir().mkpath(dataDir()));
	vto_set_app_dir_override(binDir());
}

InstallTree::~InstallTree()
{
	vto_set_app_dir_override(QString());
}

void InstallTree::writeData(const QString &relative, const QByteArray &text) const
{
	ASSERT_TRUE(vto::test::writeFile(dataDir() + "/" + relative, text)) << relative.toStdString();
}

void InstallTree::writeLocale(const QString &relative, const QByteArray &text) const
{
	writeData("locale/" + relative, text);
}

OBSApp &obsApp()
{
	if (!g_app) {
		static int argc = 1;
		static char name[] = "obsui-test";
		static char *argv[] = {name, nullptr};
		vto::test::releaseApp();
		g_app = new OBSApp(argc, argv, nullptr);
		// Its global configuration belongs to the case's home.
		vto::test::atCaseEnd([] {
			delete g_app;
			g_app = nullptr;
		});
	}
	return *g_app;
}

int modeOf(const QString &path)
{
	struct stat st {};
	if (::stat(QFile::encodeName(path).constData(), &st) != 0)
		return -1;
	return static_cast<int>(st.st_mode & 07777);
}

} // namespace obsui_test
