#include "ComplexHeaderIcon.h"

#include <QTimer>

// TODO(ComplexHeaderIcon): compose the avatar and badge on the store's worker and paint the result.
ComplexHeaderIcon::ComplexHeaderIcon(QWidget *parent) : QLabel(parent)
{
	m_drawTimer = new QTimer(this);
	m_drawTimer->setSingleShot(true);
	m_drawTimer->setInterval(100);
	connect(m_drawTimer, &QTimer::timeout, this, &ComplexHeaderIcon::delayDraw);
	setFocusPolicy(Qt::NoFocus);
}

ComplexHeaderIcon::~ComplexHeaderIcon() = default;

void ComplexHeaderIcon::setPixmap(const QString &path, const QSize &size, bool round)
{
	m_avatarPath = path;
	m_avatarSize = size;
	m_avatarRound = round;
	m_drawTimer->start();
}

void ComplexHeaderIcon::setPlatformPixmap(const QString &path, const QSize &size, bool round)
{
	m_badgePath = path;
	m_badgeSize = size;
	m_badgeRound = round;
	m_drawTimer->start();
}

void ComplexHeaderIcon::setDefaultAvatarPath(const QString &path)
{
	m_defaultAvatarPath = path;
}

void ComplexHeaderIcon::setActive(bool active)
{
	m_liveRing = active;
}

void ComplexHeaderIcon::setPadding(int padding)
{
	m_padding = padding;
	update();
}

void ComplexHeaderIcon::setUseContentsRect(bool use)
{
	m_useContentsRect = use;
	update();
}

void ComplexHeaderIcon::paintEvent(QPaintEvent *event)
{
	QLabel::paintEvent(event);
}

void ComplexHeaderIcon::delayDraw() {}
