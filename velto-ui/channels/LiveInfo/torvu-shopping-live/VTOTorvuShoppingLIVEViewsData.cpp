#include "VTOTorvuShoppingLIVEViewsData.h"

#include "VTOPlatformApi/torvu-shopping-live/VTOTorvuShoppingLIVEDataManager.h"
#include "common/VTOWebPageOpener.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QUrl>

#include <cmath>
#include <limits>

namespace torvu_shopping_views {

namespace {

bool isWhole(double value)
{
	return static_cast<qint64>(value) * 100 == static_cast<qint64>(value * 100);
}

QString wholeOrHundredths(double value)
{
	return isWhole(value) ? QString::number(static_cast<qint64>(value)) : QString::number(value, 'f', 2);
}

std::vector<std::function<void()>> &teardowns()
{
	static std::vector<std::function<void()>> callbacks;
	return callbacks;
}

} // namespace

QString priceText(double price)
{
	QString text = wholeOrHundredths(price);
	const qsizetype point = text.indexOf(QLatin1Char('.'));
	const qsizetype end = point < 0 ? text.size() : point;
	const qsizetype start = text.startsWith(QLatin1Char('-')) ? 1 : 0;
	for (qsizetype i = end - 3; i > start; i -= 3)
		text.insert(i, QLatin1Char(','));
	return text;
}

QString rateText(double rate)
{
	return wholeOrHundredths(rate) + QLatin1Char('%');
}

void downloadImage(const VTOPlatformTorvuShoppingLIVE *platform, const QString &url, const std::function<void()> &hook,
		   const std::function<void(bool ok, const QString &path)> &callback, const QObject *receiver,
		   const VTOTorvuShoppingLIVEAPI::ReceiverCheck &receiverCheck, int timeout)
{
	if (hook)
		hook();
	VTOTorvuShoppingLIVEDataManager::instance()->downloadImage(platform, url, callback, receiver, receiverCheck,
								   timeout);
}

QSvgRenderer *loadingRenderer()
{
	static QSvgRenderer renderer(QStringLiteral(":resource/images/torvushopping/img-tshopping-loading.svg"));
	return &renderer;
}

QPixmap loadPicture(const QString &path, const QSize &size)
{
	if (path.isEmpty() || size.width() <= 1 || size.height() <= 1)
		return {};
	QImage loaded(path);
	if (loaded.isNull())
		return {};
	QImage out(size, QImage::Format_ARGB32_Premultiplied);
	out.fill(Qt::transparent);
	QPainter painter(&out);
	painter.setRenderHint(QPainter::Antialiasing);
	painter.setRenderHint(QPainter::SmoothPixmapTransform);
	QPainterPath clip;
	clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), 3, 3);
	painter.setClipPath(clip);
	painter.drawImage(QRect(QPoint(0, 0), size), loaded);
	painter.end();
	return QPixmap::fromImage(out);
}

void atApplicationTeardown(const std::function<void()> &callback)
{
	if (teardowns().empty() && QCoreApplication::instance())
		QObject::connect(QCoreApplication::instance(), &QObject::destroyed, [] { runApplicationTeardown(); });
	teardowns().push_back(callback);
}

void runApplicationTeardown()
{
	auto callbacks = std::move(teardowns());
	teardowns().clear();
	for (const auto &callback : callbacks)
		callback();
}

bool openWebLink(const QString &url)
{
	return vto::openWebPage(QUrl(url));
}

} // namespace torvu_shopping_views
