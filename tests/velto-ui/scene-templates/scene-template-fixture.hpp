#pragma once
// The engine with Debian's modules on the test's X server, for the
// template-node tests, and small helpers around the node manager.

#include "scene-templates/VTOBaseNode.h"
#include "scene-templates/VTONodeManager.h"

#include <gtest/gtest.h>

#include <obs.hpp>

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace scenetemplate_test {

class TemplateEngineTest : public testing::Test {
public:
	static void SetUpTestSuite();
	static void TearDownTestSuite();

protected:
	void SetUp() override;
	static bool started;
};

using NodeType = VTONodeManager::NodeType;

inline VTONodeManager &manager()
{
	return VTONodeManager::instance();
}

// libobs data from JSON text.
OBSDataAutoRelease dataOf(const char *json);
QJsonObject objectOf(const char *json);
// The value at a "/"-separated path of objects; undefined when absent.
QJsonValue valueAt(const QJsonObject &object, const QString &path);
// A file with some bytes, its folders made.
QString makeFile(const QString &path, const QByteArray &bytes = "x");
// The names of a zip's entries, sorted; folders end with "/".
QStringList zipEntries(const QString &zipFile);
// Sets the export folder and name and waits for zipFinished after run;
// returns its value, or fails when it never came.
bool exportAndWait(const QString &dir, const QString &name, const std::function<void()> &run);

} // namespace scenetemplate_test
