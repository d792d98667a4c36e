#include "fake-browser.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace vto::services {

struct FakeBrowser::Impl {
	QNetworkAccessManager network;
	QList<BrowserVisit> visits;
};

FakeBrowser::FakeBrowser() : d(std::make_unique<Impl>()) {}

FakeBrowser::~FakeBrowser() = default;

bool FakeBrowser::open(const QUrl &url)
{
	QNetworkRequest request(url);
	request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
	request.setTransferTimeout(10000);
	const qsizetype index = d->visits.size();
	d->visits.append({url, {}, 0, {}, false});
	QNetworkReply *reply = d->network.get(request);
	QObject::connect(reply, &QNetworkReply::finished, reply, [impl = d.get(), reply, index] {
		reply->deleteLater();
		BrowserVisit &visit = impl->visits[index];
		visit.ended = reply->url();
		visit.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
		visit.page = reply->readAll();
		visit.done = true;
	});
	return true;
}

QList<BrowserVisit> FakeBrowser::visits() const
{
	return d->visits;
}

int FakeBrowser::finished() const
{
	int count = 0;
	for (const BrowserVisit &visit : d->visits)
		count += visit.done ? 1 : 0;
	return count;
}

} // namespace vto::services
