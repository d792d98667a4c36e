/*
 * Draws the bar over the two previews of dual output: a centred caption with channel icons for
 * each side, an eye button for each preview and a settings button. Icons follow the channel
 * store's signals, and the eye buttons ask VTOBasic, which calls the show slots back. When space
 * runs out a side first drops its channel names, then its caption, and the settings button drops
 * its text; the widths needed are remembered so that each returns when it fits. These checks are
 * driven by the rows' resize and move events, often through posted calls so that layouts settle
 * first.
 */
#include "VTODualOutputTitle.h"

#include "VTOBasic.h"
#include "VTOMainView.h"
#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "locale.hpp"
#include "obs-app.hpp"

#include <libbasekit/basekit.h>
#include <libwidgetkit/VTOImages.h>
#include <libwidgetkit/VTOStyle.h>
#include <libwidgetkit/VTOSvg.h>
#include <libwidgetkit/VTOViews.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>

#include <algorithm>

namespace {

constexpr int k_dual_title_height = 40;
// The two 66 px margins of a caption area's layout.
constexpr int k_dual_title_area_margins = 132;
// The settings text gives way once a caption row comes within this distance of it.
constexpr int k_dual_title_setting_gap = 5;

QPushButton *dual_title_eye_button(QWidget *parent, const char *name, const char *tip)
{
	auto *button = new QPushButton(parent);
	button->setObjectName(QString::fromLatin1(name));
	button->setCheckable(true);
	// Set before the toggled signal is connected, so the starting state does not reach the
	// controller.
	button->setChecked(true);
	button->setToolTip(lookup_text(tip));
	return button;
}

// The caption row of one side: stretch, screen symbol, caption, dot, and the
// closing stretch that channel icons go in front of.
QWidget *dual_title_row(QWidget *area, const char *iconName, const char *captionKey, const char *dotName,
			QLabel *&caption, QLabel *&dot, QHBoxLayout *&rowLayout)
{
	// Placed by the bar (placeRow), centred with 66 px kept free each side.
	auto *row = new QWidget(area);

	rowLayout = new QHBoxLayout(row);
	rowLayout->setContentsMargins(0, 0, 0, 0);
	rowLayout->setSpacing(0);
	rowLayout->addStretch();
	auto *icon = new QLabel(row);
	icon->setObjectName(QString::fromLatin1(iconName));
	rowLayout->addWidget(icon);
	caption = new QLabel(lookup_text(captionKey), row);
	caption->setStyleSheet(QStringLiteral("margin-left: 4px"));
	rowLayout->addWidget(caption);
	rowLayout->addSpacing(4);
	dot = new QLabel(row);
	dot->setObjectName(QString::fromLatin1(dotName));
	dot->hide();
	rowLayout->addWidget(dot);
	rowLayout->addSpacing(7);
	rowLayout->addStretch();
	return row;
}

// An SVG is painted at 56 x 56, other formats load at their own size, and both are then cut to a
// circle. An empty path or a failed load gives a null pixmap, which is returned before the mask is
// applied.
QPixmap dual_title_platform_image(const QString &path)
{
	if (path.isEmpty())
		return {};
	QPixmap pixmap;
	if (path.toLower().endsWith(QStringLiteral(".svg")))
		pixmap = vto_shared_paint_svg(path, QSize(56, 56));
	else
		pixmap.load(path);
	return pixmap.isNull() ? pixmap : vto_shared_circle_mask_image(pixmap);
}

} // namespace

VTODualOutputTitle::VTODualOutputTitle(QWidget *parent) : QFrame(parent)
{
	setObjectName(QStringLiteral("dualOutputTitle"));
	setFixedHeight(k_dual_title_height);
	vto_set_css(this, {QStringLiteral("VTODualOutputTitle")});

	hArea = new QWidget(this);
	hRow = dual_title_row(hArea, "iconHPlatform", "DualOutput.Preview.Title.Horizontal", "hPlatformCircle",
			      hTitleLabel, hCircleLabel, hRowLayout);
	vArea = new QWidget(this);
	vRow = dual_title_row(vArea, "iconVPlatform", "DualOutput.Preview.Title.Vertical", "vPlatformCircle",
			      vTitleLabel, vCircleLabel, vRowLayout);

	hPreviewButton = dual_title_eye_button(this, "buttonHPreview", "DualOutput.Preview.Title.Horizontal.Tip.Hide");
	vPreviewButton = dual_title_eye_button(this, "buttonVPreview", "DualOutput.Preview.Title.Vertical.Tip.Hide");
	settingButton = new QRadioButton(lookup_text("DualOutput.Preview.Title.Settings"), this);
	settingButton->setObjectName(QStringLiteral("buttonSetting"));
	// It acts as a plain button: a click opens the settings and leaves no checked state behind.
	settingButton->setCheckable(false);
	// The gear (the indicator) is drawn after the text.
	settingButton->setLayoutDirection(Qt::RightToLeft);

	auto *layout = new QHBoxLayout(this);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->addWidget(hPreviewButton);
	layout->addWidget(vPreviewButton);
	layout->addStretch(1);
	layout->addWidget(settingButton);

	// The bar reacts to the size and position of these three widgets, which change after its own
	// resize event as layouts settle.
	hRow->installEventFilter(this);
	vRow->installEventFilter(this);
	settingButton->installEventFilter(this);

	// The controller owns the previews' visibility and calls back the show
	// slots below.
	connect(hPreviewButton, &QPushButton::toggled, this, [](bool shown) {
		if (VTOBasic *controller = VTOBasic::instance())
			controller->showHorizontalDisplay(shown);
	});
	connect(vPreviewButton, &QPushButton::toggled, this, [](bool shown) {
		if (VTOBasic *controller = VTOBasic::instance())
			controller->showVerticalDisplay(shown);
	});
	connect(settingButton, &QRadioButton::clicked, this, [] {
		// The settings are opened by slot name, with the Video page as the first argument; without
		// an application or main window the click does nothing.
		if (QObject *main = App() ? static_cast<QObject *>(App()->GetMainWindow()) : nullptr)
			QMetaObject::invokeMethod(main, "onPopupSettingView", Qt::AutoConnection,
						  Q_ARG(QString, QStringLiteral("Video")), Q_ARG(QString, QString()));
	});
	connectLater();

	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	connect(store, &VTOChannelDataAPI::sigSetChannelDualOutput, this, &VTODualOutputTitle::onPlatformChanged);
	// A channel not yet assigned to an output gets no icon here; it gets one when
	// sigSetChannelDualOutput reports its side.
	connect(store, &VTOChannelDataAPI::channelAdded, this, [this](const QString &uuid) {
		const int output = VTOChannelDataAPI::instance()->getChannelInfoValue<int>(
			uuid, channel_data::g_channelDualOutput, channel_data::NoSet);
		if (output != channel_data::NoSet)
			onPlatformChanged(uuid, channel_data::ChannelDualOutput(output));
	});
	connect(store, &VTOChannelDataAPI::channelRemoved, this,
		[this](const QString &uuid, const QVariantMap &) { removePlatformIcon(uuid); });

	// Posted so that the icons for channels already in the store are added after construction.
	// addPlatformIcon skips one that a signal has added meanwhile.
	post(&VTODualOutputTitle::initPlatformIcon);
}

void VTODualOutputTitle::connectLater()
{
	// The frame that holds the bar: the main view of the studio, or the
	// top-level window the bar sits in.
	auto *frame = qobject_cast<VTOMainView *>(vto_get_main_view());
	if (!frame)
		frame = qobject_cast<VTOMainView *>(vto_get_toplevel_view(this));
	// The settings cannot be opened while going live is pending.
	if (frame)
		connect(frame, &VTOMainView::onGolivePending, settingButton, &QWidget::setDisabled);
}

// Queues a member function for later. The object's id is taken now and checked before the call, so
// a bar destroyed in between is not touched.
void VTODualOutputTitle::post(void (VTODualOutputTitle::*slot)())
{
	const quint64 id = vto_get_qobject_id(this);
	vto_async_invoke(this, [this, id, slot] {
		if (vto_check_qobject_id(this, id))
			(this->*slot)();
	});
}

// The icons themselves are the record of which channels a side shows: each carries its channel's
// uuid in the id property, which the caption, dot and symbol lack.
QStringList VTODualOutputTitle::platformIcons(bool horizontal) const
{
	QStringList uuids;
	QHBoxLayout *layout = horizontal ? hRowLayout : vRowLayout;
	for (int i = 0; i < layout->count(); ++i) {
		QWidget *widget = layout->itemAt(i)->widget();
		if (widget && widget->property("id").isValid())
			uuids << widget->property("id").toString();
	}
	return uuids;
}

void VTODualOutputTitle::initPlatformIcon()
{
	QStringList horizontal, vertical;
	VTOChannelDataAPI::instance()->getChannelUuidsByDualOutput(horizontal, vertical);
	for (const QString &uuid : horizontal)
		addPlatformIcon(uuid, true);
	for (const QString &uuid : vertical)
		addPlatformIcon(uuid, false);
}

// Adds one channel's icon and name to a side, true meaning the horizontal one. A uuid already
// there is ignored, so repeated signals do no harm.
void VTODualOutputTitle::addPlatformIcon(const QString &uuid, bool bMain)
{
	QHBoxLayout *layout = bMain ? hRowLayout : vRowLayout;
	QWidget *row = bMain ? hRow : vRow;
	if (platformIcons(bMain).contains(uuid))
		return;
	// Keeps eventFilter from measuring a half-built row; the checks are posted once the icon is
	// complete.
	handleLayoutEvents = false;
	if (bMain) {
		hasHPlatform = true;
		// The caption comes back for the new icon, and the posted check hides it again if the row
		// is too narrow.
		hTitleShown = true;
		hTitleLabel->show();
	} else {
		hasVPlatform = true;
		vTitleShown = true;
		vTitleLabel->show();
	}

	auto *icon = new QWidget(row);
	auto *iconLayout = new QHBoxLayout(icon);
	iconLayout->setContentsMargins(0, 0, 0, 0);
	iconLayout->setSpacing(4);
	auto *image = new QLabel(icon);
	image->setObjectName(QStringLiteral("platformIcon"));
	image->setScaledContents(true);
	QString avatar, platformImage;
	getComplexImageOfChannel(uuid, 0, avatar, platformImage, QStringLiteral("stremsetting-"), QString());
	image->setPixmap(dual_title_platform_image(platformImage));
	auto *name = new QLabel(icon);
	name->setObjectName(QStringLiteral("platformName"));
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	name->setText(store->getValueOfChannel(uuid, channel_data::g_nickName, QString()));
	iconLayout->addWidget(image);
	iconLayout->addWidget(name);

	// The label is the connection's context, so the connection ends when the icon is deleted.
	connect(store, &VTOChannelDataAPI::channelModified, name, [name, uuid](const QString &changed) {
		if (changed == uuid)
			name->setText(VTOChannelDataAPI::instance()->getValueOfChannel(uuid, channel_data::g_nickName,
										       QString()));
	});
	connect(this, bMain ? &VTODualOutputTitle::showHPlatformName : &VTODualOutputTitle::showVPlatformName, name,
		&QWidget::setVisible);
	// A side whose names are hidden keeps new names hidden as well.
	name->setVisible(bMain ? hNamesShown : vNamesShown);

	icon->setProperty("id", uuid);
	// The last item is the closing stretch, so count - 1 places the icon just in front of it,
	// after the icons already there.
	layout->insertWidget(layout->count() - 1, icon);
	(bMain ? hCircleLabel : vCircleLabel)->show();
	icon->show();
	name->repaint();
	icon->repaint();

	handleLayoutEvents = true;
	post(&VTODualOutputTitle::checkSettingButtonWidth);
	post(bMain ? &VTODualOutputTitle::checkHPlatformTooLarge : &VTODualOutputTitle::checkVPlatformTooLarge);
}

// Removes the icon with this uuid from one side and tells whether there was one.
bool VTODualOutputTitle::removePlatformIcon(QHBoxLayout *layout, const QString &uuid)
{
	if (!layout)
		return false;
	QWidget *found = nullptr;
	for (int i = 0; i < layout->count() && !found; ++i) {
		QWidget *widget = layout->itemAt(i)->widget();
		if (widget && widget->property("id").isValid() && widget->property("id").toString() == uuid)
			found = widget;
	}
	if (!found)
		return false;
	const bool horizontal = layout == hRowLayout;
	found->hide();
	// Deleted at once rather than later, because the count of remaining icons below must no longer
	// include it.
	delete found;
	(horizontal ? hArea : vArea)->repaint();

	// The side's state resets only with its last icon: the others keep
	// their dot and the names as they are shown.
	if (platformIcons(horizontal).isEmpty()) {
		(horizontal ? hCircleLabel : vCircleLabel)->hide();
		(horizontal ? hasHPlatform : hasVPlatform) = false;
		(horizontal ? hNamesShown : vNamesShown) = true;
	}
	// A removed icon leaves room, so a hidden caption is tried again; the posted check hides it if
	// it still does not fit.
	bool &titleShown = horizontal ? hTitleShown : vTitleShown;
	if (!titleShown) {
		titleShown = true;
		(horizontal ? hTitleLabel : vTitleLabel)->show();
		post(horizontal ? &VTODualOutputTitle::checkHPlatformTooLarge
				: &VTODualOutputTitle::checkVPlatformTooLarge);
	}
	return true;
}

bool VTODualOutputTitle::removePlatformIcon(const QString &uuid)
{
	return removePlatformIcon(hRowLayout, uuid) || removePlatformIcon(vRowLayout, uuid);
}

// Takes the icon off whichever side has it and adds it to the new one, so a move between sides and
// a first assignment work alike. NoSet just removes it.
void VTODualOutputTitle::onPlatformChanged(const QString &uuid, channel_data::ChannelDualOutput outputType)
{
	if (!removePlatformIcon(hRowLayout, uuid))
		removePlatformIcon(vRowLayout, uuid);
	if (outputType != channel_data::NoSet)
		addPlatformIcon(uuid, outputType == channel_data::HorizontalOutput);
}

// Gathers one side's widgets and state, which lets the two checks below be written once for both
// sides.
VTODualOutputTitle::Side VTODualOutputTitle::side(bool horizontal)
{
	if (horizontal)
		return {hArea,       hRow,        hRowLayout,  hTitleLabel, hNamesShown,
			hTitleShown, hNamesWidth, hTitleWidth, hasHPlatform};
	return {vArea, vRow, vRowLayout, vTitleLabel, vNamesShown, vTitleShown, vNamesWidth, vTitleWidth, hasVPlatform};
}

// Makes a row fit in two stages. A row 200 px wide whose layout wants 260 first hides its channel
// names and remembers 260 as the width they need. Without icons, or with the names already hidden,
// it hides the caption and remembers that width instead.
void VTODualOutputTitle::checkTooLarge(bool horizontal)
{
	Side s = side(horizontal);
	const int preferred = s.layout->sizeHint().width();
	if (s.hasPlatform && s.namesShown) {
		if (s.row->width() < preferred) {
			s.namesShown = false;
			s.namesWidth = preferred;
			if (horizontal)
				emit showHPlatformName(false);
			else
				emit showVPlatformName(false);
			const quint64 id = vto_get_qobject_id(this);
			// The hint still includes the names until the layout has been recalculated, so whether
			// the caption must go too is decided afterwards, with side and widths read afresh.
			vto_async_invoke(this, [this, id, horizontal] {
				if (!vto_check_qobject_id(this, id))
					return;
				Side later = side(horizontal);
				const int width = later.layout->sizeHint().width();
				if (later.titleShown && later.row->width() < width) {
					later.titleShown = false;
					later.titleWidth = width;
					later.title->hide();
				}
			});
		}
		return;
	}
	if (s.titleShown && s.row->width() < preferred) {
		s.titleShown = false;
		s.titleWidth = preferred;
		s.title->hide();
	}
}

// Undoes checkTooLarge in reverse order, one stage a call: the caption returns first, and names
// are considered only while it shows. The area is compared, not the row, since the row is cut to
// what the area leaves. Names that needed 260 return once the area is wider than 260 + 132 = 392.
void VTODualOutputTitle::checkIsEnough(bool horizontal)
{
	Side s = side(horizontal);
	if (s.titleShown) {
		if (!s.namesShown && s.area->width() > s.namesWidth + k_dual_title_area_margins) {
			s.namesShown = true;
			if (horizontal)
				emit showHPlatformName(true);
			else
				emit showVPlatformName(true);
		}
		return;
	}
	if (s.area->width() > s.titleWidth + k_dual_title_area_margins) {
		s.titleShown = true;
		s.title->show();
	}
}

void VTODualOutputTitle::checkHPlatformTooLarge()
{
	checkTooLarge(true);
}

void VTODualOutputTitle::checkHPlatformIsEnough()
{
	checkIsEnough(true);
}

void VTODualOutputTitle::checkVPlatformTooLarge()
{
	checkTooLarge(false);
}

void VTODualOutputTitle::checkVPlatformIsEnough()
{
	checkIsEnough(false);
}

// Drops the settings text when the rightmost caption row reaches it. With the button at x 700, 100
// wide, a row ending at 696 is past 695, so the text goes and 100 is remembered. The button then
// shrinks towards the right edge at 800, and the text returns once the row ends before 800 - 100 -
// 5 = 695.
void VTODualOutputTitle::checkSettingButtonWidth()
{
	// The vertical side lies on the right when both show. With neither shown nothing can collide,
	// so the text stays or comes back.
	QWidget *reference = !vArea->isHidden() ? vRow : !hArea->isHidden() ? hRow : nullptr;
	const int x = settingButton->mapTo(this, QPoint(0, 0)).x();
	const int w = settingButton->width();
	const bool textShown = !settingButton->text().isEmpty();
	if (textShown) {
		if (!reference)
			return;
		const int right = reference->mapTo(this, QPoint(reference->width(), 0)).x();
		if (right >= x - k_dual_title_setting_gap) {
			// Only the first measured width is kept, and it serves for each later return of the
			// text.
			if (settingButtonFullWidth == 0)
				settingButtonFullWidth = w;
			settingButton->setText(QString());
		}
		return;
	}
	if (!reference) {
		settingButton->setText(lookup_text("DualOutput.Preview.Title.Settings"));
		return;
	}
	const int right = reference->mapTo(this, QPoint(reference->width(), 0)).x();
	if (right < x + w - settingButtonFullWidth - k_dual_title_setting_gap)
		settingButton->setText(lookup_text("DualOutput.Preview.Title.Settings"));
}

// Turns layout events into fit checks. A row that fits keeps its width and just moves when the
// area grows, so a move asks whether hidden parts can return. A squeezed row stays 66 px from the
// edge and changes its width, so a resize asks whether something must go.
bool VTODualOutputTitle::eventFilter(QObject *watched, QEvent *event)
{
	const bool result = QFrame::eventFilter(watched, event);
	if (!handleLayoutEvents)
		return result;
	const QEvent::Type type = event->type();
	if (watched == settingButton && type == QEvent::Resize) {
		checkSettingButtonWidth();
	} else if (watched == hRow || watched == vRow) {
		const bool horizontal = watched == hRow;
		if (type == QEvent::LayoutRequest) {
			// Its content changed (an icon, a name, the caption): placed
			// again once its own layout has taken the change.
			const quint64 id = vto_get_qobject_id(this);
			vto_async_invoke(this, [this, id, horizontal] {
				if (vto_check_qobject_id(this, id))
					placeRow(horizontal);
			});
		} else if (type == QEvent::Resize) {
			checkTooLarge(horizontal);
			checkSettingButtonWidth();
		} else if (type == QEvent::Move) {
			checkIsEnough(horizontal);
			checkSettingButtonWidth();
		}
	}
	return result;
}

void VTODualOutputTitle::resizeEvent(QResizeEvent *event)
{
	QFrame::resizeEvent(event);
	resizePaltformParent();
}

// Centres a row in its area at its preferred size, cut to the area less its margins. With a hint
// of 300, an area of 500 puts it at x 100; an area of 400 leaves 268, so it is squeezed to that
// and starts at x 66. The max keeps a very narrow area from giving a negative width.
void VTODualOutputTitle::placeRow(bool horizontal)
{
	QWidget *area = horizontal ? hArea : vArea;
	QWidget *row = horizontal ? hRow : vRow;
	const QSize hint = row->sizeHint();
	const int room = std::max(0, area->width() - k_dual_title_area_margins);
	const int w = std::min(hint.width(), room);
	const int h = std::min(hint.height(), area->height());
	row->setGeometry((area->width() - w) / 2, (area->height() - h) / 2, w, h);
}

// Splits the bar into halves when both sides show and gives the full width otherwise. The hidden
// side's geometry does not matter then, as the show slots call this again.
void VTODualOutputTitle::resizePaltformParent()
{
	const int w = width();
	const int h = height();
	// isHidden gives a side's own setting even while the bar itself is not on screen, where
	// isVisible would be false for both.
	if (!hArea->isHidden() && !vArea->isHidden()) {
		hArea->setGeometry(0, 0, w / 2, h);
		vArea->setGeometry(w / 2, 0, w / 2, h);
	} else {
		hArea->setGeometry(0, 0, w, h);
		vArea->setGeometry(0, 0, w, h);
	}
	placeRow(true);
	placeRow(false);
	post(&VTODualOutputTitle::checkSettingButtonWidth);
}

// Called by the controller with the preview's actual state: shows or hides the caption area, lays
// the bar out again and sets the eye button. The tip names what the next click will do.
void VTODualOutputTitle::showHorizontalDisplay(bool visible)
{
	hArea->setVisible(visible);
	resizePaltformParent();
	hPreviewButton->setToolTip(lookup_text(visible ? "DualOutput.Preview.Title.Horizontal.Tip.Hide"
						       : "DualOutput.Preview.Title.Horizontal.Tip.Show"));
	// Without the blocker, setChecked would send toggled and ask the controller for the same
	// change again.
	const QSignalBlocker quiet(hPreviewButton);
	hPreviewButton->setChecked(visible);
}

void VTODualOutputTitle::showVerticalDisplay(bool visible)
{
	vArea->setVisible(visible);
	resizePaltformParent();
	vPreviewButton->setToolTip(lookup_text(visible ? "DualOutput.Preview.Title.Vertical.Tip.Hide"
						       : "DualOutput.Preview.Title.Vertical.Tip.Show"));
	const QSignalBlocker quiet(vPreviewButton);
	vPreviewButton->setChecked(visible);
}
