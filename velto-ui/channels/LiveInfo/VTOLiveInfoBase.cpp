/*
 * Builds the small frame with the resolution guide link and hands a click on it to the callback
 * the caller passed in.
 */
#include "VTOLiveInfoBase.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>

QFrame *VTOLiveInfoBase::createResolutionButtonsFrame(QWidget *parent, bool isCloudService,
						      std::function<void()> onClicked)
{
	auto *frame = new QFrame(parent);
	frame->setObjectName(QStringLiteral("ResolutionFrame"));
	frame->setFrameShape(QFrame::NoFrame);
	auto *layout = new QHBoxLayout(frame);
	layout->setSpacing(5);
	layout->setContentsMargins(0, 0, 0, 0);

	auto *link = new QPushButton(frame);
	link->setObjectName(QStringLiteral("ToResolutionBtn"));
	link->setCursor(Qt::PointingHandCursor);
	link->setFocusPolicy(Qt::NoFocus);
	// TODO(cloud B2B platform): the cloud service's own guide title.
	Q_UNUSED(isCloudService)
	link->setText(QCoreApplication::translate("VTOLiveInfoBase", "ResolutionGuide.MainTitle"));
	layout->addWidget(link);
	// The frame is the connection's context, so the callback is dropped together with it. An empty
	// std::function is skipped because calling one throws.
	QObject::connect(link, &QPushButton::clicked, frame, [onClicked = std::move(onClicked)] {
		if (onClicked)
			onClicked();
	});
	return frame;
}
