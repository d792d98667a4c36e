#pragma once
// The studio's own content as the local back end serves it: the resource
// lists the studio asks for by category, the files they name, and the
// product's web pages. All of it lies in a folder the build fills (see
// backend/content/README.md); nothing is fetched from elsewhere.
//
// Below the folder:
//   lists/<category>.json   the answer to GET <base>/resources/list?category=<category>
//   files/...               GET <base>/content/...
//   site/...                GET <base>/site/... (a folder answers its index.html)
//   settings/*.ini          service settings the back end adds to the file it writes
//   answers/<name>.json     documents the back end answers on routes of its own
//                           (the launch banners, the notices, the global configuration)
// Lists, pages and settings may name the back end's own address as
// "{{base}}", which it replaces with its base URL when it answers: the port
// changes from run to run, and nothing stored may depend on the old one.
// These requests carry no gateway signature (the studio signs none of them).

#include <velto-backend/backend.h>

#include <QByteArray>
#include <QString>

#include <optional>

namespace vto::backend {

class ContentStore {
public:
	static constexpr const char *k_list_path = "/resources/list";
	static constexpr const char *k_files_prefix = "/content/";
	static constexpr const char *k_site_prefix = "/site/";

	// No folder: answers nothing.
	void setRoot(const QString &folder);
	QString root() const { return m_root; }

	// The answer to a GET of a list, a file or a page; nullopt for any other
	// request (or when there is no folder).
	std::optional<ScriptedReply> answer(const ReceivedRequest &r, const QString &baseUrl) const;

	// The document answers/<name>.json with the base URL in place; nullopt
	// when there is none (or no folder, or a name that is not plain).
	std::optional<QByteArray> document(const QString &name, const QString &baseUrl) const;

	// The service-settings lines of settings/*.ini, in file-name order, with
	// the base URL in place; empty without a folder.
	QByteArray serviceSettings(const QString &baseUrl) const;

	// The content folder installed beside the program
	// (<program>/../../data/velto-backend/content), or empty when there is none.
	static QString installedRoot(const QString &programFolder);

private:
	// A file below the folder named by a request's path (no "..", no
	// hidden names, no links out of the folder); empty when there is none.
	QString fileFor(const QString &subfolder, const QString &relative) const;

	QString m_root;
};

} // namespace vto::backend
