/*
 * Builds the pop-up from history rows and recommended words and keeps its height fitted to them. A
 * click climbs by signals from a row or word button through its list to the menu, which passes it
 * on as ItemClicked; a row's delete button ends the same way as ItemDelete. When a row is added or
 * deleted, its list emits UpdateContentHeight, and the menu shows or hides the history part and
 * posts a resize. The lists change their layout before they emit, since the menu's slot counts the
 * rows at once.
 */
#include "VTOSearchPopupMenu.h"

#include "flow-layout.hpp"
#include "locale.hpp"

#include <libbasekit/basekit.h>
#include <libjournal/journal.h>

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr const char *k_module = "main/giphy-sticker";

void ui_step(const QString &text)
{
	vto_ui_step(false, k_module, text.toUtf8().constData(), "Click", __FILE__, __LINE__);
}

} // namespace

HistorySearchItem::HistorySearchItem(QWidget *parent) : QFrame(parent)
{
	auto *layout = new QHBoxLayout(this);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->setSpacing(6);
	wordButton = new QPushButton(this);
	wordButton->setObjectName(QStringLiteral("labelContent"));
	wordButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
	wordButton->setFocusPolicy(Qt::NoFocus);
	deleteButton = new QPushButton(this);
	deleteButton->setObjectName(QStringLiteral("buttonDelete"));
	deleteButton->setFocusPolicy(Qt::NoFocus);
	layout->addWidget(wordButton);
	layout->addWidget(deleteButton);
	// The button gets its width from the row's layout after the row's own resize.
	wordButton->installEventFilter(this);
	// Sends the stored word, not the button's text, which may be cut short with an ellipsis.
	connect(wordButton, &QPushButton::clicked, this, [this] { emit Clicked(content); });
	connect(deleteButton, &QPushButton::clicked, this, [this] { emit Deleted(this); });
}

void HistorySearchItem::SetContent(const QString &word)
{
	content = word;
	UpdateText();
}

// Starts from the stored word each time, so a row that grows wider gets its full text back. With a
// 200 pixel word and a 150 pixel button the text is elided and the tooltip holds the whole word;
// at exactly 200 pixels it fits and the tooltip is cleared.
void HistorySearchItem::UpdateText()
{
	const QFontMetrics metrics(wordButton->font());
	const int available = wordButton->width();
	if (metrics.horizontalAdvance(content) > available) {
		wordButton->setText(metrics.elidedText(content, Qt::ElideRight, available));
		wordButton->setToolTip(content);
	} else {
		wordButton->setText(content);
		wordButton->setToolTip(QString());
	}
}

void HistorySearchItem::resizeEvent(QResizeEvent *event)
{
	QFrame::resizeEvent(event);
	UpdateText();
}

bool HistorySearchItem::eventFilter(QObject *watched, QEvent *event)
{
	if (watched == wordButton && event->type() == QEvent::Resize)
		UpdateText();
	return QFrame::eventFilter(watched, event);
}

HistorySearchList::HistorySearchList(QWidget *parent) : QFrame(parent)
{
	layout = new QVBoxLayout(this);
	layout->setAlignment(Qt::AlignTop);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->setSpacing(3);
}

int HistorySearchList::Count() const
{
	return layout->count();
}

HistorySearchItem *HistorySearchList::Row(int index) const
{
	QLayoutItem *item = layout->itemAt(index);
	return item ? qobject_cast<HistorySearchItem *>(item->widget()) : nullptr;
}

// Matches the whole word with its case, so "Hi" and "hi" get separate rows. A row that is found
// moves to the top; the number of rows stays the same, so no UpdateContentHeight is emitted.
bool HistorySearchList::RaiseExisting(const QString &word)
{
	for (int i = 0; i < layout->count(); ++i) {
		HistorySearchItem *row = Row(i);
		if (row && row->Content() == word) {
			layout->removeWidget(row);
			layout->insertWidget(0, row);
			return true;
		}
	}
	return false;
}

void HistorySearchList::AddItem(const QString &word)
{
	if (RaiseExisting(word))
		return;
	auto *row = new HistorySearchItem(this);
	row->SetContent(word);
	connect(
		row, &HistorySearchItem::Clicked, this,
		[this](const QString &content) {
			ui_step(QStringLiteral("history search word: %1").arg(content));
			emit Clicked(content);
		},
		Qt::DirectConnection);
	connect(row, &HistorySearchItem::Deleted, this, &HistorySearchList::OnItemDeleted);
	// Makes room before the insert: with 7 rows, 7 > 6 holds, the row at index 6 goes and the new
	// one brings the count back to 7. ItemDelete is not emitted for the dropped row.
	if (layout->count() > k_max_rows - 1) {
		if (HistorySearchItem *dropped = Row(k_max_rows - 1)) {
			layout->removeWidget(dropped);
			dropped->hide();
			dropped->deleteLater();
		}
	}
	layout->insertWidget(0, row);
	emit UpdateContentHeight();
}

void HistorySearchList::OnItemDeleted(HistorySearchItem *item)
{
	if (!item)
		return;
	ui_step(QStringLiteral("history search delete button"));
	// The count must drop before UpdateContentHeight is emitted, or deleting the last row would
	// leave the history part shown.
	layout->removeWidget(item);
	item->hide();
	emit UpdateContentHeight();
	emit ItemDelete(item->Content());
	// This runs inside the signal of the row's own delete button, so the row may be destroyed only
	// once control is back in the event loop.
	item->deleteLater();
}

RecommendSearchList::RecommendSearchList(QWidget *parent) : QFrame(parent)
{
	auto *layout = new QVBoxLayout(this);
	layout->setContentsMargins(0, 5, 0, 0);
	layout->setSpacing(8);
	title = new QLabel(lookup_text("main.giphy.recommendList.title"), this);
	title->setObjectName(QStringLiteral("recommendListTitle"));
	title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	layout->addWidget(title);
	flow = new FlowLayout(0, 18, 9);
	layout->addLayout(flow);
}

// Adds to the buttons already there; a second call does not replace the first set.
void RecommendSearchList::SetRecommendWords(const QStringList &words)
{
	for (const QString &word : words) {
		auto *button = new QPushButton(word, this);
		button->setObjectName(QStringLiteral("recommendWordLabel"));
		button->setFocusPolicy(Qt::NoFocus);
		connect(button, &QPushButton::clicked, this, [this, button] {
			ui_step(QStringLiteral("Recommend search word '%1'").arg(button->text()));
			emit RecommendItemClicked(button->text());
		});
		flow->addWidget(button);
		buttons.append(button);
	}
	flow->ShowAllItems();
	emit UpdateContentHeight();
}

VTOSearchPopupMenu::VTOSearchPopupMenu(QWidget *parent) : QFrame(parent)
{
	setAttribute(Qt::WA_NativeWindow);
	setObjectName(QStringLiteral("VTOSearchPopupMenu"));
	resize(313, 326);
	setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
	verticalLayout = new QVBoxLayout(this);
	verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
	verticalLayout->setSpacing(16);
	verticalLayout->setContentsMargins(18, 11, 18, 28);
	historyList = new HistorySearchList(this);
	historyList->setObjectName(QStringLiteral("historyList"));
	historyList->setFrameShape(QFrame::StyledPanel);
	historyList->setFrameShadow(QFrame::Raised);
	labelSpace = new QLabel(this);
	labelSpace->setObjectName(QStringLiteral("label_space"));
	recommendList = new RecommendSearchList(this);
	recommendList->setObjectName(QStringLiteral("recommendList"));
	recommendList->setFrameShape(QFrame::StyledPanel);
	recommendList->setFrameShadow(QFrame::Raised);
	recommendList->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
	verticalLayout->addWidget(historyList);
	verticalLayout->addWidget(labelSpace);
	verticalLayout->addWidget(recommendList);
	setCursor(Qt::ArrowCursor);
	setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);

	connect(recommendList, &RecommendSearchList::RecommendItemClicked, this, &VTOSearchPopupMenu::ItemClicked);
	connect(historyList, &HistorySearchList::Clicked, this, &VTOSearchPopupMenu::ItemClicked);
	connect(historyList, &HistorySearchList::ItemDelete, this, &VTOSearchPopupMenu::ItemDelete);
	connect(historyList, &HistorySearchList::UpdateContentHeight, this, &VTOSearchPopupMenu::UpdateContentHeight);
	connect(recommendList, &RecommendSearchList::UpdateContentHeight, this,
		&VTOSearchPopupMenu::UpdateContentHeight);

	// Comes after the connections: the UpdateContentHeight it emits is what first hides the empty
	// history part and sets the top margin to 17.
	recommendList->SetRecommendWords(
		{"@VeltoCast", "Reactions", "Thanks", "Hi", "Love", "Animals", "Holidays", "Emoji"});
}

void VTOSearchPopupMenu::AddHistoryItem(const QString &word)
{
	historyList->AddItem(word);
}

// Captures no size: resizeToContent reads the width and the layout when it runs, so changes made
// in between are counted. The id is taken here and checked in the call, which does nothing if the
// check fails.
void VTOSearchPopupMenu::postResize()
{
	const quint64 id = vto_get_qobject_id(this);
	vto_async_invoke(this, [this, id] {
		if (vto_check_qobject_id(this, id))
			resizeToContent();
	});
}

void VTOSearchPopupMenu::SetContentWidth(int width)
{
	contentWidth = width;
	postResize();
}

void VTOSearchPopupMenu::ShowAt(const QPoint &point, int width)
{
	SetContentWidth(width);
	move(point);
	show();
}

void VTOSearchPopupMenu::UpdateContentHeight()
{
	const QMargins margins = verticalLayout->contentsMargins();
	const bool any = historyList->Count() > 0;
	historyList->setVisible(any);
	labelSpace->setVisible(any);
	// Hidden widgets take no space or spacing in the layout, so without history the recommended
	// words come first, under a top margin of 17 instead of 11.
	verticalLayout->setContentsMargins(margins.left(), any ? 11 : 17, margins.right(), margins.bottom());
	postResize();
}

void VTOSearchPopupMenu::resizeToContent()
{
	// When the layout's height depends on its width, as with wrapping words, it is worked out for
	// contentWidth and not for the menu's present width; otherwise the minimum size hint decides.
	const int height = verticalLayout->hasHeightForWidth() ? verticalLayout->heightForWidth(contentWidth)
							       : minimumSizeHint().height();
	resize(contentWidth, height);
}
