/*
 * Shows a fixed-size pop-up with a tile for each default service, custom RTMP having a button of
 * its own, and runs a service's add command on a click. The constructor builds the tiles from
 * getDefaultPlatforms(), then updateItems() marks each one as linked, not set up or ready. Tiles
 * carry their service name, display text and icons as dynamic properties, which updateItem() and
 * runBtnCMD() read back. The click is taken by a hover button that eventFilter() shows on an
 * enabled tile, not by the tile itself.
 */
#include "ChannelsAddWin.h"
#include "ui_ChannelsAddWin.h"

#include "ChannelCommands.h"
#include "ChannelCommonFunctions.h"
#include "VTOChannelDataAPI.h"

#include <libjournal/journal.h>
#include <libwidgetkit/ChannelDefines.h>
#include <libwidgetkit/VTOStyle.h>

#include <QAbstractButton>
#include <QEvent>
#include <QIcon>
#include <QToolButton>

using namespace channel_data;

namespace {

constexpr int k_columns = 4;
const QSize k_iconSize(115, 40);

} // namespace

ChannelsAddWin::ChannelsAddWin(QWidget *parent) : VTODialogView(parent), ui(std::make_unique<Ui::ChannelsAddWin>())
{
	setObjectName(QStringLiteral("ChannelsAddWin"));
	ui->setupUi(content());
	connect(ui->ClosePtn, &QPushButton::clicked, this, &ChannelsAddWin::on_ClosePtn_clicked);
	// A pop-up: its own close button stands in for the desktop's frame.
	disableWinSystemBorder();
	setResizeEnabled(false);
	setFixedSize(626, 401);
	setHasCaption(false);
	setHasHLine(false);
	installEventFilter(this);
	vto_add_css(this, {QStringLiteral("ChannelsAddWin")});
	// Tiles have to exist before updateItems() walks the grid, as it only refreshes what the
	// layout already holds.
	initDefault();
	updateItems();
}

ChannelsAddWin::~ChannelsAddWin() = default;

void ChannelsAddWin::initDefault()
{
	for (const QString &name : getDefaultPlatforms())
		addPlatformButton(name);
	ui->scrollAreaWidgetContents->adjustSize();
}

void ChannelsAddWin::updateItems()
{
	for (int i = 0; i < ui->ItemGridLayout->count(); ++i)
		updateItem(i);
}

// Linked is tested first, so a service that already has a channel shows as linked even when its
// sign-in is not set up. Text, tooltip and description are written in all three branches, so a
// tile can move between states without keeping words from the last one. An index past the end or
// an item that is no QToolButton is left alone.
void ChannelsAddWin::updateItem(int index)
{
	QLayoutItem *item = ui->ItemGridLayout->itemAt(index);
	auto *button = item ? qobject_cast<QToolButton *>(item->widget()) : nullptr;
	if (!button)
		return;
	const QString name = button->property("channel_name").toString();
	if (!VTOChannelDataAPI::instance()->getChannelInfoByPlatform(name, ChannelType).isEmpty()) {
		// The Disabled-mode icon is the "-on" drawing of a linked service.
		button->setIcon(button->property("linkedIcon").value<QIcon>());
		button->setEnabled(false);
		button->setText(tr("Channels.Linked"));
		button->setToolTip(QString());
		button->setAccessibleDescription(QString());
	} else if (const QString missing = signInMissingText(name); !missing.isEmpty()) {
		button->setIcon(button->property("unavailableIcon").value<QIcon>());
		button->setEnabled(false);
		// The tile is too narrow for the reason: it says the gist, its
		// tooltip the whole of it.
		button->setText(tr("Channels.SignIn.NotSetUp"));
		button->setToolTip(missing);
		button->setAccessibleDescription(missing);
	} else {
		button->setIcon(button->property("linkedIcon").value<QIcon>());
		button->setEnabled(true);
		// The display name was stored by addPlatformButton(), because the two other states
		// overwrite the button's text.
		button->setText(button->property(g_nickName.toUtf8().constData()).toString());
		button->setToolTip(QString());
		button->setAccessibleDescription(QString());
	}
}

void ChannelsAddWin::addPlatformButton(const QString &name)
{
	if (name.contains(QLatin1String("Custom RTMP"))) {
		setupRtmpButton(name);
		return;
	}
	auto *button = new QToolButton(ui->scrollAreaWidgetContents);
	button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
	button->setObjectName(name);
	const QString display = translatePlatformName(name);
	button->installEventFilter(this);
	button->setText(display);
	button->setProperty(g_nickName.toUtf8().constData(), display);
	button->setProperty("channel_name", name);

	const QString plain =
		getPlatformImageFromName(name, AddChannelButtonIcon, QStringLiteral("btn.+"), QStringLiteral("\\.svg"));
	QIcon icon;
	icon.addFile(plain, k_iconSize, QIcon::Normal, QIcon::Off);
	icon.addFile(getPlatformImageFromName(name, AddChannelButtonConnectedIcon, QStringLiteral("btn.+"),
					      QStringLiteral("\\-on.svg")),
		     k_iconSize, QIcon::Disabled, QIcon::Off);
	button->setIcon(icon);
	button->setIconSize(k_iconSize);
	// A service that cannot be signed in to here is greyed, without the
	// tick of a linked one.
	QIcon unavailable;
	// No Disabled drawing is added here, so Qt derives the greyed look from the plain one.
	unavailable.addFile(plain, k_iconSize, QIcon::Normal, QIcon::Off);
	button->setProperty("linkedIcon", icon);
	button->setProperty("unavailableIcon", unavailable);

	auto *hover = new QToolButton(button);
	hover->setObjectName(QStringLiteral("hoverBtn"));
	hover->setToolButtonStyle(Qt::ToolButtonIconOnly);
	hover->setProperty("channel_name", name);
	hover->hide();
	// Queued, so the hover button's own click handling has finished before the slot closes the
	// window.
	connect(hover, &QToolButton::clicked, this, &ChannelsAddWin::runBtnCMD, Qt::QueuedConnection);

	// The count before insertion gives the cell: the sixth tile has n = 5, so row 5 / 4 = 1 and
	// column 5 % 4 = 1.
	const int n = ui->ItemGridLayout->count();
	ui->ItemGridLayout->addWidget(button, n / k_columns, n % k_columns);
}

void ChannelsAddWin::setupRtmpButton(const QString &name)
{
	ComplexButton *button = ui->AddRTMPBtn;
	button->setAlignment(Qt::AlignCenter, 5);
	button->setText(tr("Channels.AddRTMP"));
	vto_flush_style(button);
	button->setProperty("channel_name", name);
	button->setProperty("showHandCursor", true);
	connect(button, &ComplexButton::clicked, this, &ChannelsAddWin::runBtnCMD, Qt::QueuedConnection);
}

void ChannelsAddWin::runBtnCMD()
{
	const QVariant property = sender() ? sender()->property("channel_name") : QVariant();
	const QString cmd = property.isValid() ? property.toString() : QStringLiteral("add");
	const QByteArray controls = (QStringLiteral("ADD ") + cmd).toUtf8();
	vto_ui_step(false, "Channels", controls.constData(), "Clicked", __FILE__, __LINE__);
	close();
	// cmd is a local copy, so the command no longer needs the sender once the window is closed.
	runCMD(cmd);
}

void ChannelsAddWin::on_ClosePtn_clicked()
{
	close();
}

bool ChannelsAddWin::eventFilter(QObject *watched, QEvent *event)
{
	if (watched == this && event->type() == QEvent::WindowDeactivate) {
		// The pop-up goes as soon as the user clicks anywhere else.
		hide();
		deleteLater();
		return true;
	}
	auto *button = qobject_cast<QAbstractButton *>(watched);
	// The hover button is the tile's only direct child button; a watched object without one goes
	// on unhandled.
	QAbstractButton *hover =
		button ? button->findChild<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
	if (!hover)
		return false;
	switch (event->type()) {
	case QEvent::Enter:
		if (button->isEnabled())
			hover->show();
		return true;
	case QEvent::Leave:
		hover->hide();
		return true;
	default:
		return VTODialogView::eventFilter(watched, event);
	}
}
