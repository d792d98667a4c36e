/*
 * Builds a row of icon buttons, one for each default service, and runs the service's add command
 * on a click. initialize() makes the buttons and sets their icon, enabled state and tooltip
 * through updateButtonIcon(), which signals call again later for the cloud and custom RTMP
 * services. The clickable part is a child hover button that eventFilter() makes on the first Enter
 * and shows until the pointer leaves. The service name travels as the "channel_name" property from
 * button to hover button to runBtnCMD().
 */
#include "DefaultPlatformsAddList.h"
#include "ui_DefaultPlatformsAddList.h"

#include "ChannelCommands.h"
#include "ChannelCommonFunctions.h"

#include "VTOPlatformApi/VTOSyncServerManager.h"
#include "velto-login/VTOLoginDataHandler.h"

#include <libbasekit/basekit.h>
#include <libjournal/journal.h>
#include <libwidgetkit/ChannelDefines.h>
#include <libwidgetkit/VTOStyle.h>
#include <libwidgetkit/VTOSvg.h>

#include <QEvent>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

using namespace channel_data;

namespace {

const QString k_cloudB2B = QStringLiteral("TORVU Cloud B2B");
const QString k_customRtmp = QStringLiteral("Custom RTMP");
// The strip's icons are drawn at four times their size to stay sharp when scaled.
constexpr int k_svgScale = 4;

// A service with no picture of its own is drawn by name in the strip's
// capsule style: the generic "+" alone told the user nothing.
QPixmap named_capsule(const QString &name, const QSize &size)
{
	const qreal scale = k_svgScale;
	// For 90 by 33 this is a pixmap of 360 by 132; the painter is scaled by 4, so all coordinates
	// below stay in logical units.
	QPixmap pixmap(size * k_svgScale);
	pixmap.fill(Qt::transparent);
	QPainter painter(&pixmap);
	painter.setRenderHint(QPainter::Antialiasing);
	painter.setRenderHint(QPainter::TextAntialiasing);
	painter.scale(scale, scale);
	painter.setPen(QPen(QColor(0x3d, 0x3d, 0x3d), 1));
	painter.setBrush(QColor(0x1e, 0x1e, 0x1e));
	// Inset by half a pixel so the 1 pixel outline falls on whole pixels. At height 33 the shape
	// is 32 high, and a radius of 16 makes its ends full half circles.
	painter.drawRoundedRect(QRectF(3.5, 0.5, size.width() - 7, size.height() - 1), 16, 16);
	painter.setPen(Qt::NoPen);
	painter.setBrush(QColor(0x5c, 0x5c, 0x5c));
	painter.drawEllipse(QPointF(16.5, size.height() / 2.0), 9, 9);
	QFont font(QStringLiteral("DejaVu Sans"));
	font.setBold(true);
	font.setPixelSize(10);
	painter.setFont(font);
	painter.setPen(Qt::white);
	// The box runs from 7.5 to 25.5, centred on the disc at 16.5.
	painter.drawText(QRectF(7.5, 0, 18, size.height()), Qt::AlignCenter, name.left(1).toUpper());
	font.setPixelSize(9);
	painter.setFont(font);
	painter.setPen(QColor(0xba, 0xba, 0xba));
	// Text starts right of the disc and stops 8 short of the edge: 90 - 29 - 8 leaves 53, and a
	// longer name is cut with an ellipsis.
	const QRectF text(29, 0, size.width() - 29 - 8, size.height());
	painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
			 QFontMetrics(font).elidedText(name, Qt::ElideRight, int(text.width())));
	return pixmap;
}

} // namespace

DefaultPlatformsAddList::DefaultPlatformsAddList(QWidget *parent)
	: QFrame(parent), ui(std::make_unique<Ui::DefaultPlatformsAddList>())
{
	ui->setupUi(this);
	initialize();
	vto_add_css(this, {QStringLiteral("DefaultPlatformsAddList")});
}

DefaultPlatformsAddList::~DefaultPlatformsAddList() = default;

void DefaultPlatformsAddList::initialize()
{
	const QStringList names = getDefaultPlatforms();
	for (const QString &name : names) {
		const QString platform = getPlatformNameOfService(name);
		auto *button = new QToolButton();
		// Set before updateButtonIcon(), which replaces the object name for the cloud service.
		button->setObjectName(name);
		button->setToolButtonStyle(Qt::ToolButtonIconOnly);
		updateButtonIcon(name, button, platform);

		// The button is the context: the refresh runs on its thread and ends with it.
		const auto refresh = [this, name, button, platform] { updateButtonIcon(name, button, platform); };
		if (platform == k_cloudB2B)
			connect(VTOLoginDataHandler::instance(), &VTOLoginDataHandler::updateZRB2BIcon, button,
				refresh);
		else if (platform == k_customRtmp)
			connect(VTOSyncServerManager::instance(), &VTOSyncServerManager::libraryNeedUpdate, button,
				refresh);

		// Its hover button comes with the first hover: its images are read
		// whenever it is polished, shown or not.
		button->setProperty("channel_name", name);
		button->setProperty("channel_platform", platform);
		button->installEventFilter(this);

		// The layout reparents the button to this frame, which then owns it.
		ui->DefaultPlatformsLayout->addWidget(button);
	}
	if (!names.isEmpty()) {
		auto *space = new QLabel();
		space->setObjectName(QStringLiteral("spaceLabel"));
		ui->DefaultPlatformsLayout->addWidget(space);
	}
}

void DefaultPlatformsAddList::updateButtonIcon(const QString &name, QToolButton *button, const QString &platform)
{
	if (vto_get_app_exiting())
		return;
	QSize size(90, 33);
	QString path;
	if (!name.contains(k_customRtmp)) {
		path = getPlatformImageFromName(name, DashboardButtonIcon, QStringLiteral("btn-mych.+"),
						QStringLiteral("\\.svg"));
		if (platform.contains(k_cloudB2B)) {
			size = QSize(95, 33);
			button->setObjectName(QStringLiteral("ZRB2B"));
		}
	} else {
		path = g_defaultRTMPAddButtonIcon;
	}
	QIcon icon;
	// Getting the generic icon path back means the service has no picture of its own. Otherwise an
	// SVG is painted at four times its size, 360 by 132 for the usual button, and any other format
	// is loaded as it is.
	if (path == g_dashboardButtonIcon)
		icon.addPixmap(named_capsule(translatePlatformName(name), size), QIcon::Normal, QIcon::Off);
	else if (QFileInfo(path).suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) != 0)
		icon.addFile(path, QSize(), QIcon::Normal, QIcon::Off);
	else
		icon.addPixmap(vto_shared_paint_svg(path, size * k_svgScale), QIcon::Normal, QIcon::Off);
	button->setAccessibleName(translatePlatformName(name));
	button->setIconSize(size);
	button->setIcon(icon);
	// Its hover button is a child: disabled with it.
	const QString missing = signInMissingText(name);
	// An empty text means sign-in is possible; otherwise the same text disables the button and
	// explains why.
	button->setEnabled(missing.isEmpty());
	button->setToolTip(missing);
	button->setAccessibleDescription(missing);
}

void DefaultPlatformsAddList::runBtnCMD()
{
	// This is a public slot: called directly it has no sender, and runs "add" with nothing to
	// hide.
	QObject *source = sender();
	const QVariant property = source ? source->property("channel_name") : QVariant();
	const QString cmd = property.isValid() ? property.toString() : QStringLiteral("add");
	const QByteArray controls = (QStringLiteral("Default Platform") + cmd).toUtf8();
	vto_ui_step(false, "Channels", controls.constData(), "clicked", __FILE__, __LINE__);
	if (auto *hover = qobject_cast<QWidget *>(source))
		hover->hide();
	runCMD(cmd);
}

void DefaultPlatformsAddList::changeEvent(QEvent *event)
{
	QFrame::changeEvent(event);
	if (event->type() == QEvent::LanguageChange)
		ui->retranslateUi(this);
}

// Returns the button's one hover child, making it hidden on the first call. Later calls find it
// through the direct-child search, so the click is connected once.
QToolButton *DefaultPlatformsAddList::hoverButton(QToolButton *button)
{
	if (auto *hover = button->findChild<QToolButton *>(QString(), Qt::FindDirectChildrenOnly))
		return hover;
	auto *hover = new QToolButton(button);
	hover->setObjectName(QStringLiteral("hoverBtn"));
	hover->setToolButtonStyle(Qt::ToolButtonIconOnly);
	hover->setProperty("channel_name", button->property("channel_name"));
	if (button->property("channel_platform").toString().contains(k_cloudB2B))
		hover->setProperty("fix_platform_name", QStringLiteral("ZRB2B"));
	hover->hide();
	connect(hover, &QToolButton::clicked, this, &DefaultPlatformsAddList::runBtnCMD, Qt::QueuedConnection);
	return hover;
}

bool DefaultPlatformsAddList::eventFilter(QObject *watched, QEvent *event)
{
	auto *button = qobject_cast<QToolButton *>(watched);
	if (!button || (event->type() != QEvent::Enter && event->type() != QEvent::Leave))
		return false;
	// Leave only looks the child up, so it never creates one.
	QToolButton *hover = event->type() == QEvent::Enter
				     ? hoverButton(button)
				     : button->findChild<QToolButton *>(QString(), Qt::FindDirectChildrenOnly);
	// The child is disabled along with its button, so a service that cannot be signed in to gets
	// no hover.
	if (!hover || !hover->isEnabled())
		return false;
	switch (event->type()) {
	case QEvent::Enter:
		hover->show();
		return true;
	case QEvent::Leave:
		hover->hide();
		return true;
	default:
		return false;
	}
}
