#pragma once
// Test fixtures of the front end: a throw-away installation tree and the one
// application object a test process may have.

#include <QByteArray>
#include <QString>

class OBSApp;

namespace obsui_test {

// "<root>/bin/64bit" as the program folder, "<root>/data/velto-studio" beside
// it as the data folder. The process's program folder points into the tree
// while the object lives.
class InstallTree {
public:
	InstallTree();
	~InstallTree();
	InstallTree(const InstallTree &) = delete;
	InstallTree &operator=(const InstallTree &) = delete;

	QString root() const { return rootDir; }
	QString binDir() const { return rootDir + "/bin/64bit"; }
	QString dataDir() const { return rootDir + "/data/velto-studio"; }
	QString localeDir() const { return dataDir() + "/locale"; }

	// Writes a file below the data folder, making its folders.
	void writeData(const QString &relative, const QByteArray &text) const;
	void writeLocale(const QString &relative, const QByteArray &text) const;

private:
	QString rootDir;
};

// Made on first use and destroyed when the test program ends.
OBSApp &obsApp();

// The mode bits of a file or folder, -1 when it is missing.
int modeOf(const QString &path);

} // namespace obsui_test
