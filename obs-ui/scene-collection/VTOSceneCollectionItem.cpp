/*
 * Builds and paints one row of a scene collection list. Name and save time are drawn by hand in
 * paintEvent, while the buttons are real child widgets placed by nested layouts; the pixel sums in
 * the paint code must therefore match the layout margins and spacings. Hover, menu and current
 * state arrive through small setters that store flags and request a repaint. Clicks leave the row
 * as signals carrying name and path, so the row itself never changes a collection.
 */
#include "VTOSceneCollectionItem.h"

#include "locale.hpp"

#include <libjournal/journal.h>
#include <libwidgetkit/VTOStyle.h>
#include <libwidgetkit/VTOViews.h>

#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpacerItem>
#include <QToolTip>

#include <algorithm>

namespace {

constexpr const char *k_module = "main/scene-collection";
// Seven days are 7 * 86400 = 604800 seconds; one more is the first age that is no longer shown.
constexpr qint64 k_week_and_second = 604801;

// The parent owns the button. The fixed width of 22 enters the sum that paintEvent reserves for
// the buttons.
QPushButton *make_button(QWidget *parent, const char *name)
{
	auto *button = new QPushButton(parent);
	button->setObjectName(QString::fromLatin1(name));
	button->setFixedSize(22, 22);
	button->setCursor(Qt::PointingHandCursor);
	return button;
}

} // namespace

// Nests three layouts: the outer one holds labels, spacer and horizontalLayout_2, which holds the
// apply, rename and delete group followed by advBtn. showButtons later changes the spacings of the
// two inner ones.
void Ui::VTOSceneCollectionItem::setupUi(QFrame *row)
{
	if (row->objectName().isEmpty())
		row->setObjectName(QStringLiteral("VTOSceneCollectionItem"));
	horizontalLayout_3 = new QHBoxLayout(row);
	horizontalLayout_3->setSpacing(0);
	// The left margin equals leftInset, and the right one equals the inset paintEvent uses while
	// the buttons show.
	horizontalLayout_3->setContentsMargins(12, 0, 9, 0);
	nameLabel = new QLabel(row);
	nameLabel->setObjectName(QStringLiteral("nameLabel"));
	horizontalLayout_3->addWidget(nameLabel);
	timeLabel = new QLabel(row);
	timeLabel->setObjectName(QStringLiteral("timeLabel"));
	horizontalLayout_3->addWidget(timeLabel);
	// Takes up all spare width, which keeps the buttons at the right edge.
	horizontalSpacer = new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
	horizontalLayout_3->addItem(horizontalSpacer);
	horizontalLayout_2 = new QHBoxLayout();
	horizontalLayout_2->setSpacing(10);
	horizontalLayout = new QHBoxLayout();
	horizontalLayout->setSpacing(14);
	horizontalLayout->setContentsMargins(18, 0, 0, 0);
	applyBtn = make_button(row, "applyBtn");
	renameBtn = make_button(row, "renameBtn");
	deleteBtn = make_button(row, "deleteBtn");
	horizontalLayout->addWidget(applyBtn);
	horizontalLayout->addWidget(renameBtn);
	horizontalLayout->addWidget(deleteBtn);
	horizontalLayout_2->addLayout(horizontalLayout);
	advBtn = make_button(row, "advBtn");
	horizontalLayout_2->addWidget(advBtn);
	horizontalLayout_3->addLayout(horizontalLayout_2);
}

VTOSceneCollectionItem::VTOSceneCollectionItem(const QString &name, const QString &path, bool current_, bool textMode_,
					       QWidget *parent)
	: QFrame(parent), ui(std::make_unique<Ui::VTOSceneCollectionItem>()), collectionName(name),
	  collectionPath(path), current(current_), textMode(textMode_)
{
	ui->setupUi(this);
	// Without tracking, move events come only while a button is held, and the name's tooltip would
	// not appear on plain hovering.
	setMouseTracking(true);
	setProperty("platform", QStringLiteral("win"));

	// The labels are never shown; they serve as carriers of style and font, which paintEvent reads
	// to draw the texts itself.
	ui->nameLabel->hide();
	ui->timeLabel->hide();
	timeVisible = !textMode;

	ui->applyBtn->setToolTip(lookup_text("Scene.Collection.Apply"));
	ui->renameBtn->setToolTip(lookup_text("Scene.Collection.Rename"));
	ui->deleteBtn->setToolTip(lookup_text("Scene.Collection.Delete"));

	// Must follow the assignment of timeVisible: for a text row it returns at once and leaves the
	// flag false, for a full row it decides the flag from the file.
	UpdateSaveTime();
	for (QWidget *widget : {static_cast<QWidget *>(this), static_cast<QWidget *>(ui->nameLabel),
				static_cast<QWidget *>(ui->timeLabel)})
		vto_flush_style(widget, "status", QStringLiteral("normal"));
	showButtons(false);
	setCurrentLook(current);
	vto_flush_style(this, "showHandCursor", true);

	connect(ui->applyBtn, &QPushButton::clicked, this, &VTOSceneCollectionItem::OnApplyBtnClicked);
	connect(ui->deleteBtn, &QPushButton::clicked, this, &VTOSceneCollectionItem::OnDeleteBtnClicked);
	connect(ui->renameBtn, &QPushButton::clicked, this, &VTOSceneCollectionItem::OnRenameBtnClicked);
	connect(ui->advBtn, &QPushButton::clicked, this, &VTOSceneCollectionItem::OnAdvBtnClicked);
}

VTOSceneCollectionItem::~VTOSceneCollectionItem() = default;

// Picks the largest unit that fits, with the upper bounds inclusive and the division rounding
// down. 3600 seconds give 60 minutes, 3601 give 1 hour, 86400 give 24 hours, 86401 give 1 day and
// 604800 give 7 days.
VTOSceneCollectionItem::SaveTime VTOSceneCollectionItem::saveTimeFor(qint64 seconds)
{
	if (seconds >= k_week_and_second)
		return {};
	if (seconds <= 3600)
		return {true, "Scene.Collection.Save.Minute", seconds / 60};
	if (seconds <= 86400)
		return {true, "Scene.Collection.Save.Hour", seconds / 3600};
	return {true, "Scene.Collection.Save.Day", seconds / 86400};
}

// Takes over everything but textMode, which is fixed at construction; changing the form needs a
// new widget. The save time is read from the file again on each call.
void VTOSceneCollectionItem::SetData(const VTOSceneCollectionData &data)
{
	collectionName = data.name;
	collectionPath = data.path;
	ui->deleteBtn->setDisabled(data.delBtnDisable);
	setCurrentLook(data.current);
	SetHoverState(data.enter);
	UpdateSaveTime();
	update();
}

void VTOSceneCollectionItem::UpdateSaveTime()
{
	if (textMode)
		return;
	const QDateTime modified = QFileInfo(collectionPath).lastModified();
	// A file without a readable time shows none.
	if (!modified.isValid()) {
		timeVisible = false;
		return;
	}
	const SaveTime time = saveTimeFor(modified.secsTo(QDateTime::currentDateTime()));
	timeVisible = time.shown;
	if (time.shown)
		saveTimeString = lookup_text(time.key).arg(time.value);
	update();
}

// Keeps two flags apart: hovered is the last state reported, hoverLook is what the row displays.
// They differ when a leave arrives while the menu is open: hovered turns false but the look stays.
// The next leave then has an unchanged hovered, yet passes the first test because hoverLook is
// still true, and clears the look.
void VTOSceneCollectionItem::SetHoverState(bool hover)
{
	// A leave that came while the menu was open left the look behind.
	if (hover == hovered && (hover || !hoverLook))
		return;
	hovered = hover;
	if (!hover && menuOpen)
		return;
	hoverLook = hover;
	for (QWidget *widget : {static_cast<QWidget *>(this), static_cast<QWidget *>(ui->nameLabel),
				static_cast<QWidget *>(ui->timeLabel)})
		vto_flush_style(widget, "status", hover ? QStringLiteral("hover") : QStringLiteral("normal"));
	showButtons(hover);
}

void VTOSceneCollectionItem::SetDropLine(int line)
{
	dropLineValue = line;
	update();
}

// A text row never shows buttons, whatever is asked for.
void VTOSceneCollectionItem::showButtons(bool show)
{
	buttonsVisible = show && !textMode;
	for (QPushButton *button : {ui->applyBtn, ui->renameBtn, ui->deleteBtn, ui->advBtn})
		button->setVisible(buttonsVisible);
	// Spacings and margin drop to zero with the buttons, so that the hidden group takes no width
	// in the row.
	ui->horizontalLayout_2->setSpacing(buttonsVisible ? 10 : 0);
	ui->horizontalLayout->setSpacing(buttonsVisible ? 14 : 0);
	ui->horizontalLayout->setContentsMargins(buttonsVisible ? 18 : 0, 0, 0, 0);
	update();
}

void VTOSceneCollectionItem::setCurrentLook(bool isCurrent)
{
	current = isCurrent;
	vto_flush_style(ui->nameLabel, "current", isCurrent);
}

void VTOSceneCollectionItem::OnApplyBtnClicked()
{
	emit applyClicked(collectionName, collectionPath, false);
}

void VTOSceneCollectionItem::OnExportBtnClicked()
{
	emit exportClicked(collectionName, collectionPath);
}

void VTOSceneCollectionItem::OnRenameBtnClicked()
{
	emit renameClicked(collectionName, collectionPath);
}

void VTOSceneCollectionItem::OnDuplicateBtnClicked()
{
	emit duplicateClicked(collectionName, collectionPath);
}

void VTOSceneCollectionItem::OnDeleteBtnClicked()
{
	emit deleteClicked(collectionName, collectionPath);
}

void VTOSceneCollectionItem::OnAdvBtnClicked()
{
	QMenu menu(this);
	menu.setWindowFlag(Qt::NoDropShadowWindowHint);
	menu.setObjectName(QStringLiteral("advButtonMenu"));
	connect(menu.addAction(lookup_text("Scene.Collection.Duplicate")), &QAction::triggered, this,
		&VTOSceneCollectionItem::OnDuplicateBtnClicked);
	connect(menu.addAction(lookup_text("Scene.Collection.Export")), &QAction::triggered, this,
		&VTOSceneCollectionItem::OnExportBtnClicked);

	// The push and pop must stay paired around exec(), which blocks in its own event loop until
	// the menu closes. Events for this row, a leave among them, are still handled meanwhile, and
	// menuOpen tells SetHoverState to keep the look.
	vto_push_modal_view(&menu);
	menuOpen = true;
	menu.exec(QCursor::pos());
	menuOpen = false;
	vto_pop_modal_view(&menu);
	// Makes up for a leave that was held back while the menu was open. It is posted, so it is
	// handled after this slot returns, and menuOpen must be false by then.
	QApplication::postEvent(this, new QEvent(QEvent::Leave));
}

void VTOSceneCollectionItem::mousePressEvent(QMouseEvent *event)
{
	// Only text rows switch on a press; full rows pass it on and switch by applyBtn or a double
	// click.
	if (!textMode) {
		QFrame::mousePressEvent(event);
		return;
	}
	const QByteArray control = QStringLiteral("scene collection menu item [%1]").arg(collectionName).toUtf8();
	vto_ui_step(false, k_module, control.constData(), "Mouse Left Button Click", __FILE__, __LINE__);
	emit applyClicked(collectionName, collectionPath, true);
}

void VTOSceneCollectionItem::mouseDoubleClickEvent(QMouseEvent *)
{
	const QByteArray control = QStringLiteral("scene collection item [%1]").arg(collectionName).toUtf8();
	vto_ui_step(false, k_module, control.constData(), "DbClick", __FILE__, __LINE__);
	emit applyClicked(collectionName, collectionPath, false);
}

void VTOSceneCollectionItem::mouseMoveEvent(QMouseEvent *event)
{
	// Tests against the width from the last paint, so the tooltip appears over the drawn name only
	// and not over the rest of the row.
	if (QRect(leftInset, 0, drawnNameWidth, height()).contains(event->position().toPoint()))
		QToolTip::showText(event->globalPosition().toPoint(), collectionName, this);
	QFrame::mouseMoveEvent(event);
}

void VTOSceneCollectionItem::enterEvent(QEnterEvent *event)
{
	SetHoverState(true);
	emit triggerEnterEvent(collectionName, collectionPath);
	QFrame::enterEvent(event);
}

void VTOSceneCollectionItem::leaveEvent(QEvent *event)
{
	QToolTip::hideText();
	SetHoverState(false);
	QFrame::leaveEvent(event);
}

// Lays out name, time and buttons from left to right and stores the resulting rectangles for
// nameRect(), timeRect() and the tooltip test.
void VTOSceneCollectionItem::paintEvent(QPaintEvent *event)
{
	QFrame::paintEvent(event);
	QPainter painter(this);

	QFont nameFont = ui->nameLabel->font();
	// The weight must be set before measuring, since a bold name is wider than a normal one.
	nameFont.setWeight(current ? QFont::Bold : QFont::Normal);
	const QFont timeFont = ui->timeLabel->font();
	const QFontMetrics nameMetrics(nameFont);
	const int a = nameMetrics.horizontalAdvance(collectionName);
	const int b = QFontMetrics(timeFont).horizontalAdvance(saveTimeString);

	rightInset = buttonsVisible ? 9 : timeVisible ? 12 : textMode ? 10 : 22;
	int buttons = 0;
	if (buttonsVisible) {
		for (QPushButton *button : {ui->applyBtn, ui->renameBtn, ui->deleteBtn, ui->advBtn})
			buttons += button->width();
		// The gaps between the buttons as laid out: left margin 18, two spacings of 14 and one of
		// 10. With four buttons of 22 the total is 144.
		buttons += 56;
	}
	// What is left for the name. In a row 400 wide with buttons and a time text 60 wide, 400 - 9 -
	// 12 - 144 = 235, less 60 + 8 for the time, leaves 167.
	int c = width() - rightInset - leftInset - buttons;
	if (timeVisible)
		c -= b + 8;

	const QTextOption options(Qt::AlignLeft | Qt::AlignVCenter);
	QTextOption noWrap = options;
	noWrap.setWrapMode(QTextOption::NoWrap);
	painter.setFont(nameFont);
	painter.setPen(current ? QColor(0xef, 0xfc, 0x35) : QColor(0xff, 0xff, 0xff));
	if (a < c) {
		drawnNameText = collectionName;
		drawnNameWidth = a;
	} else {
		drawnNameText = nameMetrics.elidedText(collectionName, Qt::ElideRight, c);
		drawnNameWidth = c;
	}
	drawnNameRect = QRect(leftInset, 0, drawnNameWidth, height());
	painter.drawText(drawnNameRect, drawnNameText, noWrap);

	drawnTimeRect = QRect();
	if (timeVisible) {
		painter.setPen(QColor(0x66, 0x66, 0x66));
		painter.setFont(timeFont);
		// Follows the name at a gap of 8. With 167 pixels available, a name 100 wide puts the time
		// at x = 120; a name 300 wide is cut and puts it at 187, ending at 247 where the button
		// area begins.
		drawnTimeRect = QRect(leftInset + std::min(a, c) + 8, 1, b, height());
		painter.drawText(drawnTimeRect, saveTimeString, noWrap);
	}

	if (dropLineValue != 0) {
		painter.setPen(QPen(QColor(0xef, 0xfc, 0x35), 1));
		// Height minus one is the last pixel row inside the widget; a line at height() would be
		// clipped away.
		const int y = dropLineValue == 2 ? height() - 1 : 0;
		painter.drawLine(0, y, width(), y);
	}
}
