/*
 * Serves files from one root folder in answer to GET requests and hands the back end its own
 * documents and settings from the same folder. answer maps the request path to a subfolder and a
 * relative name, fileFor turns those into a real path or an empty string, the suffix table decides
 * whether and how the file is served, and read_file and with_base produce the bytes. document and
 * serviceSettings share the last two steps. setRoot must have been given an existing folder first;
 * without one these methods yield nothing.
 */
#include "content.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace vto::backend {

namespace {

constexpr qint64 k_largest_file = 64 * 1024 * 1024;

ScriptedReply not_found(const char *what)
{
	return ScriptedReply{404, QJsonDocument(QJsonObject{{"code", 404}, {"message", QString::fromLatin1(what)}})
					  .toJson(QJsonDocument::Compact)};
}

struct FileKind {
	const char *suffix;
	const char *contentType;
	bool text; // may name the base URL
};

// The table is also the list of what may be served: a file with another suffix is answered 404
// although it exists. Only rows marked true get their "{{base}}" replaced.
constexpr FileKind k_kinds[] = {
	{"json", "application/json", true},
	{"html", "text/html; charset=utf-8", true},
	{"css", "text/css; charset=utf-8", true},
	{"js", "text/javascript; charset=utf-8", true},
	{"txt", "text/plain; charset=utf-8", true},
	{"svg", "image/svg+xml", false},
	{"png", "image/png", false},
	{"jpg", "image/jpeg", false},
	{"jpeg", "image/jpeg", false},
	{"gif", "image/gif", false},
	{"webp", "image/webp", false},
	{"mp4", "video/mp4", false},
	{"webm", "video/webm", false},
	{"mp3", "audio/mpeg", false},
	{"ogg", "audio/ogg", false},
	{"zip", "application/zip", false},
	{"ttf", "font/ttf", false},
	{"otf", "font/otf", false},
	{"woff2", "font/woff2", false},
};

const FileKind *kind_of(const QString &path)
{
	const QString suffix = QFileInfo(path).suffix().toLower();
	for (const FileKind &kind : k_kinds)
		if (suffix == QLatin1String(kind.suffix))
			return &kind;
	return nullptr;
}

QByteArray with_base(QByteArray text, const QString &baseUrl)
{
	return text.replace("{{base}}", baseUrl.toUtf8());
}

std::optional<QByteArray> read_file(const QString &path)
{
	QFile file(path);
	// The size is tested before the file is read into memory; exactly 64 MiB still passes.
	if (file.size() > k_largest_file || !file.open(QIODevice::ReadOnly))
		return std::nullopt;
	return file.readAll();
}

} // namespace

void ContentStore::setRoot(const QString &folder)
{
	// canonicalFilePath is empty for a folder that does not exist, so a wrong path switches the
	// store off.
	m_root = folder.isEmpty() ? QString() : QFileInfo(folder).canonicalFilePath();
}

QString ContentStore::installedRoot(const QString &programFolder)
{
	// /opt/v/bin/64bit leads to /opt/v/data/velto-backend/content.
	const QFileInfo folder(programFolder + QStringLiteral("/../../data/velto-backend/content"));
	return folder.isDir() ? folder.canonicalFilePath() : QString();
}

QString ContentStore::fileFor(const QString &subfolder, const QString &relative) const
{
	if (m_root.isEmpty())
		return {};
	// Splitting keeps empty segments, so a//b, a/ and an empty name are refused along with names
	// such as .. that start with a dot.
	const QStringList segments = relative.split(QLatin1Char('/'));
	for (const QString &segment : segments) {
		// Hidden names and empty segments too: nothing but plain names.
		if (segment.isEmpty() || segment.startsWith(QLatin1Char('.')) || segment.contains(QLatin1Char('\\')))
			return {};
	}
	const QString base = m_root + QLatin1Char('/') + subfolder;
	const QFileInfo info(base + QLatin1Char('/') + relative);
	const QString canonical = info.canonicalFilePath();
	// Both sides are resolved through links before they are compared. The added slash keeps
	// /c/files-old/x from passing as a file of /c/files.
	const QString canonicalBase = QFileInfo(base).canonicalFilePath();
	if (canonical.isEmpty() || canonicalBase.isEmpty() || !canonical.startsWith(canonicalBase + QLatin1Char('/')))
		return {};
	return canonical;
}

std::optional<ScriptedReply> ContentStore::answer(const ReceivedRequest &r, const QString &baseUrl) const
{
	if (m_root.isEmpty() || r.method != QLatin1String("GET"))
		return std::nullopt;
	QString subfolder;
	QString relative;
	if (r.path == QLatin1String(k_list_path)) {
		static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
		const QString category = r.query.queryItemValue(QStringLiteral("category"));
		if (!plain.match(category).hasMatch())
			return not_found("no such category");
		subfolder = QStringLiteral("lists");
		relative = category + QStringLiteral(".json");
	} else if (r.path.startsWith(QLatin1String(k_files_prefix))) {
		subfolder = QStringLiteral("files");
		relative = r.path.mid(int(qstrlen(k_files_prefix)));
	} else if (r.path.startsWith(QLatin1String(k_site_prefix)) || r.path == QLatin1String("/site")) {
		subfolder = QStringLiteral("site");
		// For /site the offset lies past the end and the rest is empty, so it gets index.html like
		// /site/. The name is completed before fileFor, which would refuse the empty last segment
		// of help/.
		relative = r.path.mid(int(qstrlen(k_site_prefix)));
		if (relative.isEmpty() || relative.endsWith(QLatin1Char('/')))
			relative += QStringLiteral("index.html");
	} else {
		return std::nullopt;
	}
	// fileFor accepts folders too: /site/help finds the folder help, and a second lookup goes to
	// help/index.html.
	QString path = fileFor(subfolder, relative);
	if (!path.isEmpty() && QFileInfo(path).isDir())
		path = fileFor(subfolder, relative + QStringLiteral("/index.html"));
	const FileKind *kind = path.isEmpty() ? nullptr : kind_of(path);
	if (!kind)
		return not_found(subfolder == QLatin1String("lists") ? "no such category" : "not found");
	std::optional<QByteArray> bytes = read_file(path);
	if (!bytes)
		return not_found("not found");
	ScriptedReply reply{200, kind->text ? with_base(*bytes, baseUrl) : *bytes};
	reply.contentType = kind->contentType;
	return reply;
}

std::optional<QByteArray> ContentStore::document(const QString &name, const QString &baseUrl) const
{
	static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
	if (!plain.match(name).hasMatch())
		return std::nullopt;
	const QString path = fileFor(QStringLiteral("answers"), name + QStringLiteral(".json"));
	std::optional<QByteArray> bytes = path.isEmpty() ? std::nullopt : read_file(path);
	if (!bytes)
		return std::nullopt;
	return with_base(*bytes, baseUrl);
}

QByteArray ContentStore::serviceSettings(const QString &baseUrl) const
{
	if (m_root.isEmpty())
		return {};
	QByteArray text;
	const QDir folder(m_root + QStringLiteral("/settings"));
	for (const QString &name : folder.entryList({QStringLiteral("*.ini")}, QDir::Files, QDir::Name)) {
		std::optional<QByteArray> part = read_file(folder.filePath(name));
		if (!part)
			continue;
		// Without the line break the last line of one file would run into the first line of the
		// next.
		if (!part->endsWith('\n'))
			part->append('\n');
		text += with_base(*part, baseUrl);
	}
	return text;
}

} // namespace vto::backend
