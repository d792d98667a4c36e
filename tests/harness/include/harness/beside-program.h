#pragma once
// For programs run by hand (benchmarks) that do not link the harness: a path
// given relative to the program's own folder. Compiled-in absolute paths
// would tie the compile to one checkout and miss the compiler cache in any
// other.

#include <QDir>
#include <QFileInfo>
#include <QString>

namespace vto::test {

inline QString besideProgram(const QString &relative)
{
	const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
	return QDir::cleanPath(QFileInfo(program).absolutePath() + "/" + relative);
}

} // namespace vto::test
