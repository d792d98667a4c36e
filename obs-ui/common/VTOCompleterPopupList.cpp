/*
 * Filters a fixed set of word labels in a popup under a line edit. Typing in the edit reaches
 * showPopup, which shows or hides the labels and sizes the popup; mouse events on the labels come
 * back through eventFilter, which emits activated and closes the list. The labels are made once,
 * in the constructor; after that only their visibility and style change.
 */
#include "VTOCompleterPopupList.h"

#include <libwidgetkit/VTOStyle.h>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int k_completer_row_height = 40;
constexpr int k_completer_rows_in_view = 5;

} // namespace

VTOCompleterPopupList::VTOCompleterPopupList(QWidget *parent, QLineEdit *lineEdit_, const QStringList &words)
	: QFrame(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint), lineEdit(lineEdit_)
{
	setMouseTracking(true);
	auto *layout = new QVBoxLayout(this);
	layout->setSpacing(0);
	layout->setContentsMargins(0, 0, 0, 0);
	scrollArea = new QScrollArea(this);
	scrollArea->setWidgetResizable(true);
	scrollArea->setFrameShape(QFrame::NoFrame);
	layout->addWidget(scrollArea);

	auto *list = new QWidget(scrollArea);
	list->setObjectName(QStringLiteral("scrollAreaWidget"));
	auto *listLayout = new QVBoxLayout(list);
	listLayout->setSpacing(0);
	listLayout->setContentsMargins(0, 0, 0, 0);
	for (const QString &word : words) {
		auto *label = new QLabel(word, list);
		label->setMouseTracking(true);
		label->installEventFilter(this);
		listLayout->addWidget(label);
		labels << label;
	}
	scrollArea->setWidget(list);

	vto_add_css(this, {QStringLiteral("QScrollBar"), QStringLiteral("VTOCompleterPopupList")});
	// Going to the background, the list would float over other programs.
	connect(qApp, &QGuiApplication::applicationStateChanged, this, [this] { hide(); });
	if (lineEdit)
		connect(lineEdit, &QLineEdit::textEdited, this, &VTOCompleterPopupList::showPopup);
}

void VTOCompleterPopupList::showPopup(const QString &text)
{
	int shown = 0;
	for (QLabel *label : labels) {
		// An empty text is contained in every word, so clearing the edit shows the whole list.
		if (label->text().contains(text, Qt::CaseSensitive)) {
			label->show();
			vto_flush_style(label);
			++shown;
		} else {
			label->hide();
		}
	}
	// lineEdit turns null when the edit is destroyed, and without it there is no place to show the
	// list.
	if (shown == 0 || !lineEdit) {
		hide();
		return;
	}
	// Two matches give 2 * 40 + 5 = 85 pixels; nine are capped at five rows, 205 pixels.
	setFixedSize(lineEdit->width(), std::min(shown, k_completer_rows_in_view) * k_completer_row_height + 5);
	move(lineEdit->mapToGlobal(QPoint(0, lineEdit->height())));
	show();
}

bool VTOCompleterPopupList::eventFilter(QObject *watched, QEvent *event)
{
	auto *label = qobject_cast<QLabel *>(watched);
	if (!label || !labels.contains(label))
		return QFrame::eventFilter(watched, event);
	switch (event->type()) {
	case QEvent::MouseButtonRelease: {
		// The edit's text changes as if typed by no one: no textEdited,
		// no textChanged.
		const bool blocked = lineEdit ? lineEdit->blockSignals(true) : false;
		// Slots connected directly run while the edit is blocked. The earlier blocking state comes
		// back afterwards, so a block set by someone else outlasts the click.
		emit activated(label->text());
		hide();
		if (lineEdit)
			lineEdit->blockSignals(blocked);
		break;
	}
	case QEvent::Enter:
		vto_flush_style(label, "state", QStringLiteral("hover"));
		break;
	case QEvent::Leave:
		vto_flush_style(label, "state", QString());
		break;
	default:
		break;
	}
	return QFrame::eventFilter(watched, event);
}
