#include "VTOMotionErrorLayer.h"

#include "locale.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

VTOMotionErrorLayer::VTOMotionErrorLayer(QWidget *parent, int timeoutMs) : QFrame(parent), timeoutMs_(timeoutMs)
{
	setObjectName(QStringLiteral("VTOMotionErrorLayer"));
	setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
	setAttribute(Qt::WA_TranslucentBackground);
	setAttribute(Qt::WA_ShowWithoutActivating);
	auto *outer = new QHBoxLayout(this);
	outer->setContentsMargins(0, 0, 0, 0);
	auto *content = new QFrame(this);
	content->setObjectName(QStringLiteral("contentFrame"));
	outer->addWidget(content);
	auto *layout = new QHBoxLayout(content);
	layout->setContentsMargins(15, 0, 10, 0);
	titleLabel_ = new QLabel(lookup_text("virtual.resource.execute.fail.tip"), content);
	titleLabel_->setObjectName(QStringLiteral("titleLabel"));
	titleLabel_->setWordWrap(true);
	layout->addWidget(titleLabel_, 1);
	closeButton_ = new QPushButton(content);
	closeButton_->setObjectName(QStringLiteral("closeButton"));
	closeButton_->setCursor(Qt::PointingHandCursor);
	closeButton_->setToolTip(lookup_text("Close"));
	layout->addWidget(closeButton_, 0, Qt::AlignVCenter);
	timer_ = new QTimer(this);
	timer_->setSingleShot(true);
	connect(timer_, &QTimer::timeout, this, &VTOMotionErrorLayer::hideLayer);
	connect(closeButton_, &QPushButton::clicked, this, &VTOMotionErrorLayer::hideLayer);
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

void VTOMotionErrorLayer::showView()
{
	timer_->start(timeoutMs_);
	show();
}

void VTOMotionErrorLayer::hideLayer()
{
	timer_->stop();
	hide();
}
