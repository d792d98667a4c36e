/*
 * Shortens raw counter text for the channel tiles and builds the style sheet of the icon beside
 * it; both functions depend only on their argument and on which resources exist.
 */
#include "ChannelCounters.h"

#include <QFile>
#include <QFileInfo>

QString formatChannelCounter(const QString &value)
{
	const QString text = value.simplified();
	if (text.isEmpty())
		return QStringLiteral("0");
	bool ok = false;
	const qlonglong number = text.toLongLong(&ok);
	// Text that is no integer, such as "1.2K", leaves here unchanged, and so does a negative
	// number.
	if (!ok || number < 1000)
		return text;
	if (number >= 1000000)
		return QString::number(double(number) / 1000000.0, 'f', 2) + QLatin1Char('M');
	return QString::number(double(number) / 1000.0, 'f', 2) + QLatin1Char('K');
}

QString channelCounterIconStyle(const QString &iconPath)
{
	const QFileInfo info(iconPath);
	const QString disabled = QStringLiteral(":/images/ChannelsSource/statistics/") + info.baseName() +
				 QStringLiteral("-disable.") + info.suffix();
	return QStringLiteral("QLabel{image: url(%1);color:transparent;} "
			      "QLabel:disabled{image: url(%2);color:transparent;} ")
		.arg(iconPath, QFile::exists(disabled) ? disabled : iconPath);
}
