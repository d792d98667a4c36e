#pragma once
// Shared helpers of the application tests.

#include <harness/process.h>

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>

class QJsonObject;

namespace app_test {

// Points the service settings of this process at a file (and reloads them).
void useServiceSettings(const QString &path);

// Runs the program on another thread while this one keeps its event loop
// turning, so that servers of this process can answer it.
vto::test::ProcessResult runProgramServing(const QStringList &args, std::chrono::milliseconds bound,
					   const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment());

// The common fields every analytics report carries.
void expectCommonFields(const QJsonObject &report);

} // namespace app_test
