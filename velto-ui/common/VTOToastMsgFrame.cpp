#include "VTOToastMsgFrame.h"

#include <libbasekit/basekit.h>
#include <libjournal/journal.h>

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextOption>

namespace {

constexpr int k_corner_gap = 7;

} // namespace

VTOToastMsgFrame::VTOToastMsgFrame(QWidget *parent) : QFrame(parent)
{
	setAttribute(Qt::WA_NativeWindow);

	hideTimer.setSingleShot(true);
	connect(&hideTimer, &QTimer::timeout, this, &QWidget::hide);

	setCursor(Qt::ArrowCursor);

	closeButton = new QPushButton(this);
	closeButton->setObjectName(QStringLiteral("toastMsgCloseBtn"));
	closeButton->setFocusPolicy(Qt::NoFocus);
	closeButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
	closeButton->setFixedSize(16, 16);
	connect(closeButton, &QPushButton::clicked, this, [this] {
		vto_ui_step(false, "main/giphy-sticker", "close toast button", "Click", __FILE__, __LINE__);
		HideToast();
	});

	messageEdit = new QTextEdit(this);
	messageEdit->setObjectName(QStringLiteral("toastMsgEdit"));
	messageEdit->setReadOnly(true);
	messageEdit->setTextInteractionFlags(Qt::NoTextInteraction);
	messageEdit->setContextMenuPolicy(Qt::NoContextMenu);
	messageEdit->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
	messageEdit->setAlignment(Qt::AlignCenter);
	messageEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	messageEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	messageEdit->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
	messageEdit->setCursor(Qt::ArrowCursor);
	messageEdit->viewport()->setCursor(Qt::ArrowCursor);

	auto *layout = new QHBoxLayout(this);
	layout->setContentsMargins(10, 10, 10, 10);
	layout->setSpacing(0);
	layout->addWidget(messageEdit);
}

VTOToastMsgFrame::~VTOToastMsgFrame()
{
	if (hideTimer.isActive())
		hideTimer.stop();
}

void VTOToastMsgFrame::SetMessage(const QString &message)
{
	QTextOption option = messageEdit->document()->defaultTextOption();
	option.setAlignment(Qt::AlignCenter);
	// A long word breaks inside instead of widening the toast.
	option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
	messageEdit->document()->setDefaultTextOption(option);
	messageEdit->setText(message);
	vto_async_call(this, [this] { resizeToContent(); });
}

QString VTOToastMsgFrame::GetMessage() const
{
	return messageEdit->toPlainText();
}

void VTOToastMsgFrame::SetShowWidth(int width)
{
	showWidth = width;
	vto_async_call(this, [this] { resizeToContent(); });
}

void VTOToastMsgFrame::ShowToast()
{
	raise();
	hideTimer.start(hideDelay);
	vto_async_call(this, [this] {
		show();
		resizeToContent();
	});
}

void VTOToastMsgFrame::HideToast()
{
	if (hideTimer.isActive())
		hideTimer.stop();
	hide();
}

void VTOToastMsgFrame::resizeToContent()
{
	const QMargins margins = layout()->contentsMargins();
	const double height = messageEdit->document()->size().height() + margins.top() + margins.bottom() + 10;
	resize(showWidth, static_cast<int>(height));
	emit resizeFinished();
}

void VTOToastMsgFrame::resizeEvent(QResizeEvent *event)
{
	closeButton->move(width() - closeButton->width() - k_corner_gap, k_corner_gap);
	closeButton->raise();
	QFrame::resizeEvent(event);
	resizeToContent();
}
