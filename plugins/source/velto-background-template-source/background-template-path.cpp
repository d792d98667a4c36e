#include "background-template-path.h"

#include <libbasekit/basekit.h>
#include <libbasekit/find-named-file.h>

#include <util/bmem.h>
#include <util/platform.h>

#include <QDir>
#include <QFileInfo>

namespace {

QString bgTemplateResourceRoot()
{
	const QString root = QString::fromStdString(bg_template_config_root()) + "/VeltoCast/resources";
	return QFileInfo(root).canonicalFilePath();
}

bool bgTemplateInside(const QString &canonical, const QString &root)
{
	return !root.isEmpty() && canonical.startsWith(root + '/');
}

} // namespace

std::string bg_template_config_root()
{
	QString root = vto_config_path("");
	if (root.isEmpty()) {
		// No front end set the builder: libobs' own rule, as the front end's
		// default is.
		char *path = os_get_config_path_ptr("");
		root = QString::fromUtf8(path ? path : "");
		bfree(path);
	}
	while (root.size() > 1 && root.endsWith('/'))
		root.chop(1);
	return root.toStdString();
}

std::string bg_template_resolve(const std::string &path, bool veltoResource)
{
	if (path.empty())
		return {};
	const QString given = QString::fromStdString(path);
	const bool relative = QDir::isRelativePath(given);
	const QString full =
		relative ? QString::fromStdString(bg_template_config_root()) + '/' + given : QDir::cleanPath(given);
	const QFileInfo info(full);
	const QString canonical = info.canonicalFilePath();
	if (canonical.isEmpty() || !QFileInfo(canonical).isFile())
		return {};
	if ((relative || veltoResource) && !bgTemplateInside(canonical, bgTemplateResourceRoot()))
		return {};
	return canonical.toStdString();
}

std::string bg_template_sibling(const std::string &file, const char *word)
{
	if (file.empty())
		return {};
	const QString folder = QFileInfo(QString::fromStdString(file)).absolutePath();
	const QString found = vto_find_subdir_contains_spec_filename(folder, QString::fromLatin1(word));
	if (found.isEmpty())
		return {};
	return bg_template_resolve(found.toStdString(), true);
}
