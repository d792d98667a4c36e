/*
 * A push button that works as a combo box, with a menu that holds a list widget. The button keeps
 * the chosen title and id, while the menu keeps the rows, each with its index, text and type
 * stored under Qt::UserRole. An owner can open the menu with a loading row through showMenu and
 * later replace that row with names. A click on a name travels from the list through itemDidSelect
 * to the button and leaves it as clickItemIndex. The click does not change the title; the owner
 * does that with setComboBoxTitleData.
 */
#include "VTOLoadingCombox.h"

#include <libwidgetkit/VTOStyle.h>

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainterPath>
#include <QRegion>
#include <QSpacerItem>
#include <QTimer>
#include <QWidgetAction>

#include <atomic>

namespace {

const QString k_arrow_enabled = QStringLiteral(":/channels/resource/images/torvushopping/txt-dropbox-open-normal.svg");
const QString k_arrow_disabled =
	QStringLiteral(":/channels/resource/images/torvushopping/txt-dropbox-open-disable.svg");
constexpr int k_row_height = 40;
// Longer lists keep this height and scroll.
constexpr int k_visible_rows = 5;
constexpr int k_row_text_width = 252;
constexpr int k_spinner_interval_ms = 300;
constexpr int k_spinner_frames = 8;
// Divides the spinner's interval; the setter keeps it at 1 or more.
std::atomic<int> g_loadingComboxSpinnerDivisor{1};
// Shared by every loading row of these menus.
int g_loadingComboxSpinnerFrame = 0;

void show_next_loading_combox_frame(QLabel *spinner)
{
	// Frames run from 1 to 8 and start over: the first call turns 0 into 1, and 8 is followed by
	// 1. A new loading row goes on from the frame the last one reached.
	g_loadingComboxSpinnerFrame =
		g_loadingComboxSpinnerFrame < k_spinner_frames ? g_loadingComboxSpinnerFrame + 1 : 1;
	spinner->setStyleSheet(QStringLiteral("image: url(\":/resource/images/loading/loading-%1.svg\")")
				       .arg(g_loadingComboxSpinnerFrame));
}

QHBoxLayout *bare_row_layout(QWidget *owner)
{
	auto *layout = new QHBoxLayout(owner);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->setSpacing(0);
	return layout;
}

} // namespace

// ---- The button ---------------------------------------------------------------------------

VTOLoadingCombox::VTOLoadingCombox(QWidget *parent) : QPushButton(parent)
{
	// Known by its name from the first box on, not only once a row has
	// carried one.
	[[maybe_unused]] static const int record_type =
		qRegisterMetaType<VTOLoadingComboxItemData>("VTOLoadingComboxItemData");
	setDefault(false);
	setAutoDefault(false);
	setCheckable(true);

	auto *layout = bare_row_layout(this);
	layout->addSpacerItem(new QSpacerItem(12, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
	m_titleLabel = new QLabel(this);
	m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
	m_titleLabel->setTextFormat(Qt::PlainText);
	// With its width ignored, a long title cannot widen the button; it is elided to the width the
	// layout leaves.
	m_titleLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
	layout->addWidget(m_titleLabel, 1);
	layout->addSpacerItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
	m_arrowLabel = new QLabel(this);
	m_arrowLabel->setObjectName(QStringLiteral("arrowLabel"));
	// The arrow's own size: an empty label would squeeze it to a dot.
	m_arrowLabel->setFixedSize(12, 12);
	layout->addWidget(m_arrowLabel, 0, Qt::AlignCenter);
	layout->addSpacerItem(new QSpacerItem(12, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));

	m_menu = new VTOLoadingComboxMenu(this);
	// The checked state stands for the open menu. A click toggles a checkable button by itself, so
	// these two handlers set the state again whenever the menu shows or hides.
	connect(
		m_menu, &QMenu::aboutToHide, this, [this] { updateCheckedStyle(false); }, Qt::DirectConnection);
	connect(
		m_menu, &QMenu::aboutToShow, this, [this] { updateCheckedStyle(true); }, Qt::DirectConnection);
	connect(m_menu, &VTOLoadingComboxMenu::itemDidSelect, this, &VTOLoadingCombox::onItemDidSelect);
	installEventFilter(this);
	vto_add_css(this, {QStringLiteral("VTOLoadingCombox")});
	updateCheckedStyle(false);
	vto_flush_style(m_titleLabel);
}

void VTOLoadingCombox::showMenu()
{
	// The row goes in first, because popupMenu does not return until the menu closes.
	m_menu->showLoadingTitle(this);
	popupMenu();
}

void VTOLoadingCombox::setItems(const QStringList &names)
{
	// The current row is found by its title, so among equal names the first one is marked.
	const int selected = names.indexOf(m_title);
	m_menu->setItems(this, selected < 0 ? VTOLoadingComboxMenu::k_no_selection : selected, NormalRow, names);
	popupMenu();
}

void VTOLoadingCombox::updateItems(const QStringList &names, const QStringList &ids)
{
	// Names and ids belong together by position; with unequal lengths the call does nothing and
	// the old rows stay.
	if (names.size() != ids.size())
		return;
	// Here the id decides, so a renamed entry stays selected. Unlike setItems, this leaves the
	// menu as it is, open or closed.
	const int selected = ids.indexOf(m_id);
	m_menu->setItems(this, selected < 0 ? VTOLoadingComboxMenu::k_no_selection : selected, NormalRow, names);
}

void VTOLoadingCombox::showLoading(const QString &tip)
{
	m_menu->showTextItem(this, tip);
}

void VTOLoadingCombox::setComboBoxTitleData(const QString &title, const QString &id)
{
	m_title = title;
	m_id = id;
	showElidedTitle();
}

bool VTOLoadingCombox::eventFilter(QObject *watched, QEvent *event)
{
	if (watched == this) {
		// The label's width can change with the layout, so the title is elided again, from the
		// full m_title and not from the text already cut.
		if (event->type() == QEvent::LayoutRequest)
			showElidedTitle();
		else if (event->type() == QEvent::EnabledChange)
			updateCheckedStyle(isChecked());
	}
	return QPushButton::eventFilter(watched, event);
}

void VTOLoadingCombox::onItemDidSelect(QListWidgetItem *item)
{
	if (!item)
		return;
	const auto data = item->data(Qt::UserRole).value<VTOLoadingComboxItemData>();
	// The loading row and a tip leave the menu open.
	if (data.type != NormalRow)
		return;
	// Hidden before the signal, so a receiver that opens a dialog does not do it under an open
	// menu.
	m_menu->hide();
	emit clickItemIndex(data.index);
}

void VTOLoadingCombox::updateCheckedStyle(bool checked)
{
	setChecked(checked);
	const bool enabled = isEnabled();
	// The two colours and the arrow depend on whether the button is enabled, not on checked, which
	// is why EnabledChange comes here too.
	m_titleLabel->setStyleSheet(enabled ? QStringLiteral("color:white;") : QStringLiteral("color:#666666;"));
	m_arrowLabel->setStyleSheet(
		QStringLiteral("image:url(\"%1\");").arg(enabled ? k_arrow_enabled : k_arrow_disabled));
	vto_flush_style(this);
}

void VTOLoadingCombox::showElidedTitle()
{
	m_titleLabel->setText(
		m_titleLabel->fontMetrics().elidedText(m_title, Qt::ElideRight, qMax(0, m_titleLabel->width())));
}

void VTOLoadingCombox::popupMenu()
{
	// exec runs an event loop of its own until the menu closes; replies that arrive meanwhile can
	// still change the rows.
	m_menu->exec(mapToGlobal(rect().bottomLeft()));
}

// ---- The menu -----------------------------------------------------------------------------

VTOLoadingComboxMenu::VTOLoadingComboxMenu(QWidget *parent) : QMenu(parent)
{
	m_list = new QListWidget(this);
	m_list->setObjectName(QStringLiteral("loadingListWidget"));
	m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
	m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	// A menu shows actions, so the list is wrapped in one that carries a widget.
	auto *action = new QWidgetAction(this);
	action->setDefaultWidget(m_list);
	addAction(action);
	installEventFilter(this);
	vto_add_css(this, {QStringLiteral("VTOLoadingComboxMenu")});
	setWindowFlag(Qt::NoDropShadowWindowHint);
	connect(m_list, &QListWidget::itemClicked, this, &VTOLoadingComboxMenu::itemDidSelect);
}

void VTOLoadingComboxMenu::setSpinnerSpeedUpForTesting(int divisor)
{
	// The lower bound keeps the interval from being divided by zero. A divisor of 10 turns 300 ms
	// into 30 ms, for loading rows made after this call.
	g_loadingComboxSpinnerDivisor = qMax(1, divisor);
}

bool VTOLoadingComboxMenu::eventFilter(QObject *watched, QEvent *event)
{
	if (watched == this && event->type() == QEvent::MouseButtonPress && m_button) {
		const auto *press = static_cast<QMouseEvent *>(event);
		// While the popup is open it receives presses outside itself too, so the global position
		// is mapped into the button to see whether it was hit.
		const QPoint at = m_button->mapFromGlobal(press->globalPosition().toPoint());
		// A press on the button closes the open menu instead of opening it again.
		if (QRect(0, 0, m_button->width(), m_button->height()).contains(at)) {
			// The menu hides just after this press has been dealt with, and returning true keeps
			// QMenu from handling the press itself.
			QTimer::singleShot(1, this, &QMenu::hide);
			return true;
		}
	}
	return QMenu::eventFilter(watched, event);
}

void VTOLoadingComboxMenu::showLoadingTitle(QWidget *button)
{
	m_button = button;
	m_rows.clear();
	m_list->clear();
	auto *row = new QWidget;
	auto *layout = bare_row_layout(row);
	layout->addSpacerItem(new QSpacerItem(12, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
	auto *spinner = new QLabel(row);
	spinner->setObjectName(QStringLiteral("loadingLabel"));
	layout->addWidget(spinner, 0, Qt::AlignCenter);
	layout->addSpacerItem(new QSpacerItem(5, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
	auto *text = new QLabel(tr("LiveInfo.live.loading.scheduled"), row);
	text->setObjectName(QStringLiteral("labelDetailTitle"));
	layout->addWidget(text, 1);
	// This row is not added to m_rows, so setSelectedIndex cannot reach it, and its type makes the
	// button ignore clicks on it.
	addRow({0, QString(), LoadingRow}, row);
	// The timer is the row's: it ends with the row.
	auto *spinnerTimer = new QTimer(row);
	spinnerTimer->setInterval(k_spinner_interval_ms / g_loadingComboxSpinnerDivisor);
	connect(spinnerTimer, &QTimer::timeout, spinner, [spinner] { show_next_loading_combox_frame(spinner); });
	spinnerTimer->start();
	// Shows a frame at once; the timer brings its first one only after a full interval.
	show_next_loading_combox_frame(spinner);
	m_list->setFixedSize(button->width() - 2, 42);
	setFixedSize(button->width(), 44);
}

void VTOLoadingComboxMenu::showTextItem(QWidget *button, const QString &text)
{
	// A tip is a list of one row whose type is not NormalRow, so a click on it neither closes the
	// menu nor reports an index.
	setItems(button, k_no_selection, MessageRow, {text});
}

void VTOLoadingComboxMenu::setItems(QWidget *button, int selected, int type, const QStringList &names)
{
	m_button = button;
	// m_rows points at labels inside the list's rows, so the two are emptied together.
	m_rows.clear();
	m_list->clear();
	for (int i = 0; i < names.size(); ++i) {
		auto *row = new QWidget;
		auto *label = new QLabel(row);
		label->setObjectName(QStringLiteral("loadingMenuTitleLabel"));
		label->setTextFormat(Qt::PlainText);
		label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
		bare_row_layout(row)->addWidget(label);
		// The index stored here is the one clickItemIndex reports. The data keeps the full name,
		// while the label shows it cut to 252 pixels.
		addRow({i, names[i], type}, row);
		// Elided in the font the menu's style sheet gives the row.
		label->ensurePolished();
		label->setText(label->fontMetrics().elidedText(names[i], Qt::ElideRight, k_row_text_width));
		m_rows.append(label);
	}
	if (selected != k_no_selection) {
		// The current row is the list's own mark; the labels are separate widgets and get theirs
		// through a property.
		m_list->setCurrentRow(selected);
		setSelectedIndex(selected);
	}
	// Three names give 3 * 40 + 2 = 122 pixels, five or more give 202.
	const int height = int(qMin<qsizetype>(names.size(), k_visible_rows)) * k_row_height + 2;
	m_list->setFixedSize(button->width(), height);
	setFixedSize(button->width(), height);
	QPainterPath rounded;
	// The mask is cut from the menu's rect, so it comes after the new size is set.
	rounded.addRoundedRect(QRectF(rect()), 3, 3);
	setMask(QRegion(rounded.toFillPolygon().toPolygon()));
}

QListWidgetItem *VTOLoadingComboxMenu::addRow(const VTOLoadingComboxItemData &data, QWidget *row)
{
	auto *item = new QListWidgetItem;
	item->setData(Qt::UserRole, QVariant::fromValue(data));
	item->setSizeHint(QSize(0, k_row_height));
	m_list->addItem(item);
	// The item must be in the list before a widget can be attached to it.
	m_list->setItemWidget(item, row);
	return item;
}

void VTOLoadingComboxMenu::setSelectedIndex(int index)
{
	// After showLoadingTitle m_rows is empty, so every index ends here.
	if (index < 0 || index >= m_rows.size())
		return;
	// The mark is taken from all labels first, so at most one row carries it.
	for (QLabel *label : m_rows)
		vto_flush_style(label, "selected", false);
	vto_flush_style(m_rows[index], "selected", true);
}
