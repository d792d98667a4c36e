/*
 * Decides whether a web bundle folder may replace another and carries out the replacement. The
 * three folder functions only compute paths; a caller passes one as source and one as destination
 * to copyIfNewer, which reads both versions, copies the source into a sibling folder and swaps it
 * in by renaming. A folder counts as a bundle when it has an index.html, whatever else it lacks.
 * One mutex covers the whole of copyIfNewer.
 */
#include "TextMotionWebBundle.h"

#include "log/log-wrappers.hpp"
#include <libassetkit/assetkit.h>
#include <libbasekit/basekit-files.h>
#include <libbasekit/basekit.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVersionNumber>

#include <mutex>

namespace text_motion_web {
namespace {

constexpr const char *k_module = "text-template";
constexpr const char *k_version_file = "version.txt";

// The initialisation task and the policy download may copy at once.
std::mutex g_copy_mutex;

// The whole text must be a version: "1.2.0" parses, while "1.2.0-beta" stops at the dash, before
// the end, and gives a null version.
QVersionNumber parsed(const QString &text)
{
	qsizetype end = 0;
	const QVersionNumber version = QVersionNumber::fromString(text, &end);
	return end == text.size() ? version : QVersionNumber();
}

bool holds_bundle(const QString &folder)
{
	return QFileInfo(folder + QStringLiteral("/index.html")).isFile();
}

} // namespace

QString webFolder()
{
	return vto::rsm::getAppDataPath(QStringLiteral("textTemplatePC/web"));
}

QString pluginWebFolder()
{
	// The two ".." steps are resolved as text: a library folder "/opt/app/lib/x" leads to
	// "/opt/app/data/...". An empty result here makes copyIfNewer return Failed.
	const QString dir = vto_get_dll_dir(QStringLiteral("libassetkit"));
	if (dir.isEmpty())
		return {};
	return QDir::cleanPath(dir + QStringLiteral("/../../data/velto-plugins/velto-text-template-source/web"));
}

QString libraryWebFolder()
{
	return vto::rsm::getItemPath(QStringLiteral("library"), QStringLiteral("library_Policy_PC"),
				     QStringLiteral("Library_Policy_PC/textmotion/web"));
}

QString bundleVersion(const QString &folder)
{
	QFile file(folder + QLatin1Char('/') + QLatin1String(k_version_file));
	if (!file.open(QIODevice::ReadOnly))
		return {};
	// Reads at most 64 bytes, and trimming lets a trailing newline pass the full-text check in
	// parsed.
	const QString text = QString::fromUtf8(file.read(64)).trimmed();
	return parsed(text).isNull() ? QString() : text;
}

CopyResult copyIfNewer(const QString &from, const QString &to)
{
	// Taken before the versions are read, so a second caller compares against what the first one
	// installed.
	std::lock_guard lock(g_copy_mutex);
	if (from.isEmpty() || !holds_bundle(from))
		return CopyResult::Failed;
	const QVersionNumber incoming = parsed(bundleVersion(from));
	const QVersionNumber present = parsed(bundleVersion(to));
	// Equal versions keep the present bundle, and two missing versions compare as equal. Numbers
	// count, not letters: 1.10 beats 1.9.
	if (holds_bundle(to) && QVersionNumber::compare(incoming, present) <= 0) {
		const QByteArray in = incoming.toString().toUtf8(), here = present.toString().toUtf8();
		log_info(false, k_module, __FILE__, __LINE__, "web bundle %s kept, not replaced by %s",
			 here.isEmpty() ? "(no version)" : here.constData(),
			 in.isEmpty() ? "(no version)" : in.constData());
		return CopyResult::KeptNewer;
	}
	const QString staging = to + QStringLiteral(".incoming");
	const QString old = to + QStringLiteral(".old");
	// Leftovers of an interrupted run go first, since a rename onto an existing folder fails.
	QDir(staging).removeRecursively();
	QDir(old).removeRecursively();
	QString error;
	if (!vto_copy_dir(from, staging, &error)) {
		const QByteArray why = error.toUtf8();
		log_warn(false, k_module, __FILE__, __LINE__, "web bundle copy failed: %s", why.constData());
		QDir(staging).removeRecursively();
		return CopyResult::Failed;
	}
	QDir().mkpath(QFileInfo(to).absolutePath());
	if (QFileInfo::exists(to) && !QDir().rename(to, old)) {
		QDir(staging).removeRecursively();
		return CopyResult::Failed;
	}
	if (!QDir().rename(staging, to)) {
		// Puts the former bundle back, so that a failed swap leaves the folder as it was.
		QDir().rename(old, to);
		QDir(staging).removeRecursively();
		return CopyResult::Failed;
	}
	// Unpacked screen-saver pictures belong to neither copy: they stay.
	const QString pictures = QStringLiteral("/static/screen_img");
	if (QFileInfo(old + pictures).isDir() && !QFileInfo::exists(to + pictures)) {
		QDir().mkpath(to + QStringLiteral("/static"));
		QDir().rename(old + pictures, to + pictures);
	}
	QDir(old).removeRecursively();
	return CopyResult::Copied;
}

} // namespace text_motion_web
