#pragma once
// A fresh scenes folder for each test, with file times the test chooses.

#include "config-paths.hpp"
#include "scene-collection/scene-collection-files.hpp"

#include <harness/test-env.h>
#include <host-api/host-api.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <map>
#include <string>

namespace collection_test {

class CollectionFolderTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		// As the program does before anything asks for a user path.
		vto_set_config_path(get_config_path);
		folder = scene_collections_folder();
		ASSERT_FALSE(folder.isEmpty());
		QDir(folder).removeRecursively();
		ASSERT_TRUE(QDir().mkpath(folder));
	}
	void TearDown() override { set_collection_file_time_source({}); }

	QString write(const QString &fileName, const QByteArray &content) const
	{
		QFile file(folder + fileName);
		EXPECT_TRUE(file.open(QIODevice::WriteOnly));
		file.write(content);
		return folder + fileName;
	}
	QByteArray read(const QString &fileName) const
	{
		QFile file(folder + fileName);
		return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
	}
	// Times by file name; files not named are the newest of all.
	void useTimes(std::map<QString, CollectionFileTimes> times)
	{
		set_collection_file_time_source([times](const QString &path) {
			const auto found = times.find(QFileInfo(path).fileName());
			return found != times.end() ? found->second : CollectionFileTimes{1'000'000, 1'000'000};
		});
	}

	QString folder;
};

} // namespace collection_test
