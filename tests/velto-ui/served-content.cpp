/*
 * Copies the built content into a fresh temporary folder, stamps the items of its lists with a
 * version unique to the instance, and serves the copy from a back end inside the test's process.
 * The constructor runs in strict order: copy, the caller's change, start, service settings, and
 * last the switch of the studio to those settings. A step that fails ends it early with ok_ still
 * false, so callers check ok() first. The destructor undoes the switch only if it was made.
 */
#include "served-content.hpp"

#include <harness/test-env.h>
#include <host-api/settings.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <atomic>

namespace vto::test {

namespace {

// Each item of a list gets `version`.
QByteArray versioned(const QByteArray &list, int version)
{
	// Qt's JSON getters return copies, so each changed item has to be put back into its array,
	// group and root, or the version would be lost.
	QJsonObject root = QJsonDocument::fromJson(list).object();
	QJsonArray groups = root.value("groups").toArray();
	for (qsizetype g = 0; g < groups.size(); ++g) {
		QJsonObject group = groups[g].toObject();
		QJsonArray items = group.value("items").toArray();
		for (qsizetype i = 0; i < items.size(); ++i) {
			QJsonObject item = items[i].toObject();
			item.insert("version", version);
			items[i] = item;
		}
		group.insert("items", items);
		groups[g] = group;
	}
	root.insert("groups", groups);
	return QJsonDocument(root).toJson();
}

} // namespace

QString builtContent()
{
	return runDir() + "/data/velto-backend/content";
}

ServedContent::ServedContent(const std::function<void(const QString &root)> &change)
{
	// Counts through the whole process: the first instance stamps 1001, the next 1002, so no two
	// share a version.
	static std::atomic<int> cases{0};
	const int version = 1000 + ++cases;
	root_ = makeTempDir("content");
	const QString built = builtContent();
	QDirIterator it(built, QDir::Files, QDirIterator::Subdirectories);
	// One failure keeps this false, but the remaining files are still copied, as the call stands
	// before the "&& copied".
	bool copied = true;
	while (it.hasNext()) {
		const QString path = it.next();
		const QString target = root_ + path.mid(built.size());
		QDir().mkpath(QFileInfo(target).absolutePath());
		if (path.startsWith(built + "/lists/"))
			copied = writeFile(target, versioned(readFile(path), version)) && copied;
		else
			copied = QFile::copy(path, target) && copied;
	}
	if (!copied || !QFileInfo(root_ + "/lists").isDir())
		return;
	if (change)
		change(root_);
	backend_ = std::make_unique<vto::backend::Backend>();
	backend_->setContentRoot(root_);
	if (backend_->start() <= 0)
		return;
	const QString settings = makeTempDir("settings") + "/service-settings.ini";
	if (!backend_->writeServiceSettings(settings))
		return;
	vto::settings::useFile(settings);
	ok_ = true;
}

ServedContent::~ServedContent()
{
	if (ok_)
		vto::settings::useFile({});
}

QString ServedContent::baseUrl() const
{
	// Empty when the constructor gave up before making the back end.
	return backend_ ? backend_->baseUrl() : QString();
}

QString ServedContent::server() const
{
	return QStringLiteral("127.0.0.1:%1").arg(QUrl(baseUrl()).port());
}

} // namespace vto::test
