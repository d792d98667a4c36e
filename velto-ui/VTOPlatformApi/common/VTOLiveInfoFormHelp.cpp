/*
 * Turns tool tips marked with "*" into HTML lists and gives each such icon a tip width measured
 * from the laid-out text.
 */
#include "VTOLiveInfoFormHelp.h"

#include <QStringList>
#include <QTextDocument>

QString vto_help_tooltip_list(const QString &tip)
{
	if (!tip.startsWith(QLatin1Char('*')))
		return tip;
	QString items;
	// "*a* *b" splits into an empty part, "a", a blank and "b"; the empty and blank parts drop
	// out, which leaves two items.
	for (QString part : tip.split(QLatin1Char('*'))) {
		part = part.trimmed().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
		if (part.isEmpty())
			continue;
		items += QStringLiteral("<li style=\"margin-top:0px; margin-bottom:0px; margin-left:10px; "
					"margin-right:0px; -qt-block-indent:0; text-indent:0px;\">%1</li>")
				 .arg(part);
	}
	return QStringLiteral("<body style=\"font-family: .AppleSystemUIFont, Segoe UI, Malgun Gothic, Dotum, "
			      "Gulim, sans-serif, -apple-system, BlinkMacSystemFont !important; font-size: 11px; "
			      "font-weight: 400; font-style: normal;\"><ul style=\"margin-top: 0px; margin-bottom: "
			      "0px; margin-left: 0px; margin-right: 0px; -qt-list-indent: 0;\">%1</ul></body>")
		.arg(items);
}

void vto_format_help_icon_tooltips(QWidget *content, QWidget *dialog)
{
	if (!content)
		return;
	const QList<VTOHelpIcon *> icons = content->findChildren<VTOHelpIcon *>();
	for (VTOHelpIcon *icon : icons) {
		const QString tip = icon->toolTip();
		// A converted tip starts with "<body", so a second run passes over it.
		if (!tip.startsWith(QLatin1Char('*')))
			continue;
		const QString html = vto_help_tooltip_list(tip);
		icon->setToolTip(html);
		QTextDocument document;
		document.setHtml(html);
		// In a window 1000 wide the limit is 700: a text that would take 900 gets 700, one of 300
		// keeps 300.
		const qreal limit = 0.7 * (dialog && dialog->window() ? dialog->window()->width() : 0);
		const int width = int(std::min(document.idealWidth(), limit));
		icon->setStyleSheet(QStringLiteral("QToolTip { min-width: %1px; max-width: %1px; }").arg(width));
	}
}
