#pragma once
// The laboratory's catalogue and packages as the studio fetches them.

#include "content.h"

#include <velto-backend/backend.h>

#include <QJsonArray>
#include <QMap>
#include <QMutex>

#include <optional>

namespace vto::backend {

class LabCatalogue {
public:
	// A signed GET of Backend::k_lab_catalogue_path by a signed-in account
	// (empty: 401): the catalogue (a JSON array); nullopt for any other request.
	std::optional<ScriptedReply> catalogueAnswer(const ReceivedRequest &r, const QString &baseUrl,
						     const QString &account) const;
	// A GET of a package below Backend::k_lab_package_path: its bytes, those
	// of the content folder's files/laboratory/<name> when none was set, or
	// 404; nullopt for any other request. Packages are fetched unsigned.
	std::optional<ScriptedReply> packageAnswer(const ReceivedRequest &r, const ContentStore &content,
						   const QString &baseUrl) const;

	void setCatalogue(const QJsonArray &labs);
	// A package name is one plain segment ("remoteChat.zip"); false for any other.
	bool setPackage(const QString &name, const QByteArray &zip);

	// The remote chat's record, its package and page below baseUrl.
	static QJsonArray defaultCatalogue(const QString &baseUrl);

private:
	mutable QMutex m_mutex;
	std::optional<QJsonArray> m_labs;
	QMap<QString, QByteArray> m_packages;
};

} // namespace vto::backend
