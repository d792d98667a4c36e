/*
 * Serves the list of laboratory entries and the package files they point to. Each answer method
 * first checks whether the path is its own and returns nullopt if not. Values stored through the
 * setters win over the built-in list and the content folder, and one mutex guards both stored
 * values.
 */
#include "lab-catalogue.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QRegularExpression>

namespace vto::backend {

namespace {

// A slash or a leading dot fails, so "../x" is refused before it can become part of a path.
bool lab_package_name_ok(const QString &name)
{
	static const QRegularExpression segment(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]*$"));
	return segment.match(name).hasMatch();
}

} // namespace

QJsonArray LabCatalogue::defaultCatalogue(const QString &baseUrl)
{
	const QString packages = baseUrl + QLatin1String(Backend::k_lab_package_path);
	return QJsonArray{QJsonObject{
		{"id", 1096},
		{"type", "ZIPType"},
		{"needInstall", true},
		{"openRestart", false},
		{"closeRestart", false},
		{"veltoVersion", "3.0.0"},
		{"veltoMacVersion", "1.0.0"},
		{"version", "1.0.0"},
		{"settings", QJsonObject{{"downloadUrl", packages + "remoteChat.zip"}, {"timeoutMs", 24000}}},
		{"detailPage", packages + "RemoteChatIntroductionPage.html"},
		{"title", QJsonObject{{"en", "Remote Message"},
				      {"es", "Mensaje Remoto"},
				      {"id", "Pesan Jarak Jauh"},
				      {"ja", QString::fromUtf8("リモートメッセージ")},
				      {"ko", QString::fromUtf8("원격 메시지")},
				      {"pt", "Mensagem Remota"},
				      {"vi", QString::fromUtf8("tin nhắn từ xa")}}}}};
}

std::optional<ScriptedReply> LabCatalogue::catalogueAnswer(const ReceivedRequest &r, const QString &baseUrl,
							   const QString &account) const
{
	if (r.path != QLatin1String(Backend::k_lab_catalogue_path))
		return std::nullopt;
	if (r.method != QLatin1String("GET"))
		return ScriptedReply{405, R"({"code":405,"message":"GET only"})"};
	if (account.isEmpty())
		return ScriptedReply{401, R"({"code":11001,"message":"no valid session"})"};
	QJsonArray labs;
	{
		// The lock covers taking the copy, not the JSON writing. A stored empty array counts as
		// set and is served as such; the default appears just while nothing was stored.
		QMutexLocker lock(&m_mutex);
		labs = m_labs.value_or(defaultCatalogue(baseUrl));
	}
	return ScriptedReply{200, QJsonDocument(labs).toJson(QJsonDocument::Compact)};
}

std::optional<ScriptedReply> LabCatalogue::packageAnswer(const ReceivedRequest &r, const ContentStore &content,
							 const QString &baseUrl) const
{
	const QLatin1String root(Backend::k_lab_package_path);
	if (!r.path.startsWith(root))
		return std::nullopt;
	const ScriptedReply missing{404, R"({"code":404,"message":"no such package"})"};
	const QString name = r.path.mid(root.size());
	if (r.method != QLatin1String("GET"))
		return missing;
	{
		// Looked up before the name check, which setPackage has already made for every stored
		// name. The lock is released before the content store is asked.
		QMutexLocker lock(&m_mutex);
		const auto it = m_packages.constFind(name);
		if (it != m_packages.cend())
			return ScriptedReply{200, *it};
	}
	if (!lab_package_name_ok(name))
		return missing;
	// The content store sees a copy of the request under its own prefix, so "remoteChat.zip" is
	// asked for as laboratory/remoteChat.zip there. Any status but 200 becomes this class's own
	// 404.
	ReceivedRequest own = r;
	own.path = QLatin1String(ContentStore::k_files_prefix) + QStringLiteral("laboratory/") + name;
	const std::optional<ScriptedReply> shipped = content.answer(own, baseUrl);
	return shipped && shipped->status == 200 ? *shipped : missing;
}

void LabCatalogue::setCatalogue(const QJsonArray &labs)
{
	QMutexLocker lock(&m_mutex);
	m_labs = labs;
}

bool LabCatalogue::setPackage(const QString &name, const QByteArray &zip)
{
	if (!lab_package_name_ok(name))
		return false;
	QMutexLocker lock(&m_mutex);
	// A second package of the same name replaces the first.
	m_packages.insert(name, zip);
	return true;
}

} // namespace vto::backend
