/*
 * Turns typing in a line edit into delayed search requests and drops the answers down below it. An
 * edit reaches onTextChanged through the event loop and restarts a one-shot timer; when that runs
 * out, startSearchText goes out with the current text. The answer comes back through
 * receiveSearchData, which ignores it unless its keyword still matches, and a clicked result ends
 * in setSelectData and itemSelect. The list belongs to the top-level window and is made late, so
 * m_list can be null until then.
 */
#include "VTOSearchCombobox.h"

#include <atomic>

#include "VTOPlatformApi/VTOAPICommon.h"

#include <libwidgetkit/VTOStyle.h>

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include <mutex>

namespace {

constexpr int k_search_delay_ms = 300;
std::atomic<int> g_searchComboboxDelayDivisor{1};
constexpr int k_max_rows_shown = 5;

// Built on the first call rather than at program start, because a QPixmap needs the application
// object to exist.
const QPixmap &default_category_image()
{
	static const QPixmap pixmap(QStringLiteral(":/resource/images/noimg_zibbo_defaulf.svg"));
	return pixmap;
}

void show_category_image(QLabel *label, const QString &file)
{
	QPixmap pixmap;
	if (label && pixmap.load(file))
		label->setPixmap(pixmap);
}

} // namespace

// Qt must know these types by name before a queued connection can copy them as arguments, so the
// constructor calls this before it connects anything.
void vto_register_search_types()
{
	static std::once_flag once;
	std::call_once(once, [] {
		qRegisterMetaType<VTOSearchData>("VTOSearchData");
		qRegisterMetaType<std::vector<VTOSearchData>>("std::vector<VTOSearchData>");
		qRegisterMetaType<const QWidget *>("const QWidget*");
	});
}

VTOLiveInfoSearchListWidget::VTOLiveInfoSearchListWidget(QWidget *parent) : QListWidget(parent)
{
	vto_add_css(this, {QStringLiteral("VTOSearchCombobox")});
}

// The answer is stored before the rows are rebuilt; showSearchList later reads it to choose the
// row height, 40 for the message row and 60 for results.
void VTOLiveInfoSearchListWidget::showList(const std::vector<VTOSearchData> &datas, const QString &emptyShowMsg)
{
	m_datas = datas;
	clear();
	setProperty("isEmpty", datas.empty());
	vto_flush_style_recursive(this);
	if (datas.empty()) {
		auto *item = new QListWidgetItem(
			emptyShowMsg.isEmpty() ? tr("facebook.liveinfo.game.empty.list") : emptyShowMsg, this);
		// An empty id marks the message row, so onListItemClicked treats a click on it as no
		// choice.
		item->setData(Qt::UserRole, QVariant::fromValue(VTOSearchData()));
		item->setSizeHint(QSize(0, 40));
		return;
	}
	for (const VTOSearchData &data : datas) {
		auto *item = new QListWidgetItem(data.name, this);
		item->setData(Qt::UserRole, QVariant::fromValue(data));
		item->setSizeHint(QSize(0, 60));
		auto *row = new QWidget(this);
		row->setObjectName(QStringLiteral("rootWidget"));
		auto *layout = new QHBoxLayout(row);
		layout->setContentsMargins(0, 0, 0, 0);
		auto *icon = new QLabel(row);
		icon->setObjectName(QStringLiteral("categoryIconLabel"));
		icon->setAttribute(Qt::WA_Hover, false);
		icon->setScaledContents(true);
		icon->setPixmap(default_category_image());
		auto *name = new QLabel(data.name, row);
		name->setObjectName(QStringLiteral("categoryLabel"));
		name->setAttribute(Qt::WA_Hover, false);
		layout->addWidget(icon);
		layout->addWidget(name, 1);
		setItemWidget(item, row);
		// The text lives in the row widget.
		item->setText(QString());
		if (data.imgUrl.isEmpty())
			continue;
		const QString path = getMd5ImagePath(data.imgUrl);
		if (!path.isEmpty() && QFileInfo::exists(path)) {
			show_category_image(icon, path);
			continue;
		}
		// A later showList deletes this row while the download may still run; the guarded pointer
		// then turns null and the late file is ignored.
		const QPointer<QLabel> guarded(icon);
		VTOAPICommon::downloadImageAsync(
			icon, data.imgUrl,
			[guarded](bool ok, const QString &file) {
				if (ok && guarded)
					show_category_image(guarded, file);
			},
			false, path);
	}
}

VTOSearchCombobox::VTOSearchCombobox(QWidget *parent) : QLineEdit(parent)
{
	vto_register_search_types();
	vto_add_css(this, {QStringLiteral("VTOSearchCombobox")});
	setShowPlaceholder();
	setMaxLength(100);
	m_timer.setInterval(k_search_delay_ms);
	m_timer.setSingleShot(true);

	m_clearButton = new QPushButton(this);
	m_clearButton->setObjectName(QStringLiteral("pushButtonClear"));
	m_clearButton->setFocusPolicy(Qt::NoFocus);
	m_clearButton->setCursor(Qt::ArrowCursor);
	m_searchButton = new QPushButton(this);
	m_searchButton->setObjectName(QStringLiteral("pushButtonSearch"));
	m_searchButton->setFocusPolicy(Qt::NoFocus);
	auto *layout = new QHBoxLayout(this);
	layout->setSpacing(9);
	layout->setContentsMargins(0, 0, 9, 0);
	layout->addStretch();
	layout->addWidget(m_clearButton);
	layout->addWidget(m_searchButton);
	m_clearButton->hide();

	connect(&m_timer, &QTimer::timeout, this, [this] {
		if (!text().isEmpty())
			emit startSearchText(this, text());
	});
	// Queued: the choice is cleared only after setSelectData's own change.
	connect(this, &QLineEdit::textChanged, this, &VTOSearchCombobox::onTextChanged, Qt::QueuedConnection);
	connect(m_clearButton, &QPushButton::clicked, this, [this] { setText(QString()); });
	connect(m_searchButton, &QPushButton::clicked, this, [this] {
		if (!text().isEmpty())
			startSearch(false);
	});
	connect(qApp, &QApplication::focusChanged, this, &VTOSearchCombobox::onFocusChanged);
}

void VTOSearchCombobox::setShowPlaceholder()
{
	vto_flush_style(this, "showPlaceholder", text().isEmpty());
}

// Signals stay blocked during setText, since a textChanged would lead to onTextChanged, which
// drops the choice just stored and starts a search. The placeholder style is therefore refreshed
// by hand.
void VTOSearchCombobox::setSelectData(const VTOSearchData &data)
{
	m_selectData = data;
	{
		const QSignalBlocker blocker(this);
		setText(data.name);
	}
	setShowPlaceholder();
}

void VTOSearchCombobox::showEvent(QShowEvent *event)
{
	QLineEdit::showEvent(event);
	if (!m_list)
		createSearchList();
}

// The list is a child of the window, not of the box, so it can extend over the widgets below. It
// is shown without being activated, so typing goes on while it is open.
void VTOSearchCombobox::createSearchList()
{
	QWidget *top = window();
	// Clicking anywhere else in the window takes the focus from the box.
	top->setFocusPolicy(Qt::StrongFocus);
	m_list = new VTOLiveInfoSearchListWidget(top);
	m_list->setObjectName(QStringLiteral("searchList"));
	m_list->setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
	m_list->setAttribute(Qt::WA_ShowWithoutActivating);
	showSearchList(false, false);
	connect(m_list, &QListWidget::itemClicked, this, &VTOSearchCombobox::onListItemClicked);
}

// The height follows the rows, up to five: 3 results give 3 * 60 + 3 = 183 pixels, 8 give 303, and
// the message row alone gives 43. The position is worked out anew on each opening, as the box may
// have moved.
void VTOSearchCombobox::showSearchList(bool show, bool clear)
{
	if (!m_list)
		return;
	vto_flush_style(m_searchButton, "searchOn", show);
	if (show) {
		QWidget *parent = m_list->parentWidget();
		const QPoint corner = mapToGlobal(rect().bottomLeft());
		m_list->move(parent ? parent->mapFromGlobal(corner) : corner);
		const int rowHeight = m_list->storedResults().empty() ? 40 : 60;
		m_list->resize(width(), std::min(m_list->count(), k_max_rows_shown) * rowHeight + 3);
		m_list->show();
		m_list->raise();
		return;
	}
	if (clear)
		m_list->clear();
	m_list->hide();
}

void VTOSearchCombobox::setSearchDelaySpeedUpForTesting(int divisor)
{
	// At least 1, which rules out a division by zero in startSearch; 30 gives 300 / 30 = 10 ms.
	g_searchComboboxDelayDivisor = qMax(1, divisor);
}

// Starting a running timer restarts it, so each keystroke pushes the search back by the full
// delay.
void VTOSearchCombobox::startSearch(bool immediately)
{
	if (!immediately) {
		m_timer.start(k_search_delay_ms / g_searchComboboxDelayDivisor);
		return;
	}
	if (!text().isEmpty())
		emit startSearchText(this, text());
}

void VTOSearchCombobox::onTextChanged(const QString &text)
{
	m_selectData = VTOSearchData();
	setShowPlaceholder();
	if (!m_list)
		return;
	if (text.isEmpty()) {
		m_clearButton->hide();
		showSearchList(false, true);
		m_timer.stop();
		return;
	}
	if (hasFocus() && m_clearButton->isHidden())
		m_clearButton->show();
	startSearch(false);
}

void VTOSearchCombobox::receiveSearchData(const std::vector<VTOSearchData> &datas, const QString &keyword,
					  const QString &emptyShowMsg)
{
	// A late answer to an older keyword.
	if (text() != keyword || text().isEmpty())
		return;
	if (!m_list)
		createSearchList();
	m_list->showList(datas, emptyShowMsg);
	if (QApplication::focusWidget() == this)
		showSearchList(true, false);
}

// Runs for focus changes anywhere in the application. Stored results reopen without a new search.
// Otherwise the first focus shows the current choice as a single row and searches for the text at
// once, while later ones search after the usual delay; with an empty box neither sends a request.
void VTOSearchCombobox::onFocusChanged(QWidget *, QWidget *now)
{
	if (!m_list)
		return;
	if (now == this) {
		if (!text().isEmpty())
			m_clearButton->show();
		if (!m_list->storedResults().empty()) {
			showSearchList(true, false);
			return;
		}
		if (m_firstFocus) {
			receiveSearchData({m_selectData}, text(), QString());
			m_firstFocus = false;
			startSearch(true);
		} else if (!text().isEmpty()) {
			startSearch(false);
		}
		return;
	}
	// A click in the list can move the focus to it or its viewport; closing here would hide the
	// row before its click is handled.
	if (now && (now == m_list || now->parentWidget() == m_list))
		return;
	m_clearButton->hide();
	showSearchList(false, false);
	clearFocus();
}

void VTOSearchCombobox::onListItemClicked(QListWidgetItem *item)
{
	const VTOSearchData data = item ? item->data(Qt::UserRole).value<VTOSearchData>() : VTOSearchData();
	showSearchList(false, false);
	// The clicked row is still in use by the list's own signal.
	QMetaObject::invokeMethod(
		m_list.data(),
		[list = m_list] {
			if (list)
				list->clear();
		},
		Qt::QueuedConnection);
	if (data.id.isEmpty()) {
		m_selectData = VTOSearchData();
		return;
	}
	setSelectData(data);
	emit itemSelect(data);
}
