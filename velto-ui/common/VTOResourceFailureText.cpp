/*
 * Builds the sentences that explain a failed download or list. A failure value or the list's HTTP
 * status selects a text key, and the server and status are filled in where the text has room for
 * them. An empty string means there is nothing to report, and the functions here rely on that when
 * they join or skip reasons.
 */
#include "VTOResourceFailureText.h"

#include "locale.hpp"

#include <host-api/settings.h>

#include <QCoreApplication>
#include <QUrl>

namespace {

QString failure_text(const char *key)
{
	return vto_resource_text(key, "VTOResourceFailureText");
}

using vto::rsm::DownloadResult;
using vto::rsm::Failure;

// The server as the user knows it: its host, and its port when it names one.
QString resource_server_of(const QString &address)
{
	const QUrl url(address);
	// Without a host, as for a plain path or an empty string, the address is shown as it is.
	if (url.host().isEmpty())
		return address;
	// The port is -1 when the address names none; with port 8080 the result is the host followed
	// by ":8080".
	return url.port() < 0 ? url.host() : QStringLiteral("%1:%2").arg(url.host()).arg(url.port());
}

QString list_address()
{
	return vto::settings::value(QString::fromLatin1(vto::settings::k_resources_list_url));
}

// Whether the category falls back on a list of its own when the server
// gives none.
bool resource_list_shipped(const QString &categoryId)
{
	vto::rsm::IResourceManager *manager = vto::rsm::getResourceManager();
	bool shipped = false;
	// The callback fills a local by reference, so it has to run before getCategory returns. A null
	// category counts as not shipped.
	manager->getCategory(categoryId, [&](vto::rsm::ICategory *category, bool) {
		shipped = category && !category->defaultJsonPath(manager).isEmpty();
	});
	return shipped;
}

// What became of the list, when it did not come from the server: the one
// VeltoCast comes with is used, or, for a category without one, there is
// none.
QString resource_list_text(const QString &categoryId)
{
	const vto::rsm::ListAnswer answer = vto::rsm::getResourceManager()->getListAnswer(categoryId);
	const QString address = list_address();
	// Both prefixes take the same endings, so a new ending needs a text under each, as with
	// Resource.Why.List.NotSet and Resource.None.List.NotSet.
	const QString why = resource_list_shipped(categoryId) ? QStringLiteral("Resource.Why.List.")
							      : QStringLiteral("Resource.None.List.");
	const auto text = [&why](const char *what) {
		return failure_text((why + QLatin1String(what)).toUtf8().constData());
	};
	if (!answer.asked)
		return address.isEmpty() ? text("NotSet") : text("Refused").arg(address);
	const QString server = resource_server_of(address);
	// Any 2xx means the server gave the list. A 404 goes on to NotServed with its number, and a
	// status of 0 or less to NoAnswer.
	if (answer.status >= 200 && answer.status < 300)
		return {};
	if (answer.status > 0)
		return text("NotServed").arg(server).arg(answer.status);
	return text("NoAnswer").arg(server);
}

} // namespace

QString vto_resource_text(const char *key, const char *context)
{
	const QString text = lookup_text(key);
	// Getting the key itself back counts as not found, and the translator for the context is tried
	// next.
	return text != QLatin1String(key) ? text : QCoreApplication::translate(context, key);
}

QString vto_resource_download_failure_text(const DownloadResult &result)
{
	const QString server = resource_server_of(result.url);
	switch (result.failure) {
	case Failure::None:
		return {};
	case Failure::NoAddress:
		return failure_text("Resource.Why.NoAddress");
	case Failure::NotServed:
		return failure_text("Resource.Why.NotServed").arg(server).arg(result.statusCode);
	case Failure::Damaged:
		return failure_text("Resource.Why.Damaged").arg(server);
	case Failure::NotSaved:
		return failure_text("Resource.Why.NotSaved");
	// Leaves the switch for the last return, which also catches a value outside the enum.
	case Failure::NoAnswer:
		break;
	}
	return failure_text("Resource.Why.NoAnswer").arg(server);
}

QString vto_resource_failure_text(const QString &categoryId, const QList<vto::rsm::Item> &items)
{
	QString reason;
	for (const vto::rsm::Item &item : items) {
		if (item.state() != vto::rsm::Failed)
			continue;
		reason = vto_resource_download_failure_text(item.lastFailure());
		// A failed item whose failure is None has no text and is passed over, so the first failure
		// that can be explained is told.
		if (!reason.isEmpty())
			break;
	}
	const QString list = resource_list_text(categoryId);
	// With one part empty the other stands alone; with both, the list's text comes first.
	if (list.isEmpty() || reason.isEmpty())
		return list.isEmpty() ? reason : list;
	return list + QLatin1Char(' ') + reason;
}

QString vto_resource_list_unreadable_text(const QString &categoryId)
{
	// A list that did not come from the server is explained by that; Unreadable is left for a list
	// the server did give.
	const QString why = resource_list_text(categoryId);
	if (!why.isEmpty())
		return why;
	return failure_text("Resource.Why.List.Unreadable").arg(resource_server_of(list_address()));
}
