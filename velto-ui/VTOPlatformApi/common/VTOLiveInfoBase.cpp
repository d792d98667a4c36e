/*
 * Carries what the live-information dialogs share: a fixed-size window tied to one platform and
 * channel, an overlay over a part of the form while something loads, and the title of the current
 * step. showLoading and hideLoading work on the same two guarded pointers, the covered widget and
 * the overlay, and the event filter set on the covered widget keeps the overlay at its size. The
 * pointer query at the end serves the timer of PressRestoreButton, which the resolution link is
 * built from.
 */
#include "VTOLiveInfoBase.h"

#include "GuideTips/ResolutionTips/ResolutionGuidePage.h"
#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/VTOPlatformBase.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"

#include <libwidgetkit/VTOKeyState.h>
#include <libwidgetkit/VTOStyle.h>
#include <libwidgetkit/VTOViews.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QStyle>

#include <cstdlib>

#include <xcb/xcb.h>

VTOLiveInfoBase::VTOLiveInfoBase(VTOPlatformBase *platform, QWidget *parent)
	: VTODialogView(parent), m_platform(platform)
{
	// closeEvent asks for the state of Alt and F4, so the tracking starts with the dialog.
	vto_track_key_state();
	vto_add_css(this, {QStringLiteral("VTOLoadingBtn"), QStringLiteral("VTOLiveInfoBase")});
	setHasCloseButton(false);
	setResizeEnabled(false);
	// Kept as a copy, so the removal handler compares uuids without asking the platform. Without a
	// platform it stays empty, and then no removal closes the dialog.
	if (m_platform)
		m_channelUUID = m_platform->getChannelUUID();
	// Queued, so the dialog closes from the event loop and not inside the call that emits the
	// signal.
	connect(
		VTOChannelDataAPI::instance(), &VTOChannelDataAPI::channelRemoved, this,
		[this](const QString &uuid, const QVariantMap &) { onChannelRemoved(uuid); }, Qt::QueuedConnection);
	setFixedSize(720, 710);
}

// The widgets belong to their parents; only the timer stops here.
VTOLiveInfoBase::~VTOLiveInfoBase()
{
	m_loadingEvent.stopLoadingTimer();
}

void VTOLiveInfoBase::onChannelRemoved(const QString &uuid)
{
	if (m_channelUUID.isEmpty() || uuid != m_channelUUID)
		return;
	vto_notify_close_modal_views_with_parent(this);
	close();
}

void VTOLiveInfoBase::showLoading(QWidget *parent)
{
	// An earlier overlay, its timer and its event filter go first, so there is at most one of
	// each. With a null parent the call therefore only hides.
	hideLoading();
	if (!parent)
		return;
	m_loading = true;
	m_loadingParent = parent;

	auto *background = new QWidget(parent);
	background->setObjectName(QStringLiteral("loadingBG"));
	// A plain widget paints its style-sheet background only when asked to.
	background->setAttribute(Qt::WA_StyledBackground);
	// The overlay is placed by hand and is in no layout of parent, so eventFilter has to resize it
	// later.
	background->setGeometry(0, 0, parent->width(), parent->height());
	auto *layout = new QHBoxLayout(background);
	auto *button = new QPushButton(background);
	button->setObjectName(QStringLiteral("loadingBtn"));
	// Never the default or focused button: its image would be drawn tinted.
	button->setAutoDefault(false);
	button->setFocusPolicy(Qt::NoFocus);
	layout->addWidget(button);
	background->show();
	button->show();
	m_loadingBG = background;

	m_loadingEvent.startLoadingTimer(button, 100);
	parent->installEventFilter(this);
}

void VTOLiveInfoBase::hideLoading()
{
	m_loading = false;
	// Both pointers turn null by themselves when the covered widget is destroyed, and the overlay,
	// its child, goes with it.
	if (m_loadingParent) {
		m_loadingParent->removeEventFilter(this);
		m_loadingParent.clear();
	}
	if (m_loadingBG) {
		// Stopped before the delete, because the timer was given the button inside this overlay.
		m_loadingEvent.stopLoadingTimer();
		delete m_loadingBG.data();
		m_loadingBG.clear();
	}
}

bool VTOLiveInfoBase::eventFilter(QObject *watched, QEvent *event)
{
	if (m_loadingBG && m_loadingParent && watched == m_loadingParent && event->type() == QEvent::Resize) {
		const QSize size = static_cast<QResizeEvent *>(event)->size();
		m_loadingBG->setGeometry(0, 0, size.width(), size.height());
	}
	return VTODialogView::eventFilter(watched, event);
}

void VTOLiveInfoBase::closeEvent(QCloseEvent *event)
{
	// Alt+F4 would skip what the dialog's buttons save or cancel.
	if (vto_is_key_down(Qt::Key_Alt) && vto_is_key_down(Qt::Key_F4)) {
		event->ignore();
		return;
	}
	VTODialogView::closeEvent(event);
}

void VTOLiveInfoBase::showEvent(QShowEvent *event)
{
	VTODialogView::showEvent(event);
	if (m_platform)
		ResolutionGuidePage::checkResolutionForChannel(this, m_platform->getChannelUUID());
}

void VTOLiveInfoBase::updateStepTitle(QPushButton *button)
{
	if (!button)
		return;
	VTOPlatformApi *api = VTOPlatformApi::instance();
	const bool preparing = api->getLiveStatus() == VTOPlatformApi::PrepareLive;
	button->setProperty("prepareLive", preparing);
	// Style rules that test a property are matched again only when the style is reapplied.
	button->style()->unpolish(button);
	button->style()->polish(button);
	if (!preparing || !m_platform)
		return;
	const int count = api->getStepCount();
	const int step = m_platform->getStepIndex();
	// With a count of 3, step 2 reads "Next" and adds "(2/3)" to the title, and step 3 reads
	// "Live.Check.GoLive" and adds "(3/3)". The counter goes after the title as it stands, so set
	// the title first and call this once for each title.
	button->setText(step == count ? tr("Live.Check.GoLive") : tr("Next"));
	if (count > 1)
		setWindowTitle(windowTitle() + QStringLiteral("(%1/%2)").arg(step).arg(count));
}

QFrame *VTOLiveInfoBase::createResolutionButtonsFrame(bool isCloudService)
{
	// The click handler holds this dialog, so the frame must not outlive it; whoever places the
	// frame takes it over.
	return createResolutionButtonsFrame(nullptr, isCloudService, [this] { showResolutionGuide(); });
}

QFrame *VTOLiveInfoBase::createResolutionButtonsFrame(QWidget *parent, bool isCloudService,
						      std::function<void()> onClicked)
{
	auto *frame = new QFrame(parent);
	frame->setObjectName(QStringLiteral("ResolutionFrame"));
	frame->setFrameShape(QFrame::NoFrame);
	auto *layout = new QHBoxLayout(frame);
	layout->setSpacing(5);
	layout->setContentsMargins(0, 0, 0, 0);

	auto *link = new PressRestoreButton<QCheckBox>(frame);
	link->setObjectName(QStringLiteral("ToResolutionBtn"));
	link->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
	link->setCursor(Qt::PointingHandCursor);
	link->setFocusPolicy(Qt::NoFocus);
	link->setText(isCloudService ? QCoreApplication::translate("VTOLiveInfoBase", "ResolutionGuide.ZORP.MainTitle")
				     : QCoreApplication::translate("VTOLiveInfoBase", "ResolutionGuide.MainTitle"));
	layout->addWidget(link, 0, Qt::AlignRight);
	// The frame is the context of the connection, so the handler goes away with it.
	QObject::connect(link, &QCheckBox::clicked, frame, [link, onClicked = std::move(onClicked)] {
		// A link, not a switch.
		link->setChecked(false);
		if (onClicked)
			onClicked();
	});
	return frame;
}

void VTOLiveInfoBase::showResolutionGuide()
{
	ResolutionGuidePage::showResolutionGuideCloseAfterChange(this);
}

bool vto_left_button_physically_down()
{
	auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
	// Null when the application does not run on X11; the function then falls through to Qt's own
	// record of the buttons.
	xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
	if (connection) {
		const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
		if (screen) {
			// Waits for the server's answer. The question is put to the root window, so it does
			// not matter which window the pointer is over.
			xcb_query_pointer_reply_t *reply = xcb_query_pointer_reply(
				connection, xcb_query_pointer(connection, screen->root), nullptr);
			if (reply) {
				const bool down = (reply->mask & XCB_BUTTON_MASK_1) != 0;
				// The reply is allocated by xcb and belongs to the caller, so the mask is read
				// before it is freed.
				std::free(reply);
				return down;
			}
		}
	}
	return (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0;
}
