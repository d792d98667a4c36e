#include "VTOLivingMsgView.h"

#include <host-api/host-api.h>

#include <QCloseEvent>
#include <QLabel>
#include <QVBoxLayout>

VTOLivingMsgView::VTOLivingMsgView(DialogInfo info, QWidget *parent) : VTOSideBarDialogView(info, parent)
{
	setObjectName(QStringLiteral("VTOLivingMsgView"));
	setWindowTitle(QString::fromUtf8(vto_translate("Alert.Title")));
	setMinimumSize(300, 400);
	listLayout = new QVBoxLayout(content());
	listLayout->setObjectName(QStringLiteral("livingMsgMainLayout"));
	listLayout->setSpacing(20);
	listLayout->addStretch(1);
	// TODO(VTOLivingMsgView): entries with icons and relative times, the empty page, its style sheet
}

VTOLivingMsgView::~VTOLivingMsgView() = default;

void VTOLivingMsgView::addMsg(const QString &text, qint64 timeMs, int type)
{
	messages.append({text, timeMs, type});
	auto *label = new QLabel(text);
	label->setWordWrap(true);
	label->setOpenExternalLinks(true);
	listLayout->insertWidget(0, label);
}

void VTOLivingMsgView::clearMsgs()
{
	messages.clear();
	while (listLayout->count() > 1) {
		QLayoutItem *item = listLayout->takeAt(0);
		delete item->widget();
		delete item;
	}
}

void VTOLivingMsgView::showView(bool visible)
{
	setVisible(visible);
}

void VTOLivingMsgView::hideEvent(QHideEvent *event)
{
	emit hideSignal();
	VTOSideBarDialogView::hideEvent(event);
}

void VTOLivingMsgView::closeEvent(QCloseEvent *event)
{
	// The list lives as long as the frame; closing only hides it.
	hide();
	event->ignore();
}

QString format_toast_link(const QString &message, const QString &url, const QString &linkText)
{
	const QString link =
		QStringLiteral("<a href=\"%1\"><span style=\"color:#effc35;\">%2</span></a>").arg(url, linkText);
	QString html = message;
	if (!url.isEmpty())
		html.replace(url, link, Qt::CaseInsensitive);
	html.replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
	return html;
}
