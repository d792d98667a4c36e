/*
 * Composes an avatar and a badge into one picture on a worker and paints the result as a label.
 * setPixmap() and setPlatformPixmap() store their inputs and restart a short timer; when it fires,
 * delayDraw() copies the inputs into a snapshot and queues compose(). The finished images come
 * back to the GUI thread through takeComposition(), which turns them into pixmaps and triggers a
 * repaint. The label and its queued tasks share a DrawState, which can outlive the label and tells
 * late tasks to skip.
 */
#include "ComplexHeaderIcon.h"

#include "ChannelCommonFunctions.h"
#include "VTOChannelDataAPI.h"

#include <libwidgetkit/ChannelDefines.h>
#include <libwidgetkit/VTOImages.h>
#include <libwidgetkit/VTOStyle.h>
#include <libwidgetkit/VTOSvg.h>

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QTimer>

#include <atomic>
#include <cmath>

namespace {

const QString k_live_ring_path = QStringLiteral(":/channels/resource/images/ChannelsSource/badge-liveon.svg");
constexpr int k_live_ring_side = 38;
constexpr int k_draw_delay_ms = 100;
const QColor k_dim_colour(10, 10, 10, 50);

QSize times(const QSize &size, double factor)
{
	return QSize(qRound(size.width() * factor), qRound(size.height() * factor));
}

} // namespace

// pending goes up on the GUI thread in delayDraw() and down in the worker task, on the skip path
// as well as after composing. Both fields are atomic because two threads use them.
struct ComplexHeaderIcon::DrawState {
	std::atomic<bool> destroying{false};
	std::atomic<int> pending{0};
};

ComplexHeaderIcon::ComplexHeaderIcon(QWidget *parent)
	: QLabel(parent), m_defaultAvatarPath(channel_data::g_defaultHeaderIcon), m_state(std::make_shared<DrawState>())
{
	vto_add_css(this, {QStringLiteral("ComplexHeaderIcon")});
	m_drawTimer = new QTimer(this);
	// Each start() begins the 100 ms again, so setPixmap() followed at once by setPlatformPixmap()
	// gives one composition, not two.
	m_drawTimer->setSingleShot(true);
	m_drawTimer->setInterval(k_draw_delay_ms);
	connect(m_drawTimer, &QTimer::timeout, this, &ComplexHeaderIcon::delayDraw, Qt::QueuedConnection);
	connect(this, &ComplexHeaderIcon::paintingFinished, this, qOverload<>(&QWidget::update), Qt::QueuedConnection);
	const QSize ringSize(k_live_ring_side * 4, k_live_ring_side * 4);
	m_liveRingPixmap = vto_load_pixmap(k_live_ring_path, ringSize);
	if (m_liveRingPixmap.isNull())
		m_liveRingPixmap = vto_shared_paint_svg(k_live_ring_path, ringSize);
	// A label that is never given a picture still gets its default avatar drawn.
	m_drawTimer->start();
	setFocusPolicy(Qt::NoFocus);
}

// Tasks still queued see the flag and skip; one already composing hands its
// result to a guarded call that finds the label gone. Nothing to wait for.
ComplexHeaderIcon::~ComplexHeaderIcon()
{
	m_state->destroying = true;
}

void ComplexHeaderIcon::setPixmap(const QString &path, const QSize &size, bool round, double scale)
{
	m_avatarPath = path;
	m_avatarSize = size;
	m_avatarRound = round;
	m_avatarScale = scale > 0 ? scale : 1.0;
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

void ComplexHeaderIcon::setPixmapPath(const QString &path)
{
	m_avatarPath = path;
}

void ComplexHeaderIcon::setActive(bool active)
{
	m_liveRing = active;
	// Polishing again makes style sheet rules on the Active property take effect; the ring itself
	// is added in paintEvent(), so no new composition is needed.
	style()->unpolish(this);
	style()->polish(this);
	update();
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

int ComplexHeaderIcon::pendingCompositions() const
{
	return m_state->pending.load();
}

void ComplexHeaderIcon::delayDraw()
{
	if (m_state->destroying)
		return;
	m_state->pending.fetch_add(1);

	m_ratio = window()->devicePixelRatioF();
	m_enabled = isEnabled();
	const QRect contents = contentsRect();
	m_contentsRect = QRect(QPoint(0, 0), times(contents.size(), m_ratio));
	// The picture is composed in device pixels: a 40 by 40 label at ratio 1.5 gives 60 by 60.
	m_widgetRect = QRect(QPoint(0, 0), times(size(), m_ratio));
	m_deviceWidth = static_cast<int>(width() * m_ratio);
	m_deviceHeight = static_cast<int>(height() * m_ratio);

	Snapshot snapshot;
	snapshot.avatarPath = m_avatarPath;
	snapshot.badgePath = m_badgePath;
	snapshot.defaultAvatarPath = m_defaultAvatarPath;
	snapshot.avatarSize = m_avatarSize;
	snapshot.badgeSize = m_badgeSize;
	snapshot.avatarScale = m_avatarScale;
	snapshot.avatarRound = m_avatarRound;
	snapshot.badgeRound = m_badgeRound;
	snapshot.enabled = m_enabled;
	snapshot.useContentsRect = m_useContentsRect;
	snapshot.padding = m_padding;
	snapshot.contentsRect = m_contentsRect;
	snapshot.widgetRect = m_widgetRect;
	snapshot.deviceWidth = m_deviceWidth;
	snapshot.deviceHeight = m_deviceHeight;
	snapshot.ratio = m_ratio;

	// The worker never reads the label: it gets the snapshot and the shared
	// state, and the guard is only looked at on the GUI thread.
	const QPointer<ComplexHeaderIcon> label(this);
	VTOChannelDataAPI::instance()->runOnWorkerThread([state = m_state, snapshot, label]() {
		// Only the newest of the queued compositions is worth its work.
		if (state->destroying || state->pending.load() > 1) {
			// With three tasks waiting the count is 3: the first skips and leaves 2, the second
			// skips and leaves 1, and the third composes.
			state->pending.fetch_sub(1);
			return;
		}
		Composition composition = compose(snapshot);
		// The application object is the context, so the call runs on the GUI thread, where the
		// label is also destroyed; it cannot vanish between the check and its use.
		QMetaObject::invokeMethod(
			QCoreApplication::instance(),
			[label, composition = std::move(composition)]() {
				if (label)
					label->takeComposition(composition);
			},
			Qt::QueuedConnection);
		state->pending.fetch_sub(1);
	});
}

ComplexHeaderIcon::Composition ComplexHeaderIcon::compose(const Snapshot &s)
{
	Composition out;
	auto *store = VTOChannelDataAPI::instance();

	// Four times the logical size keeps detail: 30 by 30 at scale 1.5 asks for 180 by 180.
	const QSize avatarRequest = times(s.avatarSize, 4 * s.avatarScale);
	QImage avatar;
	if (!s.avatarPath.isEmpty())
		avatar = store->getCachedImage(s.avatarPath, avatarRequest);
	// An empty path and an image that could not be had both end at the default avatar; if that
	// fails too, the picture has no avatar.
	if (avatar.isNull())
		loadImage(avatar, s.defaultAvatarPath, avatarRequest);
	if (!avatar.isNull() && avatar.size() != avatarRequest) {
		avatar = avatar.scaled(avatarRequest, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
		avatar.setDevicePixelRatio(s.ratio);
	}
	if (!avatar.isNull() && s.avatarRound) {
		if (avatar.width() != avatar.height())
			avatar = vto_shared_get_cube_pix(avatar);
		avatar = vto_shared_circle_mask_image(avatar);
	}

	QImage badge;
	if (!s.badgePath.isEmpty())
		badge = store->getCachedImage(s.badgePath, times(s.badgeSize, 4));
	if (!badge.isNull()) {
		const QSize target = times(s.badgeSize, s.ratio);
		if (badge.size() != target) {
			badge = badge.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
			badge.setDevicePixelRatio(s.ratio);
		}
		if (s.badgeRound)
			badge = vto_shared_circle_mask_image(badge);
	}

	QImage composed(s.deviceWidth, s.deviceHeight, QImage::Format_ARGB32_Premultiplied);
	// A label of zero width or height gives a null image; nothing is drawn then, and paintEvent()
	// returns early.
	if (!composed.isNull()) {
		composed.fill(Qt::transparent);
		QPainter painter(&composed);
		painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
		painter.setPen(Qt::NoPen);
		painter.setBrush(Qt::NoBrush);
		const int p = static_cast<int>(s.padding * s.ratio);
		const QRect r = (s.useContentsRect ? s.contentsRect : s.widgetRect).adjusted(p, p, -p, -p);
		if (!avatar.isNull() && !r.isEmpty()) {
			painter.drawImage(QRect(r.topLeft(), avatar.size().scaled(r.size(), Qt::KeepAspectRatio)),
					  avatar);
			if (!s.enabled) {
				painter.setBrush(k_dim_colour);
				painter.drawEllipse(r);
				painter.setBrush(Qt::NoBrush);
			}
		}
		if (!badge.isNull()) {
			const QSize bs = badge.size();
			// QRect::right() is left + width - 1. A 40 by 40 label at ratio 1 with padding 6 has r
			// from 6 to 33, so a 16 pixel badge gets x = 33 + 6 - 16 = 23 and y = 33 - 16 = 17,
			// reaching past the right edge of r.
			const int x = r.right() + 6 * static_cast<int>(std::trunc(s.ratio)) - bs.width();
			const QRect br(x, r.bottom() - bs.height(), bs.width(), bs.height());
			painter.drawImage(QRect(br.topLeft(), bs.scaled(br.size(), Qt::KeepAspectRatio)), badge);
			if (!s.enabled) {
				painter.setBrush(k_dim_colour);
				painter.drawEllipse(br);
			}
		}
	}

	out.avatar = avatar;
	out.badge = badge;
	out.composed = composed;
	return out;
}

void ComplexHeaderIcon::takeComposition(const Composition &composition)
{
	// QPixmap belongs to the GUI thread, which is why the worker hands over QImages.
	m_avatar = QPixmap::fromImage(composition.avatar);
	m_badge = QPixmap::fromImage(composition.badge);
	m_composed = QPixmap::fromImage(composition.composed);
	emit paintingFinished();
}

void ComplexHeaderIcon::paintEvent(QPaintEvent *)
{
	if (m_composed.isNull())
		return;
	QPainter painter(this);
	painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
	painter.setBrush(Qt::transparent);
	if (m_liveRing && !m_liveRingPixmap.isNull()) {
		const double ratio = devicePixelRatioF();
		// Scaled once a screen scale, not once a paint.
		if (m_liveRingScaled.isNull() || m_liveRingScaledRatio != ratio) {
			m_liveRingScaled =
				m_liveRingPixmap.scaled(times(QSize(k_live_ring_side, k_live_ring_side), ratio),
							Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
			m_liveRingScaled.setDevicePixelRatio(ratio);
			m_liveRingScaledRatio = ratio;
		}
		painter.drawPixmap(QRect(2, 2, k_live_ring_side, k_live_ring_side), m_liveRingScaled);
	}
	// The pixmap is in device pixels and is mapped on to the logical rect. It comes after the
	// ring, so the avatar covers the ring where they overlap.
	painter.drawPixmap(rect(), m_composed);
}
