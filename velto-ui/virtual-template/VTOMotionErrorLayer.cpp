/*
 * Builds a frameless floating tip with a text and a close button, and runs the timer that hides
 * it. showView starts the timer and shows the window; the timeout and the close button both end in
 * hideView. The text and alignment accessors work directly on the label, which holds that state
 * itself.
 */
#include "VTOMotionErrorLayer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

VTOMotionErrorLayer::VTOMotionErrorLayer(QWidget *parent, int displayMs) : QFrame(parent), displayMs_(displayMs)
{
	if (objectName().isEmpty())
		setObjectName(QStringLiteral("VTOMotionErrorLayer"));
	resize(369, 139);
	setWindowTitle(tr("Frame"));
	outerLayout_ = new QHBoxLayout(this);
	outerLayout_->setObjectName(QStringLiteral("horizontalLayout_2"));
	outerLayout_->setSpacing(0);
	outerLayout_->setContentsMargins(0, 0, 0, 0);
	contentFrame_ = new QFrame(this);
	contentFrame_->setObjectName(QStringLiteral("contentFrame"));
	contentFrame_->setFrameShape(QFrame::StyledPanel);
	contentFrame_->setFrameShadow(QFrame::Raised);
	outerLayout_->addWidget(contentFrame_);
	contentLayout_ = new QHBoxLayout(contentFrame_);
	contentLayout_->setObjectName(QStringLiteral("horizontalLayout"));
	// A margin of -1 leaves the left side at the style's default.
	contentLayout_->setContentsMargins(-1, 5, 5, 5);
	titleLabel_ = new QLabel(contentFrame_);
	titleLabel_->setObjectName(QStringLiteral("titleLabel"));
	titleLabel_->setAlignment(Qt::AlignCenter);
	titleLabel_->setWordWrap(true);
	// Shown until setText replaces it.
	titleLabel_->setText(tr("virtual.resource.execute.fail.tip"));
	contentLayout_->addWidget(titleLabel_, 1);
	closeButton_ = new QPushButton(contentFrame_);
	closeButton_->setObjectName(QStringLiteral("closeButton"));
	closeButton_->setCursor(Qt::PointingHandCursor);
	closeButton_->setToolTip(tr("Close"));
	contentLayout_->addWidget(closeButton_, 0, Qt::AlignHCenter | Qt::AlignTop);

	// A tool window: it floats over the picker without a task-bar entry and
	// without taking the focus from it.
	setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
	setAttribute(Qt::WA_TranslucentBackground);
	setAttribute(Qt::WA_ShowWithoutActivating);
	connect(&timer_, &QTimer::timeout, this, &VTOMotionErrorLayer::hideView);
	connect(closeButton_, &QPushButton::clicked, this, &VTOMotionErrorLayer::hideView);
}

void VTOMotionErrorLayer::setText(const QString &text)
{
	titleLabel_->setText(text);
}

QString VTOMotionErrorLayer::text() const
{
	return titleLabel_->text();
}

void VTOMotionErrorLayer::setAlignment(Qt::Alignment alignment)
{
	titleLabel_->setAlignment(alignment);
}

Qt::Alignment VTOMotionErrorLayer::alignment() const
{
	return titleLabel_->alignment();
}

// Starting a running timer restarts it: with 5000 ms, a second call 3000 ms after the first hides
// the tip 8000 ms after the first.
void VTOMotionErrorLayer::showView()
{
	timer_.setInterval(displayMs_);
	timer_.setSingleShot(true);
	timer_.start();
	show();
}

// Stops the timer as well, so that after an early close no timeout is pending and isTimerActive is
// false.
void VTOMotionErrorLayer::hideView()
{
	timer_.stop();
	hide();
}
