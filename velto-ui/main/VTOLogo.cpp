#include "VTOLogo.h"

#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"

#include <host-api/host-api.h>
#include <libwidgetkit/VTOStyle.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>

VTOLogo::VTOLogo(QWidget *parent) : QPushButton(parent)
{
	setObjectName(QStringLiteral("VTOLogo"));
	setFlat(true);
	auto *layout = new QHBoxLayout(this);
	layout->setObjectName(QStringLiteral("horizontalLayout"));
	layout->setSpacing(0);
	layout->setContentsMargins(0, 0, 0, 0);
	logo = new QLabel(this);
	logo->setObjectName(QStringLiteral("logo"));
	logo->setScaledContents(true);
	layout->addWidget(logo, 0, Qt::AlignLeft | Qt::AlignVCenter);
	layout->addSpacing(5);
	updateInfo = new QLabel(QString::fromUtf8(vto_translate("Main.App.Update.Tips")), this);
	updateInfo->setObjectName(QStringLiteral("update_info"));
	updateInfo->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
	layout->addWidget(updateInfo, 0, Qt::AlignLeft | Qt::AlignVCenter);

	vto_add_css(this, {QStringLiteral("VTOLogo")});
	setCursor(Qt::ArrowCursor);
	setUpdateVisible(false);
	// Drawn at four times the caption's 140 x 18: sharp on any screen.
	QPixmap picture;
	loadPixmap(picture, QStringLiteral(":/resource/images/main-logo.png"), QSize(560, 72));
	logo->setPixmap(picture);
}

VTOLogo::~VTOLogo() = default;

void VTOLogo::setUpdateVisible(bool visible)
{
	updateInfo->setVisible(visible);
	hasUpdate = visible;
	updateText = updateInfo->text();
	vto_flush_style(this, "updateSize", visible);
}

void VTOLogo::setFeedback(const char *property, bool on)
{
	if (!isEnabled())
		return;
	updateInfo->setProperty(property, on);
	for (QWidget *child : updateInfo->findChildren<QWidget *>())
		child->setProperty(property, on);
	vto_flush_style_recursive(updateInfo);
}

bool VTOLogo::event(QEvent *event)
{
	switch (event->type()) {
	case QEvent::MouseButtonPress:
		setFeedback("press", true);
		break;
	case QEvent::MouseButtonRelease:
		setFeedback("press", false);
		break;
	case QEvent::Enter:
		setFeedback("hover", true);
		break;
	case QEvent::Leave:
		setFeedback("hover", false);
		break;
	default:
		break;
	}
	return QPushButton::event(event);
}

void VTOLogo::enterEvent(QEnterEvent *event)
{
	QWidget::enterEvent(event);
	setFeedback("hover", true);
}

void VTOLogo::leaveEvent(QEvent *event)
{
	QWidget::leaveEvent(event);
	setFeedback("hover", false);
}
